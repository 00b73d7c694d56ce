#ifndef KAVO_FONT_XML_HANDLER_H
#define KAVO_FONT_XML_HANDLER_H

#include <memory>
#include <string>

#include <kavo/kavoimagefont.h>
#include <kavo/kavoxmlhandler.h>

namespace kavo {

// Reads one font file, parsing it in the constructor; only "Pixmap" fonts are built. It owns the
// font it built until take_object hands it over; one replaced by a later "Pixmap" font, or left by
// a parse that threw, is deleted.
class Font_Xml_Handler : public Xml_Handler {
public:
    Font_Xml_Handler(const std::string& filename, const std::string& resource_group);
    ~Font_Xml_Handler() override;
    Font_Xml_Handler(const Font_Xml_Handler&) = delete;
    Font_Xml_Handler& operator=(const Font_Xml_Handler&) = delete;

    void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    void element_end(const std::string& element) override;

    // Null when the file built no font.
    Font* get_object() const { return object_.get(); }
    // Only valid once there is an object.
    const std::string& get_object_name() const;
    Font* take_object() { return object_.release(); }

private:
    void element_font_start(const Xml_Attributes& attributes);
    void element_letter_start(const Xml_Attributes& attributes);
    void element_font_end();
    void element_letter_end();

    static const std::string font_element_;
    static const std::string letter_element_;
    static const std::string font_name_attribute;
    static const std::string font_type_attribute;
    static const std::string font_width_attribute;
    static const std::string font_height_attribute;
    static const std::string letter_codepoint_attribute;
    static const std::string letter_value_attribute;

    std::unique_ptr<Image_Font> object_;
    std::string type_;
    std::string resource_group_;
};

}

#endif
