#ifndef KAVO_LAYER_H
#define KAVO_LAYER_H

#include <map>
#include <string>
#include <vector>

#include <kavo/kavonode.h>
#include <kavo/kavoscene.h>

namespace kavo {

class Entity;
class Live_Call;

// A node that holds entities: updates and draws them and its child layers, and hands the host's
// input on to its visible child layers. A layer owns neither; the destroying operations hand each
// child layer to the scene that created it. Only layers are children of a layer.
class KAVO_API Layer : public Node {
public:
    Layer(const std::string& name, const std::string& type, Scene* creator);
    ~Layer() override;
    Layer(const Layer& other);
    Layer& operator=(const Layer& other);

    // Entities in name order, then children in name order; visibility plays no part.
    void enter() override;
    void exit() override;
    void update(float dt) override;
    // Nothing while hidden; else entities, then children, in the order they were added.
    void draw() override;

    virtual const std::string& get_type() const;
    virtual void attach_entity(Entity* entity);
    virtual unsigned int num_attached_entity() const;
    virtual Entity* get_attached_entity(const std::string& name);
    // In name order.
    virtual Entity* get_attached_entity(int index);
    virtual Entity* detach_entity(const std::string& name);
    // Any entity this layer holds, whatever its name; one it does not hold is not touched.
    virtual void detach_entity(Entity* entity);
    virtual Entity* detach_entity(int index);
    // Every entity in the attach order, whatever its name.
    virtual void detach_all_entitys();
    // Each destroys the child's subtree first, then the child, through the child's creator scene. A
    // child that a destructor in its subtree destroyed meanwhile is not destroyed again.
    virtual void remove_and_destroy_child(int index);
    virtual void remove_and_destroy_child(const std::string& name);
    // All are unlinked first: a child its creator does not hold fails with the later ones unlinked,
    // still filed in their scenes. A child that a destructor destroyed meanwhile is passed over.
    virtual void remove_and_destroy_all_child();
    // Each visible child in add order gets the same call.
    virtual void on_key_char(char c);
    virtual void on_key_down(Key_Code key);
    virtual void on_key_up(Key_Code key);
    virtual void on_mouse_move(const Point& point);
    virtual void on_mouse_down(const Point& point, Mouse_ButtonID button);
    virtual void on_mouse_up(const Point& point, Mouse_ButtonID button);
    virtual void on_mouse_drag(const Point& point, Mouse_ButtonID button);

    Scene* get_creator() const { return creator_; }
    void show_center_point() { show_center_point_ = true; }
    void hide_center_point() { show_center_point_ = false; }
    Point pt_scene_to_layer(const Point& point);
    Point pt_layer_to_scene(const Point& point);

private:
    friend class Scene;
    typedef std::map<std::string, Entity*> Entity_Map;

    // Those of the entities that this layer holds, in one pass over what it holds (a scene's teardown).
    void detach_entities(std::vector<Entity*> entities);

    // Each walk runs over a copy, skips what left the live containers meanwhile and stops when a
    // call deletes this layer, so a callback may destroy a layer, a sibling or the walker. The
    // entities' walk answers whether the layer is still there.
    template <typename Call>
    bool walk_entities(bool add_order, Call call);
    template <typename Call>
    void walk_children(bool visible_only, bool add_order, Call call);
    Entity* detach_entity(Entity_Map::iterator entry);
    // Drops the entity from the attach order and the map entry, if any, that files it.
    Entity* unlink_entity(Entity* entity, Entity_Map::iterator entry);
    Entity_Map::iterator find_entity(const std::string& name, const char* missing);
    Entity_Map::iterator entity_at(int index);
    void destroy_child(Layer* child);

    Entity_Map entity_map_;
    std::vector<Entity*> entity_list_;
    Scene* creator_;
    bool show_center_point_;
    std::string type_;
    unsigned entity_changes_;
    // The walks and child teardowns in progress over this layer, told when it is deleted under them;
    // never copied.
    Live_Call* walks_;
};

}

#endif
