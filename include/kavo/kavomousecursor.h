#ifndef KAVO_MOUSE_CURSOR_H
#define KAVO_MOUSE_CURSOR_H

#include <string>

#include <kavo/kavorect.h>
#include <kavo/kavosingleton.h>

namespace kavo {

class Image;
class Imageset;
class Mouse_Cursor;

extern template class KAVO_API Singleton<Mouse_Cursor>;

// The software cursor: an image drawn over every frame at the position the host sets, kept inside
// a constraint area (by default the render area). It never reads the system cursor.
class KAVO_API Mouse_Cursor : public Singleton<Mouse_Cursor> {
public:
    // Centred in the render area and constrained to it; visible, no image.
    Mouse_Cursor();
    virtual ~Mouse_Cursor();

    static Mouse_Cursor* singleton();

    Image* get_image() const { return image_; }
    // Null draws nothing.
    void set_image(Image* image) { image_ = image; }
    // Throws when the imageset or the image does not exist; the image is then unchanged.
    void set_image(const std::string& imageset, const std::string& image);

    Point get_position() const { return position_; }
    void set_position(const Point& position);
    void offset_position(const Point& offset);

    bool is_visible() const { return visible_; }
    void set_visible(bool visible) { visible_ = visible; }
    void hide() { visible_ = false; }
    void show() { visible_ = true; }

    Rect get_constraint_area() const { return constraint_area_; }
    // Null: the render system's current render area.
    void set_constraint_area(const Rect* area);

    void draw();

private:
    friend class Imageset;

    // Drops an image of the imageset, which is going or given up by its manager: the cursor then
    // draws nothing until the next set_image.
    void forget_imageset(const Imageset* imageset);
    void constrain_position();

    Image* image_;
    Point position_;
    bool visible_;
    Rect constraint_area_;
};

}

#endif
