/*
 * Xml_Parser wraps initialise_impl and cleanup_impl with a flag so a repeated initialise or
 * cleanup does nothing, and a failed initialise can be tried again.
 */
#include <kavo/kavoxmlparser.h>

namespace kavo {

Xml_Parser::Xml_Parser() : identifier_("Unknown Xml parser (vendor did not set the ID string!)"), initialised_(false)
{
}

Xml_Parser::~Xml_Parser() {}

bool Xml_Parser::initialise()
{
    if (!initialised_)
        initialised_ = initialise_impl();
    return initialised_;
}

void Xml_Parser::cleanup()
{
    if (!initialised_)
        return;
    cleanup_impl();
    initialised_ = false;
}

}
