/*
 * Runs a round: a fixed pool of bird sprites is reused for a list of flights that repeats,
 * launched on a timetable, shot with a click or Space, and sent falling for points. Each bird goes
 * from free to flying to falling and back to free. The Gone callback, run with the bird's index at
 * the end of its flight or fall action, puts it back in the pool. enter resets the round. update
 * counts the time, launches the flights that are due, refreshes the clock label and reports the
 * score to the game once, after ROUND_SECONDS.
 */
#include "play_scene.h"

#include <cmath>

#include "game_sound.h"

using namespace kavo;

namespace game {

namespace {

// The flights of a round, taken in turn: the height, the side it comes from, how long it takes to
// cross and whether it is a small, quick one.
struct Flight {
    float y;
    bool from_left;
    float seconds;
    bool small;
};

// Eight flights: the ninth launch flies the first flight's course again.
const Flight FLIGHTS[] = {{120, true, 4.0f, false},  {260, false, 3.5f, false}, {190, true, 3.0f, false},
                          {330, false, 4.0f, false}, {90, false, 2.2f, true},   {400, true, 3.2f, false},
                          {230, false, 2.8f, false}, {150, true, 2.0f, true}};
const int FLIGHT_COUNT = sizeof FLIGHTS / sizeof FLIGHTS[0];
// Launch n is due at 0.5 + 0.9n seconds: 0.5, 1.4, 2.3 and so on.
const float FIRST_LAUNCH = 0.5f, LAUNCH_INTERVAL = 0.9f;
const float BIRD_W = 48, BIRD_H = 40, SMALL = 0.7f, FALL_SECONDS = 1;

// With eight flights, n = 8 gives flight 0 and n = 13 gives flight 5.
const Flight& flight(int n) { return FLIGHTS[n % FLIGHT_COUNT]; }

// A bird starts one width off its side of the screen, at x = -48 when it comes from the left.
Point start_of(int n) { return Point(flight(n).from_left ? -BIRD_W : SCREEN_W + BIRD_W, flight(n).y); }

// Each bird climbs or dives a little on its way across.
Point end_of(int n) { return Point(flight(n).from_left ? SCREEN_W + BIRD_W : -BIRD_W, flight(n).y + 40.0f * (n % 3 - 1)); }

}

// gone_ holds this scene so that the callback can free birds in it.
Play_Scene::Play_Scene(Game& game) : Game_Scene("play", game), gone_(this)
{
    Layer* flock = layer("birds");
    hills(layer("ground"));
    Layer* hud = layer("hud");
    for (int i = 0; i < MAX_BIRDS; ++i) {
        Sprite* bird = sprite(flock, "bird" + std::to_string(i), "Bird", "wings_mid", Point());
        // The birds are hidden only when enter frees them.
        birds_[i] = Bird{bird, State::free, 0};
    }
    score_label_ = label(hud, "score", "", Rect(20, 40, 300, 60), 0);
    time_label_ = label(hud, "time", "", Rect(500, 40, 780, 60), 2);
    hint_ = label(hud, "hint", "CLICK OR SPACE TO SHOOT", Rect(0, 280, SCREEN_W, 300));
    popup_ = label(hud, "popup", "", Rect(0, 0, 60, 20));
}

float Play_Scene::launch_time(int n) { return FIRST_LAUNCH + n * LAUNCH_INTERVAL; }

Point Play_Scene::bird_position(int n, float age)
{
    // t is held to the range 0 to 1: for flight 0 at an age of 2 s, t = 0.5, which gives x = (-48
    // + 848) / 2 = 400 and y = (120 + 80) / 2 = 100.
    const float t = std::min(1.0f, age / flight(n).seconds);
    const Point a = start_of(n), b = end_of(n);
    return Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// Actions run only on entities that are running: the round's first ones start after the scene entered.
void Play_Scene::enter()
{
    Game_Scene::enter();
    for (Bird& bird : birds_)
        free_bird(bird);
    time_ = 0;
    launched_ = 0;
    score_ = 0;
    // -1 never matches a real count, so the first update always writes the clock label.
    shown_seconds_ = -1;
    over_ = false;
    score_label_->set_text("SCORE 0");
    // A round left with Escape may have left these half way through their actions.
    popup_->remove_all_action();
    popup_->set_text("");
    hint_->remove_all_action();
    hint_->set_color(Color_Rect(Color(20, 30, 70)));
    // The hint stays for 2 s and then fades out over 1 s.
    hint_->run_action(new Action_Sequence(new Action_Delay(2), new Action_Fade_Out(1), nullptr));
}

void Play_Scene::update(float dt)
{
    time_ += dt;
    // Launches stop at 28 s: the last one is n = 30, due at 27.5 s. A long dt launches every
    // flight that has fallen due in a single frame.
    while (launch_time(launched_) <= std::min(time_, ROUND_SECONDS - 2))
        launch(launched_++);
    show_time();
    // over_ keeps the score from being reported twice if update runs again after the switch.
    if (!over_ && time_ >= ROUND_SECONDS) {
        over_ = true;
        game_.round_over(score_);
    }
    Game_Scene::update(dt);
}

void Play_Scene::show_time()
{
    // The countdown is rounded up and never goes below 0: at time 0.1 it shows 30, and at 29.01 it
    // shows 1.
    const int seconds = std::max(0, int(std::ceil(ROUND_SECONDS - time_)));
    if (seconds == shown_seconds_)
        return;
    shown_seconds_ = seconds;
    time_label_->set_text("TIME " + std::to_string(seconds));
}

void Play_Scene::on_key_down(Key_Code key)
{
    if (key == key_space)
        shoot(aim_);
    else if (key == key_escape)
        game_.back_to_title();
}

void Play_Scene::on_mouse_move(const Point& point) { aim_ = point; }

void Play_Scene::on_mouse_down(const Point& point, Mouse_ButtonID button)
{
    if (button == mouse_left)
        shoot(point);
}

// A free bird sets off on the nth flight; with none free, the flight is skipped.
void Play_Scene::launch(int n)
{
    // Uses the first free bird in array order.
    for (Bird& bird : birds_) {
        if (bird.state != State::free)
            continue;
        const Flight& f = flight(n);
        Sprite* sprite = bird.sprite;
        bird.state = State::flying;
        // A small bird is worth 3 points and the others 1.
        bird.points = f.small ? 3 : 1;
        sprite->set_position(start_of(n));
        sprite->set_scale(f.small ? Size(SMALL, SMALL) : Size(1, 1));
        // A bird from the right is flipped on x so that it faces the way it flies.
        sprite->set_flip(Size(f.from_left ? 0.0f : 1.0f, 0));
        sprite->set_rotation(0);
        sprite->set_color(Color_Rect(Color(255, 255, 255)));
        sprite->set_visible(true);
        sprite->play_animation("flap", false, true);
        // When the flight ends, gone_ gets this bird's index in birds_ and frees it.
        sprite->run_action(new Action_Sequence(new Action_Move_To(f.seconds, end_of(n)),
                                               new Action_Func(&gone_, unsigned(&bird - birds_)), nullptr));
        // The rocking runs alongside the flight, turning between 0.12 and -0.12 radians every 0.25
        // s.
        sprite->run_action(new Action_Repeat_Forever(
            new Action_Sequence(new Action_Rorate_To(0.25f, 0.12f), new Action_Rorate_To(0.25f, -0.12f), nullptr)));
        return;
    }
}

// The shot hits the first flying bird whose box holds the point.
void Play_Scene::shoot(const Point& at)
{
    // The shot sound plays whether or not a bird is hit, panned to where the shot lands.
    play_effect("Shot", at.x);
    for (Bird& bird : birds_) {
        const Point p = bird.sprite->position();
        const Size scale = bird.sprite->scale();
        // The hit box shrinks with the bird's scale: a small bird's half-width is 24 * 0.7 = 16.8.
        if (bird.state == State::flying && std::fabs(at.x - p.x) <= BIRD_W / 2 * scale.width &&
            std::fabs(at.y - p.y) <= BIRD_H / 2 * scale.height) {
            fall(bird, unsigned(&bird - birds_));
            return;
        }
    }
}

void Play_Scene::fall(Bird& bird, unsigned int index)
{
    score_ += bird.points;
    score_label_->set_text("SCORE " + std::to_string(score_));
    const Point p = bird.sprite->position();
    play_effect("Hit", p.x);

    Sprite* sprite = bird.sprite;
    // A falling bird can no longer be hit, because shoot tests for flying birds only.
    bird.state = State::falling;
    sprite->stop_animation();
    // Removing the flight's actions keeps its gone_ call from freeing the bird mid-fall; the fall
    // carries a gone_ call of its own.
    sprite->remove_all_action();
    sprite->set_displayed_plate("hit");
    // The bird falls from its height to the bottom edge while turning 3π, a turn and a half, in
    // FALL_SECONDS.
    sprite->run_action(new Action_Sequence(
        new Action_Spawn(new Action_Move_By(FALL_SECONDS, Point(0, SCREEN_H - p.y)), new Action_Rorate_By(FALL_SECONDS, 3 * PI),
                         nullptr),
        new Action_Func(&gone_, index), nullptr));

    // The round has one popup, so a new hit moves it and restarts its rise and fade.
    popup_->set_text("+" + std::to_string(bird.points));
    popup_->set_position(Point(p.x - 30, p.y - 40));
    popup_->set_color(Color_Rect(Color(255, 255, 255)));
    popup_->remove_all_action();
    popup_->run_action(new Action_Spawn(new Action_Move_By(0.6f, Point(0, -30)), new Action_Fade_Out(0.6f), nullptr));
}

// Called from a bird's own action, so it only marks the bird's actions for removal.
void Play_Scene::free_bird(Bird& bird)
{
    bird.state = State::free;
    bird.sprite->set_visible(false);
    bird.sprite->stop_animation();
    bird.sprite->remove_all_action();
}

bool Play_Scene::Gone::operator()(Entity*, unsigned int bird)
{
    // The number that Action_Func carries is the bird's index in birds_.
    scene_->free_bird(scene_->birds_[bird]);
    return true;
}

}
