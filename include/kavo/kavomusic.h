#ifndef KAVO_MUSIC_H
#define KAVO_MUSIC_H

#include <kavo/kavoresource.h>

namespace kavo {

// A music track resource. Fades move only when the implementation is stepped.
class KAVO_API Music : public Resource {
public:
    Music() {}
    virtual ~Music();

    // The int argument has no defined meaning.
    virtual void play_music(int reserved, bool loop) = 0;
    virtual void stop_music() = 0;
    virtual void pause_music() = 0;
    virtual void resume_music() = 0;
    virtual void fade_in(int reserved, double step, bool loop) = 0;
    virtual void fade_out(bool stop, double step) = 0;
    virtual double get_volume() const = 0;
    virtual void set_volume(double volume) = 0;
    virtual bool is_playing() = 0;
};

}

#endif
