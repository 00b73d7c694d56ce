/*
 * Holds a layer's entities in a name map and an attach-order list, and drives them and its child
 * layers through enter, exit, update, draw and input. Each walk copies the members into a reused
 * Snapshot buffer and registers a Live_Call on walks_ so the destructor can mark it dead. It also
 * uses the entity and child change counters to skip members removed mid-walk. Child layers are
 * destroyed through their creator scene, deepest first, with Doomed_Child telling whether some
 * destructor already destroyed one.
 */
#include <kavo/kavolayer.h>

#include <algorithm>
#include <deque>
#include <utility>

#include <kavo/kavoentity.h>
#include <kavo/kavoerror.h>

#include "kavolivecall.h"
#include "kavounlinklisted.h"

namespace kavo {

namespace {

// One copy buffer per nesting depth, grown once and reused, so steady-state walks allocate nothing.
template <typename T>
class Snapshot {
public:
    // Each nested Snapshot of one type takes the buffer for its depth and clears it, keeping its
    // capacity. The depth drops again when it goes out of scope.
    Snapshot() : items(acquire()) { items.clear(); }
    ~Snapshot() { --depth(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::vector<T*>& items;

private:
    static std::vector<T*>& acquire()
    {
        static std::deque<std::vector<T*>> buffers;
        // A deque keeps earlier buffers in place when one is appended, so the references held by
        // outer walks stay valid.
        if (depth() == buffers.size())
            buffers.emplace_back();
        return buffers[depth()++];
    }
    static size_t& depth()
    {
        static size_t value = 0;
        return value;
    }
};

template <typename Map, typename T>
void copy_values(const Map& map, std::vector<T*>& into)
{
    for (const auto& entry : map)
        into.push_back(entry.second);
}

template <typename T>
bool contains(const std::vector<T*>& list, T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A child layer as it was before its teardown began, so that whether a destructor has destroyed it
// since is told without touching it: its creator held it under its name then and holds it no longer.
// One its creator did not hold counts as alive and is left to fail in the creator's destroy_layer.
class Doomed_Child {
public:
    explicit Doomed_Child(Layer* layer)
        : layer(layer), creator(layer->get_creator()), name_(layer->get_name()), filed_(holds(layer))
    {
    }

    // A layer its creator never held under its name counts as alive. One it did hold is alive only
    // while that name still maps to the same pointer.
    bool alive() const { return !filed_ || holds(layer); }

    Layer* layer;
    Scene* creator;

private:
    bool holds(const Layer* l) const { return creator && creator->has_layer(name_) && creator->get_layer(name_) == l; }

    std::string name_;
    bool filed_;
};

}

Layer::Layer(const std::string& name, const std::string& type, Scene* creator)
    : Node(name), creator_(creator), show_center_point_(false), type_(type), entity_changes_(0), walks_(nullptr)
{
}

// Marks every walk running on this layer dead, so each one returns without touching the layer
// again.
Layer::~Layer() { Live_Call::end_all(walks_); }

// A copy starts with no running walks and its own change count. Its entity pointers are the
// original's, not attached anew.
Layer::Layer(const Layer& other)
    : Node(other),
      entity_map_(other.entity_map_),
      entity_list_(other.entity_list_),
      creator_(other.creator_),
      show_center_point_(other.show_center_point_),
      type_(other.type_),
      entity_changes_(0),
      walks_(nullptr)
{
}

Layer& Layer::operator=(const Layer& other)
{
    Node::operator=(other);
    entity_map_ = other.entity_map_;
    entity_list_ = other.entity_list_;
    creator_ = other.creator_;
    show_center_point_ = other.show_center_point_;
    type_ = other.type_;
    // Counts as an entity change, so a walk running on this layer rechecks each member against the
    // new list.
    ++entity_changes_;
    return *this;
}

template <typename Call>
bool Layer::walk_entities(bool add_order, Call call)
{
    Live_Call walk(walks_);
    Snapshot<Entity> snapshot;
    if (add_order)
        snapshot.items.assign(entity_list_.begin(), entity_list_.end());
    else
        copy_values(entity_map_, snapshot.items);
    // Membership is rechecked only after some change, and then with a linear search per member.
    // Entities attached mid-walk wait for the next walk.
    const unsigned changes = entity_changes_;
    for (Entity* entity : snapshot.items) {
        if (changes != entity_changes_ && !contains(entity_list_, entity))
            continue;
        call(entity);
        // If the call destroyed the layer, stop at once and return false so the caller skips its
        // child walk.
        if (!walk.alive)
            return false;
    }
    return true;
}

template <typename Call>
void Layer::walk_children(bool visible_only, bool add_order, Call call)
{
    Live_Call walk(walks_);
    Snapshot<Node> snapshot;
    if (add_order)
        snapshot.items.assign(child_list().begin(), child_list().end());
    else
        copy_values(child_map(), snapshot.items);
    const unsigned changes = child_changes();
    for (Node* child : snapshot.items) {
        if (changes != child_changes() && !contains(child_list(), child))
            continue;
        if (visible_only && !child->visible())
            continue;
        // Children are taken to be layers. Hidden ones are skipped only when visible_only is set,
        // as in the input walks.
        call(static_cast<Layer*>(child));
        if (!walk.alive)
            return;
    }
}

void Layer::enter()
{
    if (walk_entities(false, [](Entity* entity) { entity->enter(); }))
        walk_children(false, false, [](Layer* child) { child->enter(); });
}

void Layer::exit()
{
    if (walk_entities(false, [](Entity* entity) { entity->exit(); }))
        walk_children(false, false, [](Layer* child) { child->exit(); });
}

void Layer::update(float dt)
{
    if (walk_entities(false, [dt](Entity* entity) { entity->update(dt); }))
        walk_children(false, false, [dt](Layer* child) { child->update(dt); });
}

void Layer::draw()
{
    if (!visible())
        return;
    // Draw follows attach and add order, while enter, exit and update follow map order.
    if (walk_entities(true, [](Entity* entity) { entity->draw(); }))
        walk_children(false, true, [](Layer* child) { child->draw(); });
}

const std::string& Layer::get_type() const { return type_; }

void Layer::attach_entity(Entity* entity)
{
    // The entity is told about this layer before it goes into both containers.
    if (entity->is_attached())
        throw scene_error(entity->get_name() + " Entity already attached to a Layer", __LINE__, __FILE__);
    entity->notify_attached(this);
    entity_map_.insert(Entity_Map::value_type(entity->get_name(), entity));
    entity_list_.push_back(entity);
    ++entity_changes_;
}

unsigned int Layer::num_attached_entity() const { return static_cast<unsigned int>(entity_map_.size()); }

Layer::Entity_Map::iterator Layer::find_entity(const std::string& name, const char* missing)
{
    const auto entry = entity_map_.find(name);
    if (entry == entity_map_.end())
        throw scene_error(name + missing, __LINE__, __FILE__);
    return entry;
}

Layer::Entity_Map::iterator Layer::entity_at(int index)
{
    // The unsigned cast puts negative indexes out of range too: -1 becomes the largest unsigned
    // value and throws.
    if (static_cast<unsigned>(index) >= entity_map_.size())
        throw scene_error("Entity index out of bounds.", __LINE__, __FILE__);
    return std::next(entity_map_.begin(), index);
}

Entity* Layer::get_attached_entity(const std::string& name)
{
    return find_entity(name, " Attached entity not found.")->second;
}

Entity* Layer::get_attached_entity(int index) { return entity_at(index)->second; }

Entity* Layer::unlink_entity(Entity* entity, Entity_Map::iterator entry)
{
    // The entity must be in the list. The map entry is end() when the entity sits under no name.
    entity_list_.erase(std::find(entity_list_.begin(), entity_list_.end(), entity));
    if (entry != entity_map_.end())
        entity_map_.erase(entry);
    ++entity_changes_;
    entity->notify_attached(nullptr);
    return entity;
}

Entity* Layer::detach_entity(Entity_Map::iterator entry) { return unlink_entity(entry->second, entry); }

Entity* Layer::detach_entity(const std::string& name)
{
    return detach_entity(find_entity(name, " is not attached to this node."));
}

// By the attach order: an entity under a taken name or renamed since is detached too.
void Layer::detach_entity(Entity* entity)
{
    if (!contains(entity_list_, entity))
        return;
    const auto entry = std::find_if(entity_map_.begin(), entity_map_.end(),
                                    [entity](const Entity_Map::value_type& e) { return e.second == entity; });
    unlink_entity(entity, entry);
}

Entity* Layer::detach_entity(int index) { return detach_entity(entity_at(index)); }

void Layer::detach_all_entitys()
{
    for (Entity* entity : entity_list_)
        entity->notify_attached(nullptr);
    entity_list_.clear();
    entity_map_.clear();
    ++entity_changes_;
}

void Layer::detach_entities(std::vector<Entity*> entities)
{
    unlink_listed(std::move(entities), entity_list_, entity_map_, [](Entity* e) { e->notify_attached(nullptr); });
    // One change is counted for the whole batch.
    ++entity_changes_;
}

void Layer::destroy_child(Layer* child)
{
    // Recorded before teardown, because afterwards the child may be gone and must not be read.
    const Doomed_Child doomed(child);
    Live_Call call(walks_);
    child->remove_and_destroy_all_child();
    if (!doomed.alive())
        return;
    // Skipped when this layer itself was destroyed during the teardown. The creator is still asked
    // to destroy the child.
    if (call.alive)
        remove_child(child);
    doomed.creator->destroy_layer(child);
}

void Layer::remove_and_destroy_child(int index)
{
    Node* child = get_child(index);
    // get_child answers an out-of-range index with null rather than throwing.
    if (!child)
        throw scene_error("child index out of bounds.", __LINE__, __FILE__);
    destroy_child(static_cast<Layer*>(child));
}

void Layer::remove_and_destroy_child(const std::string& name) { destroy_child(static_cast<Layer*>(get_child(name))); }

// Unlinked together first, so that removing each one later costs nothing and many children cost
// linear time. From then on this layer is not touched: a destructor below may destroy it.
void Layer::remove_and_destroy_all_child()
{
    std::vector<Node*> children;
    copy_values(child_map(), children);
    std::vector<Doomed_Child> doomed;
    doomed.reserve(children.size());
    for (Node* child : children)
        doomed.emplace_back(static_cast<Layer*>(child));
    remove_children(std::move(children));
    for (const Doomed_Child& child : doomed) {
        if (!child.alive())
            continue;
        child.layer->remove_and_destroy_all_child();
        // Checked again, because tearing down the grandchildren may have destroyed this child.
        if (child.alive())
            child.creator->destroy_layer(child.layer);
    }
}

void Layer::on_key_char(char c)
{
    // Input goes only to visible children, in add order; entities get none.
    walk_children(true, true, [c](Layer* child) { child->on_key_char(c); });
}

void Layer::on_key_down(Key_Code key)
{
    walk_children(true, true, [key](Layer* child) { child->on_key_down(key); });
}

void Layer::on_key_up(Key_Code key)
{
    walk_children(true, true, [key](Layer* child) { child->on_key_up(key); });
}

void Layer::on_mouse_move(const Point& point)
{
    walk_children(true, true, [&point](Layer* child) { child->on_mouse_move(point); });
}

void Layer::on_mouse_down(const Point& point, Mouse_ButtonID button)
{
    walk_children(true, true, [&point, button](Layer* child) { child->on_mouse_down(point, button); });
}

void Layer::on_mouse_up(const Point& point, Mouse_ButtonID button)
{
    walk_children(true, true, [&point, button](Layer* child) { child->on_mouse_up(point, button); });
}

void Layer::on_mouse_drag(const Point&, Mouse_ButtonID) {}

// A layer at 10,5 under a parent at 100,50 has absolute position 110,55, so scene point 120,60
// maps to layer point 10,5.
Point Layer::pt_scene_to_layer(const Point& point) { return point - get_absolute_position(); }

Point Layer::pt_layer_to_scene(const Point& point) { return point + get_absolute_position(); }

}
