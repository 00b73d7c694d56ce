#ifndef KAVO_ACTION_RUN_H
#define KAVO_ACTION_RUN_H

namespace kavo {

class Action;
class Entity;

// The outermost actions being started, updated or stepped by a manager now, innermost first.
// Removing an action marks its run as well as its manager entry: a host callback inside a child may
// destroy the target (whose actions are removed first), and a composite checks the mark after each
// child call that has another one after it, so it touches neither the target nor its later children
// again.
class Action_Run {
public:
    explicit Action_Run(Action* action) : action(action), removed(false), outer_(innermost_) { innermost_ = this; }
    ~Action_Run() { innermost_ = outer_; }
    Action_Run(const Action_Run&) = delete;
    Action_Run& operator=(const Action_Run&) = delete;

    // Whether the action run now has been removed since its start or step began.
    static bool removed_now() { return innermost_ && innermost_->removed; }
    static void mark_target(const Entity* target);
    static void mark_tag(unsigned int tag);

    Action* action;
    bool removed;

private:
    Action_Run* outer_;
    static Action_Run* innermost_;
};

}

#endif
