/*
 * Declares the XML callback handler that applies the configuration file, with the element and
 * attribute names it matches held as public static strings.
 */
#ifndef KAVO_CONFIG_XML_HANDLER_H
#define KAVO_CONFIG_XML_HANDLER_H

#include <string>

#include <kavo/kavoxmlhandler.h>

namespace kavo {

// Applies the configuration file: "Root" sets the frame rate, "Render" all seven render options
// (defaults for missing attributes), "Sound" and "Music" are accepted and set nothing.
class Config_Xml_Handler : public Xml_Handler {
public:
    Config_Xml_Handler() {}
    ~Config_Xml_Handler() override;

    // Throws xml_error for any element other than the five named ones. Names compare
    // case-sensitively, as std::string equality does.
    void element_start(const std::string& name, const Xml_Attributes& attributes) override;
    void element_end(const std::string& name) override;
    void text(const std::string& text) override;

    // The elements are the enclosing KavoConfig, then Root, Render, Sound and Music.
    static const std::string kavo_config_element_;
    static const std::string kavo_root_element_;
    static const std::string kavo_render_element_;
    static const std::string kavo_sound_element_;
    static const std::string kavo_music_element_;
    // Attribute names: the Render element reads the seven from Width to Caption.
    static const std::string fps_attribute_;
    static const std::string width_attribute_;
    static const std::string height_attribute_;
    static const std::string deactivated_attribute_;
    static const std::string hidemouse_attribute_;
    static const std::string zbuffer_attribute_;
    static const std::string texturefilter_attribute_;
    static const std::string caption_attribute_;
    static const std::string value_attribute_;
    static const std::string enable_attribute_;

private:
    void handle_root_element(const Xml_Attributes& attributes);
    void handle_render_element(const Xml_Attributes& attributes);
    void handle_sound_element(const Xml_Attributes& attributes);
    void handle_music_element(const Xml_Attributes& attributes);
};

}

#endif
