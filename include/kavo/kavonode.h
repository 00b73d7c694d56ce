#ifndef KAVO_NODE_H
#define KAVO_NODE_H

#include <map>
#include <string>
#include <vector>

#include <kavo/kavorect.h>

namespace kavo {

// A named element of the scene graph with a position relative to its parent. Children are kept by
// name (counting, indexing, lookup, removal) and in the order they were added (drawing, input).
// A node owns nothing it links to.
class KAVO_API Node {
public:
    explicit Node(const std::string& name);
    virtual ~Node();
    Node(const Node&) = default;
    Node& operator=(const Node&) = default;

    const std::string& get_name() const { return name_; }
    // Renames only; the parent keeps the node under its old name.
    void set_name(const std::string& name) { name_ = name; }

    virtual bool visible() const;
    virtual void set_visible(bool visible);
    virtual Point get_position();
    // The position plus that of every ancestor.
    virtual Point get_absolute_position();
    virtual void set_position(const Point& position);
    virtual int get_zorder() const;
    virtual void set_zorder(int zorder);
    virtual Node* get_parent() const;
    // Stores only; no child container changes.
    virtual void set_parent(Node* parent);
    virtual Node* get_child(const std::string& name) const;
    // In name order; null past the end.
    virtual Node* get_child(int index) const;
    // A second child under a taken name joins the add order only. Refuses this node itself and its
    // ancestors, which would close a loop.
    virtual void add_child(Node* child);
    virtual int num_children() const;
    virtual Node* remove_child(const std::string& name);
    // Removes the child if it is one of this node's, whatever its name; returns the argument.
    virtual Node* remove_child(Node* child);
    virtual Node* remove_child(int index);
    // Every child in the add order, whatever its name.
    virtual void remove_all_children();
    virtual void enter();
    virtual void exit();
    virtual void update(float dt);
    virtual void draw();

protected:
    typedef std::map<std::string, Node*> Child_Map;
    typedef std::vector<Node*> Child_List;

    const Child_Map& child_map() const { return child_map_; }
    const Child_List& child_list() const { return child_list_; }
    // Grows with every change of the child containers, so a walk over a copy sees whether to recheck.
    unsigned child_changes() const { return child_changes_; }
    // Those of the children that this node holds, in one pass over what it holds.
    void remove_children(std::vector<Node*> children);

private:
    Child_Map::const_iterator find_child(const std::string& name) const;
    Node* remove_child(Child_Map::const_iterator entry);
    // Drops the child from the add order and the map entry, if any, that files it.
    Node* unlink_child(Node* child, Child_Map::const_iterator entry);

    std::string name_;
    Point position_;
    bool visible_;
    int zorder_;
    Node* parent_;
    Child_Map child_map_;
    Child_List child_list_;
    unsigned child_changes_;
};

}

#endif
