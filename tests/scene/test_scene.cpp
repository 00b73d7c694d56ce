/*
 * Tests the scene as the owner and factory of layers, entities and cameras. It covers the root
 * layer, names that are unique within each family and fail with that family's message, and typed
 * factories that return null when the factory made nothing or another class. It also covers
 * destruction that detaches objects and drops their actions, same-named twins, destructors that
 * destroy a companion during teardown, and how input and updates are routed. Scene subclasses
 * override create_layer_impl and create_entity_impl to inject these odd factories and reentrant
 * destructors.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <kavo/kavoaction.h>
#include <kavo/kavoactionintervals.h>
#include <kavo/kavoactionmanager.h>
#include <kavo/kavobutton.h>
#include <kavo/kavocamera.h>
#include <kavo/kavocheckbutton.h>
#include <kavo/kavodefaultlayer.h>
#include <kavo/kavoerror.h>
#include <kavo/kavolabel.h>
#include <kavo/kavoscene.h>

#include "scene/scene_fixture.h"
#include "support/error_text.h"
#include "support/root_fixture.h"

namespace kavo_test {
namespace {

using kavo::Entity;
using kavo::Layer;
using kavo::Point;
using kavo::Scene;
using kavo::Size;

// Checked at compile time, so any change that makes Scene copyable stops the build here.
static_assert(!std::is_copy_constructible<Scene>::value && !std::is_copy_assignable<Scene>::value,
              "a scene owns what it created");

constexpr auto error_of = &kavo_test::error_text<kavo::scene_error>;

// Factories that make nothing for the label and button types, or a plain layer or entity instead.
class Odd_Factory_Scene : public Scene {
public:
    // When true the factories make an object of some other class; when false they make nothing.
    explicit Odd_Factory_Scene(bool other_class) : Scene("odd"), other_class(other_class) {}

protected:
    Layer* create_layer_impl(const std::string& name, const std::string& type) override
    {
        // Default layers pass through unchanged. With other_class false every other type is sent
        // to the base as "none", which the tests expect to yield null.
        if (type == "Default_Layer" || !other_class)
            return Scene::create_layer_impl(name, type == "Default_Layer" ? type : "none");
        // With other_class true, a button or check button request gets a plain default layer
        // instead.
        return Scene::create_layer_impl(name, "Default_Layer");
    }
    Entity* create_entity_impl(const std::string& name, const std::string&) override
    {
        // Every entity request, labels included, gets a plain Entity of type "Plain" or null.
        return other_class ? new Entity(name, "Plain", this) : nullptr;
    }

    bool other_class;
};

TEST(Scene, the_root_layer_is_made_on_first_use_and_filed_apart_from_the_named_layers)
{
    Scene scene("s");
    // The root layer is not in the named map, so lookup and destruction by its name both fail.
    EXPECT_FALSE(scene.has_layer("Kavo/LayerRoot"));
    EXPECT_EQ("Kavo/LayerRoot layer not found.", error_of([&] { scene.get_layer("Kavo/LayerRoot"); }));
    EXPECT_EQ("Kavo/LayerRoot layer not exists.", error_of([&] { scene.destroy_layer("Kavo/LayerRoot"); }));
    Layer* root = scene.get_root_layer();
    EXPECT_EQ("Kavo/LayerRoot", root->get_name());
    EXPECT_EQ("Default_Layer", root->get_type());
    EXPECT_EQ(root, scene.get_root_layer());

    // A named layer may take the root's name. It is a separate object and is filed and typed as a
    // default layer.
    Layer* named = scene.create_layer("Kavo/LayerRoot", "Root_Layer");
    EXPECT_NE(root, named);
    EXPECT_EQ("Default_Layer", named->get_type());
    EXPECT_EQ(named, scene.get_layer("Kavo/LayerRoot"));
}

TEST(Scene, names_are_unique_within_each_map_and_missing_ones_fail_with_their_family_message)
{
    Scene scene("s");
    scene.create_default_layer("a");
    EXPECT_EQ("a layer already exists.", error_of([&] { scene.create_default_layer("a"); }));
    // Buttons share the layer name map, so "a" is taken for them as well.
    EXPECT_EQ("a layer already exists.", error_of([&] { scene.create_button("a", Size(1, 1)); }));
    // Entities have a map of their own, so a label may reuse the layer's name.
    kavo::Label* label = scene.create_label("a", Size(20, 10));
    EXPECT_EQ(20, label->size().width);
    EXPECT_EQ("a entity already exists.", error_of([&] { scene.create_label("a", Size(1, 1)); }));
    // An unknown type yields null and files nothing under the name.
    EXPECT_EQ(nullptr, scene.create_layer("b", "No_Such_Layer"));
    EXPECT_FALSE(scene.has_layer("b"));
    EXPECT_EQ(nullptr, scene.create_entity("b", "No_Such_Entity"));
    EXPECT_FALSE(scene.has_entity("b"));

    const struct {
        std::function<void()> call;
        const char* message;
    } missing[] = {
        {[&] { scene.get_entity("x"); }, "x entity not found."},
        {[&] { scene.destroy_entity("x"); }, "x does not exist."},
        {[&] { scene.get_layer("x"); }, "x layer not found."},
        {[&] { scene.destroy_layer("x"); }, "x layer not exists."},
        {[&] { scene.get_camera("x"); }, "x camera not found."},
        {[&] { scene.destroy_camera("x"); }, "x camera does not exist."},
    };
    for (const auto& c : missing)
        EXPECT_EQ(c.message, error_of(c.call));
}

TEST(Scene, the_typed_factories_return_null_when_their_factory_made_nothing_or_another_class)
{
    for (bool other_class : {false, true}) {
        Odd_Factory_Scene scene(other_class);
        EXPECT_EQ(nullptr, scene.create_label("l", Size(5, 5)));
        EXPECT_EQ(nullptr, scene.create_button("b", Size(5, 5)));
        EXPECT_EQ(nullptr, scene.create_check_button("c", Size(5, 5)));
        // When the factory made another class, the typed call still returns null but the object
        // stays filed under its name.
        EXPECT_EQ(other_class, scene.has_entity("l"));
        EXPECT_EQ(other_class, scene.has_layer("b"));
    }
    Scene scene("s");
    EXPECT_EQ("Button_Layer", scene.create_button("b", Size(5, 6))->get_type());
    kavo::CheckButton* check = scene.create_check_button("c", Size(7, 8));
    EXPECT_EQ("CheckButton_Layer", check->get_type());
    EXPECT_EQ(8, check->size().height);
    // The typed factories give the expected types and keep the sizes they were given.
    EXPECT_EQ("Label_Entity", scene.create_label("l", Size(1, 1))->get_type());
}

TEST(Scene, destroying_an_entity_removes_its_actions_and_detaches_it_first)
{
    Scene scene("s");
    Layer* layer = nullptr;
    const std::function<void(Scene&, Entity*)> destroys[] = {
        [](Scene& s, Entity* e) { s.destroy_entity(e->get_name()); },
        [](Scene& s, Entity* e) { s.destroy_entity(e); },
        [](Scene& s, Entity*) { s.destroy_all_entity(); },
        [](Scene& s, Entity*) { s.clear_scene(); },
    };
    for (const auto& destroy : destroys) {
        // clear_scene in an earlier round removes the layer, so it is made again when missing.
        if (!scene.has_layer("layer")) {
            layer = scene.create_default_layer("layer");
            scene.get_root_layer()->add_child(layer);
        }
        Entity* entity = scene.create_label("moving", Size(1, 1));
        layer->attach_entity(entity);
        kavo::Action* move = new kavo::Action_Move_By(10, Point(100, 0));
        entity->run_action(move);
        scene.update(0.5f);
        const unsigned int tag = move->get_tag();
        // After one step the manager holds the move under its tag, which is read before
        // destruction so it can be looked up afterwards.
        ASSERT_EQ(move, scene.action_manager()->get_action(tag));

        destroy(scene, entity);
        EXPECT_FALSE(scene.has_entity("moving"));
        EXPECT_EQ(nullptr, scene.action_manager()->get_action(tag));
        // The layer is checked only while the scene still files it, so the pointer is not used
        // after clear_scene.
        EXPECT_TRUE(!scene.has_layer("layer") || layer->num_attached_entity() == 0);
        // Stepping or drawing again would reach the deleted entity.
        scene.update(0.5f);
        scene.update(0.5f);
        scene.draw();
    }
}

TEST(Scene, destroy_by_pointer_refuses_an_object_not_filed_under_its_name)
{
    Scene scene("s");
    Entity* first = scene.create_label("first", Size(1, 1));
    // first is now named "second" but is still filed under "first", while "second" holds another
    // label.
    first->set_name("second");
    scene.create_label("second", Size(1, 1));
    // By pointer, the scene looks up the object's current name and refuses when the object filed
    // there is not this one. Neither label is touched.
    EXPECT_EQ("second does not exist.", error_of([&] { scene.destroy_entity(first); }));
    EXPECT_TRUE(scene.has_entity("first"));
    EXPECT_TRUE(scene.has_entity("second"));
    // A null pointer fails with an empty name in the message.
    EXPECT_EQ(" does not exist.", error_of([&] { scene.destroy_entity(static_cast<Entity*>(nullptr)); }));

    Layer* layer = scene.create_default_layer("l");
    kavo::Default_Layer impostor("l", &scene);
    // An impostor with the same name is refused, and the filed layer stays in place.
    EXPECT_EQ("l layer not exists.", error_of([&] { scene.destroy_layer(&impostor); }));
    EXPECT_EQ(layer, scene.get_layer("l"));
    scene.destroy_layer(layer);
    EXPECT_FALSE(scene.has_layer("l"));
}

TEST(Scene, destroying_a_layer_unlinks_it_from_its_parent_children_and_entities)
{
    Scene scene("s");
    Layer* parent = scene.create_default_layer("parent");
    Layer* middle = scene.create_default_layer("middle");
    Layer* child = scene.create_default_layer("child");
    Entity* label = scene.create_label("label", Size(1, 1));
    scene.get_root_layer()->add_child(parent);
    parent->add_child(middle);
    middle->add_child(child);
    middle->attach_entity(label);

    // Destroying middle unlinks it from its parent, its child layer and its entity, so the draw
    // that follows touches none of them.
    scene.destroy_layer("middle");
    EXPECT_EQ(0, parent->num_children());
    EXPECT_EQ(nullptr, child->get_parent());
    EXPECT_FALSE(label->is_attached());
    scene.draw();

    // Removes the named layers and entities, and leaves the root layer in place with no children.
    scene.clear_scene();
    EXPECT_FALSE(scene.has_layer("parent"));
    EXPECT_FALSE(scene.has_layer("child"));
    EXPECT_FALSE(scene.has_entity("label"));
    EXPECT_EQ(0, scene.get_root_layer()->num_children());
}

// Two objects of one name on one layer: the layer files only the first by name, the second is in
// its attach order alone. A label and a camera may share a name; two layers do once one is renamed.
enum class Twins { label_then_camera, camera_then_label, layers };

struct Twin_Case {
    const char* name;
    Twins twins;
    // The action run on the scene and the holder after both twins are linked.
    std::function<void(Scene&, Layer* holder)> act;
    // Whether each twin, in attach order, is still there and linked afterwards.
    bool first_linked;
    bool second_linked;
};

class Same_Named_Twins : public Root_Fixture, public ::testing::WithParamInterface<Twin_Case> {};

// Every pointer left behind is followed: by drawing and updating, then by the scene's destruction.
TEST_P(Same_Named_Twins, leave_no_link_to_a_deleted_object)
{
    const Twin_Case& c = GetParam();
    open_window();
    auto scene = std::make_unique<Scene>("s");
    Layer* holder = scene->create_default_layer("holder");
    scene->get_root_layer()->add_child(holder);
    std::function<bool()> linked[2];
    // In the layers case the second layer is filed under "twinned2" but renamed to "twinned", so
    // the holder indexes only the first by that name.
    if (c.twins == Twins::layers) {
        // Longer names than the holder's, so that the scene releases the holder before them.
        Layer* first = scene->create_default_layer("twinned");
        Layer* second = scene->create_default_layer("twinned2");
        second->set_name("twinned");
        holder->add_child(first);
        holder->add_child(second);
        // A twin counts as linked while the scene still files it and it still has a parent.
        linked[0] = [&scene, first] { return scene->has_layer("twinned") && first->get_parent(); };
        linked[1] = [&scene, second] { return scene->has_layer("twinned2") && second->get_parent(); };
    } else {
        // A label and a camera share "main" because entities and cameras are kept in separate
        // maps.
        Entity* label = scene->create_label("main", Size(1, 1));
        Entity* camera = scene->create_camera("main");
        const bool label_first = c.twins == Twins::label_then_camera;
        holder->attach_entity(label_first ? label : camera);
        holder->attach_entity(label_first ? camera : label);
        auto label_linked = [&scene, label] { return scene->has_entity("main") && label->is_attached(); };
        auto camera_linked = [&scene, camera] { return scene->has_camera("main") && camera->is_attached(); };
        // linked[0] always checks whichever twin was attached first.
        linked[0] = label_first ? std::function<bool()>(label_linked) : camera_linked;
        linked[1] = label_first ? std::function<bool()>(camera_linked) : label_linked;
    }

    c.act(*scene, holder);
    EXPECT_EQ(c.first_linked, linked[0]());
    EXPECT_EQ(c.second_linked, linked[1]());
    // Stepping, drawing and destroying the scene follow any link left to a deleted twin.
    scene->update(0.1f);
    scene->draw();
    scene.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Acts, Same_Named_Twins,
    ::testing::Values(
        Twin_Case{"destroy_layer_label_then_camera", Twins::label_then_camera,
                  [](Scene& s, Layer*) { s.destroy_layer("holder"); }, false, false},
        Twin_Case{"destroy_layer_camera_then_label", Twins::camera_then_label,
                  [](Scene& s, Layer*) { s.destroy_layer("holder"); }, false, false},
        Twin_Case{"clear_scene_label_then_camera", Twins::label_then_camera, [](Scene& s, Layer*) { s.clear_scene(); },
                  false, false},
        Twin_Case{"detach_all_entitys", Twins::label_then_camera, [](Scene&, Layer* h) { h->detach_all_entitys(); },
                  false, false},
        Twin_Case{"destroy_camera_the_second", Twins::label_then_camera,
                  [](Scene& s, Layer*) { s.destroy_camera("main"); }, true, false},
        Twin_Case{"destroy_layer_twin_layers", Twins::layers, [](Scene& s, Layer*) { s.destroy_layer("holder"); },
                  false, false},
        Twin_Case{"clear_scene_twin_layers", Twins::layers, [](Scene& s, Layer*) { s.clear_scene(); }, false, false},
        Twin_Case{"remove_all_children", Twins::layers, [](Scene&, Layer* h) { h->remove_all_children(); }, false,
                  false},
        Twin_Case{"destroy_layer_the_second", Twins::layers, [](Scene& s, Layer*) { s.destroy_layer("twinned2"); }, true,
                  false}),
    [](const ::testing::TestParamInfo<Twin_Case>& info) { return std::string(info.param.name); });

// A host's entity and layer types whose destructors take a companion of their family with them by
// name, as a game's would: "hero" destroys "aura", which sorts first, so a teardown reaches it first.
typedef std::map<std::string, int> Deaths;

class Hero_Entity : public Entity {
public:
    Hero_Entity(const std::string& name, Scene* scene, Deaths* deaths) : Entity(name, "Hero", scene), deaths(deaths) {}
    ~Hero_Entity() override
    {
        // The count lets the test see a destructor run twice. Only "hero" destroys a companion,
        // and only while the scene still files "aura".
        ++(*deaths)[get_name()];
        if (get_name() == "hero" && get_creator()->has_entity("aura"))
            get_creator()->destroy_entity("aura");
    }

    Deaths* deaths;
};

class Hero_Layer : public kavo::Default_Layer {
public:
    Hero_Layer(const std::string& name, Scene* scene, Deaths* deaths) : Default_Layer(name, scene), deaths(deaths) {}
    ~Hero_Layer() override
    {
        // Same rule as for entities, applied to the layer family through has_layer and
        // destroy_layer.
        ++(*deaths)[get_name()];
        if (get_name() == "hero" && get_creator()->has_layer("aura"))
            get_creator()->destroy_layer("aura");
    }

    Deaths* deaths;
};

class Hero_Scene : public Scene {
public:
    explicit Hero_Scene(Deaths* deaths) : Scene("heroes"), deaths(deaths) {}

protected:
    Layer* create_layer_impl(const std::string& name, const std::string& type) override
    {
        // Root_Layer requests go to the base factory; every other layer is made as a Hero_Layer.
        return type == "Root_Layer" ? Scene::create_layer_impl(name, type) : new Hero_Layer(name, this, deaths);
    }
    Entity* create_entity_impl(const std::string& name, const std::string&) override
    {
        // Every entity becomes a Hero_Entity, whatever type is asked for.
        return new Hero_Entity(name, this, deaths);
    }

    Deaths* deaths;
};

struct Teardown_Case {
    const char* name;
    bool layers;
    // Null for the scene's destruction.
    void (Scene::*teardown)();
};

class Reentrant_Teardown : public ::testing::TestWithParam<Teardown_Case> {};

// Each is deleted once, and what the scene keeps afterwards is stepped and drawn again.
TEST_P(Reentrant_Teardown, lets_a_destructor_destroy_its_companion_by_name)
{
    const Teardown_Case& c = GetParam();
    Deaths deaths;
    auto scene = std::make_unique<Hero_Scene>(&deaths);
    // "hero" is made first and "aura" second. Each entity also runs an action, so the later steps
    // would reach any action left to a deleted entity.
    for (const char* name : {"hero", "aura"}) {
        if (c.layers) {
            scene->get_root_layer()->add_child(scene->create_default_layer(name));
        } else {
            Entity* entity = scene->create_entity(name, "Hero");
            scene->get_root_layer()->attach_entity(entity);
            entity->run_action(new kavo::Action_Move_By(1, Point(10, 0)));
        }
    }
    // One step before the teardown puts each action in motion.
    scene->update(0.1f);

    if (c.teardown) {
        (scene.get()->*c.teardown)();
        // Both are gone, including aura, which hero's destructor destroyed by name.
        EXPECT_FALSE(scene->has_entity("aura") || scene->has_layer("aura"));
        EXPECT_FALSE(scene->has_entity("hero") || scene->has_layer("hero"));
        scene->update(0.1f);
        scene->update(0.1f);
        scene->draw();
    }
    scene.reset();
    // Each object was destroyed exactly once, whether the teardown or the scene's destructor
    // reached it.
    EXPECT_EQ((Deaths{{"aura", 1}, {"hero", 1}}), deaths);
}

INSTANTIATE_TEST_SUITE_P(
    Teardowns, Reentrant_Teardown,
    ::testing::Values(Teardown_Case{"entities_clear_scene", false, &Scene::clear_scene},
                      Teardown_Case{"entities_destroy_all_entity", false, &Scene::destroy_all_entity},
                      Teardown_Case{"entities_scene_destructor", false, nullptr},
                      Teardown_Case{"layers_clear_scene", true, &Scene::clear_scene},
                      Teardown_Case{"layers_scene_destructor", true, nullptr}),
    [](const ::testing::TestParamInfo<Teardown_Case>& info) { return std::string(info.param.name); });

TEST(Scene, input_reaches_the_scene_hook_first_then_the_visible_child_layers_in_add_order)
{
    std::vector<std::string> log;
    Recording_Scene scene("scene", &log);
    struct Recording_Layer : kavo::Default_Layer {
        Recording_Layer(const std::string& n, Scene* s, std::vector<std::string>* log) : Default_Layer(n, s), log(log) {}
        void on_mouse_down(const Point& p, kavo::Mouse_ButtonID) override
        {
            log->push_back(get_name() + ".down " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        }
        void on_key_down(kavo::Key_Code key) override { log->push_back(get_name() + ".key " + std::to_string(int(key))); }
        std::vector<std::string>* log;
    };
    // These are stack layers, so the scene neither files nor destroys them.
    Recording_Layer z("z", &scene, &log), a("a", &scene, &log), hidden("hidden", &scene, &log);
    hidden.set_visible(false);
    Layer* root = scene.get_root_layer();
    root->add_child(&z);
    root->add_child(&hidden);
    root->add_child(&a);
    // The root is hidden, yet its visible children still get input.
    root->set_visible(false);

    scene.handle_mouse_down(10, 20, kavo::mouse_left);
    scene.handle_key_down(kavo::key_escape);
    // The scene's hook logs first. Then z and a get the event in add order, not name order, and
    // hidden is skipped.
    EXPECT_EQ((std::vector<std::string>{"scene.down 10,20", "z.down 10,20", "a.down 10,20", "scene.key 27", "z.key 27",
                                        "a.key 27"}),
              log);
    // Unlinks the stack layers before they go out of scope ahead of the scene.
    root->remove_all_children();
}

TEST(Scene, only_what_hangs_below_the_root_layer_is_updated_but_every_entity_runs_its_actions)
{
    Scene scene("s");
    struct Counting_Entity : Entity {
        explicit Counting_Entity(Scene* s) : Entity("c", "Count", s) {}
        void update(float) override { ++updates; }
        int updates = 0;
    };
    Counting_Entity loose(&scene), attached(&scene);
    Layer* unhung = scene.create_default_layer("unhung");
    // unhung is never added under the root, so loose is outside the tree the update walks.
    unhung->attach_entity(&loose);
    Layer* hung = scene.create_default_layer("hung");
    scene.get_root_layer()->add_child(hung);
    hung->attach_entity(&attached);
    loose.run_action(new kavo::Action_Move_By(1, Point(10, 0)));

    scene.update(0.5f);
    // loose is not updated, but its action still runs: a move of 10 over 1 second, stepped by 0.5,
    // gives x = 5.
    EXPECT_EQ(0, loose.updates);
    EXPECT_EQ(1, attached.updates);
    EXPECT_FLOAT_EQ(5, loose.position().x);
    // Removes the action and both attachments before the stack entities go out of scope, then
    // steps once more with nothing left to reach them.
    loose.remove_all_action();
    unhung->detach_all_entitys();
    hung->detach_all_entitys();
    scene.update(0);
}

}
}
