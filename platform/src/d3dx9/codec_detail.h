#ifndef KAVO_PLATFORM_D3DX9_CODEC_DETAIL_H
#define KAVO_PLATFORM_D3DX9_CODEC_DETAIL_H

// Shared pieces of the per-format decoders. Every decoder takes the whole file, checks the
// header before allocating, and leaves `image` in an unspecified state on failure.

#include "core/little_endian.h"
#include "d3dx9/image_codec.h"

#include <cstddef>
#include <cstdint>

// Decoders store texels as little-endian A8R8G8B8, which is B, G, R, A in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the image codecs assume a little-endian host");

namespace kavo_platform::image::detail {

using core::read_u16;
using core::read_u32;
using core::read_u32_be;

constexpr uint32_t make_argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Widens a 5- or 6-bit channel so that the maximum maps to 255.
constexpr uint32_t expand5(uint32_t v)
{
    return v << 3 | v >> 2;
}

constexpr uint32_t expand6(uint32_t v)
{
    return v << 2 | v >> 4;
}

inline bool checked_mul(size_t a, size_t b, size_t* out)
{
    return !__builtin_mul_overflow(a, b, out);
}

// 0 is malformed; anything over the cap is too large. Run before any allocation.
Decode_Result check_dimensions(uint64_t width, uint64_t height, uint32_t max_dimension);

// Sets the size and allocates width * height texels (std::bad_alloc escapes to decode_image).
void allocate_pixels(Decoded_Image& image, uint32_t width, uint32_t height);

File_Format sniff_format(const uint8_t* data, size_t size);

Decode_Result decode_png(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image);
Decode_Result decode_jpeg(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image);
Decode_Result decode_bmp(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image);
Decode_Result decode_tga(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image);
Decode_Result decode_dds(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image);

}

#endif
