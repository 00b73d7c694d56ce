/*
 * Resource manager for *.imageset files that also turns an image reference into an image.
 */
#include <kavo/kavoimagesetmanager.h>

#include <cstdio>

#include <kavo/kavoimageset.h>

#include "kavoimagesetxmlhandler.h"

namespace kavo {

template class Singleton<Imageset_Manager>;

namespace {

// The scan widths below stay one short of the buffers.
const int NAME_BUFFER_SIZE = 128;

}

Imageset_Manager::Imageset_Manager()
{
    resource_type_ = "imageset";
    file_pattern_ = "*.imageset";
}

Imageset_Manager::~Imageset_Manager() {}

Imageset_Manager* Imageset_Manager::singleton() { return singleton_; }

Imageset* Imageset_Manager::get_imageset(const std::string& name) { return static_cast<Imageset*>(get_resource(name)); }

Image* Imageset_Manager::string_to_image(const std::string& reference)
{
    if (reference.empty())
        return nullptr;
    char imageset[NAME_BUFFER_SIZE] = "";
    char image[NAME_BUFFER_SIZE] = "";
    // A reference reads like "set:ui image:button", which gives imageset ui and image button. Each
    // %127s stops at whitespace and leaves room for the terminator in the 128-byte buffers. An
    // image name not in the set makes get_image throw.
    std::sscanf(reference.c_str(), " set:%127s image:%127s", imageset, image);
    return &get_imageset(imageset)->get_image(image);
}

Resource* Imageset_Manager::create_resource_impl(const std::string& name, const std::string& group)
{
    Imageset_Xml_Handler handler(name, group);
    return handler.take_object();
}

}
