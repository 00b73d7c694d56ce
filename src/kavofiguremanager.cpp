/*
 * Resource manager for figure files matching *.figure. Each file is parsed by a
 * Figure_Xml_Handler, and the last figure in the file becomes the resource.
 */
#include <kavo/kavofiguremanager.h>

#include <kavo/kavofigure.h>

#include "kavofigurexmlhandler.h"

namespace kavo {

template class Singleton<Figure_Manager>;

Figure_Manager::Figure_Manager()
{
    resource_type_ = "figure";
    file_pattern_ = "*.figure";
}

Figure_Manager::~Figure_Manager() {}

Figure_Manager* Figure_Manager::singleton() { return singleton_; }

Figure* Figure_Manager::get_figure(const std::string& name) { return static_cast<Figure*>(get_resource(name)); }

Resource* Figure_Manager::create_resource_impl(const std::string& name, const std::string& group)
{
    Figure_Xml_Handler handler(name, group);
    // Null when the file holds no Figure element.
    return handler.take_object();
}

}
