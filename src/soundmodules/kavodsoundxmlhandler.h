#ifndef KAVO_DSOUND_XML_HANDLER_H
#define KAVO_DSOUND_XML_HANDLER_H

#include <memory>
#include <string>

#include <kavo/kavoxmlhandler.h>

namespace kavo {

class DSound;
class DSound_Manager;

// Reads one sound description file, parsing it in the constructor; the sound of its last "Sound"
// element is its object. It owns the sound it built until take_object hands it over; one replaced by a
// later "Sound" element, or left by a parse that threw, is deleted.
class DSound_Xml_Handler : public Xml_Handler {
public:
    DSound_Xml_Handler(const std::string& filename, const std::string& group, DSound_Manager* manager);
    ~DSound_Xml_Handler() override;
    DSound_Xml_Handler(const DSound_Xml_Handler&) = delete;
    DSound_Xml_Handler& operator=(const DSound_Xml_Handler&) = delete;

    void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    void element_end(const std::string& element) override;

    // Only valid once there is an object.
    DSound& get_object() const { return *object_; }
    const std::string& get_object_name() const;
    // Null when the file had no "Sound" element.
    DSound* take_object() { return object_.release(); }

private:
    void element_sound_start(const Xml_Attributes& attributes);
    void element_sound_end();

    static const std::string sound_element_;
    static const std::string sound_name_attribute;
    static const std::string sound_soundfile_attribute;

    std::unique_ptr<DSound> object_;
    DSound_Manager* manager_;
    std::string group_;
};

}

#endif
