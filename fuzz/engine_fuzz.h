#ifndef KAVO_FUZZ_ENGINE_FUZZ_H
#define KAVO_FUZZ_ENGINE_FUZZ_H

// Shared set-up of the targets that run a real root: a fresh temporary directory, the headless video
// and pulled audio backends, and the resource group "fuzz" over that directory.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <kavo/kavoerror.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavoroot.h>
#include <kavo_platform/testing.h>

namespace kavo_fuzz {

const char* const GROUP = "fuzz";

class Engine {
public:
    // With a window, textures can be created and drawn and sound channels get their cooperative level.
    Engine(const char* tag, bool window)
    {
        kavo_platform::test::set_video_backend(kavo_platform::test::Video_Backend::headless);
        kavo_platform::test::set_audio_backend(kavo_platform::test::Audio_Backend::pulled);
        std::string pattern = std::string("/tmp/kavo_fuzz_") + tag + "_XXXXXX";
        if (!mkdtemp(&pattern[0]))
            abort();
        directory = pattern;
        root = new kavo::Root(directory + "/kavo.cfg");
        if (window) {
            // A small back buffer: clearing and drawing it is most of the time of an input.
            root->render_system()->set_config_options("Width", "64");
            root->render_system()->set_config_options("Height", "48");
            root->initialise("fuzz");
        }
        kavo::Resource_Group_Manager::singleton()->declare_resource_group(GROUP, directory);
    }

    void write(const std::string& name, const uint8_t* data, size_t size) const
    {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }

    void write(const std::string& name, const std::string& text) const
    {
        write(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    // A seed file of fuzz/corpus/ (a path below it) as a fixed file of the group.
    void copy_seed(const std::string& seed, const std::string& name) const
    {
        const std::string from = std::string(KAVO_FUZZ_CORPUS_DIR) + "/" + seed;
        std::ifstream in(from, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz set-up: cannot read %s\n", from.c_str());
            abort();
        }
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << in.rdbuf();
    }

    std::string path(const std::string& name) const { return directory + "/" + name; }

    std::string directory;
    kavo::Root* root;
};

// One frame on the root's render system; the scene is ended also when drawing throws.
template <typename Draw> void draw_frame(Draw draw)
{
    kavo::Render_System* render = kavo::Root::singleton()->render_system();
    if (!render->begin_scene())
        return;
    try {
        render->clear(0);
        draw();
    } catch (...) {
        render->end_scene();
        throw;
    }
    render->end_scene();
}

// The input as the description file `file` of the group: the group is initialised and loaded (every
// manager creating its resources from the group's files through the provider and the parser), `use`
// runs on what was built, and the group is destroyed again. The engine's errors are the expected
// outcome of bad input; anything else (a crash, a sanitizer report, a leak) is a finding.
template <typename Use>
int run_description(const Engine& engine, const std::string& file, const uint8_t* data, size_t size, Use use)
{
    kavo::Resource_Group_Manager* groups = kavo::Resource_Group_Manager::singleton();
    engine.write(file, data, size);
    try {
        groups->initialise_resource_group(GROUP);
        groups->load_resource_group(GROUP);
        use();
    } catch (const kavo::base_error&) {
    }
    groups->destroy_resource_group(GROUP);
    return 0;
}

}

#endif
