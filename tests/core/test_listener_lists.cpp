// Root's frame listeners and the window listeners changed from inside their own callbacks.
#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include <kavo/kavoroot.h>
#include <kavo/kavowindoweventutilities.h>

#include "support/root_fixture.h"

namespace pt = kavo_platform::test;
using kavo::Window_Event_Utilities;

namespace {

class Probe;
typedef std::function<void(Probe*)> Probe_Act;

// Counts its calls in a count that outlives it and acts once, on its first call. The act may delete the
// probe, so the probe touches nothing of its own after it.
class Probe : public kavo::Frame_Listener, public kavo::Window_Event_Listener {
public:
    explicit Probe(int& calls) : calls_(calls) {}

    bool frame_started(const kavo::Frame_Event&) override
    {
        called();
        return true;
    }
    bool frame_render_targets(const kavo::Frame_Event&) override { return true; }
    bool frame_ended(const kavo::Frame_Event&) override { return true; }
    void on_window_moved(kavo::Render_Window*) override { called(); }
    void on_window_focus_changed(kavo::Render_Window*) override {}
    void on_window_resized(kavo::Render_Window*) override {}
    void on_window_closed(kavo::Render_Window*) override {}

    Probe_Act act;

private:
    void called()
    {
        ++calls_;
        if (Probe_Act once = std::move(act)) {
            act = nullptr;
            once(this);
        }
    }

    int& calls_;
};

// The two lists behind one face: frame_started for the frame listeners, on_window_moved for the
// window listeners.
enum class Walk { frame, window };

class Listener_Lists;

struct Change_Case {
    const char* name;
    int registered;  // probes a, b, c registered before the first event, in that order
    void (*arrange)(Listener_Lists&);  // what the probes do on their first call
    std::array<int, 3> after_first;    // calls of a, b, c
    std::array<int, 3> after_second;
};

void PrintTo(const Change_Case& row, std::ostream* out) { *out << row.name; }
void PrintTo(Walk walk, std::ostream* out) { *out << (walk == Walk::frame ? "frame" : "window"); }

class Listener_Lists : public kavo_test::Root_Fixture,
                       public ::testing::WithParamInterface<std::tuple<Walk, Change_Case>> {
public:
    void add(Probe* probe)
    {
        if (walk() == Walk::frame)
            root->add_frame_listener(probe);
        else
            Window_Event_Utilities::add_event_listener(probe);
    }

    void remove(Probe* probe)
    {
        if (walk() == Walk::frame)
            root->remove_frame_listener(probe);
        else
            Window_Event_Utilities::remove_event_listener(probe);
    }

    // Removes the probe and deletes it; its count stays.
    void remove_and_delete(Probe* probe)
    {
        remove(probe);
        for (auto& owned : probes)
            if (owned.get() == probe)
                owned.reset();
    }

    void fire()
    {
        if (walk() == Walk::frame)
            root->render_one_frame();
        else
            pt::simulate_move(hwnd(), ++moves, 0);
    }

    Probe* probe(int i) { return probes[i].get(); }

    static std::string name(const ::testing::TestParamInfo<ParamType>& info)
    {
        return ::testing::PrintToString(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    }

protected:
    void SetUp() override
    {
        Root_Fixture::SetUp();
        open_window();
        // Each frame then starts without waiting, whatever frame an earlier root started last.
        pt::set_auto_step(1);
        for (int i = 0; i < 3; ++i)
            probes[i].reset(new Probe(calls[i]));
    }

    void TearDown() override
    {
        for (const auto& owned : probes)
            remove(owned.get());
        Root_Fixture::TearDown();
    }

    Walk walk() const { return std::get<0>(GetParam()); }

    std::array<int, 3> calls{};
    std::array<std::unique_ptr<Probe>, 3> probes;
    int moves = 0;
};

const Change_Case change_cases[] = {
    {"add_during_walk", 2, [](Listener_Lists& t) { t.probe(0)->act = [&t](Probe*) { t.add(t.probe(2)); }; },
     {1, 1, 0}, {2, 2, 1}},
    {"remove_later_and_delete", 3,
     [](Listener_Lists& t) { t.probe(0)->act = [&t](Probe*) { t.remove_and_delete(t.probe(2)); }; },
     {1, 1, 0}, {2, 2, 0}},
    {"remove_self", 3, [](Listener_Lists& t) { t.probe(0)->act = [&t](Probe* self) { t.remove(self); }; },
     {1, 1, 1}, {1, 2, 2}},
    {"remove_and_delete_self", 3,
     [](Listener_Lists& t) { t.probe(0)->act = [&t](Probe* self) { t.remove_and_delete(self); }; },
     {1, 1, 1}, {1, 2, 2}},
    // b removes itself in a walk that a's call started; back in the outer walk, b's turn is gone.
    {"remove_self_in_nested_walk", 3,
     [](Listener_Lists& t) {
         t.probe(0)->act = [&t](Probe*) { t.fire(); };
         t.probe(1)->act = [&t](Probe* self) { t.remove(self); };
     },
     {2, 1, 2}, {3, 1, 3}},
    // c removes a in a walk that b's call started; back in the outer walk, c keeps its own turn.
    {"remove_earlier_in_nested_walk", 3,
     [](Listener_Lists& t) {
         t.probe(1)->act = [&t](Probe*) { t.fire(); };
         t.probe(2)->act = [&t](Probe*) { t.remove(t.probe(0)); };
     },
     {2, 2, 2}, {2, 3, 3}},
};

}

// A walk calls each listener registered when it began and still registered at its turn, once; a
// listener added during it is called from the next event on.
TEST_P(Listener_Lists, ChangedFromInsideACallback)
{
    const Change_Case& row = std::get<1>(GetParam());
    for (int i = 0; i < row.registered; ++i)
        add(probes[i].get());
    // The list holds exactly its listeners, so one more added during the walk reallocates it.
    Window_Event_Utilities::event_listeners_.shrink_to_fit();
    row.arrange(*this);
    fire();
    EXPECT_EQ(row.after_first, calls);
    fire();
    EXPECT_EQ(row.after_second, calls);
}

INSTANTIATE_TEST_SUITE_P(Rows, Listener_Lists,
                         ::testing::Combine(::testing::Values(Walk::frame, Walk::window),
                                            ::testing::ValuesIn(change_cases)),
                         Listener_Lists::name);
