/*
 * Keeps named groups of resources, each a name-to-resource table, plus one flat table by name
 * across all groups that the single-resource calls use. A group must be declared before it is
 * initialised. Initialising asks the root's resource provider for the group's file names, builds
 * each resource through create_resource_impl and prepares it. Loading goes step by step:
 * start_load_resources fixes a group and a position, and each load_next_resource loads one entry,
 * while load_resource_group runs that to the end. Replaced resources are kept per group and are
 * deleted only when their group is destroyed.
 */
#include <kavo/kavoresourcemanager.h>

#include <utility>
#include <vector>

#include <kavo/kavoerror.h>
#include <kavo/kavoresource.h>
#include <kavo/kavoresourceprovider.h>
#include <kavo/kavoroot.h>

namespace kavo {

// No loading run is open at first, so load_next_resource throws until start_load_resources has
// been called.
Resource_Manager::Resource_Manager() : loading_started_(false), loading_map_(nullptr) {}

// Resources are only unloaded here; the deletes happen in destroy_resource_group and
// destroy_all_resource.
Resource_Manager::~Resource_Manager() { unload_all_resource(); }

// Shared lookup for calls that need a declared group: an undeclared name throws instead of
// creating an empty table.
Resource_Manager::Resource_Map& Resource_Manager::declared_group(const std::string& group)
{
    const auto found = groups_.find(group);
    if (found == groups_.end())
        throw resource_error(group + ": is not declared.", __LINE__, __FILE__);
    return found->second;
}

void Resource_Manager::declare_resource_group(const std::string& group)
{
    // Declaring a name twice throws, so an existing group's table is never reset.
    if (groups_.count(group))
        throw resource_error(group + ": Could not declare this resource group for exist. ", __LINE__, __FILE__);
    // Default-constructs the empty table for the new group.
    groups_[group];
}

void Resource_Manager::undeclare_resource_group(const std::string& group)
{
    const auto found = groups_.find(group);
    if (found == groups_.end())
        return;
    // A loading run over this group would otherwise keep stepping through an erased table; with
    // the pointer cleared, load_next_resource returns false.
    if (&found->second == loading_map_)
        loading_map_ = nullptr;
    groups_.erase(found);
}

void Resource_Manager::initialise_resource_group(const std::string& group)
{
    Resource_Map& group_resources = declared_group(group);
    std::vector<std::string> names;
    // The provider fills names from file_pattern_ and the group; an empty list leaves the group
    // unchanged.
    Root::singleton()->resource_provider()->get_resource_group_file_names(names, file_pattern_, group);
    for (const std::string& name : names) {
        Resource* resource = create_resource(name, group);
        // A name the group already holds, from an earlier file or an earlier initialise, is
        // replaced; the same name in another group stays in that group's table.
        Resource*& entry = group_resources[resource->get_name()];
        if (entry)
            retire(entry, group);
        entry = resource;
        resources_[resource->get_name()] = resource;
        resource->prepare();
    }
}

// Keeps a replaced resource alive in its group's retired list, so pointers handed out earlier stay
// valid until the group is destroyed. It is unloaded first if it is loaded, then unprepared.
void Resource_Manager::retire(Resource* resource, const std::string& group)
{
    retired_[group].push_back(resource);
    if (resource->is_loaded())
        resource->unload();
    resource->unprepare();
}

// Entries leave both tables before their resource is deleted, so neither ever holds a deleted one.
void Resource_Manager::destroy_resources(const std::string& group, Resource_Map& group_resources)
{
    if (&group_resources == loading_map_)
        loading_map_ = nullptr;
    while (!group_resources.empty()) {
        const auto first = group_resources.begin();
        Resource* resource = first->second;
        resource->unprepare();
        const auto filed = resources_.find(first->first);
        // The flat table may hold a same-named resource from another group, so only an entry that
        // is this very resource is removed.
        if (filed != resources_.end() && filed->second == resource)
            resources_.erase(filed);
        group_resources.erase(first);
        delete resource;
    }
    const auto retired = retired_.find(group);
    if (retired == retired_.end())
        return;
    // The list is moved out and its entry erased before the deletes, so retired_ holds no deleted
    // pointers while they run.
    const std::vector<Resource*> resources = std::move(retired->second);
    retired_.erase(retired);
    for (Resource* resource : resources)
        delete resource;
}

void Resource_Manager::destroy_resource_group(const std::string& group)
{
    destroy_resources(group, declared_group(group));
}

void Resource_Manager::load_resource_group(const std::string& group)
{
    start_load_resources(group);
    // Each step loads one resource, and the empty body repeats until the table ends or the run is
    // cleared.
    while (load_next_resource()) {
    }
}

void Resource_Manager::unload_resource_group(const std::string& group)
{
    for (const auto& entry : declared_group(group))
        entry.second->unload();
}

void Resource_Manager::start_load_resources(const std::string& group)
{
    loading_group_ = group;
    // groups_[group] creates an empty table for an undeclared name, so starting a load on it
    // registers the group instead of throwing.
    loading_map_ = &groups_[group];
    loading_position_ = loading_map_->begin();
    loading_started_ = true;
}

bool Resource_Manager::load_next_resource()
{
    // A call before any start_load_resources throws; once a run reaches its end, later calls keep
    // returning false.
    if (!loading_started_)
        throw resource_error("current resource map is empty", __LINE__, __FILE__);
    if (!loading_map_ || loading_position_ == loading_map_->end())
        return false;
    // The position moves on before load() runs, so if load throws, the next call continues with
    // the following entry.
    Resource* resource = (loading_position_++)->second;
    resource->load();
    return true;
}

bool Resource_Manager::is_declared_resource_group(const std::string& group) { return groups_.count(group) != 0; }

bool Resource_Manager::is_initialise_resource_group(const std::string&) { return true; }

bool Resource_Manager::is_loaded_resource_group(const std::string&) { return true; }

// Counts only the group's current table, not its retired resources.
int Resource_Manager::number_resource(const std::string& group) { return int(declared_group(group).size()); }

Resource* Resource_Manager::create_resource(const std::string& name, const std::string& group)
{
    Resource* resource = create_resource_impl(name, group);
    // A null from create_resource_impl throws, so callers never receive null.
    if (!resource)
        throw resource_error(name + " " + group + " create_resource_impl is file failed. ", __LINE__, __FILE__);
    return resource;
}

Resource* Resource_Manager::get_resource(const std::string& name)
{
    const auto found = resources_.find(name);
    if (found == resources_.end())
        throw resource_error(name + " resoucre is not exsit.", __LINE__, __FILE__);
    return found->second;
}

bool Resource_Manager::is_loaded_resource(const std::string& name)
{
    const auto found = resources_.find(name);
    // An unknown name reads as not loaded rather than throwing.
    return found != resources_.end() && found->second->is_loaded();
}

void Resource_Manager::load_resource(const std::string& name)
{
    const auto found = resources_.find(name);
    // An unknown name is ignored here, unlike get_resource, which throws.
    if (found != resources_.end())
        found->second->load();
}

void Resource_Manager::unload_resource(const std::string& name)
{
    const auto found = resources_.find(name);
    if (found != resources_.end())
        found->second->unload();
}

void Resource_Manager::unload_all_resource()
{
    for (const auto& entry : resources_)
        entry.second->unload();
}

void Resource_Manager::destroy_all_resource()
{
    // Every group stays declared but empty afterwards, and each group's retired list is deleted
    // along with it.
    for (auto& group : groups_)
        destroy_resources(group.first, group.second);
}

}
