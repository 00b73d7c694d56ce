// Arbitrary bytes as the Ogg Vorbis file of a sound effect: read from disk by the file provider,
// decoded through Tremor's memory callbacks into a DirectSound buffer by a real root's sound manager,
// then played on a channel and mixed.

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <kavo/kavoerror.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavoroot.h>
#include <kavo/kavosound.h>
#include <kavo/kavosoundinstance.h>
#include <kavo/kavosoundmanager.h>
#include <kavo_platform/testing.h>

namespace {

struct Engine {
    Engine()
    {
        kavo_platform::test::set_audio_backend(kavo_platform::test::Audio_Backend::pulled);
        char pattern[] = "/tmp/kavo_fuzz_sound_XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        directory = pattern;
        std::ofstream(directory + "/fuzz.sound") << "<Sound Name=\"Fuzz\" Soundfile=\"fuzz.ogg\"/>";
        std::ofstream(directory + "/fuzz.ogg");
        root = new kavo::Root(directory + "/kavo.cfg");
        // A window for the cooperative level, so that a decoded sound also plays.
        root->initialise("fuzz");
        kavo::Resource_Group_Manager* groups = kavo::Resource_Group_Manager::singleton();
        groups->declare_resource_group("fuzz", directory);
        groups->initialise_resource_group("fuzz");
        sound = static_cast<kavo::Sound*>(root->sound_manager()->get_resource("Fuzz"));
    }

    std::string directory;
    kavo::Root* root;
    kavo::Sound* sound;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Engine engine;
    std::ofstream(engine.directory + "/fuzz.ogg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    engine.sound->unload();
    try {
        engine.sound->load();
        kavo::Sound_Instance* copy = engine.root->sound_manager()->sound_instance("Fuzz");
        copy->play(false, true);
        kavo_platform::test::audio_render(256);
        copy->release();
    } catch (const kavo::base_error&) {
    }
    return 0;
}
