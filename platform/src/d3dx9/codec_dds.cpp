/*
 * Decodes the first level of a DDS file into ARGB. decode_dds checks the magic and both header
 * sizes, and stored_format maps the pixel-format block onto a known format. Known formats are
 * DXT1, DXT3 and DXT5, the eight mask layouts in MASK_FORMATS, and 8-bit luminance. level_bytes
 * checks that the first level fits, then texels are expanded one by one or 4x4 block by block. The
 * header's mip count is reported, but no level past the first is read.
 */
#include "d3dx9/codec_detail.h"

#include <array>
#include <cstring>

namespace kavo_platform::image::detail {

namespace {

constexpr size_t MAGIC_SIZE = 4;
constexpr uint32_t HEADER_SIZE = 124;
constexpr uint32_t PIXEL_FORMAT_SIZE = 32;
// Pixel data starts right after the magic and the fixed 124-byte header.
constexpr size_t DATA_OFFSET = MAGIC_SIZE + HEADER_SIZE;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;

struct Mask_Format {
    uint32_t format;
    uint32_t bits;
    std::array<uint32_t, 4> masks;  // red, green, blue, alpha
};

// Matched exactly on bit count and all four masks.
const Mask_Format MASK_FORMATS[] = {
    {FORMAT_A8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {FORMAT_X8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0}},
    {FORMAT_A8B8G8R8, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
    {FORMAT_X8B8G8R8, 32, {0xFF, 0xFF00, 0xFF0000, 0}},
    {FORMAT_R8G8B8, 24, {0xFF0000, 0xFF00, 0xFF, 0}},
    {FORMAT_R5G6B5, 16, {0xF800, 0x07E0, 0x001F, 0}},
    {FORMAT_A1R5G5B5, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}},
    {FORMAT_A4R4G4B4, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}},
};

// The stored format from the pixel format block, or 0 when it is none the loader knows.
uint32_t stored_format(const uint8_t* pf)
{
    const uint32_t flags = read_u32(pf + 4);
    const uint32_t fourcc = read_u32(pf + 8);
    const uint32_t bits = read_u32(pf + 12);
    const std::array<uint32_t, 4> masks{read_u32(pf + 16), read_u32(pf + 20), read_u32(pf + 24),
                                        flags & DDPF_ALPHAPIXELS ? read_u32(pf + 28) : 0};
    // A FourCC takes precedence over the RGB flag, and only the three DXT codes are accepted.
    if (flags & DDPF_FOURCC)
        return fourcc == FORMAT_DXT1 || fourcc == FORMAT_DXT3 || fourcc == FORMAT_DXT5 ? fourcc : 0;
    if (flags & DDPF_RGB) {
        for (const Mask_Format& known : MASK_FORMATS)
            if (known.bits == bits && known.masks == masks)
                return known.format;
        return 0;
    }
    // Luminance is accepted only as 8 bits with mask 0xFF and no alpha.
    if ((flags & DDPF_LUMINANCE) && bits == 8 && masks[0] == 0xFF && masks[3] == 0)
        return FORMAT_L8;
    return 0;
}

bool compressed(uint32_t format)
{
    return format == FORMAT_DXT1 || format == FORMAT_DXT3 || format == FORMAT_DXT5;
}

size_t texel_bytes(uint32_t format)
{
    switch (format) {
    case FORMAT_A8R8G8B8:
    case FORMAT_X8R8G8B8:
    case FORMAT_A8B8G8R8:
    case FORMAT_X8B8G8R8:
        return 4;
    case FORMAT_R8G8B8:
        return 3;
    case FORMAT_L8:
        return 1;
    default:
        // Covers the 16-bit layouts. Compressed formats never ask.
        return 2;
    }
}

// Level 0 only: later levels and any further surfaces are never read.
bool level_bytes(uint32_t format, uint32_t width, uint32_t height, size_t* bytes)
{
    size_t units = 0;
    // Blocks of 4x4, rounding up, take 8 bytes in DXT1 and 16 otherwise: 5x3 texels make 2x1
    // blocks, 16 bytes in DXT1.
    if (compressed(format))
        return checked_mul((size_t(width) + 3) / 4, (size_t(height) + 3) / 4, &units)
               && checked_mul(units, format == FORMAT_DXT1 ? 8 : 16, bytes);
    return checked_mul(width, height, &units) && checked_mul(units, texel_bytes(format), bytes);
}

// A8B8G8R8 to A8R8G8B8: red and blue trade places.
uint32_t swap_red_blue(uint32_t v)
{
    // Moves the low byte to bits 16 to 23 and back: 0x11223344 becomes 0x11443322.
    return (v & 0xFF00FF00) | (v & 0xFF) << 16 | (v >> 16 & 0xFF);
}

uint32_t uncompressed_texel(uint32_t format, const uint8_t* p)
{
    switch (format) {
    case FORMAT_A8R8G8B8:
        return read_u32(p);
    case FORMAT_X8R8G8B8:
        return read_u32(p) | 0xFF000000;
    case FORMAT_A8B8G8R8:
        return swap_red_blue(read_u32(p));
    case FORMAT_X8B8G8R8:
        return swap_red_blue(read_u32(p)) | 0xFF000000;
    case FORMAT_R8G8B8:
        return make_argb(255, p[2], p[1], p[0]);
    case FORMAT_L8:
        return make_argb(255, p[0], p[0], p[0]);
    case FORMAT_R5G6B5: {
        const uint32_t v = read_u16(p);
        return make_argb(255, expand5(v >> 11), expand6(v >> 5 & 63), expand5(v & 31));
    }
    case FORMAT_A1R5G5B5: {
        const uint32_t v = read_u16(p);
        return make_argb(v & 0x8000 ? 255 : 0, expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31));
    }
    default: {
        const uint32_t v = read_u16(p);
        // The only format left here is A4R4G4B4, and times 17 maps each 4-bit value 0..15 onto
        // 0..255.
        return make_argb((v >> 12) * 17, (v >> 8 & 15) * 17, (v >> 4 & 15) * 17, (v & 15) * 17);
    }
    }
}

