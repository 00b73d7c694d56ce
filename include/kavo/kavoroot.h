#ifndef KAVO_ROOT_H
#define KAVO_ROOT_H

#include <string>
#include <vector>

#include <kavo/kavoconfigoption.h>
#include <kavo/kavosingleton.h>
#include <kavo/kavotimer.h>

namespace kavo {

class Render_System;
class Render_Window;
class Xml_Parser;
class Resource_Provider;
class Resource_Group_Manager;
class Sound_Manager;
class Music_Manager;
class Imageset_Manager;
class Figure_Manager;
class Font_Manager;
class Director;
class Mouse_Cursor;
class Root;

extern template class KAVO_API Singleton<Root>;

// Milliseconds since the previous frame event of any stage, and since the previous event of the
// same stage; each 0 the first time.
struct KAVO_API Frame_Event {
    uint32_t since_any_event_ms;
    uint32_t since_same_event_ms;
};

// Implemented by the host; answering false asks the engine to end rendering.
class KAVO_API Frame_Listener {
public:
    virtual ~Frame_Listener() {}
    virtual bool frame_started(const Frame_Event& event) = 0;
    virtual bool frame_render_targets(const Frame_Event& event) = 0;
    virtual bool frame_ended(const Frame_Event& event) = 0;
};

// Creates and owns the modules, holds the root options and runs the frame loop.
class KAVO_API Root : public Singleton<Root> {
public:
    enum Frame_Event_Time_Type { time_any = 0, time_started = 1, time_render_targets = 2, time_ended = 3 };

    explicit Root(const std::string& config_file = "kavo.cfg");
    ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    static Root* singleton();

    void restore_config();
    void save_config();
    void set_config_options(const std::string& name, const std::string& value);
    Config_Option_Map& config_options();

    Render_Window* initialise(const std::string& title);
    bool initialised() const;
    // Inside a frame it ends rendering, and the modules are deleted as the frame ends; a running
    // start_rendering then returns. Every later call that needs a module throws root_error.
    void destroy();

    void add_frame_listener(Frame_Listener* listener);
    void remove_frame_listener(Frame_Listener* listener);
    void queue_end_rendering();

    // n <= 0, or above 1000, means unlimited.
    void set_fps(int n);
    int fps();

    void start_rendering();
    void render_one_frame();
    uint32_t get_next_frame_number() const;

    Render_Window* render_window();
    Render_System* render_system();
    Xml_Parser* xml_parser();
    Resource_Provider* resource_provider();
    Sound_Manager* sound_manager();
    Music_Manager* music_manager();

    // Each stores the pointer only: the replaced module is neither deleted nor unregistered.
    void set_render_system(Render_System* render_system);
    void set_xml_parser(Xml_Parser* parser);
    void set_resource_provider(Resource_Provider* provider);
    void set_sound_manager(Sound_Manager* manager);
    void set_music_manager(Music_Manager* manager);

private:
    struct Event_Time {
        bool recorded;
        uint32_t ms;
    };

    void run_frame();
    void fire_frame_started();
    void fire_frame_render_targets();
    void fire_frame_ended();
    void populate_frame_event(Frame_Event_Time_Type type, Frame_Event& event);
    uint32_t calculate_event_time(uint32_t now, Frame_Event_Time_Type type);
    typedef bool (Frame_Listener::*Listener_Call)(const Frame_Event&);
    void tell_listeners(Listener_Call call, const Frame_Event& event);
    void drag_window();
    void delete_modules();
    void require_modules(const char* call) const;
    void require_window(const char* call) const;

    bool initialised_;
    bool end_rendering_;
    bool in_frame_;
    bool destroyed_;
    uint32_t frame_counter_;
    uint32_t frame_interval_;
    Timer timer_;
    Render_Window* render_window_;
    Render_System* render_system_;
    Xml_Parser* xml_parser_;
    Resource_Provider* resource_provider_;
    Sound_Manager* sound_manager_;
    Music_Manager* music_manager_;
    Imageset_Manager* imageset_manager_;
    Figure_Manager* figure_manager_;
    Font_Manager* font_manager_;
    Director* director_;
    Mouse_Cursor* mouse_cursor_;
    Resource_Group_Manager* resource_group_manager_;
    std::string config_file_;
    Config_Option_Map options_;
    std::vector<Frame_Listener*> frame_listeners_;
    unsigned frame_listener_walks_;
    Event_Time event_times_[4];
};

}

#endif
