#ifndef KAVO_ACTION_INTERVAL_H
#define KAVO_ACTION_INTERVAL_H

#include <kavo/kavoaction.h>

namespace kavo {

// An action that runs for a duration: each step adds the frame time times the speed to the
// elapsed time and hands the progress t = elapsed / duration, clamped to 1 from above, to update.
class KAVO_API Action_Interval : public Action {
public:
    explicit Action_Interval(float duration) : duration_(duration), elapsed_(0), stopped_(false), speed_(1.0f) {}

    // Restarts from t = 0.
    void start_with_target(Entity* target) override;
    // Elapsed has reached the duration, or stop() was called.
    bool is_done() override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    void set_speed(float speed) override { speed_ = speed; }

    virtual float duration() const { return duration_; }
    virtual void set_duration(float duration) { duration_ = duration; }
    virtual float speed() const { return speed_; }

private:
    float duration_;
    float elapsed_;
    bool stopped_;
    float speed_;
};

}

#endif