// Texels are read in tight rows with no padding, over the byte count level_bytes checked.
void decode_uncompressed(uint32_t format, const uint8_t* src, Decoded_Image& image)
{
    const size_t bytes = texel_bytes(format);
    for (uint32_t& texel : image.argb) {
        texel = uncompressed_texel(format, src);
        src += bytes;
    }
}

uint32_t blend(uint32_t a, uint32_t b, uint32_t weight_a, uint32_t weight_b)
{
    const uint32_t total = weight_a + weight_b;
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        // Rounded weighted mean of the three colour bytes, so 2:1 of 255 and 0 gives (510 + 1) / 3
        // = 170. The alpha byte stays 0.
        const uint32_t channel = ((a >> shift & 255) * weight_a + (b >> shift & 255) * weight_b + total / 2) / total;
        result |= channel << shift;
    }
    return result;
}

uint32_t rgb565(uint32_t v)
{
    // Alpha is left 0, and callers set it.
    return make_argb(0, expand5(v >> 11), expand6(v >> 5 & 63), expand5(v & 31));
}

// Colour half of a block. DXT1 switches to three colours plus transparent black when the first
// endpoint is not greater than the second; DXT3/5 colour halves always use four colours.
void decode_colour_block(const uint8_t* block, bool dxt1, std::array<uint32_t, 16>& texels)
{
    const uint32_t c0 = read_u16(block);
    const uint32_t c1 = read_u16(block + 2);
    std::array<uint32_t, 4> palette{rgb565(c0) | 0xFF000000, rgb565(c1) | 0xFF000000, 0, 0};
    // The endpoints are compared as raw 16-bit values.
    if (!dxt1 || c0 > c1) {
        palette[2] = blend(palette[0], palette[1], 2, 1) | 0xFF000000;
        palette[3] = blend(palette[0], palette[1], 1, 2) | 0xFF000000;
    } else {
        // palette[3] stays 0, so index 3 gives transparent black.
        palette[2] = blend(palette[0], palette[1], 1, 1) | 0xFF000000;
    }
    const uint32_t indices = read_u32(block + 4);
    // Two bits per texel from the low end, row by row across the block.
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] = palette[indices >> (2 * i) & 3];
}

uint64_t read_u64(const uint8_t* p)
{
    return uint64_t(read_u32(p)) | uint64_t(read_u32(p + 4)) << 32;
}

void set_alpha(std::array<uint32_t, 16>& texels, uint32_t i, uint32_t alpha)
{
    texels[i] = (texels[i] & 0xFFFFFF) | alpha << 24;
}

void decode_explicit_alpha(const uint8_t* block, std::array<uint32_t, 16>& texels)
{
    // Sixteen 4-bit alphas, low nibble first, each times 17.
    const uint64_t bits = read_u64(block);
    for (uint32_t i = 0; i < 16; ++i)
        set_alpha(texels, i, uint32_t(bits >> (4 * i) & 15) * 17);
}

