/*
 * Builds an Image_Font from a font file as the XML parser reports elements. A Font element records
 * its Type and, for Pixmap, creates the font; each Letter then maps one character to an image
 * reference. Letters are ignored unless the latest Font type is Pixmap, yet any Letter that comes
 * before a font exists throws. The end callbacks do nothing.
 */
#include "kavofontxmlhandler.h"

#include <kavo/kavoerror.h>
#include <kavo/kavoimagefont.h>
#include <kavo/kavoroot.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlparser.h>

namespace kavo {

namespace {

const char* const PIXMAP_TYPE = "Pixmap";

}

const std::string Font_Xml_Handler::font_element_ = "Font";
const std::string Font_Xml_Handler::letter_element_ = "Letter";
const std::string Font_Xml_Handler::font_name_attribute = "Name";
const std::string Font_Xml_Handler::font_type_attribute = "Type";
const std::string Font_Xml_Handler::font_width_attribute = "Width";
const std::string Font_Xml_Handler::font_height_attribute = "Height";
const std::string Font_Xml_Handler::letter_codepoint_attribute = "Codepoint";
const std::string Font_Xml_Handler::letter_value_attribute = "Value";

Font_Xml_Handler::Font_Xml_Handler(const std::string& filename, const std::string& resource_group)
    : resource_group_(resource_group)
{
    // Parsing runs inside the constructor, so the result is ready when it returns.
    Root::singleton()->xml_parser()->parse_file(*this, filename, resource_group);
}

Font_Xml_Handler::~Font_Xml_Handler() {}

const std::string& Font_Xml_Handler::get_object_name() const { return object_->get_name(); }

void Font_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes)
{
    if (element == font_element_)
        element_font_start(attributes);
    else if (element == letter_element_)
        element_letter_start(attributes);
}

void Font_Xml_Handler::element_end(const std::string& element)
{
    if (element == font_element_)
        element_font_end();
    else if (element == letter_element_)
        element_letter_end();
}

// get_value_as_string answers an absent attribute with the default itself, so values are copied.
void Font_Xml_Handler::element_font_start(const Xml_Attributes& attributes)
{
    const std::string none;
    // type_ is kept for the Letter callbacks that follow, even when no font is built.
    type_ = attributes.get_value_as_string(font_type_attribute, none);
    const std::string name = attributes.get_value_as_string(font_name_attribute, none);
    const int width = attributes.get_value_as_integer(font_width_attribute, 0);
    const int height = attributes.get_value_as_integer(font_height_attribute, 0);
    // reset deletes any font built by an earlier Pixmap Font element in the same file.
    if (type_ == PIXMAP_TYPE)
        object_.reset(new Image_Font(name, width, height));
}

void Font_Xml_Handler::element_letter_start(const Xml_Attributes& attributes)
{
    if (!object_)
        throw xml_error("Attempt to access null object.", __LINE__, __FILE__);
    if (type_ != PIXMAP_TYPE)
        return;
    // Only the low byte of the code point is kept: 321 & 0xFF is 65, the letter 'A'.
    const char c = static_cast<char>(attributes.get_value_as_integer(letter_codepoint_attribute, 0) & 0xFF);
    const std::string none;
    const std::string reference = attributes.get_value_as_string(letter_value_attribute, none);
    // Defining the same character twice throws from define_letter.
    object_->define_letter(c, reference);
}

void Font_Xml_Handler::element_font_end() {}

void Font_Xml_Handler::element_letter_end() {}

}
