#include "game_sound.h"

#include <kavo/kavo.h>

#include "game.h"

using namespace kavo;

namespace game {

namespace {

const double FADE_SECONDS = 1;
const int PAN_RANGE = 3000;
// Effects leave room for each other and the music in the mix.
const double EFFECT_VOLUME = 0.5;

// Fades move once a frame: the step that takes FADE_SECONDS at the root's frame rate (30 when unpaced).
double fade_step()
{
    const int fps = Root::singleton()->fps();
    return 1.0 / (FADE_SECONDS * (fps > 0 ? fps : 30));
}

Music* theme() { return Root::singleton()->music_manager()->get_music("Theme"); }

// A channel of the pool for the effect, or null while all 32 still play (rapid fire): that effect is
// skipped. Every other error goes on.
Sound_Instance* free_channel(const std::string& name)
{
    try {
        return Root::singleton()->sound_manager()->sound_instance(name);
    } catch (const sound_error& e) {
        if (std::string(e.what()) != "no free channel")
            throw;
        return nullptr;
    }
}

}

void play_effect(const std::string& name, float x)
{
    Sound_Instance* effect = free_channel(name);
    if (!effect)
        return;
    effect->set_volume(EFFECT_VOLUME);
    effect->set_pan(int(PAN_RANGE * (2 * x / SCREEN_W - 1)));
    effect->play(false, true);
}

// A fade starts from the track's volume: a stopped track starts silent.
void fade_music_in()
{
    Music* music = theme();
    if (!music->is_playing())
        music->set_volume(0);
    music->fade_in(0, fade_step(), true);
}
void fade_music_out() { theme()->fade_out(true, fade_step()); }

void set_sound_on(bool on) { Root::singleton()->sound_manager()->set_master_volume(on ? 1.0 : 0.0); }

}
