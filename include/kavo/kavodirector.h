#ifndef KAVO_DIRECTOR_H
#define KAVO_DIRECTOR_H

#include <deque>

#include <kavo/kavosingleton.h>

namespace kavo {

class Director;
class Scene;

extern template class KAVO_API Singleton<Director>;

// Decides which scene runs. Requests are recorded and applied at the start of the next
// draw_scene; a later request before then overwrites an earlier one (a scene taken off the stack
// by the overwritten pop goes back on it). Holds scenes without owning them, and lets go of a scene
// when it is destroyed: running, no scene runs until the next request is applied; pending, the
// request is dropped; stacked, it leaves the stack.
class KAVO_API Director : public Singleton<Director> {
public:
    Director();
    ~Director();

    static Director* singleton();

    Scene* get_run_scene();
    Scene* get_next_scene();
    // The running scene is stacked at the switch and the pushed one enters.
    void push_scene(Scene* scene);
    // The scene below comes back without entering again; the running one exits.
    void pop_scene();
    // The new scene enters; the running one exits and is not stacked.
    void replace_scene(Scene* scene);
    // Applies the pending request, then updates and draws the running scene; nothing while paused.
    void draw_scene(float dt);
    void pause();
    void resume();

private:
    friend class Scene;

    // Called by a scene's destructor; calls nothing on the scene.
    void forget_scene(Scene* scene);
    void request(Scene* scene, bool enter_next, bool drop_running);
    void withdraw_request();
    void apply_request();

    bool paused_;
    bool enter_next_;
    bool drop_running_;
    Scene* running_scene_;
    Scene* next_scene_;
    std::deque<Scene*> scene_stack_;
};

}

#endif
