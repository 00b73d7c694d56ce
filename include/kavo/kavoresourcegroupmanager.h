#ifndef KAVO_RESOURCE_GROUP_MANAGER_H
#define KAVO_RESOURCE_GROUP_MANAGER_H

#include <map>
#include <string>

#include <kavo/kavoprerequisites.h>
#include <kavo/kavosingleton.h>
#include <kavo/kavoutility.h>

namespace kavo {

class Resource_Manager;
class Resource_Group_Manager;

extern template class KAVO_API Singleton<Resource_Group_Manager>;

// Hands every group operation to all registered resource managers, in fast_less_compare order of
// their registration names, and loads a group across them one resource per call.
class KAVO_API Resource_Group_Manager : public Singleton<Resource_Group_Manager> {
public:
    Resource_Group_Manager();
    // Deletes no manager: Root owns them.
    ~Resource_Group_Manager();

    static Resource_Group_Manager* singleton();

    // A name already registered gets the new manager.
    void register_resource_manager(const std::string& name, Resource_Manager* manager);
    void unregister_resource_manager(const std::string& name);

    // Records the directory with Root's resource provider, then declares the group to every manager.
    void declare_resource_group(const std::string& group, const std::string& directory);
    void undeclare_resource_group(const std::string& group);
    void initialise_resource_group(const std::string& group);
    void destroy_resource_group(const std::string& group);
    void load_resource_group(const std::string& group);
    void unload_resource_group(const std::string& group);
    void start_load_resources(const std::string& group);
    // Loads at most one resource. True while loading goes on, also for a call that only moves to the
    // next manager; false once every manager is done, before any start, or once the current manager
    // was unregistered or replaced.
    bool load_next_resource();
    bool is_declared_resource_group(const std::string& group);
    bool is_initialise_resource_group(const std::string& group);
    bool is_loaded_resource_group(const std::string& group);
    int number_resource(const std::string& group);

private:
    typedef std::map<std::string, Resource_Manager*, kavo_utility::fast_less_compare> Manager_Map;
    typedef bool (Resource_Manager::*Group_Query)(const std::string&);
    typedef void (Resource_Manager::*Group_Operation)(const std::string&);

    void for_each_manager(Group_Operation operation, const std::string& group);
    bool all_managers(Group_Query query, const std::string& group);

    std::string current_group_;
    Manager_Map managers_;
    // managers_.end() when no load is under way.
    Manager_Map::iterator current_manager_;
};

}

#endif
