#ifndef KAVO_FIGURE_H
#define KAVO_FIGURE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <kavo/kavorect.h>
#include <kavo/kavoresource.h>
#include <kavo/kavoutility.h>

namespace kavo {

class Animation;

// The resource behind a sprite: a size, named plates (each an image reference, resolved only when a
// sprite shows it) and named animations over them. Loading does no work, so everything is usable
// in every load state.
class KAVO_API Figure : public Resource {
public:
    Figure(const std::string& name, float width, float height);
    // Deletes the animations of the table and the retired ones.
    ~Figure() override;
    // A copy would share the animations it deletes.
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    void prepare() override;
    void unprepare() override;
    void load() override;
    void unload() override;

    Size get_figure_size() const { return size_; }

    int get_plate_count() const { return static_cast<int>(plates_.size()); }
    bool is_plate_defined(const std::string& name) const { return plates_.count(name) != 0; }
    const std::string& get_plate(const std::string& name) const;
    void define_plate(const std::string& name, const std::string& image_reference);
    void undefine_plate(const std::string& name) { plates_.erase(name); }
    void undefine_all_plates() { plates_.clear(); }

    int get_animation_count() const { return static_cast<int>(animations_.size()); }
    bool has_animation(const std::string& name) const { return animations_.count(name) != 0; }
    Animation* get_animation(const std::string& name) const;
    // An animation that leaves the table, replaced by one of the same name or destroyed, lives on
    // with the figure, so instances still playing it play on to their end.
    Animation* create_animation(const std::string& name, float duration, int count);
    void destroy_animation(const std::string& name);
    void destroy_all_animations();

private:
    typedef std::map<std::string, std::string, kavo_utility::fast_less_compare> Plate_Map;
    typedef std::map<std::string, Animation*, kavo_utility::fast_less_compare> Animation_Map;

    void retire(Animation_Map::iterator entry);

    Size size_;
    Plate_Map plates_;
    Animation_Map animations_;
    std::vector<std::unique_ptr<Animation>> retired_animations_;
};

}

#endif
