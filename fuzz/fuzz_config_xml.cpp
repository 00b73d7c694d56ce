// Arbitrary bytes as the configuration file: read from disk by the file provider, parsed by the
// TinyXML module and applied by the configuration handler of a real root object.

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <kavo/kavoerror.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavorenderwindow.h>
#include <kavo/kavoroot.h>

namespace {

// Holds the options the handler sets; nothing is drawn.
class Options_Only_Render_System : public kavo::Render_System {
public:
    kavo::Render_Window* initialise(const std::string&) override { return nullptr; }
    void shutdown() override {}
    bool zbuffer() override { return zbuffer_; }
    void set_zbuffer(bool enable) override { zbuffer_ = enable; }
    bool texture_filter() override { return texture_filter_; }
    void set_texture_filter(bool linear) override { texture_filter_ = linear; }
    void set_world_matrix(const D3DXMATRIX*) override {}
    void set_view_matrix(const D3DXMATRIX*) override {}
    void set_projection_matrix(const D3DXMATRIX*) override {}
    bool begin_scene() override { return false; }
    void end_scene() override {}
    void clear(uint32_t) override {}
    void draw_line(const kavo::Render_Line*) override {}
    void draw_reserved(void*) override {}
    void draw_quad(const kavo::Render_Quad*) override {}
    kavo::Render_Texture* create_texture(const std::string&, const std::string&) override { return nullptr; }
    kavo::Render_Texture* create_texture() override { return nullptr; }
    void destroy_texture(kavo::Render_Texture*) override {}
    void destroy_all_textures() override {}
    void* get_device() override { return nullptr; }

private:
    bool zbuffer_ = false;
    bool texture_filter_ = false;
};

struct Engine {
    Engine()
    {
        char pattern[] = "/tmp/kavo_fuzz_config_XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        config_file = std::string(pattern) + "/kavo.cfg";
        root = new kavo::Root(config_file);
        delete root->render_system();
        root->set_render_system(new Options_Only_Render_System);
    }

    std::string config_file;
    kavo::Root* root;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Engine engine;
    std::ofstream(engine.config_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    try {
        engine.root->restore_config();
    } catch (const kavo::base_error&) {
    }
    return 0;
}
