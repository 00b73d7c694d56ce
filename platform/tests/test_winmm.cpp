/*
 * Tests the platform's winmm mixer through the sequence of calls the engine makes to read and set
 * the wave-out volume. Volume_Walk opens mixer 0, finds the wave-out line and its volume control,
 * fills the details block, then reads or writes the value and closes, keeping the first failing
 * result in failed. Further tests check handle values, which structure sizes are refused, what
 * each call answers when the mixer, line or control is removed, and that the mixer value scales
 * the rendered mix of a DirectSound buffer.
 */
#include "audio_fixture.h"

#include <string>

namespace kavo_platform::tests {
namespace {

// The engine's walk to the wave-out volume control: structures zero-initialised, stopping at the first
// failing step, closing only an opened mixer.
struct Volume_Walk {
    // Non-null only between a successful mixerOpen and close; close tests it to decide whether to
    // close.
    HMIXER mixer = nullptr;
    MIXERLINEA line{};
    MIXERCONTROLA control{};
    MIXERLINECONTROLSA controls{};
    MIXERCONTROLDETAILS_UNSIGNED value{};
    MIXERCONTROLDETAILS details{};
    // The first failing MMRESULT; stays MMSYSERR_NOERROR when every step succeeds.
    MMRESULT failed = MMSYSERR_NOERROR;

    // True once the details point at the control.
    bool open()
    {
        // Each step stores its result in failed before testing it, so an early return leaves the
        // failing code for the caller.
        if ((failed = mixerOpen(&mixer, 0, 0, 0, 0)) != MMSYSERR_NOERROR)
            return false;
        // cbStruct must be set, since the mixer refuses sizes it does not accept, as the
        // structure-size test shows.
        line.cbStruct = sizeof line;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        auto object = reinterpret_cast<HMIXEROBJ>(mixer);
        if ((failed = mixerGetLineInfoA(object, &line, MIXER_GETLINEINFOF_COMPONENTTYPE)) != MMSYSERR_NOERROR)
            return false;
        controls.cbStruct = sizeof controls;
        controls.dwLineID = line.dwLineID;
        controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        // One control of the volume type is asked for, written into control.
        controls.cControls = 1;
        controls.cbmxctrl = sizeof control;
        controls.pamxctrl = &control;
        if ((failed = mixerGetLineControlsA(object, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE)) != MMSYSERR_NOERROR)
            return false;
        details.cbStruct = sizeof details;
        details.dwControlID = control.dwControlID;
        details.cChannels = 1;
        details.cbDetails = sizeof value;
        details.paDetails = &value;
        return true;
    }

    double get()
    {
        // Zero is answered when any step fails, as the Missing tests expect.
        double volume = 0.0;
        if (open() && (failed = mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                                                        MIXER_GETCONTROLDETAILSF_VALUE)) == MMSYSERR_NOERROR)
            volume = value.dwValue / 65535.0;
        // close runs on every path, so no walk leaves a mixer open.
        close();
        return volume;
    }

    void set(double volume)
    {
        if (open()) {
            // Truncated toward zero: 0.5*65535 = 32767.5 becomes 32767.
            value.dwValue = static_cast<DWORD>(volume * 65535.0);
            failed = mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details,
                                            MIXER_SETCONTROLDETAILSF_VALUE);
        }
        close();
    }

    void close()
    {
        if (mixer) {
            // A failed close shows up as a test failure.
            EXPECT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
        }
        mixer = nullptr;
    }
};

class Winmm : public Audio_Test {};

TEST_F(Winmm, the_engine_walk_reads_and_sets_the_wave_out_volume)
{
    // An untouched mixer starts at full volume.
    EXPECT_EQ(Volume_Walk().get(), 1.0);
    Volume_Walk().set(0.5);
    EXPECT_EQ(test::mixer_value(), 32767u);
    // Reading back gives 32767/65535, not exactly 0.5, because set truncates.
    EXPECT_DOUBLE_EQ(Volume_Walk().get(), 32767 / 65535.0);
    Volume_Walk().set(0.0);
    EXPECT_EQ(test::mixer_value(), 0u);
    // Every walk closed the mixer it opened.
    EXPECT_EQ(test::open_mixer_count(), 0);
}

