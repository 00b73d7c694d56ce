#ifndef KAVO_SOUND_INSTANCE_H
#define KAVO_SOUND_INSTANCE_H

#include <kavo/kavoprerequisites.h>

namespace kavo {

// One playable copy of a sound effect on a channel of its sound manager, which owns it.
class KAVO_API Sound_Instance {
public:
    Sound_Instance() {}
    virtual ~Sound_Instance();

    // Lets a finished auto-release play release the instance; true once it is released.
    virtual bool update() = 0;
    // Stops, rewinds and clears auto-release.
    virtual void stop() = 0;
    virtual void release() = 0;
    virtual void play(bool loop, bool auto_release) = 0;
    virtual bool is_playing() = 0;
    virtual double get_volume() = 0;
    virtual void set_volume(double volume) = 0;
    virtual int get_pan() = 0;
    virtual void set_pan(int pan) = 0;
};

}

#endif
