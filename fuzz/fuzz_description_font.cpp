// Arbitrary bytes as a font file beside a fixed imageset: created by a real root's font manager
// through the file provider and the TinyXML module (its letters resolved in the imageset), loaded,
// and the font "Pixel" measuring and drawing a text in each alignment on the headless device.

#include <kavo/kavofont.h>
#include <kavo/kavofontmanager.h>

#include "engine_fuzz.h"

namespace {

kavo_fuzz::Engine set_up()
{
    kavo_fuzz::Engine engine("font", true);
    engine.copy_seed("image/bmp_24.bmp", "glyphs.bmp");
    engine.write("glyphs.imageset",
                 "<Imageset Name=\"Glyphs\" Imagefile=\"glyphs.bmp\" NativeHorzRes=\"4\" NativeVertRes=\"2\">"
                 "<Image Name=\"A\" XPos=\"0\" YPos=\"0\" Width=\"2\" Height=\"2\"/>"
                 "<Image Name=\"B\" XPos=\"2\" YPos=\"0\" Width=\"2\" Height=\"2\"/></Imageset>");
    return engine;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kavo_fuzz::Engine engine = set_up();
    return kavo_fuzz::run_description(engine, "fuzz.font", data, size, [] {
        kavo::Font* font = kavo::Font_Manager::singleton()->get_font("Pixel");
        const char* text = "AB BA\n\tA\x01\xff\nB";
        font->get_text_width(text);
        kavo_fuzz::draw_frame([font, text] {
            for (int align = 0; align < 3; ++align)
                font->draw_text(kavo::Point(100, 100), text, align, kavo::Color_Rect());
        });
    });
}
