#ifndef KAVO_PLATFORM_DSOUND_SOUND_BUFFER_H
#define KAVO_PLATFORM_DSOUND_SOUND_BUFFER_H

#include <dsound.h>

#include <memory>

#include "audio/voice.h"

namespace kavo_platform::dsound {

// What a buffer needs of its DirectSound object, kept alive by the buffers: Play needs a level.
struct Cooperation {
    HWND hwnd = nullptr;
    DWORD level = 0;
    int calls = 0;
};

// A secondary buffer: one voice of the audio core over sample data shared with its duplicates.
// Every method takes the core's lock.
class Sound_Buffer final : public IDirectSoundBuffer {
public:
    // Registers the voice; the caller holds the lock.
    Sound_Buffer(std::shared_ptr<audio::Sample_Data> data, std::shared_ptr<const Cooperation> cooperation);
    // A stopped copy at position 0 over the same data, with this buffer's volume and pan; the caller holds
    // the lock.
    Sound_Buffer* duplicate(std::shared_ptr<const Cooperation> cooperation) const;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCurrentPosition(LPDWORD play_cursor, LPDWORD write_cursor) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD audio_bytes1, LPVOID* audio2,
                 LPDWORD audio_bytes2, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD new_position) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audio1, DWORD audio_bytes1, LPVOID audio2, DWORD audio_bytes2) override;

private:
    ~Sound_Buffer() = default;
    void apply_gains();

    audio::Voice voice_;
    std::shared_ptr<const Cooperation> cooperation_;
    ULONG references_ = 1;
    LONG volume_ = DSBVOLUME_MAX;
    LONG pan_ = DSBPAN_CENTER;
};

// Amplitude of a DirectSound volume (hundredths of a decibel): 10^(cB / 2000).
double amplitude(LONG centibels);

}

#endif
