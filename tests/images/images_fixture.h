#ifndef KAVO_TESTS_IMAGES_IMAGES_FIXTURE_H
#define KAVO_TESTS_IMAGES_IMAGES_FIXTURE_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavorect.h>
#include <kavo/kavorendertexture.h>
#include <kavo/kavoroot.h>

#include "support/group_files.h"
#include "support/image_files.h"
#include "support/test_render_system.h"

namespace kavo {
class Render_System_D3d9;
}

namespace kavo_test {

// A texture of a fixed size that remembers the file it was asked for.
class Fake_Texture : public kavo::Render_Texture {
public:
    Fake_Texture(const std::string& file, const std::string& group, const kavo::Size& size)
        : file(file), group(group), size_(size)
    {
    }

    const kavo::Size& get_size() const override { return size_; }
    const kavo::Size& get_original_data_size() const override { return size_; }
    void ckeck_loaded() override {}
    void load_from_file(const std::string&, const std::string&) override {}
    void load_from_memory(const void*, unsigned) override {}
    void save_to_memory(void*) override {}

    const std::string file;
    const std::string group;

private:
    kavo::Size size_;
};

// The recording render system, also handing out fake textures and recording the ones it gets back.
class Texture_Render_System : public Test_Render_System {
public:
    ~Texture_Render_System() override;

    kavo::Render_Texture* create_texture(const std::string& file, const std::string& group) override;
    // Deletes only the textures it created.
    void destroy_texture(kavo::Render_Texture* texture) override;

    std::vector<Fake_Texture*> created;
    std::vector<kavo::Render_Texture*> destroyed;

private:
    std::vector<Fake_Texture*> owned_;
};

// A real root object on the headless platform with a manual clock, a recording render system and a
// fresh temporary directory for the asset files of the group GROUP.
class Images_Fixture : public ::testing::Test, protected Group_Files {
protected:
    Images_Fixture() : Group_Files("images") {}

    static const char* const GROUP;

    void SetUp() override;
    void TearDown() override;

    // Declares GROUP over the temporary directory.
    void declare_group() const;
    // Declares GROUP and initialises it.
    void initialise_group() const;
    // The error of initialise_group, or "" when it succeeds.
    std::string initialise_error() const;
    // The window at the render options' size; the first frame may start at once.
    void open_window();

    kavo::Root* root = nullptr;
    Texture_Render_System* render = nullptr;
};

// The Direct3D 9 render system on the headless device instead of the recording one.
class Image_Pixels : public Images_Fixture {
protected:
    void SetUp() override;

    // RGB of the back buffer, and of the frame the root presented last.
    uint32_t pixel(int x, int y) const;
    uint32_t presented_pixel(int x, int y) const;

    kavo::Render_System_D3d9* d3d9 = nullptr;
};

typedef std::pair<float, float> XY;
typedef std::array<float, 4> Edges;

// The quad's corners, in vertex order.
std::vector<XY> positions(const kavo::Render_Quad& quad);
std::vector<XY> texture_coordinates(const kavo::Render_Quad& quad);
std::vector<uint32_t> colors(const kavo::Render_Quad& quad);
XY xy(const kavo::Point& p);
// Left, top, right, bottom.
Edges edges(const kavo::Rect& r);


}

#endif
