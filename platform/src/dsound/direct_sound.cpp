/*
 * Implements the DirectSound device object and its factory. DirectSoundCreate makes a Direct_Sound
 * holding one reference. CreateSoundBuffer validates a buffer description, allocates the sample
 * data and wraps it in a Sound_Buffer that shares this object's Cooperation record, so a later
 * SetCooperativeLevel changes what every such buffer's Play sees. Test-injected failures for the
 * buffer calls are consumed right after the output pointer is checked, ahead of the remaining
 * checks. Reference counts and the Cooperation record are changed under the audio core's lock.
 */
#include "dsound/direct_sound.h"

#include <new>

#include "audio/audio_core.h"
#include "core/video_bridge.h"
#include "dsound/dsound_state.h"

namespace kavo_platform::dsound {

namespace {

// 36 is the structure's size on 32-bit Windows.
constexpr DWORD DESC_SIZE_32BIT = 36;

bool in_range(DWORD value, DWORD low, DWORD high)
{
    return value >= low && value <= high;
}

// Accepts only PCM, mono or stereo, at 8 or 16 bits, with consistent block and byte rates; for
// example, 16-bit stereo at 22050 Hz needs nBlockAlign 4 and nAvgBytesPerSec 88200. Layout errors
// give DSERR_BADFORMAT, while an out-of-range rate gives DSERR_INVALIDPARAM.
HRESULT check_format(const WAVEFORMATEX& format)
{
    if (format.wFormatTag != WAVE_FORMAT_PCM || (format.nChannels != 1 && format.nChannels != 2) ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) ||
        format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8 ||
        format.nAvgBytesPerSec != format.nSamplesPerSec * format.nBlockAlign)
        return DSERR_BADFORMAT;
    if (!in_range(format.nSamplesPerSec, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT check_desc(LPCDSBUFFERDESC desc)
{
    if (!desc || (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != DESC_SIZE_32BIT) || !desc->lpwfxFormat ||
        !in_range(desc->dwBufferBytes, DSBSIZE_MIN, DSBSIZE_MAX))
        return DSERR_INVALIDPARAM;
    return check_format(*desc->lpwfxFormat);
}

}

Direct_Sound::Direct_Sound()
{
    count_direct_sound(this, 1);
}

HRESULT Direct_Sound::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    if (riid != IID_IUnknown && riid != IID_IDirectSound) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IDirectSound*>(this);
    return S_OK;
}

ULONG Direct_Sound::AddRef()
{
    const auto guard = audio::lock();
    return ++references_;
}

// A count already at 0 returns 0 with no change; the last reference uncounts the object under the
// lock and deletes it after the lock is dropped.
ULONG Direct_Sound::Release()
{
    {
        const auto guard = audio::lock();
        if (references_ == 0)
            return 0;
        if (--references_ > 0)
            return references_;
        count_direct_sound(this, -1);
    }
    delete this;
    return 0;
}

HRESULT Direct_Sound::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer)
{
    if (!buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    {
        const auto guard = audio::lock();
        // Checked before outer and desc, so an injected failure is reported, and used up, even for
        // an otherwise invalid call.
        const HRESULT injected = take_injected_failure("CreateSoundBuffer");
        if (injected != DS_OK)
            return injected;
    }
    if (outer)
        return DSERR_INVALIDPARAM;
    const HRESULT valid = check_desc(desc);
    if (valid != DS_OK)
        return valid;
    const WAVEFORMATEX& format = *desc->lpwfxFormat;
    try {
        // Zeroed outside the lock: a large buffer must not stall the device's callback.
        auto data = std::make_shared<audio::Sample_Data>(format.nSamplesPerSec, format.nChannels,
                                                         format.wBitsPerSample, desc->dwBufferBytes);
        // The Sound_Buffer constructor registers its voice with the mixer, so the buffer is built
        // with the lock held.
        const auto guard = audio::lock();
        *buffer = new Sound_Buffer(std::move(data), cooperation_);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

HRESULT Direct_Sound::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate)
{
    if (!duplicate)
        return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    const auto guard = audio::lock();
    const HRESULT injected = take_injected_failure("DuplicateSoundBuffer");
    if (injected != DS_OK)
        return injected;
    if (!original)
        return DSERR_INVALIDPARAM;
    // The copy gets this object's Cooperation, not the one the original was created with.
    try {
        // Every buffer is the stand-in's.
        *duplicate = static_cast<Sound_Buffer*>(original)->duplicate(cooperation_);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

HRESULT Direct_Sound::SetCooperativeLevel(HWND hwnd, DWORD level)
{
    // The window is looked up before the lock is taken, and calls is counted even when the call is
    // then refused.
    const bool window = hwnd && video::window_exists(hwnd);
    const auto guard = audio::lock();
    ++cooperation_->calls;
    if (!window || !in_range(level, DSSCL_NORMAL, DSSCL_WRITEPRIMARY))
        return DSERR_INVALIDPARAM;
    cooperation_->hwnd = hwnd;
    cooperation_->level = level;
    return DS_OK;
}

// Returns a copy of the record taken under the lock.
Cooperation Direct_Sound::cooperation() const
{
    const auto guard = audio::lock();
    return *cooperation_;
}

}

extern "C" HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* direct_sound, LPUNKNOWN outer)
{
    if (!direct_sound)
        return DSERR_INVALIDPARAM;
    *direct_sound = nullptr;
    // Only the default device is supported, with no aggregation.
    if (device || outer)
        return DSERR_INVALIDPARAM;
    kavo_platform::audio::ensure_backend();
    try {
        // Held because the constructor updates the shared object count.
        const auto guard = kavo_platform::audio::lock();
        *direct_sound = new kavo_platform::dsound::Direct_Sound();
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}
