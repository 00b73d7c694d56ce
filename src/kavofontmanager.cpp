/*
 * Resource manager for *.font files. Each file is parsed by a Font_Xml_Handler, which hands over
 * the Pixmap font it built, or null when it built none.
 */
#include <kavo/kavofontmanager.h>

#include <kavo/kavofont.h>

#include "kavofontxmlhandler.h"

namespace kavo {

template class Singleton<Font_Manager>;

Font_Manager::Font_Manager()
{
    resource_type_ = "font";
    file_pattern_ = "*.font";
}

Font_Manager::~Font_Manager() {}

Font_Manager* Font_Manager::singleton() { return singleton_; }

Font* Font_Manager::get_font(const std::string& name) { return static_cast<Font*>(get_resource(name)); }

Resource* Font_Manager::create_resource_impl(const std::string& name, const std::string& group)
{
    Font_Xml_Handler handler(name, group);
    return handler.take_object();
}

}
