#ifndef KAVO_DSOUND_MANAGER_H
#define KAVO_DSOUND_MANAGER_H

#include <cstdint>
#include <string>

#include <kavo/kavoconfigoption.h>
#include <kavo/kavoprerequisites.h>
#include <kavo/kavosoundmanager.h>

// The platform's device interface and module handle, declared as its own headers declare them, so
// that a host needs neither header.
struct IDirectSound;
struct HINSTANCE__;

namespace kavo {

class DSound;
class DSound_Instance;

// The sound effects of "*.sound" files on DirectSound, played on a fixed pool of channel slots, and
// the system's master wave-out volume through the multimedia mixer. Released channels are reclaimed
// only when a channel is requested.
class KAVO_API DSound_Manager : public Sound_Manager {
public:
    DSound_Manager();
    // Deletes the instances still in the slots, unloads the sounds and releases the device.
    ~DSound_Manager() override;

    Sound_Instance* sound_instance(const std::string& name) override;
    void release_channels() override;
    double get_volume() const override;
    // Re-applies the volume of every channel.
    void set_volume(double volume) override;
    double get_pan() const override;
    // Stored only: a channel takes it when it is created or sets its own pan.
    void set_pan(int pan) override;
    // 0.0 without a mixer, wave-out line or volume control.
    double get_master_volume() override;
    // Clamped to 0.0..1.0; nothing happens without a mixer, line or control.
    void set_master_volume(double volume) override;

    virtual Config_Option_Map& config_options();
    // "Value" sets the volume without re-applying it to the channels.
    virtual void set_config_options(const std::string& name, const std::string& value);

    // Null when the library, its entry point or the device was missing.
    IDirectSound* get_direct_sound() const { return direct_sound_; }
    // Hundredths of a decibel from DSBVOLUME_MIN (silence, also for volumes without a finite
    // logarithm) to 0 (full volume).
    int volume_to_db(double volume);

protected:
    static const int MAX_CHANNELS = 32;

    Resource* create_resource_impl(const std::string& name, const std::string& group) override;
    // The lowest free or reclaimable slot, MAX_CHANNELS when there is none; sweeps first when the
    // last sweep is more than 1000 ms old.
    int find_free_channel();
    // Deletes every released instance.
    void release_free_channels();

private:
    friend class DSound;

    void set_cooperative_level();
    // Every channel that copies the sound forgets it; the instances stay in their slots.
    void forget_sound(const DSound* sound);
    // Deletes a released instance and empties its slot; true when the slot is free afterwards.
    bool reclaim(int channel);

    Config_Option_Map options_;
    double volume_;
    int pan_;
    uint32_t last_sweep_ms_;
    bool cooperative_level_set_;
    HINSTANCE__* dsound_library_;
    IDirectSound* direct_sound_;
    DSound_Instance* channels_[MAX_CHANNELS];
};

}

#endif
