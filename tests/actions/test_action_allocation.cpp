#include "allocation_counter.h"

#include <gtest/gtest.h>

#include <kavo/kavoactionintervals.h>
#include <kavo/kavoactionmanager.h>

#include "action_probes.h"

namespace {

constexpr int PER_FRAME = 100;

// Actions that come and go every frame, as shots and sparks do: once the manager's lists have grown
// to the flow, an update moves, steps and deletes them without allocating.
TEST(Action_Allocation, updates_of_actions_that_come_and_finish_every_frame_allocate_nothing)
{
    Test_Entity entity;
    kavo::Action_Manager manager;
    long update_allocations = 0;
    for (int frame = 0; frame < 40; ++frame) {
        for (int i = 0; i < PER_FRAME; ++i)
            manager.add_action(new kavo::Action_Delay(0.5f), &entity, false);
        const long before = allocations;
        manager.update(0.5f);
        if (frame >= 20)
            update_allocations += allocations - before;
    }
    EXPECT_EQ(0, update_allocations);
    EXPECT_EQ(2 * PER_FRAME, manager.number_of_actions(&entity));
}

}
