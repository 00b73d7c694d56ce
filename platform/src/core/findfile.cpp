/*
 * Provides _findfirst, _findnext and _findclose over POSIX directories. The pattern splits at its
 * last slash or backslash into a directory and a Windows wildcard. Matching entries are read once,
 * stat'd, sorted, and stored in a map under a handle from allocate_handle. _findnext walks that
 * stored list and _findclose drops it. reset clears every open search.
 */
#include <io.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/handles.h"
#include "core/reset_registry.h"

namespace kavo_platform::core {

namespace {

// All matches are taken when the search starts, so later changes to the directory are not seen.
struct Search {
    std::vector<_finddata_t> entries;
    // Index of the next entry _findnext returns.
    size_t next = 0;
};

std::map<intptr_t, Search>& searches()
{
    static std::map<intptr_t, Search> table;
    return table;
}

unsigned char fold(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Only ASCII letters fold; other bytes compare as they are.
    return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
}

// The Windows rules: '*' matches any run, '?' exactly one character, everything else itself, ASCII
// letters in either case.
bool matches(const char* pattern, const char* name)
{
    // after_star is the pattern just past the latest '*' and retry is where that star's run ends.
    // On a mismatch the star takes one more character: "*.txt" against "a.txt" retries from
    // ".txt".
    const char* after_star = nullptr;
    const char* retry = nullptr;
    while (*name) {
        if (*pattern == '*') {
            after_star = ++pattern;
            retry = name;
        } else if (*pattern && (*pattern == '?' || fold(*pattern) == fold(*name))) {
            ++pattern;
            ++name;
        } else if (after_star) {
            pattern = after_star;
            name = ++retry;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "abc*" matches "abc".
    while (*pattern == '*')
        ++pattern;
    return !*pattern;
}

int compare_folded(const char* a, const char* b)
{
    for (; *a && fold(*a) == fold(*b); ++a, ++b) {
    }
    // Compares the first folded bytes that differ, terminators included, so a prefix sorts first.
    return int(fold(*a)) - int(fold(*b));
}

// Case-insensitive first, then by bytes, so that the order never depends on readdir.
bool name_less(const _finddata_t& a, const _finddata_t& b)
{
    const int folded = compare_folded(a.name, b.name);
    if (folded != 0)
        return folded < 0;
    // Ties fall back to bytes: "README" sorts before "readme".
    return std::strcmp(a.name, b.name) < 0;
}

_finddata_t make_entry(const std::string& directory, const char* name)
{
    _finddata_t entry{};
    // The entry is zeroed, so copying at most size - 1 bytes leaves a terminator; longer names are
    // cut short.
    std::strncpy(entry.name, name, sizeof(entry.name) - 1);
    struct stat info;
    // If stat fails, attributes, times and size stay zero.
    if (stat((directory + '/' + name).c_str(), &info) == 0) {
        entry.attrib = S_ISDIR(info.st_mode) ? _A_SUBDIR : _A_NORMAL;
        entry.time_create = info.st_ctime;
        entry.time_access = info.st_atime;
        entry.time_write = info.st_mtime;
        entry.size = static_cast<_fsize_t>(info.st_size);
    }
    return entry;
}

std::vector<_finddata_t> find_matches(const std::string& path)
{
    const size_t split = path.find_last_of("/\\");
    // With no separator the directory is ".", and "/x" leaves it empty, which becomes "/".
    std::string directory = split == std::string::npos ? "." : path.substr(0, split);
    if (directory.empty())
        directory = "/";
    // "data\\*.bmp" becomes directory "data" and pattern "*.bmp".
    std::replace(directory.begin(), directory.end(), '\\', '/');
    const std::string pattern = split == std::string::npos ? path : path.substr(split + 1);

    std::vector<_finddata_t> found;
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return found;
    // readdir also yields "." and "..", which "*" matches.
    while (const dirent* item = readdir(dir)) {
        if (matches(pattern.c_str(), item->d_name))
            found.push_back(make_entry(directory, item->d_name));
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), name_less);
    return found;
}

void reset() { searches().clear(); }

const Reset_Registration registration{&reset};

}

}

using namespace kavo_platform::core;

extern "C" {

intptr_t _findfirst(const char* pattern, struct _finddata_t* info)
{
    if (!pattern || !info) {
        errno = EINVAL;
        return -1;
    }
    Search search;
    search.entries = find_matches(pattern);
    const intptr_t handle = allocate_handle();
    if (search.entries.empty() || handle == 0) {
        errno = ENOENT;
        return -1;
    }
    *info = search.entries.front();
    // The first entry is returned here, so _findnext starts at index 1.
    search.next = 1;
    searches().emplace(handle, std::move(search));
    return handle;
}

int _findnext(intptr_t handle, struct _finddata_t* info)
{
    const auto found = searches().find(handle);
    // An unknown handle or null info gives EINVAL.
    if (found == searches().end() || !info) {
        errno = EINVAL;
        return -1;
    }
    Search& search = found->second;
    if (search.next >= search.entries.size()) {
        errno = ENOENT;
        return -1;
    }
    *info = search.entries[search.next++];
    return 0;
}

int _findclose(intptr_t handle)
{
    // Nothing erased means the handle is unknown or already closed.
    if (searches().erase(handle) == 0) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

}
