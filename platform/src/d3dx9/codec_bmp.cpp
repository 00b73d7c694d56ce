/*
 * Decodes a BMP file held in memory into an ARGB image. read_layout checks the file and info
 * headers and gathers size, depth, compression, colour masks and palette into a Bmp_Layout.
 * decode_bmp then passes that layout to the run-length decoder or to the row-by-row uncompressed
 * decoder, and each writes image.argb top row first. Header or data faults come back as
 * invalid_data, and sizes are judged by check_dimensions. The reported format and alpha flag are
 * set even when the pixel decode fails.
 */
#include "d3dx9/codec_detail.h"

#include <algorithm>
#include <array>

namespace kavo_platform::image::detail {

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;
constexpr uint32_t INFO_HEADER_SIZE = 40;
// From these sizes on, the colour masks and then the alpha mask sit inside the header.
constexpr uint32_t V2_HEADER_SIZE = 52;
constexpr uint32_t V3_HEADER_SIZE = 56;
constexpr size_t MAX_PALETTE = 256;

enum Compression : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

// One channel of a BI_BITFIELDS (or implied 5-5-5 / 8-8-8) pixel, scaled to 0..255.
class Channel {
public:
    // The shift is the mask's lowest set bit and max_ is the mask moved down by it, so 0x7C00
    // gives shift 10 and max 31. A zero mask gives max 0, and extract then returns `absent`.
    Channel(uint32_t mask, uint32_t absent)
        : mask_(mask), shift_(mask ? __builtin_ctz(mask) : 0), max_(mask >> shift_), absent_(absent)
    {
    }

    uint32_t extract(uint32_t pixel) const
    {
        // Callers pass 0 as absent for colour channels and 255 for alpha, so a file without an
        // alpha mask comes out opaque.
        if (max_ == 0)
            return absent_;
        const uint64_t value = (pixel & mask_) >> shift_;
        // Rounds to the nearest of 0..255, so a 5-bit 16 gives (4080 + 15) / 31 = 132. The 64-bit
        // product keeps a full 32-bit mask from overflowing.
        return static_cast<uint32_t>((value * 255 + max_ / 2) / max_);
    }

private:
    uint32_t mask_;
    uint32_t shift_;
    uint32_t max_;
    uint32_t absent_;
};

struct Bmp_Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    bool top_down = false;
    uint32_t bits = 0;
    uint32_t compression = BI_RGB;
    // red, green, blue, alpha
    std::array<uint32_t, 4> masks{};
    std::array<uint32_t, MAX_PALETTE> palette{};
    uint32_t palette_size = 0;
    size_t pixel_offset = 0;
};

// Core headers take only 1, 4, 8 and 24 bits per pixel.
bool valid_bits(uint32_t bits, bool core)
{
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 24:
        return true;
    case 16:
    case 32:
        return !core;
    default:
        return false;
    }
}

