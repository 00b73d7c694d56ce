#ifndef KAVO_ACTION_MANAGER_H
#define KAVO_ACTION_MANAGER_H

#include <cstddef>
#include <vector>

#include <kavo/kavoprerequisites.h>

namespace kavo {

class Action;
class Entity;

// Owns and steps the running actions of one scene. Additions and removals, also those made from
// inside a step or a callback, only mark or queue; the table of running actions changes only in
// prepare(), at the start of the next update. An action found done in one update is deleted at the
// start of the next, without being stopped. The manager may be deleted inside its own update (a
// callback deleting the scene): the update ends there, as the running action's composites do.
// An entity its scene destroys has its actions removed, and they let go of it: in their destructors,
// and in those of their children, target() is null.
class KAVO_API Action_Manager {
public:
    Action_Manager();
    // Deletes every action it owns, each once; the action being stepped goes when its step returns.
    virtual ~Action_Manager();
    Action_Manager(const Action_Manager&) = delete;
    Action_Manager& operator=(const Action_Manager&) = delete;

    // Takes the action over, tags it and starts it on the target at once; it is first stepped by
    // the next update. One done as soon as it has started (a duration of 0) is never stepped: it
    // gets update(1) here instead. If the start or that update throws, the action is deleted and
    // the error passes on. A null action, or one a manager holds already, is refused with
    // scene_error and left as it is.
    void add_action(Action* action, Entity* target, bool pause);
    void update(float dt);
    // Deletes the actions queued for removal and moves the added ones into the table.
    void prepare();
    // The removals also reach actions added since the last update: those are deleted by the
    // next prepare instead of entering the table.
    // Made from inside an action's start or step (a callback destroying the target), a removal of
    // that very action also ends its composites there: no child is updated, stopped or started after.
    void remove_action(unsigned int tag);
    void remove_all_action(Entity* target);
    void pause_target(Entity* target);
    void resume_targer(Entity* target);
    // Counts the table's actions of the target, those queued for removal included.
    int number_of_actions(Entity* target);
    // Null for an unknown tag and for an action queued for removal.
    Action* get_action(unsigned int tag);

protected:
    // One counter for the whole process: the first tag is 1.
    static unsigned int tag_factory();

private:
    friend class Scene;
    struct Update;
    struct Entry {
        uint32_t tag;
        bool removing;
        Action* action;
    };

    // The table is kept in ascending tag order, for the walk and the look-ups by tag.
    static Entry* find(std::vector<Entry>& entries, unsigned int tag);
    void queue_removal(Entry& entry);
    // The entity goes: remove_all_action, and its actions, also those being started or deleted now,
    // let go of it, so that their destructors find target() null. The entity is only compared, so it
    // may be deleted already.
    void let_go_of(const Entity* target);
    // The same for each of the targets, in one walk of the actions (a scene's teardown).
    void let_go_of(std::vector<const Entity*> targets);
    // Queues every action of a target the predicate accepts, also those added since the last update;
    // with gone, those actions let go of their target.
    template <typename Targeted>
    void remove_actions_of(Targeted targeted, bool gone);
    // Move the removed actions out of the table and the added ones into it; those removed go to doomed_.
    void take_removed();
    void take_added();
    void delete_doomed();

    std::vector<Entry> to_add_;
    std::vector<Entry> table_;
    std::vector<Action*> doomed_;
    std::size_t removing_count_;
    // The updates in progress, innermost first.
    Update* updating_;
};

}

#endif
