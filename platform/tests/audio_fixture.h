/*
 * A Google Test fixture for DirectSound tests, built on Win32_Test. Setup fails the test unless
 * the pulled audio backend is active. Tests make objects through direct_sound and buffer_of, which
 * record each created interface in owned_. Teardown releases them newest first, then runs the base
 * teardown. The remaining helpers build PCM formats and sample vectors and read buffer status, the
 * play cursor and rendered output. channel_of splits a stereo mix for comparison.
 */
#ifndef KAVO_PLATFORM_TESTS_AUDIO_FIXTURE_H
#define KAVO_PLATFORM_TESTS_AUDIO_FIXTURE_H

#include <dsound.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "win32_fixture.h"

namespace kavo_platform::tests {

using Samples = std::vector<int16_t>;

// The audio stand-ins on the pulled backend; every DirectSound object made here is released at the end.
class Audio_Test : public Win32_Test {
protected:
    // The base setup runs first. A failed ASSERT here stops the test before its body runs.
    void SetUp() override
    {
        Win32_Test::SetUp();
        ASSERT_EQ(test::audio_backend(), test::Audio_Backend::pulled);
    }

    void TearDown() override
    {
        // Newest first, so buffers are released before the DirectSound object that created them.
        for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
            (*it)->Release();
        owned_.clear();
        Win32_Test::TearDown();
    }

    // A null result passes through unrecorded, so a failed create can be handed straight to own.
    template <typename T>
    T* own(T* object)
    {
        if (object)
            owned_.push_back(object);
        return object;
    }

    // Forgets an object the test released itself.
    void disown(IUnknown* object)
    {
        // Only the first matching entry is removed.
        for (auto it = owned_.begin(); it != owned_.end(); ++it)
            if (*it == object) {
                owned_.erase(it);
                return;
            }
    }

    // DirectSound as the engine reaches it; with the normal cooperative level on a window unless asked not to.
    IDirectSound* direct_sound(bool cooperative = true)
    {
        using Create = HRESULT (*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);
        // FARPROC converts warning-free only through void (*)().
        const auto create = reinterpret_cast<Create>(
            reinterpret_cast<void (*)()>(GetProcAddress(LoadLibraryA("dsound.dll"), "DirectSoundCreate")));
        // Stays null when DirectSoundCreate is missing or fails; the caller then gets null.
        IDirectSound* ds = nullptr;
        EXPECT_NE(create, nullptr);
        if (!create || create(nullptr, &ds, nullptr) != DS_OK)
            return nullptr;
        // Recorded before SetCooperativeLevel, so it is released even when that call fails.
        own(ds);
        if (cooperative) {
            EXPECT_EQ(ds->SetCooperativeLevel(create_window(), DSSCL_NORMAL), DS_OK);
        }
        return ds;
    }

    static HWND create_window() { return create(); }

    static WAVEFORMATEX pcm_format(uint32_t rate, uint16_t channels, uint16_t bits)
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = channels;
        format.nSamplesPerSec = rate;
        // Bytes per frame, e.g. 2 channels of 16 bits give 4, and then a byte rate of 44100 * 4 =
        // 176400.
        format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        format.nAvgBytesPerSec = rate * format.nBlockAlign;
        format.wBitsPerSample = bits;
        return format;
    }

    // A static buffer holding `bytes`, as the engine fills one.
    IDirectSoundBuffer* buffer_of(IDirectSound* ds, const void* bytes, size_t size, uint32_t rate, uint16_t channels,
                                  uint16_t bits)
    {
        WAVEFORMATEX format = pcm_format(rate, channels, bits);
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = 0x80EA;
        // The size is truncated to DWORD.
        desc.dwBufferBytes = static_cast<DWORD>(size);
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer)
            return nullptr;
        own(buffer);
        void* p = nullptr;
        DWORD n = 0;
        // The whole buffer is locked, and only the n bytes DirectSound hands back are copied.
        EXPECT_EQ(buffer->Lock(0, desc.dwBufferBytes, &p, &n, nullptr, nullptr, 0), DS_OK);
        if (p)
            std::memcpy(p, bytes, n);
        // Unlock runs even when no pointer came back.
        buffer->Unlock(p, n, nullptr, 0);
        return buffer;
    }

    IDirectSoundBuffer* buffer_of(IDirectSound* ds, const Samples& samples, uint32_t rate, uint16_t channels)
    {
        // 16-bit samples, so the byte size is twice the sample count.
        return buffer_of(ds, samples.data(), samples.size() * sizeof(int16_t), rate, channels, 16);
    }

    static Samples constant(size_t count, int16_t value) { return Samples(count, value); }

    static Samples render(uint32_t frames) { return test::audio_render(frames); }

    static DWORD status(IDirectSoundBuffer* buffer)
    {
        // The value returned when GetStatus does not write one.
        DWORD st = 0xFFFFFFFF;
        EXPECT_EQ(buffer->GetStatus(&st), DS_OK);
        return st;
    }

    static DWORD play_cursor(IDirectSoundBuffer* buffer)
    {
        DWORD play = 0xFFFFFFFF;
        EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
        return play;
    }

private:
    // Every recorded interface, in creation order.
    std::vector<IUnknown*> owned_;
};

// Interleaved left or right channel of a stereo mix.
inline Samples channel_of(const Samples& stereo, int side)
{
    Samples out;
    // Side 0 takes indices 0, 2, 4 and side 1 takes 1, 3, 5. With an odd length, side 0 gets one
    // more sample.
    for (size_t i = size_t(side); i < stereo.size(); i += 2)
        out.push_back(stereo[i]);
    return out;
}

}

#endif
