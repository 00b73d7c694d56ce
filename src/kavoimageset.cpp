/*
 * Groups named image areas on one texture and draws quads with it. One constructor loads the
 * texture from a file through the render system when load is called, and predefines full_image.
 * The other wraps a given texture and counts as loaded at once. In both cases unload gives the
 * texture to the render system to destroy, and teardown also makes the mouse cursor forget this
 * imageset.
 */
#include <kavo/kavoimageset.h>

#include <kavo/kavoerror.h>
#include <kavo/kavomousecursor.h>
#include <kavo/kavorendertexture.h>
#include <kavo/kavoroot.h>

namespace kavo {

Imageset::Imageset(const std::string& name, const std::string& image_file, const std::string& resource_group,
                   const Size& native_size)
    : native_size_(native_size), texture_(nullptr), image_file_(image_file), resource_group_(resource_group)
{
    name_ = name;
    // full_image covers the whole native size, so it exists before the texture is loaded.
    define_image("full_image", Rect(0, 0, native_size.width, native_size.height));
}

Imageset::Imageset(const std::string& name, Render_Texture* texture)
    : native_size_(texture->get_size()), texture_(texture)
{
    name_ = name;
    quad_.texture = texture;
    load_state_ = loaded;
}

Imageset::~Imageset()
{
    leave_cursor();
    unload();
}

void Imageset::prepare() {}

void Imageset::unprepare() { leave_cursor(); }

void Imageset::leave_cursor() const
{
    if (Mouse_Cursor* cursor = Mouse_Cursor::singleton())
        cursor->forget_imageset(this);
}

void Imageset::load()
{
    if (is_loaded())
        return;
    // If create_texture throws, the state stays unloaded.
    texture_ = Root::singleton()->render_system()->create_texture(image_file_, resource_group_);
    load_state_ = loaded;
}

void Imageset::unload()
{
    if (texture_) {
        // The render system owns its textures and takes them with it when it goes.
        Root* root = Root::singleton();
        // Skipped when the root or its render system is already gone.
        if (root && root->render_system())
            root->render_system()->destroy_texture(texture_);
        texture_ = nullptr;
    }
    load_state_ = unloaded;
}

Image& Imageset::get_image(const std::string& name)
{
    const auto found = images_.find(name);
    if (found == images_.end())
        throw scene_error(name + " image not exisit", __LINE__, __FILE__);
    return found->second;
}

void Imageset::define_image(const std::string& name, const Rect& area)
{
    // A name that is already defined throws and keeps the first area.
    if (!images_.emplace(name, Image(this, name, area)).second)
        throw scene_error(name + " Imageset::define_image  image is defined ", __LINE__, __FILE__);
}

void Imageset::define_image(const std::string& name, const Point& position, const Size& size)
{
    define_image(name, Rect(position, size));
}

void Imageset::undefine_image(const std::string& name) { images_.erase(name); }

void Imageset::undefine_all_images() { images_.clear(); }

void Imageset::draw(const Point* const positions, const Point* const texture_coordinates, const Color_Rect& colors,
                    Render_Blend blend)
{
    // quad_ is a single member reused by every draw, so each call overwrites it before handing its
    // address to draw_quad.
    quad_.blend = blend;
    quad_.texture = texture_;
    // Corner order matches the vertex order that Image::draw builds.
    const Color* const corners[4] = {&colors.top_left, &colors.top_right, &colors.bottom_right, &colors.bottom_left};
    for (int i = 0; i < 4; ++i) {
        Render_Vertex& vertex = quad_.vertices[i];
        vertex.x = positions[i].x;
        vertex.y = positions[i].y;
        vertex.u = texture_coordinates[i].x;
        vertex.v = texture_coordinates[i].y;
        vertex.color = corners[i]->toint();
    }
    Root::singleton()->render_system()->draw_quad(&quad_);
}

}
