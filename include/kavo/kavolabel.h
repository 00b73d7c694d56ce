#ifndef KAVO_LABEL_H
#define KAVO_LABEL_H

#include <string>

#include <kavo/kavoentity.h>

namespace kavo {

class Font;

// Draws its text with a font inside the box of its position and size. Only the first of the flags
// 1 (centre), 2 (right), 4 (down by half the height) and 8 (down by the height) that is set acts.
// A label draws whenever its layer draws, whatever its visible flag, but not while its position or
// size is not finite. A position past the int range is held at its ends.
class KAVO_API Label : public Entity {
public:
    Label(const std::string& name, Scene* creator);
    ~Label() override;

    void draw() override;

    virtual Font* get_font() const;
    // Keeps the current font when the name is not filed.
    virtual void set_font(const std::string& name);
    virtual std::string get_text() const;
    virtual void set_text(const std::string& text);
    virtual unsigned int get_align() const;
    // Returns the previous flags.
    virtual unsigned int set_align(unsigned int align);

private:
    unsigned int align_;
    std::string text_;
    Font* font_;
};

}

#endif
