/*
 * Two-child composites that longer sequences and spawns are built from. A sequence pair splits its
 * normalised time at one point, starts each child when it is reached and finishes it with
 * update(1) and stop() when it is passed. A spawn pair pads the shorter child with a delay so both
 * children get the same time. After each child call that has another one after it, both pairs
 * check Action_Run::removed_now() and return at once if their target was destroyed in the
 * meantime.
 */
#include "kavoactionpairs.h"

#include <initializer_list>

#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoactionintervals.h>

#include "kavoactionrun.h"

namespace kavo {

Action_Sequence_Pair::Action_Sequence_Pair(Action_Interval* first, Action_Interval* second)
    : Action_Interval(0), split_(0), last_(-1), children_stopped_(false), actions_{first, second}
{
    // The pair lasts as long as both children back to back: 1 s and 3 s make 4 s.
    set_duration(first->duration() + second->duration());
}

Action_Sequence_Pair::~Action_Sequence_Pair()
{
    for (Action_Interval* action : actions_) {
        hand_on_target(*action);
        delete action;
    }
}

void Action_Sequence_Pair::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    // Two children of 0 s split at 0, not 0 / 0: the first runs through, then the second.
    split_ = duration() != 0 ? actions_[0]->duration() / duration() : 0.0f;
    last_ = -1;
    children_stopped_ = false;
}

void Action_Sequence_Pair::stop()
{
    if (children_stopped_)
        return;
    children_stopped_ = true;
    actions_[0]->stop();
    actions_[1]->stop();
    Action_Interval::stop();
}

namespace {

// Each is false once a call has removed the action run now (its target destroyed): stop there.
bool started(Action_Interval* action, Entity* target)
{
    action->start_with_target(target);
    return !Action_Run::removed_now();
}

// If the final update removed the run, stop() is skipped and the caller returns as well.
bool finished(Action_Interval* action)
{
    action->update(1.0f);
    if (Action_Run::removed_now())
        return false;
    action->stop();
    return true;
}

}

void Action_Sequence_Pair::update(float t)
{
    children_stopped_ = false;
    int index;
    float local;
    // Local time rescales each half to 0..1. With split 0.25, t 0.1 gives child 0 at 0.4, and t
    // 0.5 gives child 1 at (0.5 - 0.25) / 0.75, about 0.33. A half of zero width gets 1.
    if (t < split_) {
        index = 0;
        local = split_ != 0 ? t / split_ : 1.0f;
    } else {
        index = 1;
        local = split_ != 1 ? (t - split_) / (1.0f - split_) : 1.0f;
    }
    Entity* e = target();
    // A first update that is already past the split still runs the first child through start,
    // update(1) and stop before the second child starts.
    if (last_ == -1 && index == 1 && !(started(actions_[0], e) && finished(actions_[0])))
        return;
    // On a change of child, the child being left is finished before the new one is started, and
    // last_ moves only once the new child has had its update.
    if (index != last_) {
        if (last_ != -1 && !finished(actions_[last_]))
            return;
        if (!started(actions_[index], e))
            return;
    }
    actions_[index]->update(local);
    last_ = index;
}

namespace {

// Pads a shorter action with a delay behind it; a no-op when it is not shorter.
Action_Interval* padded(Action_Interval* action, float to)
{
    float d = action->duration();
    // For example, 2 s against 5 s becomes a sequence of the 2 s action followed by a 3 s delay.
    return d < to ? new Action_Sequence(action, new Action_Delay(to - d), nullptr) : action;
}

}

Action_Spawn_Pair::Action_Spawn_Pair(Action_Interval* first, Action_Interval* second)
    : Action_Interval(0), first_(first), second_(second)
{
    // Both durations are read before padding, since padding replaces the pointers.
    float d1 = first->duration();
    float d2 = second->duration();
    second_ = padded(second, d1);
    first_ = padded(first, d2);
    set_duration(d1 < d2 ? d2 : d1);
}

Action_Spawn_Pair::~Action_Spawn_Pair()
{
    for (Action_Interval* action : {first_, second_}) {
        hand_on_target(*action);
        delete action;
    }
}

void Action_Spawn_Pair::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    first_->start_with_target(target);
    if (!Action_Run::removed_now())
        second_->start_with_target(target);
}

void Action_Spawn_Pair::stop()
{
    first_->stop();
    second_->stop();
    Action_Interval::stop();
}

void Action_Spawn_Pair::update(float t)
{
    first_->update(t);
    if (!Action_Run::removed_now())
        second_->update(t);
}

}
