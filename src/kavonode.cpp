/*
 * Keeps a tree of named nodes. Each node holds its children in a name map and in an add-order
 * list, and every change to those bumps child_changes_ so a walk over a copy can tell the copy is
 * stale. A child has one parent and may not be an ancestor of its new parent. Positions are
 * relative to the parent, and the enter, exit, update and draw hooks do nothing here.
 */
#include <kavo/kavonode.h>

#include <algorithm>
#include <utility>

#include <kavo/kavoerror.h>

#include "kavounlinklisted.h"

namespace kavo {

Node::Node(const std::string& name) : name_(name), visible_(true), zorder_(0), parent_(nullptr), child_changes_(0) {}

Node::~Node() {}

bool Node::visible() const { return visible_; }
void Node::set_visible(bool visible) { visible_ = visible; }
Point Node::get_position() { return position_; }

Point Node::get_absolute_position()
{
    Point absolute = position_;
    // Sums positions up the parent chain: a node at 5,5 under one at 10,0 under a root at 100,100
    // is at 115,105.
    for (Node* ancestor = get_parent(); ancestor; ancestor = ancestor->get_parent())
        absolute += ancestor->get_position();
    return absolute;
}

void Node::set_position(const Point& position) { position_ = position; }
int Node::get_zorder() const { return zorder_; }
void Node::set_zorder(int zorder) { zorder_ = zorder; }
Node* Node::get_parent() const { return parent_; }
void Node::set_parent(Node* parent) { parent_ = parent; }

// Throws for an unknown name, through find_child.
Node* Node::get_child(const std::string& name) const { return find_child(name)->second; }

// An out-of-range index, negative ones included through the unsigned cast, gives null here.
// remove_child by index throws instead.
Node* Node::get_child(int index) const
{
    if (static_cast<unsigned>(index) >= child_map_.size())
        return nullptr;
    return std::next(child_map_.begin(), index)->second;
}

void Node::add_child(Node* child)
{
    if (Node* parent = child->get_parent())
        throw scene_error(child->get_name() + " already was a child of " + parent->get_name(), __LINE__, __FILE__);
    // Walks up from this node, so adding a node under itself or under any of its descendants
    // throws.
    for (Node* node = this; node; node = node->get_parent()) {
        if (node == child)
            throw scene_error(child->get_name() + " would be its own ancestor under " + get_name(), __LINE__, __FILE__);
    }
    child_map_.insert(Child_Map::value_type(child->get_name(), child));
    child_list_.push_back(child);
    ++child_changes_;
    child->set_parent(this);
}

int Node::num_children() const { return static_cast<int>(child_map_.size()); }

Node::Child_Map::const_iterator Node::find_child(const std::string& name) const
{
    const auto child = child_map_.find(name);
    if (child == child_map_.end())
        throw scene_error(name + " does not exist.", __LINE__, __FILE__);
    return child;
}

Node* Node::unlink_child(Node* child, Child_Map::const_iterator entry)
{
    child_list_.erase(std::find(child_list_.begin(), child_list_.end(), child));
    if (entry != child_map_.end())
        child_map_.erase(entry);
    ++child_changes_;
    child->set_parent(nullptr);
    return child;
}

Node* Node::remove_child(Child_Map::const_iterator entry) { return unlink_child(entry->second, entry); }

Node* Node::remove_child(const std::string& name) { return remove_child(find_child(name)); }

// By the add order: a child under a taken name or renamed since is removed too.
Node* Node::remove_child(Node* child)
{
    // A node that is not a child comes back unchanged and nothing else happens.
    if (std::find(child_list_.begin(), child_list_.end(), child) == child_list_.end())
        return child;
    const auto entry = std::find_if(child_map_.begin(), child_map_.end(),
                                    [child](const Child_Map::value_type& e) { return e.second == child; });
    return unlink_child(child, entry);
}

Node* Node::remove_child(int index)
{
    if (static_cast<unsigned>(index) >= child_map_.size())
        throw scene_error("child index out of bounds.", __LINE__, __FILE__);
    return remove_child(std::next(child_map_.begin(), index));
}

// Clears each child's parent first, then both containers, counting one change.
void Node::remove_all_children()
{
    for (Node* child : child_list_)
        child->set_parent(nullptr);
    child_list_.clear();
    child_map_.clear();
    ++child_changes_;
}

void Node::remove_children(std::vector<Node*> children)
{
    unlink_listed(std::move(children), child_list_, child_map_, [](Node* child) { child->set_parent(nullptr); });
    ++child_changes_;
}

void Node::enter() {}
void Node::exit() {}
void Node::update(float) {}
void Node::draw() {}

}
