#ifndef KAVO_ANIMATION_H
#define KAVO_ANIMATION_H

#include <map>
#include <string>

#include <kavo/kavoprerequisites.h>

namespace kavo {

class Animation;

// From its time on, the animation shows the plate named by its value.
class KAVO_API Animation_Key_Frame {
public:
    Animation_Key_Frame() : time_(0), animation_(nullptr) {}
    Animation_Key_Frame(Animation* animation, const std::string& value, float time)
        : time_(time), value_(value), animation_(animation)
    {
    }

    float get_time() const { return time_; }
    // The frame stays filed under the time it was defined with.
    void set_time(float time) { time_ = time; }
    const std::string& get_value() const { return value_; }
    void set_value(const std::string& value) { value_ = value; }
    const Animation* get_animation() const { return animation_; }

private:
    float time_;
    std::string value_;
    Animation* animation_;
};

// A named track of key frames by time, over the plates of its figure.
class KAVO_API Animation {
public:
    typedef std::map<float, Animation_Key_Frame> Frame_Map;

    // The count is accepted and not kept.
    Animation(const std::string& name, float duration, int count);
    virtual ~Animation();
    // A copy's key frames would still name the original.
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    const std::string& get_name() const { return name_; }
    // The figure keeps the animation under the name it was created with.
    void set_name(const std::string& name) { name_ = name; }
    float get_duration() const { return duration_; }
    void set_duration(float duration) { duration_ = duration; }

    int get_frame_count() const { return static_cast<int>(frames_.size()); }
    bool is_frame_defined(float time) const { return frames_.count(time) != 0; }
    // Exactly that time.
    const Animation_Key_Frame& get_frame(float time) const;
    // By position in ascending time; a negative index is out of bounds.
    const Animation_Key_Frame& get_frame(int index) const;
    // The key frames in ascending time.
    const Frame_Map& get_frames() const { return frames_; }

    void define_frame(float time, const std::string& plate);
    void undefine_frame(float time) { frames_.erase(time); }
    void undefine_all_frame() { frames_.clear(); }

private:
    Frame_Map frames_;
    std::string name_;
    float duration_;
};

}

#endif