// RLE needs its own depth and bitfields need 16 or 32 bits. BI_RGB is accepted at any depth
// valid_bits lets through.
bool valid_compression(uint32_t compression, uint32_t bits)
{
    switch (compression) {
    case BI_RGB:
        return true;
    case BI_RLE8:
        return bits == 8;
    case BI_RLE4:
        return bits == 4;
    case BI_BITFIELDS:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// Reads the masks; `table_offset` moves past masks stored after a 40-byte header.
bool read_masks(const uint8_t* data, size_t size, uint32_t header_size, size_t& table_offset, Bmp_Layout& bmp)
{
    // Without bitfields, 16-bit pixels are read as 5-5-5 and 32-bit pixels as 8-8-8, neither with
    // alpha. Other depths keep all-zero masks and never use them.
    if (bmp.compression != BI_BITFIELDS) {
        if (bmp.bits == 16)
            bmp.masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (bmp.bits == 32)
            bmp.masks = {0xFF0000, 0xFF00, 0xFF, 0};
        return true;
    }
    // In headers of 52 bytes or more, the masks follow the 40 info bytes inside the header.
    const uint8_t* masks = data + FILE_HEADER_SIZE + INFO_HEADER_SIZE;
    if (header_size < V2_HEADER_SIZE) {
        // A 40-byte header keeps three masks right after it. table_offset passes them so that it
        // ends past every table. It starts no further than size, since read_layout made the header
        // fit.
        if (size - table_offset < 12)
            return false;
        masks = data + table_offset;
        table_offset += 12;
    }
    for (size_t i = 0; i < 3; ++i)
        bmp.masks[i] = read_u32(masks + 4 * i);
    // Only headers of 56 bytes or more carry an alpha mask.
    bmp.masks[3] = header_size >= V3_HEADER_SIZE ? read_u32(masks + 12) : 0;
    return true;
}

bool read_palette(const uint8_t* data, size_t size, size_t offset, size_t entry_size, uint32_t colours_used,
                  Bmp_Layout& bmp)
{
    if (bmp.bits > 8)
        return true;
    const uint32_t max_entries = 1u << bmp.bits;
    // A colours_used of 0 means the full 2^bits entries, so 16 for 4 bits. More than that is
    // refused, which keeps every index inside the 256-entry array.
    const uint32_t entries = colours_used ? colours_used : max_entries;
    if (entries > max_entries || offset > size || entries * entry_size > size - offset)
        return false;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* p = data + offset + i * entry_size;
        // Entries are stored blue, green, red, with a fourth byte only in info headers, and are
        // made opaque.
        bmp.palette[i] = make_argb(255, p[2], p[1], p[0]);
    }
    bmp.palette_size = entries;
    return true;
}

Decode_Result read_layout(const uint8_t* data, size_t size, uint32_t max_dimension, Bmp_Layout& bmp)
{
    // Needs the "BM" mark and room for the 14-byte file header plus the header-size field.
    if (size < FILE_HEADER_SIZE + 4 || data[0] != 'B' || data[1] != 'M')
        return Decode_Result::invalid_data;
    const uint32_t header_size = read_u32(data + FILE_HEADER_SIZE);
    const bool core = header_size == CORE_HEADER_SIZE;
    // Anything other than the 12-byte core header must be at least 40 bytes, and the whole header
    // must lie inside the data.
    if ((!core && header_size < INFO_HEADER_SIZE) || header_size > size - FILE_HEADER_SIZE)
        return Decode_Result::invalid_data;
    const uint8_t* header = data + FILE_HEADER_SIZE;
    int64_t width;
    int64_t height;
    uint32_t colours_used = 0;
    if (core) {
        width = read_u16(header + 4);
        height = read_u16(header + 6);
        bmp.bits = read_u16(header + 10);
    } else {
        // Info headers hold signed 32-bit sizes, and a negative height marks rows stored top-down.
        // Core sizes are unsigned 16-bit, and compression stays BI_RGB.
        width = static_cast<int32_t>(read_u32(header + 4));
        height = static_cast<int32_t>(read_u32(header + 8));
        bmp.bits = read_u16(header + 14);
        bmp.compression = read_u32(header + 16);
        colours_used = read_u32(header + 32);
    }
    bmp.top_down = height < 0;
    // Done in int64, so negating the lowest 32-bit height cannot overflow.
    height = bmp.top_down ? -height : height;
    const bool rle = bmp.compression == BI_RLE8 || bmp.compression == BI_RLE4;
    // Run-length data must be bottom-up.
    if (!valid_bits(bmp.bits, core) || !valid_compression(bmp.compression, bmp.bits) || (rle && bmp.top_down)
        || width < 0)
        return Decode_Result::invalid_data;
    const Decode_Result dimensions = check_dimensions(width, height, max_dimension);
    if (dimensions != Decode_Result::ok)
        return dimensions;
    bmp.width = static_cast<uint32_t>(width);
    bmp.height = static_cast<uint32_t>(height);

    // Colour masks and palette follow straight after the header.
    size_t table_offset = FILE_HEADER_SIZE + header_size;
    if (!read_masks(data, size, header_size, table_offset, bmp)
        || !read_palette(data, size, table_offset, core ? 3 : 4, colours_used, bmp))
        return Decode_Result::invalid_data;
    // The pixel offset sits at bytes 10 to 13 of the file header. It must point inside the data,
    // which later size checks subtract from.
    bmp.pixel_offset = read_u32(data + 10);
    if (bmp.pixel_offset >= size)
        return Decode_Result::invalid_data;
    return Decode_Result::ok;
}

bool decode_indexed_row(const uint8_t* src, const Bmp_Layout& bmp, uint32_t* dst)
{
    const uint32_t bits = bmp.bits;
    const uint32_t index_mask = (1u << bits) - 1;
    for (uint32_t x = 0; x < bmp.width; ++x) {
        const uint32_t bit = x * bits;
        // Pixels are packed from the high bit down: at 4 bits, x = 3 starts at bit 12, so byte 1
        // is shifted by 8 - 4 - 4 = 0 and gives the low nibble.
        const uint32_t index = (src[bit / 8] >> (8 - bits - bit % 8)) & index_mask;
        // An index past the palette makes the whole decode invalid_data.
        if (index >= bmp.palette_size)
            return false;
        dst[x] = bmp.palette[index];
    }
    return true;
}

void decode_masked_row(const uint8_t* src, const Bmp_Layout& bmp, uint32_t* dst)
{
    const Channel red(bmp.masks[0], 0);
    const Channel green(bmp.masks[1], 0);
    const Channel blue(bmp.masks[2], 0);
    const Channel alpha(bmp.masks[3], 255);
    // Only 16- and 32-bit depths reach here, read as 2- or 4-byte little-endian pixels.
    const uint32_t bytes = bmp.bits / 8;
    for (uint32_t x = 0; x < bmp.width; ++x, src += bytes) {
        const uint32_t pixel = bytes == 2 ? read_u16(src) : read_u32(src);
        dst[x] = make_argb(alpha.extract(pixel), red.extract(pixel), green.extract(pixel), blue.extract(pixel));
    }
}

bool decode_row(const uint8_t* src, const Bmp_Layout& bmp, uint32_t* dst)
{
    // The two usual 32-bit layouts are copied directly instead of scaled channel by channel.
    // Without an alpha mask, the top byte is forced opaque.
    static const std::array<uint32_t, 4> plain_masks{0xFF0000, 0xFF00, 0xFF, 0};
    static const std::array<uint32_t, 4> alpha_masks{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    if (bmp.bits <= 8)
        return decode_indexed_row(src, bmp, dst);
    if (bmp.bits == 24) {
        for (uint32_t x = 0; x < bmp.width; ++x, src += 3)
            dst[x] = make_argb(255, src[2], src[1], src[0]);
    } else if (bmp.bits == 32 && bmp.masks == plain_masks) {
        for (uint32_t x = 0; x < bmp.width; ++x, src += 4)
            dst[x] = read_u32(src) | 0xFF000000;
    } else if (bmp.bits == 32 && bmp.masks == alpha_masks) {
        for (uint32_t x = 0; x < bmp.width; ++x, src += 4)
            dst[x] = read_u32(src);
    } else {
        decode_masked_row(src, bmp, dst);
    }
    return true;
}

Decode_Result decode_uncompressed(const uint8_t* data, size_t size, const Bmp_Layout& bmp, Decoded_Image& image)
{
    // Rows are padded to 4 bytes: 24-bit width 5 is 120 bits, so (120 + 31) / 32 * 4 = 16 bytes.
    const size_t stride = (size_t(bmp.width) * bmp.bits + 31) / 32 * 4;
    size_t bytes = 0;
    // The product is checked for overflow, and all rows must fit after pixel_offset, which
    // read_layout kept below size.
    if (!checked_mul(stride, bmp.height, &bytes) || bytes > size - bmp.pixel_offset)
        return Decode_Result::invalid_data;
    allocate_pixels(image, bmp.width, bmp.height);
    for (uint32_t row = 0; row < bmp.height; ++row) {
        // Bottom-up files store the image's last row first.
        const uint32_t y = bmp.top_down ? row : bmp.height - 1 - row;
        if (!decode_row(data + bmp.pixel_offset + row * stride, bmp, &image.argb[size_t(y) * bmp.width]))
            return Decode_Result::invalid_data;
    }
    return Decode_Result::ok;
}

// Runs of one index, escapes for end of line / end of bitmap / delta, and absolute runs padded
// to 16 bits. Rows count from the bottom; texels a delta skips keep palette entry 0. Tools encode
// rows up to their padded length, so texels past the width (after a run or a delta) are dropped.
Decode_Result decode_rle(const uint8_t* data, size_t size, const Bmp_Layout& bmp, Decoded_Image& image)
{
    const bool four = bmp.compression == BI_RLE4;
    const uint32_t width = bmp.width;
    const uint32_t height = bmp.height;
    allocate_pixels(image, width, height);
    // Filled with palette entry 0 first, so texels that deltas and line ends skip keep it.
    std::fill(image.argb.begin(), image.argb.end(), bmp.palette[0]);
    uint32_t x = 0;
    uint32_t y = 0;
    // Stores the first texels of a run of `count` that fit the row; index_at(i) is the i-th index.
    auto put_run = [&](uint32_t count, auto index_at) {
        // A run after the last row fails the decode. Then `kept` clips it to the room left in the
        // row, since x never passes width.
        if (y >= height)
            return false;
        const uint32_t kept = std::min(count, width - x);
        uint32_t* row = &image.argb[size_t(height - 1 - y) * width + x];
        for (uint32_t i = 0; i < kept; ++i) {
            const uint32_t index = index_at(i);
            if (index >= bmp.palette_size)
                return false;
            row[i] = bmp.palette[index];
        }
        x += kept;
        return true;
    };
    size_t pos = bmp.pixel_offset;
    // Data that ends without an end-of-bitmap escape still returns ok with what was drawn.
    while (size - pos >= 2) {
        const uint32_t count = data[pos];
        const uint32_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // RLE4 runs alternate the high and low nibble: count 3 of 0x3A gives 3, A, 3.
            if (!put_run(count, [&](uint32_t i) { return four ? (i & 1 ? value & 15 : value >> 4) : value; }))
                return Decode_Result::invalid_data;
        } else if (value == 0) {
            x = 0;
            // Clamped so that a run after the last line fails in put_run.
            y = std::min(y + 1, height);
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (size - pos < 2)
                return Decode_Result::invalid_data;
            // A delta moves right and up by its two bytes, clamped to the image.
            x = std::min(x + data[pos], width);
            y = std::min(y + data[pos + 1], height);
            pos += 2;
        } else {
            // An absolute run of `value` indices, two per byte in RLE4: 5 indices take 3 bytes,
            // padded to 4.
            const size_t bytes = four ? (value + 1) / 2 : value;
            const uint8_t* src = data + pos;
            if (size - pos < bytes
                || !put_run(value, [&](uint32_t i) { return four ? (src[i / 2] >> (i & 1 ? 0 : 4)) & 15 : src[i]; }))
                return Decode_Result::invalid_data;
            // Clamped to size, since the pad byte may lie past the end, and the loop then stops.
            pos = std::min(size, pos + bytes + (bytes & 1));
        }
    }
    return Decode_Result::ok;
}

}

Decode_Result decode_bmp(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image)
{
    Bmp_Layout bmp;
    const Decode_Result layout = read_layout(data, size, max_dimension, bmp);
    if (layout != Decode_Result::ok)
        return layout;
    const bool rle = bmp.compression == BI_RLE8 || bmp.compression == BI_RLE4;
    const Decode_Result result = rle ? decode_rle(data, size, bmp, image) : decode_uncompressed(data, size, bmp, image);
    // Reported as D3DX does: 24-bit files as R8G8B8, files with an alpha mask as A8R8G8B8, others X8R8G8B8.
    image.has_alpha = bmp.masks[3] != 0;
    // Set whatever the decode returned.
    image.source_format = image.has_alpha ? FORMAT_A8R8G8B8 : bmp.bits == 24 ? FORMAT_R8G8B8 : FORMAT_X8R8G8B8;
    image.mip_levels = 1;
    return result;
}

}
