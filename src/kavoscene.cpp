/*
 * A scene owns its cameras, entities and layers in name-keyed tables, plus a root layer and an
 * action manager, both created on first use. Creation goes through the factory methods by type
 * string and refuses a name already in the table. Destruction erases the table entry before
 * releasing the object. Input and update calls reach the scene's own hook first and then the root
 * layer, guarded by a Live_Call whose alive flag is checked in between. The destructor ends all
 * such calls. Clearing tears down entities before layers.
 */
#include <kavo/kavoscene.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <kavo/kavoactionmanager.h>
#include <kavo/kavocamera.h>
#include <kavo/kavocheckbutton.h>
#include <kavo/kavodefaultlayer.h>
#include <kavo/kavodirector.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavolabel.h>
#include <kavo/kavosprite.h>

#include "kavolivecall.h"

namespace kavo {

namespace {

// The root layer is not filed in layer_map_, so this name is not reserved there.
const char* const ROOT_LAYER_NAME = "Kavo/LayerRoot";

template <typename Map>
auto find_or_throw(Map& map, const std::string& name, const char* missing) -> decltype(map.find(name))
{
    const auto entry = map.find(name);
    if (entry == map.end())
        throw scene_error(name + missing, __LINE__, __FILE__);
    return entry;
}

// The entry filed under the object's name, only when it holds that very object.
template <typename Map, typename T>
typename Map::iterator find_same(Map& map, T* object, const char* missing)
{
    // A null object throws with the missing text alone.
    if (!object)
        throw scene_error(missing, __LINE__, __FILE__);
    const auto entry = map.find(object->get_name());
    // A different object filed under the same name throws instead of having the wrong entry
    // erased.
    if (entry == map.end() || entry->second != object)
        throw scene_error(object->get_name() + missing, __LINE__, __FILE__);
    return entry;
}

template <typename Map>
void refuse_taken(const Map& map, const std::string& name, const char* taken)
{
    if (map.count(name))
        throw scene_error(name + taken, __LINE__, __FILE__);
}

const char* const CAMERA_MISSING = " camera does not exist.";
const char* const ENTITY_MISSING = " does not exist.";
const char* const LAYER_MISSING = " layer not exists.";

}

template <typename Map>
void Scene::erase_and_release(Map& map, typename Map::iterator entry)
{
    // The entry is erased before release, so the table never holds a deleted pointer.
    auto* object = entry->second;
    map.erase(entry);
    release(object);
}

template <typename Map>
void Scene::detach_filed(const Map& map)
{
    // Groups the filed entities by parent layer so each layer gets a single detach_entities call;
    // sorting the pairs places equal layer pointers next to each other.
    std::vector<std::pair<Layer*, Entity*>> attached;
    for (const auto& entry : map) {
        // Entities with no parent, or whose parent is not a Layer, are skipped.
        if (Layer* layer = dynamic_cast<Layer*>(entry.second->get_parent_node()))
            attached.emplace_back(layer, entry.second);
    }
    std::sort(attached.begin(), attached.end());
    for (auto first = attached.begin(); first != attached.end();) {
        std::vector<Entity*> share;
        auto next = first;
        for (; next != attached.end() && next->first == first->first; ++next)
            share.push_back(next->second);
        first->first->detach_entities(std::move(share));
        first = next;
    }
}

template <typename Map>
void Scene::release_all_entities(Map& map)
{
    detach_filed(map);
    // The pointers go to the action manager in one call once all the deletes are done, instead of
    // one let_go_of per entity.
    std::vector<const Entity*> deleted;
    deleted.reserve(map.size());
    while (!map.empty()) {
        Entity* entity = map.begin()->second;
        map.erase(map.begin());
        deleted.push_back(entity);
        detach_and_delete(entity);
    }
    if (action_manager_)
        action_manager_->let_go_of(std::move(deleted));
}

void Scene::release_all_layers()
{
    // Every layer is emptied of entities and children before any of them is deleted.
    for (const auto& entry : layer_map_) {
        entry.second->detach_all_entitys();
        entry.second->remove_all_children();
    }
    while (!layer_map_.empty())
        erase_and_release(layer_map_, layer_map_.begin());
}

template <typename T>
T* Scene::create_entity_as(const std::string& name, const std::string& type)
{
    // Null when the factory returns null or when the object is not a T.
    return dynamic_cast<T*>(create_entity(name, type));
}

template <typename T>
T* Scene::create_layer_as(const std::string& name, const std::string& type)
{
    return dynamic_cast<T*>(create_layer(name, type));
}

Scene::Scene(const std::string& name)
    : name_(name), root_layer_(nullptr), action_manager_(nullptr), in_director_(false), calls_(nullptr)
{
}

Scene::~Scene()
{
    // Live calls end first, so a handler that is still running skips its root-layer step once it
    // returns from its hook. The director then forgets the scene before teardown starts.
    Live_Call::end_all(calls_);
    if (Director* director = Director::singleton())
        director->forget_scene(this);
    // Entities and layers are cleared before the cameras, the action manager and the root layer.
    clear_scene();
    destroy_all_cameras();
    delete action_manager_;
    delete root_layer_;
}

const std::string& Scene::get_name() const { return name_; }
void Scene::set_name(const std::string& name) { name_ = name; }

Camera* Scene::create_camera(const std::string& name)
{
    refuse_taken(camera_map_, name, " camera already exists.");
    Camera* camera = new Camera(name, this);
    camera_map_[camera->get_name()] = camera;
    return camera;
}

Camera* Scene::get_camera(const std::string& name) const
{
    return find_or_throw(camera_map_, name, " camera not found.")->second;
}

bool Scene::has_camera(const std::string& name) const { return camera_map_.count(name) != 0; }

void Scene::destroy_camera(Camera* camera)
{
    erase_and_release(camera_map_, find_same(camera_map_, camera, CAMERA_MISSING));
}

void Scene::destroy_camera(const std::string& name)
{
    erase_and_release(camera_map_, find_or_throw(camera_map_, name, CAMERA_MISSING));
}

void Scene::destroy_all_cameras() { release_all_entities(camera_map_); }

Sprite* Scene::create_sprite(const std::string& name, Figure* figure)
{
    // A null figure throws before any entity is created or filed.
    if (!figure)
        throw scene_error(name + " sprite should set figure first.", __LINE__, __FILE__);
    Sprite* sprite = create_entity_as<Sprite>(name, "Sprite_Entity");
    // When the created entity is not a Sprite, the result is null and no figure is set.
    if (sprite)
        sprite->set_figure(figure);
    return sprite;
}

Sprite* Scene::create_sprite(const std::string& name, const std::string& figure_name)
{
    return create_sprite(name, Figure_Manager::singleton()->get_figure(figure_name));
}

Label* Scene::create_label(const std::string& name, const Size& size)
{
    Label* label = create_entity_as<Label>(name, "Label_Entity");
    if (label)
        label->set_size(size);
    return label;
}

Entity* Scene::create_entity(const std::string& name, const std::string& type)
{
    refuse_taken(entity_map_, name, " entity already exists.");
    // An unknown type yields null, and nothing is filed.
    Entity* entity = create_entity_impl(name, type);
    if (entity)
        entity_map_[entity->get_name()] = entity;
    return entity;
}

void Scene::destroy_entity(Entity* entity)
{
    erase_and_release(entity_map_, find_same(entity_map_, entity, ENTITY_MISSING));
}

void Scene::destroy_entity(const std::string& name)
{
    erase_and_release(entity_map_, find_or_throw(entity_map_, name, ENTITY_MISSING));
}

void Scene::destroy_all_entity() { release_all_entities(entity_map_); }

Entity* Scene::get_entity(const std::string& name) const
{
    return find_or_throw(entity_map_, name, " entity not found.")->second;
}

bool Scene::has_entity(const std::string& name) const { return entity_map_.count(name) != 0; }

Layer* Scene::get_root_layer()
{
    // Made on first use under ROOT_LAYER_NAME and kept out of layer_map_; the destructor deletes
    // it.
    if (!root_layer_)
        root_layer_ = create_layer_impl(ROOT_LAYER_NAME, "Root_Layer");
    return root_layer_;
}

Layer* Scene::create_default_layer(const std::string& name) { return create_layer(name, "Default_Layer"); }

Button* Scene::create_button(const std::string& name, const Size& size)
{
    Button* button = create_layer_as<Button>(name, "Button_Layer");
    if (button)
        button->set_size(size);
    return button;
}

CheckButton* Scene::create_check_button(const std::string& name, const Size& size)
{
    CheckButton* button = create_layer_as<CheckButton>(name, "CheckButton_Layer");
    if (button)
        button->set_size(size);
    return button;
}

Layer* Scene::create_layer(const std::string& name, const std::string& type)
{
    refuse_taken(layer_map_, name, " layer already exists.");
    Layer* layer = create_layer_impl(name, type);
    if (layer)
        layer_map_[layer->get_name()] = layer;
    return layer;
}

void Scene::destroy_layer(Layer* layer)
{
    erase_and_release(layer_map_, find_same(layer_map_, layer, LAYER_MISSING));
}

void Scene::destroy_layer(const std::string& name)
{
    erase_and_release(layer_map_, find_or_throw(layer_map_, name, LAYER_MISSING));
}

Layer* Scene::get_layer(const std::string& name) const { return find_or_throw(layer_map_, name, " layer not found.")->second; }

bool Scene::has_layer(const std::string& name) const { return layer_map_.count(name) != 0; }

Action_Manager* Scene::action_manager()
{
    // Created on first use, so an update or an action_manager call can bring it into being.
    if (!action_manager_)
        action_manager_ = new Action_Manager();
    return action_manager_;
}

bool Scene::is_in_director() const { return in_director_; }
void Scene::event_director(bool in_director) { in_director_ = in_director; }

void Scene::clear_scene()
{
    // The root layer is created here if it does not exist yet. It is emptied first, then the
    // entities are deleted, then the layers.
    Layer* root = get_root_layer();
    root->remove_all_children();
    root->detach_all_entitys();
    destroy_all_entity();
    release_all_layers();
}

void Scene::release(Entity* entity)
{
    if (action_manager_)
        action_manager_->let_go_of(entity);
    detach_and_delete(entity);
}

void Scene::detach_and_delete(Entity* entity)
{
    // Only a Layer parent is detached from; any other kind of parent is left as it is.
    if (Layer* layer = dynamic_cast<Layer*>(entity->get_parent_node()))
        layer->detach_entity(entity);
    delete entity;
}

void Scene::release(Layer* layer)
{
    // The layer is unhooked from its parent before being emptied and deleted.
    if (Node* parent = layer->get_parent())
        parent->remove_child(layer);
    layer->detach_all_entitys();
    layer->remove_all_children();
    delete layer;
}

void Scene::handle_key_char(char c)
{
    // If on_key_char destroys the scene, the destructor ends this call and the root layer is not
    // reached.
    Live_Call call(calls_);
    on_key_char(c);
    if (call.alive)
        get_root_layer()->on_key_char(c);
}

void Scene::handle_key_down(Key_Code key)
{
    Live_Call call(calls_);
    // The same guard applies here: the root layer is reached only if the scene survived the hook.
    on_key_down(key);
    if (call.alive)
        get_root_layer()->on_key_down(key);
}

void Scene::handle_key_up(Key_Code key)
{
    Live_Call call(calls_);
    on_key_up(key);
    if (call.alive)
        get_root_layer()->on_key_up(key);
}

void Scene::handle_mouse_move(float x, float y)
{
    const Point point(x, y);
    Live_Call call(calls_);
    // The point is built once and passed to both the hook and the root layer.
    on_mouse_move(point);
    if (call.alive)
        get_root_layer()->on_mouse_move(point);
}

void Scene::handle_mouse_down(float x, float y, Mouse_ButtonID button)
{
    const Point point(x, y);
    Live_Call call(calls_);
    on_mouse_down(point, button);
    if (call.alive)
        get_root_layer()->on_mouse_down(point, button);
}

void Scene::handle_mouse_up(float x, float y, Mouse_ButtonID button)
{
    const Point point(x, y);
    Live_Call call(calls_);
    on_mouse_up(point, button);
    if (call.alive)
        get_root_layer()->on_mouse_up(point, button);
}

void Scene::on_key_char(char) {}
void Scene::on_key_down(Key_Code) {}
void Scene::on_key_up(Key_Code) {}
void Scene::on_mouse_move(const Point&) {}
void Scene::on_mouse_down(const Point&, Mouse_ButtonID) {}
void Scene::on_mouse_up(const Point&, Mouse_ButtonID) {}
void Scene::on_mouse_drag(const Point&, Mouse_ButtonID) {}

void Scene::enter() { get_root_layer()->enter(); }
void Scene::exit() { get_root_layer()->exit(); }

void Scene::update(float dt)
{
    Live_Call call(calls_);
    // The actions run first; the root layer updates only if the scene is still alive afterwards.
    action_manager()->update(dt);
    if (call.alive)
        get_root_layer()->update(dt);
}

void Scene::draw() { get_root_layer()->draw(); }

Layer* Scene::create_layer_impl(const std::string& name, const std::string& type)
{
    // Root_Layer and Default_Layer build the same class, and any other string yields null.
    if (type == "Root_Layer" || type == "Default_Layer")
        return new Default_Layer(name, this);
    if (type == "Button_Layer")
        return new Button(name, this);
    if (type == "CheckButton_Layer")
        return new CheckButton(name, this);
    return nullptr;
}

Entity* Scene::create_entity_impl(const std::string& name, const std::string& type)
{
    // Any type string other than these two yields null.
    if (type == "Sprite_Entity")
        return new Sprite(name, this);
    if (type == "Label_Entity")
        return new Label(name, this);
    return nullptr;
}

}
