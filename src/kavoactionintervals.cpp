/*
 * Implements the interval actions that move, rotate, scale and fade an entity: each records the
 * target's starting value and the change in start_with_target, then update(t) sets start plus
 * change times progress t.
 */
#include <kavo/kavoactionintervals.h>

#include <cmath>

#include <kavo/kavoentity.h>

namespace kavo {

namespace {

const float two_pi = 6.2831855f;

// The target's rotation folded into (-2 pi, 2 pi), keeping its sign: the same direction, no jump.
float folded_rotation(const Entity* e) { return std::fmod(e->rotation(), two_pi); }

// Truncated toward zero after clamping, so a progress outside 0..1 cannot leave the byte range.
int alpha_of(float a) { return a > 0.0f ? int(a < 255.0f ? a : 255.0f) : 0; }

// Only the alpha of the entity's color is replaced.
void set_alpha(Entity* e, float a)
{
    Color_Rect c = e->color();
    c.set_alpha(alpha_of(a));
    e->set_color(c);
}

}

void Action_Move_To::start_with_target(Entity* target)
{
    start_ = target->position();
    delta_ = end_ - start_;
    Action_Interval::start_with_target(target);
}

void Action_Move_To::update(float t)
{
    target()->set_position(Point(start_.x + delta_.x * t, start_.y + delta_.y * t));
}

void Action_Move_By::start_with_target(Entity* target)
{
    // Move_To's start overwrites delta_ with end_ minus start, so the relative step is saved and
    // put back.
    Point by = delta_;
    Action_Move_To::start_with_target(target);
    delta_ = by;
}

void Action_Rorate_To::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    start_ = folded_rotation(target);
    // std::remainder gives the signed difference within pi, so the turn takes the short way: from
    // 0.1 to 6.0 the difference is about -0.383, not 5.9.
    difference_ = std::remainder(destination_ - start_, two_pi);
}

void Action_Rorate_To::update(float t)
{
    // At t of 1 the exact destination is set rather than the folded start plus the difference.
    target()->set_rotation(t == 1.0f ? destination_ : start_ + difference_ * t);
}

void Action_Rorate_By::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    start_ = folded_rotation(target);
}

void Action_Rorate_By::update(float t) { target()->set_rotation(start_ + by_ * t); }

void Action_Scale_To::start_with_target(Entity* target)
{
    Action_Interval::start_with_target(target);
    Size s = target->scale();
    start_width_ = s.width;
    start_height_ = s.height;
    delta_width_ = end_width_ - start_width_;
    delta_height_ = end_height_ - start_height_;
}

void Action_Scale_To::update(float t)
{
    target()->set_scale(Size(start_width_ + delta_width_ * t, start_height_ + delta_height_ * t));
}

void Action_Scale_By::start_with_target(Entity* target)
{
    Action_Scale_To::start_with_target(target);
    // The change becomes the end values themselves, so the final scale is the start plus
    // end_width_ and end_height_.
    delta_width_ = end_width_;
    delta_height_ = end_height_;
}

// At t=0.5, 127.5 truncates to an alpha of 127.
void Action_Fade_Out::update(float t) { set_alpha(target(), (1.0f - t) * 255.0f); }

void Action_Fade_In::update(float t) { set_alpha(target(), t * 255.0f); }

}
