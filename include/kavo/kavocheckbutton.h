#ifndef KAVO_CHECK_BUTTON_H
#define KAVO_CHECK_BUTTON_H

#include <kavo/kavobutton.h>

namespace kavo {

// A button whose press toggles its checked flag (and calls no callback); while checked it draws
// the checked counterpart of its state image, or nothing when that one is missing.
class KAVO_API CheckButton : public Button {
public:
    CheckButton(const std::string& name, Scene* creator);
    ~CheckButton() override;

    void draw() override;
    void mouse_down(const Point& point, Mouse_ButtonID button) override;

    virtual bool get_checked() const;
    virtual void set_checked(bool checked);
    virtual void set_checked_image(Image* normal, Image* hover, Image* pressed, Image* fourth, Image* disabled);

private:
    bool checked_;
    Images checked_images_;
};

}

#endif
