/*
 * Decodes TGA images. TGA has no magic number, so read_layout's header checks are what tell a TGA
 * from any other file. read_layout fills a Tga_Layout with the header fields and the byte offsets
 * of the colour map and texel data. Texel_Reader turns each stored texel or colour-map index into
 * A8R8G8B8, decode_raw or decode_rle walks the texel data in file order, and orient then flips
 * rows and columns as the descriptor says.
 */
#include "d3dx9/codec_detail.h"

#include <algorithm>
#include <vector>

namespace kavo_platform::image::detail {

namespace {

constexpr size_t HEADER_SIZE = 18;
constexpr uint32_t COLOUR_MAPPED = 1;
constexpr uint32_t TRUE_COLOUR = 2;
constexpr uint32_t GREY = 3;
constexpr uint32_t RLE_FLAG = 8;
constexpr uint8_t ATTRIBUTE_BITS = 0x0F;
constexpr uint8_t RIGHT_TO_LEFT = 0x10;
constexpr uint8_t TOP_TO_BOTTOM = 0x20;
constexpr uint8_t INTERLEAVE_BITS = 0xC0;

// Header fields after validation; map_offset and data_offset are byte offsets into the file, both
// checked by read_layout to lie within it.
struct Tga_Layout {
    uint32_t kind = 0;
    bool rle = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t pixel_bytes = 0;
    uint8_t descriptor = 0;
    uint32_t map_first = 0;
    uint32_t map_length = 0;
    uint32_t map_depth = 0;
    size_t map_offset = 0;
    size_t data_offset = 0;
};

bool true_colour_depth(uint32_t depth)
{
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// Whether texels of this depth carry alpha: the descriptor's attribute bits say so, and 15-bit
// or 24-bit texels have no room for it.
bool depth_has_alpha(uint32_t depth, uint8_t descriptor)
{
    return (depth == 16 || depth == 32) && (descriptor & ATTRIBUTE_BITS) != 0;
}

// Converts one stored texel of 1 to 4 bytes, laid out B, G, R and then A. Two-byte texels are
// 1-5-5-5: with alpha, bit 15 picks 255 or 0, and without alpha the texel is opaque. For example,
// 0x7FFF expands each channel from 31 to 255.
uint32_t texel(const uint8_t* p, uint32_t bytes, bool alpha)
{
    switch (bytes) {
    case 1:
        return make_argb(255, p[0], p[0], p[0]);
    case 2: {
        const uint32_t v = read_u16(p);
        const uint32_t a = !alpha || (v & 0x8000) ? 255 : 0;
        return make_argb(a, expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31));
    }
    case 3:
        return make_argb(255, p[2], p[1], p[0]);
    default:
        return make_argb(alpha ? p[3] : 255, p[2], p[1], p[0]);
    }
}

// The header alone decides whether a file without magic is taken for a TGA.
Decode_Result read_layout(const uint8_t* data, size_t size, uint32_t max_dimension, Tga_Layout& tga)
{
    if (size < HEADER_SIZE)
        return Decode_Result::invalid_data;
    const uint32_t id_length = data[0];
    const uint32_t map_type = data[1];
    const uint32_t type = data[2];
    tga.kind = type & ~RLE_FLAG;
    tga.rle = (type & RLE_FLAG) != 0;
    tga.map_first = read_u16(data + 3);
    tga.map_length = read_u16(data + 5);
    tga.map_depth = data[7];
    tga.width = read_u16(data + 12);
    tga.height = read_u16(data + 14);
    tga.depth = data[16];
    tga.descriptor = data[17];
    // Rejects map types above 1, image types above 11 (true colour or grey with RLE) and any
    // interleaving. Kinds 0 and 4 through 7 fall through the switch below as implausible.
    if (map_type > 1 || type > (TRUE_COLOUR | GREY | RLE_FLAG) || (tga.descriptor & INTERLEAVE_BITS))
        return Decode_Result::invalid_data;
    bool plausible = false;
    switch (tga.kind) {
    case COLOUR_MAPPED:
        plausible = map_type == 1 && (tga.depth == 8 || tga.depth == 16) && tga.map_length > 0
                    && true_colour_depth(tga.map_depth);
        break;
    case TRUE_COLOUR:
        plausible = true_colour_depth(tga.depth);
        break;
    case GREY:
        plausible = tga.depth == 8;
        break;
    }
    if (!plausible)
        return Decode_Result::invalid_data;
    const Decode_Result dimensions = check_dimensions(tga.width, tga.height, max_dimension);
    if (dimensions != Decode_Result::ok)
        return dimensions;
    // Bytes per texel, rounded up, so 15 bits still take 2 bytes.
    tga.pixel_bytes = (tga.depth + 7) / 8;
    tga.map_offset = HEADER_SIZE + id_length;
    // Colour-map entries round up the same way; for example, 256 entries of 24 bits take 768
    // bytes. The checks compare against what remains, so the sums cannot wrap.
    const size_t map_bytes = map_type ? size_t(tga.map_length) * ((tga.map_depth + 7) / 8) : 0;
    if (tga.map_offset > size || map_bytes > size - tga.map_offset)
        return Decode_Result::invalid_data;
    tga.data_offset = tga.map_offset + map_bytes;
    return Decode_Result::ok;
}

// Turns file texels into A8R8G8B8, looking colour-mapped indices up in the map.
class Texel_Reader {
public:
    Texel_Reader(const uint8_t* data, const Tga_Layout& tga)
        : bytes_(tga.pixel_bytes), alpha_(depth_has_alpha(tga.depth, tga.descriptor))
    {
        if (tga.kind != COLOUR_MAPPED)
            return;
        // The whole map is converted once up front, so read only indexes it; each entry uses the
        // map's own depth to decide alpha.
        const uint32_t entry_bytes = (tga.map_depth + 7) / 8;
        const bool entry_alpha = depth_has_alpha(tga.map_depth, tga.descriptor);
        map_.resize(tga.map_length);
        for (uint32_t i = 0; i < tga.map_length; ++i)
            map_[i] = texel(data + tga.map_offset + size_t(i) * entry_bytes, entry_bytes, entry_alpha);
        map_first_ = tga.map_first;
    }

