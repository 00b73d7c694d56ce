#ifndef KAVO_RESOURCE_PROVIDER_H
#define KAVO_RESOURCE_PROVIDER_H

#include <map>
#include <string>
#include <vector>

#include <kavo/kavoprerequisites.h>
#include <kavo/kavoutility.h>

namespace kavo {

class Raw_Data_Container;

// The source of file bytes: the directory of each resource group, whole files of a group, and the
// names of a group's files that match a pattern.
class KAVO_API Resource_Provider {
public:
    Resource_Provider() {}
    virtual ~Resource_Provider();

    // Fills the container with the whole file; an empty group names the file itself.
    virtual void load_raw_data_container(const std::string& filename, Raw_Data_Container& container,
                                         const std::string& resource_group) = 0;
    // Takes a filled container back; the base leaves the buffer with the container.
    virtual void unload_raw_data_container(Raw_Data_Container& container);
    // An empty directory is ignored; a stored directory always ends in a slash or a backslash.
    virtual void set_resource_group_directory(const std::string& resource_group, const std::string& directory);
    // A group without a directory gets an empty one.
    virtual const std::string& get_resource_group_directory(const std::string& resource_group);
    virtual void clear_resource_group_directory(const std::string& resource_group);
    // Appends the bare names of the group's files that match the pattern; returns how many.
    virtual unsigned int get_resource_group_file_names(std::vector<std::string>& names, const std::string& pattern,
                                                       const std::string& resource_group) = 0;

protected:
    typedef std::map<std::string, std::string, kavo_utility::fast_less_compare> Directory_Map;

    Directory_Map resource_group_directories_;
};

}

#endif
