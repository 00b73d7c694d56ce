#ifndef KAVO_PLAY_SCENE_H
#define KAVO_PLAY_SCENE_H

// A round: birds set off one after another from a fixed table of flights, flapping and rocking as
// they cross the sky; a click or Space shoots at the crosshair. A hit bird tumbles behind the hills
// (small birds score 3, the others 1); the round ends after ROUND_SECONDS. Escape pops back to the title.

#include "game.h"

namespace game {

class Play_Scene : public Game_Scene {
public:
    explicit Play_Scene(Game& game);
    void enter() override;
    void update(float dt) override;
    void on_key_down(kavo::Key_Code key) override;
    void on_mouse_move(const kavo::Point& point) override;
    void on_mouse_down(const kavo::Point& point, kavo::Mouse_ButtonID button) override;

    // When the nth bird of a round sets off, and where it is `age` seconds later.
    static float launch_time(int n);
    static kavo::Point bird_position(int n, float age);

private:
    static const int MAX_BIRDS = 8;
    enum class State { free, flying, falling };
    struct Bird {
        kavo::Sprite* sprite;
        State state;
        int points;
    };
    // Frees a bird that flew away or fell.
    class Gone : public kavo::Action_Func::Callback {
    public:
        explicit Gone(Play_Scene* scene) : scene_(scene) {}
        bool operator()(kavo::Entity*, unsigned int bird) override;

    private:
        Play_Scene* scene_;
    };

    void launch(int n);
    void shoot(const kavo::Point& at);
    void fall(Bird& bird, unsigned int index);
    void free_bird(Bird& bird);
    void show_time();

    Gone gone_;
    Bird birds_[MAX_BIRDS];
    kavo::Label* score_label_;
    kavo::Label* time_label_;
    kavo::Label* hint_;
    kavo::Label* popup_;
    kavo::Point aim_;
    float time_ = 0;
    int launched_ = 0;
    int score_ = 0;
    int shown_seconds_ = -1;
    bool over_ = false;
};

}

#endif
