#ifndef KAVO_ACTION_H
#define KAVO_ACTION_H

#include <kavo/kavoprerequisites.h>

namespace kavo {

class Action_Manager;
class Entity;

// A timed operation on one entity. The manager (or a composite) that owns it starts it with its
// target, steps it and asks whether it is done; this base is done at once and changes nothing.
class KAVO_API Action {
public:
    Action() : tag_(0), pause_(false), owned_(false), data_(0), target_(nullptr) {}
    // Copies take the values, not the ownership: a copy is another action, held by no manager yet.
    Action(const Action& other)
        : tag_(other.tag_), pause_(other.pause_), owned_(false), data_(other.data_), target_(other.target_)
    {
    }
    Action& operator=(const Action& other);
    // Owners delete actions through this pointer type; no destructor of the engine's touches the target.
    // In a destructor, target() is the live target or null: once the entity has gone, the manager has
    // let go of it.
    virtual ~Action();

    unsigned int get_tag() const { return tag_; }
    void set_tag(unsigned int tag) { tag_ = tag; }
    unsigned int get_data() const { return data_; }
    void set_data(unsigned int data) { data_ = data; }
    // Read by the manager only: a paused action is not stepped.
    bool is_pause() const { return pause_; }
    void set_pause(bool pause) { pause_ = pause; }
    void pause() { pause_ = true; }
    void resume() { pause_ = false; }
    Entity* target() const { return target_; }

    virtual void start_with_target(Entity* target) { target_ = target; }
    virtual bool is_done() { return true; }
    virtual void stop() { target_ = nullptr; }
    virtual void step(float) {}
    virtual void update(float) {}
    // 1 on every action; an interval's own factor is its speed().
    virtual float get_speed() const { return 1.0f; }
    virtual void set_speed(float) {}

protected:
    // For a composite's destructor, before it deletes a child: a composite whose target the manager let
    // go of has its child let go of it too.
    void hand_on_target(Action& child) const
    {
        if (!target_)
            child.target_ = nullptr;
    }

private:
    friend class Action_Manager;

    uint32_t tag_;
    bool pause_;
    // Set once a manager has taken the action over; it keeps it until it deletes it.
    bool owned_;
    uint32_t data_;
    Entity* target_;
};

}

#endif
