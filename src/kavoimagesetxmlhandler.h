#ifndef KAVO_IMAGESET_XML_HANDLER_H
#define KAVO_IMAGESET_XML_HANDLER_H

#include <memory>
#include <string>

#include <kavo/kavoxmlhandler.h>

namespace kavo {

class Imageset;

// Reads one imageset file, parsing it in the constructor. It owns the imageset it built until
// take_object hands it over; one replaced by a later "Imageset" element, or left by a parse that
// threw, is deleted.
class Imageset_Xml_Handler : public Xml_Handler {
public:
    Imageset_Xml_Handler(const std::string& filename, const std::string& resource_group);
    ~Imageset_Xml_Handler() override;
    Imageset_Xml_Handler(const Imageset_Xml_Handler&) = delete;
    Imageset_Xml_Handler& operator=(const Imageset_Xml_Handler&) = delete;

    void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    void element_end(const std::string& element) override;

    // Null when the file had no "Imageset" element.
    Imageset* get_object() const { return object_.get(); }
    // Only valid once there is an object.
    const std::string& get_object_name() const;
    Imageset* take_object() { return object_.release(); }

private:
    void element_imageset_start(const Xml_Attributes& attributes);
    void element_image_start(const Xml_Attributes& attributes);
    void element_imageset_end();

    static const std::string imageset_element_;
    static const std::string image_element_;
    static const std::string imageset_name_attribute;
    static const std::string imageset_imagefile_attribute;
    static const std::string imageset_nativehorzres_attribute;
    static const std::string imageset_nativevertres_attribute;
    static const std::string image_name_attribute;
    static const std::string image_xpos_attribute;
    static const std::string image_ypos_attribute;
    static const std::string image_width_attribute;
    static const std::string image_height_attribute;

    std::unique_ptr<Imageset> object_;
    std::string resource_group_;
};

}

#endif
