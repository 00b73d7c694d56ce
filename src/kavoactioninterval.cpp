#include <kavo/kavoactioninterval.h>

namespace kavo {

void Action_Interval::start_with_target(Entity* target)
{
    elapsed_ = 0;
    stopped_ = false;
    Action::start_with_target(target);
}

// A comparison with NaN is false: such an action is not done unless stopped.
bool Action_Interval::is_done() { return elapsed_ >= duration_ || stopped_; }

void Action_Interval::stop()
{
    stopped_ = true;
    Action::stop();
}

void Action_Interval::step(float dt)
{
    elapsed_ += dt * speed_;
    float r = elapsed_ / duration_;
    // NaN and +inf (a zero duration) end as 1 too; nothing clamps from below.
    update(r < 1.0f ? r : 1.0f);
}

}
