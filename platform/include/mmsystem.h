/*
 * Declares what an application needs to reach the master volume: open a mixer, find the wave-out
 * source line by its component type, get that line's volume control by type, then read or write
 * the control's value through a details record. The records follow the Win32 field order, so the
 * caller fills in the `cbStruct` and lookup fields and the call fills in the rest. Only the wave
 * format record is byte-packed.
 */
#ifndef KAVO_PLATFORM_MMSYSTEM_H
#define KAVO_PLATFORM_MMSYSTEM_H

// Windows multimedia: the wave format record and the audio mixer calls that read and set the master
// wave-out volume. The stand-in has one mixer device (id 0) with one wave-out source line holding one
// volume control (0..65535), whose value is a final gain on everything the platform plays.

#include <windows.h>

// Each mixer call returns MMSYSERR_NOERROR (0) on success, otherwise one of the MMSYSERR_ or
// MIXERR_ codes below.
typedef UINT MMRESULT;
typedef UINT MMVERSION;

// HMIXER and HMIXEROBJ are distinct pointer types, so passing an open HMIXER to the calls that
// take an HMIXEROBJ needs an explicit cast.
DECLARE_HANDLE(HMIXER);
DECLARE_HANDLE(HMIXEROBJ);
typedef HMIXER* LPHMIXER;

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
// Packing to 1 keeps this record at 18 bytes. With natural alignment the DWORD fields would raise
// the struct's alignment to 4, and the trailing `cbSize` would be followed by 2 padding bytes,
// giving 20.
typedef struct tWAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
#pragma pack(pop)
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_INVALPARAM 11
// Mixer-specific codes start at 1024, above the general MMSYSERR values, so the two ranges never
// overlap.
#define MIXERR_INVALLINE 1024
#define MIXERR_INVALCONTROL 1025

#define MAXPNAMELEN 32
#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64

// The flag is 0 when the object argument is a device id, and the high bit marks an open handle.
#define MIXER_OBJECTF_MIXER 0x00000000u
#define MIXER_OBJECTF_HMIXER 0x80000000u

#define MIXER_GETLINEINFOF_COMPONENTTYPE 0x00000003u
#define MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT 0x00001008u
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x00000002u
#define MIXERCONTROL_CONTROLTYPE_VOLUME 0x50030001u
#define MIXER_GETCONTROLDETAILSF_VALUE 0x00000000u
#define MIXER_SETCONTROLDETAILSF_VALUE 0x00000000u

// For a MIXER_GETLINEINFOF_COMPONENTTYPE lookup the caller sets `cbStruct` and `dwComponentType`.
// The call fills in `dwLineID`, which is then passed to `mixerGetLineControlsA`, and `cControls`.
typedef struct tagMIXERLINEA {
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    DWORD_PTR dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    struct {
        DWORD dwType;
        DWORD dwDeviceID;
        WORD wMid;
        WORD wPid;
        MMVERSION vDriverVersion;
        CHAR szPname[MAXPNAMELEN];
    } Target;
} MIXERLINEA, *LPMIXERLINEA;

// A volume control reports its range through `Bounds.dwMinimum` and `dwMaximum`, and its
// `dwControlID` names it in the details calls.
typedef struct tagMIXERCONTROLA {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    union {
        struct {
            LONG lMinimum;
            LONG lMaximum;
        };
        struct {
            DWORD dwMinimum;
            DWORD dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds;
    union {
        DWORD cSteps;
        DWORD cbCustomData;
        DWORD dwReserved[6];
    } Metrics;
} MIXERCONTROLA, *LPMIXERCONTROLA;

// With MIXER_GETLINECONTROLSF_ONEBYTYPE the union holds `dwControlType`. `pamxctrl` points at
// `cControls` records, each `cbmxctrl` bytes long.
typedef struct tagMIXERLINECONTROLSA {
    DWORD cbStruct;
    DWORD dwLineID;
    union {
        DWORD dwControlID;
        DWORD dwControlType;
    };
    DWORD cControls;
    DWORD cbmxctrl;
    LPMIXERCONTROLA pamxctrl;
} MIXERLINECONTROLSA, *LPMIXERLINECONTROLSA;

// `paDetails` points at one value record per channel (`cChannels`), each `cbDetails` bytes long.
// For the volume control the value records are MIXERCONTROLDETAILS_UNSIGNED.
typedef struct tMIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    union {
        HWND hwndOwner;
        DWORD cMultipleItems;
    };
    DWORD cbDetails;
    LPVOID paDetails;
} MIXERCONTROLDETAILS, *LPMIXERCONTROLDETAILS;

typedef struct tMIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
} MIXERCONTROLDETAILS_UNSIGNED, *LPMIXERCONTROLDETAILS_UNSIGNED;

#ifdef __cplusplus
extern "C" {
#endif

// A mixer object is named by a device id, or by an open handle (with or without MIXER_OBJECTF_HMIXER:
// handles never collide with device ids).
KAVO_PLATFORM_API MMRESULT mixerOpen(LPHMIXER mixer, UINT device_id, DWORD_PTR callback, DWORD_PTR instance,
                                     DWORD flags);
KAVO_PLATFORM_API MMRESULT mixerClose(HMIXER mixer);
KAVO_PLATFORM_API MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags);
KAVO_PLATFORM_API MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags);
KAVO_PLATFORM_API MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags);
KAVO_PLATFORM_API MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags);

#ifdef __cplusplus
}
#endif

#endif
