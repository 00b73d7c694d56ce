#ifndef KAVO_FUZZ_IMAGE_FUZZ_H
#define KAVO_FUZZ_IMAGE_FUZZ_H

// Shared body of the image decoder targets: decode, then check what a success promises.

#include "d3dx9/codec_detail.h"

#include <cstdlib>
#include <new>

namespace kavo_fuzz {

// Small enough that a header claiming the maximum still decodes quickly.
constexpr uint32_t FUZZ_MAX_DIMENSION = 512;

using Image_Decoder = kavo_platform::image::Decode_Result (*)(const uint8_t*, size_t, uint32_t,
                                                              kavo_platform::image::Decoded_Image&);

inline int run_image_decoder(Image_Decoder decode, const uint8_t* data, size_t size)
{
    using namespace kavo_platform::image;
    Decoded_Image image;
    Decode_Result result;
    try {
        result = decode(data, size, FUZZ_MAX_DIMENSION, image);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (result == Decode_Result::ok
        && (image.width == 0 || image.height == 0 || image.width > FUZZ_MAX_DIMENSION
            || image.height > FUZZ_MAX_DIMENSION || image.argb.size() != size_t(image.width) * image.height))
        std::abort();
    return 0;
}

}

#endif
