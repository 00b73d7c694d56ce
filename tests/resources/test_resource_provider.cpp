/*
 * Checks the default resource provider: how it keeps a directory per group, resolves file names
 * against it, reads only regular files into a raw data container, and lists a group directory by
 * pattern. The fixture helpers wrap one call each. load copies the container's bytes into a string
 * and hands the container back before returning, so every load pairs with an unload. The file ends
 * with compile-time and run-time checks that a raw data container owns a single buffer and can be
 * moved but not copied.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoerror.h>
#include <kavo/kavorawdatacontainer.h>

#include "resources_fixture.h"

namespace {

using kavo::Raw_Data_Container;

class Provider_Test : public kavo_test::Resources_Fixture {
protected:
    std::string load(const std::string& filename, const std::string& group)
    {
        Raw_Data_Container container;
        provider.load_raw_data_container(filename, container, group);
        // The bytes are copied out because the unload below releases the buffer they live in.
        std::string bytes(reinterpret_cast<const char*>(container.get_data_ptr()), size_t(container.get_size()));
        provider.unload_raw_data_container(container);
        return bytes;
    }

    std::string load_error(const std::string& filename, const std::string& group)
    {
        try {
            load(filename, group);
        } catch (const kavo::resource_error& e) {
            return e.what();
        }
        return "no resource_error";
    }

    // count, when given, receives the call's return value, which the listing test compares with
    // the number of names added.
    std::vector<std::string> list(const std::string& pattern, const std::string& group, unsigned* count = nullptr)
    {
        std::vector<std::string> names;
        const unsigned n = provider.get_resource_group_file_names(names, pattern, group);
        if (count)
            *count = n;
        return names;
    }

    kavo::Default_Resource_Provider provider;
};

TEST_F(Provider_Test, GroupDirectoriesEndInASlash)
{
    // A trailing slash or backslash is kept and any other directory gets a slash. Setting an empty
    // directory later does not replace c's, and an empty one on its own reads back empty.
    provider.set_resource_group_directory("a", "data");
    provider.set_resource_group_directory("b", "data/");
    provider.set_resource_group_directory("c", "data\\");
    provider.set_resource_group_directory("c", "");
    provider.set_resource_group_directory("d", "");
    EXPECT_EQ(provider.get_resource_group_directory("a"), "data/");
    EXPECT_EQ(provider.get_resource_group_directory("b"), "data/");
    EXPECT_EQ(provider.get_resource_group_directory("c"), "data\\");
    EXPECT_EQ(provider.get_resource_group_directory("d"), "");
    // Clearing a group that was never set is accepted without error.
    provider.clear_resource_group_directory("a");
    provider.clear_resource_group_directory("never");
    EXPECT_EQ(provider.get_resource_group_directory("a"), "");
}

TEST_F(Provider_Test, FilesAreOpenedUnderTheirGroupsDirectory)
{
    write_file("data/sprite.png", "group file");
    write_file("data/sub/deep.txt", "deep");
    write_file("sprite.png", "plain file");
    provider.set_resource_group_directory("g", path("data"));
    provider.set_resource_group_directory("", path("data"));
    EXPECT_EQ(load("sprite.png", "g"), "group file");
    // A backslash in the file name still reaches the file in the subdirectory.
    EXPECT_EQ(load("sub\\deep.txt", "g"), "deep");
    // Neither the empty group, though it was given a directory, nor an unknown group adds a
    // prefix, so the full path opens the top-level file.
    EXPECT_EQ(load(path("sprite.png"), ""), "plain file");
    EXPECT_EQ(load(path("sprite.png"), "no such group"), "plain file");
    // The error names the joined path the provider tried.
    EXPECT_EQ(load_error("missing.png", "g"), path("data/missing.png") + " does not exist");
}

TEST_F(Provider_Test, OnlyRegularFilesAreRead)
{
    make_directory("folder");
    // mkfifo creates a named pipe, which is not a regular file.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(load_error("", ""), "File name supplied for data loading must be valid");
    // A directory and a pipe are rejected with the same message as a missing file.
    EXPECT_EQ(load_error(path("folder"), ""), path("folder") + " does not exist");
    EXPECT_EQ(load_error(path("pipe"), ""), path("pipe") + " does not exist");
}

TEST_F(Provider_Test, AnEmptyFileGivesAnEmptyContainerAndUnloadEmptiesIt)
{
    write_file("empty", "");
    Raw_Data_Container container;
    provider.load_raw_data_container(path("empty"), container, "");
    EXPECT_EQ(container.get_size(), 0);
    provider.unload_raw_data_container(container);
    EXPECT_EQ(container.get_data_ptr(), nullptr);
    EXPECT_EQ(container.get_size(), 0);
}

TEST_F(Provider_Test, ListingSkipsSubdirectoriesAndAppendsInNameOrder)
{
    for (const char* name : {"b.imageset", "A.IMAGESET", ".imageset", "a.figure", "c.imageset.bak"})
        write_file(std::string("set/") + name, "x");
    make_directory("set/c.imageset");
    provider.set_resource_group_directory("g", path("set"));
    unsigned count = 0;
    // Matching ignores case and accepts a bare extension, while the trailing .bak and the
    // directory named like a match are left out. Names come back in byte order, so the dot and the
    // capital letter sort first.
    std::vector<std::string> names = list("*.imageset", "g", &count);
    const std::vector<std::string> expected = {".imageset", "A.IMAGESET", "b.imageset"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(count, 3u);

    // A second call appends to the vector rather than replacing it: 3 + 3 = 6.
    provider.get_resource_group_file_names(names, "*.imageset", "g");
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(list("*.font", "g", &count), std::vector<std::string>());
    EXPECT_EQ(count, 0u);
    provider.set_resource_group_directory("gone", path("no such directory"));
    // A directory that does not exist lists nothing and throws nothing.
    EXPECT_EQ(list("*", "gone"), std::vector<std::string>());
}

TEST_F(Provider_Test, AGroupWithoutDirectoryIsListedInTheWorkingDirectory)
{
    write_file("here/one.sound", "x");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(path("here"));
    const std::vector<std::string> names = list("*.sound", "unknown group");
    // The working directory is restored right after listing, before any check, so later tests
    // resolve paths from the original directory.
    std::filesystem::current_path(previous);
    EXPECT_EQ(names, std::vector<std::string>{"one.sound"});
}

static_assert(!std::is_copy_constructible<Raw_Data_Container>::value &&
                  !std::is_copy_assignable<Raw_Data_Container>::value,
              "a copy would free the buffer twice");

TEST(Raw_Data_Container, OwnsOneBufferAtATime)
{
    Raw_Data_Container container;
    // A second buffer replaces the first, which the container owns. Moving hands over the buffer
    // and size and leaves the source empty, and release may be called twice.
    container.set_data(new unsigned char[4]);
    container.set_size(4);
    container.set_data(new unsigned char[8]);
    container.set_size(8);
    Raw_Data_Container moved(std::move(container));
    EXPECT_EQ(container.get_data_ptr(), nullptr);
    EXPECT_EQ(container.get_size(), 0);
    EXPECT_EQ(moved.get_size(), 8);
    moved.release();
    moved.release();
    EXPECT_EQ(moved.get_data_ptr(), nullptr);
    EXPECT_EQ(moved.get_size(), 0);
}

}
