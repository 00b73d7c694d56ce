/*
 * Reads an XML resource through Root's resource provider and replays it as calls on an
 * Xml_Handler. parse_file only constructs a Tinyxml_Document, whose constructor does the whole
 * job: it loads the raw data, parses it, and returns the container to the provider whether parse
 * returns or throws. parse copies the bytes into a padded buffer and rejects the text if
 * Tinyxml_Nesting_Scan finds nesting deeper than MAX_ELEMENT_DEPTH. Only then does TinyXML build
 * its tree, which process_element walks depth first.
 */
#include "xmlparsermodules/kavotinyxmlparser.h"

#include <cstring>
#include <memory>

#include <kavo/kavoerror.h>
#include <kavo/kavorawdatacontainer.h>
#include <kavo/kavoresourceprovider.h>
#include <kavo/kavoroot.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlhandler.h>

#include "xmlparsermodules/kavotinyxmlnestingscan.h"

namespace kavo {

Tinyxml_Parser::Tinyxml_Parser() { identifier_ = "Official tinyXML based parser module for kavo"; }

Tinyxml_Parser::~Tinyxml_Parser() {}

void Tinyxml_Parser::parse_file(Xml_Handler& handler, const std::string& filename, const std::string& resource_group)
{
    // The object is needed only for what its constructor does and is destroyed at once.
    Tinyxml_Document document(&handler, filename, resource_group);
}

bool Tinyxml_Parser::initialise_impl() { return true; }

void Tinyxml_Parser::cleanup_impl() {}

Tinyxml_Document::Tinyxml_Document(Xml_Handler* handler, const std::string& filename,
                                   const std::string& resource_group)
    : handler_(handler)
{
    Resource_Provider* provider = Root::singleton()->resource_provider();
    Raw_Data_Container container;
    provider->load_raw_data_container(filename, container, resource_group);
    try {
        parse(container, filename);
    } catch (...) {
        // Unloading before the rethrow keeps the container from staying loaded when parsing
        // throws.
        provider->unload_raw_data_container(container);
        throw;
    }
    provider->unload_raw_data_container(container);
}

Tinyxml_Document::~Tinyxml_Document() {}

void Tinyxml_Document::parse(const Raw_Data_Container& container, const std::string& filename)
{
    // TinyXML fails on a text that ends right at the last '>', hence the line feed before the NUL.
    const size_t size = size_t(container.get_size());
    // For size 10: bytes 0–9 are data, 10 is the line feed, 11 is the terminator and 12–15 are the
    // scan's padding, 16 bytes in all.
    std::unique_ptr<char[]> buffer(new char[size + 2 + Tinyxml_Nesting_Scan::PADDING]);
    if (size)
        std::memcpy(buffer.get(), container.get_data_ptr(), size);
    buffer[size] = '\n';
    std::memset(buffer.get() + size + 1, 0, 1 + Tinyxml_Nesting_Scan::PADDING);

    // Failure shows as a null end position, not always through Error().
    TiXmlDocument document;
    // The scan runs first and short-circuits, so TinyXML never recurses over text nested past the
    // limit.
    if (Tinyxml_Nesting_Scan::nests_deeper_than(buffer.get(), MAX_ELEMENT_DEPTH) ||
        !document.Parse(buffer.get(), nullptr, TIXML_ENCODING_UNKNOWN))
        throw xml_error(filename + " an error occurred while parsing the xml document ", __LINE__, __FILE__);
    if (const TiXmlElement* root = document.RootElement())
        process_element(root);
}

// Recursion here is bounded by the depth the scan already allowed.
void Tinyxml_Document::process_element(const TiXmlElement* element)
{
    Xml_Attributes attributes;
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
        attributes.insert(attribute->NameTStr(), attribute->ValueStr());
    // name refers into the tree, which stays alive through both handler calls that use it.
    const std::string& name = element->ValueStr();
    handler_->element_start(name, attributes);
    for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        // Only element and text children reach the handler; other node kinds are skipped.
        if (const TiXmlElement* child_element = child->ToElement())
            process_element(child_element);
        else if (const TiXmlText* text = child->ToText())
            handler_->text(text->ValueStr());
    }
    handler_->element_end(name);
}

}
