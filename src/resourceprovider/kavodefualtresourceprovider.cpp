/*
 * Loads resource files from disk for the rest of the engine. get_final_filename turns a file name
 * and a resource group into a path: it prefixes the group's directory when one is registered and
 * converts backslashes to forward slashes. load_raw_data_container reads a whole file into a new
 * buffer that the Raw_Data_Container takes over, and unload_raw_data_container releases it.
 * get_resource_group_file_names lists the plain files in a group's directory that match a pattern.
 */
#include <kavo/kavodefualtresourceprovider.h>

#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include <kavo/kavoerror.h>
#include <kavo/kavorawdatacontainer.h>

namespace kavo {

namespace {

// Raw_Data_Container sizes are int, and the XML parser adds its own terminator bytes.
const long MAX_FILE_SIZE = INT_MAX - 2;

bool is_regular_file(const std::string& path)
{
    struct stat info;
    // stat follows the path, and S_ISREG is false for directories, FIFOs and devices.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct File_Closer {
    // Lets unique_ptr close the file on every way out of the function, throws included.
    void operator()(FILE* file) const { std::fclose(file); }
};

}

Default_Resource_Provider::~Default_Resource_Provider() {}

std::string Default_Resource_Provider::get_final_filename(const std::string& filename,
                                                          const std::string& resource_group)
{
    std::string path = filename;
    if (!resource_group.empty()) {
        const auto found = resource_group_directories_.find(resource_group);
        // An unknown group leaves the name as given, relative to the working directory. The stored
        // directory is joined with no separator added: "data/" and "a.png" give "data/a.png".
        if (found != resource_group_directories_.end())
            path = found->second + filename;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void Default_Resource_Provider::load_raw_data_container(const std::string& filename, Raw_Data_Container& container,
                                                        const std::string& resource_group)
{
    if (filename.empty())
        throw resource_error("File name supplied for data loading must be valid", __LINE__, __FILE__);
    const std::string path = get_final_filename(filename, resource_group);
    // A directory opens on Linux and a FIFO blocks, so only a regular file is opened at all.
    std::unique_ptr<FILE, File_Closer> file(is_regular_file(path) ? std::fopen(path.c_str(), "rb") : nullptr);
    if (!file)
        throw resource_error(path + " does not exist", __LINE__, __FILE__);

    // The size is found by seeking to the end; ftell returns -1 on failure, which the check below
    // catches.
    std::fseek(file.get(), 0, SEEK_END);
    const long length = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    // A negative length (ftell failed) or one above MAX_FILE_SIZE is refused before any memory is
    // allocated.
    if (length < 0 || length > MAX_FILE_SIZE)
        throw resource_error(path + "A problem occurred while reading file", __LINE__, __FILE__);

    // A zero-length file gives an empty buffer and a size of 0.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[length]);
    const size_t read = std::fread(buffer.get(), 1, size_t(length), file.get());
    if (read != size_t(length))
        throw resource_error(path + "A problem occurred while reading file", __LINE__, __FILE__);
    // The container is given the buffer only after a full read; on any throw before this point,
    // unique_ptr frees it.
    container.set_data(buffer.release());
    container.set_size(unsigned(length));
}

void Default_Resource_Provider::unload_raw_data_container(Raw_Data_Container& container) { container.release(); }

unsigned int Default_Resource_Provider::get_resource_group_file_names(std::vector<std::string>& names,
                                                                      const std::string& pattern,
                                                                      const std::string& resource_group)
{
    const auto found = resource_group_directories_.find(resource_group);
    // Unlike get_final_filename, an unknown group lists the current directory "./".
    const std::string directory = found != resource_group_directories_.end() ? found->second : "./";
    _finddata_t info;
    const intptr_t search = _findfirst((directory + pattern).c_str(), &info);
    // No match returns 0 and leaves names untouched.
    if (search == -1)
        return 0;
    unsigned int count = 0;
    do {
        // Matching subdirectories are skipped. In a do-while, continue still evaluates the
        // _findnext condition, so the search moves on.
        if (info.attrib & _A_SUBDIR)
            continue;
        // Bare names without the directory are appended to whatever names already holds; the count
        // covers only the ones added here.
        names.push_back(info.name);
        ++count;
    } while (_findnext(search, &info) == 0);
    _findclose(search);
    return count;
}

}
