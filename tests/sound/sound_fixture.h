#ifndef KAVO_TESTS_SOUND_SOUND_FIXTURE_H
#define KAVO_TESTS_SOUND_SOUND_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/group_files.h"
#include "support/root_fixture.h"

namespace kavo {
class DSound;
class DSound_Instance;
class DSound_Manager;
class Fmod_Music;
class Fmod_Music_Manager;
}

namespace kavo_test {

// A real root on the headless platform, pulled audio and a manual clock, with a fresh temporary
// directory for the files of the resource group GROUP.
class Sound_Fixture : public Root_Fixture, protected Group_Files {
protected:
    static const char* const GROUP;

    Sound_Fixture() : Group_Files("sound") {}
    void SetUp() override;
    void TearDown() override;

    // Selects the backend a game gets where no audio device opens; the clock moves its sounds.
    static void use_the_fallback();

    kavo::DSound_Manager* sounds() const;
    kavo::Fmod_Music_Manager* music() const;

    // Copies a file of the test data directory into the group's directory.
    void copy_data_file(const std::string& name) const;
    // A "*.sound" description of one sound.
    void write_sound(const std::string& file, const std::string& name, const std::string& soundfile) const;
    // A "*.music" description of one track.
    void write_music(const std::string& file, const std::string& name, const std::string& musicfile) const;
    // The sound "Tone": tone_mono.ogg of the test data (4410 frames of a 44,100 Hz mono tone).
    void add_tone() const;
    // Declares and initialises GROUP over the directory.
    void initialise_group() const;
    void load_group() const;

    kavo::DSound* sound(const std::string& name) const;
    kavo::Fmod_Music* track(const std::string& name) const;
    // A new channel of the named sound.
    kavo::DSound_Instance* channel(const std::string& name) const;

};

// The message of the error that the call throws, or "" when it throws none.
template <typename Call> std::string error_of(Call call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Interleaved 16-bit stereo frames.
typedef std::vector<int16_t> Stereo;

// One side (0 left, 1 right) of interleaved stereo.
std::vector<int16_t> side(const Stereo& stereo, int which);
// The largest absolute sample.
int peak(const std::vector<int16_t>& samples);

}

#endif
