/*
 * Drives the engine's resource group manager over five test Item managers that all log their calls
 * into one shared list, and checks the exact order of those calls. The fixture registers each
 * manager under an engine registration name. Its helpers write one-Item files into directory "g",
 * declare and initialise that group, and turn one load_next_resource call into a line of text. The
 * tests cover declaring, preparing, stepwise loading, unloading and destroying a group, a fan-out
 * stopped by a throwing manager, interrupted load cursors, and resources that share a name.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoerror.h>
#include <kavo/kavoresourcegroupmanager.h>

#include "resources_fixture.h"

namespace {

using kavo::Resource_Group_Manager;
using kavo_test::Item_Manager;
typedef std::vector<std::string> Lines;

// The engine's five registration names, each with an Item manager of its file pattern, and a group
// "g" on its own directory.
class Resource_Group_Test : public kavo_test::Resources_Fixture {
protected:
    // Each Item_Manager is named by its short kind and matches files ending in that kind, so a
    // ".figure" file reaches only the figure manager. The map finds a manager by its short kind,
    // while the group manager knows it only by its registration name.
    void SetUp() override
    {
        Resources_Fixture::SetUp();
        groups = Resource_Group_Manager::singleton();
        const char* kinds[][2] = {{"ImagesetManager", "imageset"}, {"FigureManager", "figure"},
                                  {"FontManagerManager", "font"},  {"SoundManager", "sound"},
                                  {"MusicManager", "music"}};
        for (const auto& kind : kinds) {
            owned.emplace_back(new Item_Manager(kind[1], std::string("*.") + kind[1], &log));
            managers[kind[1]] = owned.back().get();
            groups->register_resource_manager(kind[0], owned.back().get());
        }
    }

    void TearDown() override
    {
        owned.clear();
        Resources_Fixture::TearDown();
    }

    // The name inside the file, not the file name, is what the manager files the resource under.
    void write_item(const std::string& file, const std::string& name)
    {
        write_file("g/" + file, "<Item Name=\"" + name + "\"/>\n");
    }

    // The log is cleared after initialising, so later assertions see only the calls made
    // afterwards and none of the prepare lines.
    void declare_and_initialise()
    {
        groups->declare_resource_group("g", path("g"));
        groups->initialise_resource_group("g");
        log.clear();
    }

    // What one load_next_resource call answered and logged.
    std::string step()
    {
        // Only lines appended during this one call are attached, as in "true: figure load fa"; a
        // call that logs nothing gives plain "true" or "false".
        const size_t before = log.size();
        std::string result = groups->load_next_resource() ? "true" : "false";
        for (size_t i = before; i < log.size(); ++i)
            result += ": " + log[i];
        return result;
    }

    // Returns the message of an Error thrown by the call, or "no error" when the call returns
    // normally; any other exception type passes through to the test.
    template <typename Error>
    static std::string error_of(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    }

    // Shared by every Item_Manager, each of which appends lines such as "music prepare m1".
    Lines log;
    Resource_Group_Manager* groups = nullptr;
    std::map<std::string, Item_Manager*> managers;
    // Owns the managers; the group manager and the map hold only raw pointers into it.
    std::vector<std::unique_ptr<Item_Manager>> owned;
};

TEST_F(Resource_Group_Test, GroupsLoadAcrossManagersOneResourcePerCall)
{
    write_item("a.music", "m1");
    write_item("f1.figure", "fb");
    write_item("f2.figure", "fa");
    write_item("set.imageset", "img");
    // Neither the .txt file, which matches no manager's pattern, nor the directory named like a
    // font file yields a resource, so the count below is 4.
    write_file("g/notes.txt", "not a description");
    make_directory("g/dir.font");

    groups->declare_resource_group("g", path("g"));
    EXPECT_TRUE(groups->is_declared_resource_group("g"));
    groups->initialise_resource_group("g");
    // Prepare runs while the group is initialised, and within the figure manager it follows the
    // file names: f1 gives fb before f2 gives fa.
    EXPECT_EQ(log, (Lines{"music prepare m1", "figure prepare fb", "figure prepare fa", "imageset prepare img"}));
    EXPECT_EQ(groups->number_resource("g"), 4);

    log.clear();
    // Each call loads at most one resource, and here fa loads before fb, the reverse of their
    // prepare order. Calls that load nothing still answer true until the load is over; after that
    // every call answers false, as the last two steps show.
    groups->start_load_resources("g");
    const Lines expected = {"true: music load m1", "true", "true", "true: figure load fa", "true: figure load fb",
                            "true", "true: imageset load img", "true", "true", "false", "false"};
    Lines steps;
    for (size_t i = 0; i < expected.size(); ++i)
        steps.push_back(step());
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(managers["figure"]->is_loaded_resource("fa"));
}

TEST_F(Resource_Group_Test, UnloadAndDestroyVisitEveryResourceOfTheGroup)
{
    write_item("a.music", "m1");
    write_item("x.figure", "fig");
    declare_and_initialise();
    groups->load_resource_group("g");
    log.clear();

    groups->unload_resource_group("g");
    EXPECT_EQ(log, (Lines{"music unload m1", "figure unload fig"}));
    EXPECT_FALSE(managers["figure"]->is_loaded_resource("fig"));

    log.clear();
    // Destroy unprepares and then deletes each resource, one manager at a time. It leaves the
    // group declared with zero resources, and the deleted name can no longer be fetched.
    groups->destroy_resource_group("g");
    EXPECT_EQ(log, (Lines{"music unprepare m1", "music delete m1", "figure unprepare fig", "figure delete fig"}));
    EXPECT_EQ(groups->number_resource("g"), 0);
    EXPECT_TRUE(groups->is_declared_resource_group("g"));
    EXPECT_EQ(error_of<kavo::resource_error>([&] { managers["figure"]->get_resource("fig"); }),
              "fig resoucre is not exsit.");
}

TEST_F(Resource_Group_Test, AFanOutStopsAtTheFirstManagerThatThrows)
{
    groups->declare_resource_group("g", path("g"));
    // Undeclaring through one manager alone is enough for the group manager to report the whole
    // group as undeclared.
    managers["sound"]->undeclare_resource_group("g");
    EXPECT_FALSE(groups->is_declared_resource_group("g"));
    // Redeclaring throws from a manager that still holds g before the sound manager is reached, so
    // sound stays undeclared.
    EXPECT_EQ(error_of<kavo::resource_error>([&] { groups->declare_resource_group("g", path("g")); }),
              "g: Could not declare this resource group for exist. ");
    EXPECT_FALSE(managers["sound"]->is_declared_resource_group("g"));
    EXPECT_EQ(error_of<kavo::resource_error>([&] { groups->number_resource("h"); }), "h: is not declared.");
    // For a name that was never declared, both queries answer true, while number_resource throws.
    EXPECT_TRUE(groups->is_initialise_resource_group("h"));
    EXPECT_TRUE(groups->is_loaded_resource_group("h"));
}

TEST_F(Resource_Group_Test, AStaleOrUnsetCursorReportsNothingLeftToLoad)
{
    // Before any start_load_resources, the group manager answers false, whereas a single manager
    // that was never started throws.
    EXPECT_EQ(step(), "false");
    EXPECT_EQ(error_of<kavo::resource_error>([&] { managers["font"]->load_next_resource(); }),
              "current resource map is empty");

    write_item("a.music", "m1");
    write_item("b.music", "m2");
    write_item("c.sound", "s1");
    declare_and_initialise();

    struct Case {
        const char* name;
        std::function<void()> interrupt;
    };
    const Case cases[] = {
        {"destroyed", [&] { managers["music"]->destroy_resource_group("g"); }},
        {"undeclared", [&] { managers["music"]->undeclare_resource_group("g"); }},
    };
    // Each case starts the music manager alone on g and loads one of its two resources. Removing
    // the group midway makes the next call answer false instead of loading the second one.
    for (const Case& c : cases) {
        managers["music"]->initialise_resource_group("g");
        managers["music"]->start_load_resources("g");
        EXPECT_TRUE(managers["music"]->load_next_resource()) << c.name;
        c.interrupt();
        EXPECT_FALSE(managers["music"]->load_next_resource()) << c.name;
    }

    groups->start_load_resources("g");
    // Once MusicManager is unregistered, the started load answers false at once and again on the
    // next call, so the sound resource is not loaded either.
    groups->unregister_resource_manager("MusicManager");
    EXPECT_EQ(step(), "false");
    EXPECT_EQ(step(), "false");

    // A manager registered over the current one was never started on the group: the load ends as
    // if the current one had been unregistered, instead of asking the newcomer's own cursor.
    Item_Manager newcomer("music", "*.music", &log);
    newcomer.start_load_resources("other");
    groups->start_load_resources("g");
    groups->register_resource_manager("SoundManager", &newcomer);
    EXPECT_EQ(step(), "false");
    groups->register_resource_manager("SoundManager", managers["sound"]);
    groups->start_load_resources("g");
    // Registering the manager already registered under that name does not end the load, so the
    // next call still loads s1.
    groups->register_resource_manager("SoundManager", managers["sound"]);
    EXPECT_EQ(step(), "true: sound load s1");
}

TEST_F(Resource_Group_Test, ResourcesAreFiledUnderTheNameInsideTheirFile)
{
    write_item("first.sound", "same");
    write_item("second.sound", "same");
    declare_and_initialise();
    Item_Manager& sounds = *managers["sound"];
    EXPECT_EQ(sounds.number_resource("g"), 1);
    // The first is retired, alive until the group is destroyed.
    EXPECT_EQ(sounds.live_items().size(), 2u);
    EXPECT_EQ(sounds.get_resource("same")->get_name(), "same");

    // g has to be undeclared before it can be declared again, and the resource stays fetchable by
    // name after that.
    groups->undeclare_resource_group("g");
    EXPECT_EQ(sounds.get_resource("same")->get_name(), "same");

    // A font file with no Item element makes the font manager's initialise throw, with a message
    // naming the file and the group.
    write_file("g/empty.font", "<Other/>\n");
    groups->declare_resource_group("g", path("g"));
    EXPECT_EQ(error_of<kavo::resource_error>([&] { managers["font"]->initialise_resource_group("g"); }),
              "empty.font g create_resource_impl is file failed. ");
}


// The later file wins. The resource it replaces, unloaded first when it was loaded, is retired: alive
// for whatever still points at it, until its group is destroyed. The same name in another group
// replaces only the entry by name.
TEST_F(Resource_Group_Test, AResourceReplacedUnderItsNameIsRetiredUntilItsGroupIsDestroyed)
{
    write_item("first.sound", "same");
    write_item("second.sound", "same");
    declare_and_initialise();
    Item_Manager& sounds = *managers["sound"];
    sounds.load_resource_group("g");
    kavo::Resource* loaded = sounds.get_resource("same");
    log.clear();
    // The loaded resource is unloaded first; then both files are prepared again, each new prepare
    // coming after an unprepare.
    sounds.initialise_resource_group("g");
    EXPECT_EQ(log, (Lines{"sound unload same", "sound unprepare same", "sound prepare same", "sound unprepare same",
                          "sound prepare same"}));
    // Two items from the first initialise plus two from this one make 4 live items under one entry
    // by name. The item held as loaded is among them and is no longer loaded.
    EXPECT_EQ(sounds.live_items().size(), 4u);
    EXPECT_EQ(sounds.number_resource("g"), 1);
    EXPECT_TRUE(sounds.live_items().count(static_cast<kavo_test::Item*>(loaded)));
    EXPECT_FALSE(loaded->is_loaded());
    kavo::Resource* in_g = sounds.get_resource("same");
    EXPECT_NE(in_g, loaded);

    write_file("h/third.sound", "<Item Name=\"same\"/>\n");
    groups->declare_resource_group("h", path("h"));
    groups->initialise_resource_group("h");
    // Group h adds a fifth item and takes over the name.
    EXPECT_EQ(sounds.live_items().size(), 5u);
    kavo::Resource* in_h = sounds.get_resource("same");
    EXPECT_NE(in_h, in_g);
    log.clear();
    // Destroying g deletes all four items it created, retired or current, leaving only h's item,
    // which still answers to the name.
    groups->destroy_resource_group("g");
    EXPECT_EQ(log, (Lines{"sound unprepare same", "sound delete same", "sound delete same", "sound delete same",
                          "sound delete same"}));
    EXPECT_EQ(sounds.live_items().size(), 1u);
    EXPECT_EQ(sounds.get_resource("same"), in_h);
}

}
