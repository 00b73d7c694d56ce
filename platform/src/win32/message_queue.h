#ifndef KAVO_PLATFORM_WIN32_MESSAGE_QUEUE_H
#define KAVO_PLATFORM_WIN32_MESSAGE_QUEUE_H

#include <windows.h>

#include <deque>

namespace kavo_platform::win32 {

// A thread's posted messages. As on Windows, retrieval takes posted messages first, then hardware
// input, then the quit flag of PostQuitMessage, so WM_CHAR posted by TranslateMessage comes before
// the next key message.
class Message_Queue {
public:
    void post(const MSG& msg);
    void post_input(const MSG& msg);
    void post_quit(int exit_code);
    // hwnd NULL: every message; (HWND)-1: thread messages only (hwnd NULL); else that window's.
    // min and max both 0: every id; else min <= id <= max.
    bool peek(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove);
    void purge(HWND hwnd);
    void clear();

private:
    static bool take(std::deque<MSG>& queue, MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove);

    std::deque<MSG> posted_;
    std::deque<MSG> input_;
    bool quit_ = false;
    int quit_code_ = 0;
};

// The calling thread's queue.
Message_Queue& thread_queue();

}

#endif
