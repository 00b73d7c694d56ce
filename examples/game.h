#ifndef KAVO_GAME_H
#define KAVO_GAME_H

// The shooting gallery: three scenes and the switches between them. The title pushes the play scene;
// a round that runs out is replaced by the game-over scene, which is replaced by a new round or popped
// back to the title; Escape in a round pops it too.

#include <functional>
#include <memory>
#include <string>

#include <kavo/kavo.h>

namespace game {

class Over_Scene;
class Play_Scene;
class Title_Scene;

const float PI = 3.14159265f;
const float SCREEN_W = 800, SCREEN_H = 600;
const float ROUND_SECONDS = 30;

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void show_title();
    void start_round();
    void play_again();
    void round_over(int score);
    void back_to_title();
    void quit();

    int best() const { return best_; }
    // The cursor's image and the point of it that the mouse is at.
    void use_cursor(const std::string& image, const kavo::Point& hot);
    kavo::Point cursor_hot() const { return cursor_hot_; }

private:
    std::unique_ptr<Title_Scene> title_;
    std::unique_ptr<Play_Scene> play_;
    std::unique_ptr<Over_Scene> over_;
    kavo::Point cursor_hot_;
    int best_ = 0;
};

// Calls a function when its button is pressed.
class Press : public tovu::function_base1<bool, kavo::Button*> {
public:
    explicit Press(std::function<void()> action) : action_(std::move(action)) {}
    bool operator()(kavo::Button*) override;

private:
    std::function<void()> action_;
};

// What the three scenes share: the sky behind everything, labels and buttons made alike.
class Game_Scene : public kavo::Scene {
public:
    Game_Scene(const std::string& name, Game& game);

protected:
    // A layer added on top of the ones before it.
    kavo::Layer* layer(const std::string& name);
    // Sprites are placed by their centre unless their hot spot moves.
    kavo::Sprite* sprite(kavo::Layer* layer, const std::string& name, const std::string& figure,
                         const std::string& plate, const kavo::Point& position);
    // The hills along the bottom of the screen.
    void hills(kavo::Layer* layer);
    // Dark text in box, centred (align 1) or left aligned (0).
    kavo::Label* label(kavo::Layer* layer, const std::string& name, const std::string& text, const kavo::Rect& box,
                       unsigned int align = 1);
    // A push button centred on x with its caption on a layer of its own above it.
    kavo::Button* button(kavo::Layer* buttons, kavo::Layer* captions, const std::string& caption, float x, float y,
                         Press* press);

    Game& game_;
};

kavo::Image* sprite_image(const std::string& name);

}

#endif
