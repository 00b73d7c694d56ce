// Arbitrary bytes as a figure file beside a fixed imageset: created by a real root's figure manager
// through the file provider and the TinyXML module, then the figure "Hero" as a sprite of a scene,
// showing its plate "stand" and playing its animation "walk" over a few updates, each drawn on the
// headless device.

#include <memory>

#include <kavo/kavofigure.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavolayer.h>
#include <kavo/kavoscene.h>
#include <kavo/kavosprite.h>

#include "engine_fuzz.h"

namespace {

kavo_fuzz::Engine set_up()
{
    kavo_fuzz::Engine engine("figure", true);
    engine.copy_seed("image/bmp_24.bmp", "hero.bmp");
    engine.write("hero.imageset",
                 "<Imageset Name=\"Hero\" Imagefile=\"hero.bmp\" NativeHorzRes=\"4\" NativeVertRes=\"2\">"
                 "<Image Name=\"stand\" XPos=\"0\" YPos=\"0\" Width=\"2\" Height=\"2\"/>"
                 "<Image Name=\"step\" XPos=\"2\" YPos=\"0\" Width=\"2\" Height=\"2\"/></Imageset>");
    return engine;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kavo_fuzz::Engine engine = set_up();
    return kavo_fuzz::run_description(engine, "fuzz.figure", data, size, [] {
        kavo::Figure* figure = kavo::Figure_Manager::singleton()->get_figure("Hero");
        std::unique_ptr<kavo::Scene> scene(new kavo::Scene("fuzz"));
        kavo::Sprite* sprite = scene->create_sprite("hero", figure);
        scene->get_root_layer()->attach_entity(sprite);
        sprite->set_displayed_plate("stand");
        sprite->play_animation("walk", false, true);
        for (int step = 0; step < 8; ++step) {
            scene->update(0.1f);
            kavo_fuzz::draw_frame([&scene] { scene->draw(); });
        }
    });
}
