#ifndef KAVO_PLATFORM_FMOD_H
#define KAVO_PLATFORM_FMOD_H

// FMOD 3's sample interface as the engine plays music with it: 32 channels (0..31), samples decoded
// whole from memory (WAV PCM 8/16-bit, Ogg Vorbis), mixed by the platform's audio core at a gain of
// volume / 255; a mono sample at centre pan plays at unity on both sides. Every call on a channel
// outside 0..31 fails (FALSE, or -1 from FSOUND_PlaySound) and plays nothing.

#include <kavo_platform/api.h>

#define F_API

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef struct FSOUND_SAMPLE FSOUND_SAMPLE;

#define FSOUND_LOOP_OFF 0x00000001u
#define FSOUND_LOOP_NORMAL 0x00000002u
#define FSOUND_LOADMEMORY 0x00008000u

#ifdef __cplusplus
extern "C" {
#endif

// Any repeated Init stops every channel and answers TRUE.
KAVO_PLATFORM_API signed char F_API FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags);
// Stops every channel and frees every sample.
KAVO_PLATFORM_API void F_API FSOUND_Close(void);

// Decodes `length` bytes at data + offset (mode must hold FSOUND_LOADMEMORY) into pool slot `index` (any
// index >= 0), replacing and freeing a sample already there. The bytes are copied. NULL on failure.
KAVO_PLATFORM_API FSOUND_SAMPLE* F_API FSOUND_Sample_Load(int index, const char* name_or_data, unsigned int mode,
                                                         int offset, int length);
// Stops every channel playing the sample, then frees it.
KAVO_PLATFORM_API void F_API FSOUND_Sample_Free(FSOUND_SAMPLE* sample);

// Restarts the channel from the sample's start, unpaused, with the sample's defaults (volume 255, centre
// pan, loop off). Answers the channel, or -1.
KAVO_PLATFORM_API int F_API FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
KAVO_PLATFORM_API signed char F_API FSOUND_StopSound(int channel);
// Volume 0..255; values outside are clamped.
KAVO_PLATFORM_API signed char F_API FSOUND_SetVolume(int channel, int volume);
KAVO_PLATFORM_API signed char F_API FSOUND_SetPaused(int channel, signed char paused);
// FSOUND_LOOP_OFF or FSOUND_LOOP_NORMAL, effective at once.
KAVO_PLATFORM_API signed char F_API FSOUND_SetLoopMode(int channel, unsigned int loop_mode);
// TRUE while a sample plays or is paused on the channel.
KAVO_PLATFORM_API signed char F_API FSOUND_IsPlaying(int channel);

KAVO_PLATFORM_API int F_API FSOUND_GetVolume(int channel);
KAVO_PLATFORM_API signed char F_API FSOUND_GetPaused(int channel);
KAVO_PLATFORM_API unsigned int F_API FSOUND_GetLoopMode(int channel);
// The sample playing or paused on the channel, or NULL.
KAVO_PLATFORM_API FSOUND_SAMPLE* F_API FSOUND_GetCurrentSample(int channel);
// Position in sample frames from the sample's start.
KAVO_PLATFORM_API unsigned int F_API FSOUND_GetCurrentPosition(int channel);

#ifdef __cplusplus
}
#endif

#endif
