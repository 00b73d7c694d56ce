// Arbitrary bytes as the configuration file: read from disk by the file provider, parsed by the
// TinyXML module and applied by the configuration handler of a real root object.

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <kavo/kavoerror.h>
#include <kavo/kavoroot.h>

namespace {

struct Engine {
    Engine()
    {
        char pattern[] = "/tmp/kavo_fuzz_config_XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        config_file = std::string(pattern) + "/kavo.cfg";
        // The root's own render system takes the options; no window is opened.
        root = new kavo::Root(config_file);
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
