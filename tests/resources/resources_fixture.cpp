/*
 * Builds the resource tests' environment: a root read from a configuration path, with its render
 * system swapped for a recording one. It adds a provider that counts raw data loads and unloads,
 * and a minimal resource type whose manager logs every lifecycle call into a shared vector. Each
 * Item adds itself to its manager's live set and removes itself on deletion, which is how the
 * manager finds items still alive at its own destruction.
 */
#include "resources_fixture.h"

#include <filesystem>

#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlhandler.h>
#include <kavo/kavoxmlparser.h>
#include <kavo_platform/testing.h>

#include "support/root_fixture.h"

namespace kavo_test {

void Resources_Fixture::SetUp()
{
    kavo_platform::test::reset_all();
    kavo_platform::test::use_manual_clock(1000);
    // The root creates its own render system; deleting it and installing the test one right after
    // leaves the root with only the recording one.
    root = new kavo::Root(path("kavo.cfg"));
    delete root->render_system();
    render = new Test_Render_System;
    root->set_render_system(render);
}

void Resources_Fixture::TearDown()
{
    delete_root(root);
}

void Resources_Fixture::make_directory(const std::string& name) const
{
    std::filesystem::create_directories(path(name));
}

void Counting_Provider::load_raw_data_container(const std::string& filename, kavo::Raw_Data_Container& container,
                                                const std::string& resource_group)
{
    Default_Resource_Provider::load_raw_data_container(filename, container, resource_group);
    // Only the most recent container is kept, so the check in unload assumes one load outstanding
    // at a time.
    ++loads;
    lent = &container;
}

void Counting_Provider::unload_raw_data_container(kavo::Raw_Data_Container& container)
{
    EXPECT_EQ(&container, lent);
    ++unloads;
    Default_Resource_Provider::unload_raw_data_container(container);
}

Item::Item(const std::string& name, const std::string& type, std::vector<std::string>* log, std::set<Item*>* live)
    : type_(type), log_(log), live_(live)
{
    name_ = name;
    live_->insert(this);
}

Item::~Item()
{
    log_->push_back(type_ + " delete " + name_);
    live_->erase(this);
}

void Item::load()
{
    log_->push_back(type_ + " load " + name_);
    load_state_ = loaded;
}

void Item::unload()
{
    log_->push_back(type_ + " unload " + name_);
    load_state_ = unloaded;
}

namespace {

class Item_Handler : public kavo::Xml_Handler {
public:
    void element_start(const std::string& element, const kavo::Xml_Attributes& attributes) override
    {
        if (element == "Item")
            name = attributes.value("Name");
    }

    std::string name;
};

}

Item_Manager::Item_Manager(const std::string& type, const std::string& pattern, std::vector<std::string>* log)
    : log_(log)
{
    resource_type_ = type;
    file_pattern_ = pattern;
}

Item_Manager::~Item_Manager()
{
    destroy_all_resource();
    // Deleting an item erases it from live_ in its destructor, so taking begin() each time walks
    // the set until it is empty.
    resources_.clear();
    while (!live_.empty())
        delete *live_.begin();
}

kavo::Resource* Item_Manager::create_resource_impl(const std::string& name, const std::string& group)
{
    Item_Handler handler;
    kavo::Root::singleton()->xml_parser()->parse_file(handler, name, group);
    // The item's name comes from the Name attribute inside the file, not from the file name.
    if (handler.name.empty())
        return nullptr;
    return new Item(handler.name, resource_type_, log_, &live_);
}

}
