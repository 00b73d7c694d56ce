#ifndef KAVO_TESTS_FIGURES_SPRITE_FIXTURE_H
#define KAVO_TESTS_FIGURES_SPRITE_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include <kavo/kavoscene.h>
#include <kavo/kavosprite.h>

#include "figures/figures_fixture.h"
#include "support/test_render_system.h"

namespace kavo_test {

// Counts the plates it is told to display.
class Counting_Sprite : public kavo::Sprite {
public:
    using kavo::Sprite::Sprite;

    void set_displayed_plate(const std::string& plate) override
    {
        shown.push_back(plate);
        kavo::Sprite::set_displayed_plate(plate);
    }

    std::vector<std::string> shown;
};

// The hero files loaded, the recording render system installed, and one sprite of the hero figure
// (not filed in the scene) at (100, 100).
class Sprite_Fixture : public Figures_Fixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // One scene update of dt seconds.
    void frame(float dt);

    Test_Render_System* render = nullptr;
    std::unique_ptr<kavo::Scene> scene;
    std::unique_ptr<Counting_Sprite> sprite;
};

}

#endif
