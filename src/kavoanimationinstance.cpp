#include <kavo/kavoanimationinstance.h>

#include <kavo/kavoanimation.h>
#include <kavo/kavosprite.h>

namespace kavo {

Animation_Instance::Animation_Instance(Animation* animation, bool restore)
    : Action_Interval(animation->get_duration()), restore_(restore), animation_(animation), sprite_(nullptr)
{
}

Animation_Instance::~Animation_Instance() {}

void Animation_Instance::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (sprite_)
        saved_plate_ = sprite_->get_displayed_plate();
    else
        saved_plate_.clear();
}

void Animation_Instance::stop()
{
    Sprite* const sprite = sprite_;
    sprite_ = nullptr;
    Action_Interval::stop();
    // A sprite that showed no plate has nothing to go back to.
    if (restore_ && sprite && !saved_plate_.empty())
        sprite->set_displayed_plate(saved_plate_);
}

void Animation_Instance::update(float t)
{
    const Animation::Frame_Map& frames = animation_->get_frames();
    if (!sprite_ || frames.empty())
        return;
    const float now = animation_->get_duration() * t;
    // A frame's time may have changed since it was filed, so every frame is looked at.
    const Animation_Key_Frame* shown = nullptr;
    for (const auto& entry : frames)
        if (entry.second.get_time() <= now)
            shown = &entry.second;
    if (!shown)
        shown = &frames.rbegin()->second;
    if (!sprite_->is_plate_displayed(shown->get_value()))
        sprite_->set_displayed_plate(shown->get_value());
}

}
