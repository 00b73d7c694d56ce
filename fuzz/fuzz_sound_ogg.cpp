// Arbitrary bytes as the Ogg Vorbis file of a sound effect: read from disk by the file provider,
// decoded through Tremor's memory callbacks into a DirectSound buffer by a real root's sound manager,
// then played on a channel and mixed.

#include <kavo/kavosound.h>
#include <kavo/kavosoundinstance.h>
#include <kavo/kavosoundmanager.h>

#include "engine_fuzz.h"

namespace {

// The window gives the cooperative level, so that a decoded sound also plays.
kavo::Sound* set_up(const kavo_fuzz::Engine& engine)
{
    engine.write("fuzz.sound", "<Sound Name=\"Fuzz\" Soundfile=\"fuzz.ogg\"/>");
    engine.write("fuzz.ogg", "");
    kavo::Resource_Group_Manager::singleton()->initialise_resource_group(kavo_fuzz::GROUP);
    return static_cast<kavo::Sound*>(engine.root->sound_manager()->get_resource("Fuzz"));
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kavo_fuzz::Engine engine("sound", true);
    static kavo::Sound* const sound = set_up(engine);
    engine.write("fuzz.ogg", data, size);
    sound->unload();
    try {
        sound->load();
        kavo::Sound_Instance* copy = engine.root->sound_manager()->sound_instance("Fuzz");
        copy->play(false, true);
        kavo_platform::test::audio_render(256);
        copy->release();
    } catch (const kavo::base_error&) {
    }
    return 0;
}
