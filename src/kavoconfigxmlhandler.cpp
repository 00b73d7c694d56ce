/*
 * Turns configuration elements into option calls. element_start matches each element's name
 * against the static names. The Root and Render handlers read attributes as strings, fall back to
 * defaults, and pass each value by attribute name to set_config_options on Root or on the render
 * system. The Root singleton, and for Render its render system, must exist before parsing. End
 * tags and text are ignored, because every setting comes from attributes.
 */
#include "kavoconfigxmlhandler.h"

#include <kavo/kavoerror.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavoroot.h>
#include <kavo/kavoxmlattributes.h>

namespace kavo {

const std::string Config_Xml_Handler::kavo_config_element_("KavoConfig");
const std::string Config_Xml_Handler::kavo_root_element_("Root");
const std::string Config_Xml_Handler::kavo_render_element_("Render");
const std::string Config_Xml_Handler::kavo_sound_element_("Sound");
const std::string Config_Xml_Handler::kavo_music_element_("Music");
const std::string Config_Xml_Handler::fps_attribute_("Fps");
const std::string Config_Xml_Handler::width_attribute_("Width");
const std::string Config_Xml_Handler::height_attribute_("Height");
const std::string Config_Xml_Handler::deactivated_attribute_("Deactivated");
const std::string Config_Xml_Handler::hidemouse_attribute_("Hidemouse");
const std::string Config_Xml_Handler::zbuffer_attribute_("Zbuffer");
const std::string Config_Xml_Handler::texturefilter_attribute_("TextureFilter");
const std::string Config_Xml_Handler::caption_attribute_("Caption");
const std::string Config_Xml_Handler::value_attribute_("Value");
const std::string Config_Xml_Handler::enable_attribute_("Enable");

Config_Xml_Handler::~Config_Xml_Handler() {}

void Config_Xml_Handler::element_start(const std::string& name, const Xml_Attributes& attributes)
{
    // The enclosing element carries no settings. Any name not listed below throws an xml_error.
    if (name == kavo_config_element_)
        return;
    if (name == kavo_root_element_)
        handle_root_element(attributes);
    else if (name == kavo_render_element_)
        handle_render_element(attributes);
    else if (name == kavo_sound_element_)
        handle_sound_element(attributes);
    else if (name == kavo_music_element_)
        handle_music_element(attributes);
    else
        throw xml_error(name + " is element is not define in kavo config.", __LINE__, __FILE__);
}

void Config_Xml_Handler::element_end(const std::string&) {}

void Config_Xml_Handler::text(const std::string&) {}

void Config_Xml_Handler::handle_root_element(const Xml_Attributes& attributes)
{
    // A missing Fps attribute gives "30".
    Root::singleton()->set_config_options(fps_attribute_, attributes.get_value_as_string(fps_attribute_, "30"));
}

void Config_Xml_Handler::handle_render_element(const Xml_Attributes& attributes)
{
    // The table holds references to the static names. It is built on the first call, after this
    // file's namespace-scope strings above have been constructed.
    static const struct {
        const std::string& name;
        const char* default_value;
    } options[] = {
        {width_attribute_, "800"},        {height_attribute_, "600"},       {deactivated_attribute_, "false"},
        {hidemouse_attribute_, "false"},  {zbuffer_attribute_, "true"},     {texturefilter_attribute_, "true"},
        {caption_attribute_, "{0,0,0,30}"},
    };
    Render_System* render_system = Root::singleton()->render_system();
    // Every option is set each time, so a Render element that lacks an attribute resets that
    // option to its default.
    for (const auto& option : options)
        render_system->set_config_options(option.name,
                                          attributes.get_value_as_string(option.name, option.default_value));
}

// The sound and music managers keep their own options; the file does not reach them.
void Config_Xml_Handler::handle_sound_element(const Xml_Attributes&) {}

void Config_Xml_Handler::handle_music_element(const Xml_Attributes&) {}

}
