/*
 * Implements the game's scene switches and the building blocks that its scenes share. Game owns
 * the three scenes and moves between them on the director's scene stack: it pushes the title and
 * then a round, replaces a round with the game-over scene or the game-over scene with a new round,
 * and pops back to the title. Each switch also picks the cursor's image and its hot point, which
 * the host subtracts from the mouse position every frame, and some switches fade the theme in or
 * out. Game_Scene stacks layers on the root layer and attaches the sprites, labels and buttons it
 * makes to them; every scene starts with the sky.
 */
#include "game.h"

#include "game_sound.h"
#include "over_scene.h"
#include "play_scene.h"
#include "title_scene.h"

using namespace kavo;

namespace game {

// All three scenes are built up front, each holding this game to call back into, so a switch never
// creates a scene.
Game::Game() : title_(new Title_Scene(*this)), play_(new Play_Scene(*this)), over_(new Over_Scene(*this)) {}

// The director holds the scenes without owning them, and lets go of each as it is deleted.
Game::~Game() = default;

void Game::show_title()
{
    Director::singleton()->push_scene(title_.get());
    use_cursor("Cursor", Point(0, 0));
    fade_music_in();
}

void Game::start_round()
{
    // The round goes above the title, so a later pop from the round or from the game-over scene
    // that replaces it lands on the title; the theme keeps playing from the title.
    Director::singleton()->push_scene(play_.get());
    use_cursor("Crosshair", Point(16, 16));
}

void Game::play_again()
{
    // Replacing rather than pushing keeps the stack at the title plus one scene, however many
    // rounds are played.
    Director::singleton()->replace_scene(play_.get());
    use_cursor("Crosshair", Point(16, 16));
    fade_music_in();
}

void Game::round_over(int score)
{
    // The new-best flag is taken before best_ is raised: with best 10 and score 12, set_score gets
    // true and then best_ becomes 12; a tie of 10 is not a new best.
    over_->set_score(score, score > best_);
    if (score > best_)
        best_ = score;
    Director::singleton()->replace_scene(over_.get());
    use_cursor("Cursor", Point(0, 0));
    fade_music_out();
}

void Game::back_to_title()
{
    // Pops whichever of the round or the game-over scene sits on the title.
    Director::singleton()->pop_scene();
    use_cursor("Cursor", Point(0, 0));
    fade_music_in();
}

void Game::quit() { Root::singleton()->queue_end_rendering(); }

void Game::use_cursor(const std::string& image, const Point& hot)
{
    // The crosshair's hot point (16, 16) puts the mouse 16 pixels in from the image's top-left
    // corner; (0, 0) puts it at the corner.
    Mouse_Cursor::singleton()->set_image("Sprites", image);
    cursor_hot_ = hot;
}

bool Press::operator()(Button*)
{
    // Panned to mid-screen: x = 400 gives a pan of 3000 * (2 * 400 / 800 - 1) = 0.
    play_effect("Click", SCREEN_W / 2);
    action_();
    return true;
}

Image* sprite_image(const std::string& name)
{
    return &Imageset_Manager::singleton()->get_imageset("Sprites")->get_image(name);
}

Game_Scene::Game_Scene(const std::string& name, Game& game) : Scene(name), game_(game)
{
    // The sky is on the first layer, under everything else, and hot (0, 0) places its top-left
    // corner at the origin instead of its centre.
    sprite(layer("sky"), "sky", "Sky", "sky", Point(0, 0))->set_hot(Point(0, 0));
}

Layer* Game_Scene::layer(const std::string& name)
{
    Layer* layer = create_default_layer(name);
    get_root_layer()->add_child(layer);
    return layer;
}

Sprite* Game_Scene::sprite(Layer* layer, const std::string& name, const std::string& figure, const std::string& plate,
                           const Point& position)
{
    Sprite* sprite = create_sprite(name, figure);
    sprite->set_position(position);
    sprite->set_displayed_plate(plate);
    layer->attach_entity(sprite);
    return sprite;
}

void Game_Scene::hills(Layer* layer)
{
    // Hot (0, 0) puts the hills' top-left corner at y = 600 - 200 = 400.
    sprite(layer, "hills", "Hills", "hills", Point(0, SCREEN_H - 200))->set_hot(Point(0, 0));
}

Label* Game_Scene::label(Layer* layer, const std::string& name, const std::string& text, const Rect& box,
                         unsigned int align)
{
    // The label gets the box's size and is placed at the box's top-left corner.
    Label* label = create_label(name, box.get_size());
    label->set_position(box.get_position());
    label->set_font("Pixel");
    label->set_text(text);
    label->set_align(align);
    label->set_color(Color_Rect(Color(20, 30, 70)));
    layer->attach_entity(label);
    return label;
}

Button* Game_Scene::button(Layer* buttons, Layer* captions, const std::string& caption, float x, float y, Press* press)
{
    const Size size = sprite_image("ButtonNormal")->get_size();
    Button* button = create_button(caption, size);
    // Subtracting half the normal image's width centres the button on x: width 160 at x = 400 puts
    // its left edge at 320.
    button->set_position(Point(x - size.width / 2, y));
    button->set_image(sprite_image("ButtonNormal"), sprite_image("ButtonHover"), sprite_image("ButtonPressed"), nullptr,
                      sprite_image("ButtonDisabled"));
    button->set_slot(press);
    buttons->add_child(button);
    // The caption is an 18-pixel-high label placed 11 pixels below the button's top on the
    // captions layer; its white colour replaces label's dark default.
    Label* text = label(captions, caption + " caption", caption, Rect(x - size.width / 2, y + 11, x + size.width / 2, y + 29));
    text->set_color(Color_Rect(Color(255, 255, 255)));
    return button;
}

}