TEST_F(Winmm, the_control_describes_itself)
{
    Volume_Walk walk;
    ASSERT_TRUE(walk.open());
    // Mixer handles are at least 0x100 and fit in 32 bits.
    EXPECT_GE(reinterpret_cast<uintptr_t>(walk.mixer), uintptr_t{0x100});
    EXPECT_LT(reinterpret_cast<uintptr_t>(walk.mixer), uintptr_t{1} << 32);
    EXPECT_EQ(walk.line.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT);
    EXPECT_EQ(walk.line.cControls, 1u);
    EXPECT_EQ(walk.control.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(walk.control.Bounds.dwMinimum, 0u);
    EXPECT_EQ(walk.control.Bounds.dwMaximum, 65535u);
    // The handle is also accepted with the flag that names it as one.
    EXPECT_EQ(mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(walk.mixer), &walk.details,
                                      MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_NOERROR);
    // close nulls the handle, so the next mixerClose gets null and answers MMSYSERR_INVALHANDLE.
    walk.close();
    EXPECT_EQ(mixerClose(walk.mixer), MMSYSERR_INVALHANDLE);
    HMIXER closed = nullptr;
    ASSERT_EQ(mixerOpen(&closed, 0, 0, 0, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mixerClose(closed), MMSYSERR_NOERROR);
    // Without MIXER_OBJECTF_HMIXER the value is taken as a device id and gives
    // MMSYSERR_BADDEVICEID; with the flag the closed handle gives MMSYSERR_INVALHANDLE.
    EXPECT_EQ(mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(closed), &walk.details, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(closed), &walk.details, MIXER_OBJECTF_HMIXER),
              MMSYSERR_INVALHANDLE);
}

TEST_F(Winmm, structure_sizes_other_than_the_native_or_win32_ones_are_refused)
{
    HMIXER mixer = nullptr;
    ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    MIXERLINEA line{};
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    // A line size of 168 is accepted and one of 100 refused.
    line.cbStruct = 168;
    EXPECT_EQ(mixerGetLineInfoA(object, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    line.cbStruct = 100;
    EXPECT_EQ(mixerGetLineInfoA(object, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_INVALPARAM);
    MIXERCONTROLA control{};
    // A controls block declaring a cbStruct of 20 is refused.
    MIXERLINECONTROLSA controls{20, 0x00010000, {MIXERCONTROL_CONTROLTYPE_VOLUME}, 1, sizeof control, &control};
    EXPECT_EQ(mixerGetLineControlsA(object, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
    // A null out-pointer and any device other than 0 are refused.
    EXPECT_EQ(mixerOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mixerOpen(&mixer, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
}

struct Missing_Case {
    const char* name;
    // Called with false to remove the piece and with true to put it back.
    void (*remove)(bool);
    // The MMRESULT the walk should record when that piece is missing.
    MMRESULT failure;
};

class Winmm_Missing : public Audio_Test, public ::testing::WithParamInterface<Missing_Case> {};

TEST_P(Winmm_Missing, reading_answers_zero_and_setting_changes_nothing)
{
    const Missing_Case& c = GetParam();
    // With one piece removed, both reading and writing stop at that step and record its failure
    // code.
    c.remove(false);
    Volume_Walk reader;
    EXPECT_EQ(reader.get(), 0.0);
    EXPECT_EQ(reader.failed, c.failure);
    Volume_Walk writer;
    writer.set(0.25);
    EXPECT_EQ(writer.failed, c.failure);
    // The stored value keeps its default 65535 because the write never happened.
    EXPECT_EQ(test::mixer_value(), 65535u);
    EXPECT_EQ(test::open_mixer_count(), 0);
    c.remove(true);
    // Putting the piece back restores the full-volume read.
    EXPECT_EQ(Volume_Walk().get(), 1.0);
}

const Missing_Case MISSING_CASES[] = {
    {"mixer", &test::set_mixer_present, MMSYSERR_BADDEVICEID},
    {"wave_out_line", &test::set_waveout_line_present, MIXERR_INVALLINE},
    {"volume_control", &test::set_volume_control_present, MIXERR_INVALCONTROL},
};

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Missing, Winmm_Missing, ::testing::ValuesIn(MISSING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Winmm, the_volume_is_a_final_gain_on_the_whole_mix)
{
    IDirectSound* ds = direct_sound();
    ASSERT_NE(ds, nullptr);
    IDirectSoundBuffer* buffer = buffer_of(ds, constant(64, 20000), 44100, 1);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    Volume_Walk().set(0.5);
    // Half volume turns every sample of 20000 into 10000.
    EXPECT_EQ(render(2), (Samples{10000, 10000, 10000, 10000}));
    // Values above 65535 are clamped, so the mix plays at its full 20000.
    test::set_mixer_value(70000);
    EXPECT_EQ(test::mixer_value(), 65535u);
    EXPECT_EQ(render(1), (Samples{20000, 20000}));
    test::set_mixer_value(0);
    // A zero mixer value mutes the mix.
    EXPECT_EQ(render(1), (Samples{0, 0}));
}

}
}
