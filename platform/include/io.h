#ifndef KAVO_PLATFORM_IO_H
#define KAVO_PLATFORM_IO_H

// The C runtime's wildcard directory search.

#include <stdint.h>
#include <time.h>

#include <kavo_platform/api.h>

#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

typedef uint32_t _fsize_t;

struct _finddata_t {
    unsigned attrib;
    time_t time_create;
    time_t time_access;
    time_t time_write;
    _fsize_t size;
    char name[260];
};

#ifdef __cplusplus
extern "C" {
#endif

// -1 with errno ENOENT when nothing matches or the directory cannot be read; otherwise a search
// handle with the first entry filled in.
KAVO_PLATFORM_API intptr_t _findfirst(const char* pattern, struct _finddata_t* info);
// 0 with the next entry filled in; -1 at the end (errno ENOENT) or for an unknown handle (EINVAL).
KAVO_PLATFORM_API int _findnext(intptr_t handle, struct _finddata_t* info);
KAVO_PLATFORM_API int _findclose(intptr_t handle);

#ifdef __cplusplus
}
#endif

#endif
