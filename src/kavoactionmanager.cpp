#include <kavo/kavoactionmanager.h>

#include <algorithm>
#include <string>

#include <kavo/kavoaction.h>
#include <kavo/kavoerror.h>

#include "kavoactionrun.h"

namespace kavo {

namespace {

const size_t PREFETCH_AHEAD = 16;

// An action and what follows it: a composite's children were allocated just around it.
void prefetch_lines(const Action* a)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(a);
    __builtin_prefetch(a);
    __builtin_prefetch(reinterpret_cast<const void*>(p + 64));
}

// The entity's state past its two name strings spans the next cache lines.
void prefetch_target(const Action* a)
{
    const uintptr_t e = reinterpret_cast<uintptr_t>(a->target());
    __builtin_prefetch(reinterpret_cast<const void*>(e + 64));
    __builtin_prefetch(reinterpret_cast<const void*>(e + 128));
}

}

Action_Run* Action_Run::innermost_ = nullptr;

void Action_Run::mark_target(const Entity* target)
{
    for (Action_Run* run = innermost_; run; run = run->outer_) {
        if (run->action && run->action->target() == target)
            run->removed = true;
    }
}

void Action_Run::mark_tag(unsigned int tag)
{
    for (Action_Run* run = innermost_; run; run = run->outer_) {
        if (run->action && run->action->get_tag() == tag)
            run->removed = true;
    }
}

// An update in progress and the run of the action it steps, or an action being started. Deleted
// during the step or the start, the manager marks the run removed, as if the action's target had
// gone, and leaves the action to the record, which deletes it once the call has returned.
struct Action_Manager::Update {
    explicit Update(Action_Manager* manager)
        : manager(manager), outer(manager->updating_), run(nullptr), gone(false)
    {
        manager->updating_ = this;
    }
    // An update around this one that steps the same action deletes it.
    ~Update()
    {
        if (!gone)
            manager->updating_ = outer;
        else if (!any_steps(outer, run.action))
            delete run.action;
    }
    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;

    // Whether the update or one around it is stepping the action now.
    static bool any_steps(const Update* update, const Action* action)
    {
        for (; update; update = update->outer) {
            if (update->run.action == action)
                return true;
        }
        return false;
    }

    Action_Manager* manager;
    Update* outer;
    Action_Run run;
    bool gone;
};

Action_Manager::Action_Manager() : removing_count_(0), updating_(nullptr) {}

Action_Manager::~Action_Manager()
{
    for (Update* u = updating_; u; u = u->outer) {
        u->gone = true;
        u->run.removed = true;
    }
    for (const Entry& e : table_) {
        if (!Update::any_steps(updating_, e.action))
            delete e.action;
    }
    for (const Entry& e : to_add_)
        delete e.action;
}

unsigned int Action_Manager::tag_factory()
{
    static uint32_t counter = 0;
    return ++counter;
}

Action_Manager::Entry* Action_Manager::find(std::vector<Entry>& entries, unsigned int tag)
{
    auto it = std::lower_bound(entries.begin(), entries.end(), tag,
                               [](const Entry& e, unsigned int t) { return e.tag < t; });
    return it != entries.end() && it->tag == tag ? &*it : nullptr;
}

void Action_Manager::add_action(Action* action, Entity* target, bool pause)
{
    if (action == nullptr)
        throw scene_error("action is null !", __LINE__, __FILE__);
    // Run already, by this manager or another one: a second entry would step and delete it twice.
    if (action->owned_)
        throw scene_error("action " + std::to_string(action->get_tag()) + " is already run by a manager !", __LINE__,
                          __FILE__);
    unsigned int tag = tag_factory();
    if (find(table_, tag))
        throw scene_error("action id is in manager !", __LINE__, __FILE__);
    action->set_tag(tag);
    action->set_pause(pause);
    action->owned_ = true;
    // Owned from here: a start that throws (a host callback) deletes the action on its way out, and
    // one that deletes the manager leaves it to the record.
    Update start(this);
    start.run.action = action;
    try {
        action->start_with_target(target);
        // Done as soon as started (a duration of 0), it would never be stepped: it takes its whole
        // effect here, children of a composite each in turn.
        if (!start.run.removed && action->is_done())
            action->update(1.0f);
    } catch (...) {
        if (!start.gone)
            delete action;
        throw;
    }
    if (!start.gone)
        to_add_.push_back(Entry{tag, start.run.removed, action});
}

