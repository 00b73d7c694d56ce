#ifndef KAVO_SCENE_H
#define KAVO_SCENE_H

#include <map>
#include <string>

#include <kavo/kavorect.h>
#include <kavo/kavoutility.h>

namespace kavo {

class Action_Manager;
class Button;
class Camera;
class CheckButton;
class Entity;
class Figure;
class Label;
class Layer;
class Live_Call;
class Sprite;

// The host's key vocabulary; the engine only passes these on. The values are the Win32 virtual-key
// codes, so a host reading GetAsyncKeyState passes any code it reads unchanged: digits run from key_0
// to key_9 and letters from key_a to key_z, as their ASCII digits and capitals.
enum Key_Code : int {
    key_unknown = 0,
    key_backspace = 0x08,
    key_tab = 0x09,
    key_return = 0x0D,
    key_escape = 0x1B,
    key_space = 0x20,
    key_left = 0x25,
    key_up = 0x26,
    key_right = 0x27,
    key_down = 0x28,
    key_0 = 0x30,
    key_9 = 0x39,
    key_a = 0x41,
    key_z = 0x5A
};

enum Mouse_ButtonID : int { mouse_left = 0, mouse_right = 1, mouse_middle = 2 };

// What the director runs: creates, names and owns its layers, entities and cameras, keeps the root
// layer everything shown hangs from, owns the action manager of its entities and takes the host's
// input. Destroying an object first undoes the links the engine follows to it; destroying the scene
// takes it off the director, and a scene destroyed inside its own update, draw or input handling
// (by an action or a button's callback) ends that call there.
class KAVO_API Scene {
public:
    explicit Scene(const std::string& name);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual const std::string& get_name() const;
    virtual void set_name(const std::string& name);

    virtual Camera* create_camera(const std::string& name);
    virtual Camera* get_camera(const std::string& name) const;
    virtual bool has_camera(const std::string& name) const;
    virtual void destroy_camera(Camera* camera);
    virtual void destroy_camera(const std::string& name);
    virtual void destroy_all_cameras();

    // A null figure fails before anything is created. Null when the factory made no sprite (or
    // something else) for "Sprite_Entity".
    virtual Sprite* create_sprite(const std::string& name, Figure* figure);
    // Looks the figure up in the figure manager first, so an unknown name creates nothing.
    virtual Sprite* create_sprite(const std::string& name, const std::string& figure_name);
    // Null when the factory made no label (or something else) for "Label_Entity".
    virtual Label* create_label(const std::string& name, const Size& size);
    virtual Entity* create_entity(const std::string& name, const std::string& type);
    // Fails as not found unless the entity filed under the pointer's name is that pointer.
    virtual void destroy_entity(Entity* entity);
    virtual void destroy_entity(const std::string& name);
    virtual void destroy_all_entity();
    virtual Entity* get_entity(const std::string& name) const;
    virtual bool has_entity(const std::string& name) const;

    // "Kavo/LayerRoot", made on first use and filed apart from the named layers.
    virtual Layer* get_root_layer();
    virtual Layer* create_default_layer(const std::string& name);
    // Null when the factory made no button (or something else) for the type.
    virtual Button* create_button(const std::string& name, const Size& size);
    virtual CheckButton* create_check_button(const std::string& name, const Size& size);
    virtual Layer* create_layer(const std::string& name, const std::string& type);
    // Fails as not found unless the layer filed under the pointer's name is that pointer.
    virtual void destroy_layer(Layer* layer);
    virtual void destroy_layer(const std::string& name);
    virtual Layer* get_layer(const std::string& name) const;
    virtual bool has_layer(const std::string& name) const;

    // Made on first use.
    virtual Action_Manager* action_manager();
    virtual bool is_in_director() const;
    virtual void event_director(bool in_director);
    // Destroys every entity and named layer; keeps the root layer, cameras and action manager.
    virtual void clear_scene();

    // Each calls the scene's own hook first, then the root layer's routing.
    virtual void handle_key_char(char c);
    virtual void handle_key_down(Key_Code key);
    virtual void handle_key_up(Key_Code key);
    virtual void handle_mouse_move(float x, float y);
    virtual void handle_mouse_down(float x, float y, Mouse_ButtonID button);
    virtual void handle_mouse_up(float x, float y, Mouse_ButtonID button);

    // Hooks for a host's scene class; they do nothing here.
    virtual void on_key_char(char c);
    virtual void on_key_down(Key_Code key);
    virtual void on_key_up(Key_Code key);
    virtual void on_mouse_move(const Point& point);
    virtual void on_mouse_down(const Point& point, Mouse_ButtonID button);
    virtual void on_mouse_up(const Point& point, Mouse_ButtonID button);
    virtual void on_mouse_drag(const Point& point, Mouse_ButtonID button);

    virtual void enter();
    virtual void exit();
    virtual void update(float dt);
    virtual void draw();

protected:
    // Null for a type name they do not know; a host's scene class adds its own types.
    virtual Layer* create_layer_impl(const std::string& name, const std::string& type);
    virtual Entity* create_entity_impl(const std::string& name, const std::string& type);

private:
    typedef std::map<std::string, Layer*, kavo_utility::fast_less_compare> Layer_Map;
    typedef std::map<std::string, Entity*, kavo_utility::fast_less_compare> Entity_Map;
    typedef std::map<std::string, Camera*, kavo_utility::fast_less_compare> Camera_Map;

    template <typename T>
    T* create_entity_as(const std::string& name, const std::string& type);
    template <typename T>
    T* create_layer_as(const std::string& name, const std::string& type);
    // Undo the links the engine follows (actions, attachment, parent and children), then delete.
    void release(Entity* entity);
    void release(Layer* layer);
    void detach_and_delete(Entity* entity);
    // Drops the entry, then releases what it held.
    template <typename Map>
    void erase_and_release(Map& map, typename Map::iterator entry);
    // Empty a map: the links of all its objects are undone together first, so that the cost grows
    // with their number and not its square; then each entry is dropped before what it held is
    // deleted, so that a destructor destroying another by name finds only live objects filed.
    // Objects filed meanwhile go too.
    template <typename Map>
    void release_all_entities(Map& map);
    void release_all_layers();
    // Detaches every entity filed in the map from its layer, each layer's share in one pass.
    template <typename Map>
    static void detach_filed(const Map& map);

    std::string name_;
    Layer_Map layer_map_;
    Layer* root_layer_;
    Entity_Map entity_map_;
    Camera_Map camera_map_;
    Action_Manager* action_manager_;
    bool in_director_;
    // The update and input calls in progress on this scene, told when it is deleted under them.
    Live_Call* calls_;
};

}

#endif
