/*
 * Implements the images fixtures and the helpers that flatten a quad. Texture_Render_System gives
 * out 64 x 32 fake textures and records every texture created or handed back, deleting only its
 * own. Images_Fixture resets the headless platform, freezes its clock and puts that recorder into
 * a new root, and it clears the font and imageset managers before the root is deleted.
 * Image_Pixels swaps the recorder for the Direct3D 9 render system and reads pixels from the
 * device.
 */
#include "images/images_fixture.h"

#include <algorithm>

#include <kavo/kavoerror.h>
#include <kavo/kavofontmanager.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo_platform/testing.h>
#include <kavo_platform/testing_d3d.h>

#include "rendermodules/kavorendersystemd3d9.h"

#include "support/error_text.h"
#include "support/root_fixture.h"

namespace kavo_test {

// Deletes only the textures still owned; those returned through destroy_texture have already been
// deleted and removed.
Texture_Render_System::~Texture_Render_System()
{
    for (Fake_Texture* texture : owned_)
        delete texture;
}

kavo::Render_Texture* Texture_Render_System::create_texture(const std::string& file, const std::string& group)
{
    // Every texture is 64 x 32, whatever file it is asked for.
    auto* texture = new Fake_Texture(file, group, kavo::Size(64, 32));
    created.push_back(texture);
    owned_.push_back(texture);
    return texture;
}

void Texture_Render_System::destroy_texture(kavo::Render_Texture* texture)
{
    // Every returned texture is recorded before the ownership check, so textures from elsewhere
    // are listed but never deleted.
    destroyed.push_back(texture);
    const auto found = std::find(owned_.begin(), owned_.end(), texture);
    if (found == owned_.end())
        return;
    delete *found;
    // Erased so the destructor does not delete it a second time.
    owned_.erase(found);
}

const char* const Images_Fixture::GROUP = "images";

void Images_Fixture::SetUp()
{
    // The platform is reset and the clock frozen at 1000 before the root is built.
    kavo_platform::test::reset_all();
    kavo_platform::test::use_manual_clock(1000);
    root = new kavo::Root;
    // The root's own render system is deleted and the recorder installed in its place.
    delete root->render_system();
    render = new Texture_Render_System;
    root->set_render_system(render);
}

void Images_Fixture::TearDown()
{
    // The managers unload their resources when they go but delete none.
    if (root) {
        // Fonts are cleared first, then imagesets, while the root still exists; when SetUp failed
        // before a root existed, both calls are skipped.
        kavo::Font_Manager::singleton()->destroy_all_resource();
        kavo::Imageset_Manager::singleton()->destroy_all_resource();
    }
    delete_root(root);
}

void Images_Fixture::declare_group() const
{
    kavo::Resource_Group_Manager::singleton()->declare_resource_group(GROUP, directory);
}

void Images_Fixture::initialise_group() const
{
    declare_group();
    kavo::Resource_Group_Manager::singleton()->initialise_resource_group(GROUP);
}

std::string Images_Fixture::initialise_error() const
{
    return error_text([this] { initialise_group(); });
}

void Images_Fixture::open_window()
{
    root->initialise("images");
    // Frames start at least 1 ms apart; let the first one start without waiting on the frozen clock.
    kavo_platform::test::advance_ms(1);
}

void Image_Pixels::SetUp()
{
    Images_Fixture::SetUp();
    // The recorder from the base SetUp is deleted and render nulled, so these tests go only
    // through d3d9.
    delete render;
    render = nullptr;
    d3d9 = new kavo::Render_System_D3d9;
    root->set_render_system(d3d9);
}

uint32_t Image_Pixels::pixel(int x, int y) const
{
    // The alpha byte is masked off, leaving RGB.
    return kavo_platform::test::back_buffer(d3d9->get_direct_d3d9_device()).at(x, y) & 0xFFFFFF;
}

uint32_t Image_Pixels::presented_pixel(int x, int y) const
{
    return kavo_platform::test::last_presented_frame(d3d9->get_direct_d3d9_device()).at(x, y) & 0xFFFFFF;
}

std::vector<XY> positions(const kavo::Render_Quad& quad)
{
    // Each helper below lists one value per vertex, in the quad's vertex order.
    std::vector<XY> corners;
    for (const kavo::Render_Vertex& vertex : quad.vertices)
        corners.emplace_back(vertex.x, vertex.y);
    return corners;
}

std::vector<XY> texture_coordinates(const kavo::Render_Quad& quad)
{
    std::vector<XY> corners;
    for (const kavo::Render_Vertex& vertex : quad.vertices)
        corners.emplace_back(vertex.u, vertex.v);
    return corners;
}

std::vector<uint32_t> colors(const kavo::Render_Quad& quad)
{
    std::vector<uint32_t> corners;
    for (const kavo::Render_Vertex& vertex : quad.vertices)
        corners.push_back(vertex.color);
    return corners;
}

XY xy(const kavo::Point& p) { return XY(p.x, p.y); }

Edges edges(const kavo::Rect& r) { return Edges{r.left, r.top, r.right, r.bottom}; }


}
