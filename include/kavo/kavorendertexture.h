#ifndef KAVO_RENDER_TEXTURE_H
#define KAVO_RENDER_TEXTURE_H

#include <string>

#include <kavo/kavorect.h>

namespace kavo {

// A texture that knows its size and may decode its image on first use.
class KAVO_API Render_Texture {
public:
    Render_Texture() {}
    virtual ~Render_Texture() {}

    // Size of the first level, in texels.
    virtual const Size& get_size() const = 0;
    virtual const Size& get_original_data_size() const = 0;
    // Decodes the kept image bytes if that has not happened yet; called before every bind.
    virtual void ckeck_loaded() = 0;
    virtual void load_from_file(const std::string& filename, const std::string& resource_group) = 0;
    virtual void load_from_memory(const void* data, unsigned size) = 0;
    virtual void save_to_memory(void* buffer) = 0;
};

}

#endif
