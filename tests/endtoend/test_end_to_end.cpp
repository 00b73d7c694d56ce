// The engine as a host uses it: a configuration file and a resource group on disk (imageset, font,
// figure, sound and music files), a scene of a sprite, a label and a button, and Root::start_rendering
// on the headless device with the manual clock and pulled audio. The "user" moves and presses the
// mouse through the platform; the host reads it back as a Windows host would and feeds the scene.
// The checks read the presented frames and the mixed audio.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavo.h>
#include <kavo/kavofmodmusicmanager.h>
#include <kavo_platform/testing.h>

#include "soundmodules/kavodsound.h"
#include "support/audio_files.h"
#include "support/group_files.h"
#include "support/image_files.h"

namespace pt = kavo_platform::test;
using namespace kavo;

namespace {

const uint32_t BLACK = 0x000000;
const uint32_t RED = 0xFF0000;
const uint32_t GREEN = 0x00FF00;
const uint32_t BLUE = 0x0000FF;
const uint32_t CYAN = 0x00FFFF;
const uint32_t MAGENTA = 0xFF00FF;
const uint32_t WHITE = 0xFFFFFF;
const uint32_t YELLOW = 0xFFFF00;
// An image of an unloaded imageset: its quad drawn without a texture, in the quad's own colour.
const uint32_t UNLOADED = WHITE;

// 50 frames a second: 20 ms of the manual clock and 882 frames of audio each.
const uint32_t FRAME_MS = 20;
const size_t AUDIO_PER_FRAME = 882;
const int LAST_FRAME = 24;

// The user's script, by frame: onto the button, press it, let go.
const int HOVER_FRAME = 10;
const int PRESS_FRAME = 14;
const int RELEASE_FRAME = 16;

// A level reloaded in place: the group initialised and loaded again at the start of this frame.
const int RELOAD_FRAME = 6;

const Point BUTTON_AT(200, 100);
const Point LABEL_AT(150, 40);
const Point SPRITE_AT(60, 60);

// The files of the group. The imageset's picture is eight 16 x 16 blocks of colour in a row.
class Game_Files : protected kavo_test::Group_Files {
protected:
    Game_Files() : Group_Files("endtoend") { write_assets(); }

private:
    void write_assets() const;
};

void Game_Files::write_assets() const
{
    const uint32_t blocks[] = {RED, GREEN, BLUE, CYAN, MAGENTA, WHITE, YELLOW, BLACK};
    std::vector<uint32_t> texels(128 * 16);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = blocks[i % 128 / 16];
    write_file("blocks.bmp", kavo_test::bmp_file(128, 16, texels));
    write_file("blocks.imageset",
          "<Imageset Name=\"Blocks\" Imagefile=\"blocks.bmp\" NativeHorzRes=\"128\" NativeVertRes=\"16\">"
          "<Image Name=\"red\" XPos=\"0\" YPos=\"0\" Width=\"16\" Height=\"16\"/>"
          "<Image Name=\"green\" XPos=\"16\" YPos=\"0\" Width=\"16\" Height=\"16\"/>"
          "<Image Name=\"blue\" XPos=\"32\" YPos=\"0\" Width=\"16\" Height=\"16\"/>"
          "<Image Name=\"cyan\" XPos=\"48\" YPos=\"0\" Width=\"16\" Height=\"16\"/>"
          "<Image Name=\"magenta\" XPos=\"64\" YPos=\"0\" Width=\"16\" Height=\"16\"/>"
          "<Image Name=\"I\" XPos=\"80\" YPos=\"0\" Width=\"4\" Height=\"12\"/>"
          "<Image Name=\"O\" XPos=\"96\" YPos=\"0\" Width=\"8\" Height=\"12\"/></Imageset>");
    write_file("blocks.font",
          "<Font Name=\"Blocks\" Type=\"Pixmap\" Width=\"8\" Height=\"12\">"
          "<Letter Codepoint=\"73\" Value=\"set:Blocks image:I\"/>"
          "<Letter Codepoint=\"79\" Value=\"set:Blocks image:O\"/></Font>");
    write_file("lamp.figure",
          "<Figure Name=\"Lamp\" Width=\"32\" Height=\"32\">"
          "<Plate Name=\"off\" Value=\"set:Blocks image:red\"/><Plate Name=\"on\" Value=\"set:Blocks image:green\"/>"
          "<Animation Name=\"blink\" Duration=\"0.6\" Count=\"2\">"
          "<KeyFrame Value=\"off\" Time=\"0\"/><KeyFrame Value=\"on\" Time=\"0.3\"/></Animation></Figure>");
    std::filesystem::copy_file(std::string(KAVO_TEST_DATA_DIR) + "/sound/tone_mono.ogg", directory + "/blip.ogg");
    write_file("blip.sound", "<Sound Name=\"Blip\" Soundfile=\"blip.ogg\"/>");
    write_file("theme.wav", kavo_test::wav_file(kavo_test::sine(2 * 44100, 3000, 100), 2, 44100));
    write_file("theme.music", "<Music Name=\"Theme\" Musicfile=\"theme.wav\"/>");
    write_file("kavo.cfg",
          "<KavoConfig><Root Fps=\"50\"/><Render Width=\"320\" Height=\"240\" Deactivated=\"false\""
          " Hidemouse=\"false\" Zbuffer=\"false\" TextureFilter=\"false\"/></KavoConfig>");
}

// Calls a function when its button is pressed.
class Press : public tovu::function_base1<bool, Button*> {
public:
    explicit Press(std::function<void()> action) : action_(std::move(action)) {}
    bool operator()(Button*) override
    {
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

// The game: a blinking lamp, a label and a button that plays the blip and changes the label.
class Game_Scene : public Scene {
public:
    Game_Scene() : Scene("game"), press_([this] { pressed(); })
    {
        Layer* layer = create_default_layer("main");
        get_root_layer()->add_child(layer);

        Sprite* lamp = create_sprite("lamp", "Lamp");
        lamp->set_position(SPRITE_AT);
        lamp->play_animation("blink", false, true);
        layer->attach_entity(lamp);

        label_ = create_label("score", Size(100, 20));
        label_->set_position(LABEL_AT);
        label_->set_font("Blocks");
        label_->set_text("IOI");
        layer->attach_entity(label_);

        Imageset* blocks = Imageset_Manager::singleton()->get_imageset("Blocks");
        Button* button = create_button("play", Size(16, 16));
        button->set_position(BUTTON_AT);
        button->set_image(&blocks->get_image("blue"), &blocks->get_image("cyan"), &blocks->get_image("magenta"),
                          nullptr, &blocks->get_image("red"));
        button->set_slot(&press_);
        layer->add_child(button);
    }

private:
    void pressed()
    {
        Root::singleton()->sound_manager()->sound_instance("Blip")->play(false, true);
        label_->set_text("OI");
    }

    Label* label_ = nullptr;
    Press press_;
};

// The user, listening first: acts on the platform at its frames, moves the manual clock on one frame
// after each, and ends the run.
class User : public Frame_Listener {
public:
    explicit User(HWND window) : window_(window) {}

    bool frame_started(const Frame_Event&) override
    {
        const int x = int(BUTTON_AT.x) + 8, y = int(BUTTON_AT.y) + 8;
        if (frame_ == HOVER_FRAME)
            pt::simulate_mouse_move(window_, x, y);
        else if (frame_ == PRESS_FRAME)
            pt::simulate_mouse_button(window_, x, y, true);
        else if (frame_ == RELEASE_FRAME)
            pt::simulate_mouse_button(window_, x, y, false);
        return true;
    }

    bool frame_render_targets(const Frame_Event&) override { return true; }

    bool frame_ended(const Frame_Event&) override
    {
        pt::advance_ms(FRAME_MS);
        return frame_++ < LAST_FRAME;
    }

private:
    HWND window_;
    int frame_ = 0;
};

// The host: feeds the platform's mouse to the running scene, steps the music and, after each frame,
// mixes the audio of its 20 ms and keeps the presented frame.
class Host : public Frame_Listener {
public:
    explicit Host(HWND window) : window_(window) {}

    bool frame_started(const Frame_Event&) override
    {
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(window_, &cursor);
        const float x = float(cursor.x), y = float(cursor.y);
        const bool down = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
        Scene* scene = Director::singleton()->get_run_scene();
        if (scene) {
            scene->handle_mouse_move(x, y);
            if (down != mouse_down_)
                down ? scene->handle_mouse_down(x, y, mouse_left) : scene->handle_mouse_up(x, y, mouse_left);
        }
        mouse_down_ = down;
        static_cast<Fmod_Music_Manager*>(Root::singleton()->music_manager())->update();
        return true;
    }

    bool frame_render_targets(const Frame_Event&) override { return true; }

    bool frame_ended(const Frame_Event&) override
    {
        const std::vector<int16_t> audio = pt::audio_render(AUDIO_PER_FRAME);
        mix.insert(mix.end(), audio.begin(), audio.end());
        auto* device = static_cast<IDirect3DDevice9*>(Root::singleton()->render_system()->get_device());
        frames.push_back(pt::last_presented_frame(device));
        return true;
    }

    std::vector<pt::Frame> frames;
    std::vector<int16_t> mix;

private:
    HWND window_;
    bool mouse_down_ = false;
};

// Initialises and loads the group again at the start of RELOAD_FRAME, under the running scene.
class Reload : public Frame_Listener {
public:
    bool frame_started(const Frame_Event&) override
    {
        if (frame_++ == RELOAD_FRAME) {
            Resource_Group_Manager::singleton()->initialise_resource_group("game");
            Resource_Group_Manager::singleton()->load_resource_group("game");
        }
        return true;
    }

    bool frame_render_targets(const Frame_Event&) override { return true; }
    bool frame_ended(const Frame_Event&) override { return true; }

private:
    int frame_ = 0;
};

// The largest magnitude among samples [from, to).
int peak(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int largest = 0;
    for (size_t i = from; i < to; ++i)
        largest = std::max(largest, std::abs(int(samples[i])));
    return largest;
}

class End_To_End : public ::testing::Test, protected Game_Files {
protected:
    void SetUp() override
    {
        pt::reset_all();
        pt::use_manual_clock(1000);
    }

    void TearDown() override
    {
        Window_Event_Utilities::event_listeners_.clear();
        pt::reset_all();
    }

    // The whole run, as a host's main function would do it; the level, if any, listens first.
    void play(Frame_Listener* level = nullptr)
    {
        Root root(directory + "/kavo.cfg");
        root.restore_config();
        Render_Window* window = root.initialise("end to end");
        const HWND hwnd = reinterpret_cast<HWND>(uintptr_t(window->window_handle()));
        Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
        groups->declare_resource_group("game", directory);
        groups->initialise_resource_group("game");
        groups->load_resource_group("game");
        // The director holds the scene without owning it; the scene goes before the resources it shows.
        {
            Game_Scene scene;
            Director::singleton()->push_scene(&scene);
            root.music_manager()->get_music("Theme")->play_music(0, true);
            User user(hwnd);
            Host host(hwnd);
            if (level)
                root.add_frame_listener(level);
            root.add_frame_listener(&user);
            root.add_frame_listener(&host);
            // The clock stands still but for the user: the first frame comes one frame after the window.
            pt::advance_ms(FRAME_MS);
            root.start_rendering();
            frames = host.frames;
            mix = host.mix;
            blip = buffer_samples(static_cast<DSound*>(root.sound_manager()->get_resource("Blip")));
        }
        groups->destroy_resource_group("game");
    }

    // The decoded samples of a sound, from its own buffer.
    static std::vector<int16_t> buffer_samples(DSound* sound)
    {
        IDirectSoundBuffer* buffer = sound->get_sound_buffer();
        void* data = nullptr;
        DWORD bytes = 0;
        EXPECT_EQ(buffer->Lock(0, sound->get_size(), &data, &bytes, nullptr, nullptr, 0), DS_OK);
        const int16_t* samples = static_cast<const int16_t*>(data);
        std::vector<int16_t> copy(samples, samples + bytes / 2);
        buffer->Unlock(data, bytes, nullptr, 0);
        return copy;
    }

    uint32_t pixel(int frame, const Point& at, int dx, int dy) const
    {
        return frames.at(size_t(frame)).at(int(at.x) + dx, int(at.y) + dy) & 0xFFFFFF;
    }

    std::vector<pt::Frame> frames;
    std::vector<int16_t> mix;
    std::vector<int16_t> blip;
};

TEST_F(End_To_End, the_frame_loop_presents_every_frame_at_the_configured_size)
{
    play();
    ASSERT_EQ(frames.size(), size_t(LAST_FRAME + 1));
    EXPECT_EQ(frames[0].width, 320);
    EXPECT_EQ(frames[0].height, 240);
    EXPECT_EQ(mix.size(), frames.size() * AUDIO_PER_FRAME * 2);
}

TEST_F(End_To_End, the_sprite_shows_the_plate_its_animation_reached)
{
    play();
    // The lamp is 32 x 32 about its centre; "on" is shown from 0.3 s, 15 frames in.
    for (int d : {-12, 0, 12}) {
        EXPECT_EQ(pixel(5, SPRITE_AT, d, d), RED) << d;
        EXPECT_EQ(pixel(20, SPRITE_AT, d, d), GREEN) << d;
    }
    EXPECT_EQ(pixel(20, SPRITE_AT, 20, 0), BLACK);
}

TEST_F(End_To_End, the_label_draws_its_text_and_the_text_the_press_gave_it)
{
    play();
    // Letters left to right from the label's corner: I is 4 wide, O 8.
    const struct {
        int frame;
        std::vector<uint32_t> row;
    } cases[] = {{PRESS_FRAME - 1, {WHITE, YELLOW, YELLOW, WHITE, BLACK}},
                 {PRESS_FRAME, {YELLOW, YELLOW, WHITE, BLACK, BLACK}}};
    for (const auto& c : cases) {
        std::vector<uint32_t> row;
        for (int x = 2; x < 20; x += 4)
            row.push_back(pixel(c.frame, LABEL_AT, x, 6));
        EXPECT_EQ(row, c.row) << "frame " << c.frame;
        EXPECT_EQ(pixel(c.frame, LABEL_AT, 2, 14), BLACK) << "below the text, frame " << c.frame;
    }
}

TEST_F(End_To_End, the_button_shows_its_hover_and_pressed_images_as_the_mouse_comes_and_presses)
{
    play();
    const struct {
        int frame;
        uint32_t shows;
    } cases[] = {{HOVER_FRAME - 1, BLUE}, {HOVER_FRAME, CYAN}, {PRESS_FRAME - 1, CYAN}, {PRESS_FRAME, MAGENTA}};
    for (const auto& c : cases)
        for (int d : {2, 8, 13})
            EXPECT_EQ(pixel(c.frame, BUTTON_AT, d, d), c.shows) << "frame " << c.frame << ", " << d;
}

TEST_F(End_To_End, the_blip_joins_the_music_in_the_mix_from_the_frame_that_pressed_the_button)
{
    play();
    const std::vector<int16_t> theme = kavo_test::sine(2 * 44100, 3000, 100);
    const size_t start = PRESS_FRAME * AUDIO_PER_FRAME * 2;
    const size_t end = start + blip.size() * 2;
    ASSERT_GT(*std::max_element(blip.begin(), blip.end()), 1000);
    ASSERT_LT(end, mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        int expected = theme[i];
        if (i >= start && i < end)
            expected = std::clamp(expected + blip[(i - start) / 2], -32768, 32767);
        ASSERT_EQ(mix[i], expected) << "sample " << i << " of " << mix.size() << ", the blip at " << start;
    }
}

// The resources the reload replaces are retired, not deleted: the label's font and the lamp's plate
// are images of the retired imageset, drawn as unloaded images draw, until the animation shows its
// next plate, which it looks up in the new imageset. The old theme stopped with its track; the press
// plays the new blip. Destroying the group at the end deletes the retired ones with the rest.
TEST_F(End_To_End, a_group_initialised_again_under_the_running_scene_leaves_it_drawing_safely)
{
    Reload reload;
    play(&reload);
    ASSERT_EQ(frames.size(), size_t(LAST_FRAME + 1));
    const struct {
        int frame;
        uint32_t letter_o;
        uint32_t lamp;
    } cases[] = {{RELOAD_FRAME - 1, YELLOW, RED}, {RELOAD_FRAME, UNLOADED, UNLOADED}, {20, UNLOADED, GREEN}};
    for (const auto& c : cases) {
        EXPECT_EQ(pixel(c.frame, LABEL_AT, 6, 6), c.letter_o) << "frame " << c.frame;
        EXPECT_EQ(pixel(c.frame, SPRITE_AT, 0, 0), c.lamp) << "frame " << c.frame;
    }
    const size_t reloaded = RELOAD_FRAME * AUDIO_PER_FRAME * 2;
    const size_t pressed = PRESS_FRAME * AUDIO_PER_FRAME * 2;
    EXPECT_GT(peak(mix, 0, reloaded), 1000);
    EXPECT_EQ(peak(mix, reloaded, pressed), 0);
    EXPECT_GT(peak(mix, pressed, mix.size()), 1000);
}

}
