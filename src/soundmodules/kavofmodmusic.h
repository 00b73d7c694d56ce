#ifndef KAVO_FMOD_MUSIC_H
#define KAVO_FMOD_MUSIC_H

#include <string>

#include <fmod.h>

#include <kavo/kavomusic.h>

namespace kavo {

class Fmod_Music_Manager;

// A music track: one audio file loaded whole into an FMOD sample. Its module number is both its sample
// index and its channel. Fades move one step per update.
class Fmod_Music : public Music {
public:
    Fmod_Music(const std::string& name, const std::string& filename, const std::string& group, int module,
               Fmod_Music_Manager* manager);
    // Frees the sample of a track deleted while loaded.
    ~Fmod_Music() override;
    // A copy would free the sample twice.
    Fmod_Music(const Fmod_Music&) = delete;
    Fmod_Music& operator=(const Fmod_Music&) = delete;

    void prepare() override;
    void unprepare() override;
    void load() override;
    void unload() override;

    // Starts from the full volume; a running fade ends.
    void play_music(int reserved, bool loop) override;
    void stop_music() override;
    void pause_music() override;
    void resume_music() override;
    // Starts the track first when it is not playing, then sets its volume and loop mode.
    void fade_in(int reserved, double step, bool loop) override;
    void fade_out(bool stop, double step) override;
    double get_volume() const override;
    void set_volume(double volume) override;
    bool is_playing() override;

    int get_music_module() const { return module_; }
    // One step of a running fade; a fade ends on the step that passes its bound.
    void update();

private:
    void load_music(const std::string& filename, const std::string& group);
    void require_sample() const;
    void apply_volume();
    void free_sample();

    int module_;
    std::string filename_;
    std::string group_;
    Fmod_Music_Manager* manager_;
    FSOUND_SAMPLE* sample_;
    double volume_;
    double fade_step_;
    double full_volume_;
    bool stop_after_fade_;
};

}

#endif
