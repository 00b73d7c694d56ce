// 100,000 actions on 10,000 entities stepped per frame through one action manager, against a plain
// loop that does the same arithmetic on the same entities through the same entity calls. Each
// iteration runs one frame of each in turn; the counters give ns per action step, the ratio of the
// manager's time to the plain loop's, and the allocations of the manager's frames (0 when steady).
// Then two long sequences built one action at a time, as a host records them: each new sequence
// holds the one before and one more action. The callbacks all run inside add_action, in one walk down
// the chain: the work per child is the same at any length, though the time per child rises as the
// chain outgrows the caches. The moves take many frames, and each update walks down from the outermost
// sequence to the move it has reached, through every sequence nested around it: the work per child
// grows in proportion to the length of the chain.

#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoactioninstants.h>
#include <kavo/kavoactionintervals.h>
#include <kavo/kavoactionmanager.h>
#include <kavo/kavoentity.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "actions/action_probes.h"
#include "allocation_counter.h"

namespace {

using namespace kavo;

constexpr int ENTITIES = 10000;
constexpr int ACTIONS_PER_ENTITY = 10;
constexpr float FRAME = 1.0f / 60;
// Long enough that no timed action ends during a run; the repeaters restart every second.
constexpr float LONG = 1e6f;

class Bench_Entity : public Entity {
public:
    Bench_Entity() : Entity("e", "Bench_Entity", nullptr) {}
};

// The plain loop's record of one action: the same fields the kinds keep, no virtual calls of its own.
struct Plain {
    enum Kind { move, rotate, scale, fade, sequence, repeat } kind;
    Entity* target;
    float elapsed;
    float duration;
    float start_x, start_y, delta_x, delta_y;
};

// The mix on every entity: move, rotate, scale, fade, two sequences of two moves, two repeated
// rotations, and again a move and a fade.
const Plain::Kind MIX[ACTIONS_PER_ENTITY] = {Plain::move,     Plain::rotate, Plain::scale,  Plain::fade,
                                             Plain::sequence, Plain::sequence, Plain::repeat, Plain::repeat,
                                             Plain::move,     Plain::fade};

Action* make_action(Plain::Kind kind)
{
    switch (kind) {
    case Plain::move:
        return new Action_Move_To(LONG, Point(500, 300));
    case Plain::rotate:
        return new Action_Rorate_By(LONG, 1000);
    case Plain::scale:
        return new Action_Scale_To(LONG, 3);
    case Plain::fade:
        return new Action_Fade_In(LONG);
    case Plain::sequence:
        return new Action_Sequence(new Action_Move_By(LONG, Point(10, 0)), new Action_Move_By(LONG, Point(0, 10)),
                                   nullptr);
    case Plain::repeat:
        return new Action_Repeat_Forever(new Action_Rorate_By(1, 6.2831855f));
    }
    return nullptr;
}

float progress(Plain& p)
{
    p.elapsed += FRAME;
    float r = p.elapsed / p.duration;
    return r < 1 ? r : 1;
}

void step_plain(Plain& p)
{
    Entity* e = p.target;
    switch (p.kind) {
    case Plain::move: {
        float t = progress(p);
        e->set_position(Point(p.start_x + p.delta_x * t, p.start_y + p.delta_y * t));
        break;
    }
    case Plain::sequence: {
        // The first half of a two-move sequence.
        float t = progress(p) * 2;
        e->set_position(Point(p.start_x + p.delta_x * t, p.start_y + p.delta_y * t));
        break;
    }
    case Plain::rotate:
        e->set_rotation(p.start_x + p.delta_x * progress(p));
        break;
    case Plain::repeat: {
        float t = progress(p);
        e->set_rotation(p.start_x + p.delta_x * t);
        if (p.elapsed >= p.duration)
            p.elapsed = 0;
        break;
    }
    case Plain::scale: {
        float t = progress(p);
        e->set_scale(Size(p.start_x + p.delta_x * t, p.start_y + p.delta_y * t));
        break;
    }
    case Plain::fade: {
        float a = progress(p) * 255.0f;
        Color_Rect c = e->color();
        c.set_alpha(a > 0 ? int(a < 255 ? a : 255) : 0);
        e->set_color(c);
        break;
    }
    }
}

Plain make_plain(Plain::Kind kind, Entity* e)
{
    Plain p{kind, e, 0, LONG, 0, 0, 0, 0};
    switch (kind) {
    case Plain::move:
        p.start_x = e->position().x;
        p.start_y = e->position().y;
        p.delta_x = 500 - p.start_x;
        p.delta_y = 300 - p.start_y;
        break;
    case Plain::sequence:
        p.start_x = e->position().x;
        p.start_y = e->position().y;
        p.delta_x = 10;
        p.duration = 2 * LONG;
        break;
    case Plain::rotate:
        p.start_x = std::fmod(e->rotation(), 6.2831855f);
        p.delta_x = 1000;
        break;
    case Plain::repeat:
        p.start_x = std::fmod(e->rotation(), 6.2831855f);
        p.delta_x = 6.2831855f;
        p.duration = 1;
        break;
    case Plain::scale:
        p.start_x = e->scale().width;
        p.start_y = e->scale().height;
        p.delta_x = 3 - p.start_x;
        p.delta_y = 3 - p.start_y;
        break;
    case Plain::fade:
        break;
    }
    return p;
}

template <typename F>
double seconds_of(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void actions(benchmark::State& state)
{
    std::vector<std::unique_ptr<Bench_Entity>> entities;
    Action_Manager manager;
    std::vector<Plain> plain;
    plain.reserve(size_t(ENTITIES) * ACTIONS_PER_ENTITY);
    for (int i = 0; i < ENTITIES; ++i) {
        entities.emplace_back(new Bench_Entity);
        for (Plain::Kind kind : MIX) {
            manager.add_action(make_action(kind), entities.back().get(), false);
            plain.push_back(make_plain(kind, entities.back().get()));
        }
    }
    // The first update moves the actions into the table; from then on a frame changes nothing.
    manager.update(FRAME);

    double manager_seconds = 0;
    double plain_seconds = 0;
    long frame_allocations = 0;
    for (auto _ : state) {
        const long before = allocations;
        manager_seconds += seconds_of([&] { manager.update(FRAME); });
        frame_allocations += allocations - before;
        plain_seconds += seconds_of([&] {
            for (Plain& p : plain)
                step_plain(p);
        });
        benchmark::ClobberMemory();
    }
    const double steps = double(state.iterations()) * ENTITIES * ACTIONS_PER_ENTITY;
    state.counters["ns_per_action_step"] = manager_seconds * 1e9 / steps;
    state.counters["plain_ns_per_step"] = plain_seconds * 1e9 / steps;
    state.counters["ratio"] = manager_seconds / plain_seconds;
    state.counters["allocations_per_frame"] = double(frame_allocations) / double(state.iterations());
    if (frame_allocations != 0)
        state.SkipWithError("a steady-state frame allocated");
}

BENCHMARK(actions)->Unit(benchmark::kMillisecond);

// Times one run of each chain, from add_action until the manager has deleted it.
template <typename Make>
void run_chains(benchmark::State& state, float frame, Make make)
{
    const int n = int(state.range(0));
    Bench_Entity entity;
    Action_Manager manager;
    long frames = 0;
    std::vector<Action*> children;
    for (auto _ : state) {
        state.PauseTiming();
        children.clear();
        for (int i = 0; i < n; ++i)
            children.push_back(make(i));
        Action* chain = left_deep(children);
        state.ResumeTiming();
        manager.add_action(chain, &entity, false);
        do {
            manager.update(frame);
            ++frames;
        } while (manager.number_of_actions(&entity) != 0);
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["children"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A list of callbacks: all of them run inside add_action.
void chain_of_instants(benchmark::State& state)
{
    Counting_Callback callback;
    run_chains(state, FRAME, [&](int i) { return new Action_Func(&callback, unsigned(i)); });
    if (callback.calls != long(state.range(0)) * long(state.iterations()))
        state.SkipWithError("a callback was missed or run twice");
}

// A recorded path of 10 ms moves, stepped at 100 ms: each step passes ten of them.
void chain_of_moves(benchmark::State& state)
{
    run_chains(state, 0.1f, [](int i) { return new Action_Move_To(0.01f, Point(float(i % 640), float(i % 480))); });
}

BENCHMARK(chain_of_instants)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(chain_of_moves)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}
