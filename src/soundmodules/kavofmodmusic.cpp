/*
 * Plays one music track through FMOD's FSOUND interface. load reads the whole file through the
 * resource provider and builds a sample, and the playback calls then act on the channel numbered
 * module_. The volume sent is the track volume times the manager's master volume, scaled by
 * device_volume. play_music and fade_in throw before load, while stop, pause and resume do nothing
 * then.
 */
#include "soundmodules/kavofmodmusic.h"

#include <kavo/kavoerror.h>
#include <kavo/kavofmodmusicmanager.h>
#include <kavo/kavorawdatacontainer.h>
#include <kavo/kavoresourceprovider.h>
#include <kavo/kavoroot.h>

namespace kavo {

Fmod_Music::Fmod_Music(const std::string& name, const std::string& filename, const std::string& group, int module,
                       Fmod_Music_Manager* manager)
    : module_(module),
      filename_(filename),
      group_(group),
      manager_(manager),
      sample_(nullptr),
      volume_(1.0),
      fade_step_(0.0),
      full_volume_(1.0),
      stop_after_fade_(false)
{
    name_ = name;
}

Fmod_Music::~Fmod_Music() { free_sample(); }

void Fmod_Music::prepare() {}

void Fmod_Music::unprepare() {}

void Fmod_Music::load()
{
    if (is_loaded())
        return;
    load_music(filename_, group_);
    load_state_ = loaded;
}

void Fmod_Music::unload()
{
    load_state_ = unloaded;
    free_sample();
}

void Fmod_Music::free_sample()
{
    if (sample_) {
        FSOUND_Sample_Free(sample_);
        sample_ = nullptr;
    }
}

void Fmod_Music::load_music(const std::string& filename, const std::string& group)
{
    Root* root = Root::singleton();
    if (!root)
        throw sound_error("root object has not been created!", __LINE__, __FILE__);
    Raw_Data_Container container;
    root->resource_provider()->load_raw_data_container(filename, container, group);
    // With FSOUND_LOADMEMORY the name argument carries the data and the last argument its length;
    // module_ is the sample slot.
    sample_ = FSOUND_Sample_Load(module_, reinterpret_cast<const char*>(container.get_data_ptr()), FSOUND_LOADMEMORY,
                                 0, container.get_size());
    // Released before the check, so a failed load does not hold on to the provider's buffer.
    root->resource_provider()->unload_raw_data_container(container);
    if (!sample_)
        throw sound_error(filename_ + " music load failed", __LINE__, __FILE__);
}

void Fmod_Music::require_sample() const
{
    if (!sample_)
        throw sound_error(name_ + " music not load yet.", __LINE__, __FILE__);
}

void Fmod_Music::apply_volume()
{
    // For example, track 0.5 and master 0.8 with a maximum of 255 send 102.
    FSOUND_SetVolume(module_, manager_->device_volume(manager_->get_master_volume() * volume_));
}

void Fmod_Music::play_music(int, bool loop)
{
    volume_ = full_volume_;
    fade_step_ = 0.0;
    require_sample();
    FSOUND_PlaySound(module_, sample_);
    apply_volume();
    FSOUND_SetLoopMode(module_, loop ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
}

void Fmod_Music::stop_music()
{
    if (sample_)
        FSOUND_StopSound(module_);
}

void Fmod_Music::pause_music()
{
    if (sample_)
        FSOUND_SetPaused(module_, 1);
}

void Fmod_Music::resume_music()
{
    if (sample_)
        FSOUND_SetPaused(module_, 0);
}

// Playing first: starting a channel resets it to the sample's own volume and loop mode.
void Fmod_Music::fade_in(int, double step, bool loop)
{
    // volume_ is not reset, so the fade starts from the current volume, such as 0 after a fade out
    // that ran to its end.
    fade_step_ = step;
    require_sample();
    if (!FSOUND_IsPlaying(module_))
        FSOUND_PlaySound(module_, sample_);
    apply_volume();
    FSOUND_SetLoopMode(module_, loop ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
}

void Fmod_Music::fade_out(bool stop, double step)
{
    // Stored negated; playback stops only once update carries the volume below 0 with stop set.
    fade_step_ = -step;
    stop_after_fade_ = stop;
}

double Fmod_Music::get_volume() const { return volume_; }

void Fmod_Music::set_volume(double volume)
{
    volume_ = volume;
    // Without a sample the value is only kept, for a later fade_in; play_music overrides it.
    if (sample_)
        apply_volume();
}

bool Fmod_Music::is_playing() { return sample_ && FSOUND_IsPlaying(module_) != 0; }

void Fmod_Music::update()
{
    if (fade_step_ == 0.0)
        return;
    volume_ += fade_step_;
    // Example: volume 0.9 with step 0.25 reaches 1.15, is clamped to 1.0, and the fade ends.
    if (volume_ > full_volume_) {
        volume_ = full_volume_;
        fade_step_ = 0.0;
    } else if (volume_ < 0.0) {
        volume_ = 0.0;
        fade_step_ = 0.0;
        if (stop_after_fade_ && sample_)
            FSOUND_StopSound(module_);
    }
    if (sample_)
        apply_volume();
}

}
