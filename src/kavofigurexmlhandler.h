#ifndef KAVO_FIGURE_XML_HANDLER_H
#define KAVO_FIGURE_XML_HANDLER_H

#include <memory>
#include <string>
#include <vector>

#include <kavo/kavoxmlhandler.h>

namespace kavo {

class Animation;
class Figure;

// Reads one figure file, parsing it in the constructor. Each "Figure" element starts a new figure;
// the last one is the object, which take_object hands over. The handler keeps every figure it built
// until it goes, since key frames may still be added to an animation of an earlier figure, and then
// deletes those it did not hand over.
class Figure_Xml_Handler : public Xml_Handler {
public:
    Figure_Xml_Handler(const std::string& filename, const std::string& resource_group);
    ~Figure_Xml_Handler() override;
    Figure_Xml_Handler(const Figure_Xml_Handler&) = delete;
    Figure_Xml_Handler& operator=(const Figure_Xml_Handler&) = delete;

    void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    void element_end(const std::string& element) override;

    // Null when the file had no "Figure" element.
    Figure* get_object() const;
    // Only valid once there is an object.
    const std::string& get_object_name() const;
    Figure* take_object();

private:
    void element_figure_start(const Xml_Attributes& attributes);
    void element_plate_start(const Xml_Attributes& attributes);
    void element_animation_start(const Xml_Attributes& attributes);
    void element_keyframe_start(const Xml_Attributes& attributes);
    void element_animation_end();
    Figure& require_object() const;

    static const std::string figure_element_;
    static const std::string plate_element_;
    static const std::string animation_element_;
    static const std::string keyframe_element_;
    static const std::string figure_name_attribute;
    static const std::string figure_width_attribute;
    static const std::string figure_height_attribute;
    static const std::string plate_name_attribute;
    static const std::string plate_value_attribute;
    static const std::string animation_name_attribute;
    static const std::string animation_duration_attribute;
    static const std::string animation_count_attribute;
    static const std::string keyframe_value_attribute;
    static const std::string keyframe_time_attribute;

    // Every figure built, the object last.
    std::vector<std::unique_ptr<Figure>> figures_;
    Animation* current_animation_;
    std::string resource_group_;
};

}

#endif
