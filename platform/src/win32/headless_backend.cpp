/*
 * Implements the display backend that has no display. Window notifications, pumping, cursor
 * visibility and presentation all do nothing. Screen size, desktop format and cursor position are
 * read from the referenced Virtual_Desktop at each query, so a test's change to it shows up on the
 * next call.
 */
#include "win32/headless_backend.h"

namespace kavo_platform::win32 {

// Stores a reference, so the desktop must outlive the backend; the window manager passes its own
// desktop_ member.
Headless_Backend::Headless_Backend(const Virtual_Desktop& desktop) : desktop_(desktop)
{
}

void Headless_Backend::window_created(const Window&)
{
}

void Headless_Backend::window_changed(const Window&)
{
}

void Headless_Backend::window_destroyed(const Window&)
{
}

void Headless_Backend::pump()
{
}

void Headless_Backend::screen_size(int* width, int* height) const
{
    *width = desktop_.width;
    *height = desktop_.height;
}

uint32_t Headless_Backend::desktop_format() const
{
    return desktop_.format;
}

POINT Headless_Backend::cursor_pos() const
{
    return desktop_.cursor;
}

void Headless_Backend::show_cursor(bool)
{
}

void Headless_Backend::present(const Window&, const uint32_t*, int, int, int)
{
}

}
