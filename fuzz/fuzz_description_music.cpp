// Arbitrary bytes as a music description file beside a fixed Ogg Vorbis file: created by a real
// root's music manager through the file provider and the TinyXML module, loaded (the file it names
// becoming an FMOD sample), and the track "Theme" played, faded out over a few updates and mixed.

#include <kavo/kavofmodmusicmanager.h>
#include <kavo/kavomusic.h>

#include "engine_fuzz.h"

namespace {

kavo_fuzz::Engine set_up()
{
    kavo_fuzz::Engine engine("musicdesc", false);
    engine.copy_seed("sound/tone_mono.ogg", "theme.ogg");
    return engine;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kavo_fuzz::Engine engine = set_up();
    return kavo_fuzz::run_description(engine, "fuzz.music", data, size, [] {
        auto* manager = static_cast<kavo::Fmod_Music_Manager*>(kavo::Root::singleton()->music_manager());
        kavo::Music* theme = manager->get_music("Theme");
        theme->play_music(0, true);
        theme->fade_out(true, 0.25);
        for (int step = 0; step < 6; ++step) {
            manager->update();
            kavo_platform::test::audio_render(128);
        }
        theme->stop_music();
    });
}
