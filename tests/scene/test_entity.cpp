/*
 * Checks an entity's defaults, its link to an extension object, and how actions run on it through
 * the scene that created it. The action test takes the entity out and back in around run_action:
 * an action started while the entity is not running stays paused, and one started after enter
 * advances with each scene update.
 */
#include <kavo/kavoaction.h>
#include <kavo/kavoactionintervals.h>
#include <kavo/kavoactionmanager.h>
#include <kavo/kavoentity.h>
#include <kavo/kavoscene.h>

#include "scene/scene_fixture.h"

namespace kavo_test {
namespace {

using kavo::Entity;
using kavo::Point;

TEST(Entity, a_new_entity_is_visible_running_unscaled_white_and_unattached)
{
    // The third argument is the creator scene, none here.
    Entity e("e", "Sprite_Entity", nullptr);
    EXPECT_EQ("Sprite_Entity", e.get_type());
    EXPECT_TRUE(e.visible());
    EXPECT_TRUE(e.running());
    EXPECT_FALSE(e.disable());
    EXPECT_FALSE(e.is_attached());
    EXPECT_EQ(0, e.rotation());
    EXPECT_EQ(1, e.scale().width);
    EXPECT_EQ(1, e.scale().height);
    EXPECT_EQ(0.5f, e.hot().x);
    EXPECT_EQ(0.5f, e.hot().y);
    EXPECT_EQ(0, e.flip().width);
    EXPECT_EQ(0, e.size().width);
    EXPECT_EQ(0xFFFFFFFFu, e.color().bottom_right.toint());
    EXPECT_EQ(kavo::blend_alpha, e.blend());
    EXPECT_EQ(0u, e.get_data());
    EXPECT_EQ(nullptr, e.get_extend());
}

TEST(Entity, an_extension_points_back_at_its_entity)
{
    Entity e("e", "Sprite_Entity", nullptr);
    kavo::Extend extend;
    EXPECT_EQ(-1, extend.get_group());
    e.set_extend(&extend);
    EXPECT_EQ(&e, extend.get_entity());
    // Clearing the entity's extension leaves the extension still pointing back at the entity.
    e.set_extend(nullptr);
    EXPECT_EQ(nullptr, e.get_extend());
    EXPECT_EQ(&e, extend.get_entity());
}

TEST(Entity, actions_go_to_the_creator_scene_paused_while_the_entity_is_not_running)
{
    kavo::Scene scene("s");
    Entity e("e", "Sprite_Entity", &scene);
    // exit comes before run_action, so the first action is added paused.
    e.exit();
    kavo::Action* paused = new kavo::Action_Move_By(1, Point(10, 0));
    e.run_action(paused);
    e.enter();
    kavo::Action* running = new kavo::Action_Move_By(1, Point(0, 10));
    e.run_action(running);
    scene.update(0.5f);
    EXPECT_EQ(0, e.position().x);
    // Only the second action moves: 10 over 1 second gives y 5 after half a second. The first
    // stays paused after enter, so x remains 0.
    EXPECT_EQ(5, e.position().y);
    EXPECT_EQ(2, e.number_of_action());
    // Actions are found by their tag, and no action here has tag 0.
    EXPECT_EQ(running, e.get_action(static_cast<int>(running->get_tag())));
    EXPECT_EQ(nullptr, e.get_action(0));

    e.remove_action(running);
    EXPECT_EQ(nullptr, e.get_action(static_cast<int>(running->get_tag())));
    e.remove_all_action();
    // The count is read after two more updates of the scene.
    scene.update(0.5f);
    scene.update(0.5f);
    EXPECT_EQ(0, e.number_of_action());
}

}
}
