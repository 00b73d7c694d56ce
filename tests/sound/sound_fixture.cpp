/*
 * Fixture helpers for the sound tests. SetUp runs the root fixture and then switches audio to the
 * pulled backend. The file helpers fill the group's temporary directory with copied data files and
 * generated XML descriptions, and initialise_group and load_group then act on that directory as
 * GROUP. The accessors downcast the root's managers and their resources to the DSound and
 * Fmod_Music types. TearDown destroys those resources before the root goes, and side and peak
 * inspect rendered samples.
 */
#include "sound/sound_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <kavo/kavodsoundmanager.h>
#include <kavo/kavofmodmusicmanager.h>
#include <kavo/kavoresourcegroupmanager.h>

#include "soundmodules/kavodsound.h"
#include "soundmodules/kavodsoundinstance.h"
#include "soundmodules/kavofmodmusic.h"

namespace kavo_test {

const char* const Sound_Fixture::GROUP = "sounds";

void Sound_Fixture::SetUp()
{
    Root_Fixture::SetUp();
    // ASSERT ends the test at once if the pulled backend cannot be selected, so no test runs
    // against another backend.
    ASSERT_TRUE(kavo_platform::test::set_audio_backend(kavo_platform::test::Audio_Backend::pulled));
}

void Sound_Fixture::use_the_fallback()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // The value is copied into a std::string because setenv may overwrite the storage that getenv
    // returned.
    const std::string saved = driver ? driver : "";
    // An unknown driver name makes the SDL backend fail to open, which should leave the silent
    // backend selected.
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    EXPECT_FALSE(kavo_platform::test::set_audio_backend(kavo_platform::test::Audio_Backend::sdl));
    // The earlier environment is restored, or the variable unset, so later tests see
    // SDL_AUDIODRIVER as it was.
    if (driver)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(kavo_platform::test::audio_backend(), kavo_platform::test::Audio_Backend::silent);
}

// Groups are destroyed first: the managers unload their resources when they go but delete none.
void Sound_Fixture::TearDown()
{
    // root is null when a test has already deleted it and cleared the pointer.
    if (root) {
        root->sound_manager()->destroy_all_resource();
        root->music_manager()->destroy_all_resource();
    }
    Root_Fixture::TearDown();
}

kavo::DSound_Manager* Sound_Fixture::sounds() const
{
    return static_cast<kavo::DSound_Manager*>(root->sound_manager());
}

kavo::Fmod_Music_Manager* Sound_Fixture::music() const
{
    return static_cast<kavo::Fmod_Music_Manager*>(root->music_manager());
}

void Sound_Fixture::copy_data_file(const std::string& name) const
{
    // overwrite_existing lets a test copy the same file twice; a missing source file still throws
    // std::filesystem::filesystem_error.
    std::filesystem::copy_file(std::string(KAVO_TEST_DATA_DIR) + "/sound/" + name, directory + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
}

void Sound_Fixture::write_sound(const std::string& file, const std::string& name, const std::string& soundfile) const
{
    write_file(file, "<Sounds><Sound Name=\"" + name + "\" Soundfile=\"" + soundfile + "\"/></Sounds>");
}

void Sound_Fixture::write_music(const std::string& file, const std::string& name, const std::string& musicfile) const
{
    write_file(file, "<Music Name=\"" + name + "\" Musicfile=\"" + musicfile + "\"/>");
}

void Sound_Fixture::add_tone() const
{
    copy_data_file("tone_mono.ogg");
    write_sound("tone.sound", "Tone", "tone_mono.ogg");
}

void Sound_Fixture::initialise_group() const
{
    kavo::Resource_Group_Manager* groups = kavo::Resource_Group_Manager::singleton();
    groups->declare_resource_group(GROUP, directory);
    groups->initialise_resource_group(GROUP);
}

void Sound_Fixture::load_group() const { kavo::Resource_Group_Manager::singleton()->load_resource_group(GROUP); }

kavo::DSound* Sound_Fixture::sound(const std::string& name) const
{
    return static_cast<kavo::DSound*>(sounds()->get_resource(name));
}

kavo::Fmod_Music* Sound_Fixture::track(const std::string& name) const
{
    return static_cast<kavo::Fmod_Music*>(music()->get_music(name));
}

kavo::DSound_Instance* Sound_Fixture::channel(const std::string& name) const
{
    return static_cast<kavo::DSound_Instance*>(sounds()->sound_instance(name));
}

// Takes every second sample starting at which: for six values, which 1 gives indices 1, 3 and 5.
std::vector<int16_t> side(const Stereo& stereo, int which)
{
    std::vector<int16_t> samples;
    for (size_t i = size_t(which); i < stereo.size(); i += 2)
        samples.push_back(stereo[i]);
    return samples;
}

int peak(const std::vector<int16_t>& samples)
{
    int largest = 0;
    for (int16_t sample : samples)
        largest = std::max(largest, std::abs(int(sample)));
    return largest;
}

}
