/*
 * Gives each test a private temporary directory to write resource files into, and removes it with
 * all its contents when the object is destroyed.
 */
#include "support/group_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kavo_test {

Group_Files::Group_Files(const std::string& tag)
{
    std::string pattern = "/tmp/kavo_" + tag + "_XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place, so pattern then names the directory that
    // was made.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create " + pattern);
    directory = pattern;
}

Group_Files::~Group_Files() { std::filesystem::remove_all(directory); }

void Group_Files::write_file(const std::string& name, const std::string& contents) const
{
    write_file(name, std::vector<unsigned char>(contents.begin(), contents.end()));
}

void Group_Files::write_file(const std::string& name, const std::vector<unsigned char>& contents) const
{
    const std::filesystem::path file = path(name);
    // Lets a name such as sub/tune.wav be written without creating sub first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(contents.data()), std::streamsize(contents.size()));
}

}
