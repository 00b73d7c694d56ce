#ifndef KAVO_ACTION_INTERVALS_H
#define KAVO_ACTION_INTERVALS_H

#include <kavo/kavoactioninterval.h>
#include <kavo/kavorect.h>

namespace kavo {

// The interval kinds: each captures what it needs from the target when it starts and sets one
// property, interpolated linearly in t, at every update.

class KAVO_API Action_Move_To : public Action_Interval {
public:
    Action_Move_To(float duration, Point end) : Action_Interval(duration), end_(end) {}

    void start_with_target(Entity* target) override;
    void update(float t) override;

protected:
    Point start_;
    Point end_;
    Point delta_;
};

// Moves by the offset from wherever the target stands when it starts.
class KAVO_API Action_Move_By : public Action_Move_To {
public:
    Action_Move_By(float duration, Point by) : Action_Move_To(duration, Point(0, 0)) { delta_ = by; }

    void start_with_target(Entity* target) override;
};

// Rotations turn the short way: the start is folded into (-2 pi, 2 pi) and the difference
// wrapped into [-pi, pi]; the last update sets the destination exactly.
class KAVO_API Action_Rorate_To : public Action_Interval {
public:
    Action_Rorate_To(float duration, float angle) : Action_Interval(duration), start_(0), destination_(angle), difference_(0) {}

    void start_with_target(Entity* target) override;
    void update(float t) override;

private:
    float start_;
    float destination_;
    float difference_;
};

class KAVO_API Action_Rorate_By : public Action_Interval {
public:
    Action_Rorate_By(float duration, float angle) : Action_Interval(duration), by_(angle), start_(0) {}

    void start_with_target(Entity* target) override;
    void update(float t) override;

private:
    float by_;
    float start_;
};

class KAVO_API Action_Scale_To : public Action_Interval {
public:
    Action_Scale_To(float duration, float s) : Action_Scale_To(duration, s, s) {}
    Action_Scale_To(float duration, float sx, float sy)
        : Action_Interval(duration), start_width_(0), start_height_(0), end_width_(sx), end_height_(sy),
          delta_width_(0), delta_height_(0)
    {
    }

    void start_with_target(Entity* target) override;
    void update(float t) override;

protected:
    float start_width_;
    float start_height_;
    float end_width_;
    float end_height_;
    float delta_width_;
    float delta_height_;
};

// Adds the increment to the starting scale.
class KAVO_API Action_Scale_By : public Action_Scale_To {
public:
    Action_Scale_By(float duration, float sx, float sy) : Action_Scale_To(duration, sx, sy) {}

    void start_with_target(Entity* target) override;
};

// The fades write one absolute alpha, clamped to 0..255, to all four corners.
class KAVO_API Action_Fade_Out : public Action_Interval {
public:
    explicit Action_Fade_Out(float duration) : Action_Interval(duration) {}

    void update(float t) override;
};

class KAVO_API Action_Fade_In : public Action_Interval {
public:
    explicit Action_Fade_In(float duration) : Action_Interval(duration) {}

    void update(float t) override;
};

// Waits; pads sequences and spawns.
class KAVO_API Action_Delay : public Action_Interval {
public:
    explicit Action_Delay(float duration) : Action_Interval(duration) {}
};

}

#endif
