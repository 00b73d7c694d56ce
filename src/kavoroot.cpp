/*
 * Builds and owns the engine's modules (parser, provider, render system, sound and music managers,
 * resource managers, director, mouse cursor) and drives the frame loop. The constructor creates
 * every module and registers the resource managers with the resource group manager. initialise
 * then opens the window once, and start_rendering pumps window messages and runs frames at the
 * interval set through set_fps or the Fps option. Each frame fires started, render-target and
 * ended events to the listeners, each timed against its previous occurrence. A destroy called
 * inside a frame waits until that frame ends before it deletes the modules.
 */
#include <kavo/kavoroot.h>

#include <cstdio>
#include <utility>

#include <windows.h>

#include <kavo/kavodefualtresourceprovider.h>
#include <kavo/kavodirector.h>
#include <kavo/kavodsoundmanager.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavofmodmusicmanager.h>
#include <kavo/kavofontmanager.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavomousecursor.h>
#include <kavo/kavomusicmanager.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavorenderwindow.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavosoundmanager.h>
#include <kavo/kavowindoweventutilities.h>

#include "kavoconfigxmlhandler.h"
#include "kavolistenerwalk.h"
#include "rendermodules/kavorendersystemd3d9.h"
#include "xmlparsermodules/kavotinyxmlparser.h"

