/*
 * Starts a render window closed, hidden, inactive, not fullscreen, with zero width and height.
 */
#include <kavo/kavorenderwindow.h>

namespace kavo {

Render_Window::Render_Window()
    : drag_caption_(false), active_(false), closed_(true), visible_(false), fullscreen_(false), width_(0), height_(0)
{
}

}
