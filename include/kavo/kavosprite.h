#ifndef KAVO_SPRITE_H
#define KAVO_SPRITE_H

#include <string>

#include <kavo/kavoentity.h>

namespace kavo {

class Animation_Instance;
class Figure;
class Image;

// Shows one plate of its figure at a time as one quad, anchored at its hot spot, and plays the
// figure's animations through its scene's action manager. It owns none of its pointers.
class KAVO_API Sprite : public Entity {
public:
    Sprite(const std::string& name, Scene* creator);
    ~Sprite() override;
    // The copy shares the figure, the image and the recorded animation action.
    Sprite(const Sprite&) = default;
    Sprite& operator=(const Sprite&) = default;

    // The box is frozen here, from the position at this moment and the figure's size.
    Rect get_boundbox() override;
    void draw() override;

    virtual Figure* get_figure() const;
    // Also takes the figure's size. The figure must not be null.
    virtual void set_figure(Figure* figure);
    virtual bool is_plate_displayed(const std::string& plate) const;
    virtual const std::string& get_displayed_plate() const;
    // The name is stored before the plate's image is looked up, so a failed lookup keeps the
    // previous image under the new name. An empty image reference shows nothing.
    virtual void set_displayed_plate(const std::string& plate);
    // The caller owns the instance until it hands it to run_action.
    virtual Animation_Instance* animation_instance(const std::string& name, bool restore);
    // The name stays recorded after a single run has ended, until the next play or stop.
    virtual bool is_animation_played(const std::string& name) const;
    virtual const std::string& get_play_animation() const;
    // Stops the current animation first; a looping one runs until it is stopped or replaced.
    virtual void play_animation(const std::string& name, bool restore, bool loop);
    // Removes the animation action by its tag, which the manager ignores once the action is gone;
    // the displayed plate stays.
    virtual void stop_animation();
    virtual Image* get_displayed_image() const;

private:
    Image* displayed_image_;
    // The tag of the action started by the last play_animation; 0 for none.
    unsigned int animation_tag_;
    std::string displayed_plate_;
    std::string played_animation_;
    Figure* figure_;
    Rect boundbox_;
};

}

#endif
