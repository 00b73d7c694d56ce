/*
 * Test support for the Direct3D 9 render system. Render_Fixture builds a root on a manual clock,
 * replaces its resource provider with Memory_Provider, and opens a window whose device journals
 * its calls. Free helpers build quads, name parameterized failures and write one-colour DDS files.
 * Tests put file bytes into provider->files and then create textures, which read those bytes
 * through load_raw_data_container; the buffers handed out and handed back are kept in loaded and
 * returned for tests to compare. open must run before journal, count and frame, since those read
 * the device that open stores.
 */
#include "render/render_fixture.h"

#include <algorithm>
#include <cctype>

#include <kavo/kavoerror.h>
#include <kavo/kavorawdatacontainer.h>
#include <kavo/kavowindoweventutilities.h>

namespace kavo_test {

namespace test = kavo_platform::test;

// Copies the named entry of files into a new heap buffer and gives it to the container. The
// resource group is ignored, so any group finds the same name. A name missing from files throws
// resource_error before anything is allocated.
void Memory_Provider::load_raw_data_container(const std::string& filename, kavo::Raw_Data_Container& container,
                                              const std::string&)
{
    auto file = files.find(filename);
    if (file == files.end())
        throw kavo::resource_error(filename + " not found", __LINE__, __FILE__);
    // An empty file still gets a buffer from new[0] and a size of 0.
    auto* bytes = new unsigned char[file->second.size()];
    std::copy(file->second.begin(), file->second.end(), bytes);
    container.set_data(bytes);
    container.set_size(static_cast<unsigned>(file->second.size()));
    // Every buffer handed out is kept here, in load order.
    loaded.push_back(bytes);
}

void Memory_Provider::unload_raw_data_container(kavo::Raw_Data_Container& container)
{
    // The pointer is read before release, so returned holds the buffer the container had and tests
    // can match it against loaded.
    returned.push_back(container.get_data_ptr());
    container.release();
}

unsigned int Memory_Provider::get_resource_group_file_names(std::vector<std::string>&, const std::string&,
                                                            const std::string&)
{
    // No group listing is served: the names vector is left untouched and zero names are reported.
    return 0;
}

void Render_Fixture::SetUp()
{
    // Platform state is reset and the manual clock set to 1000 before the root exists, so the root
    // starts on that clock.
    test::reset_all();
    test::use_manual_clock(1000);
    root = new kavo::Root;
    // The cast relies on the root having installed the Direct3D 9 render system.
    render = static_cast<kavo::Render_System_D3d9*>(root->render_system());
    // Only one provider is alive during a test: the root's default one is deleted before
    // Memory_Provider is installed.
    delete root->resource_provider();
    provider = new Memory_Provider;
    root->set_resource_provider(provider);
}

void Render_Fixture::TearDown()
{
    // The textures go back to the provider before it goes; the root does not delete a provider it lost.
    render->destroy_all_textures();
    root->set_resource_provider(nullptr);
    delete root;
    delete provider;
    // The static listener list outlives the root, so it is cleared here for the next test to start
    // empty.
    kavo::Window_Event_Utilities::event_listeners_.clear();
    test::reset_all();
}

kavo::Render_Window_D3d9* Render_Fixture::open(int width, int height, bool fullscreen)
{
    // Options are stored before initialise, which reads them while it creates the window and
    // device.
    render->set_config_options("Width", std::to_string(width));
    render->set_config_options("Height", std::to_string(height));
    render->set_config_options("FullScreen", fullscreen ? "true" : "false");
    window = static_cast<kavo::Render_Window_D3d9*>(root->initialise("kavo test"));
    device = render->get_direct_d3d9_device();
    // The journal is switched on only after initialise, so the calls made while the device is
    // created are not in it.
    test::journal_enable(device, true);
    return window;
}

HWND Render_Fixture::hwnd() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window->window_handle())); }

std::vector<test::Journal_Entry> Render_Fixture::journal() const { return test::journal(device); }

