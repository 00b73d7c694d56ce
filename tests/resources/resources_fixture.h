#ifndef KAVO_TESTS_RESOURCES_RESOURCES_FIXTURE_H
#define KAVO_TESTS_RESOURCES_RESOURCES_FIXTURE_H

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavodefualtresourceprovider.h>
#include <kavo/kavorawdatacontainer.h>
#include <kavo/kavoresource.h>
#include <kavo/kavoresourcemanager.h>
#include <kavo/kavoroot.h>

#include "support/group_files.h"
#include "support/test_render_system.h"

namespace kavo_test {

// A real root object on the headless platform, its configuration file and assets in a fresh
// temporary directory, and a recording render system.
class Resources_Fixture : public ::testing::Test, protected Group_Files {
protected:
    Resources_Fixture() : Group_Files("resources") {}

    void SetUp() override;
    void TearDown() override;

    void make_directory(const std::string& name) const;

    kavo::Root* root = nullptr;
    Test_Render_System* render = nullptr;
};

// The file provider, counting what it hands out and checking that the same container comes back.
class Counting_Provider : public kavo::Default_Resource_Provider {
public:
    void load_raw_data_container(const std::string& filename, kavo::Raw_Data_Container& container,
                                 const std::string& resource_group) override;
    void unload_raw_data_container(kavo::Raw_Data_Container& container) override;

    int loads = 0;
    int unloads = 0;
    const kavo::Raw_Data_Container* lent = nullptr;
};

// A resource built from a description file "<Item Name="..."/>"; every lifecycle call is logged.
class Item : public kavo::Resource {
public:
    Item(const std::string& name, const std::string& type, std::vector<std::string>* log, std::set<Item*>* live);
    ~Item() override;

    void prepare() override { log_->push_back(type_ + " prepare " + name_); }
    void unprepare() override { log_->push_back(type_ + " unprepare " + name_); }
    void load() override;
    void unload() override;

private:
    std::string type_;
    std::vector<std::string>* log_;
    std::set<Item*>* live_;
};

// A manager of one type of Item, reading its files through the installed XML parser like the
// engine's managers. A file without an Item element gives no resource.
class Item_Manager : public kavo::Resource_Manager {
public:
    Item_Manager(const std::string& type, const std::string& pattern, std::vector<std::string>* log);
    // Deletes also the items that the manager itself left alive (those of undeclared groups).
    ~Item_Manager() override;

    const std::set<Item*>& live_items() const { return live_; }

protected:
    kavo::Resource* create_resource_impl(const std::string& name, const std::string& group) override;

private:
    std::vector<std::string>* log_;
    std::set<Item*> live_;
};

}

#endif
