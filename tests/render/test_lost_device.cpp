/*
 * Tests how the Direct3D 9 render system handles a lost device. Each Loss_Case pairs a function
 * that puts the test device into one cooperative state with what begin_scene should then do: draw
 * or not, how many Reset calls it makes, whether the lost mark stays, and which message is thrown,
 * if any. Other tests lose the device at present, make the buffer rebuild fail after a successful
 * reset, and check which present results throw.
 */
#include <kavo/kavoerror.h>

#include "render/render_fixture.h"
#include "support/error_text.h"

namespace kavo_test {
namespace {

namespace test = kavo_platform::test;

// How the device answers once the render system has marked itself lost, and what begin_scene makes of it.
struct Loss_Case {
    const char* name;
    void (*prepare)(IDirect3DDevice9* device);
    // Whether begin_scene returns true and issues BeginScene.
    bool drawn;
    // Reset calls expected in the journal during that single begin_scene.
    int resets;
    bool still_lost;
    // Whole render_error message; nullptr means begin_scene must not throw.
    const char* error;
};

class Lost_Device : public Render_Fixture, public ::testing::WithParamInterface<Loss_Case> {};

TEST_P(Lost_Device, begin_scene_follows_the_cooperative_level)
{
    const Loss_Case& c = GetParam();
    open();
    // The table's healthy case expects no Reset after this call, so a working device is drawn
    // without being reset.
    window->window_moved_or_resized();
    c.prepare(device);
    // Cleared after open and prepare, so count sees only the calls begin_scene makes.
    test::journal_clear(device);
    const uint32_t before = test::tick_count();

    // Throwing cases check only the message and return early, so the checks below never see them.
    if (c.error) {
        try {
            render->begin_scene();
            ADD_FAILURE() << "begin_scene did not throw";
        } catch (const kavo::render_error& error) {
            EXPECT_STREQ(c.error, error.what());
        }
        return;
    }
    EXPECT_EQ(c.drawn, render->begin_scene());
    // begin_scene is expected to advance the manual clock by 50 ms when it declines the frame, and
    // not at all when it draws.
    EXPECT_EQ(c.drawn ? 0u : 50u, test::tick_count() - before);
    EXPECT_EQ(c.resets, count("Reset"));
    EXPECT_EQ(c.still_lost, render->device_lost());
    EXPECT_EQ(c.drawn ? 1 : 0, count("BeginScene"));
    // The default-pool index buffer is gone while a reset is pending.
    EXPECT_EQ(c.resets == 1 && c.still_lost ? 0 : 1, test::live_objects(D3DRTYPE_INDEXBUFFER, D3DPOOL_DEFAULT));
}

// healthy leaves the device as open made it; each later helper builds on an earlier one and adds
// one answer.
void healthy(IDirect3DDevice9*) {}
void lost(IDirect3DDevice9* device) { test::lose_device(device); }
void resettable(IDirect3DDevice9* device)
{
    test::lose_device(device);
    test::make_device_resettable(device);
}
void reset_still_lost(IDirect3DDevice9* device)
{
    resettable(device);
    // Reset is allowed, but it still reports the device lost.
    test::set_reset_result(device, D3DERR_DEVICELOST);
}
void reset_fails(IDirect3DDevice9* device)
{
    resettable(device);
    test::set_reset_result(device, D3DERR_INVALIDCALL);
}
void cooperative_level_fails(IDirect3DDevice9* device)
{
    // The device is not lost here; only the cooperative test answers with an unexpected error.
    test::set_test_cooperative_result(device, D3DERR_DRIVERINTERNALERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lost_Device,
    ::testing::Values(
        Loss_Case{"healthy_device_is_not_reset", healthy, true, 0, false, nullptr},
        Loss_Case{"lost_device_waits", lost, false, 0, true, nullptr},
        Loss_Case{"not_reset_device_is_reset", resettable, true, 1, false, nullptr},
        Loss_Case{"reset_reporting_loss_waits", reset_still_lost, false, 1, true, nullptr},
        Loss_Case{"reset_failure_throws", reset_fails, false, 1, true,
                  "Render_System_D3d9::restore_lost_device -- Reset error"},
        Loss_Case{"other_cooperative_result_throws", cooperative_level_fails, false, 0, true,
                  "Render_System_D3d9::begin_scene -- Reset error"}),
    [](const ::testing::TestParamInfo<Loss_Case>& info) { return std::string(info.param.name); });

using Lost_Device_Frames = Render_Fixture;

TEST_F(Lost_Device_Frames, a_device_lost_at_present_is_waited_for_then_reset_and_drawn_again)
{
    open();
    provider->files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    kavo::Render_Texture* red = render->create_texture("red.bmp", "textures");
    kavo::Render_Quad quad = make_quad(100, 100, 200, 200, 0xFFFFFFFF, red);
    begin_frame();
    render->draw_quad(&quad);
    test::lose_device(device);
    // Present sees the lost device, so end_scene marks the render system lost instead of throwing.
    render->end_scene();
    EXPECT_TRUE(render->device_lost());

    // While the device cannot be reset, each begin_scene declines the frame and keeps the lost
    // mark.
    EXPECT_FALSE(render->begin_scene());
    EXPECT_FALSE(render->begin_scene());
    EXPECT_TRUE(render->device_lost());

    test::make_device_resettable(device);
    // Cleared so that the Reset and SetTexture counts cover only the recovering frame.
    test::journal_clear(device);
    begin_frame(0xFF000040);
    EXPECT_EQ(1, count("Reset"));
    render->draw_quad(&quad);
    EXPECT_EQ(1, count("SetTexture"));
    render->end_scene();
    const test::Frame presented = test::last_presented_frame(device);
    // Inside the quad the red texture shows; outside it the new clear colour does.
    EXPECT_EQ(0xFF0000u, presented.at(150, 150) & 0xFFFFFF);
    EXPECT_EQ(0x000040u, presented.at(50, 50) & 0xFFFFFF);
}

// A step of the buffers' rebuild that fails after a successful reset.
class Failed_Rebuild : public Render_Fixture, public ::testing::WithParamInterface<Injected_Failure> {};

TEST_P(Failed_Rebuild, every_frame_retries_until_the_next_draws_the_frame_from_before_the_loss)
{
    const Injected_Failure& failure = GetParam();
    open(160, 120);
    provider->files["red.bmp"] = bmp_file(8, 8, 0xFF0000);
    kavo::Render_Texture* red = render->create_texture("red.bmp", "textures");
    const kavo::Render_Quad quads[] = {make_quad(20, 20, 100, 80, 0xFFFFFFFF, red),
                                       make_quad(60, 50, 140, 110, 0x8000FF00)};
    const auto draw_frame = [&] {
        begin_frame(0xFF000040);
        for (const kavo::Render_Quad& quad : quads)
            render->draw_quad(&quad);
        render->end_scene();
        return test::last_presented_frame(device);
    };
    const test::Frame before = draw_frame();
    ASSERT_EQ(0xFF0000u, before.at(40, 30) & 0xFFFFFF);

    test::lose_device(device);
    test::make_device_resettable(device);
    // The render system is told of the loss directly, not through a failed present.
    render->mark_device_lost();
    for (int frame = 0; frame < 2; ++frame) {
        // fail_next affects a single call, so it is armed again for each frame.
        ASSERT_TRUE(test::fail_next(failure.call, E_FAIL));
        EXPECT_EQ(failure.message, error_text<kavo::render_error>([this] { render->begin_scene(); }))
            << "frame " << frame;
        EXPECT_TRUE(render->device_lost());
    }
    // Two failed frames but one Reset: after the reset succeeds, later frames retry only the
    // buffers.
    EXPECT_EQ(1, count("Reset"));

    const test::Frame after = draw_frame();
    EXPECT_FALSE(render->device_lost());
    // Once the rebuild succeeds, the same draws give exactly the pixels from before the loss.
    EXPECT_TRUE(before.pixels == after.pixels);
}

INSTANTIATE_TEST_SUITE_P(Buffers, Failed_Rebuild, ::testing::ValuesIn(BUFFER_FAILURES), failure_name);

TEST_F(Lost_Device_Frames, present_failures_other_than_loss_throw)
{
    open();
    begin_frame();
    // Only D3DERR_DEVICELOST from present counts as a loss; any other result reaches the caller as
    // render_error.
    test::set_present_result(device, D3DERR_DEVICELOST);
    render->end_scene();
    EXPECT_TRUE(render->device_lost());

    begin_frame();
    test::set_present_result(device, D3DERR_DRIVERINTERNALERROR);
    try {
        render->end_scene();
        ADD_FAILURE() << "end_scene did not throw";
    } catch (const kavo::render_error& error) {
        EXPECT_STREQ("Render_System_D3d9::end_scene -- Error Presenting surfaces", error.what());
    }
}

}
}
