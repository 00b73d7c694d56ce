/*
 * Drives a button and a check button through the scene's mouse handling, and reads back one pixel
 * after each frame to see which state image is drawn and how often the shared counting slot is
 * called. The fixture gives both widgets the same geometry and images, hides the check button and
 * pushes the scene on the director. Each test then alternates send with shown. Coordinates are
 * absolute: the layer's (4, 6) plus the button's own (6, 4) put its top-left corner at (10, 10),
 * so it spans x 10 to 110 and y 10 to 40.
 */
#include <functional>
#include <string>
#include <utility>

#include <kavo/kavobutton.h>
#include <kavo/kavocheckbutton.h>
#include <kavo/kavodirector.h>

#include "scene/scene_fixture.h"

namespace kavo_test {
namespace {

using kavo::Point;
using kavo::Size;

// A button of 100 x 30 at the absolute position (10, 10), in a layer at (4, 6), drawing white when
// normal, green when hovered, red when pressed and blue when disabled.
class Button_Test : public Scene_Fixture {
protected:
    void SetUp() override
    {
        Scene_Fixture::SetUp();
        open();
        kavo::Layer* layer = scene.create_default_layer("layer");
        layer->set_position(Point(4, 6));
        scene.get_root_layer()->add_child(layer);
        button = scene.create_button("button", Size(100, 30));
        check = scene.create_check_button("check", Size(100, 30));
        // Both widgets get the same position and images, so whichever one is visible draws at the
        // same spot and both report into the one slot.
        for (kavo::Button* b : {static_cast<kavo::Button*>(check), button}) {
            b->set_position(Point(6, 4));
            // The tests read the arguments as normal, hover, pressed, a fourth left null, then
            // disabled.
            b->set_image(cell("white"), cell("green"), cell("red"), nullptr, cell("blue"));
            layer->add_child(b);
        }
        check->set_visible(false);
        button->set_slot(&slot);
        check->set_slot(&slot);
        kavo::Director::singleton()->push_scene(&scene);
    }

    // The colour the button shows after the next frame.
    uint32_t shown()
    {
        frame();
        // (14, 14) lies inside the 8 x 8 cell drawn from the button's corner at (10, 10), which
        // covers x and y 10 to 17.
        return pixel(14, 14);
    }

    // 'm' moves the mouse, 'd' presses the left button, and any other character releases it.
    void send(char event, float x, float y)
    {
        if (event == 'm')
            scene.handle_mouse_move(x, y);
        else if (event == 'd')
            scene.handle_mouse_down(x, y, kavo::mouse_left);
        else
            scene.handle_mouse_up(x, y, kavo::mouse_left);
    }

