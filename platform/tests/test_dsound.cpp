/*
 * Exercises the DirectSound emulation from creation through playback. Buffers are made by the
 * fixture's helpers and mixed by render(n), which pulls n stereo frames as interleaved 16-bit
 * samples. Play positions move only when samples are pulled, never with the clock. Cooperative
 * level, description and format checks, Lock and Unlock ranges, the volume and pan law, duplicates
 * sharing data, release during playback and one-shot injected failures are each checked through
 * the test hooks. test::reset_all stops playback and clears pending failures.
 */
#include "audio_fixture.h"

#include <algorithm>
#include <string>

namespace kavo_platform::tests {
namespace {

class DSound : public Audio_Test {};

TEST_F(DSound, created_through_the_built_in_library)
{
    // With false the object starts without a cooperative level, so Play is refused until
    // SetCooperativeLevel succeeds, as the next test shows.
    IDirectSound* ds = direct_sound(false);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(test::live_direct_sound_count(), 1);
    EXPECT_EQ(test::last_direct_sound(), ds);

    test::set_export_present("dsound.dll", "DirectSoundCreate", false);
    // The lookup ignores the case of the library name, so the removed export is missing under
    // "DSOUND.DLL" too.
    EXPECT_EQ(GetProcAddress(LoadLibraryA("DSOUND.DLL"), "DirectSoundCreate"), nullptr);
    test::set_library_present("dsound.dll", false);
    EXPECT_EQ(LoadLibraryA("dsound.dll"), nullptr);
}

TEST_F(DSound, play_is_refused_before_a_cooperative_level)
{
    IDirectSound* ds = direct_sound(false);
    ASSERT_NE(ds, nullptr);
    // The buffer and its duplicate are both made before any cooperative level is set: creating
    // them is allowed, only Play is refused.
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(8, 100), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    IDirectSoundBuffer* copy = nullptr;
    EXPECT_EQ(ds->DuplicateSoundBuffer(buffer, &copy), DS_OK);
    own(copy);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_PRIOLEVELNEEDED);

    // A null window and a handle that names no window are refused.
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->SetCooperativeLevel(reinterpret_cast<HWND>(uintptr_t{0x7FFFFFF0}), DSSCL_NORMAL),
              DSERR_INVALIDPARAM);
    EXPECT_EQ(copy->Play(0, 0, 0), DSERR_PRIOLEVELNEEDED);
    // A refused Play does not start the buffer.
    EXPECT_EQ(status(buffer), 0u);

