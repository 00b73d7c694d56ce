/*
 * Builds an Imageset from an XML file as the parser reports its elements. The constructor parses
 * the whole file at once. An "Imageset" element creates the owned imageset, and each "Image"
 * element defines a named rectangle on it. Element names are compared exactly and any other
 * element is ignored. "Image" elements must therefore come after an "Imageset" element, or the
 * handler throws.
 */
#include "kavoimagesetxmlhandler.h"

#include <kavo/kavoerror.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoroot.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlparser.h>

namespace kavo {

const std::string Imageset_Xml_Handler::imageset_element_ = "Imageset";
const std::string Imageset_Xml_Handler::image_element_ = "Image";
const std::string Imageset_Xml_Handler::imageset_name_attribute = "Name";
const std::string Imageset_Xml_Handler::imageset_imagefile_attribute = "Imagefile";
const std::string Imageset_Xml_Handler::imageset_nativehorzres_attribute = "NativeHorzRes";
const std::string Imageset_Xml_Handler::imageset_nativevertres_attribute = "NativeVertRes";
const std::string Imageset_Xml_Handler::image_name_attribute = "Name";
const std::string Imageset_Xml_Handler::image_xpos_attribute = "XPos";
const std::string Imageset_Xml_Handler::image_ypos_attribute = "YPos";
const std::string Imageset_Xml_Handler::image_width_attribute = "Width";
const std::string Imageset_Xml_Handler::image_height_attribute = "Height";

// resource_group_ is set in the initializer list because parsing runs inside the constructor body,
// and building the imageset needs it.
Imageset_Xml_Handler::Imageset_Xml_Handler(const std::string& filename, const std::string& resource_group)
    : resource_group_(resource_group)
{
    Root::singleton()->xml_parser()->parse_file(*this, filename, resource_group);
}

Imageset_Xml_Handler::~Imageset_Xml_Handler() {}

const std::string& Imageset_Xml_Handler::get_object_name() const { return object_->get_name(); }

void Imageset_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes)
{
    if (element == image_element_)
        element_image_start(attributes);
    else if (element == imageset_element_)
        element_imageset_start(attributes);
}

void Imageset_Xml_Handler::element_end(const std::string& element)
{
    if (element == imageset_element_)
        element_imageset_end();
}

// get_value_as_string answers an absent attribute with the default itself, so values are copied.
void Imageset_Xml_Handler::element_imageset_start(const Xml_Attributes& attributes)
{
    const std::string none;
    const std::string name = attributes.get_value_as_string(imageset_name_attribute, none);
    const std::string image_file = attributes.get_value_as_string(imageset_imagefile_attribute, none);
    const int vertical = attributes.get_value_as_integer(imageset_nativevertres_attribute, 0);
    const int horizontal = attributes.get_value_as_integer(imageset_nativehorzres_attribute, 0);
    // A later "Imageset" element replaces the earlier object, which the unique_ptr deletes.
    // Missing native resolutions give a 0 by 0 size.
    object_.reset(new Imageset(name, image_file, resource_group_, Size(float(horizontal), float(vertical))));
}

void Imageset_Xml_Handler::element_image_start(const Xml_Attributes& attributes)
{
    // An "Image" before any "Imageset" has nothing to be defined on, so it throws.
    if (!object_)
        throw xml_error("Attempt to access null object.", __LINE__, __FILE__);
    const std::string none;
    const std::string name = attributes.get_value_as_string(image_name_attribute, none);
    // Each missing number reads as 0. With XPos 4, YPos 8, Width 16 and Height 32, the rectangle
    // spans left 4, top 8, right 20, bottom 40.
    const int x = attributes.get_value_as_integer(image_xpos_attribute, 0);
    const int y = attributes.get_value_as_integer(image_ypos_attribute, 0);
    const int width = attributes.get_value_as_integer(image_width_attribute, 0);
    const int height = attributes.get_value_as_integer(image_height_attribute, 0);
    // Summed as floats: the integers themselves may overflow.
    object_->define_image(name, Rect(float(x), float(y), float(x) + float(width), float(y) + float(height)));
}

// Nothing is finalised at the end of an "Imageset" element; the object stays with the handler
// until take_object.
void Imageset_Xml_Handler::element_imageset_end() {}

}
