#ifndef KAVO_DSOUND_INSTANCE_H
#define KAVO_DSOUND_INSTANCE_H

#include <dsound.h>

#include <kavo/kavosoundinstance.h>

namespace kavo {

class DSound;
class DSound_Manager;

// One playable copy of a sound in a channel slot of its manager: a duplicate of the sound's buffer
// with its own position, volume and pan. The effective volume is the product of the manager's, the
// sound's and the instance's; the effective pan their sum.
class DSound_Instance : public Sound_Instance {
public:
    // Duplicates the sound's buffer and applies the volume and pan.
    DSound_Instance(DSound_Manager* manager, DSound* sound);
    // Releases the duplicate, which silences it.
    ~DSound_Instance() override;
    DSound_Instance(const DSound_Instance&) = delete;
    DSound_Instance& operator=(const DSound_Instance&) = delete;

    bool update() override;
    void stop() override;
    void release() override;
    void play(bool loop, bool auto_release) override;
    bool is_playing() override;
    double get_volume() override;
    void set_volume(double volume) override;
    int get_pan() override;
    void set_pan(int pan) override;

    void apply_volume();
    void apply_pan();
    // The duplicate this copy plays.
    IDirectSoundBuffer* get_sound_buffer() const { return sound_buffer_; }

private:
    bool played_;
    bool released_;
    bool auto_release_;
    int pan_;
    double volume_;
    DSound* sound_;
    DSound_Manager* manager_;
    IDirectSoundBuffer* sound_buffer_;
};

}

#endif
