#ifndef KAVO_MUSIC_MANAGER_H
#define KAVO_MUSIC_MANAGER_H

#include <string>

#include <kavo/kavoresourcemanager.h>

namespace kavo {

class Music;

// The manager of music tracks and their master volume.
class KAVO_API Music_Manager : public Resource_Manager {
public:
    Music_Manager() {}
    virtual ~Music_Manager();

    // The named track, owned by the manager.
    virtual Music* get_music(const std::string& name) = 0;
    virtual void stop_all_music() = 0;
    virtual double get_master_volume() const = 0;
    virtual void set_master_volume(double volume) = 0;
    // The device volume that a factor of 1.0 maps to.
    virtual int get_max_volume() const = 0;
    virtual void set_max_volume(int volume) = 0;
};

}

#endif
