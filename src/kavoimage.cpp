/*
 * Draws an image, which is a rectangle of its imageset's texture, as one quad. Each shorter
 * overload fills in defaults: the whole image as source, its own size as destination, default
 * colors and alpha blending. All of them end in the imageset's draw.
 */
#include <kavo/kavoimage.h>

#include <kavo/kavoimageset.h>

namespace kavo {

std::string Image::imageset_name() const { return imageset_->get_name(); }

void Image::draw(const Point& position) const
{
    draw(position, get_size(), Point(), get_size(), Color_Rect(), blend_alpha);
}

void Image::draw(const Point& position, const Color_Rect& colors) const
{
    draw(position, get_size(), Point(), get_size(), colors, blend_alpha);
}

void Image::draw(const Point& position, const Color_Rect& colors, Render_Blend blend) const
{
    draw(position, get_size(), Point(), get_size(), colors, blend);
}

void Image::draw(const Point& position, const Size& size) const
{
    draw(position, size, Point(), get_size(), Color_Rect(), blend_alpha);
}

void Image::draw(const Point& position, const Size& size, const Color_Rect& colors, Render_Blend blend) const
{
    draw(position, size, Point(), get_size(), colors, blend);
}

void Image::draw(const Point& position, const Size& size, const Point& source_position,
                 const Size& source_size) const
{
    draw(position, size, source_position, source_size, Color_Rect(), blend_alpha);
}

void Image::draw(const Point& position, const Size& size, const Point& source_position, const Size& source_size,
                 const Color_Rect& colors, Render_Blend blend) const
{
    // Texture coordinates are pixel offsets divided by the texture's native size. An area at (32,
    // 0) in a 256 by 128 texture, drawn 32 by 32 from source (0, 0), gives u from 0.125 to 0.25
    // and v from 0 to 0.25.
    const Size native = imageset_->get_native_size();
    const float left = area_.left + source_position.x;
    const float top = area_.top + source_position.y;
    const float u_left = left / native.width;
    const float v_top = top / native.height;
    const float u_right = (left + source_size.width) / native.width;
    const float v_bottom = (top + source_size.height) / native.height;
    const float right = position.x + size.width;
    const float bottom = position.y + size.height;

    // Corners run top-left, top-right, bottom-right, bottom-left, the order Imageset::draw pairs
    // with the colors. size may differ from source_size, which stretches the image.
    const Point positions[4] = {position, Point(right, position.y), Point(right, bottom), Point(position.x, bottom)};
    const Point texture_coordinates[4] = {Point(u_left, v_top), Point(u_right, v_top), Point(u_right, v_bottom),
                                          Point(u_left, v_bottom)};
    imageset_->draw(positions, texture_coordinates, colors, blend);
}

void Image::draw(const Point* const positions, const Point* const texture_coordinates, const Color_Rect& colors,
                 Render_Blend blend) const
{
    imageset_->draw(positions, texture_coordinates, colors, blend);
}

}
