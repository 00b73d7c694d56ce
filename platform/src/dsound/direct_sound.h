#ifndef KAVO_PLATFORM_DSOUND_DIRECT_SOUND_H
#define KAVO_PLATFORM_DSOUND_DIRECT_SOUND_H

#include <dsound.h>

#include <memory>

#include "dsound/sound_buffer.h"

namespace kavo_platform::dsound {

// The device object: makes buffers and holds the cooperative level their Play needs. Every method
// takes the core's lock.
class Direct_Sound final : public IDirectSound {
public:
    Direct_Sound();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override;
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD level) override;

    Cooperation cooperation() const;

private:
    ~Direct_Sound() = default;

    std::shared_ptr<Cooperation> cooperation_ = std::make_shared<Cooperation>();
    ULONG references_ = 1;
};

}

#endif
