#ifndef KAVO_PLATFORM_CORE_LIBRARIES_H
#define KAVO_PLATFORM_CORE_LIBRARIES_H

#include <windows.h>

// The built-in "DLLs" that LoadLibraryA and GetProcAddress serve. Library names are matched as Windows
// matches module names (case-insensitive, directory ignored, ".dll" implied); export names exactly.
namespace kavo_platform::core {

// Call at static initialisation (or any time before the export is looked up).
void register_builtin_export(const char* library, const char* name, FARPROC function);

template <typename Function>
void register_builtin_export(const char* library, const char* name, Function* function)
{
    register_builtin_export(library, name, reinterpret_cast<FARPROC>(function));
}

}

#endif
