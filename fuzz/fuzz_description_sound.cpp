// Arbitrary bytes as a sound description file beside a fixed Ogg Vorbis file: created by a real
// root's sound manager through the file provider and the TinyXML module, loaded (decoding the file it
// names), and the sound "Blip" played on a channel and mixed.

#include <kavo/kavosoundinstance.h>
#include <kavo/kavosoundmanager.h>

#include "engine_fuzz.h"

namespace {

kavo_fuzz::Engine set_up()
{
    kavo_fuzz::Engine engine("sounddesc", true);
    engine.copy_seed("sound/tone_mono.ogg", "tone.ogg");
    return engine;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kavo_fuzz::Engine engine = set_up();
    return kavo_fuzz::run_description(engine, "fuzz.sound", data, size, [] {
        kavo::Sound_Instance* copy = kavo::Root::singleton()->sound_manager()->sound_instance("Blip");
        // Released whatever happens, so that the channel comes back at the next request.
        try {
            copy->play(false, true);
            kavo_platform::test::audio_render(256);
        } catch (const kavo::base_error&) {
        }
        copy->release();
    });
}
