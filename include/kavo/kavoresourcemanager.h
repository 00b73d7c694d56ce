#ifndef KAVO_RESOURCE_MANAGER_H
#define KAVO_RESOURCE_MANAGER_H

#include <map>
#include <string>
#include <vector>

#include <kavo/kavoprerequisites.h>
#include <kavo/kavoutility.h>

namespace kavo {

class Resource;

// Keeps the resource groups declared to it, creates one resource from every file of a group that
// matches its pattern, files them by name and loads them, also one at a time. It deletes resources
// when a group is destroyed. One that a file of its group replaces under its name (a later file, or
// the group initialised again) is unloaded and retired: it stays alive, for whatever still points at
// it, until its group is destroyed.
class KAVO_API Resource_Manager {
public:
    Resource_Manager();
    // Unloads every resource and deletes none.
    virtual ~Resource_Manager();
    // A copy would share the resources it deletes.
    Resource_Manager(const Resource_Manager&) = delete;
    Resource_Manager& operator=(const Resource_Manager&) = delete;

    virtual void declare_resource_group(const std::string& group);
    // The group's resources stay filed by name, neither unloaded nor deleted; its retired ones go
    // with the group declared again and destroyed.
    virtual void undeclare_resource_group(const std::string& group);
    virtual void initialise_resource_group(const std::string& group);
    // Unprepares and deletes the group's resources, the retired ones too; the group stays declared.
    virtual void destroy_resource_group(const std::string& group);
    virtual void load_resource_group(const std::string& group);
    virtual void unload_resource_group(const std::string& group);
    // Declares the group (empty) when it is not declared.
    virtual void start_load_resources(const std::string& group);
    // Loads the next resource of the started group: false once none is left, or when the group was
    // undeclared or destroyed since the start.
    virtual bool load_next_resource();
    virtual bool is_declared_resource_group(const std::string& group);
    virtual bool is_initialise_resource_group(const std::string& group);
    virtual bool is_loaded_resource_group(const std::string& group);
    virtual int number_resource(const std::string& group);
    virtual Resource* create_resource(const std::string& name, const std::string& group);
    virtual Resource* get_resource(const std::string& name);
    virtual bool is_loaded_resource(const std::string& name);
    virtual void load_resource(const std::string& name);
    virtual void unload_resource(const std::string& name);
    virtual void unload_all_resource();
    // Destroys every declared group's resources; the groups stay declared.
    virtual void destroy_all_resource();

protected:
    typedef std::map<std::string, Resource*, kavo_utility::fast_less_compare> Resource_Map;
    typedef std::map<std::string, Resource_Map, kavo_utility::fast_less_compare> Group_Map;

    // Builds one resource from the file of the group; null when the file gave none.
    virtual Resource* create_resource_impl(const std::string& name, const std::string& group) = 0;

    std::string resource_type_;
    std::string file_pattern_;
    std::string loading_group_;
    // Set by start_load_resources; stays true while loading_map_ is null after its table went away.
    bool loading_started_;
    Resource_Map* loading_map_;
    Resource_Map::iterator loading_position_;
    Resource_Map resources_;
    Group_Map groups_;

private:
    typedef std::map<std::string, std::vector<Resource*>, kavo_utility::fast_less_compare> Retired_Map;

    Resource_Map& declared_group(const std::string& group);
    // Unloads and unprepares the resource and keeps it with its group.
    void retire(Resource* resource, const std::string& group);
    void destroy_resources(const std::string& group, Resource_Map& group_resources);

    Retired_Map retired_;
};

}

#endif
