/*
 * Builds one DSound from a sound description file: the constructor runs the engine's XML parser
 * over it, and each "Sound" element start creates a sound from its Name and Soundfile attributes,
 * replacing any earlier one.
 */
#include "soundmodules/kavodsoundxmlhandler.h"

#include <kavo/kavoroot.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlparser.h>

#include "soundmodules/kavodsound.h"

namespace kavo {

const std::string DSound_Xml_Handler::sound_element_ = "Sound";
const std::string DSound_Xml_Handler::sound_name_attribute = "Name";
const std::string DSound_Xml_Handler::sound_soundfile_attribute = "Soundfile";

DSound_Xml_Handler::DSound_Xml_Handler(const std::string& filename, const std::string& group,
                                       DSound_Manager* manager)
    : manager_(manager), group_(group)
{
    // Parsing completes here, so take_object is ready as soon as construction returns.
    Root::singleton()->xml_parser()->parse_file(*this, filename, group);
}

DSound_Xml_Handler::~DSound_Xml_Handler() {}

// Dereferences object_, so it needs a sound that has been built and not yet taken.
const std::string& DSound_Xml_Handler::get_object_name() const { return object_->get_name(); }

void DSound_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes)
{
    if (element == sound_element_)
        element_sound_start(attributes);
}

void DSound_Xml_Handler::element_end(const std::string& element)
{
    if (element == sound_element_)
        element_sound_end();
}

// get_value_as_string answers an absent attribute with the default itself, so values are copied.
void DSound_Xml_Handler::element_sound_start(const Xml_Attributes& attributes)
{
    const std::string none;
    const std::string name = attributes.get_value_as_string(sound_name_attribute, none);
    const std::string file = attributes.get_value_as_string(sound_soundfile_attribute, none);
    // An absent attribute comes out as an empty string.
    object_.reset(new DSound(name, file, group_, manager_));
}

void DSound_Xml_Handler::element_sound_end() {}

}
