#ifndef KAVO_ANIMATION_INSTANCE_H
#define KAVO_ANIMATION_INSTANCE_H

#include <string>

#include <kavo/kavoactioninterval.h>

namespace kavo {

class Animation;
class Sprite;

// Plays one animation on a sprite: each update shows the plate of the key frame in force at
// duration x t of the animation. With restore, stop() puts back the plate the sprite showed when
// the instance started. On an entity that is not a sprite, and for an animation without key
// frames, it changes nothing.
class KAVO_API Animation_Instance : public Action_Interval {
public:
    // The animation is not owned: its figure keeps it alive.
    Animation_Instance(Animation* animation, bool restore);
    ~Animation_Instance() override;

    void start_with_target(Entity* target) override;
    // The stop completes even when putting the plate back throws.
    void stop() override;
    void update(float t) override;

private:
    bool restore_;
    std::string saved_plate_;
    Animation* animation_;
    // The target as a sprite, null while stopped or when the target is no sprite.
    Sprite* sprite_;
};

}

#endif
