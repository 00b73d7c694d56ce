// decode_image on arbitrary bytes: sniffing, then whichever reader the bytes select.

#include "image_fuzz.h"

namespace {

kavo_platform::image::Decode_Result decode_any(const uint8_t* data, size_t size, uint32_t max_dimension,
                                               kavo_platform::image::Decoded_Image& image)
{
    return kavo_platform::image::decode_image(data, size, &image, max_dimension);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return kavo_fuzz::run_image_decoder(decode_any, data, size);
}
