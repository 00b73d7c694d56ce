#ifndef KAVO_ACTION_INSTANTS_H
#define KAVO_ACTION_INSTANTS_H

#include <kavo/kavoactioninterval.h>
#include <kavo/kavofunction.h>
#include <kavo/kavorect.h>

namespace kavo {

// Actions of duration 0 that do their whole work when they start; stepping one changes nothing.
class KAVO_API Action_Instant : public Action_Interval {
public:
    Action_Instant() : Action_Interval(0) {}

    void step(float dt) override;
};

class KAVO_API Action_Show : public Action_Instant {
public:
    void start_with_target(Entity* target) override;
};

class KAVO_API Action_Hide : public Action_Instant {
public:
    void start_with_target(Entity* target) override;
};

class KAVO_API Action_Toggle_Visibility : public Action_Instant {
public:
    void start_with_target(Entity* target) override;
};

class KAVO_API Action_Place : public Action_Instant {
public:
    explicit Action_Place(Point point) : point_(point) {}

    void start_with_target(Entity* target) override;

private:
    Point point_;
};

// Calls the host's callback with the target and the action's data; the host owns the callback.
class KAVO_API Action_Func : public Action_Instant {
public:
    typedef tovu::function_base2<bool, Entity*, unsigned int> Callback;

    Action_Func(Callback* callback, unsigned int data) : callback_(callback) { set_data(data); }

    void start_with_target(Entity* target) override;

private:
    Callback* callback_;
};

}

#endif
