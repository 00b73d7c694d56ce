/*
 * Tests the tree shared by nodes and layers and the teardown of layers through their scene.
 * Logging_Entity and Logging_Layer append to one vector owned by the test, so each test compares
 * the whole order of draw, update and input calls at once. Children are counted, indexed and
 * looked up through a name index, while drawing and input follow add order. Reaper_Layer and
 * Reaper_Scene give layers destructors that destroy another layer by name. Each reaping case is
 * torn down both directly and from inside a button's callback.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <kavo/kavobutton.h>
#include <kavo/kavodefaultlayer.h>
#include <kavo/kavoentity.h>
#include <kavo/kavoerror.h>
#include <kavo/kavoscene.h>

#include "scene/scene_fixture.h"
#include "support/error_text.h"

namespace kavo_test {
namespace {

using kavo::Entity;
using kavo::Layer;
using kavo::Node;
using kavo::Point;

// Used with a lambda throughout to compare the message a call fails with as one string.
constexpr auto error_of = &kavo_test::error_text<kavo::scene_error>;

// An entity that logs its name when drawn or updated.
class Logging_Entity : public Entity {
public:
    // The scene is null and the type is "Log". The log is not owned and must outlive the entity.
    Logging_Entity(const std::string& name, std::vector<std::string>* log) : Entity(name, "Log", nullptr), log(log) {}
    // Neither override calls the base, so each call leaves exactly one log line.
    void draw() override { log->push_back("draw " + get_name()); }
    void update(float) override { log->push_back("update " + get_name()); }

    std::vector<std::string>* log;
};

// A layer that logs the input and drawing it gets, then routes as a layer does.
class Logging_Layer : public kavo::Default_Layer {
public:
    // The scene may be null, as in the tests that build layers on the stack.
    Logging_Layer(const std::string& name, kavo::Scene* scene, std::vector<std::string>* log)
        : Default_Layer(name, scene), log(log)
    {
    }
    void draw() override
    {
        // Logging only while visible lets a test tell a hidden layer whose draw was still called
        // from one that was drawn. The base call then walks children and entities as usual.
        if (visible())
            log->push_back("draw " + get_name());
        Default_Layer::draw();
    }
    void on_mouse_down(const Point& p, kavo::Mouse_ButtonID b) override
    {
        // The log line comes before the hook and the hook before routing to children, so a hook
        // that deletes layers runs while the parent's walk over its children is still under way.
        log->push_back("down " + get_name());
        if (on_down)
            on_down();
        Default_Layer::on_mouse_down(p, b);
    }
    void on_key_char(char c) override
    {
        log->push_back(std::string("char ") + c + " " + get_name());
        // Logs with the character first, so 'k' on layer "a" reads "char k a".
        Default_Layer::on_key_char(c);
    }

    std::vector<std::string>* log;
    // Empty by default; an empty std::function is skipped by the check in on_mouse_down.
    std::function<void()> on_down;
};

TEST(Node, children_are_counted_found_and_removed_by_name_order_but_kept_in_add_order)
{
    Node parent("root"), b("b"), a("a"), c("c");
    for (Node* child : {&b, &a, &c})
        parent.add_child(child);
    EXPECT_EQ(3, parent.num_children());
    // Indices follow name order a, b, c, not add order b, a, c, so index 0 is a and index 2 is c.
    EXPECT_EQ(&a, parent.get_child(0));
    EXPECT_EQ(&c, parent.get_child(2));
    // An index out of range gives null from get_child, while remove_child with the same index
    // throws.
    EXPECT_EQ(nullptr, parent.get_child(3));
    EXPECT_EQ(nullptr, parent.get_child(-1));
    EXPECT_EQ(&b, parent.get_child("b"));
    EXPECT_EQ("child index out of bounds.", error_of([&] { parent.remove_child(3); }));
    EXPECT_EQ("child index out of bounds.", error_of([&] { parent.remove_child(-1); }));
    // Lookup by a missing name throws, unlike lookup by a bad index.
    EXPECT_EQ("x does not exist.", error_of([&] { parent.get_child("x"); }));
    EXPECT_EQ("x does not exist.", error_of([&] { parent.remove_child("x"); }));

    // Index 1 in name order is b. Removing it also clears b's parent link.
    EXPECT_EQ(&b, parent.remove_child(1));
    EXPECT_EQ(nullptr, b.get_parent());
    EXPECT_EQ(&a, parent.remove_child("a"));
    EXPECT_EQ(&c, parent.remove_child(&c));
    EXPECT_EQ(0, parent.num_children());
    // A null pointer is not an error; it is handed back as null.
    EXPECT_EQ(nullptr, parent.remove_child(static_cast<Node*>(nullptr)));
}

TEST(Node, a_child_under_a_parent_is_refused_naming_its_current_parent)
{
    Node root("root"), other("other"), b("b");
    root.add_child(&b);
    // The refusal leaves b under root, so b must be removed from root before another parent takes
    // it.
    EXPECT_EQ("b already was a child of root", error_of([&] { other.add_child(&b); }));
    EXPECT_EQ(1, root.num_children());
    root.remove_child(&b);
    other.add_child(&b);
    EXPECT_EQ(&other, b.get_parent());
}

TEST(Node, a_node_is_refused_under_itself_or_under_one_of_its_descendants)
{
    Layer root("root", "Default_Layer", nullptr), middle("middle", "Default_Layer", nullptr),
        leaf("leaf", "Default_Layer", nullptr);
    root.add_child(&middle);
    middle.add_child(&leaf);
    // Each row tries to put root under a layer on its own chain, including root itself.
    const struct {
        const char* name;
        Layer* parent;
        const char* message;
    } loops[] = {
        {"under_itself", &root, "root would be its own ancestor under root"},
        {"under_its_child", &middle, "root would be its own ancestor under middle"},
        {"under_its_grandchild", &leaf, "root would be its own ancestor under leaf"},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.name);
        // The message names the layer that would become an ancestor and the layer it was offered
        // to.
        EXPECT_EQ(loop.message, error_of([&] { loop.parent->add_child(&root); }));
        EXPECT_EQ(nullptr, root.get_parent());
        EXPECT_EQ(1, root.num_children());
        EXPECT_EQ(1, middle.num_children());
        EXPECT_EQ(0, leaf.num_children());
        // Walking up the parents from leaf and drawing down from root both end only if the refused
        // call linked no loop.
        EXPECT_EQ(0, leaf.get_absolute_position().x);
        root.draw();
    }
}

// Looked up by name, only the first is seen; removed by pointer or all at once, both go.
TEST(Node, a_second_child_under_a_taken_name_is_seen_only_by_the_add_order)
{
    std::vector<std::string> log;
    Layer parent("p", "Default_Layer", nullptr);
    Logging_Layer first("twin", nullptr, &log), second("twin", nullptr, &log);
    parent.add_child(&first);
    parent.add_child(&second);
    // The count goes by the name index, so the second "twin" is not counted even though it was
    // linked.
    EXPECT_EQ(1, parent.num_children());
    EXPECT_EQ(&first, parent.get_child("twin"));
    // The second twin still gets its parent set, and it is reached in add order.
    EXPECT_EQ(&parent, second.get_parent());
    parent.draw();
    // Both twins are drawn, one line each, although only one is counted.
    EXPECT_EQ((std::vector<std::string>{"draw twin", "draw twin"}), log);

    // Removal by pointer finds the unindexed twin and leaves the first filed under "twin".
    EXPECT_EQ(&second, parent.remove_child(&second));
    EXPECT_EQ(nullptr, second.get_parent());
    EXPECT_EQ(&first, parent.get_child("twin"));
    parent.add_child(&second);
    // Removing all children clears the parent of both twins, the unindexed one included.
    parent.remove_all_children();
    EXPECT_EQ(nullptr, first.get_parent());
    EXPECT_EQ(nullptr, second.get_parent());
    log.clear();
    parent.draw();
    EXPECT_TRUE(log.empty());
}

TEST(Node, a_renamed_child_stays_filed_under_its_old_name_until_removed_by_pointer)
{
    Node parent("p"), child("old");
    parent.add_child(&child);
    // Renaming does not refile the child, so lookups use the name it had when it was added.
    child.set_name("new");
    EXPECT_EQ("new does not exist.", error_of([&] { parent.get_child("new"); }));
    EXPECT_EQ(&child, parent.get_child("old"));
    // Removal by pointer still works on the stale entry and leaves the parent empty.
    EXPECT_EQ(&child, parent.remove_child(&child));
    EXPECT_EQ(0, parent.num_children());
    EXPECT_EQ(nullptr, child.get_parent());
}

TEST(Node, positions_add_up_through_the_parents)
{
    Layer root("root", "Default_Layer", nullptr), middle("m", "Default_Layer", nullptr), leaf("l", "Default_Layer", nullptr);
    root.set_position(Point(100, 0));
    middle.set_position(Point(10, 20));
    leaf.set_position(Point(5, 5));
    root.add_child(&middle);
    middle.add_child(&leaf);
    // Each layer adds its own position to its parents': x is 100 + 10 + 5 = 115 and y is 0 + 20 +
    // 5 = 25.
    EXPECT_EQ(115, leaf.get_absolute_position().x);
    EXPECT_EQ(25, leaf.get_absolute_position().y);

    Entity entity("e", "Sprite_Entity", nullptr);
    entity.set_position(Point(3, 4));
    leaf.attach_entity(&entity);
    // The entity adds (3, 4) to leaf's (115, 25), giving (118, 29). Its bound box stays relative
    // to the layer, so left is 3.
    EXPECT_EQ(118, entity.get_absolute_position().x);
    EXPECT_EQ(29, entity.get_absolute_position().y);
    EXPECT_EQ(3, entity.get_boundbox().left);

    // Scene (120, 30) minus leaf's absolute (115, 25) is (5, 5) in the layer. The reverse call
    // adds it back to 120.
    const Point in_layer = leaf.pt_scene_to_layer(Point(120, 30));
    EXPECT_EQ(5, in_layer.x);
    EXPECT_EQ(5, in_layer.y);
    EXPECT_EQ(120, leaf.pt_layer_to_scene(in_layer).x);
    // Unlinks the entity before the stack objects go out of scope, so neither is destroyed while
    // linked to the other.
    leaf.detach_entity(&entity);
}

TEST(Layer, entities_are_indexed_by_name_and_drawn_in_attach_order)
{
    std::vector<std::string> log;
    Layer layer("l", "Default_Layer", nullptr);
    Logging_Entity s2("s2", &log), s1("s1", &log);
    layer.attach_entity(&s2);
    layer.attach_entity(&s1);
    EXPECT_EQ(2u, layer.num_attached_entity());
    // As with children, attached entities are indexed in name order, so index 0 is s1 even though
    // s2 was attached first.
    EXPECT_EQ(&s1, layer.get_attached_entity(0));
    EXPECT_EQ(&s2, layer.get_attached_entity("s2"));
    layer.draw();
    layer.update(0.5f);
    // Draw follows attach order (s2, s1), but update follows name order (s1, s2).
    EXPECT_EQ((std::vector<std::string>{"draw s2", "draw s1", "update s1", "update s2"}), log);

    EXPECT_EQ("Entity index out of bounds.", error_of([&] { layer.get_attached_entity(2); }));
    EXPECT_EQ("Entity index out of bounds.", error_of([&] { layer.detach_entity(-1); }));
    EXPECT_EQ("x Attached entity not found.", error_of([&] { layer.get_attached_entity("x"); }));
    // Lookup and detach by a missing name fail with different messages.
    EXPECT_EQ("x is not attached to this node.", error_of([&] { layer.detach_entity("x"); }));

    Layer other("o", "Default_Layer", nullptr);
    EXPECT_EQ("s1 Entity already attached to a Layer", error_of([&] { other.attach_entity(&s1); }));
    // Detaching from a layer the entity is not on does nothing; s1 stays with its first layer.
    other.detach_entity(&s1);
    EXPECT_EQ(&layer, s1.get_parent_node());
    EXPECT_EQ(&s1, layer.detach_entity(0));
    EXPECT_FALSE(s1.is_attached());
    other.attach_entity(&s1);
    // Only this layer's entities are detached; s1, now on other, keeps its link until it is
    // detached by name.
    layer.detach_all_entitys();
    EXPECT_FALSE(s2.is_attached());
    EXPECT_EQ(0u, layer.num_attached_entity());
    other.detach_entity("s1");
}

TEST(Layer, a_hidden_layer_draws_nothing_below_it_and_takes_no_input_but_is_still_updated)
{
    std::vector<std::string> log;
    Layer root("root", "Default_Layer", nullptr);
    Logging_Layer a("a", nullptr, &log), b("b", nullptr, &log), hidden("h", nullptr, &log);
    Logging_Entity under_hidden("e", &log);
    root.add_child(&a);
    a.add_child(&b);
    root.add_child(&hidden);
    hidden.attach_entity(&under_hidden);
    hidden.set_visible(false);

    root.draw();
    root.on_mouse_down(Point(1, 2), kavo::mouse_left);
    root.on_key_char('k');
    root.update(0.1f);
    // Hidden h and its entity are neither drawn nor given input, yet entity e is still updated.
    // Layer b below a is reached because a is visible.
    EXPECT_EQ((std::vector<std::string>{"draw a", "draw b", "down a", "down b", "char k a", "char k b", "update e"}), log);

    log.clear();
    a.set_visible(false);
    // Hiding a also cuts off b below it, so no input reaches either layer.
    root.on_mouse_down(Point(1, 2), kavo::mouse_left);
    EXPECT_TRUE(log.empty());
    // The stack entity is unlinked before the layers that hold it go out of scope.
    hidden.detach_all_entitys();
}

TEST(Layer, input_walks_survive_a_handler_that_destroys_a_sibling_or_its_own_parent)
{
    std::vector<std::string> log;
    kavo::Scene scene("s");
    Layer* root = scene.get_root_layer();
    // These layers are made with new rather than by the scene factory, and the test deletes each
    // one itself.
    auto* parent = new Logging_Layer("parent", &scene, &log);
    auto* first = new Logging_Layer("first", &scene, &log);
    auto* second = new Logging_Layer("second", &scene, &log);
    auto* third = new Logging_Layer("third", &scene, &log);
    root->add_child(parent);
    for (Layer* child : {first, second, third})
        parent->add_child(child);

    // The first child deletes its sibling: the walk skips it and goes on with the third.
    first->on_down = [&] {
        // Unlinks second before deleting it, while the parent's walk over its children is still
        // running inside first's handler.
        parent->remove_child(second);
        delete second;
    };
    root->on_mouse_down(Point(), kavo::mouse_left);
    // The deleted second is skipped and third is still reached.
    EXPECT_EQ((std::vector<std::string>{"down parent", "down first", "down third"}), log);

    // The third child deletes the layer walking it: that walk stops there.
    log.clear();
    first->on_down = nullptr;
    // Runs from inside parent's own walk over its children, so parent is deleted under that walk.
    third->on_down = [&] {
        root->remove_child(parent);
        // Unlinks first and third so that deleting parent leaves them alive; they are deleted at
        // the end of the test.
        parent->remove_all_children();
        delete parent;
    };
    root->on_mouse_down(Point(), kavo::mouse_left);
    EXPECT_EQ((std::vector<std::string>{"down parent", "down first", "down third"}), log);
    // Root no longer lists parent, and the nested walks returned without touching it again.
    EXPECT_EQ(0, root->num_children());
    delete first;
    delete third;
}

TEST(Layer, remove_and_destroy_child_takes_the_subtree_through_the_creator_scene)
{
    kavo::Scene scene("s");
    Layer* top = scene.create_default_layer("top");
    Layer* middle = scene.create_default_layer("middle");
    Layer* leaf = scene.create_default_layer("leaf");
    kavo::Entity* label = scene.create_entity("label", "Label_Entity");
    top->add_child(middle);
    middle->add_child(leaf);
    leaf->attach_entity(label);

    // A bad index, either way out of range, throws and leaves the one child in place.
    EXPECT_EQ("child index out of bounds.", error_of([&] { top->remove_and_destroy_child(1); }));
    EXPECT_EQ("child index out of bounds.", error_of([&] { top->remove_and_destroy_child(-1); }));
    EXPECT_EQ(1, top->num_children());
    EXPECT_EQ("x does not exist.", error_of([&] { top->remove_and_destroy_child("x"); }));

    // Destroying middle takes leaf with it through the scene. The label attached to leaf is only
    // detached, not checked for destruction.
    top->remove_and_destroy_child(0);
    EXPECT_EQ(0, top->num_children());
    EXPECT_FALSE(scene.has_layer("middle"));
    EXPECT_FALSE(scene.has_layer("leaf"));
    EXPECT_FALSE(label->is_attached());

    top->add_child(scene.create_default_layer("a"));
    top->add_child(scene.create_default_layer("b"));
    // Each child is destroyed through the scene, which no longer files "a" or "b" afterwards.
    top->remove_and_destroy_all_child();
    ASSERT_EQ(0, top->num_children());
    EXPECT_EQ(nullptr, top->get_child(0));
    EXPECT_FALSE(scene.has_layer("a") || scene.has_layer("b"));

    // A child its creator does not hold fails with the scene's message, the subtree already gone.
    kavo::Default_Layer stray("stray", &scene);
    top->add_child(&stray);
    // stray was never filed by the scene, so the scene's destroy step fails. The walk still
    // unlinks stray first, as the next check shows.
    EXPECT_EQ("stray layer not exists.", error_of([&] { top->remove_and_destroy_all_child(); }));
    EXPECT_EQ(nullptr, stray.get_parent());
}

// A host's layer type whose destructor destroys a companion by name, as a game's would.
typedef std::map<std::string, int> Deaths;

class Reaper_Layer : public kavo::Default_Layer {
public:
    Reaper_Layer(const std::string& name, kavo::Scene* scene, Deaths* deaths, std::string victim)
        : Default_Layer(name, scene), deaths(deaths), victim(std::move(victim))
    {
    }
    ~Reaper_Layer() override
    {
        // Counting per name lets the test check that each layer was destroyed exactly once.
        ++(*deaths)[get_name()];
        // The has_layer check skips a companion that is already gone, since destroy_layer on a
        // missing name throws. Layers with no table entry get an empty victim.
        if (!victim.empty() && get_creator()->has_layer(victim))
            get_creator()->destroy_layer(victim);
    }

    Deaths* deaths;
    std::string victim;
};

// Makes its default layers reapers of the companions named in the table; buttons stay buttons.
class Reaper_Scene : public kavo::Scene {
public:
    Reaper_Scene(Deaths* deaths, std::map<std::string, std::string> victims)
        : Scene("reapers"), deaths(deaths), victims(std::move(victims))
    {
    }

protected:
    Layer* create_layer_impl(const std::string& name, const std::string& type) override
    {
        // Other types, such as the button layer, are passed to the base factory unchanged.
        if (type != "Default_Layer")
            return Scene::create_layer_impl(name, type);
        // The map's operator[] gives an empty victim for names not in the table and also adds them
        // to it.
        return new Reaper_Layer(name, this, deaths, victims[name]);
    }

    Deaths* deaths;
    std::map<std::string, std::string> victims;
};

struct Reaping_Case {
    const char* name;
    // Parent and child, in the order they are added; "root" is the root layer.
    std::vector<std::pair<std::string, std::string>> tree;
    std::map<std::string, std::string> victims;
    // Null: "menu" destroys all its children, else the one of this name.
    const char* child;
    // Layers that must be unfiled and destroyed exactly once after the teardown.
    std::vector<std::string> gone;
};

// The bool chooses between running the teardown from a button callback and running it directly.
class Reentrant_Layer_Teardown : public ::testing::TestWithParam<std::tuple<Reaping_Case, bool>> {};

// "menu" is emptied directly or from the callback of a button among its children; a destructor on
// the way destroys a layer the teardown has yet to reach, or one it is inside of.
TEST_P(Reentrant_Layer_Teardown, lets_a_destructor_destroy_a_companion_by_name)
{
    const Reaping_Case& c = std::get<0>(GetParam());
    const bool from_button = std::get<1>(GetParam());
    Deaths deaths;
    auto scene = std::make_unique<Reaper_Scene>(&deaths, c.victims);
    Layer* root = scene->get_root_layer();
    // Parents are looked up by name, so each case lists a parent before any of its children.
    for (const auto& link : c.tree) {
        Layer* parent = link.first == "root" ? root : scene->get_layer(link.first);
        parent->add_child(scene->create_default_layer(link.second));
    }
    Layer* menu = scene->get_layer("menu");
    auto teardown = [&] {
        if (c.child)
            menu->remove_and_destroy_child(c.child);
        else
            menu->remove_and_destroy_all_child();
    };
    // Wraps the teardown as the button's slot. With the button added last, tearing down all
    // children destroys the button from inside its own callback.
    Press_Then press(teardown);
    if (from_button) {
        kavo::Button* button = scene->create_button("button", kavo::Size(10, 10));
        button->set_slot(&press);
        menu->add_child(button);
        // A press at (5, 5) falls within the button's 10 by 10 size.
        scene->handle_mouse_down(5, 5, kavo::mouse_left);
    } else {
        teardown();
    }

    for (const std::string& name : c.gone) {
        EXPECT_FALSE(scene->has_layer(name)) << name;
        EXPECT_EQ(1, deaths[name]) << name;
    }
    // has_layer is tested first so that menu is not dereferenced after a case destroyed it.
    if (scene->has_layer("menu") && !c.child) {
        EXPECT_EQ(0, menu->num_children());
        EXPECT_FALSE(scene->has_layer("button"));
    }
    // Stepping, drawing and destroying the scene follow every link left behind by the teardown.
    scene->update(0.1f);
    scene->draw();
    scene.reset();
    for (const auto& death : deaths)
        EXPECT_EQ(1, death.second) << death.first;
    // One entry per tree layer: the button is not a Reaper_Layer and is never counted.
    EXPECT_EQ(c.tree.size(), deaths.size());
}

INSTANTIATE_TEST_SUITE_P(
    Reapings, Reentrant_Layer_Teardown,
    ::testing::Combine(
        ::testing::Values(
            Reaping_Case{"a_child_destroys_a_later_sibling",
                         {{"root", "menu"}, {"menu", "hero"}, {"menu", "shadow"}},
                         {{"hero", "shadow"}},
                         nullptr,
                         {"hero", "shadow"}},
            Reaping_Case{"a_grandchild_destroys_a_later_sibling_of_its_parent",
                         {{"root", "menu"}, {"menu", "hero"}, {"hero", "imp"}, {"menu", "shadow"}},
                         {{"imp", "shadow"}},
                         nullptr,
                         {"hero", "imp", "shadow"}},
            Reaping_Case{"a_grandchild_destroys_its_parent",
                         {{"root", "menu"}, {"menu", "hero"}, {"hero", "imp"}},
                         {{"imp", "hero"}},
                         nullptr,
                         {"hero", "imp"}},
            Reaping_Case{"a_grandchild_destroys_the_layer_emptied",
                         {{"root", "menu"}, {"menu", "hero"}, {"hero", "imp"}, {"menu", "shadow"}},
                         {{"imp", "menu"}},
                         nullptr,
                         {"hero", "imp", "menu", "shadow"}},
            Reaping_Case{"one_child_whose_child_destroys_it",
                         {{"root", "menu"}, {"menu", "hero"}, {"hero", "imp"}, {"menu", "shadow"}},
                         {{"imp", "hero"}},
                         "hero",
                         {"hero", "imp"}},
            Reaping_Case{"one_child_whose_child_destroys_the_layer_it_leaves",
                         {{"root", "menu"}, {"menu", "hero"}, {"hero", "imp"}},
                         {{"imp", "menu"}},
                         "hero",
                         {"hero", "imp", "menu"}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Reaping_Case, bool>>& info) {
        // Each case name gets a suffix that tells how the teardown was started.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_from_a_button" : "_directly");
    });

}
}
