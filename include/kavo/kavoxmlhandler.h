#ifndef KAVO_XML_HANDLER_H
#define KAVO_XML_HANDLER_H

#include <string>

#include <kavo/kavoprerequisites.h>

namespace kavo {

class Xml_Attributes;

// Receives a parsed document in document order; every callback does nothing unless overridden.
class KAVO_API Xml_Handler {
public:
    Xml_Handler() {}
    virtual ~Xml_Handler();

    virtual void element_start(const std::string& element, const Xml_Attributes& attributes);
    virtual void element_end(const std::string& element);
    // Each text or CDATA section directly inside an element.
    virtual void text(const std::string& text);
};

}

#endif
