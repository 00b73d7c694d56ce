#ifndef KAVO_DSOUND_INSTANCE_H
#define KAVO_DSOUND_INSTANCE_H

#include <dsound.h>

#include <kavo/kavosoundinstance.h>

namespace kavo {

class DSound;
class DSound_Manager;

// One playable copy of a sound in a channel slot of its manager: a duplicate of the sound's buffer
// with its own position, volume and pan. The effective volume is the product of the manager's, the
// sound's and the instance's; the effective pan their sum, held to -10000 (left) to 10000 (right). A
// copy whose sound went keeps its slot but plays nothing.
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
    // Does nothing once the sound has gone.
    void play(bool loop, bool auto_release) override;
    bool is_playing() override;
    double get_volume() override;
    void set_volume(double volume) override;
    int get_pan() override;
    void set_pan(int pan) override;

    void apply_volume();
    void apply_pan();
    // The duplicate this copy plays; null once the sound has gone.
    IDirectSoundBuffer* get_sound_buffer() const { return sound_buffer_; }
    DSound* get_sound() const { return sound_; }
    // Releases the duplicate, which silences it, and drops the sound: called before the sound's buffer
    // goes. The play counts as ended, so an auto-release copy gives its slot back at the next search.
    void forget_sound();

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
