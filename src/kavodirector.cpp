#include <kavo/kavodirector.h>

#include <algorithm>

#include <kavo/kavoerror.h>
#include <kavo/kavoscene.h>

namespace kavo {

template class Singleton<Director>;

Director::Director()
    : paused_(false), enter_next_(false), drop_running_(false), running_scene_(nullptr), next_scene_(nullptr)
{
}

Director::~Director() { scene_stack_.clear(); }

Director* Director::singleton() { return singleton_; }

Scene* Director::get_run_scene() { return running_scene_; }
Scene* Director::get_next_scene() { return next_scene_; }

void Director::push_scene(Scene* scene)
{
    if (!scene)
        throw scene_error("push_scene -- no scene", __LINE__, __FILE__);
    request(scene, true, false);
    scene->event_director(true);
}

void Director::pop_scene()
{
    const bool pop_pending = next_scene_ && !enter_next_;
    if (scene_stack_.empty() && !pop_pending)
        throw scene_error("no scene in stack", __LINE__, __FILE__);
    withdraw_request();
    Scene* below = scene_stack_.back();
    scene_stack_.pop_back();
    request(below, false, true);
}

void Director::replace_scene(Scene* scene)
{
    if (!scene)
        throw scene_error("replace_scene -- no scene", __LINE__, __FILE__);
    if (!running_scene_)
        throw scene_error(" no running_scene_", __LINE__, __FILE__);
    request(scene, true, true);
    scene->event_director(false);
}

void Director::request(Scene* scene, bool enter_next, bool drop_running)
{
    withdraw_request();
    next_scene_ = scene;
    enter_next_ = enter_next;
    drop_running_ = drop_running;
}

// Undoes what the pending request did when it was made: a popped scene goes back on the stack,
// a pushed one is no longer held.
void Director::withdraw_request()
{
    if (!next_scene_)
        return;
    if (!enter_next_)
        scene_stack_.push_back(next_scene_);
    else if (!drop_running_)
        next_scene_->event_director(false);
    next_scene_ = nullptr;
}

void Director::forget_scene(Scene* scene)
{
    if (running_scene_ == scene)
        running_scene_ = nullptr;
    if (next_scene_ == scene)
        next_scene_ = nullptr;
    scene_stack_.erase(std::remove(scene_stack_.begin(), scene_stack_.end(), scene), scene_stack_.end());
}

// An exit or an enter may delete any scene: the deleted one is forgotten at once, so after each the
// switch goes on with the scenes still held, and a scene deleted by its own enter leaves none running.
void Director::apply_request()
{
    if (running_scene_) {
        if (drop_running_) {
            running_scene_->exit();
            if (running_scene_)
                running_scene_->event_director(false);
        } else {
            scene_stack_.push_back(running_scene_);
        }
    }
    running_scene_ = next_scene_;
    next_scene_ = nullptr;
    if (enter_next_ && running_scene_)
        running_scene_->enter();
}

void Director::draw_scene(float dt)
{
    if (paused_)
        return;
    if (next_scene_)
        apply_request();
    if (running_scene_)
        running_scene_->update(dt);
    // The update may have destroyed the scene.
    if (running_scene_)
        running_scene_->draw();
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

}
