#ifndef KAVO_ENTITY_H
#define KAVO_ENTITY_H

#include <string>

#include <kavo/kavocolor.h>
#include <kavo/kavorect.h>
#include <kavo/kavorendersystem.h>

namespace kavo {

class Action;
class Action_Manager;
class Entity;
class Node;
class Scene;

// A host-owned record hung on an entity; the engine links it and never reads or deletes it.
class KAVO_API Extend {
public:
    Extend() : group_(-1), mask_(0), entity_(nullptr) {}
    virtual ~Extend() {}

    virtual int get_group() const { return group_; }
    virtual void set_group(int group) { group_ = group; }
    virtual int get_mask() const { return mask_; }
    virtual void set_mask(int mask) { mask_ = mask; }
    virtual Entity* get_entity() const { return entity_; }
    virtual void set_entity(Entity* entity) { entity_ = entity; }

private:
    int group_;
    int mask_;
    Entity* entity_;
};

// The base of everything a layer holds and draws (sprites, labels, cameras). An entity owns none
// of the objects it points to; its action operations forward to its creator scene's manager.
class KAVO_API Entity {
public:
    Entity(const std::string& name, const std::string& type, Scene* creator);
    virtual ~Entity();
    Entity(const Entity&) = default;
    Entity& operator=(const Entity&) = default;

    virtual bool is_attached() const;
    virtual Node* get_parent_node() const;
    virtual bool visible() const;
    virtual void set_visible(bool visible);
    virtual bool disable() const;
    virtual void set_disable(bool disable);
    virtual bool running() const;
    virtual void set_running(bool running);
    virtual Point position() const;
    // The position plus that of every layer up the parent chain.
    virtual Point get_absolute_position() const;
    virtual void set_position(const Point& position);
    virtual Size size() const;
    virtual void set_size(const Size& size);
    virtual float rotation() const;
    virtual void set_rotation(float rotation);
    virtual Size scale() const;
    virtual void set_scale(const Size& scale);
    // A component mirrors only when it is exactly 1.
    virtual Size flip() const;
    virtual void set_flip(const Size& flip);
    // The anchor of position, scale and rotation, in fractions of the size.
    virtual Point hot() const;
    virtual void set_hot(const Point& hot);
    virtual Color_Rect color() const;
    virtual void set_color(const Color_Rect& color);
    virtual Render_Blend blend() const;
    virtual void set_blend(Render_Blend blend);
    virtual int zorder() const;
    virtual void set_zorder(int zorder);
    virtual Rect get_boundbox();
    virtual Scene* get_creator() const;
    // Called by a layer with itself on attach and with null on detach.
    virtual void notify_attached(Node* node);
    virtual void show_boundbox();
    virtual void hide_boundbox();
    virtual void enter();
    virtual void exit();
    virtual void update(float seconds);
    virtual void draw();

    const std::string& get_name() const { return name_; }
    // Renames only; whoever files the entity by name is not told.
    void set_name(const std::string& name) { name_ = name; }
    const std::string& get_type() const { return type_; }
    unsigned int get_data() const { return data_; }
    void set_data(unsigned int data) { data_ = data; }
    Extend* get_extend() const { return extend_; }
    // Links both ways when not null; the previous extension keeps its back pointer.
    void set_extend(Extend* extend);

    // Tags, not indexes: the manager hands them out from 1. run_action hands the action over to
    // the creator scene's manager, paused while the entity is not running.
    int number_of_action();
    Action* get_action(int tag);
    void run_action(Action* action);
    void remove_action(Action* action);
    void remove_action(int tag);
    void remove_all_action();

private:
    Action_Manager* manager() const;

    std::string name_;
    std::string type_;
    bool visible_;
    bool disable_;
    bool running_;
    int zorder_;
    float rotation_;
    Size scale_;
    Point hot_;
    Point position_;
    Size flip_;
    Size size_;
    Color_Rect color_;
    Render_Blend blend_;
    Node* parent_node_;
    Scene* creator_;
    bool show_boundbox_;
    unsigned int data_;
    Extend* extend_;
};

}

#endif
