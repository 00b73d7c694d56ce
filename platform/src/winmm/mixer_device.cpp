/*
 * Emulates the winmm mixer API on top of a single Mixer_State that is guarded by the audio lock.
 * Each exported entry point takes that lock, resolves the object it was given with resolve(),
 * checks structure sizes and query flags, and then fills or reads the caller's structures. The
 * test hooks can remove the device, the line or the control so that the error paths can be
 * exercised. Reset registration restores the defaults and pushes full gain to the audio core.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "audio/audio_core.h"
#include "core/handles.h"
#include "core/reset_registry.h"
#include "kavo_platform/testing_audio.h"

// One mixer device (id 0) with one wave-out source line holding one volume control. Its value is the
// audio core's master gain.
namespace kavo_platform::winmm {

namespace {

// These are the ids that line and control queries hand back, and callers must pass them in again;
// no other line or control id is accepted.
constexpr DWORD LINE_ID = 0x00010000;
constexpr DWORD CONTROL_ID = 1;
// The control value ranges from 0 to 65535 and maps linearly onto the gain; for example, 32768
// gives a gain of about 0.5.
constexpr DWORD MAX_VALUE = 65535;
constexpr DWORD LINE_CHANNELS = 2;
constexpr DWORD MIXERLINE_LINEF_ACTIVE = 1;
constexpr DWORD MIXERLINE_TARGETTYPE_WAVEOUT = 1;
constexpr DWORD MIXERCONTROL_CONTROLF_UNIFORM = 1;
// The low four bits of the flags select the kind of query, and the top four bits say what kind of
// object was passed.
constexpr DWORD QUERY_MASK = 0x0000000F;
constexpr DWORD OBJECT_TYPE_MASK = 0xF0000000;
// Sizes of the structures on 32-bit Windows, accepted as well as the native ones.
constexpr DWORD LINE_SIZE_32BIT = 168;
constexpr DWORD LINE_CONTROLS_SIZE_32BIT = 24;
constexpr DWORD DETAILS_SIZE_32BIT = 24;

// The presence flags start true and can be cleared by tests. The open set holds the handle values
// that mixerOpen has issued and mixerClose has not yet removed.
struct Mixer_State {
    bool device = true;
    bool line = true;
    bool control = true;
    DWORD value = MAX_VALUE;
    std::set<uintptr_t> open;
};

// A function-local static, so the state is built on first use rather than depending on the order
// of static initialisation.
Mixer_State& state()
{
    static Mixer_State instance;
    return instance;
}

// The caller holds the audio lock.
void apply_value()
{
    // The gain is value / 65535, so 65535 gives 1.0 and 0 silences the output.
    audio::mixer().set_master_gain(static_cast<float>(state().value) / static_cast<float>(MAX_VALUE));
}

// Restores every part to present, sets full volume and forgets all open handles, then applies the
// gain. It runs under the lock because the entry points read the same state.
void reset()
{
    const auto guard = audio::lock();
    state() = Mixer_State();
    apply_value();
}

// Hands reset to the core reset registry during static initialisation.
const core::Reset_Registration registration{&reset};

// A device id (0) or an open handle; the engine passes handles with the device-id flag, which Windows
// accepts because handle values never collide with ids.
MMRESULT resolve(HMIXEROBJ object, DWORD flags)
{
    const DWORD type = flags & OBJECT_TYPE_MASK;
    if (type != MIXER_OBJECTF_MIXER && type != MIXER_OBJECTF_HMIXER)
        return MMSYSERR_INVALPARAM;
    const auto value = reinterpret_cast<uintptr_t>(object);
    // Open handles are checked first, so a handle passed with MIXER_OBJECTF_MIXER is still
    // accepted. If the device has been removed, it fails with NODRIVER rather than BADDEVICEID.
    if (state().open.count(value))
        return state().device ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
    // A handle flag with a value that was never opened, or was already closed, is rejected as a
    // bad handle.
    if (type == MIXER_OBJECTF_HMIXER)
        return MMSYSERR_INVALHANDLE;
    // As a device id, only 0 is valid, and only while the device is present.
    if (value != 0 || !state().device)
        return MMSYSERR_BADDEVICEID;
    return MMSYSERR_NOERROR;
}

void copy_name(char* to, size_t size, const char* name)
{
    // Truncates to size - 1 characters and always terminates the string; size must be at least 1.
    std::strncpy(to, name, size - 1);
    to[size - 1] = '\0';
}

MMRESULT check_control(DWORD control_id)
{
    if (!state().line || !state().control || control_id != CONTROL_ID)
        return MIXERR_INVALCONTROL;
    return MMSYSERR_NOERROR;
}

MMRESULT check_details(HMIXEROBJ object, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    const MMRESULT found = resolve(object, flags);
    if (found != MMSYSERR_NOERROR)
        return found;
    // Either the native size or the 32-bit size is accepted, and only the value query is
    // supported.
    if (!details || (details->cbStruct != sizeof(MIXERCONTROLDETAILS) && details->cbStruct != DETAILS_SIZE_32BIT) ||
        (flags & QUERY_MASK) != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALPARAM;
    const MMRESULT control = check_control(details->dwControlID);
    if (control != MMSYSERR_NOERROR)
        return control;
    // The caller must ask for one or two channels and no multiple items. Each element must be at
    // least as large as the unsigned detail struct, because elements are read with a stride of
    // cbDetails.
    if (details->cChannels < 1 || details->cChannels > LINE_CHANNELS || details->cMultipleItems != 0 ||
        details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED) || !details->paDetails)
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MIXERCONTROLDETAILS_UNSIGNED* detail(LPMIXERCONTROLDETAILS details, DWORD channel)
{
    // The element address is paDetails + channel * cbDetails; for example, with cbDetails 4,
    // channel 1 sits at byte offset 4.
    return reinterpret_cast<MIXERCONTROLDETAILS_UNSIGNED*>(static_cast<char*>(details->paDetails) +
                                                           size_t(channel) * details->cbDetails);
}

}

}

namespace kavo_platform::test {

// The test hooks take the same audio lock as the winmm entry points, because those entry points
// read this state while holding it.
void set_mixer_present(bool present)
{
    const auto guard = audio::lock();
    winmm::state().device = present;
}

void set_waveout_line_present(bool present)
{
    const auto guard = audio::lock();
    winmm::state().line = present;
}

void set_volume_control_present(bool present)
{
    const auto guard = audio::lock();
    winmm::state().control = present;
}

uint32_t mixer_value()
{
    const auto guard = audio::lock();
    return winmm::state().value;
}

void set_mixer_value(uint32_t value)
{
    const auto guard = audio::lock();
    // Out-of-range values are clamped, so 70000 is stored as 65535, and the gain changes
    // immediately.
    winmm::state().value = std::min<uint32_t>(value, winmm::MAX_VALUE);
    winmm::apply_value();
}

int open_mixer_count()
{
    const auto guard = audio::lock();
    // Counts the handles that have been opened and not yet closed.
    return static_cast<int>(winmm::state().open.size());
}

}

using namespace kavo_platform::winmm;

extern "C" {

MMRESULT mixerOpen(LPHMIXER mixer, UINT device_id, DWORD_PTR, DWORD_PTR, DWORD flags)
{
    if (!mixer)
        return MMSYSERR_INVALPARAM;
    *mixer = nullptr;
    const auto guard = kavo_platform::audio::lock();
    // Exactly MIXER_OBJECTF_MIXER is required; any extra flag bits are rejected.
    if (flags != MIXER_OBJECTF_MIXER)
        return MMSYSERR_INVALPARAM;
    if (device_id != 0 || !state().device)
        return MMSYSERR_BADDEVICEID;
    // A zero from the core handle allocator means no handle was available, which is reported as
    // NODRIVER.
    const uint32_t handle = kavo_platform::core::allocate_handle();
    if (handle == 0)
        return MMSYSERR_NODRIVER;
    state().open.insert(handle);
    *mixer = kavo_platform::core::to_handle<HMIXER>(handle);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer)
{
    const auto guard = kavo_platform::audio::lock();
    // Closing does not depend on the device being present. A handle that is unknown or already
    // closed yields INVALHANDLE.
    return state().open.erase(reinterpret_cast<uintptr_t>(mixer)) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags)
{
    const auto guard = kavo_platform::audio::lock();
    const MMRESULT found = resolve(mixer, flags);
    if (found != MMSYSERR_NOERROR)
        return found;
    if (!line || (line->cbStruct != sizeof(MIXERLINEA) && line->cbStruct != LINE_SIZE_32BIT) ||
        (flags & QUERY_MASK) != MIXER_GETLINEINFOF_COMPONENTTYPE)
        return MMSYSERR_INVALPARAM;
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT || !state().line)
        return MIXERR_INVALLINE;
    // The caller's size is saved so that zeroing the structure does not lose it.
    const DWORD size = line->cbStruct;
    std::memset(line, 0, sizeof(MIXERLINEA));
    line->cbStruct = size;
    line->dwLineID = LINE_ID;
    line->fdwLine = MIXERLINE_LINEF_ACTIVE;
    line->dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    line->cChannels = LINE_CHANNELS;
    // When the control has been removed, the line still exists but reports no controls.
    line->cControls = state().control ? 1 : 0;
    copy_name(line->szShortName, sizeof line->szShortName, "Wave");
    copy_name(line->szName, sizeof line->szName, "Wave Out");
    line->Target.dwType = MIXERLINE_TARGETTYPE_WAVEOUT;
    copy_name(line->Target.szPname, sizeof line->Target.szPname, "kavo wave out");
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags)
{
    const auto guard = kavo_platform::audio::lock();
    const MMRESULT found = resolve(mixer, flags);
    if (found != MMSYSERR_NOERROR)
        return found;
    if (!controls ||
        (controls->cbStruct != sizeof(MIXERLINECONTROLSA) && controls->cbStruct != LINE_CONTROLS_SIZE_32BIT) ||
        (flags & QUERY_MASK) != MIXER_GETLINECONTROLSF_ONEBYTYPE)
        return MMSYSERR_INVALPARAM;
    // Line errors are checked before control errors, so a missing line wins over a missing
    // control.
    if (!state().line || controls->dwLineID != LINE_ID)
        return MIXERR_INVALLINE;
    if (!state().control || controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
        return MIXERR_INVALCONTROL;
    // Only the first entry of pamxctrl is filled in, so a single control's worth of space is
    // enough.
    if (controls->cbmxctrl < sizeof(MIXERCONTROLA) || !controls->pamxctrl)
        return MMSYSERR_INVALPARAM;
    MIXERCONTROLA& control = *controls->pamxctrl;
    std::memset(&control, 0, sizeof control);
    control.cbStruct = sizeof control;
    control.dwControlID = CONTROL_ID;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
    copy_name(control.szShortName, sizeof control.szShortName, "Volume");
    copy_name(control.szName, sizeof control.szName, "Wave Volume");
    control.Bounds.dwMinimum = 0;
    control.Bounds.dwMaximum = MAX_VALUE;
    control.Metrics.cSteps = MAX_VALUE + 1;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    const auto guard = kavo_platform::audio::lock();
    const MMRESULT valid = check_details(mixer, details, flags);
    if (valid != MMSYSERR_NOERROR)
        return valid;
    // The one stored value is written into every channel that was requested.
    for (DWORD channel = 0; channel < details->cChannels; ++channel)
        detail(details, channel)->dwValue = state().value;
    return MMSYSERR_NOERROR;
}

// One value for the line: with two channels given, the louder one.
MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    const auto guard = kavo_platform::audio::lock();
    const MMRESULT valid = check_details(mixer, details, flags);
    if (valid != MMSYSERR_NOERROR)
        return valid;
    // For example, channels holding 30000 and 50000 store 50000, and anything above 65535 is
    // clamped down to it.
    DWORD value = 0;
    for (DWORD channel = 0; channel < details->cChannels; ++channel)
        value = std::max(value, detail(details, channel)->dwValue);
    state().value = std::min(value, MAX_VALUE);
    apply_value();
    return MMSYSERR_NOERROR;
}

}
