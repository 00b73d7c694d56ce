#ifndef KAVO_SOUND_MANAGER_H
#define KAVO_SOUND_MANAGER_H

#include <string>

#include <kavo/kavoresourcemanager.h>

namespace kavo {

class Sound_Instance;

// The manager of sound effects and of the channels that play them.
class KAVO_API Sound_Manager : public Resource_Manager {
public:
    Sound_Manager() {}
    virtual ~Sound_Manager();

    // A new copy of the named sound on a free channel, not yet playing; the manager owns it.
    virtual Sound_Instance* sound_instance(const std::string& name) = 0;
    // Deletes every channel instance.
    virtual void release_channels() = 0;
    virtual double get_volume() const = 0;
    virtual void set_volume(double volume) = 0;
    virtual double get_pan() const = 0;
    virtual void set_pan(int pan) = 0;
    // The system's master wave-out volume, 0.0 to 1.0.
    virtual double get_master_volume() = 0;
    virtual void set_master_volume(double volume) = 0;
};

}

#endif