    bool read(const uint8_t* p, uint32_t* out) const
    {
        if (map_.empty()) {
            *out = texel(p, bytes_, alpha_);
            return true;
        }
        // Indices are stored relative to map_first. An index below it wraps to a huge unsigned
        // value and fails the size test like one past the end; for example, index 3 with map_first
        // 16.
        const uint32_t index = (bytes_ == 1 ? p[0] : read_u16(p)) - map_first_;
        if (index >= map_.size())
            return false;
        *out = map_[index];
        return true;
    }

    uint32_t bytes() const { return bytes_; }

private:
    uint32_t bytes_;
    bool alpha_;
    std::vector<uint32_t> map_;
    uint32_t map_first_ = 0;
};

bool decode_raw(const uint8_t* src, const Texel_Reader& reader, std::vector<uint32_t>& out)
{
    const uint32_t bytes = reader.bytes();
    // decode_tga has already checked that width * height texels of this size fit in the data.
    for (uint32_t& texel : out) {
        if (!reader.read(src, &texel))
            return false;
        src += bytes;
    }
    return true;
}

// Packets may run across rows but never past the last texel or the end of the file.
bool decode_rle(const uint8_t* src, size_t available, const Texel_Reader& reader, std::vector<uint32_t>& out)
{
    const uint32_t bytes = reader.bytes();
    const uint8_t* const end = src + available;
    size_t done = 0;
    while (done < out.size()) {
        if (src == end)
            return false;
        const uint32_t header = *src++;
        // The low 7 bits hold count - 1, so a packet covers 1 to 128 texels; the top bit marks a
        // run that shares one texel.
        const size_t count = (header & 0x7F) + 1;
        if (count > out.size() - done)
            return false;
        const size_t packet_bytes = header & 0x80 ? bytes : count * bytes;
        // A run stores one texel and a raw packet stores count texels; for example, a raw packet
        // of 3 24-bit texels needs 9 bytes after its header.
        if (size_t(end - src) < packet_bytes)
            return false;
        if (header & 0x80) {
            uint32_t value;
            if (!reader.read(src, &value))
                return false;
            std::fill_n(out.begin() + done, count, value);
        } else {
            for (size_t i = 0; i < count; ++i)
                if (!reader.read(src + i * bytes, &out[done + i]))
                    return false;
        }
        src += packet_bytes;
        done += count;
    }
    return true;
}

// Texels were stored in file order; put the first row at the top and the first column left.
void orient(const Tga_Layout& tga, std::vector<uint32_t>& argb)
{
    const size_t width = tga.width;
    // Rows are stored bottom-up unless the top-to-bottom bit is set; swapping rows from both ends
    // inward flips the image.
    if (!(tga.descriptor & TOP_TO_BOTTOM))
        for (size_t top = 0, bottom = tga.height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(argb.begin() + top * width, argb.begin() + (top + 1) * width,
                             argb.begin() + bottom * width);
    if (tga.descriptor & RIGHT_TO_LEFT)
        for (size_t row = 0; row < tga.height; ++row)
            std::reverse(argb.begin() + row * width, argb.begin() + (row + 1) * width);
}

}

Decode_Result decode_tga(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image)
{
    Tga_Layout tga;
    const Decode_Result layout = read_layout(data, size, max_dimension, tga);
    if (layout != Decode_Result::ok)
        return layout;
    const uint8_t* pixels = data + tga.data_offset;
    const size_t available = size - tga.data_offset;
    // Run-length data has no fixed size, so only raw data is checked here. For example, a 4x4
    // 24-bit image needs 48 bytes; with 47 left, 47 / 3 = 15, which is less than 16. Dividing
    // instead of multiplying avoids overflow.
    if (!tga.rle && size_t(tga.width) * tga.height > available / tga.pixel_bytes)
        return Decode_Result::invalid_data;
    const Texel_Reader reader(data, tga);
    allocate_pixels(image, tga.width, tga.height);
    if (!(tga.rle ? decode_rle(pixels, available, reader, image.argb) : decode_raw(pixels, reader, image.argb)))
        return Decode_Result::invalid_data;
    orient(tga, image.argb);
    // Reported as D3DX does: 24-bit true colour as R8G8B8, texels with alpha as A8R8G8B8, others X8R8G8B8.
    const uint32_t colour_depth = tga.kind == COLOUR_MAPPED ? tga.map_depth : tga.depth;
    image.has_alpha = depth_has_alpha(colour_depth, tga.descriptor);
    image.source_format = image.has_alpha                                  ? FORMAT_A8R8G8B8
                          : tga.kind == TRUE_COLOUR && tga.depth == 24 ? FORMAT_R8G8B8
                                                                        : FORMAT_X8R8G8B8;
    image.mip_levels = 1;
    return Decode_Result::ok;
}

}
