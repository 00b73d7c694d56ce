#ifndef KAVO_SOUND_H
#define KAVO_SOUND_H

#include <kavo/kavoresource.h>

namespace kavo {

// A sound effect resource with its own volume factor and pan term.
class KAVO_API Sound : public Resource {
public:
    Sound() {}
    virtual ~Sound();

    virtual double get_volume() const = 0;
    virtual void set_volume(double volume) = 0;
    virtual int get_pan() const = 0;
    virtual void set_pan(int pan) = 0;
};

}

#endif