// Counts journal entries named call whose arguments begin with leading_args. An empty list matches
// every entry of that name, and an entry with fewer arguments never matches; {0,
// D3DSAMP_MAGFILTER} counts stage-0 calls for that state whatever value they set.
int Render_Fixture::count(const std::string& call, const std::vector<uint64_t>& leading_args) const
{
    int found = 0;
    for (const test::Journal_Entry& entry : journal())
        if (entry.call == call && entry.args.size() >= leading_args.size()
            && std::equal(leading_args.begin(), leading_args.end(), entry.args.begin()))
            ++found;
    return found;
}

test::Frame Render_Fixture::frame() const { return test::back_buffer(device); }

void Render_Fixture::begin_frame(uint32_t background)
{
    // clear runs only when begin_scene reports a drawable frame; otherwise the fatal assertion
    // ends this helper.
    ASSERT_TRUE(render->begin_scene());
    render->clear(background);
}

// The messages are compared whole, so each one keeps its trailing space.
const Injected_Failure BUFFER_FAILURES[3] = {
    {"CreateVertexBuffer", "Render_System_D3d9::initialise_buffer() -- CreateVertexBuffer failure "},
    {"CreateIndexBuffer", "Render_System_D3d9::initialise_buffer() -- CreateIndexBuffer failure "},
    {"IndexBuffer::Lock", "Render_System_D3d9::initialise_buffer() -- Lock IndexBuffer failure "}};

std::string failure_name(const ::testing::TestParamInfo<Injected_Failure>& info)
{
    std::string name = info.param.call;
    // Test names allow only letters and digits, so everything else is dropped: "IndexBuffer::Lock"
    // becomes "IndexBufferLock". The lambda takes unsigned char because isalnum is undefined for
    // negative char values.
    name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }), name.end());
    return name;
}

kavo::Render_Quad make_quad(float left, float top, float right, float bottom, uint32_t color,
                            kavo::Render_Texture* texture, kavo::Render_Blend blend)
{
    kavo::Render_Quad quad;
    // Corners run clockwise from the top-left, each with its own corner's texture coordinate, so
    // the texture spans the quad once.
    const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        quad.vertices[i].x = corners[i][0];
        quad.vertices[i].y = corners[i][1];
        quad.vertices[i].u = corners[i][2];
        quad.vertices[i].v = corners[i][3];
        quad.vertices[i].color = color;
    }
    quad.texture = texture;
    quad.blend = blend;
    return quad;
}

namespace {

// Writes the low 16 bits little-endian and drops any higher bits; at + 1 must lie inside out.
void put_u16(std::vector<unsigned char>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<unsigned char>(value);
    out[at + 1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(std::vector<unsigned char>& out, size_t at, uint32_t value)
{
    // Low half first, so 0x80FF8040 lands as the bytes 40 80 FF 80.
    put_u16(out, at, value & 0xFFFF);
    put_u16(out, at + 2, value >> 16);
}

}

std::vector<unsigned char> dds_file(int width, int height, uint32_t argb, bool with_alpha)
{
    // Four magic bytes, then the 124-byte header written from offset 4.
    const size_t header = 128;
    std::vector<unsigned char> file(header + size_t(width) * height * 4);
    file[0] = 'D';
    file[1] = 'D';
    file[2] = 'S';
    file[3] = ' ';
    put_u32(file, 4, 124);
    put_u32(file, 8, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
    put_u32(file, 12, height);
    put_u32(file, 16, width);
    // The pitch is one row of bytes, width * 4, with no padding between rows.
    put_u32(file, 20, width * 4);
    put_u32(file, 76, 32);
    put_u32(file, 80, 0x40 | (with_alpha ? 0x1 : 0));
    put_u32(file, 88, 32);
    // Red, green and blue masks in ARGB order; without alpha the alpha mask is zero, so the same
    // texel bytes read as X8R8G8B8.
    put_u32(file, 92, 0xFF0000);
    put_u32(file, 96, 0xFF00);
    put_u32(file, 100, 0xFF);
    put_u32(file, 104, with_alpha ? 0xFF000000 : 0);
    put_u32(file, 108, 0x1000);
    // Every texel gets the same 32-bit value, stored little-endian after the header.
    for (size_t texel = header; texel < file.size(); texel += 4)
        put_u32(file, texel, argb);
    return file;
}

}
