/*
 * Holds an animation's key frames in a map ordered by time, each frame naming a plate. Frames are
 * found by exact time or by position in time order, and defining two frames at the same time
 * throws.
 */
#include <kavo/kavoanimation.h>

#include <iterator>

#include <kavo/kavoerror.h>

namespace kavo {

Animation::Animation(const std::string& name, float duration, int) : name_(name), duration_(duration) {}

Animation::~Animation() {}

const Animation_Key_Frame& Animation::get_frame(float time) const
{
    const auto found = frames_.find(time);
    if (found == frames_.end())
        throw scene_error(name_ + " key frame not exisit", __LINE__, __FILE__);
    return found->second;
}

const Animation_Key_Frame& Animation::get_frame(int index) const
{
    // A negative index turns into a large unsigned value and fails this check.
    if (static_cast<unsigned int>(index) >= frames_.size())
        throw scene_error(name_ + "out of bounds!", __LINE__, __FILE__);
    return std::next(frames_.begin(), index)->second;
}

void Animation::define_frame(float time, const std::string& plate)
{
    if (!frames_.emplace(time, Animation_Key_Frame(this, plate, time)).second)
        throw scene_error(name_ + " define_frame is defined ", __LINE__, __FILE__);
}

}
