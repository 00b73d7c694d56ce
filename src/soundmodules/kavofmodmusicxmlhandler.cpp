/*
 * Builds one Fmod_Music from a music description file: the constructor parses it, and each "Music"
 * element start creates a track from its Name and Musicfile attributes, numbered from a counter
 * shared by every handler.
 */
#include "soundmodules/kavofmodmusicxmlhandler.h"

#include <kavo/kavoroot.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlparser.h>

#include "soundmodules/kavofmodmusic.h"

namespace kavo {

namespace {

// Never reset: module numbers keep growing over every file and every re-initialised group.
int music_module_counter = 0;

}

const std::string Fmod_Music_Xml_Handler::music_element_ = "Music";
const std::string Fmod_Music_Xml_Handler::music_name_attribute = "Name";
const std::string Fmod_Music_Xml_Handler::music_musicfile_attribute = "Musicfile";

Fmod_Music_Xml_Handler::Fmod_Music_Xml_Handler(const std::string& filename, const std::string& group,
                                               Fmod_Music_Manager* manager)
    : manager_(manager), group_(group)
{
    // The track is ready for take_object once construction returns.
    Root::singleton()->xml_parser()->parse_file(*this, filename, group);
}

Fmod_Music_Xml_Handler::~Fmod_Music_Xml_Handler() {}

// Dereferences object_, so it needs a track that has been built and not yet taken.
const std::string& Fmod_Music_Xml_Handler::get_object_name() const { return object_->get_name(); }

void Fmod_Music_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes)
{
    if (element == music_element_)
        element_music_start(attributes);
}

void Fmod_Music_Xml_Handler::element_end(const std::string& element)
{
    if (element == music_element_)
        element_music_end();
}

// get_value_as_string answers an absent attribute with the default itself, so values are copied.
void Fmod_Music_Xml_Handler::element_music_start(const Xml_Attributes& attributes)
{
    const std::string none;
    const std::string name = attributes.get_value_as_string(music_name_attribute, none);
    const std::string file = attributes.get_value_as_string(music_musicfile_attribute, none);
    // Absent attributes come out as empty strings.
    object_.reset(new Fmod_Music(name, file, group_, music_module_counter, manager_));
    // A number is used up even by a track that a later element replaces: in a file with two
    // "Music" elements, the kept second track gets 1 if this was the first file read.
    ++music_module_counter;
}

void Fmod_Music_Xml_Handler::element_music_end() {}

}