    Recording_Scene scene{"buttons"};
    kavo::Button* button = nullptr;
    kavo::CheckButton* check = nullptr;
    Counting_Slot<kavo::Button> slot;
};

TEST_F(Button_Test, the_mouse_moves_the_button_through_its_states_and_a_press_calls_back_once)
{
    // The bounds are half-open: (110, 20) and y = 40 fall outside, while y = 39.5 is inside. The
    // count rises on the down, not the up, and a release outside leaves the press standing until
    // the mouse moves out.
    const struct {
        const char* step;
        char event;
        float x;
        float y;
        uint32_t shows;
        int calls;
    } steps[] = {
        {"move onto the top-left corner", 'm', 10, 10, GREEN, 0},
        {"move onto the right edge", 'm', 110, 20, WHITE, 0},
        {"move just above the bottom edge", 'm', 50, 39.5f, GREEN, 0},
        {"move onto the bottom edge", 'm', 50, 40, WHITE, 0},
        {"down inside without a move", 'd', 50, 20, RED, 1},
        {"up inside", 'u', 50, 20, WHITE, 1},
        {"down outside", 'd', 200, 20, WHITE, 1},
        {"down inside again", 'd', 50, 20, RED, 2},
        {"up outside keeps it pressed", 'u', 200, 20, RED, 2},
        {"move in", 'm', 50, 20, RED, 2},
        {"move out clears the press", 'm', 200, 20, WHITE, 2},
    };
    for (const auto& s : steps) {
        send(s.event, s.x, s.y);
        EXPECT_EQ(s.shows, shown()) << s.step;
        EXPECT_EQ(s.calls, slot.calls) << s.step;
    }
    // Every call came from the plain button, since the check button stays hidden.
    EXPECT_EQ(button, slot.last);
}

TEST_F(Button_Test, a_disabled_or_hidden_button_takes_no_press)
{
    button->set_disable(true);
    send('m', 50, 20);
    send('d', 50, 20);
    EXPECT_EQ(BLUE, shown());
    EXPECT_EQ(0, slot.calls);
    button->set_disable(false);
    EXPECT_EQ(GREEN, shown()) << "hover followed the mouse while disabled";

    // A hidden button gets no input from its layer, and a button's own press checks visibility too.
    button->set_visible(false);
    send('d', 50, 20);
    button->mouse_down(Point(50, 20), kavo::mouse_left);
    // 0 means nothing was drawn at the sample point.
    EXPECT_EQ(0u, shown());
    EXPECT_EQ(0, slot.calls);
}

TEST_F(Button_Test, a_button_draws_only_with_all_four_state_images)
{
    // With only the normal image set, the button draws nothing.
    button->set_image(cell("white"), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(0u, shown());
    button->set_image(cell("white"), cell("green"), cell("red"), nullptr, cell("blue"));
    EXPECT_EQ(WHITE, shown());
    // (9, 14) is just left of the corner, and (14, 20) is just below the 8-pixel cell while still
    // inside the 30-pixel-high button.
    EXPECT_EQ(0u, pixel(9, 14));
    EXPECT_EQ(0u, pixel(14, 20)) << "drawn at the image's own size, not the button's";
}

TEST_F(Button_Test, a_press_that_destroys_its_own_button_and_a_sibling_leaves_the_rest_of_the_walk_intact)
{
    kavo::Layer* layer = scene.get_layer("layer");
    kavo::Button* sibling = scene.create_button("sibling", Size(100, 30));
    kavo::Button* last = scene.create_button("last", Size(100, 30));
    for (kavo::Button* b : {sibling, last}) {
        b->set_position(Point(6, 4));
        layer->add_child(b);
    }
    last->set_slot(&slot);
    Press_Then press([this] {
        scene.destroy_layer("button");
        scene.destroy_layer("sibling");
    });
    button->set_slot(&press);
    // The press runs the deed on "button", which destroys it and "sibling", yet the layer's walk
    // still reaches "last", added after them.
    send('d', 50, 20);
    EXPECT_FALSE(scene.has_layer("button"));
    EXPECT_FALSE(scene.has_layer("sibling"));
    EXPECT_EQ(1, slot.calls) << "the last button still got the press";
    // The two left are the check button and "last".
    EXPECT_EQ(2, layer->num_children());
    // A frame after the deletions checks that drawing goes through the trimmed layer.
    frame();
}

TEST_F(Button_Test, a_check_button_press_toggles_without_calling_back)
{
    button->set_visible(false);
    check->set_visible(true);
    EXPECT_EQ(WHITE, shown());
    send('d', 50, 20);
    EXPECT_TRUE(check->get_checked());
    EXPECT_EQ(0u, shown()) << "checked without checked images draws nothing";

    // Checked images: green for normal and hover, blue for pressed and disabled.
    check->set_checked_image(cell("green"), cell("green"), cell("blue"), nullptr, cell("blue"));
    // Blue, because the mouse is still down from the toggling press, so the checked pressed image
    // shows.
    EXPECT_EQ(BLUE, shown());
    send('u', 50, 20);
    EXPECT_EQ(GREEN, shown());
    // The second press unchecks it, and the still-held press shows the unchecked pressed image,
    // red.
    send('d', 50, 20);
    EXPECT_FALSE(check->get_checked());
    EXPECT_EQ(RED, shown());
    // Neither toggle reached the slot.
    EXPECT_EQ(0, slot.calls);
}

}
}
