#ifndef KAVO_IMAGESET_H
#define KAVO_IMAGESET_H

#include <map>
#include <string>

#include <kavo/kavoimage.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavoresource.h>
#include <kavo/kavoutility.h>

namespace kavo {

class Render_Texture;

// One texture cut into named images. It takes its texture from the render system when loaded and
// gives it back when unloaded; every image draw rewrites its one quad and hands it to draw_quad.
class KAVO_API Imageset : public Resource {
public:
    // Defines "full_image" over the whole native size.
    Imageset(const std::string& name, const std::string& image_file, const std::string& resource_group,
             const Size& native_size);
    // Takes over the texture, which counts as loaded; the native size is the texture's size.
    Imageset(const std::string& name, Render_Texture* texture);
    // The cursor forgets an image of it.
    ~Imageset() override;
    // A copy would give back a texture that the original still draws with.
    Imageset(const Imageset&) = delete;
    Imageset& operator=(const Imageset&) = delete;

    void prepare() override;
    // The cursor forgets an image of it: the manager unprepares an imageset that it retires or destroys.
    void unprepare() override;
    void load() override;
    void unload() override;

    Render_Texture* get_texture() const { return texture_; }
    Size get_native_size() const { return native_size_; }
    // Texture coordinates of later draws follow the new size; the areas stay.
    void set_native_size(Size size) { native_size_ = size; }

    unsigned int get_image_count() const { return static_cast<unsigned int>(images_.size()); }
    bool is_image_defined(const std::string& name) const { return images_.count(name) != 0; }
    Image& get_image(const std::string& name);
    Size get_image_size(const std::string& name) { return get_image(name).get_size(); }
    float get_image_width(const std::string& name) { return get_image(name).get_width(); }
    float get_image_height(const std::string& name) { return get_image(name).get_height(); }

    void define_image(const std::string& name, const Rect& area);
    void define_image(const std::string& name, const Point& position, const Size& size);
    void undefine_image(const std::string& name);
    void undefine_all_images();

    // Corners top-left, top-right, bottom-right, bottom-left.
    void draw(const Point* const positions, const Point* const texture_coordinates, const Color_Rect& colors,
              Render_Blend blend);

private:
    typedef std::map<std::string, Image, kavo_utility::fast_less_compare> Image_Map;

    void leave_cursor() const;

    Render_Quad quad_;
    Size native_size_;
    Image_Map images_;
    Render_Texture* texture_;
    std::string image_file_;
    std::string resource_group_;
};

}

#endif
