#include "figures/sprite_fixture.h"

namespace kavo_test {

void Sprite_Fixture::SetUp()
{
    Figures_Fixture::SetUp();
    delete root->render_system();
    render = new Test_Render_System;
    root->set_render_system(render);
    load_hero();
    scene.reset(new kavo::Scene("scene"));
    sprite.reset(new Counting_Sprite("sprite", scene.get()));
    sprite->set_position(kavo::Point(100, 100));
    sprite->set_figure(hero());
}

void Sprite_Fixture::TearDown()
{
    // The scene's action manager deletes the sprite's actions, which never touch their target.
    scene.reset();
    sprite.reset();
    Figures_Fixture::TearDown();
}

void Sprite_Fixture::frame(float dt) { scene->update(dt); }

}
