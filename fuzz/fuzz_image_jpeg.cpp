// The JPEG reader on arbitrary bytes.

#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return kavo_fuzz::run_image_decoder(kavo_platform::image::detail::decode_jpeg, data, size);
}
