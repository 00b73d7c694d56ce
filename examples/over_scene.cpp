/*
 * Builds the game-over screen: the hills, a hunter who keeps jumping, the GAME OVER title, the
 * score and best labels, and the AGAIN and MENU buttons. Game::round_over calls set_score before
 * it replaces the round with this scene. Entering the scene plays the "Over" effect.
 */
#include "over_scene.h"

#include "game_sound.h"

using namespace kavo;

namespace game {

namespace {

// Plays the jump once; it ends on its last frame, standing.
class Jump : public Action_Func::Callback {
public:
    // One shared callback serves the loop, and its numeric argument is ignored.
    bool operator()(Entity* entity, unsigned int) override
    {
        static_cast<Sprite*>(entity)->play_animation("jump", true, false);
        return true;
    }
};

Jump jump;

}

Over_Scene::Over_Scene(Game& game)
    : Game_Scene("over", game), again_([&game] { game.play_again(); }), menu_([&game] { game.back_to_title(); })
{
    Layer* ground = layer("ground");
    Layer* buttons = layer("buttons");
    Layer* text = layer("text");
    hills(ground);
    Sprite* hunter = sprite(ground, "hunter", "Hero", "stand", Point(SCREEN_W / 2, 575));
    // Hot (0.5, 1) puts the sprite's bottom centre at the point, so the hunter stands with his
    // feet at y = 575.
    hunter->set_hot(Point(0.5f, 1.0f));
    // Each loop starts the jump animation, waits 0.15 s, rises 40 pixels in 0.25 s, comes back
    // down in 0.25 s and rests 0.6 s: 1.25 s per jump.
    hunter->run_action(new Action_Repeat_Forever(new Action_Sequence(
        new Action_Func(&jump, 0), new Action_Delay(0.15f), new Action_Move_By(0.25f, Point(0, -40)),
        new Action_Move_By(0.25f, Point(0, 40)), new Action_Delay(0.6f), nullptr)));

    label(text, "title", "GAME OVER", Rect(0, 140, SCREEN_W, 160));
    score_ = label(text, "score", "", Rect(0, 190, SCREEN_W, 210));
    best_ = label(text, "best", "", Rect(0, 215, SCREEN_W, 235));
    button(buttons, text, "AGAIN", SCREEN_W / 2, 280, &again_);
    button(buttons, text, "MENU", SCREEN_W / 2, 340, &menu_);
}

void Over_Scene::set_score(int score, bool best)
{
    score_->set_text("SCORE " + std::to_string(score));
    // Without a new best, game_.best() is still the earlier best, because round_over raises it
    // only for a new best.
    best_->set_text(best ? "A NEW BEST!" : "BEST " + std::to_string(game_.best()));
}

void Over_Scene::enter()
{
    play_effect("Over", SCREEN_W / 2);
    Game_Scene::enter();
}

void Over_Scene::on_key_down(Key_Code key)
{
    // Return and Escape make the same switches as AGAIN and MENU.
    if (key == key_return)
        game_.play_again();
    else if (key == key_escape)
        game_.back_to_title();
}

}
