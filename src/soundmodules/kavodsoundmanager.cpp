/*
 * Loads DirectSound at run time and hands out sound instances from a fixed table of channels that
 * the manager owns. sound_instance sets the cooperative level once a render window exists and
 * looks up the sound. It then fills the first slot that is empty or whose instance answers true
 * from update, and at most once a second a sweep reclaims every such slot. The system master
 * volume goes through a mixer control opened anew for each call.
 */
#include <kavo/kavodsoundmanager.h>

#include <algorithm>
#include <cmath>

#include <windows.h>
#include <dsound.h>
#include <mmsystem.h>

#include <kavo/kavoerror.h>
#include <kavo/kavorenderwindow.h>
#include <kavo/kavoroot.h>

#include "soundmodules/kavodsound.h"
#include "soundmodules/kavodsoundinstance.h"
#include "soundmodules/kavodsoundxmlhandler.h"
#include "soundmodules/kavosoundoptions.h"

namespace kavo {

namespace {

// Signature of DirectSoundCreate, looked up by name in the constructor after dsound.dll is loaded.
typedef HRESULT (*Direct_Sound_Create)(LPCGUID device, LPDIRECTSOUND* direct_sound, LPUNKNOWN outer);

const uint32_t SWEEP_INTERVAL_MS = 1000;
// The mixer's unsigned volume runs from 0 to 65535 and is read here as 0.0 to 1.0.
const double MIXER_FULL_SCALE = 65535.0;

// Mixer 0's wave-out volume control, found in the constructor; the mixer stays open while the object
// lives, and only an opened mixer is closed. Every structure starts zeroed.
class Master_Volume_Control {
public:
    Master_Volume_Control() : mixer_(nullptr), opened_(false), found_(false), details_(), value_()
    {
        // Device 0 is the first mixer; if it or its volume control is missing, get answers 0.0 and
        // set does nothing.
        opened_ = mixerOpen(&mixer_, 0, 0, 0, 0) == MMSYSERR_NOERROR;
        if (!opened_)
            return;
        MIXERLINEA line = {};
        line.cbStruct = sizeof(line);
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        if (mixerGetLineInfoA(object(), &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
            return;
        MIXERCONTROLA control = {};
        MIXERLINECONTROLSA controls = {};
        controls.cbStruct = sizeof(controls);
        controls.dwLineID = line.dwLineID;
        controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        controls.cControls = 1;
        controls.cbmxctrl = sizeof(control);
        controls.pamxctrl = &control;
        if (mixerGetLineControlsA(object(), &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
            return;
        details_.cbStruct = sizeof(details_);
        details_.dwControlID = control.dwControlID;
        details_.cChannels = 1;
        details_.cMultipleItems = 0;
        details_.cbDetails = sizeof(value_);
        // details_ points into this object's own value_, which is why copying is deleted.
        details_.paDetails = &value_;
        found_ = true;
    }
    ~Master_Volume_Control()
    {
        if (opened_)
            mixerClose(mixer_);
    }
    Master_Volume_Control(const Master_Volume_Control&) = delete;
    Master_Volume_Control& operator=(const Master_Volume_Control&) = delete;

    double get()
    {
        if (!found_ || mixerGetControlDetailsA(object(), &details_, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
            return 0.0;
        return value_.dwValue / MIXER_FULL_SCALE;
    }

    void set(double volume)
    {
        if (!found_)
            return;
        // Also maps NaN to 0.
        const double clamped = volume > 0.0 ? std::min(volume, 1.0) : 0.0;
        // Truncates: 0.5 becomes 32767, since 0.5 * 65535 is 32767.5.
        value_.dwValue = DWORD(clamped * MIXER_FULL_SCALE);
        mixerSetControlDetails(object(), &details_, MIXER_SETCONTROLDETAILSF_VALUE);
    }

private:
    HMIXEROBJ object() const { return reinterpret_cast<HMIXEROBJ>(mixer_); }

    HMIXER mixer_;
    bool opened_;
    bool found_;
    MIXERCONTROLDETAILS details_;
    MIXERCONTROLDETAILS_UNSIGNED value_;
};

}

const int DSound_Manager::MAX_CHANNELS;

DSound_Manager::DSound_Manager()
    : options_(sound_manager_options()),
      volume_(1.0),
      pan_(0),
      last_sweep_ms_(0),
      cooperative_level_set_(false),
      dsound_library_(nullptr),
      direct_sound_(nullptr),
      channels_()
{
    resource_type_ = "sound";
    file_pattern_ = "*.sound";
    // Without the DLL or its entry point, direct_sound_ stays null; set_cooperative_level and the
    // destructor check for that.
    dsound_library_ = LoadLibraryA("dsound.dll");
    if (!dsound_library_)
        return;
    // An entry point comes as a generic function pointer; void (*)() converts to any other without a warning.
    const auto create = reinterpret_cast<Direct_Sound_Create>(
        reinterpret_cast<void (*)()>(GetProcAddress(dsound_library_, "DirectSoundCreate")));
    if (create)
        create(nullptr, &direct_sound_, nullptr);
}

// Channels go first, then the sounds they copy, then the device that made both.
DSound_Manager::~DSound_Manager()
{
    release_channels();
    unload_all_resource();
    if (direct_sound_)
        direct_sound_->Release();
}

Resource* DSound_Manager::create_resource_impl(const std::string& name, const std::string& group)
{
    DSound_Xml_Handler handler(name, group, this);
    return handler.take_object();
}

Sound_Instance* DSound_Manager::sound_instance(const std::string& name)
{
    set_cooperative_level();
    // Every resource of this manager comes from create_resource_impl as a DSound, so the cast
    // holds.
    DSound* sound = static_cast<DSound*>(get_resource(name));
    // MAX_CHANNELS back means every slot holds an instance whose update did not free it.
    const int channel = find_free_channel();
    if (channel >= MAX_CHANNELS)
        throw sound_error("no free channel", __LINE__, __FILE__);
    // The manager keeps ownership: the caller's pointer holds until the channel is reclaimed or
    // release_channels runs.
    channels_[channel] = new DSound_Instance(this, sound);
    return channels_[channel];
}

// Without a window there is nothing to set the level on yet; the first request with one sets it.
void DSound_Manager::set_cooperative_level()
{
    if (cooperative_level_set_)
        return;
    Root* root = Root::singleton();
    Render_Window* window = root ? root->render_window() : nullptr;
    if (!window)
        return;
    // Set before the call, so the level is tried only once, even when direct_sound_ is null or the
    // call fails.
    cooperative_level_set_ = true;
    if (direct_sound_)
        direct_sound_->SetCooperativeLevel(reinterpret_cast<HWND>(uintptr_t(window->window_handle())), DSSCL_NORMAL);
}

void DSound_Manager::release_channels()
{
    for (DSound_Instance*& channel : channels_) {
        delete channel;
        channel = nullptr;
    }
}

// Only channels playing from this sound are told to drop it.
void DSound_Manager::forget_sound(const DSound* sound)
{
    for (DSound_Instance* channel : channels_) {
        if (channel && channel->get_sound() == sound)
            channel->forget_sound();
    }
}

double DSound_Manager::get_volume() const { return volume_; }

void DSound_Manager::set_volume(double volume)
{
    volume_ = volume;
    for (DSound_Instance* channel : channels_) {
        if (channel)
            channel->apply_volume();
    }
}

double DSound_Manager::get_pan() const { return pan_; }

void DSound_Manager::set_pan(int pan) { pan_ = pan; }

double DSound_Manager::get_master_volume() { return Master_Volume_Control().get(); }

void DSound_Manager::set_master_volume(double volume) { Master_Volume_Control().set(volume); }

Config_Option_Map& DSound_Manager::config_options() { return options_; }

void DSound_Manager::set_config_options(const std::string& name, const std::string& value)
{
    // A parsed "Value" lands in volume_ directly, without set_volume, so live channels are not
    // told of it.
    set_sound_manager_option(options_, name, value, volume_);
}

int DSound_Manager::volume_to_db(double volume)
{
    // A log curve in hundredths of a decibel. 1.0 gives (1 - 1) * 2333 = 0, and 0.5 gives about
    // -605.7, returned as -605. 0.0 gives -2333, which falls to DSBVOLUME_MIN.
    const double db = (std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0;
    // Below -2000 after truncation, or no number at all.
    if (!(db > -2001.0))
        return DSBVOLUME_MIN;
    // A volume above 1.0 would come out positive, but DirectSound's maximum is 0.
    if (db > 0.0)
        return DSBVOLUME_MAX;
    return int(db);
}

// True when the slot is free: either it was empty already, or its instance answered true from
// update and was deleted here.
bool DSound_Manager::reclaim(int channel)
{
    if (channels_[channel] && channels_[channel]->update()) {
        delete channels_[channel];
        channels_[channel] = nullptr;
    }
    return !channels_[channel];
}

int DSound_Manager::find_free_channel()
{
    const uint32_t now = GetTickCount();
    // Unsigned subtraction stays right across GetTickCount's wrap: last 0xFFFFFF00 and now 0x100
    // give 0x200, which is 512 ms.
    if (uint32_t(now - last_sweep_ms_) > SWEEP_INTERVAL_MS) {
        release_free_channels();
        last_sweep_ms_ = now;
    }
    // Stops at the first free slot; finished instances after it wait for the next sweep.
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        if (reclaim(channel))
            return channel;
    }
    return MAX_CHANNELS;
}

// Unlike the scan in find_free_channel, this visits every slot.
void DSound_Manager::release_free_channels()
{
    for (int channel = 0; channel < MAX_CHANNELS; ++channel)
        reclaim(channel);
}

}
