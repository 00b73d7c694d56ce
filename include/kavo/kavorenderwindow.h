#ifndef KAVO_RENDER_WINDOW_H
#define KAVO_RENDER_WINDOW_H

#include <string>

#include <kavo/kavorect.h>

namespace kavo {

// The game window's state: handle, activity, visibility, closed and full-screen flags, size, caption drag.
class KAVO_API Render_Window {
public:
    Render_Window();
    virtual ~Render_Window() {}

    virtual uint32_t window_handle() const = 0;
    virtual void create(const std::string& title, unsigned width, unsigned height, bool fullscreen) = 0;
    virtual void destroy() = 0;

    virtual bool visible() const { return visible_; }
    virtual void set_visible(bool visible) { visible_ = visible; }
    virtual bool active() const { return active_; }
    virtual void set_active(bool active) { active_ = active; }
    virtual bool closed() const { return closed_; }
    virtual void set_closed(bool closed) { closed_ = closed; }
    virtual bool fullscreen() const { return fullscreen_; }
    virtual void set_fullscreen(bool fullscreen) { fullscreen_ = fullscreen; }
    virtual Size size() { return Size(float(width_), float(height_)); }
    virtual Point position() { return Point(0, 0); }
    virtual void reposition(int, int) {}
    virtual bool drag_caption() const { return drag_caption_; }
    virtual void set_drag_caption(bool drag) { drag_caption_ = drag; }
    // Called by the window procedure after a resize that is not a minimisation and after a display change.
    virtual void window_moved_or_resized() {}

protected:
    bool drag_caption_;
    bool active_;
    bool closed_;
    bool visible_;
    bool fullscreen_;
    uint32_t width_;
    uint32_t height_;
};

}

#endif
