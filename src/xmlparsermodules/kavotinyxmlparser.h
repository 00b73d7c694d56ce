#ifndef KAVO_TINYXML_PARSER_H
#define KAVO_TINYXML_PARSER_H

#include <string>

#include <tinyxml.h>

#include <kavo/kavoxmlparser.h>

namespace kavo {

class Raw_Data_Container;
class Xml_Handler;

// The engine's XML parser on TinyXML.
class Tinyxml_Parser : public Xml_Parser {
public:
    Tinyxml_Parser();
    ~Tinyxml_Parser() override;

    void parse_file(Xml_Handler& handler, const std::string& filename, const std::string& resource_group) override;

protected:
    bool initialise_impl() override;
    void cleanup_impl() override;
};

// One whole parse for one handler, done by the constructor: the file is read through Root's resource
// provider, parsed into a local TinyXML document and replayed as handler calls. The provider gets
// its container back on every path.
class Tinyxml_Document : public TiXmlDocument {
public:
    // Elements nested deeper than this fail like malformed XML instead of exhausting the stack.
    static const unsigned int MAX_ELEMENT_DEPTH = 256;

    Tinyxml_Document(Xml_Handler* handler, const std::string& filename, const std::string& resource_group);
    ~Tinyxml_Document() override;

private:
    void parse(const Raw_Data_Container& container, const std::string& filename);
    void process_element(const TiXmlElement* element);

    Xml_Handler* handler_;
};

}

#endif
