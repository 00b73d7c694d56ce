#ifndef KAVO_BUTTON_H
#define KAVO_BUTTON_H

#include <kavo/kavofunction.h>
#include <kavo/kavolayer.h>

namespace kavo {

class Image;

// A layer that shows a state image (normal, hover, pressed, disabled), follows the mouse over its
// rectangle and calls the host's callback when pressed. It neither draws nor passes mouse input to
// its own entities and child layers. A press inside released outside stays pressed until the mouse
// leaves the rectangle.
class KAVO_API Button : public Layer {
public:
    typedef tovu::function_base1<bool, Button*> Slot;

    Button(const std::string& name, Scene* creator);
    Button(const std::string& name, const std::string& type, Scene* creator);
    ~Button() override;

    // Nothing unless visible with all of the normal, hover, pressed and disabled images set.
    void draw() override;
    void on_mouse_move(const Point& point) override;
    void on_mouse_down(const Point& point, Mouse_ButtonID button) override;
    void on_mouse_up(const Point& point, Mouse_ButtonID button) override;

    // Not owned; null removes it.
    virtual void set_slot(Slot* slot);
    // The fourth image is stored and never drawn.
    virtual void set_image(Image* normal, Image* hover, Image* pressed, Image* fourth, Image* disabled);
    virtual bool disable() const;
    virtual void set_disable(bool disable);
    virtual Size size() const;
    virtual void set_size(const Size& size);
    virtual void mouse_enter();
    virtual void mouse_leave();
    virtual void mouse_down(const Point& point, Mouse_ButtonID button);
    virtual void mouse_up(const Point& point, Mouse_ButtonID button);

protected:
    struct Images {
        Image* normal;
        Image* hover;
        Image* pressed;
        Image* fourth;
        Image* disabled;

        bool complete() const { return normal && hover && pressed && disabled; }
    };

    typedef Image* Images::*Image_Slot;

    // The slot of the current state: disabled, else pressed, else hover, else normal.
    Image_Slot state_image() const;
    bool drawable() const { return visible() && images_.complete(); }
    // Drawn at the absolute position, at the image's own size.
    void draw_image(const Image* image);
    bool enabled() const { return visible() && !disabled_; }
    void press() { pressed_ = true; }

    Images images_;

private:
    bool inside(const Point& point);

    bool disabled_;
    bool hover_;
    bool pressed_;
    Size size_;
    Slot* slot_;
};

}

#endif
