/*
 * Sets up each scene test with a fresh root on a Direct3D 9 test render system and a manual clock.
 * It writes a small imageset and pixmap font to disk and loads them as a group, with helpers to
 * step frames and read presented pixels. cell finds images only after open has loaded that group.
 * Recording_Scene counts enter, exit and update before forwarding them to Scene, and logs input
 * events under its own name.
 */
#include "scene/scene_fixture.h"

#include <kavo/kavofontmanager.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo_platform/testing.h>
#include <kavo_platform/testing_d3d.h>

#include "support/image_files.h"
#include "support/root_fixture.h"

namespace kavo_test {

namespace {

const char* const GROUP = "scene";

}

void Scene_Fixture::SetUp()
{
    // Platform test state is reset before the root exists, and the clock starts at 1000 ms and
    // moves only through advance_ms.
    kavo_platform::test::reset_all();
    kavo_platform::test::use_manual_clock(1000);
    root = new kavo::Root;
    render = static_cast<kavo::Render_System_D3d9*>(root->render_system());
}

void Scene_Fixture::TearDown()
{
    // Fonts and imagesets are destroyed while the root still exists, before delete_root.
    if (root) {
        kavo::Font_Manager::singleton()->destroy_all_resource();
        kavo::Imageset_Manager::singleton()->destroy_all_resource();
    }
    delete_root(root);
}

void Scene_Fixture::open(int width, int height)
{
    // 32 x 8 texels: red, green, blue and white cells of 8 x 8.
    const uint32_t colours[] = {RED, GREEN, BLUE, WHITE};
    std::vector<uint32_t> texels(32 * 8);
    // i % 32 is the column, and dividing by 8 picks the cell: i = 42 is column 10, which is green.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = colours[i % 32 / 8];
    write_file("cells.bmp", bmp_file(32, 8, texels));
    std::string images;
    std::string letters;
    const char* const names[] = {"red", "green", "blue", "white"};
    for (int i = 0; i < 4; ++i) {
        images += "<Image Name=\"" + std::string(names[i]) + "\" XPos=\"" + std::to_string(i * 8)
                  + "\" YPos=\"0\" Width=\"8\" Height=\"8\"/>";
        // Each letter's codepoint is the first character of a colour name, mapped to the image of
        // that name.
        letters += "<Letter Codepoint=\"" + std::to_string(int(names[i][0])) + "\" Value=\"set:cells image:"
                   + names[i] + "\"/>";
    }
    write_file("cells.imageset",
               "<Imageset Name=\"cells\" Imagefile=\"cells.bmp\" NativeHorzRes=\"32\" NativeVertRes=\"8\">" + images
                   + "</Imageset>");
    write_file("cells.font",
               "<Fonts><Font Name=\"cells\" Type=\"Pixmap\" Width=\"8\" Height=\"8\"/>" + letters + "</Fonts>");

    render->set_config_options("Width", std::to_string(width));
    render->set_config_options("Height", std::to_string(height));
    // The files are written before the group is declared, so initialising it finds the imageset
    // and the font.
    root->initialise("scene");
    ms_since_open = 0;
    kavo::Resource_Group_Manager* groups = kavo::Resource_Group_Manager::singleton();
    groups->declare_resource_group(GROUP, directory);
    groups->initialise_resource_group(GROUP);
    groups->load_resource_group(GROUP);
}

kavo::Image* Scene_Fixture::cell(const std::string& name) const
{
    return &kavo::Imageset_Manager::singleton()->get_imageset("cells")->get_image(name);
}

void Scene_Fixture::frame(uint32_t ms)
{
    // The start of the last frame is kept across roots: a frame starting at the same timer reading
    // as the previous test's last one would wait on the frozen clock.
    static uint32_t last_frame_ms = UINT32_MAX;
    // For example, if the previous test's last frame started at 16 and this test calls frame(16)
    // right after open, the step becomes 17.
    const uint32_t step = ms_since_open + ms == last_frame_ms ? ms + 1 : ms;
    kavo_platform::test::advance_ms(step);
    ms_since_open += step;
    last_frame_ms = ms_since_open;
    root->render_one_frame();
}

uint32_t Scene_Fixture::pixel(int x, int y) const
{
    // The top byte of the presented texel is masked off, leaving the 24 colour bits.
    return kavo_platform::test::last_presented_frame(render->get_direct_d3d9_device()).at(x, y) & 0xFFFFFF;
}

void Recording_Scene::record(const std::string& what)
{
    // Events are logged only when a log is attached, each as the scene name, a dot and the event.
    if (log)
        log->push_back(get_name() + "." + what);
}

void Recording_Scene::on_mouse_down(const kavo::Point& p, kavo::Mouse_ButtonID)
{
    // Coordinates are truncated to int.
    record("down " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
}

void Recording_Scene::on_key_down(kavo::Key_Code key) { record("key " + std::to_string(int(key))); }

void Recording_Scene::enter()
{
    ++enters;
    Scene::enter();
}

void Recording_Scene::exit()
{
    ++exits;
    Scene::exit();
}

void Recording_Scene::update(float dt)
{
    updates.push_back(dt);
    Scene::update(dt);
}

}
