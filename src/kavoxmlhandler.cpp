/*
 * Xml_Handler's callbacks do nothing by default, so a handler overrides only the events it needs.
 */
#include <kavo/kavoxmlhandler.h>

namespace kavo {

Xml_Handler::~Xml_Handler() {}

void Xml_Handler::element_start(const std::string&, const Xml_Attributes&) {}

void Xml_Handler::element_end(const std::string&) {}

void Xml_Handler::text(const std::string&) {}

}
