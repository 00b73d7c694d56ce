/*
 * Owns the music tracks and FMOD's global state. The constructor starts FSOUND at 44100 Hz with 32
 * channels, tracks are built from music description files, and update moves every track's fade one
 * step per call. Device volume is the track volume times the master volume, scaled to 0..255 by
 * device_volume.
 */
#include <kavo/kavofmodmusicmanager.h>

#include <fmod.h>

#include "soundmodules/kavofmodmusic.h"
#include "soundmodules/kavofmodmusicxmlhandler.h"
#include "soundmodules/kavosoundoptions.h"

namespace kavo {

namespace {

const int MIXING_RATE = 44100;
const int FMOD_CHANNELS = 32;
const int MAX_VOLUME = 255;

// Holds because every resource this manager creates is an Fmod_Music.
Fmod_Music* track(Resource* resource) { return static_cast<Fmod_Music*>(resource); }

}

Fmod_Music_Manager::Fmod_Music_Manager()
    : options_(sound_manager_options()), master_volume_(1.0), max_volume_(MAX_VOLUME)
{
    resource_type_ = "music";
    file_pattern_ = "*.music";
    FSOUND_Init(MIXING_RATE, FMOD_CHANNELS, 0);
}

// No channel may go on playing a track's sample once the track is gone.
Fmod_Music_Manager::~Fmod_Music_Manager() { stop_all_music(); }

Resource* Fmod_Music_Manager::create_resource_impl(const std::string& name, const std::string& group)
{
    Fmod_Music_Xml_Handler handler(name, group, this);
    return handler.take_object();
}

Music* Fmod_Music_Manager::get_music(const std::string& name) { return track(get_resource(name)); }

void Fmod_Music_Manager::stop_all_music()
{
    // stop_music does nothing for a track without a sample.
    for (const auto& entry : resources_)
        track(entry.second)->stop_music();
}

double Fmod_Music_Manager::get_master_volume() const { return master_volume_; }

void Fmod_Music_Manager::set_master_volume(double volume)
{
    master_volume_ = volume;
    for (const auto& entry : resources_) {
        Fmod_Music* music = track(entry.second);
        // Unloaded tracks are skipped; they pick up the master volume when next played or faded.
        if (music->is_loaded())
            FSOUND_SetVolume(music->get_music_module(), device_volume(music->get_volume() * master_volume_));
    }
}

int Fmod_Music_Manager::get_max_volume() const { return max_volume_; }

void Fmod_Music_Manager::set_max_volume(int) {}

Config_Option_Map& Fmod_Music_Manager::config_options() { return options_; }

void Fmod_Music_Manager::set_config_options(const std::string& name, const std::string& value)
{
    // A parsed "Value" goes into master_volume_ but reaches no track until set_master_volume or
    // the track's next volume change.
    set_sound_manager_option(options_, name, value, master_volume_);
}

void Fmod_Music_Manager::update()
{
    for (const auto& entry : resources_)
        track(entry.second)->update();
}

// Clamped before the conversion: a factor far out of range (or NaN) has no int value.
int Fmod_Music_Manager::device_volume(double factor) const
{
    // For example, 0.5 gives 127.5, sent as 127, and 1.3 gives 331.5, sent as 255.
    const double volume = max_volume_ * factor;
    if (!(volume > 0.0))
        return 0;
    return volume < max_volume_ ? int(volume) : max_volume_;
}

}
