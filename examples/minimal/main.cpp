// The smallest kavo host: the window from kavo.cfg, the example game's resource group, and one scene
// with a walking hero and a label, run for two seconds. It reads kavo.cfg and assets/ from the working
// directory: run it from examples/.
#include <cstdio>

#include <kavo/kavo.h>

using namespace kavo;

struct Two_Seconds : Frame_Listener {
    uint32_t ms = 0;
    uint32_t frames = 0;
    bool frame_started(const Frame_Event& event) override { return (ms += event.since_same_event_ms) < 2000; }
    bool frame_render_targets(const Frame_Event&) override
    {
        ++frames;
        return true;
    }
    bool frame_ended(const Frame_Event&) override { return true; }
};

int main()
try {
    Root root("kavo.cfg");
    root.restore_config();
    root.initialise("kavo minimal host");
    Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
    groups->declare_resource_group("game", "assets/");
    groups->initialise_resource_group("game");
    groups->load_resource_group("game");
    {
        Scene scene("main");
        Layer* layer = scene.create_default_layer("main");
        scene.get_root_layer()->add_child(layer);
        Sprite* hero = scene.create_sprite("hero", "Hero");
        hero->set_position(Point(400, 300));
        hero->play_animation("walk", false, true);
        hero->run_action(new Action_Move_By(2, Point(200, 0)));
        layer->attach_entity(hero);
        Label* label = scene.create_label("hello", Size(800, 20));
        label->set_font("Pixel");
        label->set_text("HELLO FROM KAVO");
        label->set_align(1);
        layer->attach_entity(label);

        Director::singleton()->push_scene(&scene);
        Two_Seconds timer;
        root.add_frame_listener(&timer);
        root.start_rendering();
        root.remove_frame_listener(&timer);
        std::printf("kavo minimal host: %u frames drawn in %.1f s\n", timer.frames, timer.ms / 1000.0);
    }
    groups->destroy_resource_group("game");
    return 0;
} catch (const base_error& e) {
    std::fprintf(stderr, "%s (%s:%d)\n", e.what(), e.file(), e.line());
    return 1;
}
