#ifndef KAVO_XML_PARSER_H
#define KAVO_XML_PARSER_H

#include <string>

#include <kavo/kavoprerequisites.h>

namespace kavo {

class Xml_Handler;

// Reads a file of a resource group through Root's resource provider and replays it to a handler.
// Cannot be parsed: xml_error; provider failures and the handler's own exceptions pass through.
class KAVO_API Xml_Parser {
public:
    Xml_Parser();
    virtual ~Xml_Parser();

    virtual void parse_file(Xml_Handler& handler, const std::string& filename,
                            const std::string& resource_group) = 0;

    // A successful start-up runs once; a failed one is retried by the next call.
    bool initialise();
    void cleanup();
    const std::string& get_identifier() const { return identifier_; }

protected:
    virtual bool initialise_impl() = 0;
    virtual void cleanup_impl() = 0;

    std::string identifier_;
    bool initialised_;
};

}

#endif
