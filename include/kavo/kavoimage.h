#ifndef KAVO_IMAGE_H
#define KAVO_IMAGE_H

#include <string>

#include <kavo/kavocolor.h>
#include <kavo/kavorect.h>
#include <kavo/kavorendersystem.h>

namespace kavo {

class Imageset;

// A named rectangle of an imageset's texture, in the imageset's native pixels. Others keep Image*
// pointers to it for as long as it stays defined in its imageset.
class KAVO_API Image {
public:
    // Only for the imageset's table; such an image is never drawn.
    Image() : imageset_(nullptr) {}
    Image(Imageset* imageset, const std::string& name, const Rect& area)
        : name_(name), area_(area), imageset_(imageset)
    {
    }

    const std::string& get_name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    Rect get_area() const { return area_; }
    void set_area(const Rect& area) { area_ = area; }
    Size get_size() const { return area_.get_size(); }
    float get_width() const { return area_.get_width(); }
    float get_height() const { return area_.get_height(); }

    std::string imageset_name() const;
    const Imageset* get_imageset() const { return imageset_; }

    // Each draw is one quad. Defaults: the area's size drawn and taken from the area's top-left,
    // opaque white corners, alpha blending.
    void draw(const Point& position) const;
    void draw(const Point& position, const Color_Rect& colors) const;
    void draw(const Point& position, const Color_Rect& colors, Render_Blend blend) const;
    void draw(const Point& position, const Size& size) const;
    void draw(const Point& position, const Size& size, const Color_Rect& colors, Render_Blend blend) const;
    void draw(const Point& position, const Size& size, const Point& source_position, const Size& source_size) const;
    // The source rectangle is relative to the area and not clipped to it.
    void draw(const Point& position, const Size& size, const Point& source_position, const Size& source_size,
              const Color_Rect& colors, Render_Blend blend) const;
    // Corners top-left, top-right, bottom-right, bottom-left, handed unchanged to the imageset.
    void draw(const Point* const positions, const Point* const texture_coordinates, const Color_Rect& colors,
              Render_Blend blend) const;

private:
    std::string name_;
    Rect area_;
    Imageset* imageset_;
};

}

#endif
