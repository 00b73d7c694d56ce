#include <vector>

#include <kavo/kavoerror.h>

#include "allocation_counter.h"
#include "render/render_fixture.h"

namespace kavo_test {
namespace {

namespace test = kavo_platform::test;

// Quads of two textures and no texture in every blend mode, and a line, each frame.
class Drawing_Listener : public kavo::Frame_Listener {
public:
    Drawing_Listener(kavo::Render_System& render, kavo::Render_Texture* first, kavo::Render_Texture* second)
        : render_(render)
    {
        kavo::Render_Texture* textures[3] = {first, second, nullptr};
        for (int i = 0; i < 60; ++i) {
            const float x = float(i * 37 % 700), y = float(i * 53 % 500);
            quads_.push_back(make_quad(x, y, x + 64, y + 48, 0xF0FFD0A0u - i, textures[i % 3],
                                       kavo::Render_Blend(i % 4)));
        }
        line_.blend = kavo::blend_alpha;
        line_.vertices[0].x = 10;
        line_.vertices[0].y = 20;
        line_.vertices[1].x = 700;
        line_.vertices[1].y = 400;
    }

    bool frame_started(const kavo::Frame_Event&) override { return true; }
    bool frame_render_targets(const kavo::Frame_Event&) override
    {
        for (const kavo::Render_Quad& quad : quads_)
            render_.draw_quad(&quad);
        render_.draw_line(&line_);
        return true;
    }
    bool frame_ended(const kavo::Frame_Event&) override { return true; }

private:
    kavo::Render_System& render_;
    std::vector<kavo::Render_Quad> quads_;
    kavo::Render_Line line_;
};

class Render_Allocation : public Render_Fixture, public ::testing::WithParamInterface<bool> {};

// Textures decode and buffers grow in the first frame; after it, a frame through the root, the
// render system and the device allocates nothing, with either filter.
TEST_P(Render_Allocation, a_steady_state_frame_allocates_nothing)
{
    open();
    test::journal_enable(device, false);
    render->set_texture_filter(GetParam());
    provider->files["a.bmp"] = bmp_file(64, 64, 0x336699);
    provider->files["b.dds"] = dds_file(32, 32, 0x80FF8040u, true);
    Drawing_Listener listener(*render, render->create_texture("a.bmp", "textures"),
                              render->create_texture("b.dds", "textures"));
    root->add_frame_listener(&listener);
    auto frame = [&] {
        test::advance_ms(1);
        root->render_one_frame();
    };
    frame();
    const int presented = test::present_count(device);
    ASSERT_GT(presented, 0) << "the frame reached the device";

    const long before = allocations.load();
    frame();
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_EQ(test::present_count(device), presented + 1);
    root->remove_frame_listener(&listener);
}

INSTANTIATE_TEST_SUITE_P(Filters, Render_Allocation, ::testing::Values(false, true));

using Render_Allocation_Test = Render_Fixture;

// Direct3D 9 refuses back buffers past 8192 pixels: a huge window fails at once, with no large
// allocation on the way and nothing left open.
TEST_F(Render_Allocation_Test, a_window_past_the_back_buffer_limit_fails_at_initialise_allocating_nothing_large)
{
    render->set_config_options("Width", "16000");
    render->set_config_options("Height", "16000");
    largest_allocation = 0;
    try {
        root->initialise("kavo test");
        ADD_FAILURE() << "initialise did not throw";
    } catch (const kavo::render_error& error) {
        EXPECT_STREQ("Render_Window_D3d9::create_d3d_resources -- Can't create D3D device", error.what());
    }
    EXPECT_LT(largest_allocation.load(), std::size_t(1) << 20);
    EXPECT_EQ(0, test::live_devices());
    EXPECT_EQ(0, test::window_count());
}

}
}
