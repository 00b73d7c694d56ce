/*
 * Puts three hero sprites on a layer. hero creates each one with its hot spot at the bottom
 * centre, so position names its feet. Each sprite then gets an endless action loop. The two
 * callbacks are shared objects: one mirrors the walker at each end of its walk, the other restarts
 * the jumper's jump animation every cycle.
 */
#include "demo_heroes.h"

using namespace kavo;

namespace demo {

namespace {

// Faces the hero the other way; its images face right.
class Turn_Around : public Action_Func::Callback {
public:
    bool operator()(Entity* entity, unsigned int) override
    {
        // Flip width toggles between 0 and 1, so each call mirrors the opposite way of the last.
        // Flip height stays 0.
        entity->set_flip(Size(entity->flip().width == 1 ? 0.0f : 1.0f, 0));
        return true;
    }
};

// Plays the jump once; the manager deletes it when it is done, showing its last frame.
class Jump : public Action_Func::Callback {
public:
    bool operator()(Entity* entity, unsigned int) override
    {
        // The cast holds because jump is given only to the jumper, a Sprite.
        static_cast<Sprite*>(entity)->play_animation("jump", true, false);
        return true;
    }
};

// The callbacks outlive every scene that runs them.
Turn_Around turn_around;
Jump jump;

Sprite* hero(Scene& scene, Layer& layer, const std::string& name, const Point& feet, const Size& scale)
{
    Sprite* sprite = scene.create_sprite(name, "Hero");
    sprite->set_hot(Point(0.5f, 1.0f));
    sprite->set_position(feet);
    sprite->set_scale(scale);
    sprite->set_displayed_plate("stand");
    layer.attach_entity(sprite);
    return sprite;
}

}

void add_heroes(Scene& scene, Layer& layer)
{
    Sprite* walker = hero(scene, layer, "walker", Point(200, 516), Size(1, 1));
    walker->play_animation("walk", false, true);
    // Each leg lasts 3 s and covers 360 pixels, taking the walker from x 200 to 560 and back. It
    // turns at both ends.
    walker->run_action(new Action_Repeat_Forever(new Action_Sequence(
        new Action_Move_By(3, Point(360, 0)), new Action_Func(&turn_around, 0), new Action_Move_By(3, Point(-360, 0)),
        new Action_Func(&turn_around, 0), nullptr)));

    Sprite* jumper = hero(scene, layer, "jumper", Point(140, 516), Size(1, 1));
    // One cycle lasts 0.15 + 0.25 + 0.25 + 1.35 = 2 s. The 40-pixel hop comes back to y 516, so
    // the loop never drifts.
    jumper->run_action(new Action_Repeat_Forever(new Action_Sequence(
        new Action_Func(&jump, 0), new Action_Delay(0.15f), new Action_Move_By(0.25f, Point(0, -40)),
        new Action_Move_By(0.25f, Point(0, 40)), new Action_Delay(1.35f), nullptr)));

    Sprite* giant = hero(scene, layer, "giant", Point(60, 516), Size(2, 2));
    giant->play_animation("idle", false, true);
    // The giant swings between +0.12 and -0.12 radians, 1.5 s each way, about its feet.
    giant->run_action(new Action_Repeat_Forever(
        new Action_Sequence(new Action_Rorate_To(1.5f, 0.12f), new Action_Rorate_To(1.5f, -0.12f), nullptr)));
}

}
