/*
 * Holds an entity's drawing state (position, size, rotation, scale, flip, hot point, colors,
 * blend, z-order and flags) and ties it to the scene graph and to its creating scene's action
 * manager. A node records itself as the parent through notify_attached, and get_absolute_position
 * walks that parent chain. enter and exit toggle running_, which run_action passes to the manager
 * when an action is added. Every action call goes through creator_, so an entity made with a null
 * scene must not use them.
 */
#include <kavo/kavoentity.h>

#include <kavo/kavoaction.h>
#include <kavo/kavoactionmanager.h>
#include <kavo/kavonode.h>
#include <kavo/kavoscene.h>

namespace kavo {

// Starts visible, enabled and running, unscaled, with the hot point at (0.5, 0.5) and alpha
// blending.
Entity::Entity(const std::string& name, const std::string& type, Scene* creator)
    : name_(name),
      type_(type),
      visible_(true),
      disable_(false),
      running_(true),
      zorder_(0),
      rotation_(0),
      scale_(1, 1),
      hot_(0.5f, 0.5f),
      flip_(0, 0),
      size_(0, 0),
      blend_(blend_alpha),
      parent_node_(nullptr),
      creator_(creator),
      show_boundbox_(false),
      data_(0),
      extend_(nullptr)
{
}

Entity::~Entity() {}

bool Entity::is_attached() const { return parent_node_ != nullptr; }
Node* Entity::get_parent_node() const { return parent_node_; }
bool Entity::visible() const { return visible_; }
void Entity::set_visible(bool visible) { visible_ = visible; }
bool Entity::disable() const { return disable_; }
void Entity::set_disable(bool disable) { disable_ = disable; }
bool Entity::running() const { return running_; }
void Entity::set_running(bool running) { running_ = running; }
Point Entity::position() const { return position_; }

// Adds each ancestor node's position to the local one. For example, an entity at (5, 5) under a
// node at (10, 0), whose own parent is at (0, 20), ends at (15, 25). A detached entity returns its
// local position.
Point Entity::get_absolute_position() const
{
    Point absolute = position_;
    for (Node* node = parent_node_; node; node = node->get_parent())
        absolute += node->get_position();
    return absolute;
}

void Entity::set_position(const Point& position) { position_ = position; }
Size Entity::size() const { return size_; }
void Entity::set_size(const Size& size) { size_ = size; }
float Entity::rotation() const { return rotation_; }
void Entity::set_rotation(float rotation) { rotation_ = rotation; }
Size Entity::scale() const { return scale_; }
void Entity::set_scale(const Size& scale) { scale_ = scale; }
Size Entity::flip() const { return flip_; }
void Entity::set_flip(const Size& flip) { flip_ = flip; }
Point Entity::hot() const { return hot_; }
void Entity::set_hot(const Point& hot) { hot_ = hot; }
Color_Rect Entity::color() const { return color_; }
void Entity::set_color(const Color_Rect& color) { color_ = color; }
Render_Blend Entity::blend() const { return blend_; }
void Entity::set_blend(Render_Blend blend) { blend_ = blend; }
int Entity::zorder() const { return zorder_; }
void Entity::set_zorder(int zorder) { zorder_ = zorder; }
// Built from the local position and size only; parents, hot point, scale and rotation are not
// applied.
Rect Entity::get_boundbox() { return Rect(position_, size_); }
Scene* Entity::get_creator() const { return creator_; }
void Entity::notify_attached(Node* node) { parent_node_ = node; }
void Entity::show_boundbox() { show_boundbox_ = true; }
void Entity::hide_boundbox() { show_boundbox_ = false; }
void Entity::enter() { running_ = true; }
void Entity::exit() { running_ = false; }
void Entity::update(float) {}
void Entity::draw() {}

void Entity::set_extend(Extend* extend)
{
    extend_ = extend;
    if (extend)
        extend->set_entity(this);
}

Action_Manager* Entity::manager() const { return creator_->action_manager(); }

int Entity::number_of_action() { return manager()->number_of_actions(this); }
// Looks up by tag alone, so the action found need not belong to this entity; remove_action works
// the same way.
Action* Entity::get_action(int tag) { return manager()->get_action(static_cast<unsigned int>(tag)); }
void Entity::run_action(Action* action) { manager()->add_action(action, this, !running()); }
void Entity::remove_action(Action* action) { manager()->remove_action(action->get_tag()); }
void Entity::remove_action(int tag) { manager()->remove_action(static_cast<unsigned int>(tag)); }
void Entity::remove_all_action() { manager()->remove_all_action(this); }

}