void Action_Manager::update(float dt)
{
    prepare();
    // By index: a step may add or remove actions (only marks and queues) or even call prepare().
    Update update(this);
    Action_Run& run = update.run;
    for (size_t i = 0; i < table_.size(); ++i) {
        // Actions and their targets lie scattered on the heap: ask early for the actions two
        // distances ahead and for the targets of those one distance ahead, fetched by now.
        if (i + 2 * PREFETCH_AHEAD < table_.size())
            prefetch_lines(table_[i + 2 * PREFETCH_AHEAD].action);
        if (i + PREFETCH_AHEAD < table_.size())
            prefetch_target(table_[i + PREFETCH_AHEAD].action);
        Entry& e = table_[i];
        if (e.removing)
            continue;
        if (e.action->is_done())
            queue_removal(e);
        else if (!e.action->is_pause()) {
            run.action = e.action;
            run.removed = false;
            e.action->step(dt);
            if (update.gone)
                return;
        }
    }
}

// Destructors run only once the lists are whole again: a host action's may add or remove actions.
// One added while the table's removals are deleted joins the table now, one added later waits for the
// next prepare.
void Action_Manager::prepare()
{
    if (removing_count_ != 0) {
        take_removed();
        delete_doomed();
    }
    if (!to_add_.empty()) {
        take_added();
        delete_doomed();
    }
}

void Action_Manager::take_removed()
{
    auto kept = table_.begin();
    for (const Entry& e : table_) {
        if (e.removing)
            doomed_.push_back(e.action);
        else
            *kept++ = e;
    }
    table_.erase(kept, table_.end());
    removing_count_ = 0;
}

void Action_Manager::take_added()
{
    size_t old_size = table_.size();
    for (const Entry& e : to_add_) {
        if (e.removing)
            doomed_.push_back(e.action);
        else
            table_.push_back(e);
    }
    to_add_.clear();
    // An action added while another one started is listed before it; a wrapped counter restarts low.
    auto by_tag = [](const Entry& a, const Entry& b) { return a.tag < b.tag; };
    auto added = table_.begin() + old_size;
    if (!std::is_sorted(added, table_.end(), by_tag))
        std::sort(added, table_.end(), by_tag);
    if (old_size != 0 && added != table_.end() && added->tag < added[-1].tag)
        std::inplace_merge(table_.begin(), added, table_.end(), by_tag);
}

void Action_Manager::delete_doomed()
{
    for (Action* action : doomed_)
        delete action;
    doomed_.clear();
}

void Action_Manager::queue_removal(Entry& entry)
{
    if (!entry.removing) {
        entry.removing = true;
        ++removing_count_;
    }
}

void Action_Manager::remove_action(unsigned int tag)
{
    Action_Run::mark_tag(tag);
    if (Entry* e = find(table_, tag)) {
        queue_removal(*e);
        return;
    }
    for (Entry& e : to_add_) {
        if (e.tag == tag)
            e.removing = true;
    }
}

template <typename Targeted>
void Action_Manager::remove_actions_of(Targeted targeted, bool gone)
{
    const auto let_go = [&targeted, gone](Action* action) {
        const bool of_target = targeted(action->target());
        if (of_target && gone)
            action->target_ = nullptr;
        return of_target;
    };
    for (Entry& e : table_) {
        if (let_go(e.action))
            queue_removal(e);
    }
    for (Entry& e : to_add_) {
        if (let_go(e.action))
            e.removing = true;
    }
    if (!gone)
        return;
    // Those a destructor running now will delete next, and those being started or stepped.
    for (Action* action : doomed_)
        let_go(action);
    for (Update* u = updating_; u; u = u->outer) {
        if (u->run.action)
            let_go(u->run.action);
    }
}

void Action_Manager::remove_all_action(Entity* target)
{
    Action_Run::mark_target(target);
    remove_actions_of([target](const Entity* t) { return t == target; }, false);
}

void Action_Manager::let_go_of(const Entity* target)
{
    Action_Run::mark_target(target);
    remove_actions_of([target](const Entity* t) { return t == target; }, true);
}

void Action_Manager::let_go_of(std::vector<const Entity*> targets)
{
    for (const Entity* target : targets)
        Action_Run::mark_target(target);
    std::sort(targets.begin(), targets.end());
    remove_actions_of([&targets](const Entity* t) { return std::binary_search(targets.begin(), targets.end(), t); },
                      true);
}

void Action_Manager::pause_target(Entity* target)
{
    for (const Entry& e : table_) {
        if (e.action->target() == target)
            e.action->pause();
    }
}

void Action_Manager::resume_targer(Entity* target)
{
    for (const Entry& e : table_) {
        if (e.action->target() == target)
            e.action->resume();
    }
}

int Action_Manager::number_of_actions(Entity* target)
{
    return int(std::count_if(table_.begin(), table_.end(),
                             [target](const Entry& e) { return e.action->target() == target; }));
}

Action* Action_Manager::get_action(unsigned int tag)
{
    Entry* e = find(table_, tag);
    return e && !e->removing ? e->action : nullptr;
}

}
