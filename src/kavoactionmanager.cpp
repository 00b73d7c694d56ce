#include <kavo/kavoactionmanager.h>

#include <algorithm>
#include <memory>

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

Action_Manager::Action_Manager() : removing_count_(0) {}

Action_Manager::~Action_Manager()
{
    for (const Entry& e : table_)
        delete e.action;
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
    unsigned int tag = tag_factory();
    if (find(table_, tag))
        throw scene_error("action id is in manager !", __LINE__, __FILE__);
    action->set_tag(tag);
    action->set_pause(pause);
    // Owned from here: a start that throws (a host callback) deletes the action on its way out.
    std::unique_ptr<Action> owned(action);
    Action_Run run(action);
    action->start_with_target(target);
    to_add_.push_back(Entry{tag, run.removed, action});
    owned.release();
}

void Action_Manager::update(float dt)
{
    prepare();
    // By index: a step may add or remove actions (only marks and queues) or even call prepare().
    Action_Run run(nullptr);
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
        }
    }
}

void Action_Manager::prepare()
{
    if (removing_count_ != 0)
        delete_removed();
    if (to_add_.empty())
        return;
    size_t old_size = table_.size();
    for (const Entry& e : to_add_) {
        if (e.removing)
            delete e.action;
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

void Action_Manager::delete_removed()
{
    auto kept = table_.begin();
    for (const Entry& e : table_) {
        if (e.removing)
            delete e.action;
        else
            *kept++ = e;
    }
    table_.erase(kept, table_.end());
    removing_count_ = 0;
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
void Action_Manager::remove_actions_of(Targeted targeted)
{
    for (Entry& e : table_) {
        if (targeted(e.action->target()))
            queue_removal(e);
    }
    for (Entry& e : to_add_) {
        if (targeted(e.action->target()))
            e.removing = true;
    }
}

void Action_Manager::remove_all_action(Entity* target)
{
    Action_Run::mark_target(target);
    remove_actions_of([target](const Entity* t) { return t == target; });
}

void Action_Manager::remove_all_actions_of(std::vector<const Entity*> targets)
{
    for (const Entity* target : targets)
        Action_Run::mark_target(target);
    std::sort(targets.begin(), targets.end());
    remove_actions_of([&targets](const Entity* t) { return std::binary_search(targets.begin(), targets.end(), t); });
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
