/*
 * Serves LoadLibraryA, GetModuleHandleA and GetProcAddress from one table of named libraries, each
 * holding a handle and its exports. LoadLibraryA marks an entry loaded, and only loaded entries
 * are found by name or by handle. Tests can hide libraries or exports so that loading or lookup
 * fails. The registered reset unloads every entry and clears those hidden sets, but keeps exports
 * and handles.
 */
#include "core/libraries.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <dsound.h>

#include "core/handles.h"
#include "core/reset_registry.h"
#include "kavo_platform/testing.h"

namespace kavo_platform::core {

namespace {

// An entry exists once any export is added to it. Its handle is given at the first export and kept
// for the process, so reloading after reset returns the same value.
struct Library {
    HMODULE handle = nullptr;
    std::map<std::string, FARPROC> exports;
    bool loaded = false;
};

// Keys are names as module_name shapes them. The hidden sets make LoadLibraryA and GetProcAddress
// fail but leave the entries in place.
struct Library_Table {
    std::map<std::string, Library> libraries;
    std::set<std::string> hidden_libraries;
    std::set<std::pair<std::string, std::string>> hidden_exports;
};

void add_export(Library_Table& libraries, const std::string& library, const char* name, FARPROC function);

Library_Table builtin_libraries()
{
    Library_Table libraries;
    // Through void (*)(): the one function-pointer cast that warns about no signature.
    add_export(libraries, "dsound.dll", "DirectSoundCreate",
               reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundCreate)));
    return libraries;
}

Library_Table& table()
{
    // Built on first use, so registrations run from other files' static initialisers find the
    // table ready in any initialisation order.
    static Library_Table libraries = builtin_libraries();
    return libraries;
}

// For example, C:\Game\DSound and ..\dsound.DLL both become dsound.dll, while a name with any dot
// keeps its own extension.
std::string module_name(const char* name)
{
    std::string base(name);
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (base.find('.') == std::string::npos)
        base += ".dll";
    return base;
}

HMODULE program_module()
{
    static const HMODULE program = allocate<HMODULE>();
    return program;
}

std::map<std::string, Library>::iterator library_of(HMODULE module)
{
    // Searches linearly by handle and skips unloaded entries, so a handle from before a reset
    // resolves again only after the next LoadLibraryA.
    auto& libraries = table().libraries;
    return std::find_if(libraries.begin(), libraries.end(),
                        [module](const auto& entry) { return entry.second.loaded && entry.second.handle == module; });
}

void add_export(Library_Table& libraries, const std::string& library, const char* name, FARPROC function)
{
    Library& entry = libraries.libraries[library];
    if (!entry.handle)
        entry.handle = allocate<HMODULE>();
    entry.exports[name] = function;
}

void reset()
{
    Library_Table& libraries = table();
    for (auto& entry : libraries.libraries)
        entry.second.loaded = false;
    libraries.hidden_libraries.clear();
    libraries.hidden_exports.clear();
}

const Reset_Registration registration{&reset};

}

void register_builtin_export(const char* library, const char* name, FARPROC function)
{
    add_export(table(), module_name(library), name, function);
}

}

namespace kavo_platform::test {

void set_library_present(const char* library, bool present)
{
    // Hiding a library that is already loaded does not unload it: GetModuleHandleA and
    // GetProcAddress still find it.
    auto& hidden = core::table().hidden_libraries;
    if (present)
        hidden.erase(core::module_name(library));
    else
        hidden.insert(core::module_name(library));
}

void set_export_present(const char* library, const char* name, bool present)
{
    auto& hidden = core::table().hidden_exports;
    auto key = std::make_pair(core::module_name(library), std::string(name));
    if (present)
        hidden.erase(key);
    else
        hidden.insert(std::move(key));
}

}

extern "C" {

HMODULE GetModuleHandleA(LPCSTR name)
{
    using namespace kavo_platform::core;
    if (!name)
        return program_module();
    const auto found = table().libraries.find(module_name(name));
    if (found == table().libraries.end() || !found->second.loaded) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return found->second.handle;
}

HMODULE LoadLibraryA(LPCSTR name)
{
    using namespace kavo_platform::core;
    Library_Table& libraries = table();
    // A null name maps to an empty key, which matches no entry because module_name never returns
    // an empty string.
    const std::string key = name ? module_name(name) : std::string();
    const auto found = libraries.libraries.find(key);
    if (found == libraries.libraries.end() || libraries.hidden_libraries.count(key)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // No load count is kept: repeated loads return the same handle, and the library stays loaded
    // until reset.
    found->second.loaded = true;
    return found->second.handle;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    using namespace kavo_platform::core;
    const auto library = library_of(module);
    if (library == table().libraries.end()) {
        // The program's handle is a valid module without exports, so it reports a missing
        // procedure rather than a missing module.
        SetLastError(module == program_module() ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Lookups by ordinal (a "name" below 0x10000) are not served: no built-in export has one.
    const bool by_name = reinterpret_cast<uintptr_t>(name) >= 0x10000;
    const auto found = by_name ? library->second.exports.find(name) : library->second.exports.end();
    // A hidden export is found first and then refused, with the same error as an absent one.
    if (found == library->second.exports.end() ||
        table().hidden_exports.count(std::make_pair(library->first, found->first))) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return found->second;
}

}