// Eight alphas between two endpoints, or six plus 0 and 255 when the first is not greater.
void decode_interpolated_alpha(const uint8_t* block, std::array<uint32_t, 16>& texels)
{
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    std::array<uint32_t, 8> alphas{a0, a1, 0, 0, 0, 0, 0, 255};
    // a0 > a1 fills slots 2 to 7 with six blends, the last overwriting 255. Otherwise slots 2 to 5
    // hold four blends and slots 6 and 7 keep 0 and 255. With 255 and 0, slot 2 is (6 * 255 + 3) /
    // 7 = 219.
    const uint32_t steps = a0 > a1 ? 7 : 5;
    for (uint32_t i = 1; i < steps; ++i)
        alphas[i + 1] = ((steps - i) * a0 + i * a1 + steps / 2) / steps;
    // The 48 index bits follow the two endpoint bytes, 3 bits per texel.
    const uint64_t bits = read_u64(block) >> 16;
    for (uint32_t i = 0; i < 16; ++i)
        set_alpha(texels, i, alphas[bits >> (3 * i) & 7]);
}

void decode_compressed(uint32_t format, const uint8_t* src, Decoded_Image& image)
{
    const uint32_t width = image.width;
    const uint32_t height = image.height;
    const bool dxt1 = format == FORMAT_DXT1;
    std::array<uint32_t, 16> texels;
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4) {
            if (dxt1) {
                decode_colour_block(src, true, texels);
                src += 8;
            } else {
                // DXT3 and DXT5 blocks keep 8 alpha bytes first, then a colour half decoded with
                // four colours. The alpha written next replaces the colour half's alpha.
                decode_colour_block(src + 8, false, texels);
                if (format == FORMAT_DXT3)
                    decode_explicit_alpha(src, texels);
                else
                    decode_interpolated_alpha(src, texels);
                src += 16;
            }
            // Blocks at the right and bottom edges are clipped to the image.
            for (uint32_t y = 0; y < 4 && by + y < height; ++y)
                for (uint32_t x = 0; x < 4 && bx + x < width; ++x)
                    image.argb[size_t(by + y) * width + bx + x] = texels[y * 4 + x];
        }
    }
}

bool format_has_alpha(uint32_t format)
{
    switch (format) {
    case FORMAT_A8R8G8B8:
    case FORMAT_A8B8G8R8:
    case FORMAT_A1R5G5B5:
    case FORMAT_A4R4G4B4:
    case FORMAT_DXT1:
    case FORMAT_DXT3:
    case FORMAT_DXT5:
        return true;
    default:
        return false;
    }
}

}

Decode_Result decode_dds(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image)
{
    if (size < DATA_OFFSET || std::memcmp(data, "DDS ", MAGIC_SIZE) != 0)
        return Decode_Result::invalid_data;
    const uint8_t* header = data + MAGIC_SIZE;
    // The pixel-format block sits 72 bytes into the header.
    const uint8_t* pixel_format = header + 72;
    if (read_u32(header) != HEADER_SIZE || read_u32(pixel_format) != PIXEL_FORMAT_SIZE)
        return Decode_Result::invalid_data;
    // Height is stored before width.
    const uint32_t height = read_u32(header + 8);
    const uint32_t width = read_u32(header + 12);
    const Decode_Result dimensions = check_dimensions(width, height, max_dimension);
    if (dimensions != Decode_Result::ok)
        return dimensions;
    const uint32_t format = stored_format(pixel_format);
    size_t bytes = 0;
    // size is at least DATA_OFFSET here, so the subtraction cannot wrap.
    if (format == 0 || !level_bytes(format, width, height, &bytes) || bytes > size - DATA_OFFSET)
        return Decode_Result::invalid_data;
    allocate_pixels(image, width, height);
    if (compressed(format))
        decode_compressed(format, data + DATA_OFFSET, image);
    else
        decode_uncompressed(format, data + DATA_OFFSET, image);
    const uint32_t flags = read_u32(header + 4);
    const uint32_t mip_count = read_u32(header + 24);
    image.source_format = format;
    image.has_alpha = format_has_alpha(format);
    // The count is taken only when its flag is set and it is not 0.
    image.mip_levels = (flags & DDSD_MIPMAPCOUNT) && mip_count > 0 ? mip_count : 1;
    return Decode_Result::ok;
}

}
