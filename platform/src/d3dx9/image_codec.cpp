/*
 * Routes an in-memory image file to its decoder and holds the helpers the decoders share.
 * decode_image sniffs the format from the leading bytes, decodes into a local Decoded_Image, and
 * moves that into *out only on success, so a failed decode leaves *out untouched. A std::bad_alloc
 * thrown anywhere in a decoder, including by allocate_pixels, becomes out_of_memory.
 */
#include "d3dx9/codec_detail.h"

#include <cstring>
#include <new>
#include <utility>

namespace kavo_platform::image {

namespace detail {

// Takes 64-bit values so callers can pass wide header fields without narrowing. A zero side is
// tested first, so 0 x 100000 is invalid_data, not too_large.
Decode_Result check_dimensions(uint64_t width, uint64_t height, uint32_t max_dimension)
{
    if (width == 0 || height == 0)
        return Decode_Result::invalid_data;
    if (width > max_dimension || height > max_dimension)
        return Decode_Result::too_large;
    return Decode_Result::ok;
}

void allocate_pixels(Decoded_Image& image, uint32_t width, uint32_t height)
{
    size_t count = 0;
    // A product that overflows or exceeds the vector's limit is thrown as bad_alloc, so
    // decode_image reports it as out_of_memory.
    if (!checked_mul(width, height, &count) || count > image.argb.max_size())
        throw std::bad_alloc();
    image.width = width;
    image.height = height;
    image.argb.assign(count, 0);
}

File_Format sniff_format(const uint8_t* data, size_t size)
{
    static const uint8_t png_magic[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t jpeg_magic[] = {0xFF, 0xD8, 0xFF};
    auto starts_with = [&](const void* magic, size_t length) {
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    // PNG is tested first. Data that matches no magic, such as a file starting with 0x00, goes to
    // the TGA decoder.
    if (starts_with(png_magic, sizeof png_magic))
        return File_Format::png;
    if (starts_with(jpeg_magic, sizeof jpeg_magic))
        return File_Format::jpg;
    if (starts_with("BM", 2))
        return File_Format::bmp;
    if (starts_with("DDS ", 4))
        return File_Format::dds;
    // TGA has no magic; its decoder rejects a header that does not hold together.
    return File_Format::tga;
}

}

namespace {

Decode_Result decode_as(File_Format format, const uint8_t* data, size_t size, uint32_t max_dimension,
                        Decoded_Image& image)
{
    switch (format) {
    case File_Format::png:
        return detail::decode_png(data, size, max_dimension, image);
    case File_Format::jpg:
        return detail::decode_jpeg(data, size, max_dimension, image);
    case File_Format::bmp:
        return detail::decode_bmp(data, size, max_dimension, image);
    case File_Format::dds:
        return detail::decode_dds(data, size, max_dimension, image);
    case File_Format::tga:
        return detail::decode_tga(data, size, max_dimension, image);
    }
    // Reached only for a value outside the listed enumerators.
    return Decode_Result::invalid_data;
}

}

Decode_Result decode_image(const void* data, size_t size, Decoded_Image* out, uint32_t max_dimension)
{
    if (!data || !out || size == 0)
        return Decode_Result::invalid_data;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const File_Format format = detail::sniff_format(bytes, size);
    Decoded_Image image;
    Decode_Result result;
    try {
        result = decode_as(format, bytes, size, max_dimension, image);
    } catch (const std::bad_alloc&) {
        return Decode_Result::out_of_memory;
    }
    if (result == Decode_Result::ok) {
        image.file_format = format;
        *out = std::move(image);
    }
    return result;
}

}
