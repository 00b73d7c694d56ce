/*
 * Supplies the GUID type, its equality operators and the three-method reference-counted base that
 * the Direct3D and DirectSound interfaces derive from.
 */
#ifndef KAVO_PLATFORM_UNKNWN_H
#define KAVO_PLATFORM_UNKNWN_H

// The COM base shared by the Direct3D and DirectSound interfaces.

#include <windows.h>

#ifndef GUID_DEFINED
#define GUID_DEFINED
typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
#endif

typedef GUID IID;
typedef const GUID* LPCGUID;
typedef const IID& REFIID;

#define STDMETHODCALLTYPE

// Compares field by field, so the result never depends on padding bytes inside the struct.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

// The interface id that QueryInterface accepts for the base interface itself.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    // The protected non-virtual destructor forbids deleting an object through an IUnknown pointer.
    // Lifetime ends only through Release.
    ~IUnknown() = default;
};

typedef IUnknown* LPUNKNOWN;

#endif
