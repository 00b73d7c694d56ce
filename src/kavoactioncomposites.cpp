/*
 * Builds the composite actions. Sequence and Spawn take a null-ended list, check that each entry
 * is an interval action and fold the list into a left-deep chain of pair nodes whose duration
 * becomes their own. Each forwards start, stop and update to that chain and deletes it when
 * destroyed. Repeat_Forever wraps one action, steps it and restarts it on the same target whenever
 * it finishes.
 */
#include <kavo/kavoactioncomposites.h>

#include <cstdarg>
#include <vector>

#include <kavo/kavoerror.h>

#include "kavoactionpairs.h"
#include "kavoactionrun.h"

namespace kavo {

namespace {

// The first action and the rest of the list up to its null end.
std::vector<Action*> read_list(Action* first, va_list args)
{
    std::vector<Action*> list;
    // A null first argument yields an empty list, which chain then refuses.
    if (first == nullptr)
        return list;
    list.push_back(first);
    // va_arg reads until the first null, so callers must end the list with a null Action*.
    while (Action* a = va_arg(args, Action*))
        list.push_back(a);
    return list;
}

// Chains the list into nodes, left-deep. The composite owns the whole list from the start, so a
// list it refuses is deleted before the error is raised.
template <typename Pair>
Action_Interval* chain(const std::vector<Action*>& list)
{
    // An empty list starts false, so it is refused just like a list holding a non-interval action.
    bool all_intervals = !list.empty();
    for (Action* a : list)
        all_intervals = all_intervals && dynamic_cast<Action_Interval*>(a) != nullptr;
    if (!all_intervals) {
        for (Action* a : list)
            delete a;
        throw scene_error("action is not an interval action !", __LINE__, __FILE__);
    }
    Action_Interval* current = static_cast<Action_Interval*>(list[0]);
    // For a, b, c this builds Pair(Pair(a, b), c); a single action is returned unwrapped.
    for (size_t i = 1; i < list.size(); ++i)
        current = new Pair(current, static_cast<Action_Interval*>(list[i]));
    return current;
}

}

Action_Sequence::Action_Sequence(Action* first, ...) : Action_Interval(0), inner_(nullptr)
{
    va_list args;
    va_start(args, first);
    std::vector<Action*> list = read_list(first, args);
    va_end(args);
    inner_ = chain<Action_Sequence_Pair>(list);
    // The composite takes the total duration of its chain.
    set_duration(inner_->duration());
}

Action_Sequence::~Action_Sequence()
{
    hand_on_target(*inner_);
    delete inner_;
}

void Action_Sequence::start_with_target(Entity* target)
{
    // The base records the target before the chain starts on it.
    Action_Interval::start_with_target(target);
    inner_->start_with_target(target);
}

void Action_Sequence::stop()
{
    inner_->stop();
    Action_Interval::stop();
}

void Action_Sequence::update(float t) { inner_->update(t); }

Action_Spawn::Action_Spawn(Action* first, ...) : Action_Interval(0), inner_(nullptr)
{
    va_list args;
    va_start(args, first);
    std::vector<Action*> list = read_list(first, args);
    va_end(args);
    inner_ = chain<Action_Spawn_Pair>(list);
    set_duration(inner_->duration());
}

Action_Spawn::~Action_Spawn()
{
    hand_on_target(*inner_);
    delete inner_;
}

void Action_Spawn::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    inner_->start_with_target(target);
}

void Action_Spawn::stop()
{
    inner_->stop();
    Action_Interval::stop();
}

void Action_Spawn::update(float t) { inner_->update(t); }

Action_Repeat_Forever::Action_Repeat_Forever(Action* inner) : stopped_(false), inner_(inner)
{
    // A null inner action is refused here, so later calls use inner_ unchecked.
    if (inner == nullptr)
        throw scene_error("action is null !", __LINE__, __FILE__);
}

Action_Repeat_Forever::~Action_Repeat_Forever()
{
    hand_on_target(*inner_);
    delete inner_;
}

// The target first, so that a child destroying it at its start is found among its actions.
void Action_Repeat_Forever::start_with_target(Entity* target)
{
    Action::start_with_target(target);
    inner_->start_with_target(target);
}

void Action_Repeat_Forever::step(float dt)
{
    inner_->step(dt);
    // If this step removed the running action, return before touching inner_ again.
    if (Action_Run::removed_now())
        return;
    if (inner_->is_done()) {
        inner_->stop();
        // A finished inner action is stopped and started again on the same target.
        inner_->start_with_target(target());
    }
}

void Action_Repeat_Forever::stop()
{
    inner_->stop();
    stopped_ = true;
    Action::stop();
}

}
