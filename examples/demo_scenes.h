#ifndef KAVO_DEMO_SCENES_H
#define KAVO_DEMO_SCENES_H

// The example's two scenes. The first shows images in the four blend modes moved, faded and turned
// by actions, a layer of its own that draws an orbit of rings and a fan of lines, aligned labels, a
// check button that pauses the stars and a button that pushes the second scene; the second scene
// goes back with its button or with Escape.

#include <functional>
#include <string>

#include <kavo/kavo.h>

namespace demo {

// Calls a function when its button is pressed.
class Press : public tovu::function_base1<bool, kavo::Button*> {
public:
    explicit Press(std::function<void()> action) : action_(std::move(action)) {}
    bool operator()(kavo::Button*) override
    {
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

// Scenes that make "Picture_Entity" entities and "Decor_Layer" layers besides the engine's own.
class Demo_Scene : public kavo::Scene {
public:
    using Scene::Scene;

protected:
    kavo::Entity* create_entity_impl(const std::string& name, const std::string& type) override;
    kavo::Layer* create_layer_impl(const std::string& name, const std::string& type) override;

    // An image entity under `layer` at `position`, anchored at its centre.
    kavo::Entity* picture(kavo::Layer* layer, const std::string& name, const std::string& image,
                          const kavo::Point& position, const kavo::Size& size);
    kavo::Label* label(kavo::Layer* layer, const std::string& name, const std::string& text,
                       const kavo::Rect& box, unsigned int align);
    kavo::Button* button(kavo::Layer* layer, const std::string& name, const kavo::Point& position, Press* press);
};

class Second_Scene : public Demo_Scene {
public:
    Second_Scene();
    void on_key_down(kavo::Key_Code key) override;

private:
    Press back_;
};

class Main_Scene : public Demo_Scene {
public:
    explicit Main_Scene(Second_Scene* second);
    void update(float dt) override;

private:
    void build_pictures(kavo::Layer* layer);
    void build_labels(kavo::Layer* layer);

    Press push_;
    kavo::CheckButton* pause_stars_ = nullptr;
    kavo::Label* clock_ = nullptr;
    kavo::Entity* stars_[4] = {};
    double time_ = 0;
};

}

#endif
