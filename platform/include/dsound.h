/*
 * Declares DirectSound's device and buffer interfaces with their flags, limits and result codes.
 * DirectSoundCreate yields the device object, which takes a cooperative level for a window, then
 * creates secondary buffers from a DSBUFFERDESC or duplicates existing ones; a buffer is filled
 * through Lock and Unlock, then started with Play. As in the Direct3D header, protected
 * destructors leave Release as the only way to end an object.
 */
#ifndef KAVO_PLATFORM_DSOUND_H
#define KAVO_PLATFORM_DSOUND_H

// DirectSound: the device object and its secondary buffers, as the engine plays sound effects with
// them, plus the getters tests read buffer state with. Buffers are mixed by the platform's audio core.

#include <unknwn.h>

struct IDirectSound;
struct IDirectSoundBuffer;
typedef IDirectSound* LPDIRECTSOUND;
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

// Interface ids for QueryInterface through IUnknown.
inline constexpr IID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE,
                                               {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

#define DS_OK ((HRESULT)0)
#define DSERR_INVALIDPARAM ((HRESULT)0x80070057u)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032u)
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046u)
#define DSERR_BADFORMAT ((HRESULT)0x88780064u)
#define DSERR_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define DSERR_NOINTERFACE ((HRESULT)0x80004002u)

// These levels are single values, not bits (DSSCL_EXCLUSIVE equals NORMAL | PRIORITY), so
// SetCooperativeLevel takes exactly one.
#define DSSCL_NORMAL 0x00000001u
#define DSSCL_PRIORITY 0x00000002u
#define DSSCL_EXCLUSIVE 0x00000003u
#define DSSCL_WRITEPRIMARY 0x00000004u

#define DSBCAPS_STATIC 0x00000002u
#define DSBCAPS_LOCSOFTWARE 0x00000008u
#define DSBCAPS_CTRLFREQUENCY 0x00000020u
#define DSBCAPS_CTRLPAN 0x00000040u
#define DSBCAPS_CTRLVOLUME 0x00000080u
#define DSBCAPS_GLOBALFOCUS 0x00008000u

#define DSBPLAY_LOOPING 0x00000001u

#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_BUFFERLOST 0x00000002u
#define DSBSTATUS_LOOPING 0x00000004u

// Volume is attenuation in hundredths of a decibel, so -600 is 6 dB down and DSBVOLUME_MIN is
// silence; pan runs from DSBPAN_LEFT to DSBPAN_RIGHT with 0 at centre.
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000

typedef struct _DSBUFFERDESC {
    // Holds sizeof(DSBUFFERDESC).
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play_cursor, LPDWORD write_cursor) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD frequency) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPan(LONG* pan) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVolume(LONG* volume) = 0;
    // A locked range past the buffer's end wraps into a second region: locking 300 bytes at offset
    // 800 of a 1000-byte buffer gives 200 bytes at audio1 and 100 from the buffer's start at
    // audio2.
    virtual HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD audio_bytes1,
                                           LPVOID* audio2, LPDWORD audio_bytes2, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD new_position) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPan(LONG pan) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // Takes back the pointers Lock returned, with the byte counts actually written.
    virtual HRESULT STDMETHODCALLTYPE Unlock(LPVOID audio1, DWORD audio_bytes1, LPVOID audio2,
                                             DWORD audio_bytes2) = 0;

protected:
    ~IDirectSoundBuffer() = default;
};

struct IDirectSound : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                                        LPUNKNOWN outer) = 0;
    // The duplicate is a separate buffer with its own position, volume and play state over the
    // original's audio data, so one sound can overlap itself.
    virtual HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                                           LPDIRECTSOUNDBUFFER* duplicate) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD level) = 0;

protected:
    ~IDirectSound() = default;
};

// Exported by the built-in "dsound.dll" (LoadLibraryA / GetProcAddress), as the engine reaches it.
extern "C" KAVO_PLATFORM_API HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* direct_sound, LPUNKNOWN outer);

#endif