    const HWND window = create_window();
    EXPECT_EQ(ds->SetCooperativeLevel(window, DSSCL_NORMAL), DS_OK);
    const test::Cooperative_Level level = test::cooperative_level(ds);
    EXPECT_EQ(level.hwnd, window);
    EXPECT_EQ(level.level, DSSCL_NORMAL);
    // Both refused calls count as well, so three calls are recorded for one success.
    EXPECT_EQ(level.calls, 3);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(copy->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(status(copy), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

struct Buffer_Case {
    const char* name;
    DWORD desc_size;
    DWORD bytes;
    WORD tag;
    WORD channels;
    DWORD rate;
    WORD bits;
    // block_align_error and average_error are added to the correct values computed by pcm_format,
    // so any nonzero value corrupts that field.
    int block_align_error;
    int average_error;
    HRESULT expected;
};

class DSound_Create : public Audio_Test, public ::testing::WithParamInterface<Buffer_Case> {};

TEST_P(DSound_Create, checks_the_description_and_format)
{
    const Buffer_Case& c = GetParam();
    IDirectSound* ds = direct_sound(false);
    ASSERT_NE(ds, nullptr);
    WAVEFORMATEX format = pcm_format(c.rate, c.channels, c.bits);
    format.wFormatTag = c.tag;
    format.nBlockAlign = static_cast<WORD>(format.nBlockAlign + c.block_align_error);
    format.nAvgBytesPerSec += c.average_error;
    DSBUFFERDESC desc{};
    desc.dwSize = c.desc_size;
    desc.dwFlags = 0x80EA;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = &format;
    // A non-null starting value shows that a failing create writes null to the output.
    IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(uintptr_t{1});
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected);
    EXPECT_EQ(buffer != nullptr, c.expected == DS_OK);
    own(buffer);
    EXPECT_EQ(test::live_sound_buffer_count(), c.expected == DS_OK ? 1 : 0);
}

constexpr DWORD DESC = sizeof(DSBUFFERDESC);
const Buffer_Case BUFFER_CASES[] = {
    {"plain", DESC, 4096, WAVE_FORMAT_PCM, 2, 44100, 16, 0, 0, DS_OK},
    {"win32_desc_size", 36, 4096, WAVE_FORMAT_PCM, 1, 22050, 8, 0, 0, DS_OK},
    {"wrong_desc_size", 44, 4096, WAVE_FORMAT_PCM, 1, 22050, 16, 0, 0, DSERR_INVALIDPARAM},
    {"smallest", DESC, 4, WAVE_FORMAT_PCM, 1, 44100, 16, 0, 0, DS_OK},
    {"too_small", DESC, 3, WAVE_FORMAT_PCM, 1, 44100, 16, 0, 0, DSERR_INVALIDPARAM},
    {"too_large", DESC, 0x10000000, WAVE_FORMAT_PCM, 1, 44100, 16, 0, 0, DSERR_INVALIDPARAM},
    {"not_pcm", DESC, 4096, 3, 1, 44100, 16, 0, 0, DSERR_BADFORMAT},
    {"three_channels", DESC, 4096, WAVE_FORMAT_PCM, 3, 44100, 16, 0, 0, DSERR_BADFORMAT},
    {"bits_24", DESC, 4096, WAVE_FORMAT_PCM, 2, 44100, 24, 0, 0, DSERR_BADFORMAT},
    {"block_align_wrong", DESC, 4096, WAVE_FORMAT_PCM, 2, 44100, 16, 1, 0, DSERR_BADFORMAT},
    {"average_wrong", DESC, 4096, WAVE_FORMAT_PCM, 2, 44100, 16, 0, 1, DSERR_BADFORMAT},
    {"rate_100", DESC, 4096, WAVE_FORMAT_PCM, 1, 100, 16, 0, 0, DS_OK},
    {"rate_99", DESC, 4096, WAVE_FORMAT_PCM, 1, 99, 16, 0, 0, DSERR_INVALIDPARAM},
    {"rate_200000", DESC, 4096, WAVE_FORMAT_PCM, 1, 200000, 16, 0, 0, DS_OK},
    {"rate_200001", DESC, 4096, WAVE_FORMAT_PCM, 1, 200001, 16, 0, 0, DSERR_INVALIDPARAM},
};

INSTANTIATE_TEST_SUITE_P(Cases, DSound_Create, ::testing::ValuesIn(BUFFER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DSound, new_buffers_are_zeroed_and_lock_hands_out_one_region)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    WAVEFORMATEX format = pcm_format(44100, 2, 16);
    // The fields in order are size, flags, buffer bytes, reserved, format and the 3D algorithm
    // GUID.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0x80EA, 4000, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    own(buffer);
    void* p1 = nullptr;
    // The second region's pointer and size start non-null and nonzero, so the test sees Lock clear
    // them when the locked range does not wrap.
    void* p2 = &p1;
    DWORD n1 = 0;
    DWORD n2 = 7;
    ASSERT_EQ(buffer->Lock(0, 4000, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(n1, 4000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    auto* bytes = static_cast<uint8_t*>(p1);
    EXPECT_EQ(std::count(bytes, bytes + 4000, 0), 4000);
    EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);

    // 3000 + 1001 runs past the 4000-byte end and is refused, and the first pointer is cleared.
    // 3000 + 1000 ends exactly at the end and is accepted.
    EXPECT_EQ(buffer->Lock(3000, 1001, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(buffer->Lock(4000, 1, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(3000, 1000, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    // A pointer outside the buffer is refused by Unlock.
    EXPECT_EQ(buffer->Unlock(bytes + 5000, 1, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DSound, full_volume_centre_pan_and_full_mixer_play_sample_exact)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    Samples stereo;
    // 600 samples make 300 stereo frames, so render(300) must return them all unchanged at full
    // volume and centre pan.
    for (int i = 0; i < 600; ++i)
        stereo.push_back(static_cast<int16_t>((i * 4099) % 65536 - 32768));
    IDirectSoundBuffer* buffer = buffer_of(ds, stereo, 44100, 2);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(render(300), stereo);
    // Once the end is reached, the buffer stops, and 10 more frames come out as 20 zero samples.
    EXPECT_EQ(render(10), Samples(20, 0));
    EXPECT_EQ(status(buffer), 0u);
}

TEST_F(DSound, nothing_moves_until_samples_are_pulled)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(400, 1), 44100, 2);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // Wall-clock time alone does not move the cursor. 25 stereo 16-bit frames are 25 × 4 = 100
    // bytes.
    test::advance_ms(1000);
    EXPECT_EQ(play_cursor(buffer), 0u);
    render(25);
    EXPECT_EQ(play_cursor(buffer), 100u);
}

TEST_F(DSound, a_non_looping_buffer_stops_at_its_end_and_a_looping_one_goes_on)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    // Each buffer holds 100 mono 16-bit frames, which is 200 bytes.
    IDirectSoundBuffer* once = buffer_of(ds, constant(100, 1), 44100, 1);
    IDirectSoundBuffer* looping = buffer_of(ds, constant(100, 1), 44100, 1);
    ASSERT_TRUE(once && looping);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(looping->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    render(99);
    EXPECT_EQ(status(once), DSBSTATUS_PLAYING);
    render(1);
    // The frame that reaches the end stops the buffer and puts its cursor back to 0.
    EXPECT_EQ(status(once), 0u);
    EXPECT_EQ(play_cursor(once), 0u);
    render(250);
    EXPECT_EQ(status(looping), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // The looping buffer has played 99 + 1 + 250 = 350 frames; 350 mod 100 = 50 frames, which is
    // 100 bytes.
    EXPECT_EQ(play_cursor(looping), 100u);

    EXPECT_EQ(looping->Stop(), DS_OK);
    render(10);
    // A stopped buffer keeps its cursor through further mixing.
    EXPECT_EQ(play_cursor(looping), 100u);
    EXPECT_EQ(looping->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(play_cursor(looping), 0u);
    EXPECT_EQ(looping->SetCurrentPosition(201), DSERR_INVALIDPARAM);
}

struct Law_Case {
    LONG volume;
    LONG pan;
    int left;
    int right;
};

class DSound_Law : public Audio_Test, public ::testing::WithParamInterface<Law_Case> {};

// 10000 * 10^(volume / 2000), one side further down by |pan| / 100 dB.
TEST_P(DSound_Law, volume_and_pan_on_a_constant_signal)
{
    const Law_Case& c = GetParam();
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(64, 10000), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const Samples out = render(16);
    for (int frame = 0; frame < 16; ++frame) {
        // The mono source is sent to both channels. A tolerance of 1 allows for rounding to 16-bit
        // samples.
        ASSERT_NEAR(out[2 * frame], c.left, 1) << "frame " << frame;
        ASSERT_NEAR(out[2 * frame + 1], c.right, 1) << "frame " << frame;
    }
}

const Law_Case LAW_CASES[] = {
    {0, 0, 10000, 10000},       {-600, 0, 5012, 5012},     {-2000, 0, 1000, 1000}, {0, 2000, 1000, 10000},
    {0, -2000, 10000, 1000},    {-1000, 1000, 1000, 3162}, {-10000, 0, 0, 0},      {0, 10000, 0, 10000},
    {-300, -600, 7079, 3548},
};

INSTANTIATE_TEST_SUITE_P(Laws, DSound_Law, ::testing::ValuesIn(LAW_CASES), [](const auto& info) {
    // Minus signs are spelled out because parameter names may only hold letters, digits and
    // underscores.
    auto number = [](LONG v) { return (v < 0 ? "minus" : "") + std::to_string(v < 0 ? -v : v); };
    return "volume_" + number(info.param.volume) + "_pan_" + number(info.param.pan);
});

TEST_F(DSound, out_of_range_volume_and_pan_are_refused_and_leave_the_value)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(8, 1), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    // Valid values are set first, so the test can show that the refused calls leave them in place.
    ASSERT_EQ(buffer->SetVolume(-1234), DS_OK);
    ASSERT_EQ(buffer->SetPan(4321), DS_OK);
    // Volume must lie from −10000 to 0 and pan from −10000 to 10000; one step outside either end
    // is refused.
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetPan(-10001), DSERR_INVALIDPARAM);
    LONG volume = 0;
    LONG pan = 0;
    EXPECT_EQ(buffer->GetVolume(&volume), DS_OK);
    EXPECT_EQ(buffer->GetPan(&pan), DS_OK);
    EXPECT_EQ(volume, -1234);
    EXPECT_EQ(pan, 4321);
}

TEST_F(DSound, duplicates_share_the_data_after_the_original_is_released)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    Samples samples;
    for (int i = 0; i < 50; ++i)
        samples.push_back(static_cast<int16_t>(i * 300 - 7000));
    IDirectSoundBuffer* original = buffer_of(ds, samples, 22050, 1);
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->SetVolume(-600), DS_OK);
    ASSERT_EQ(original->SetPan(-2000), DS_OK);
    ASSERT_EQ(original->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    render(10);

    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(original, &copy), DS_OK);
    own(copy);
    LONG volume = 0;
    LONG pan = 0;
    DWORD frequency = 0;
    copy->GetVolume(&volume);
    copy->GetPan(&pan);
    copy->GetFrequency(&frequency);
    EXPECT_EQ(volume, -600);
    EXPECT_EQ(pan, -2000);
    EXPECT_EQ(frequency, 22050u);
    // A duplicate copies volume, pan and frequency, but it starts stopped with its cursor at 0
    // even though the original is looping.
    EXPECT_EQ(status(copy), 0u);
    EXPECT_EQ(play_cursor(copy), 0u);

    // disown keeps the fixture from releasing the original a second time. Its own Release must
    // drop the last reference and stop its voice.
    disown(original);
    EXPECT_EQ(original->Release(), 0u);
    EXPECT_EQ(test::live_sound_buffer_count(), 1);
    EXPECT_EQ(test::playing_voice_count(), 0);

    // The copy still plays the original's samples after the original is gone, here at full volume
    // and centre pan.
    ASSERT_EQ(copy->SetVolume(0), DS_OK);
    ASSERT_EQ(copy->SetPan(0), DS_OK);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    const Samples left = channel_of(render(100), 0);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(left[2 * i], samples[i]) << "frame " << i;
}

TEST_F(DSound, releasing_a_playing_buffer_silences_it)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(1000, 5000), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(test::playing_voice_count(), 1);
    // disown before Release keeps the fixture from releasing the buffer again at teardown.
    disown(buffer);
    buffer->Release();
    EXPECT_EQ(render(8), Samples(16, 0));
    EXPECT_EQ(test::live_sound_buffer_count(), 0);
}

TEST_F(DSound, injected_failures_hit_the_next_call_only)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(8, 1), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    const HRESULT failure = DSERR_OUTOFMEMORY;
    // SetVolume cannot take an injected failure, so fail_next reports false for it.
    EXPECT_FALSE(test::fail_next("SetVolume", failure));

    ASSERT_TRUE(test::fail_next("CreateSoundBuffer", failure));
    WAVEFORMATEX format = pcm_format(44100, 1, 16);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0x80EA, 64, 0, &format, {}};
    IDirectSoundBuffer* made = nullptr;
    // The injected failure also writes null to the output, and the very next identical call
    // succeeds.
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &made, nullptr), failure);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &made, nullptr), DS_OK);
    own(made);

    ASSERT_TRUE(test::fail_next("DuplicateSoundBuffer", failure));
    IDirectSoundBuffer* copy = nullptr;
    EXPECT_EQ(ds->DuplicateSoundBuffer(buffer, &copy), failure);
    EXPECT_EQ(copy, nullptr);
    // A null source buffer is refused as an invalid parameter.
    EXPECT_EQ(ds->DuplicateSoundBuffer(nullptr, &copy), DSERR_INVALIDPARAM);

    ASSERT_TRUE(test::fail_next("Lock", failure));
    void* p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(buffer->Lock(0, 16, &p, &n, nullptr, nullptr, 0), failure);
    EXPECT_EQ(buffer->Lock(0, 16, &p, &n, nullptr, nullptr, 0), DS_OK);

    ASSERT_TRUE(test::fail_next("Play", failure));
    EXPECT_EQ(buffer->Play(0, 0, 0), failure);
    // A Play that fails by injection leaves the buffer stopped.
    EXPECT_EQ(status(buffer), 0u);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
}

TEST_F(DSound, reset_stops_every_buffer_and_clears_injected_failures)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(8, 1), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // A failure is left pending so that reset_all can be shown to discard it.
    ASSERT_TRUE(test::fail_next("Play", DSERR_INVALIDCALL));
    test::reset_all();
    EXPECT_EQ(status(buffer), 0u);
    // After the reset the cooperative level reads DSSCL_NORMAL, and the Play that would have
    // failed succeeds.
    EXPECT_EQ(test::cooperative_level(ds).level, DSSCL_NORMAL);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
}

}
}
