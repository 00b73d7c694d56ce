/*
 * Holds a figure: a size, named plates that map a name to an image reference, and named animations
 * that it deletes on destruction. Defining a plate twice throws, while creating an animation under
 * a name already in use retires the old one instead. load and unload only change the load state.
 */
#include <kavo/kavofigure.h>

#include <kavo/kavoanimation.h>
#include <kavo/kavoerror.h>

namespace kavo {

Figure::Figure(const std::string& name, float width, float height) : size_(width, height) { name_ = name; }

Figure::~Figure()
{
    unload();
    for (const auto& entry : animations_)
        delete entry.second;
}

void Figure::prepare() {}

void Figure::unprepare() {}

void Figure::load()
{
    if (!is_loaded())
        load_state_ = loaded;
}

void Figure::unload() { load_state_ = unloaded; }

const std::string& Figure::get_plate(const std::string& name) const
{
    const auto found = plates_.find(name);
    if (found == plates_.end())
        throw scene_error(name + " plate not exisit", __LINE__, __FILE__);
    return found->second;
}

void Figure::define_plate(const std::string& name, const std::string& image_reference)
{
    if (!plates_.emplace(name, image_reference).second)
        throw scene_error(name + " plate is defined ", __LINE__, __FILE__);
}

Animation* Figure::get_animation(const std::string& name) const
{
    const auto found = animations_.find(name);
    if (found == animations_.end())
        throw scene_error(name + " animation not exisit", __LINE__, __FILE__);
    return found->second;
}

Animation* Figure::create_animation(const std::string& name, float duration, int count)
{
    // The unique_ptr deletes the new animation if retiring or inserting throws; once the map holds
    // it, release returns the same pointer.
    std::unique_ptr<Animation> animation(new Animation(name, duration, count));
    const auto found = animations_.find(name);
    if (found != animations_.end())
        retire(found);
    animations_.emplace(name, animation.get());
    return animation.release();
}

void Figure::destroy_animation(const std::string& name)
{
    const auto found = animations_.find(name);
    if (found == animations_.end())
        throw scene_error(name + " animation not exists.", __LINE__, __FILE__);
    retire(found);
}

void Figure::destroy_all_animations()
{
    // retire erases the entry it is given, so taking begin each time empties the map.
    while (!animations_.empty())
        retire(animations_.begin());
}

// Keeps the animation in retired_animations_ instead of deleting it here, then drops the map
// entry.
void Figure::retire(Animation_Map::iterator entry)
{
    retired_animations_.emplace_back(entry->second);
    animations_.erase(entry);
}

}
