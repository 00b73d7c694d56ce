/*
 * Tests the _findfirst, _findnext and _findclose directory search against a fresh temporary
 * directory of fixed files. The fixture creates that directory before each test and deletes it
 * after, and its find helper runs a whole search: it opens the search, collects each entry's name
 * and subdirectory flag, then closes it. The tests check which names each wildcard pattern returns
 * and in what order, backslash separators, subdirectory flags, failure results and errno, and that
 * deleting a file mid-search does not shorten a listing already begun.
 */
#include <io.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh directory holding the given files; names ending in '/' are subdirectories.
class Find_File : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in the array itself, so after it succeeds pattern
        // holds the new directory's path; the ASSERT stops SetUp before any file is written under
        // a null path.
        char pattern[] = "/tmp/kavo_findfile_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        // The names cover case variants of one extension, a name that is only an extension,
        // brackets, a name without a dot and one subdirectory, so each wildcard case has entries
        // to include or leave out; each file's content is its own name.
        for (const std::string name : {"b.imageset", "A.IMAGESET", "a.imageset", ".imageset", "x.figure",
                                       "a[1].txt", "ab.txt", "abc.txt", "noext", "c.imageset/"}) {
            if (name.back() == '/')
                fs::create_directory(directory + "/" + name);
            else
                std::ofstream(directory + "/" + name) << name;
        }
    }
    // remove_all deletes recursively, so the subdirectory and any file a test leaves behind go
    // too.
    void TearDown() override { fs::remove_all(directory); }

    struct Entry {
        std::string name;
        bool subdirectory;
        // Both fields take part, so a subdirectory never equals a plain file of the same name;
        // EXPECT_EQ and std::find rely on this.
        bool operator==(const Entry& o) const { return name == o.name && subdirectory == o.subdirectory; }
    };

    // Every entry the search returns, in its order; empty when _findfirst fails.
    static std::vector<Entry> find(const std::string& pattern)
    {
        // _findfirst already fills info with the first match, so the do-while records it before
        // _findnext, which returns 0 while matches remain; the handle is closed only when a search
        // was opened.
        std::vector<Entry> found;
        _finddata_t info;
        const intptr_t search = _findfirst(pattern.c_str(), &info);
        if (search == -1)
            return found;
        do
            found.push_back({info.name, (info.attrib & _A_SUBDIR) != 0});
        while (_findnext(search, &info) == 0);
        EXPECT_EQ(_findclose(search), 0);
        return found;
    }

    // Drops the subdirectory flags so whole result lists compare against plain name vectors.
    static std::vector<std::string> names(const std::vector<Entry>& entries)
    {
        std::vector<std::string> result;
        for (const Entry& e : entries)
            result.push_back(e.name);
        return result;
    }

    std::string directory;
};

TEST_F(Find_File, WildcardsMatchLikeWindowsInNameOrder)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    // Expected lists are in byte order of the names: '.' sorts before 'A', and 'A' before 'a'. The
    // upper-case pattern finds the lower-case files, "[1]" matches itself literally rather than as
    // a set, '?' takes exactly one character and "*.none" yields an empty list.
    const Case cases[] = {
        {"*.imageset", {".imageset", "A.IMAGESET", "a.imageset", "b.imageset", "c.imageset"}},
        {"*.IMAGESET", {".imageset", "A.IMAGESET", "a.imageset", "b.imageset", "c.imageset"}},
        {"?.figure", {"x.figure"}},
        {"a?.txt", {"ab.txt"}},
        {"a*.txt", {"a[1].txt", "ab.txt", "abc.txt"}},
        {"a[1].txt", {"a[1].txt"}},
        {"*b*", {"ab.txt", "abc.txt", "b.imageset"}},
        {"noext*", {"noext"}},
        {"*.none", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(find(directory + "/" + c.pattern)), c.expected) << c.pattern;
}

TEST_F(Find_File, SubdirectoriesAreFlaggedAndBackslashesSeparate)
{
    // The directory is joined with a backslash and the search still finds all five entries; the
    // subdirectory c.imageset sorts last and carries _A_SUBDIR.
    const std::vector<Entry> found = find(directory + "\\*.imageset");
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[4], (Entry{"c.imageset", true}));
    EXPECT_EQ(found[0], (Entry{".imageset", false}));
    // A bare "*" also returns "..", flagged as a subdirectory.
    const std::vector<Entry> all = find(directory + "/*");
    EXPECT_TRUE(std::find(all.begin(), all.end(), Entry{"..", true}) != all.end());
}

TEST_F(Find_File, FailuresAndTheEndOfASearch)
{
    _finddata_t info;
    // errno is cleared first so the check proves _findfirst itself set ENOENT when nothing
    // matched.
    errno = 0;
    EXPECT_EQ(_findfirst((directory + "/*.none").c_str(), &info), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_findfirst((directory + "/missing/*").c_str(), &info), -1);
    // -1, the value a failed _findfirst returns, is refused as a handle by both _findnext and
    // _findclose.
    EXPECT_EQ(_findnext(-1, &info), -1);
    EXPECT_EQ(_findclose(-1), -1);

    // "*.txt" matches a[1].txt, ab.txt and abc.txt, and a[1].txt is returned at once. Deleting
    // abc.txt afterwards does not shorten the search: the next two calls still succeed and the
    // second reports abc.txt, so the listing is fixed when _findfirst runs; the fourth call ends
    // it with -1.
    const intptr_t search = _findfirst((directory + "/*.txt").c_str(), &info);
    ASSERT_NE(search, -1);
    fs::remove(directory + "/abc.txt");
    EXPECT_EQ(_findnext(search, &info), 0);
    EXPECT_EQ(_findnext(search, &info), 0);
    EXPECT_STREQ(info.name, "abc.txt");
    EXPECT_EQ(_findnext(search, &info), -1);
    EXPECT_EQ(_findclose(search), 0);
    // After _findclose the handle no longer names a search.
    EXPECT_EQ(_findnext(search, &info), -1);
}

}
