#ifndef KAVO_OVER_SCENE_H
#define KAVO_OVER_SCENE_H

// The end of a round: its score and the best so far. AGAIN (or Return) replaces this scene with a new
// round, MENU (or Escape) pops back to the title. The hunter jumps for joy.

#include "game.h"

namespace game {

class Over_Scene : public Game_Scene {
public:
    explicit Over_Scene(Game& game);
    void set_score(int score, bool best);
    void enter() override;
    void on_key_down(kavo::Key_Code key) override;

private:
    Press again_;
    Press menu_;
    kavo::Label* score_;
    kavo::Label* best_;
};

}

#endif
