// Arbitrary bytes as the configuration file: read from disk by the file provider, parsed by the
// TinyXML module and applied by the configuration handler of a real root object.

#include "engine_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The root's own render system takes the options; no window is opened.
    static const kavo_fuzz::Engine engine("config", false);
    engine.write("kavo.cfg", data, size);
    try {
        engine.root->restore_config();
    } catch (const kavo::base_error&) {
    }
    return 0;
}
