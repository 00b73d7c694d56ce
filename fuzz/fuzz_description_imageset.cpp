// Arbitrary bytes as an imageset file beside a small BMP: created by a real root's imageset manager
// through the file provider and the TinyXML module, loaded, and its whole image and the image "a"
// drawn on the headless device.

#include <kavo/kavoimage.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>

#include "engine_fuzz.h"

namespace {

kavo_fuzz::Engine set_up()
{
    kavo_fuzz::Engine engine("imageset", true);
    engine.copy_seed("image/bmp_24.bmp", "pic.bmp");
    return engine;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kavo_fuzz::Engine engine = set_up();
    return kavo_fuzz::run_description(engine, "fuzz.imageset", data, size, [] {
        kavo::Imageset* imageset = kavo::Imageset_Manager::singleton()->get_imageset("Pic");
        kavo_fuzz::draw_frame([imageset] {
            imageset->get_image("full_image").draw(kavo::Point(0, 0));
            if (imageset->is_image_defined("a"))
                imageset->get_image("a").draw(kavo::Point(10, 10));
        });
    });
}
