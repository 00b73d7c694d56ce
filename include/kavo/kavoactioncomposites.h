#ifndef KAVO_ACTION_COMPOSITES_H
#define KAVO_ACTION_COMPOSITES_H

#include <kavo/kavoactioninterval.h>

namespace kavo {

// Sequences and spawns own their interval actions, given as a list ended by nullptr, and chain
// them into two-action nodes: a, b, c become node(node(a, b), c). A child that is not an interval
// action (a null first one included) fails with scene_error; every action of the list is then
// deleted. The composite's own speed is what counts; its children's speeds are ignored.

// Runs its actions one after the other, each started when the sequence reaches it.
class KAVO_API Action_Sequence : public Action_Interval {
public:
    Action_Sequence(Action* first, ...);
    ~Action_Sequence() override;
    Action_Sequence(const Action_Sequence&) = delete;
    Action_Sequence& operator=(const Action_Sequence&) = delete;

    void start_with_target(Entity* target) override;
    void stop() override;
    void update(float t) override;

private:
    Action_Interval* inner_;
};

// Runs its actions side by side; the shorter ones wait out a delay behind them.
class KAVO_API Action_Spawn : public Action_Interval {
public:
    Action_Spawn(Action* first, ...);
    ~Action_Spawn() override;
    Action_Spawn(const Action_Spawn&) = delete;
    Action_Spawn& operator=(const Action_Spawn&) = delete;

    void start_with_target(Entity* target) override;
    void stop() override;
    void update(float t) override;

private:
    Action_Interval* inner_;
};

// Steps its one action and restarts it each time it is done; time past its end is dropped.
// Done only once stopped, and a later start does not revive it. A null action is refused with
// scene_error.
class KAVO_API Action_Repeat_Forever : public Action {
public:
    explicit Action_Repeat_Forever(Action* inner);
    ~Action_Repeat_Forever() override;
    Action_Repeat_Forever(const Action_Repeat_Forever&) = delete;
    Action_Repeat_Forever& operator=(const Action_Repeat_Forever&) = delete;

    void start_with_target(Entity* target) override;
    bool is_done() override { return stopped_; }
    void stop() override;
    void step(float dt) override;

private:
    bool stopped_;
    Action* inner_;
};

}

#endif
