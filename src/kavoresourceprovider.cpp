/*
 * Base resource provider that holds one directory per resource group, stored so it ends with a
 * separator; releasing a raw data container does nothing at this level.
 */
#include <kavo/kavoresourceprovider.h>

namespace kavo {

Resource_Provider::~Resource_Provider() {}

void Resource_Provider::unload_raw_data_container(Raw_Data_Container&) {}

void Resource_Provider::set_resource_group_directory(const std::string& resource_group, const std::string& directory)
{
    // An empty directory is ignored and leaves any earlier setting in place.
    if (directory.empty())
        return;
    const char last = directory.back();
    // The value "data" is stored as "data/", while "data/" or a value ending in a backslash is
    // kept as given.
    resource_group_directories_[resource_group] = last == '/' || last == '\\' ? directory : directory + '/';
}

const std::string& Resource_Provider::get_resource_group_directory(const std::string& resource_group)
{
    // For an unknown group, operator[] inserts an empty directory and returns a reference to it.
    return resource_group_directories_[resource_group];
}

void Resource_Provider::clear_resource_group_directory(const std::string& resource_group)
{
    resource_group_directories_.erase(resource_group);
}

}
