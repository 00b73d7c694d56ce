/*
 * Implements a DirectSound secondary buffer as one voice in the audio core's mixer. The
 * constructor registers the voice and counts the buffer, and the last Release undoes both.
 * Duplicates share the sample data but have their own voice, position and play state. Volume and
 * pan are kept in DirectSound units and turned into per-side gains by apply_gains. Lock hands out
 * a pointer straight into the shared sample bytes.
 */
#include "dsound/sound_buffer.h"

#include <cmath>
#include <utility>

#include "audio/audio_core.h"
#include "dsound/dsound_state.h"

namespace kavo_platform::dsound {

// 0 cB gives 1.0, -2000 gives 0.1 and -10000 gives 0.00001.
double amplitude(LONG centibels)
{
    return std::pow(10.0, centibels / 2000.0);
}

Sound_Buffer::Sound_Buffer(std::shared_ptr<audio::Sample_Data> data, std::shared_ptr<const Cooperation> cooperation)
    : cooperation_(std::move(cooperation))
{
    voice_.set_data(std::move(data));
    audio::mixer().add(&voice_);
    count_buffer(1);
}

Sound_Buffer* Sound_Buffer::duplicate(std::shared_ptr<const Cooperation> cooperation) const
{
    // Copying volume_ and pan_ alone does not change the new voice; apply_gains turns them into
    // its gains.
    auto* copy = new Sound_Buffer(voice_.data, std::move(cooperation));
    copy->volume_ = volume_;
    copy->pan_ = pan_;
    copy->apply_gains();
    return copy;
}

// Pan attenuates one side only: to the right, the left channel; to the left, the right one.
void Sound_Buffer::apply_gains()
{
    // For volume -600 with pan 1000, gain is 10^-0.3, about 0.501, so left is 0.501 × 10^-0.5,
    // about 0.158, and right is 0.501.
    const double gain = amplitude(volume_);
    voice_.gain_left = static_cast<float>(gain * (pan_ > 0 ? amplitude(-pan_) : 1.0));
    voice_.gain_right = static_cast<float>(gain * (pan_ < 0 ? amplitude(pan_) : 1.0));
}

HRESULT Sound_Buffer::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    if (riid != IID_IUnknown && riid != IID_IDirectSoundBuffer) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IDirectSoundBuffer*>(this);
    return S_OK;
}

ULONG Sound_Buffer::AddRef()
{
    const auto guard = audio::lock();
    return ++references_;
}

ULONG Sound_Buffer::Release()
{
    {
        const auto guard = audio::lock();
        if (references_ == 0)
            return 0;
        if (--references_ > 0)
            return references_;
        // Silenced before the data can go.
        audio::mixer().remove(&voice_);
        count_buffer(-1);
    }
    delete this;
    return 0;
}

HRESULT Sound_Buffer::GetCurrentPosition(LPDWORD play_cursor, LPDWORD write_cursor)
{
    const auto guard = audio::lock();
    // Converts frames to bytes: frame 1000 of a 16-bit stereo buffer (block 4) gives 4000, and
    // both cursors report that same byte.
    const DWORD position = voice_.frame() * voice_.data->block_align();
    if (play_cursor)
        *play_cursor = position;
    if (write_cursor)
        *write_cursor = position;
    return DS_OK;
}

HRESULT Sound_Buffer::GetFrequency(LPDWORD frequency)
{
    if (!frequency)
        return DSERR_INVALIDPARAM;
    const auto guard = audio::lock();
    *frequency = voice_.data->rate();
    return DS_OK;
}

HRESULT Sound_Buffer::GetPan(LONG* pan)
{
    if (!pan)
        return DSERR_INVALIDPARAM;
    const auto guard = audio::lock();
    *pan = pan_;
    return DS_OK;
}

HRESULT Sound_Buffer::GetStatus(LPDWORD status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    const auto guard = audio::lock();
    *status = voice_.playing ? DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
}

HRESULT Sound_Buffer::GetVolume(LONG* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    const auto guard = audio::lock();
    *volume = volume_;
    return DS_OK;
}

HRESULT Sound_Buffer::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD audio_bytes1, LPVOID* audio2,
                           LPDWORD audio_bytes2, DWORD flags)
{
    const auto guard = audio::lock();
    // The outputs are cleared first, so every failure, injected ones included, leaves them null
    // and 0.
    if (audio1)
        *audio1 = nullptr;
    if (audio_bytes1)
        *audio_bytes1 = 0;
    if (audio2)
        *audio2 = nullptr;
    if (audio_bytes2)
        *audio_bytes2 = 0;
    const HRESULT injected = take_injected_failure("Lock");
    if (injected != DS_OK)
        return injected;
    const size_t size = voice_.data->size();
    // Gives one region only, never wrapping: in an 8000-byte buffer, offset 6000 with 3000 bytes
    // fails. The size - offset subtraction cannot underflow because offset < size is tested first.
    if (!audio1 || !audio_bytes1 || flags != 0 || bytes == 0 || offset >= size || bytes > size - offset)
        return DSERR_INVALIDPARAM;
    *audio1 = voice_.data->bytes() + offset;
    *audio_bytes1 = bytes;
    return DS_OK;
}

HRESULT Sound_Buffer::Play(DWORD reserved, DWORD, DWORD flags)
{
    const auto guard = audio::lock();
    const HRESULT injected = take_injected_failure("Play");
    if (injected != DS_OK)
        return injected;
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    // Level 0 means SetCooperativeLevel never succeeded on the owning object. Priority is ignored,
    // and Play does not rewind.
    if (cooperation_->level == 0)
        return DSERR_PRIOLEVELNEEDED;
    voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
    voice_.playing = true;
    return DS_OK;
}

HRESULT Sound_Buffer::SetCurrentPosition(DWORD new_position)
{
    const auto guard = audio::lock();
    if (new_position > voice_.data->size())
        return DSERR_INVALIDPARAM;
    // The frame sits in the upper 32 bits of position, and a byte offset rounds down to its frame:
    // 4002 with 4-byte blocks becomes frame 1000. An offset equal to the size is accepted.
    voice_.position = uint64_t(new_position / voice_.data->block_align()) << 32;
    return DS_OK;
}

HRESULT Sound_Buffer::SetPan(LONG pan)
{
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    const auto guard = audio::lock();
    pan_ = pan;
    apply_gains();
    return DS_OK;
}

HRESULT Sound_Buffer::SetVolume(LONG volume)
{
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    const auto guard = audio::lock();
    volume_ = volume;
    apply_gains();
    return DS_OK;
}

HRESULT Sound_Buffer::Stop()
{
    const auto guard = audio::lock();
    // Only clears playing; the position stays for the next Play.
    voice_.playing = false;
    return DS_OK;
}

HRESULT Sound_Buffer::Unlock(LPVOID audio1, DWORD audio_bytes1, LPVOID, DWORD)
{
    const auto guard = audio::lock();
    const uint8_t* begin = voice_.data->bytes();
    const auto* at = static_cast<const uint8_t*>(audio1);
    const size_t size = voice_.data->size();
    // Nothing is copied back, since Lock gave a pointer into the data itself; only audio1's range
    // is checked, and the second region is ignored.
    if (!at || at < begin || at >= begin + size || audio_bytes1 > size - size_t(at - begin))
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

}
