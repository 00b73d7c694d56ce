#ifndef KAVO_TITLE_SCENE_H
#define KAVO_TITLE_SCENE_H

// The title: START (or Return) pushes a round, the SOUND check button switches the sound, QUIT (or
// Escape) ends the game. A bird crosses the sky and the hunter paces the hills.

#include "game.h"

namespace game {

class Title_Scene : public Game_Scene {
public:
    explicit Title_Scene(Game& game);
    void on_key_down(kavo::Key_Code key) override;
    void update(float dt) override;

private:
    void add_hunter(kavo::Layer* layer);
    void add_bird(kavo::Layer* layer);

    Press start_;
    Press quit_;
    kavo::CheckButton* sound_ = nullptr;
    bool sound_on_ = true;
};

}

#endif
