// One scene of 5,000 visible entities over 50 layers drawn per frame with a draw that costs nothing:
// the time per entity visited, and the allocations of the steady-state frames (0 when steady).
// And the destruction of a scene of 1,000 to 100,000 sprites on one layer, each moving: the time per
// sprite, which stays flat while the teardown is linear.

#include <string>

#include <benchmark/benchmark.h>

#include <kavo/kavoactionintervals.h>
#include <kavo/kavoentity.h>
#include <kavo/kavolayer.h>
#include <kavo/kavoscene.h>

#include "allocation_counter.h"

namespace {

const int LAYERS = 50;
const int ENTITIES_PER_LAYER = 100;

// Counts every Null_Entity::draw call. It is reset before the timed loop, so draws_per_frame shows
// how many entities actually drew.
long draws = 0;

class Null_Entity : public kavo::Entity {
public:
    Null_Entity(const std::string& name, kavo::Scene* scene) : Entity(name, "Null_Entity", scene) {}
    void draw() override { ++draws; }
};

class Null_Scene : public kavo::Scene {
public:
    Null_Scene() : Scene("bench") {}

protected:
    // Every create_entity call yields a Null_Entity, whatever type name it is given.
    kavo::Entity* create_entity_impl(const std::string& name, const std::string&) override
    {
        return new Null_Entity(name, this);
    }
};

void scene_draw(benchmark::State& state)
{
    Null_Scene scene;
    for (int l = 0; l < LAYERS; ++l) {
        kavo::Layer* layer = scene.create_default_layer("layer" + std::to_string(l));
        scene.get_root_layer()->add_child(layer);
        for (int e = 0; e < ENTITIES_PER_LAYER; ++e)
            layer->attach_entity(scene.create_entity("e" + std::to_string(l) + "_" + std::to_string(e), "Null"));
    }
    // An untimed first draw lets the timed frames measure the steady state.
    scene.draw();

    long frame_allocations = 0;
    draws = 0;
    for (auto _ : state) {
        // Only the allocations made during each frame's draw are summed.
        const long before = allocations;
        scene.draw();
        frame_allocations += allocations - before;
    }
    benchmark::DoNotOptimize(draws);
    const double visited = double(LAYERS) * ENTITIES_PER_LAYER;
    state.SetItemsProcessed(state.iterations() * int64_t(visited));
    // kIsRate divides the count by the elapsed time, and kInvert turns the result into time per
    // entity.
    state.counters["ns_per_entity"] =
        benchmark::Counter(double(state.iterations()) * visited, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = double(frame_allocations) / double(state.iterations());
    state.counters["draws_per_frame"] = double(draws) / double(state.iterations());
}

BENCHMARK(scene_draw)->Unit(benchmark::kMicrosecond);

void scene_teardown(benchmark::State& state)
{
    const int sprites = int(state.range(0));
    for (auto _ : state) {
        // Building the scene is untimed; only the delete is measured.
        state.PauseTiming();
        auto* scene = new kavo::Scene("bench");
        kavo::Layer* layer = scene->create_default_layer("tiles");
        scene->get_root_layer()->add_child(layer);
        for (int i = 0; i < sprites; ++i) {
            kavo::Entity* sprite = scene->create_entity("tile" + std::to_string(i), "Sprite_Entity");
            layer->attach_entity(sprite);
            // Each sprite gets its own move action, which the scene has to release.
            sprite->run_action(new kavo::Action_Move_By(1, kavo::Point(1, 0)));
        }
        // An update of 0 starts the actions, so they are running when the scene is deleted.
        scene->update(0);
        state.ResumeTiming();
        delete scene;
    }
    // This gives the time per sprite deleted, by the same rate inversion as in scene_draw.
    state.counters["ns_per_sprite"] = benchmark::Counter(double(state.iterations()) * sprites,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(scene_teardown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}
