#ifndef KAVO_GAME_SOUND_H
#define KAVO_GAME_SOUND_H

// The game's sound: effects panned to where they happen, the looping theme faded in and out over a
// second, and the sound switch, which sets the master volume.

#include <string>

namespace game {

// x: the event's place across the screen, which pans the effect. Skipped while every channel plays.
void play_effect(const std::string& name, float x);
void fade_music_in();
void fade_music_out();
void set_sound_on(bool on);

}

#endif
