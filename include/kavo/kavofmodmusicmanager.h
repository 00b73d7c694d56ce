#ifndef KAVO_FMOD_MUSIC_MANAGER_H
#define KAVO_FMOD_MUSIC_MANAGER_H

#include <string>

#include <kavo/kavoconfigoption.h>
#include <kavo/kavomusicmanager.h>

namespace kavo {

// The music tracks of "*.music" files on FMOD 3, under a master volume. The host calls update once per
// frame (Root::music_manager is this manager unless replaced): fades move only then.
class KAVO_API Fmod_Music_Manager : public Music_Manager {
public:
    // Initialises FMOD.
    Fmod_Music_Manager();
    // Stops every track before the tracks are unloaded.
    ~Fmod_Music_Manager() override;

    Music* get_music(const std::string& name) override;
    void stop_all_music() override;
    double get_master_volume() const override;
    // Applies the new master to every loaded track at once.
    void set_master_volume(double volume) override;
    int get_max_volume() const override;
    // Changes nothing: the maximum stays 255.
    void set_max_volume(int volume) override;

    virtual Config_Option_Map& config_options();
    // "Value" sets the master volume without applying it to the tracks.
    virtual void set_config_options(const std::string& name, const std::string& value);
    // Moves every running fade one step.
    virtual void update();

    // The FMOD volume of a factor (master times track): the maximum times the factor, truncated and
    // kept within 0..maximum.
    int device_volume(double factor) const;

protected:
    Resource* create_resource_impl(const std::string& name, const std::string& group) override;

private:
    Config_Option_Map options_;
    double master_volume_;
    int max_volume_;
};

}

#endif
