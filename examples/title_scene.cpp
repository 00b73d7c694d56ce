/*
 * Sets up the title screen on four layers: a bird looping across the sky, the hills, a hunter
 * pacing them, captions, START and QUIT buttons and a SOUND check button. Return and Escape do
 * what START and QUIT do. update() watches the check button and switches the sound when its state
 * changes.
 */
#include "title_scene.h"

#include "game_sound.h"

using namespace kavo;

namespace game {

namespace {

// Faces the hunter the other way at each end of his walk; his images face right.
class Turn_Around : public Action_Func::Callback {
public:
    bool operator()(Entity* entity, unsigned int) override
    {
        // Toggles the horizontal flip between 1 and 0, so each call after a leg of the walk turns
        // him round.
        entity->set_flip(Size(entity->flip().width == 1 ? 0.0f : 1.0f, 0));
        return true;
    }
};

// Callbacks outlive the actions that call them.
Turn_Around turn_around;

}

Title_Scene::Title_Scene(Game& game)
    : Game_Scene("title", game), start_([&game] { game.start_round(); }), quit_([&game] { game.quit(); })
{
    Layer* birds = layer("birds");
    Layer* ground = layer("ground");
    Layer* buttons = layer("buttons");
    Layer* text = layer("text");
    add_bird(birds);
    hills(ground);
    add_hunter(ground);

    label(text, "title", "KAVO SHOOTING GALLERY", Rect(0, 90, SCREEN_W, 110));
    label(text, "goal", "SHOOT THE BIRDS BEFORE THEY GET AWAY", Rect(0, 130, SCREEN_W, 150));
    label(text, "keys", "CLICK OR SPACE SHOOTS, ESCAPE ENDS A ROUND", Rect(0, 150, SCREEN_W, 170));
    button(buttons, text, "START", SCREEN_W / 2, 210, &start_);
    button(buttons, text, "QUIT", SCREEN_W / 2, 330, &quit_);

    sound_ = create_check_button("sound", sprite_image("CheckNormal")->get_size());
    sound_->set_position(Point(340, 270));
    sound_->set_image(sprite_image("CheckNormal"), sprite_image("CheckHover"), sprite_image("CheckPressed"), nullptr,
                      sprite_image("CheckNormal"));
    sound_->set_checked_image(sprite_image("CheckedNormal"), sprite_image("CheckedHover"),
                              sprite_image("CheckedPressed"), nullptr, sprite_image("CheckedNormal"));
    // Checked from the start to match sound_on_, so update() makes no switch and no click on the
    // first frame.
    sound_->set_checked(true);
    buttons->add_child(sound_);
    label(text, "sound caption", "SOUND", Rect(392, 281, 480, 299), 0);
}

void Title_Scene::add_hunter(Layer* layer)
{
    Sprite* hunter = sprite(layer, "hunter", "Hero", "stand", Point(250, 575));
    // With the hot point at (0.5, 1), Point(250, 575) is the bottom middle of his image.
    hunter->set_hot(Point(0.5f, 1.0f));
    hunter->play_animation("walk", false, true);
    // Four seconds 300 pixels right, turn, four seconds back, turn: he paces between x 250 and 550
    // forever.
    hunter->run_action(new Action_Repeat_Forever(new Action_Sequence(
        new Action_Move_By(4, Point(300, 0)), new Action_Func(&turn_around, 0), new Action_Move_By(4, Point(-300, 0)),
        new Action_Func(&turn_around, 0), nullptr)));
}

void Title_Scene::add_bird(Layer* layer)
{
    Sprite* bird = sprite(layer, "bird", "Bird", "wings_mid", Point(-60, 420));
    bird->play_animation("flap", false, true);
    // Move_By is relative, so Action_Place puts the bird back at (-60, 420) each loop. Over 5 s it
    // ends 60 pixels past the right edge and 60 higher, then waits 1 s.
    bird->run_action(new Action_Repeat_Forever(new Action_Sequence(
        new Action_Place(Point(-60, 420)), new Action_Move_By(5, Point(SCREEN_W + 120, -60)), new Action_Delay(1),
        nullptr)));
}

void Title_Scene::on_key_down(Key_Code key)
{
    if (key == key_return)
        game_.start_round();
    else if (key == key_escape)
        game_.quit();
}

// The check button turns itself on a click; the sound follows it.
void Title_Scene::update(float dt)
{
    if (sound_->get_checked() != sound_on_) {
        sound_on_ = sound_->get_checked();
        set_sound_on(sound_on_);
        play_effect("Click", SCREEN_W / 2);
    }
    Game_Scene::update(dt);
}

}
