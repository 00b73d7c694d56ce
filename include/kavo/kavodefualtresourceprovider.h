#ifndef KAVO_DEFUALT_RESOURCE_PROVIDER_H
#define KAVO_DEFUALT_RESOURCE_PROVIDER_H

#include <string>
#include <vector>

#include <kavo/kavoprerequisites.h>
#include <kavo/kavoresourceprovider.h>

namespace kavo {

// Reads whole files with stdio and lists a group's files with the C runtime's wildcard search. Root
// installs one; a host may make another to install again after its own.
class KAVO_API Default_Resource_Provider : public Resource_Provider {
public:
    Default_Resource_Provider() {}
    ~Default_Resource_Provider() override;

    // Only a regular file is read; anything else counts as missing.
    void load_raw_data_container(const std::string& filename, Raw_Data_Container& container,
                                 const std::string& resource_group) override;
    void unload_raw_data_container(Raw_Data_Container& container) override;
    // Subdirectories are skipped; a group without a directory is searched in "./".
    unsigned int get_resource_group_file_names(std::vector<std::string>& names, const std::string& pattern,
                                               const std::string& resource_group) override;

private:
    std::string get_final_filename(const std::string& filename, const std::string& resource_group);
};

}

#endif
