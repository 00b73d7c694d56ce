/*
 * Tests the DSound resource. They cover how *.sound descriptions become resources and how an Ogg
 * file decodes into one DirectSound buffer. They also check how each failure surfaces as an
 * exception and which buffers it leaves, counted through the platform test hooks: bad data, a
 * missing file, a refused Lock or CreateSoundBuffer, an unknown stream length, a missing device or
 * no root. pt::fail_next arms a failure of the named call for its next use only. Buffer_Bytes
 * checks DSound::buffer_bytes alone, and a static_assert rules out copies at compile time.
 */
#include <cstring>
#include <type_traits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavodsoundmanager.h>
#include <kavo/kavoerror.h>

#include "soundmodules/kavodsound.h"
#include "soundmodules/kavodsoundinstance.h"
#include "soundmodules/kavodsoundxmlhandler.h"
#include "sound/sound_fixture.h"

namespace pt = kavo_platform::test;
using namespace kavo;
using kavo_test::error_of;

namespace {

template <typename T> constexpr bool copyable()
{
    // A type counts as copyable if it has either a copy constructor or a copy assignment.
    return std::is_copy_constructible<T>::value || std::is_copy_assignable<T>::value;
}

// A copy would release the buffer its original still plays from, or delete the sound it built twice.
static_assert(!copyable<DSound>() && !copyable<DSound_Instance>() && !copyable<DSound_Xml_Handler>(),
              "sounds, channels and their handler are not copyable");

class DSound_Loading : public kavo_test::Sound_Fixture {};

struct Ogg_File_Case {
    const char* file;
    unsigned frames;
    // Bytes per frame, so the expected buffer size is frames times block_align: 4410 × 2 and 2205
    // × 4 both give 8820.
    unsigned block_align;
};

class DSound_Ogg_File : public kavo_test::Sound_Fixture, public ::testing::WithParamInterface<Ogg_File_Case> {};

TEST_P(DSound_Ogg_File, DecodesTheWholeStreamIntoOneBufferOfItsLength)
{
    const Ogg_File_Case& c = GetParam();
    copy_data_file(c.file);
    write_sound("tone.sound", "Tone", c.file);
    initialise_group();
    load_group();

    DSound* tone = sound("Tone");
    ASSERT_TRUE(tone->is_loaded());
    ASSERT_NE(tone->get_sound_buffer(), nullptr);
    EXPECT_EQ(tone->get_size(), c.frames * c.block_align);
    void* data = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(tone->get_sound_buffer()->Lock(0, tone->get_size(), &data, &bytes, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(bytes, tone->get_size());
    // A tone: the decoded samples are not silence.
    const int16_t* samples = static_cast<const int16_t*>(data);
    // Only the later half of the samples is checked, from bytes / 4 to bytes / 2. For mono that is
    // samples 2205 to 4409, so a decode that filled only the start would fail here.
    EXPECT_GT(kavo_test::peak(std::vector<int16_t>(samples + bytes / 4, samples + bytes / 2)), 8000);
    tone->get_sound_buffer()->Unlock(data, bytes, nullptr, 0);
    // The sound's own buffer is the only one alive.
    EXPECT_EQ(pt::live_sound_buffer_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, DSound_Ogg_File,
                         ::testing::Values(Ogg_File_Case{"tone_mono.ogg", 4410, 2},
                                           Ogg_File_Case{"tone_stereo.ogg", 2205, 4}),
                         [](const ::testing::TestParamInfo<Ogg_File_Case>& info) {
                             std::string name = info.param.file;
                             // The test name is the file name up to its first dot, giving
                             // "tone_mono" and "tone_stereo".
                             return name.substr(0, name.find('.'));
                         });

TEST_F(DSound_Loading, LastSoundElementAtAnyDepthIsTheResourceAndMissingAttributesAreEmpty)
{
    // Only "Second" becomes a resource. It is the last <Sound> element even though it is nested,
    // and the lower-case <sound> does not match.
    write_file("two.sound", "<A><Sound Name=\"First\" Soundfile=\"a.ogg\"/><B><Sound Name=\"Second\"/></B>"
                            "<sound Name=\"Lower\"/></A>");
    write_file("bare.sound", "<Sound/>");
    initialise_group();
    EXPECT_FALSE(sounds()->is_loaded_resource("First"));
    // The expected messages are compared character for character with the manager's text.
    EXPECT_EQ(error_of([&] { sounds()->get_resource("First"); }), "First resoucre is not exsit.");
    EXPECT_EQ(error_of([&] { sounds()->get_resource("Lower"); }), "Lower resoucre is not exsit.");
    EXPECT_EQ(sound("Second")->get_name(), "Second");
    // The unnamed sound names no file either.
    EXPECT_EQ(sound("")->get_name(), "");
    EXPECT_EQ(error_of([&] { sound("")->load(); }), "File name supplied for data loading must be valid");
}

TEST_F(DSound_Loading, DescriptionWithoutSoundElementCreatesNothing)
{
    write_file("empty.sound", "<Sounds><Other Name=\"X\"/></Sounds>");
    // A description holding no Sound element makes the group's initialisation throw, naming the
    // file and the group.
    EXPECT_EQ(error_of([&] { initialise_group(); }),
              std::string("empty.sound ") + GROUP + " create_resource_impl is file failed. ");
}

TEST_F(DSound_Loading, NonOggFileFailsWithItsNameAndLeavesNoBuffer)
{
    // 3000 bytes of 'x' are not an Ogg stream, so decoding fails before any buffer is made.
    write_file("noise.ogg", std::string(3000, 'x'));
    write_sound("noise.sound", "Noise", "noise.ogg");
    initialise_group();
    try {
        load_group();
        FAIL() << "loaded";
    } catch (const sound_error& e) {
        EXPECT_STREQ(e.what(), "noise.ogg Load ogg sound failed.");
    }
    EXPECT_FALSE(sound("Noise")->is_loaded());
    EXPECT_EQ(sound("Noise")->get_sound_buffer(), nullptr);
    EXPECT_EQ(pt::live_sound_buffer_count(), 0);
}

TEST_F(DSound_Loading, MissingFileFailsInTheProvider)
{
    write_sound("gone.sound", "Gone", "gone.ogg");
    initialise_group();
    // A missing file throws resource_error from the file provider rather than sound_error.
    EXPECT_THROW(sound("Gone")->load(), resource_error);
    EXPECT_FALSE(sound("Gone")->is_loaded());
}

// A failed step after the buffer was created leaves it with the sound; loading again releases it
// first, and unload releases whatever is left.
TEST_F(DSound_Loading, FailedLockKeepsTheBufferUntilTheNextLoadOrUnload)
{
    add_tone();
    initialise_group();
    ASSERT_TRUE(pt::fail_next("Lock", DSERR_INVALIDPARAM));
    EXPECT_EQ(error_of([&] { sound("Tone")->load(); }), "tone_mono.ogg Load ogg sound failed.");
    EXPECT_FALSE(sound("Tone")->is_loaded());
    // The buffer made before the failed Lock stays alive, so the count is still 1.
    EXPECT_EQ(pt::live_sound_buffer_count(), 1);

    ASSERT_TRUE(pt::fail_next("Lock", DSERR_INVALIDPARAM));
    EXPECT_THROW(sound("Tone")->load(), sound_error);
    // The second load released the old buffer before making a new one, so the count stays at 1 and
    // does not become 2.
    EXPECT_EQ(pt::live_sound_buffer_count(), 1);

    sound("Tone")->load();
    EXPECT_TRUE(sound("Tone")->is_loaded());
    EXPECT_EQ(pt::live_sound_buffer_count(), 1);
    sound("Tone")->unload();
    EXPECT_EQ(pt::live_sound_buffer_count(), 0);
    EXPECT_FALSE(sound("Tone")->is_loaded());
}

TEST_F(DSound_Loading, RefusedBufferFailsTheLoad)
{
    add_tone();
    initialise_group();
    // CreateSoundBuffer fails once. The load throws and creates nothing, and the next load
    // succeeds.
    ASSERT_TRUE(pt::fail_next("CreateSoundBuffer", DSERR_OUTOFMEMORY));
    EXPECT_EQ(error_of([&] { sound("Tone")->load(); }), "tone_mono.ogg Load ogg sound failed.");
    EXPECT_EQ(pt::live_sound_buffer_count(), 0);
    sound("Tone")->load();
    EXPECT_TRUE(sound("Tone")->is_loaded());
}

// A stream whose length cannot be known: the granule position of its last page says none.
TEST_F(DSound_Loading, StreamOfUnknownLengthFailsTheLoad)
{
    std::ifstream in(std::string(KAVO_TEST_DATA_DIR) + "/sound/tone_mono.ogg", std::ios::binary);
    std::vector<unsigned char> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(ogg.empty());
    size_t last = 0;
    // Scans every offset for the "OggS" page marker and keeps the last one. The bound i + 27 keeps
    // a whole page header in range, so the eight bytes written at last + 6, the granule position,
    // lie inside the file.
    for (size_t i = 0; i + 27 <= ogg.size(); ++i) {
        if (!std::memcmp(&ogg[i], "OggS", 4))
            last = i;
    }
    std::memset(&ogg[last + 6], 0xFF, 8);
    write_file("endless.ogg", ogg);
    write_sound("endless.sound", "Endless", "endless.ogg");
    initialise_group();
    EXPECT_EQ(error_of([&] { sound("Endless")->load(); }), "endless.ogg Load ogg sound failed.");
    EXPECT_EQ(pt::live_sound_buffer_count(), 0);
}

struct Bytes_Case {
    const char* name;
    int64_t samples;
    int block_align;
    bool fits;
    uint32_t bytes;
};

class Buffer_Bytes : public ::testing::TestWithParam<Bytes_Case> {};

// Lengths whose byte count, cut to 32 bits, would look small and valid are refused whole.
TEST_P(Buffer_Bytes, LengthsFitADirectSoundBufferOrFail)
{
    const Bytes_Case& c = GetParam();
    // The value 7 shows whether buffer_bytes left its output untouched, as the refused cases
    // require.
    uint32_t bytes = 7;
    EXPECT_EQ(DSound::buffer_bytes(c.samples, c.block_align, &bytes), c.fits);
    EXPECT_EQ(bytes, c.fits ? c.bytes : 7u);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, Buffer_Bytes,
    ::testing::Values(Bytes_Case{"mono", 4410, 2, true, 8820}, Bytes_Case{"stereo", 2205, 4, true, 8820},
                      Bytes_Case{"largest_mono", 0x07FFFFFF, 2, true, 0x0FFFFFFE},
                      Bytes_Case{"past_the_buffer_limit", 0x08000000, 2, false, 0},
                      Bytes_Case{"wraps_32_bits", (int64_t(1) << 31) + 4410, 2, false, 0},
                      Bytes_Case{"wraps_64_bits", int64_t(1) << 62, 4, false, 0},
                      Bytes_Case{"empty", 0, 2, false, 0}, Bytes_Case{"unknown", -131, 2, false, 0}),
    [](const ::testing::TestParamInfo<Bytes_Case>& info) { return std::string(info.param.name); });

struct Missing_Device_Case {
    const char* name;
    bool library;
    bool entry_point;
};

class DSound_Missing_Device : public kavo_test::Sound_Fixture,
                              public ::testing::WithParamInterface<Missing_Device_Case> {
protected:
    // A root made while DirectSound is missing.
    void SetUp() override
    {
        Sound_Fixture::SetUp();
        // The root the base fixture made is replaced after the presence flags are set, so the
        // sound manager is built while DirectSound is missing. The render system is then swapped
        // for the test one.
        delete root;
        pt::set_library_present("dsound.dll", GetParam().library);
        pt::set_export_present("dsound.dll", "DirectSoundCreate", GetParam().entry_point);
        root = new Root;
        delete root->render_system();
        render = new kavo_test::Test_Render_System;
        root->set_render_system(render);
    }
};

TEST_P(DSound_Missing_Device, LoadsAndChannelsFailWithSoundErrors)
{
    EXPECT_EQ(sounds()->get_direct_sound(), nullptr);
    add_tone();
    initialise_group();
    open_window();
    EXPECT_EQ(error_of([&] { sound("Tone")->load(); }), "tone_mono.ogg Load ogg sound failed.");
    EXPECT_EQ(error_of([&] { sounds()->sound_instance("Tone"); }), "DuplicateSoundBuffer is failed");
    // Converting a volume to decibels still works without a device: full volume is 0.
    EXPECT_EQ(sounds()->volume_to_db(1.0), 0);
}

INSTANTIATE_TEST_SUITE_P(Missing, DSound_Missing_Device,
                         ::testing::Values(Missing_Device_Case{"library", false, true},
                                           Missing_Device_Case{"entry_point", true, false}),
                         [](const ::testing::TestParamInfo<Missing_Device_Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(DSound_Without_Root, LoadingThrowsSceneError)
{
    // With no root, load throws scene_error. It is called twice to check both the exception type
    // and the message, and the sound stays unloaded.
    DSound orphan("Orphan", "orphan.ogg", "", nullptr);
    EXPECT_THROW(orphan.load(), scene_error);
    EXPECT_EQ(error_of([&] { orphan.load(); }), "root object has not been created!");
    EXPECT_FALSE(orphan.is_loaded());
}

}
