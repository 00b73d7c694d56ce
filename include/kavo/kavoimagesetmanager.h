#ifndef KAVO_IMAGESET_MANAGER_H
#define KAVO_IMAGESET_MANAGER_H

#include <string>

#include <kavo/kavoresourcemanager.h>
#include <kavo/kavosingleton.h>

namespace kavo {

class Image;
class Imageset;
class Imageset_Manager;

extern template class KAVO_API Singleton<Imageset_Manager>;

// Builds the imagesets of "*.imageset" files and resolves image references
// ("set:<imageset> image:<image>") into images.
class KAVO_API Imageset_Manager : public Resource_Manager, public Singleton<Imageset_Manager> {
public:
    Imageset_Manager();
    ~Imageset_Manager() override;

    static Imageset_Manager* singleton();

    Imageset* get_imageset(const std::string& name);
    // Null for the empty reference. Each name is at most 127 characters; a name the text does not
    // supply counts as empty and so fails the lookup like any missing name.
    Image* string_to_image(const std::string& reference);

protected:
    Resource* create_resource_impl(const std::string& name, const std::string& group) override;
};

}

#endif
