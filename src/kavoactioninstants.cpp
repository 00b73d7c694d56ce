/*
 * Implements the instant actions, which act once in start_with_target after the base records the
 * target.
 */
#include <kavo/kavoactioninstants.h>

#include <kavo/kavoentity.h>

namespace kavo {

// Any dt completes the action in one step with full progress.
void Action_Instant::step(float) { update(1.0f); }

void Action_Show::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    target->set_visible(true);
}

void Action_Hide::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    target->set_visible(false);
}

void Action_Toggle_Visibility::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    target->set_visible(!target->visible());
}

void Action_Place::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    target->set_position(point_);
}

// The target goes to the callback unchanged, null included.
void Action_Func::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    (*callback_)(target, get_data());
}

}
