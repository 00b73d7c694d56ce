/*
 * Holds one thread's queue as two deques, posted messages and hardware input, plus a pending quit
 * flag with its exit code. post and post_input append to the ends. peek searches posted messages
 * first, then input, each in arrival order, for the first message that passes the window and id
 * filter; only when both miss does it make a WM_QUIT from the flag. purge drops a window's
 * messages and clear empties everything, while thread_queue gives each thread its own queue.
 */
#include "win32/message_queue.h"

#include <algorithm>

#include "core/clock.h"

namespace kavo_platform::win32 {

namespace {

// The filter value (HWND)-1, which selects only messages posted with no window.
const HWND THREAD_MESSAGES_ONLY = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

bool matches(const MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    // With the thread-only filter any message that has a window fails; with a real hwnd only that
    // window's messages pass; a null hwnd passes all.
    if (hwnd == THREAD_MESSAGES_ONLY ? msg.hwnd != nullptr : hwnd && msg.hwnd != hwnd)
        return false;
    // With min and max both 0 every id passes; a range such as WM_KEYDOWN..WM_KEYUP takes the key
    // messages it spans and rejects WM_MOUSEMOVE.
    return (filter_min == 0 && filter_max == 0) || (filter_min <= msg.message && msg.message <= filter_max);
}

}

void Message_Queue::post(const MSG& msg)
{
    posted_.push_back(msg);
}

void Message_Queue::post_input(const MSG& msg)
{
    input_.push_back(msg);
}

// A second call before the quit is taken only replaces the exit code, so one WM_QUIT comes out per
// set flag.
void Message_Queue::post_quit(int exit_code)
{
    quit_ = true;
    quit_code_ = exit_code;
}

bool Message_Queue::take(std::deque<MSG>& queue, MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove)
{
    // Takes the first match, not the front, so a filtered peek can take a message from the middle
    // and leave older ones in place.
    const auto found = std::find_if(queue.begin(), queue.end(), [&](const MSG& queued) {
        return matches(queued, hwnd, filter_min, filter_max);
    });
    if (found == queue.end())
        return false;
    *msg = *found;
    if (remove)
        queue.erase(found);
    return true;
}

bool Message_Queue::peek(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove)
{
    if (take(posted_, msg, hwnd, filter_min, filter_max, remove) ||
        take(input_, msg, hwnd, filter_min, filter_max, remove))
        return true;
    // WM_QUIT is built fresh on each peek with no window, so a filter for one specific window
    // never sees it.
    MSG quit{};
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(quit_code_);
    if (!quit_ || !matches(quit, hwnd, filter_min, filter_max))
        return false;
    quit.time = core::clock_ms();
    *msg = quit;
    // A non-removing peek leaves the flag set, so the same WM_QUIT is seen again.
    if (remove)
        quit_ = false;
    return true;
}

void Message_Queue::purge(HWND hwnd)
{
    const auto of_window = [hwnd](const MSG& msg) { return msg.hwnd == hwnd; };
    posted_.erase(std::remove_if(posted_.begin(), posted_.end(), of_window), posted_.end());
    input_.erase(std::remove_if(input_.begin(), input_.end(), of_window), input_.end());
}

void Message_Queue::clear()
{
    posted_.clear();
    input_.clear();
    quit_ = false;
    quit_code_ = 0;
}

Message_Queue& thread_queue()
{
    static thread_local Message_Queue queue;
    return queue;
}

}
