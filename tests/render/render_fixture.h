#ifndef KAVO_TESTS_RENDER_RENDER_FIXTURE_H
#define KAVO_TESTS_RENDER_RENDER_FIXTURE_H

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoresourceprovider.h>
#include <kavo/kavoroot.h>
#include <kavo_platform/testing.h>
#include <kavo_platform/testing_d3d.h>

#include "rendermodules/kavorendersystemd3d9.h"
#include "rendermodules/kavorendertextured3d9.h"
#include "support/image_files.h"
#include "rendermodules/kavorenderwindowd3d9.h"

namespace kavo_test {

// Serves files from memory and records the buffers handed back to it.
class Memory_Provider : public kavo::Resource_Provider {
public:
    void load_raw_data_container(const std::string& filename, kavo::Raw_Data_Container& container,
                                 const std::string& resource_group) override;
    void unload_raw_data_container(kavo::Raw_Data_Container& container) override;
    unsigned int get_resource_group_file_names(std::vector<std::string>& names, const std::string& pattern,
                                               const std::string& resource_group) override;

    std::map<std::string, std::vector<unsigned char>> files;
    std::vector<const unsigned char*> loaded;
    std::vector<const unsigned char*> returned;
};

// A root object on the headless platform (manual clock) with the Direct3D 9 render system installed
// and a memory resource provider.
class Render_Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window at the given size (windowed unless asked) and enables the call journal.
    kavo::Render_Window_D3d9* open(int width = 800, int height = 600, bool fullscreen = false);
    HWND hwnd() const;
    std::vector<kavo_platform::test::Journal_Entry> journal() const;
    // Journal entries of the call whose arguments begin with the given ones.
    int count(const std::string& call, const std::vector<uint64_t>& leading_args = {}) const;
    kavo_platform::test::Frame frame() const;
    // One frame: begin_scene, clear(background), the quads, and no end_scene.
    void begin_frame(uint32_t background = 0);

    kavo::Root* root = nullptr;
    kavo::Render_System_D3d9* render = nullptr;
    kavo::Render_Window_D3d9* window = nullptr;
    IDirect3DDevice9* device = nullptr;
    Memory_Provider* provider = nullptr;
};

// A platform call made to fail once and the message of the render_error that follows.
struct Injected_Failure {
    const char* call;
    const char* message;
};

// The three steps of building the vertex and index buffers, each failing.
extern const Injected_Failure BUFFER_FAILURES[3];

// The failing call as a test name: letters only.
std::string failure_name(const ::testing::TestParamInfo<Injected_Failure>& info);

// A quad over the pixel rectangle [left, right) x [top, bottom) in engine coordinates.
kavo::Render_Quad make_quad(float left, float top, float right, float bottom, uint32_t color,
                            kavo::Render_Texture* texture = nullptr, kavo::Render_Blend blend = kavo::blend_alpha);

// An uncompressed DDS file of one colour: A8R8G8B8 with alpha, else X8R8G8B8.
std::vector<unsigned char> dds_file(int width, int height, uint32_t argb, bool with_alpha);

}

#endif
