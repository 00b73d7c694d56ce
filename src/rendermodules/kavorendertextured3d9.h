#ifndef KAVO_RENDER_TEXTURE_D3D9_H
#define KAVO_RENDER_TEXTURE_D3D9_H

#include <string>

#include <d3d9.h>

#include <kavo/kavorawdatacontainer.h>
#include <kavo/kavorect.h>
#include <kavo/kavorendertexture.h>

namespace kavo {

class Render_System_D3d9;

// A texture whose image file bytes are read at creation and decoded into a managed Direct3D texture
// only when the render system first binds it.
class Render_Texture_D3d9 : public Render_Texture {
public:
    explicit Render_Texture_D3d9(Render_System_D3d9& render_system);
    Render_Texture_D3d9(Render_System_D3d9& render_system, const std::string& filename,
                        const std::string& resource_group);
    Render_Texture_D3d9(Render_System_D3d9& render_system, IDirect3DTexture9* texture);
    ~Render_Texture_D3d9() override;
    // A copy would give back the reference and the bytes that the original still holds.
    Render_Texture_D3d9(const Render_Texture_D3d9&) = delete;
    Render_Texture_D3d9& operator=(const Render_Texture_D3d9&) = delete;

    const Size& get_size() const override;
    const Size& get_original_data_size() const override;
    void ckeck_loaded() override;
    // Reads the file's bytes; they are decoded at the first bind.
    void load_from_file(const std::string& filename, const std::string& resource_group) override;
    void load_from_memory(const void* data, unsigned size) override;
    void save_to_memory(void* buffer) override;

    // Takes a reference of its own to the texture.
    void set_direct_d3d9_texture(IDirect3DTexture9* texture);
    IDirect3DTexture9* get_direct_d3d9_texture() const;
    void cleanup_direct_d3d9_texture();

private:
    void return_raw_data();

    Render_System_D3d9& render_system_;
    IDirect3DTexture9* texture_;
    bool loaded_;
    Raw_Data_Container raw_data_;
    Size size_;
    Size original_data_size_;
};

}

#endif
