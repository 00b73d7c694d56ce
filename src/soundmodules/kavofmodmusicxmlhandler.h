#ifndef KAVO_FMOD_MUSIC_XML_HANDLER_H
#define KAVO_FMOD_MUSIC_XML_HANDLER_H

#include <memory>
#include <string>

#include <kavo/kavoxmlhandler.h>

namespace kavo {

class Fmod_Music;
class Fmod_Music_Manager;

// Reads one music description file, parsing it in the constructor; the track of its last "Music"
// element is its object. Every "Music" element read in the process takes the next module number. It
// owns the track it built until take_object hands it over; one replaced by a later "Music" element, or
// left by a parse that threw, is deleted.
class Fmod_Music_Xml_Handler : public Xml_Handler {
public:
    Fmod_Music_Xml_Handler(const std::string& filename, const std::string& group, Fmod_Music_Manager* manager);
    ~Fmod_Music_Xml_Handler() override;
    Fmod_Music_Xml_Handler(const Fmod_Music_Xml_Handler&) = delete;
    Fmod_Music_Xml_Handler& operator=(const Fmod_Music_Xml_Handler&) = delete;

    void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    void element_end(const std::string& element) override;

    // Only valid once there is an object.
    Fmod_Music& get_object() const { return *object_; }
    const std::string& get_object_name() const;
    // Null when the file had no "Music" element.
    Fmod_Music* take_object() { return object_.release(); }

private:
    void element_music_start(const Xml_Attributes& attributes);
    void element_music_end();

    static const std::string music_element_;
    static const std::string music_name_attribute;
    static const std::string music_musicfile_attribute;

    std::unique_ptr<Fmod_Music> object_;
    Fmod_Music_Manager* manager_;
    std::string group_;
};

}

#endif
