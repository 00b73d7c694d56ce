/*
 * Sends resource-group requests to every registered Resource_Manager and runs a group load one
 * step at a time. start_load_resources points current_manager_ at the first manager. Each
 * load_next_resource call then loads from that manager or moves on to the next one. Registering a
 * different manager under the current name, or unregistering the current one, ends that load.
 */
#include <kavo/kavoresourcegroupmanager.h>

#include <kavo/kavoresourcemanager.h>
#include <kavo/kavoresourceprovider.h>
#include <kavo/kavoroot.h>

namespace kavo {

template class Singleton<Resource_Group_Manager>;

// current_manager_ at end means no load is running.
Resource_Group_Manager::Resource_Group_Manager() : current_manager_(managers_.end()) {}

Resource_Group_Manager::~Resource_Group_Manager() {}

Resource_Group_Manager* Resource_Group_Manager::singleton() { return singleton_; }

void Resource_Group_Manager::register_resource_manager(const std::string& name, Resource_Manager* manager)
{
    // The new manager was never started on the group being loaded.
    if (current_manager_ != managers_.end() && current_manager_->first == name && current_manager_->second != manager)
        current_manager_ = managers_.end();
    managers_[name] = manager;
}

void Resource_Group_Manager::unregister_resource_manager(const std::string& name)
{
    const auto found = managers_.find(name);
    if (found == managers_.end())
        return;
    if (found == current_manager_)
        current_manager_ = managers_.end();
    managers_.erase(found);
}

void Resource_Group_Manager::for_each_manager(Group_Operation operation, const std::string& group)
{
    for (const auto& entry : managers_)
        (entry.second->*operation)(group);
}

// Every manager is asked, also after one has answered false.
bool Resource_Group_Manager::all_managers(Group_Query query, const std::string& group)
{
    // With no managers the answer is true.
    bool all = true;
    for (const auto& entry : managers_)
        all = (entry.second->*query)(group) && all;
    return all;
}

void Resource_Group_Manager::declare_resource_group(const std::string& group, const std::string& directory)
{
    // The provider learns the directory before any manager hears of the group.
    Root::singleton()->resource_provider()->set_resource_group_directory(group, directory);
    for_each_manager(&Resource_Manager::declare_resource_group, group);
}

void Resource_Group_Manager::undeclare_resource_group(const std::string& group)
{
    for_each_manager(&Resource_Manager::undeclare_resource_group, group);
}

void Resource_Group_Manager::initialise_resource_group(const std::string& group)
{
    for_each_manager(&Resource_Manager::initialise_resource_group, group);
}

void Resource_Group_Manager::destroy_resource_group(const std::string& group)
{
    for_each_manager(&Resource_Manager::destroy_resource_group, group);
}

void Resource_Group_Manager::load_resource_group(const std::string& group)
{
    start_load_resources(group);
    // Runs the stepwise load to its end; each step returns true until no manager is left.
    while (load_next_resource()) {
    }
}

void Resource_Group_Manager::unload_resource_group(const std::string& group)
{
    for_each_manager(&Resource_Manager::unload_resource_group, group);
}

void Resource_Group_Manager::start_load_resources(const std::string& group)
{
    current_group_ = group;
    current_manager_ = managers_.begin();
    if (current_manager_ != managers_.end())
        current_manager_->second->start_load_resources(group);
}

bool Resource_Group_Manager::load_next_resource()
{
    if (current_manager_ == managers_.end())
        return false;
    if (current_manager_->second->load_next_resource())
        return true;
    // When the current manager has nothing left, the next one is started and this step still
    // returns true. With managers A and B, the call after B runs out returns true once more, and
    // only the call after that returns false.
    if (++current_manager_ != managers_.end())
        current_manager_->second->start_load_resources(current_group_);
    return true;
}

bool Resource_Group_Manager::is_declared_resource_group(const std::string& group)
{
    return all_managers(&Resource_Manager::is_declared_resource_group, group);
}

bool Resource_Group_Manager::is_initialise_resource_group(const std::string& group)
{
    return all_managers(&Resource_Manager::is_initialise_resource_group, group);
}

bool Resource_Group_Manager::is_loaded_resource_group(const std::string& group)
{
    return all_managers(&Resource_Manager::is_loaded_resource_group, group);
}

int Resource_Group_Manager::number_resource(const std::string& group)
{
    // Sums every manager's count, giving 0 with no managers.
    int total = 0;
    for (const auto& entry : managers_)
        total += entry.second->number_resource(group);
    return total;
}

}
