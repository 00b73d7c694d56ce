#ifndef KAVO_ACTION_PAIRS_H
#define KAVO_ACTION_PAIRS_H

#include <kavo/kavoactioninterval.h>

namespace kavo {

// The two-action nodes that sequences and spawns chain their lists into; each owns both actions.

// Hands over from the first action to the second at the split, the first's share of the time.
// Each child is started when reached and gets update(1) and stop() when passed.
// A node stopped and since neither started nor updated does nothing on stop(): its children had
// their stop() with it and no call since. A long chain stops the node below it once per child it
// passes, and this keeps each of those stops from running down the whole chain again.
class Action_Sequence_Pair : public Action_Interval {
public:
    Action_Sequence_Pair(Action_Interval* first, Action_Interval* second);
    ~Action_Sequence_Pair() override;
    Action_Sequence_Pair(const Action_Sequence_Pair&) = delete;
    Action_Sequence_Pair& operator=(const Action_Sequence_Pair&) = delete;

    void start_with_target(Entity* target) override;
    void stop() override;
    void update(float t) override;

private:
    float split_;
    int last_;
    bool children_stopped_;
    Action_Interval* actions_[2];
};

// Runs both actions together; the shorter is padded with a delay to the longer's duration.
class Action_Spawn_Pair : public Action_Interval {
public:
    Action_Spawn_Pair(Action_Interval* first, Action_Interval* second);
    ~Action_Spawn_Pair() override;
    Action_Spawn_Pair(const Action_Spawn_Pair&) = delete;
    Action_Spawn_Pair& operator=(const Action_Spawn_Pair&) = delete;

    void start_with_target(Entity* target) override;
    void stop() override;
    void update(float t) override;

private:
    Action_Interval* first_;
    Action_Interval* second_;
};

}

#endif
