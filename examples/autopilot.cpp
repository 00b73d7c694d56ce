/*
 * Scripts a headless run's input as a list of waypoints, all added by the constructor. step is
 * called with the run's time and passes each waypoint that is due to act. act moves the mouse
 * there and presses a button or key. step then releases it BUTTON_HOLD seconds later, and
 * otherwise glides the mouse in a straight line toward the next waypoint. shots gives the times
 * and file names of the frames to keep.
 */
#include "autopilot.h"

#include <kavo_platform/testing.h>

#include "game.h"
#include "play_scene.h"

using namespace kavo;

namespace pt = kavo_platform::test;

namespace {

const double ROUND_START = 2.0;
const double BUTTON_HOLD = 0.05;
const float AIM_AGE = 1.2f;
const Point START(400, 230), QUIT(400, 350), SOUND(360, 290), MENU(400, 360);

}

Autopilot::Autopilot(HWND window) : window_(window)
{
    add(0, Point(600, 480));
    add(0.6, SOUND, Act::click);
    add(1.4, SOUND, Act::click);
    add(ROUND_START, START, Act::click);
    // Aiming stops once a bird's aim time would fall in the round's last second. Every fourth bird
    // (n = 3, 7, 11…) is skipped. Birds with n % 5 == 2 fire with Space: n = 2, 12, 17…, since 7
    // is already skipped.
    for (int n = 0; game::Play_Scene::launch_time(n) + AIM_AGE < game::ROUND_SECONDS - 1; ++n) {
        if (n % 4 == 3)
            continue;
        const float age = game::Play_Scene::launch_time(n) + AIM_AGE;
        const Point at = game::Play_Scene::bird_position(n, AIM_AGE);
        if (n % 5 == 2)
            add(ROUND_START + age, at, Act::key, VK_SPACE);
        else
            add(ROUND_START + age, at, Act::click);
    }
    const double over = ROUND_START + game::ROUND_SECONDS;
    add(over + 2.5, MENU, Act::key, VK_RETURN);
    add(over + 5.0, MENU, Act::key, VK_ESCAPE);
    add(over + 6.5, QUIT, Act::click);
}

const std::vector<Autopilot::Shot>& Autopilot::shots()
{
    static const std::vector<Shot> list = {
        {1.0, "title.png"},
        {12.0, "play.png"},
        {ROUND_START + game::ROUND_SECONDS + 1.5, "over.png"},
        {ROUND_START + game::ROUND_SECONDS + 4.5, "again.png"}};
    return list;
}

void Autopilot::add(double time, const Point& at, Act act, int key) { track_.push_back(Waypoint{time, at, act, key}); }

// Buttons and keys go up again BUTTON_HOLD after they went down.
void Autopilot::step(double time)
{
    // track_ must be in time order: next_ only moves forward, so a waypoint added earlier than its
    // predecessor would fire late.
    while (next_ < track_.size() && track_[next_].time <= time)
        act(track_[next_++]);
    // Before the first waypoint and after the last there is no pair to glide between.
    if (next_ == 0 || next_ == track_.size())
        return;
    const Waypoint& from = track_[next_ - 1];
    const Waypoint& to = track_[next_];
    // t is the fraction of the way between the last fired waypoint and the next. At 0.3 s, between
    // (600, 480) at 0 and SOUND (360, 290) at 0.6, t = 0.5 gives (480, 385).
    const float t = float((time - from.time) / (to.time - from.time));
    const Point at(from.at.x + (to.at.x - from.at.x) * t, from.at.y + (to.at.y - from.at.y) * t);
    if (button_down_ && time >= from.time + BUTTON_HOLD) {
        pt::simulate_mouse_button(window_, int(from.at.x), int(from.at.y), false);
        button_down_ = false;
    }
    if (key_down_ && time >= from.time + BUTTON_HOLD) {
        pt::simulate_key(key_, false, false);
        key_down_ = false;
    }
    // The mouse holds still while anything is down, so each release lands where its press did.
    if (!button_down_ && !key_down_)
        pt::simulate_mouse_move(window_, int(at.x), int(at.y));
}

void Autopilot::act(const Waypoint& point)
{
    pt::simulate_mouse_move(window_, int(point.at.x), int(point.at.y));
    if (point.act == Act::click) {
        pt::simulate_mouse_button(window_, int(point.at.x), int(point.at.y), true);
        button_down_ = true;
    } else if (point.act == Act::key) {
        pt::simulate_key(point.key, true, false);
        key_ = point.key;
        key_down_ = true;
    }
}
