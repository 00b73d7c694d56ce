#ifndef KAVO_XML_SERIALIZER_H
#define KAVO_XML_SERIALIZER_H

#include <ostream>
#include <string>
#include <vector>

#include <kavo/kavoprerequisites.h>

namespace kavo {

// Writes an indented, escaped XML document through chained calls. A failed stream or a misplaced
// call sets a sticky error, after which nothing more is written.
class KAVO_API Xml_Serializer {
public:
    // Writes the XML declaration at once.
    Xml_Serializer(std::ostream& stream, unsigned int indent_space);
    // Ends the last line; elements still open stay unclosed.
    virtual ~Xml_Serializer();

    explicit operator bool() const { return !error_; }
    bool operator!() const { return error_; }
    unsigned int get_tag_count() const { return tag_count_; }

    Xml_Serializer& open_tag(const std::string& name);
    // Only while a start tag is being written; anywhere else it sets the error.
    Xml_Serializer& attribute(const std::string& name, const std::string& value);
    Xml_Serializer& text(const std::string& text);
    // With no open element it sets the error and writes nothing.
    Xml_Serializer& close_tag();

private:
    void indent_line();
    void check_stream() { error_ = stream_->fail(); }
    static std::string convert_entity_in_text(const std::string& text);
    static std::string convert_entity_in_attribute(const std::string& value);

    bool error_;
    unsigned int tag_count_;
    unsigned int depth_;
    unsigned int indent_space_;
    bool start_tag_open_;
    bool last_is_text_;
    std::ostream* stream_;
    std::vector<std::string> tags_;
};

}

#endif
