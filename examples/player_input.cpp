#include "player_input.h"

using namespace kavo;

Player_Input::Player_Input(Render_Window& window) : window_(window) {}

void Player_Input::poll(Scene* scene)
{
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(window(), &point);
    cursor_ = Point(float(point.x), float(point.y));
    // Read all the same while inactive, so that those presses are used up.
    const bool fed = window_.active();
    if (fed)
        scene->handle_mouse_move(cursor_.x, cursor_.y);
    const Strokes button = read(VK_LBUTTON, &button_down_);
    if (fed && button.down)
        scene->handle_mouse_down(cursor_.x, cursor_.y, mouse_left);
    if (fed && button.up)
        scene->handle_mouse_up(cursor_.x, cursor_.y, mouse_left);
    for (size_t i = 0; i < sizeof KEYS / sizeof KEYS[0]; ++i) {
        const Strokes key = read(KEYS[i], &keys_down_[i]);
        if (fed && key.down)
            scene->handle_key_down(Key_Code(KEYS[i]));
        if (fed && key.up)
            scene->handle_key_up(Key_Code(KEYS[i]));
    }
}

// The high bit is the state now; the low bit, a press since the last read. Pressed and released
// since then, the key is up on both reads.
Player_Input::Strokes Player_Input::read(int vk, bool* was_down)
{
    const SHORT state = GetAsyncKeyState(vk);
    const bool down = (state & 0x8000) != 0;
    const bool tapped = (state & 1) != 0 && !*was_down && !down;
    const Strokes strokes{(down && !*was_down) || tapped, (!down && *was_down) || tapped};
    *was_down = down;
    return strokes;
}
