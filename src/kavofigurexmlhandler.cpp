/*
 * Builds figures from a figure file as the XML parser reports elements. Figure starts a new
 * figure, Plate and Animation are added to the latest one, and KeyFrame goes to the animation left
 * open by the last Animation start. Element names are matched exactly, and unknown elements are
 * ignored. current_animation_ carries state between callbacks until the Animation element ends.
 * Missing attributes fall back to empty names and to zero sizes, durations and counts.
 */
#include "kavofigurexmlhandler.h"

#include <kavo/kavoanimation.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofigure.h>
#include <kavo/kavoroot.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlparser.h>

namespace kavo {

const std::string Figure_Xml_Handler::figure_element_ = "Figure";
const std::string Figure_Xml_Handler::plate_element_ = "Plate";
const std::string Figure_Xml_Handler::animation_element_ = "Animation";
const std::string Figure_Xml_Handler::keyframe_element_ = "KeyFrame";
const std::string Figure_Xml_Handler::figure_name_attribute = "Name";
const std::string Figure_Xml_Handler::figure_width_attribute = "Width";
const std::string Figure_Xml_Handler::figure_height_attribute = "Height";
const std::string Figure_Xml_Handler::plate_name_attribute = "Name";
const std::string Figure_Xml_Handler::plate_value_attribute = "Value";
const std::string Figure_Xml_Handler::animation_name_attribute = "Name";
const std::string Figure_Xml_Handler::animation_duration_attribute = "Duration";
const std::string Figure_Xml_Handler::animation_count_attribute = "Count";
const std::string Figure_Xml_Handler::keyframe_value_attribute = "Value";
const std::string Figure_Xml_Handler::keyframe_time_attribute = "Time";

Figure_Xml_Handler::Figure_Xml_Handler(const std::string& filename, const std::string& resource_group)
    : current_animation_(nullptr), resource_group_(resource_group)
{
    // Parsing runs inside the constructor, so by the time it returns either the figures are ready
    // or an exception has escaped.
    Root::singleton()->xml_parser()->parse_file(*this, filename, resource_group);
}

Figure_Xml_Handler::~Figure_Xml_Handler() {}

// The last figure built is the object; earlier figures from the same file stay owned by the
// handler.
Figure* Figure_Xml_Handler::get_object() const { return figures_.empty() ? nullptr : figures_.back().get(); }

const std::string& Figure_Xml_Handler::get_object_name() const { return figures_.back()->get_name(); }

// Releases the last figure to the caller; the vector keeps an empty slot, so get_object then
// returns null.
Figure* Figure_Xml_Handler::take_object() { return figures_.empty() ? nullptr : figures_.back().release(); }

void Figure_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes)
{
    if (element == figure_element_)
        element_figure_start(attributes);
    else if (element == plate_element_)
        element_plate_start(attributes);
    else if (element == animation_element_)
        element_animation_start(attributes);
    else if (element == keyframe_element_)
        element_keyframe_start(attributes);
}

void Figure_Xml_Handler::element_end(const std::string& element)
{
    // Only an animation's end changes anything: later key frames belong to no animation.
    if (element == animation_element_)
        element_animation_end();
}

// Throws xml_error when a Plate or Animation comes before any Figure element.
Figure& Figure_Xml_Handler::require_object() const
{
    Figure* figure = get_object();
    if (!figure)
        throw xml_error("Attempt to access null object.", __LINE__, __FILE__);
    return *figure;
}

// get_value_as_string answers an absent attribute with the default itself, so values are copied.
void Figure_Xml_Handler::element_figure_start(const Xml_Attributes& attributes)
{
    const std::string none;
    const std::string name = attributes.get_value_as_string(figure_name_attribute, none);
    const int width = attributes.get_value_as_integer(figure_width_attribute, 0);
    const int height = attributes.get_value_as_integer(figure_height_attribute, 0);
    // Reserving first means emplace_back cannot need to grow the vector, so the Figure from new is
    // never left unowned if that allocation fails.
    figures_.reserve(figures_.size() + 1);
    figures_.emplace_back(new Figure(name, float(width), float(height)));
}

void Figure_Xml_Handler::element_plate_start(const Xml_Attributes& attributes)
{
    Figure& figure = require_object();
    const std::string none;
    const std::string name = attributes.get_value_as_string(plate_name_attribute, none);
    const std::string value = attributes.get_value_as_string(plate_value_attribute, none);
    figure.define_plate(name, value);
}

void Figure_Xml_Handler::element_animation_start(const Xml_Attributes& attributes)
{
    Figure& figure = require_object();
    const std::string none;
    const std::string name = attributes.get_value_as_string(animation_name_attribute, none);
    const float duration = attributes.get_value_as_float(animation_duration_attribute, 0);
    const int count = attributes.get_value_as_integer(animation_count_attribute, 0);
    // A second Animation with the same name in this figure replaces the first; the pointer stays
    // with the figure, which deletes it later.
    current_animation_ = figure.create_animation(name, duration, count);
}

void Figure_Xml_Handler::element_keyframe_start(const Xml_Attributes& attributes)
{
    // Key frames outside an open Animation element throw rather than being dropped.
    if (!current_animation_)
        throw xml_error("Attempt to access null object.", __LINE__, __FILE__);
    const std::string none;
    const std::string value = attributes.get_value_as_string(keyframe_value_attribute, none);
    const float time = attributes.get_value_as_float(keyframe_time_attribute, 0);
    current_animation_->define_frame(time, value);
}

void Figure_Xml_Handler::element_animation_end() { current_animation_ = nullptr; }

}
