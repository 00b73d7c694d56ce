#ifndef KAVO_PLAYER_INPUT_H
#define KAVO_PLAYER_INPUT_H

// The player's mouse and keys, read through the platform once a frame and fed to a scene's input
// entry points: the cursor's point, and a down and an up for each change of the left button and of the
// keys the game uses. A press and release both between two frames (a quick click or tap, seen only in
// GetAsyncKeyState's pressed-since-the-last-read bit) gives a down and an up in the same frame. While
// the window is inactive nothing is fed, and what the player did then is not fed later.

#include <windows.h>

#include <kavo/kavo.h>

class Player_Input {
public:
    explicit Player_Input(kavo::Render_Window& window);

    // Reads the input, and feeds it to the scene while the window is active.
    void poll(kavo::Scene* scene);
    // Where the mouse was at the last poll, in the window's pixels.
    kavo::Point cursor() const { return cursor_; }
    HWND window() const { return reinterpret_cast<HWND>(uintptr_t(window_.window_handle())); }

private:
    // What a button or key did since the last read, a down before an up.
    struct Strokes {
        bool down;
        bool up;
    };
    static Strokes read(int vk, bool* was_down);

    static constexpr int KEYS[] = {VK_ESCAPE, VK_RETURN, VK_SPACE};

    kavo::Render_Window& window_;
    kavo::Point cursor_;
    bool button_down_ = false;
    bool keys_down_[sizeof KEYS / sizeof KEYS[0]] = {};
};

#endif