namespace kavo {

// Explicit instantiation, so the members of Singleton<Root> are compiled in this unit.
template class Singleton<Root>;

namespace {

// Timer reading at the start of the last frame, kept across calls (and roots) like the frame clock.
uint32_t last_frame_start = 0;

}

Root::Root(const std::string& config_file)
    : initialised_(false),
      end_rendering_(false),
      in_frame_(false),
      destroyed_(false),
      frame_counter_(0),
      frame_interval_(0),
      render_window_(nullptr),
      render_system_(nullptr),
      xml_parser_(nullptr),
      resource_provider_(nullptr),
      sound_manager_(nullptr),
      music_manager_(nullptr),
      imageset_manager_(nullptr),
      figure_manager_(nullptr),
      font_manager_(nullptr),
      director_(nullptr),
      mouse_cursor_(nullptr),
      resource_group_manager_(nullptr),
      config_file_(config_file),
      frame_listener_walks_(0),
      event_times_()
{
    // Fps starts as the string "30", but frame_interval_ stays 0, meaning no limit, until
    // set_config_options or set_fps applies a value.
    options_["Fps"] = Config_Option{"Fps", "30"};
    // A module refused (a second Director, say) takes the ones made before it with it.
    try {
        xml_parser_ = new Tinyxml_Parser();
        resource_provider_ = new Default_Resource_Provider();
        render_system_ = new Render_System_D3d9();
        sound_manager_ = new DSound_Manager();
        music_manager_ = new Fmod_Music_Manager();
        imageset_manager_ = new Imageset_Manager();
        figure_manager_ = new Figure_Manager();
        font_manager_ = new Font_Manager();
        resource_group_manager_ = new Resource_Group_Manager();
        director_ = new Director();
        // Asks the render system for the render area, so it comes after it.
        mouse_cursor_ = new Mouse_Cursor();
        resource_group_manager_->register_resource_manager("ImagesetManager", imageset_manager_);
        resource_group_manager_->register_resource_manager("FigureManager", figure_manager_);
        resource_group_manager_->register_resource_manager("FontManagerManager", font_manager_);
        resource_group_manager_->register_resource_manager("SoundManager", sound_manager_);
        resource_group_manager_->register_resource_manager("MusicManager", music_manager_);
    } catch (...) {
        // delete_modules swaps each pointer to null before deleting it, so modules already built
        // are deleted once and the remaining nulls are skipped.
        delete_modules();
        throw;
    }
}

// After destroy every pointer is already null, so nothing is deleted twice.
Root::~Root() { delete_modules(); }

Root* Root::singleton() { return singleton_; }

void Root::restore_config()
{
    // Throws after destroy, when xml_parser_ has already been deleted and nulled.
    require_modules("restore_config");
    Config_Xml_Handler handler;
    xml_parser_->parse_file(handler, config_file_, "");
}

void Root::save_config() {}

void Root::set_config_options(const std::string& name, const std::string& value)
{
    auto option = options_.find(name);
    if (option == options_.end())
        throw root_error(name + " " + value + ": name not exsit", __LINE__, __FILE__);
    // The stored string changes first. For Fps it is then parsed, and text that does not start
    // with a number leaves the frame interval as it was.
    option->second.value = value;
    if (name == "Fps") {
        int fps = 0;
        if (std::sscanf(option->second.value.c_str(), "%d", &fps) == 1)
            set_fps(fps);
    }
}

Config_Option_Map& Root::config_options() { return options_; }

Render_Window* Root::initialise(const std::string& title)
{
    // A destroyed root cannot be reopened because its modules are gone.
    if (destroyed_ || !render_system_)
        throw root_error("initialise without a render system: after destroy, delete this root and construct a new one",
                         __LINE__, __FILE__);
    if (render_window_)
        throw root_error("the window is open already: initialise only once", __LINE__, __FILE__);
    // The timer restarts, so frame timings count from the window's opening.
    timer_.reset();
    render_window_ = render_system_->initialise(title);
    const Rect render_area = render_system_->get_rect();
    mouse_cursor_->set_constraint_area(&render_area);
    initialised_ = true;
    return render_window_;
}

bool Root::initialised() const { return initialised_; }

void Root::destroy()
{
    // Setting end_rendering_ makes start_rendering's loop stop after the current turn.
    initialised_ = false;
    destroyed_ = true;
    end_rendering_ = true;
    // A frame still uses the modules: it deletes them as it ends.
    if (!in_frame_)
        delete_modules();
}

void Root::delete_modules()
{
    // The director and cursor go first and the parser and provider last; std::exchange nulls each
    // pointer, so a second call from the destructor or from a frame's end deletes nothing.
    delete std::exchange(director_, nullptr);
    delete std::exchange(mouse_cursor_, nullptr);
    delete std::exchange(imageset_manager_, nullptr);
    delete std::exchange(figure_manager_, nullptr);
    delete std::exchange(font_manager_, nullptr);
    delete std::exchange(resource_group_manager_, nullptr);
    delete std::exchange(render_system_, nullptr);
    delete std::exchange(render_window_, nullptr);
    delete std::exchange(sound_manager_, nullptr);
    delete std::exchange(music_manager_, nullptr);
    delete std::exchange(xml_parser_, nullptr);
    delete std::exchange(resource_provider_, nullptr);
}

void Root::add_frame_listener(Frame_Listener* listener) { frame_listeners_.push_back(listener); }

void Root::remove_frame_listener(Frame_Listener* listener)
{
    remove_listener(frame_listeners_, frame_listener_walks_, listener);
}

void Root::queue_end_rendering() { end_rendering_ = true; }

// Frame interval in milliseconds, truncated: 30 fps gives 1000/30 = 33 ms. Zero or a negative
// value means no limit, so every turn runs a frame.
void Root::set_fps(int n) { frame_interval_ = n <= 0 ? 0 : static_cast<uint32_t>(1000.0 / n); }

// Derived back from the truncated interval: set_fps(30) reads back as 1000/33 = 30, but
// set_fps(60) stores 16 and reads back 62.
int Root::fps() { return frame_interval_ == 0 ? 0 : static_cast<int>(1000.0 / frame_interval_); }

void Root::start_rendering()
{
    require_window("start_rendering");
    end_rendering_ = false;
    // destroy() queues the end too, and the window is gone by the time the turn goes on.
    while (!end_rendering_) {
        // A true result from message_pump skips the frame for this turn.
        if (Window_Event_Utilities::message_pump())
            continue;
        render_one_frame();
        // After a destroy the window pointer is null, so the drag check is skipped.
        if (!destroyed_ && render_window_->drag_caption())
            drag_window();
    }
}

void Root::render_one_frame()
{
    require_window("render_one_frame");
    uint32_t elapsed;
    // Spins until at least 1 ms has passed since the last frame started; the unsigned subtraction
    // stays correct across timer wraparound.
    do
        elapsed = timer_.get_milli_seconds() - last_frame_start;
    while (elapsed < 1);

    // With an interval of 33 and 20 ms elapsed, no frame runs and 20+3 < 33 sleeps 1 ms. At 31 ms
    // it neither runs nor sleeps, so it busy-waits through the last few milliseconds. With an
    // interval of 0, every turn runs a frame.
    if (elapsed >= frame_interval_) {
        // The start is read just before the frame runs, so the next frame's wait includes this
        // frame's own duration.
        last_frame_start = timer_.get_milli_seconds();
        run_frame();
    } else if (frame_interval_ != 0 && elapsed + 3 < frame_interval_) {
        Sleep(1);
    }
}

uint32_t Root::get_next_frame_number() const { return frame_counter_; }

Render_Window* Root::render_window() { return render_window_; }
Render_System* Root::render_system() { return render_system_; }
Xml_Parser* Root::xml_parser() { return xml_parser_; }
Resource_Provider* Root::resource_provider() { return resource_provider_; }
Sound_Manager* Root::sound_manager() { return sound_manager_; }
Music_Manager* Root::music_manager() { return music_manager_; }

// These setters replace a pointer without deleting the old module; whatever is set here is deleted
// later by delete_modules.
void Root::set_render_system(Render_System* render_system) { render_system_ = render_system; }
void Root::set_xml_parser(Xml_Parser* parser) { xml_parser_ = parser; }
void Root::set_resource_provider(Resource_Provider* provider) { resource_provider_ = provider; }
void Root::set_sound_manager(Sound_Manager* manager) { sound_manager_ = manager; }
void Root::set_music_manager(Music_Manager* manager) { music_manager_ = manager; }

void Root::run_frame()
{
    // However the frame is left, a destroy asked for inside it is carried out as it ends.
    struct Frame_Scope {
        Root& root;
        // While in_frame_ is true, destroy defers deletion because listeners and drawing still use
        // the modules.
        explicit Frame_Scope(Root& frame_root) : root(frame_root) { root.in_frame_ = true; }
        ~Frame_Scope()
        {
            root.in_frame_ = false;
            if (root.destroyed_)
                root.delete_modules();
        }
    } scope(*this);
    fire_frame_started();
    fire_frame_render_targets();
    fire_frame_ended();
}

void Root::require_modules(const char* call) const
{
    if (destroyed_)
        throw root_error(std::string(call) + " after destroy: delete this root and construct a new one", __LINE__,
                         __FILE__);
}

void Root::require_window(const char* call) const
{
    require_modules(call);
    if (!render_window_)
        throw root_error("the frame loop needs a window: call initialise first", __LINE__, __FILE__);
}

void Root::fire_frame_started()
{
    Frame_Event event;
    populate_frame_event(time_started, event);
    tell_listeners(&Frame_Listener::frame_started, event);
}

void Root::fire_frame_render_targets()
{
    Frame_Event event;
    populate_frame_event(time_render_targets, event);
    // A listener in frame_started may have called destroy, which leaves the modules deleted, so
    // the render step is skipped.
    if (destroyed_)
        return;
    // An inactive window draws nothing and sleeps 1 ms instead.
    if (!render_window_->active()) {
        Sleep(1);
        return;
    }
    if (!render_system_->begin_scene())
        return;
    render_system_->clear(0);
    // The director gets the seconds since the previous render-target event, so 33 ms becomes
    // 0.033.
    director_->draw_scene(static_cast<float>(event.since_same_event_ms / 1000.0));
    // Listeners draw after the scene and before the cursor, so the cursor ends up on top.
    tell_listeners(&Frame_Listener::frame_render_targets, event);
    mouse_cursor_->draw();
    render_system_->end_scene();
}

void Root::fire_frame_ended()
{
    Frame_Event event;
    populate_frame_event(time_ended, event);
    tell_listeners(&Frame_Listener::frame_ended, event);
}

void Root::tell_listeners(Listener_Call call, const Frame_Event& event)
{
    walk_listeners(frame_listeners_, frame_listener_walks_, [this, call, &event](Frame_Listener* listener) {
        // A listener returning false only queues the end of rendering; this callback does not stop
        // the walk itself.
        if (!(listener->*call)(event))
            queue_end_rendering();
    });
}

void Root::populate_frame_event(Frame_Event_Time_Type type, Frame_Event& event)
{
    const uint32_t now = timer_.get_milli_seconds();
    // since_any_event_ms counts from whichever event came last, so for the ended event it covers
    // the render step.
    event.since_any_event_ms = calculate_event_time(now, time_any);
    event.since_same_event_ms = calculate_event_time(now, type);
}

uint32_t Root::calculate_event_time(uint32_t now, Frame_Event_Time_Type type)
{
    Event_Time& record = event_times_[type];
    // The first occurrence of a type yields 0, and later ones yield the gap: now 1050 after 1000
    // gives 50.
    const uint32_t since = record.recorded ? now - record.ms : 0;
    record.recorded = true;
    record.ms = now;
    return since;
}

void Root::drag_window()
{
    // The window handle comes back as an integer and is cast to an HWND.
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(render_window_->window_handle()));
    POINT cursor;
    RECT rect;
    GetCursorPos(&cursor);
    GetWindowRect(window, &rect);
    const Point& delta = Window_Event_Utilities::drag_caption_delta_;
    // Places the window's top-left corner at the cursor minus the stored drag offset; because of
    // SWP_NOSIZE, the size arguments are ignored.
    SetWindowPos(window, HWND_NOTOPMOST, static_cast<int>(cursor.x - delta.x), static_cast<int>(cursor.y - delta.y),
                 rect.right, rect.bottom, SWP_NOSIZE);
}

}
