/*
 * Tests decode_image across BMP, TGA, DDS, PNG and JPEG input. BMP, TGA and DDS files are
 * assembled byte by byte from small spec structs, while PNG and JPEG files come from libpng and
 * libjpeg. Each decode is compared on ARGB texels (top row first), source format, alpha flag, file
 * format and mip count. Failure cases patch one field of a good file and require the expected
 * Decode_Result, with the output struct untouched. The closing tests cut every file at every
 * length, probe the dimension cap at its boundary and pass calls without data.
 */
#include "d3dx9/image_codec.h"
#include "temp_file.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace kavo_platform::image {

// Indexes the names by the enum's integer value, so their order must follow Decode_Result's
// enumerators; gtest then prints results by name.
std::ostream& operator<<(std::ostream& out, Decode_Result result)
{
    static const char* const names[] = {"ok", "invalid_data", "too_large", "out_of_memory"};
    return out << names[static_cast<int>(result)];
}

namespace {

using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;

// Colours are 0xAARRGGBB, the layout the tests expect in Decoded_Image::argb.
constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t GREEN = 0xFF00FF00;
constexpr uint32_t BLUE = 0xFF0000FF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t BLACK = 0xFF000000;

void put_u16(Bytes& bytes, size_t at, uint32_t value)
{
    // Little-endian, as BMP, TGA and DDS store numbers: 0x1234 becomes 34 12.
    bytes[at] = value & 0xFF;
    bytes[at + 1] = value >> 8 & 0xFF;
}

void put_u32(Bytes& bytes, size_t at, uint32_t value)
{
    // Low half first, so 0x11223344 becomes 44 33 22 11.
    put_u16(bytes, at, value & 0xFFFF);
    put_u16(bytes, at + 2, value >> 16);
}

void append(Bytes& bytes, const Bytes& more)
{
    // Not vector::insert: GCC 12 at -O3 reports a false array-bounds overflow inside it.
    const size_t old_size = bytes.size();
    bytes.resize(old_size + more.size());
    std::copy(more.begin(), more.end(), bytes.begin() + old_size);
}

Bytes u16s(std::initializer_list<uint32_t> values)
{
    Bytes bytes;
    for (uint32_t v : values) {
        // Each value becomes two little-endian bytes, as 16-bit texels are stored.
        bytes.push_back(v & 0xFF);
        bytes.push_back(v >> 8 & 0xFF);
    }
    return bytes;
}

Bytes u32s(std::initializer_list<uint32_t> values)
{
    Bytes bytes(values.size() * 4);
    size_t at = 0;
    for (uint32_t v : values)
        put_u32(bytes, (at++) * 4, v);
    return bytes;
}

// B, G, R bytes of each 0xRRGGBB value.
Bytes bgr(std::initializer_list<uint32_t> colours)
{
    Bytes bytes;
    for (uint32_t c : colours)
        bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    return bytes;
}

// Concatenates file rows, each padded to 4 bytes as BMP stores them.
Bytes bmp_rows(std::initializer_list<Bytes> rows)
{
    // Each row is padded with (4 - size mod 4) mod 4 zero bytes: a 9-byte row of three 24-bit
    // texels gets 3, and the outer mod keeps an 8-byte row from gaining 4.
    Bytes bytes;
    for (const Bytes& row : rows) {
        append(bytes, row);
        bytes.resize(bytes.size() + (4 - row.size() % 4) % 4, 0);
    }
    return bytes;
}

Decode_Result decode(const Bytes& file, Decoded_Image* image, uint32_t max_dimension = MAX_IMAGE_DIMENSION)
{
    return decode_image(file.data(), file.size(), image, max_dimension);
}

Decode_Result decode(const Bytes& file, uint32_t max_dimension = MAX_IMAGE_DIMENSION)
{
    // For tests that need only the result code.
    Decoded_Image image;
    return decode(file, &image, max_dimension);
}

// ---- BMP ------------------------------------------------------------------------------------

struct Bmp_Spec {
    // Spec literals below fill the fields by position, so their order matters. colours_used of 0
    // writes the palette's length as the colour count; core selects the 12-byte header with 16-bit
    // sizes and 3-byte palette entries.
    int32_t width;
    int32_t height;
    uint16_t bits;
    uint32_t compression;
    Bytes pixels;
    std::vector<uint32_t> palette = {};
    // Three masks follow a 40-byte header; four go inside a 56-byte one.
    std::vector<uint32_t> masks = {};
    uint32_t colours_used = 0;
    bool core = false;
};

Bytes bmp_file(const Bmp_Spec& spec)
{
    // 12 bytes for the core header, 56 when four masks are given, else 40; the 14-byte file header
    // comes first.
    const uint32_t header_size = spec.core ? 12 : spec.masks.size() == 4 ? 56 : 40;
    Bytes file(14 + header_size, 0);
    file[0] = 'B';
    file[1] = 'M';
    put_u32(file, 14, header_size);
    if (spec.core) {
        // The core header holds 16-bit width and height at 18 and 20, one plane, then the bit
        // count.
        put_u16(file, 18, spec.width);
        put_u16(file, 20, spec.height);
        put_u16(file, 22, 1);
        put_u16(file, 24, spec.bits);
    } else {
        put_u32(file, 18, spec.width);
        put_u32(file, 22, spec.height);
        put_u16(file, 26, 1);
        put_u16(file, 28, spec.bits);
        put_u32(file, 30, spec.compression);
        // Offset 46 is the colour count that the palette failure cases later patch.
        put_u32(file, 46, spec.colours_used ? spec.colours_used : spec.palette.size());
        // Inside a 56-byte header the four masks sit from 54 on; with a 40-byte one they follow
        // the header.
        for (size_t i = 0; i < spec.masks.size(); ++i) {
            if (header_size == 56)
                put_u32(file, 54 + 4 * i, spec.masks[i]);
            else
                append(file, u32s({spec.masks[i]}));
        }
    }
    // Palette entries are B, G, R plus a zero byte, or only B, G, R after a core header.
    for (uint32_t colour : spec.palette) {
        append(file, bgr({colour}));
        if (!spec.core)
            file.push_back(0);
    }
    // The pixel offset at 10 is written once header, masks and palette are in place, so it points
    // at the first pixel byte; the file size at 2 is written last.
    put_u32(file, 10, file.size());
    append(file, spec.pixels);
    put_u32(file, 2, file.size());
    return file;
}

struct Decode_Case {
    const char* name;
    Bytes file;
    Pixels expected;
    uint32_t source_format;
    bool has_alpha;
    File_Format file_format;
};

void expect_decodes(const Decode_Case& c)
{
    SCOPED_TRACE(c.name);
    Decoded_Image image;
    ASSERT_EQ(decode(c.file, &image), Decode_Result::ok);
    // Only the texel count is checked against expected, not width and height apart; every decode
    // here reports one mip level.
    EXPECT_EQ(image.width * image.height, c.expected.size());
    EXPECT_EQ(image.argb, c.expected);
    EXPECT_EQ(image.source_format, c.source_format);
    EXPECT_EQ(image.has_alpha, c.has_alpha);
    EXPECT_EQ(image.file_format, c.file_format);
    EXPECT_EQ(image.mip_levels, 1u);
}

// A positive height means bottom-up: the first stored row (blue, green, red) is the bottom row, so
// the decoded top row is white, black, 0x123456.
const Bmp_Spec BMP_24 = {3, 2, 24, 0, bmp_rows({bgr({0x0000FF, 0x00FF00, 0xFF0000}), bgr({0xFFFFFF, 0, 0x123456})})};
// Palette index 0 is black, 1 red, 2 green; the stored rows {1, 2} then {0, 2} decode top first as
// black, green, red, green.
const Bmp_Spec BMP_8 = {2, 2, 8, 0, bmp_rows({{1, 2}, {0, 2}}), {0x000000, 0xFF0000, 0x00FF00}};

Bytes rle8_file(const Bytes& codes, int32_t width = 4, int32_t height = 3)
{
    // Compression 1 is RLE8, here over a four-entry palette: black, red, green, blue.
    return bmp_file({width, height, 8, 1, codes, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}});
}

// Bottom row: a run; middle: an absolute run then a run; top: a delta skipping two texels, then a run.
const Bytes RLE8_CODES = {4, 1, 0, 0, 0, 3, 2, 3, 2, 0, 1, 1, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1};

TEST(Image_Codec_Bmp, decodes_every_supported_layout)
{
    // A negative height stores the rows top first, so the same bytes decode in stored order.
    Bmp_Spec top_down = BMP_24;
    top_down.height = -2;
    const Bytes bgra = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    // A run of three alternating nibbles 1, 2, 1 (red, green, red), then an absolute run of the
    // three nibbles 2, 1, 2 in two bytes, then 0, 1 ends the bitmap.
    const Bytes rle4_codes = {3, 0x12, 0, 3, 0x21, 0x20, 0, 1};
    // Tracing RLE8_CODES on 4x3: the bottom row's 4, 1 is four reds and 0, 0 ends the line. The
    // middle row's 0, 3 is an absolute run 2, 3, 2 plus one pad byte for an even length, then 1, 1
    // adds one red. On the top row, 0, 2, 2, 0 moves right two texels, which stay black, 2, 3
    // writes two blues and 0, 1 ends the bitmap. The 5-5-5 case shows 5-bit 31 becoming 255 and 1
    // becoming 8.
    const Decode_Case cases[] = {
        {"24-bit bottom-up, padded rows", bmp_file(BMP_24),
         {WHITE, BLACK, 0xFF123456, BLUE, GREEN, RED}, FORMAT_R8G8B8, false, File_Format::bmp},
        {"24-bit top-down", bmp_file(top_down),
         {BLUE, GREEN, RED, WHITE, BLACK, 0xFF123456}, FORMAT_R8G8B8, false, File_Format::bmp},
        {"32-bit BI_RGB ignores the fourth byte", bmp_file({2, 1, 32, 0, bgra}),
         {0xFF302010, 0xFF706050}, FORMAT_X8R8G8B8, false, File_Format::bmp},
        {"32-bit bitfields with alpha mask", bmp_file({2, 1, 32, 3, bgra, {}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}),
         {0x40302010, 0x80706050}, FORMAT_A8R8G8B8, true, File_Format::bmp},
        {"32-bit bitfields in RGB order",
         bmp_file({1, 1, 32, 3, {0x10, 0x20, 0x30, 0x40}, {}, {0xFF, 0xFF00, 0xFF0000}}), {0xFF102030},
         FORMAT_X8R8G8B8, false, File_Format::bmp},
        {"16-bit 5-5-5", bmp_file({3, 1, 16, 0, bmp_rows({u16s({0x7C00, 0x03E0, 0x0001})})}),
         {RED, GREEN, 0xFF000008}, FORMAT_X8R8G8B8, false, File_Format::bmp},
        {"16-bit 5-6-5 bitfields", bmp_file({2, 1, 16, 3, u16s({0xF800, 0x07E0}), {}, {0xF800, 0x07E0, 0x001F}}),
         {RED, GREEN}, FORMAT_X8R8G8B8, false, File_Format::bmp},
        {"8-bit palette of three", bmp_file(BMP_8), {BLACK, GREEN, RED, GREEN}, FORMAT_X8R8G8B8, false,
         File_Format::bmp},
        {"4-bit", bmp_file({3, 1, 4, 0, bmp_rows({{0x10, 0x10}}), {0x000000, 0xFF0000}}), {RED, BLACK, RED},
         FORMAT_X8R8G8B8, false, File_Format::bmp},
        {"1-bit", bmp_file({9, 1, 1, 0, bmp_rows({{0xAA, 0x80}}), {0x000000, 0xFFFFFF}}),
         {WHITE, BLACK, WHITE, BLACK, WHITE, BLACK, WHITE, BLACK, WHITE}, FORMAT_X8R8G8B8, false, File_Format::bmp},
        {"RLE8 runs, absolute, delta", rle8_file(RLE8_CODES),
         {BLACK, BLACK, BLUE, BLUE, GREEN, BLUE, GREEN, RED, RED, RED, RED, RED}, FORMAT_X8R8G8B8, false,
         File_Format::bmp},
        {"RLE4 run and absolute", bmp_file({6, 1, 4, 2, rle4_codes, {0x000000, 0xFF0000, 0x00FF00}}),
         {RED, GREEN, RED, GREEN, RED, GREEN}, FORMAT_X8R8G8B8, false, File_Format::bmp},
        {"12-byte core header, 3-byte palette",
         bmp_file({2, 1, 1, 0, bmp_rows({{0x40}}), {0xFF0000, 0x0000FF}, {}, 0, true}), {RED, BLUE},
         FORMAT_X8R8G8B8, false, File_Format::bmp},
    };
    for (const Decode_Case& c : cases)
        expect_decodes(c);
}

struct Failure_Case {
    const char* name;
    Bytes file;
    Decode_Result expected;
};

void expect_fails(const Failure_Case& c)
{
    SCOPED_TRACE(c.name);
    Decoded_Image image;
    // width is preset to a value no case produces, so any write by a failing decode shows.
    image.width = 77;
    EXPECT_EQ(decode(c.file, &image), c.expected);
    EXPECT_EQ(image.width, 77u) << "the output is left alone on failure";
}

Bytes patched(Bytes bytes, size_t at, std::initializer_list<uint8_t> values)
{
    // Overwrites in place and never grows the file, so at plus the value count must lie inside it.
    std::copy(values.begin(), values.end(), bytes.begin() + at);
    return bytes;
}

Bytes patched_u32(Bytes bytes, size_t at, uint32_t value)
{
    put_u32(bytes, at, value);
    return bytes;
}

Bytes without_last(Bytes bytes, size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

TEST(Image_Codec_Bmp, rejects_malformed_files)
{
    const Bytes good = bmp_file(BMP_24);
    // RLE with a negative (top-down) height is refused, though the same codes decode bottom-up.
    Bmp_Spec rle_top_down{4, -3, 8, 1, RLE8_CODES, {0, 0xFF0000, 0x00FF00, 0x0000FF}};
    // Offsets follow bmp_file: 10 pixel offset, 14 header size, 18 width, 22 height, 28 bit count,
    // 30 compression, 46 colour count. Height 3 on BMP_24 needs three 12-byte rows, but only two
    // are stored. The mask case cuts the 12 mask bytes of a file with no pixels. The RLE8 cases
    // run index 4 past a four-entry palette, or end inside an absolute run or delta. Others move
    // above the top row with three line ends, a 255-row delta or a 3-row delta, then write; a move
    // out with no later write is accepted in the next test.
    const Failure_Case cases[] = {
        {"info header of 20 bytes", patched_u32(good, 14, 20), Decode_Result::invalid_data},
        {"info header past the end", patched_u32(good, 14, 4000), Decode_Result::invalid_data},
        {"pixel offset past the end", patched_u32(good, 10, good.size()), Decode_Result::invalid_data},
        {"2 bits per pixel", patched(good, 28, {2}), Decode_Result::invalid_data},
        {"JPEG compression", patched(good, 30, {4}), Decode_Result::invalid_data},
        {"RLE8 at 24 bits", patched(good, 30, {1}), Decode_Result::invalid_data},
        {"RLE top-down", bmp_file(rle_top_down), Decode_Result::invalid_data},
        {"width 0", patched_u32(good, 18, 0), Decode_Result::invalid_data},
        {"negative width", patched_u32(good, 18, 0xFFFFFFFF), Decode_Result::invalid_data},
        {"height 0", patched_u32(good, 22, 0), Decode_Result::invalid_data},
        {"huge width", patched_u32(good, 18, 100000), Decode_Result::too_large},
        {"height INT32_MIN", patched_u32(good, 22, 0x80000000), Decode_Result::too_large},
        {"rows lie about the data", patched_u32(good, 22, 3), Decode_Result::invalid_data},
        {"palette larger than 2^bits", patched_u32(bmp_file(BMP_8), 46, 257), Decode_Result::invalid_data},
        {"palette past the end", patched_u32(bmp_file(BMP_8), 46, 256), Decode_Result::invalid_data},
        {"index past the palette", bmp_file({2, 1, 8, 0, bmp_rows({{0, 3}}), {0, 0xFF, 0xFF00}}),
         Decode_Result::invalid_data},
        {"bitfield masks missing", without_last(bmp_file({1, 1, 32, 3, {}, {}, {0xFF, 0xFF00, 0xFF0000}}), 12),
         Decode_Result::invalid_data},
        {"RLE8 index past the palette", rle8_file({1, 4}), Decode_Result::invalid_data},
        {"RLE8 absolute run past the data", rle8_file({0, 4, 1, 1}), Decode_Result::invalid_data},
        {"RLE8 delta cut short", rle8_file({0, 2, 1}), Decode_Result::invalid_data},
        {"RLE8 run above the top row", rle8_file({0, 0, 0, 0, 0, 0, 1, 1}), Decode_Result::invalid_data},
        {"RLE8 delta above the top row, then a run", rle8_file({0, 2, 255, 255, 1, 1}), Decode_Result::invalid_data},
        {"RLE8 absolute run above the top row", rle8_file({0, 2, 0, 3, 0, 3, 1, 1, 1, 0}),
         Decode_Result::invalid_data},
        {"RLE4 index past the palette", bmp_file({2, 1, 4, 2, {2, 0x13}, {0, 0xFF, 0xFF00}}),
         Decode_Result::invalid_data},
    };
    for (const Failure_Case& c : cases)
        expect_fails(c);
}

// Tools encode each row up to its 4-byte boundary: what passes the width is dropped, wherever the
// row sits in memory (the bottom row is the last one, the top row is followed by the next).
TEST(Image_Codec_Bmp, run_length_rows_drop_texels_past_the_width)
{
    // One palette for every case: black, red, green, blue.
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    auto rle = [&](int32_t width, int32_t height, uint32_t compression, const Bytes& codes) {
        // Compression 1 is RLE8 at 8 bits; anything else here is RLE4 at 4 bits.
        return bmp_file({width, height, uint16_t(compression == 1 ? 8 : 4), compression, codes, palette});
    };
    // Each padded row of a 3-wide image against the same image with rows trimmed to 3.
    const Bytes rle8_padded = {0, 4, 2, 3, 1, 0, 0, 0, 4, 1, 0, 1};
    // Padded bottom row: absolute 2, 3, 1, 0 writes green, blue, red and drops the 0; the top
    // row's run of four reds keeps three. The trimmed codes use an absolute run of three plus a
    // pad byte, then a run of three, for the same image.
    const Bytes rle8_trimmed = {0, 3, 2, 3, 1, 0, 0, 0, 3, 1, 0, 1};
    // RLE4 padded: a run of four nibbles 1, 2, 1, 2 keeps red, green, red; the absolute nibbles 3,
    // 2, 1, 0 keep blue, green, red.
    const Bytes rle4_padded = {4, 0x12, 0, 0, 0, 4, 0x32, 0x10, 0, 1};
    const Bytes rle4_trimmed = {3, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1};
    Bytes far_runs;
    // Sixty-four runs of 255 greens put 16320 texels into a 1-wide bottom row, and only the first
    // is kept.
    for (int i = 0; i < 64; ++i)
        append(far_runs, {255, 2});
    // An absolute run of 255 indices takes 256 bytes, the last a pad byte for an even length. A
    // line end follows, then one run of 255 reds whose first fills the top row, then the end of
    // the bitmap.
    append(far_runs, {0, 255});
    far_runs.resize(far_runs.size() + 256, 3);
    append(far_runs, {0, 0, 255, 1, 0, 1});
    // In the delta case, 0, 2, 9, 0 moves nine texels right, past the 2-wide row, so the two reds
    // after it are dropped and the bottom row stays black; the top row gets one green. In the last
    // case the delta moves 255 rows above a 1-row image with nothing written after it, so the
    // decode still succeeds.
    const Decode_Case cases[] = {
        {"RLE8 padded rows", rle(3, 2, 1, rle8_padded), {RED, RED, RED, GREEN, BLUE, RED}, FORMAT_X8R8G8B8, false,
         File_Format::bmp},
        {"RLE8 trimmed rows", rle(3, 2, 1, rle8_trimmed), {RED, RED, RED, GREEN, BLUE, RED}, FORMAT_X8R8G8B8, false,
         File_Format::bmp},
        {"RLE4 padded rows", rle(3, 2, 2, rle4_padded), {BLUE, GREEN, RED, RED, GREEN, RED}, FORMAT_X8R8G8B8,
         false, File_Format::bmp},
        {"RLE4 trimmed rows", rle(3, 2, 2, rle4_trimmed), {BLUE, GREEN, RED, RED, GREEN, RED}, FORMAT_X8R8G8B8,
         false, File_Format::bmp},
        {"runs and an absolute run far past a 1-wide row", rle(1, 2, 1, far_runs), {RED, GREEN}, FORMAT_X8R8G8B8,
         false, File_Format::bmp},
        {"delta past the width drops the rest of the row", rle(2, 2, 1, {0, 2, 9, 0, 2, 1, 0, 0, 1, 2, 0, 1}),
         {GREEN, BLACK, BLACK, BLACK}, FORMAT_X8R8G8B8, false, File_Format::bmp},
        {"delta out of the top, no run after", rle(2, 1, 1, {1, 3, 0, 2, 0, 255, 0, 1}), {BLUE, BLACK},
         FORMAT_X8R8G8B8, false, File_Format::bmp},
    };
    for (const Decode_Case& c : cases)
        expect_decodes(c);
}

// ---- TGA ------------------------------------------------------------------------------------

struct Tga_Spec {
    // Spec literals fill these by position; a nonzero map_length makes tga_file set the colour map
    // type byte.
    uint8_t type;
    uint8_t depth;
    uint8_t descriptor;
    uint16_t width;
    uint16_t height;
    Bytes pixels;
    Bytes map = {};
    uint16_t map_first = 0;
    uint16_t map_length = 0;
    uint8_t map_depth = 0;
    uint8_t id_length = 0;
};

Bytes tga_file(const Tga_Spec& spec)
{
    // The 18-byte header holds the id length at 0, colour map type at 1 and image type at 2. The
    // map's first entry is at 3, its length at 5 and its entry depth at 7. Width is at 12, height
    // at 14, pixel depth at 16 and the descriptor at 17.
    Bytes file(18, 0);
    file[0] = spec.id_length;
    file[1] = spec.map_length ? 1 : 0;
    file[2] = spec.type;
    put_u16(file, 3, spec.map_first);
    put_u16(file, 5, spec.map_length);
    file[7] = spec.map_depth;
    put_u16(file, 12, spec.width);
    put_u16(file, 14, spec.height);
    file[16] = spec.depth;
    file[17] = spec.descriptor;
    // The id field, filled with 'i', sits between header and colour map, so a reader must skip
    // id_length bytes.
    file.resize(file.size() + spec.id_length, 'i');
    append(file, spec.map);
    append(file, spec.pixels);
    return file;
}

// Type 2 with descriptor 0 has a bottom-left origin: stored blue, green then red, white decode top
// first as red, white, blue, green.
const Tga_Spec TGA_24 = {2, 24, 0, 2, 2, bgr({0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF})};
// Type 1 with 8-bit indices into a two-entry, 24-bit map whose first entry is numbered 2, after a
// 3-byte id field: index 3 is green, index 2 red.
const Tga_Spec TGA_MAPPED = {1, 8, 0x20, 2, 1, {3, 2}, bgr({0xFF0000, 0x00FF00}), 2, 2, 24, 3};
// A run of four crossing into the second row, then two raw texels.
const Tga_Spec TGA_RLE = {10, 24, 0x20, 3, 2, {0x83, 0, 0, 0xFF, 0x01, 0xFF, 0, 0, 0, 0xFF, 0}};

TEST(Image_Codec_Tga, decodes_types_depths_and_origins)
{
    const Bytes bgra = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    // Descriptor 0x20 gives a top-left origin and 0x10 right-to-left; the low four bits count
    // alpha bits, eight in 0x28 and one in 0x21. With one alpha bit, 0xFC00 is opaque red and
    // 0x03E0 transparent green; at 15 bits the top bit of 0x8000 is ignored. In TGA_RLE, 0x83 is a
    // run of four reds and 0x01 two raw texels, blue then green.
    const Decode_Case cases[] = {
        {"24-bit, bottom-left origin", tga_file(TGA_24), {RED, WHITE, BLUE, GREEN}, FORMAT_R8G8B8, false,
         File_Format::tga},
        {"32-bit with 8 alpha bits, top-left", tga_file({2, 32, 0x28, 2, 1, bgra}), {0x40302010, 0x80706050},
         FORMAT_A8R8G8B8, true, File_Format::tga},
        {"32-bit without alpha bits", tga_file({2, 32, 0x20, 2, 1, bgra}), {0xFF302010, 0xFF706050},
         FORMAT_X8R8G8B8, false, File_Format::tga},
        {"16-bit with an alpha bit", tga_file({2, 16, 0x21, 2, 1, u16s({0xFC00, 0x03E0})}), {RED, 0x0000FF00},
         FORMAT_A8R8G8B8, true, File_Format::tga},
        {"15-bit ignores the top bit", tga_file({2, 15, 0x20, 2, 1, u16s({0x001F, 0x8000})}), {BLUE, BLACK},
         FORMAT_X8R8G8B8, false, File_Format::tga},
        {"8-bit grey", tga_file({3, 8, 0x20, 2, 1, {0x00, 0x80}}), {BLACK, 0xFF808080}, FORMAT_X8R8G8B8, false,
         File_Format::tga},
        {"colour-mapped, first entry 2, id field", tga_file(TGA_MAPPED), {GREEN, RED}, FORMAT_X8R8G8B8, false,
         File_Format::tga},
        {"RLE 24-bit, packet across rows", tga_file(TGA_RLE), {RED, RED, RED, RED, BLUE, GREEN}, FORMAT_R8G8B8,
         false, File_Format::tga},
        {"RLE grey", tga_file({11, 8, 0x20, 3, 1, {0x82, 0x40}}), {0xFF404040, 0xFF404040, 0xFF404040},
         FORMAT_X8R8G8B8, false, File_Format::tga},
        {"RLE colour-mapped, 32-bit map with alpha",
         tga_file({9, 8, 0x28, 2, 1, {0x81, 0}, {0, 0, 0xFF, 0x80}, 0, 1, 32}), {0x80FF0000, 0x80FF0000},
         FORMAT_A8R8G8B8, true, File_Format::tga},
        {"right-to-left", tga_file({2, 24, 0x30, 2, 1, bgr({0xFF0000, 0x0000FF})}), {BLUE, RED}, FORMAT_R8G8B8,
         false, File_Format::tga},
    };
    for (const Decode_Case& c : cases)
        expect_decodes(c);
}

TEST(Image_Codec_Tga, rejects_malformed_files)
{
    const Bytes good = tga_file(TGA_24);
    const Bytes mapped = tga_file(TGA_MAPPED);
    // Width 9000 is the little-endian bytes 0x28, 0x23 and is over the default cap. In the mapped
    // file, offset 18 + 3 + 6 skips header, id field and the two 3-byte map entries to reach the
    // first index. 4 lies past entries 2 and 3, and 1 lies before them. In the 2x1 RLE cases, 0x82
    // asks for a run of three and 0x02 for three raw texels.
    const Failure_Case cases[] = {
        {"colour map type 2", patched(good, 1, {2}), Decode_Result::invalid_data},
        {"image type 0", patched(good, 2, {0}), Decode_Result::invalid_data},
        {"image type 4", patched(good, 2, {4}), Decode_Result::invalid_data},
        {"8-bit true colour", patched(good, 16, {8}), Decode_Result::invalid_data},
        {"interleaved", patched(good, 17, {0x40}), Decode_Result::invalid_data},
        {"width 0", patched(good, 12, {0, 0}), Decode_Result::invalid_data},
        {"height 0", patched(good, 14, {0, 0}), Decode_Result::invalid_data},
        {"width 9000", patched(good, 12, {0x28, 0x23}), Decode_Result::too_large},
        {"colour-mapped without a map", patched(mapped, 1, {0}), Decode_Result::invalid_data},
        {"id field past the end", patched(good, 0, {200}), Decode_Result::invalid_data},
        {"colour map past the end", patched(mapped, 5, {0xE8, 0x03}), Decode_Result::invalid_data},
        {"index past the map", patched(mapped, 18 + 3 + 6, {4}), Decode_Result::invalid_data},
        {"index below the first entry", patched(mapped, 18 + 3 + 6, {1}), Decode_Result::invalid_data},
        {"RLE run past the last texel", tga_file({11, 8, 0x20, 2, 1, {0x82, 0x40}}), Decode_Result::invalid_data},
        {"RLE raw packet past the last texel", tga_file({11, 8, 0x20, 2, 1, {0x02, 1, 2, 3}}),
         Decode_Result::invalid_data},
        {"RLE index past the map", tga_file({9, 8, 0, 1, 1, {0x80, 1}, {0, 0, 0xFF}, 0, 1, 24}),
         Decode_Result::invalid_data},
    };
    for (const Failure_Case& c : cases)
        expect_fails(c);
}

// ---- DDS ------------------------------------------------------------------------------------

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
// DDSD_MIPMAPCOUNT goes into the header flags at offset 8; the others go into the pixel-format
// flags at 80.
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;

struct Dds_Spec {
    uint32_t width;
    uint32_t height;
    uint32_t pf_flags;
    uint32_t fourcc;
    uint32_t bits;
    std::array<uint32_t, 4> masks;
    Bytes data;
};

Bytes dds_file(const Dds_Spec& spec)
{
    // 128 bytes: the "DDS " magic, header size 124 at 4, header flags at 8, height at 12, width at
    // 16, pitch at 20 and mip count at 28. The pixel format follows: its size 32 at 76, flags at
    // 80, FourCC at 84, bit count at 88, four masks from 92, then caps at 108.
    Bytes file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    put_u32(file, 4, 124);
    put_u32(file, 8, 0x1007);
    put_u32(file, 12, spec.height);
    put_u32(file, 16, spec.width);
    put_u32(file, 76, 32);
    put_u32(file, 80, spec.pf_flags);
    put_u32(file, 84, spec.fourcc);
    put_u32(file, 88, spec.bits);
    for (size_t i = 0; i < 4; ++i)
        put_u32(file, 92 + 4 * i, spec.masks[i]);
    put_u32(file, 108, 0x1000);
    append(file, spec.data);
    return file;
}

Bytes dxt_file(uint32_t fourcc, uint32_t width, uint32_t height, const Bytes& blocks)
{
    // The FORMAT_DXT constant is written as the FourCC, with no bit count or masks.
    return dds_file({width, height, DDPF_FOURCC, fourcc, 0, {}, blocks});
}

Pixels repeated_rows(const Pixels& row, size_t rows)
{
    Pixels pixels;
    for (size_t i = 0; i < rows; ++i)
        pixels.insert(pixels.end(), row.begin(), row.end());
    return pixels;
}

Pixels with_alphas(uint32_t colour, const std::array<uint32_t, 16>& alphas)
{
    Pixels pixels;
    // Keeps the colour's RGB and replaces its alpha byte.
    for (uint32_t alpha : alphas)
        pixels.push_back((colour & 0xFFFFFF) | alpha << 24);
    return pixels;
}

// DXT5 block alpha half: endpoints, then sixteen 3-bit indices.
Bytes dxt5_alpha(uint8_t a0, uint8_t a1, const std::array<uint32_t, 16>& indices)
{
    // Index i takes bits 3i to 3i + 2 of a 48-bit value stored little-endian in six bytes.
    uint64_t bits = 0;
    for (size_t i = 0; i < 16; ++i)
        bits |= uint64_t(indices[i]) << (3 * i);
    Bytes bytes = {a0, a1};
    for (size_t i = 0; i < 6; ++i)
        bytes.push_back(bits >> (8 * i) & 0xFF);
    return bytes;
}

TEST(Image_Codec_Dds, decodes_stored_formats)
{
    const Bytes bgra = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    const uint32_t argb = DDPF_RGB | DDPF_ALPHAPIXELS;
    // Columns: white, black, two thirds, one third (four colours as c0 > c1).
    const Bytes four_colour = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    // Black, white, half, transparent black (three colours as c0 <= c1).
    const Bytes three_colour = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0xE4, 0xE4, 0xE4};
    // c0 is 0xF800 red and c1 0x001F blue; every index is 0, so every texel is red.
    const Bytes red_block = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    // DXT3 stores sixteen 4-bit alphas, low nibble first: 0x10 gives 0 then 1, up to 0xFE giving
    // 14 then 15. Each is scaled by 17 to give the ramp 0..255.
    Bytes dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    append(dxt3, red_block);
    Bytes dxt5 = dxt5_alpha(0, 255, {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0});
    // Black, white (c0 < c1), index 3 everywhere: (c0 + 2 c1) / 3 grey, never DXT1's transparent black.
    append(dxt5, {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const std::array<uint32_t, 16> ramp = {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255};
    // a0 = 0 is not above a1 = 255, so indices 2 to 5 interpolate four alphas (255 / 5 = 51 for
    // index 2), index 6 is 0 and index 7 is 255; the indices 0..7 then 7..0 give this order.
    const std::array<uint32_t, 16> six_alphas = {0, 255, 51, 102, 153, 204, 0, 255, 255, 0, 204, 153, 102, 51, 255, 0};
    // A8B8G8R8 masks put red in the low byte, so bytes 10 20 30 40 decode as 0x40102030. For
    // A1R5G5B5, 0x83E0 is opaque green and 0x7C00 transparent red. A4R4G4B4 repeats each nibble,
    // so 0xF840 becomes 0xFF884400. DXT1 reports alpha even for the four-colour block.
    const Decode_Case cases[] = {
        {"A8R8G8B8", dds_file({2, 1, argb, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, bgra}),
         {0x40302010, 0x80706050}, FORMAT_A8R8G8B8, true, File_Format::dds},
        {"X8R8G8B8", dds_file({2, 1, DDPF_RGB, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}, bgra}), {0xFF302010, 0xFF706050},
         FORMAT_X8R8G8B8, false, File_Format::dds},
        {"A8B8G8R8", dds_file({2, 1, argb, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, bgra}),
         {0x40102030, 0x80506070}, FORMAT_A8B8G8R8, true, File_Format::dds},
        {"X8B8G8R8", dds_file({2, 1, DDPF_RGB, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0}, bgra}), {0xFF102030, 0xFF506070},
         FORMAT_X8B8G8R8, false, File_Format::dds},
        {"R8G8B8, rows unpadded", dds_file({1, 2, DDPF_RGB, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}, bgr({0xFF0000, 0xFF})}),
         {RED, BLUE}, FORMAT_R8G8B8, false, File_Format::dds},
        {"R5G6B5", dds_file({2, 1, DDPF_RGB, 0, 16, {0xF800, 0x07E0, 0x001F, 0}, u16s({0xF800, 0x001F})}), {RED, BLUE},
         FORMAT_R5G6B5, false, File_Format::dds},
        {"A1R5G5B5", dds_file({2, 1, argb, 0, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, u16s({0x83E0, 0x7C00})}),
         {GREEN, 0x00FF0000}, FORMAT_A1R5G5B5, true, File_Format::dds},
        {"A4R4G4B4", dds_file({2, 1, argb, 0, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, u16s({0xF840, 0x0123})}),
         {0xFF884400, 0x00112233}, FORMAT_A4R4G4B4, true, File_Format::dds},
        {"L8", dds_file({2, 1, DDPF_LUMINANCE, 0, 8, {0xFF, 0, 0, 0}, {0x00, 0x80}}), {BLACK, 0xFF808080}, FORMAT_L8,
         false, File_Format::dds},
        {"DXT1 four colours", dxt_file(FORMAT_DXT1, 4, 4, four_colour),
         repeated_rows({WHITE, BLACK, 0xFFAAAAAA, 0xFF555555}, 4), FORMAT_DXT1, true, File_Format::dds},
        {"DXT1 three colours and transparent", dxt_file(FORMAT_DXT1, 4, 4, three_colour),
         repeated_rows({BLACK, WHITE, 0xFF808080, 0x00000000}, 4), FORMAT_DXT1, true, File_Format::dds},
        {"DXT3 explicit alpha", dxt_file(FORMAT_DXT3, 4, 4, dxt3), with_alphas(RED, ramp), FORMAT_DXT3, true,
         File_Format::dds},
        {"DXT5 six alphas plus 0 and 255", dxt_file(FORMAT_DXT5, 4, 4, dxt5), with_alphas(0xAAAAAA, six_alphas),
         FORMAT_DXT5, true, File_Format::dds},
    };
    for (const Decode_Case& c : cases)
        expect_decodes(c);
}

TEST(Image_Codec_Dds, interpolates_eight_alphas_when_the_first_endpoint_is_greater)
{
    // a0 = 255 above a1 = 0 selects eight alphas: index i from 2 to 7 weighs a0 by (8 - i) / 7.
    // Index 2 is 255 x 6 / 7, about 218.6, expected as 219, and index 7 is about 36.4, expected as
    // 36, so values round to nearest. The colour half is a red block.
    Bytes block = dxt5_alpha(255, 0, {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0});
    append(block, {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0});
    Decoded_Image image;
    ASSERT_EQ(decode(dxt_file(FORMAT_DXT5, 4, 4, block), &image), Decode_Result::ok);
    const uint32_t expected[] = {255, 0, 219, 182, 146, 109, 73, 36};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(image.argb[i] >> 24, expected[i]) << "index " << i;
}

TEST(Image_Codec_Dds, clips_edge_blocks_and_reports_the_mip_count)
{
    // 5x5 needs 2x2 blocks, each a solid colour (both endpoints equal, indices 0).
    Bytes blocks;
    // 5x5 needs two blocks each way; the four blocks in file order are red, green, blue, white,
    // top-left first.
    for (uint32_t colour565 : {0xF800u, 0x07E0u, 0x001Fu, 0xFFFFu})
        append(blocks, {uint8_t(colour565), uint8_t(colour565 >> 8), uint8_t(colour565), uint8_t(colour565 >> 8),
                        0, 0, 0, 0});
    Bytes file = dxt_file(FORMAT_DXT1, 5, 5, blocks);
    // ORing DDSD_MIPMAPCOUNT into the header flags makes the 3 written at offset 28 count.
    put_u32(file, 8, 0x1007 | DDSD_MIPMAPCOUNT);
    put_u32(file, 28, 3);
    Decoded_Image image;
    ASSERT_EQ(decode(file, &image), Decode_Result::ok);
    ASSERT_EQ(image.argb.size(), 25u);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            EXPECT_EQ(image.argb[y * 5 + x], (Pixels{RED, GREEN, BLUE, WHITE}[(y / 4) * 2 + x / 4])) << x << "," << y;
    EXPECT_EQ(image.mip_levels, 3u);

    put_u32(file, 8, 0x1007);
    ASSERT_EQ(decode(file, &image), Decode_Result::ok);
    EXPECT_EQ(image.mip_levels, 1u) << "the count counts only with DDSD_MIPMAPCOUNT";
}

TEST(Image_Codec_Dds, rejects_malformed_files)
{
    // 8x8 DXT1 is 2x2 blocks of 8 bytes, 32 in all; the ARGB file holds 2x2 texels of 4 bytes, 16
    // in all.
    const Bytes dxt1 = dxt_file(FORMAT_DXT1, 8, 8, Bytes(32, 0));
    const Bytes argb = dds_file({2, 2, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                                 Bytes(16, 0)});
    // Offset 87 is the FourCC's last character. Bit count 24 with these 32-bit masks is refused.
    // Cutting 8 bytes leaves three DXT1 blocks of four. Writing 4 as the pitch at 20 does not
    // excuse 12 bytes where 16 are needed. A height of 16 needs 64 block bytes where 32 exist.
    // Height 9000 and width 0xFFFFFFFF are both over the default cap.
    const Failure_Case cases[] = {
        {"header size 123", patched(dxt1, 4, {123}), Decode_Result::invalid_data},
        {"pixel format size 0", patched(dxt1, 76, {0}), Decode_Result::invalid_data},
        {"width 0", patched_u32(dxt1, 16, 0), Decode_Result::invalid_data},
        {"height 0", patched_u32(dxt1, 12, 0), Decode_Result::invalid_data},
        {"width 0xFFFFFFFF", patched_u32(dxt1, 16, 0xFFFFFFFF), Decode_Result::too_large},
        {"height 9000", patched_u32(dxt1, 12, 9000), Decode_Result::too_large},
        {"DXT2", patched(dxt1, 87, {'2'}), Decode_Result::invalid_data},
        {"no pixel format flags", patched(argb, 80, {0}), Decode_Result::invalid_data},
        {"B8G8R8A8 masks",
         dds_file({2, 2, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, Bytes(16, 0)}),
         Decode_Result::invalid_data},
        {"A8B8G8R8 masks at 24 bits", patched(argb, 88, {24}), Decode_Result::invalid_data},
        {"DXT1 blocks short of the size", without_last(dxt1, 8), Decode_Result::invalid_data},
        {"texels short despite a pitch", patched_u32(without_last(argb, 4), 20, 4), Decode_Result::invalid_data},
        {"size lying larger", patched_u32(dxt1, 12, 16), Decode_Result::invalid_data},
    };
    for (const Failure_Case& c : cases)
        expect_fails(c);
}

// ---- PNG ------------------------------------------------------------------------------------

struct Png_Spec {
    uint32_t width;
    uint32_t height;
    int colour_type;
    int bit_depth;
    std::vector<Bytes> rows;
    std::vector<png_color> palette = {};
    Bytes palette_alpha = {};
    // -1 means no grey tRNS key.
    int grey_key = -1;
    bool interlaced = false;
};

void append_png_bytes(png_structp png, png_bytep data, size_t length)
{
    // png_get_io_ptr returns the Bytes pointer given to png_set_write_fn, and each block libpng
    // writes is appended to it.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Holds nothing with a destructor, since libpng may longjmp out of it.
void write_png_fixture(png_structp png, png_infop info, const Png_Spec& spec, png_bytepp rows, Bytes* out)
{
    png_set_write_fn(png, out, append_png_bytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), spec.palette.size());
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(spec.grey_key);
    // A palette alpha table wins over a grey key, so at most one tRNS chunk is written.
    if (!spec.palette_alpha.empty())
        png_set_tRNS(png, info, spec.palette_alpha.data(), spec.palette_alpha.size(), nullptr);
    else if (spec.grey_key >= 0)
        png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
}

bool guarded_png_fixture(png_structp png, png_infop info, const Png_Spec& spec, png_bytepp rows, Bytes* out)
{
    // setjmp returns nonzero when libpng longjmps back on an error, which becomes false. It sits
    // apart from png_bytes so the jump never crosses that function's vectors.
    if (setjmp(png_jmpbuf(png)))
        return false;
    write_png_fixture(png, info, spec, rows, out);
    return true;
}

Bytes png_bytes(const Png_Spec& spec)
{
    Bytes out;
    std::vector<png_bytep> rows;
    for (const Bytes& row : spec.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    EXPECT_TRUE(guarded_png_fixture(png, info, spec, rows.data(), &out)) << "libpng could not write the fixture";
    // Runs whether or not the write succeeded, releasing both structs.
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // An unopened file yields an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string temp_path(const char* name)
{
    return unique_temp_path(name);
}

// The alphas 0xFF, 0x80, 0x00 and 0x7F, with one fully transparent zero texel, check that an alpha
// write keeps each exactly.
const Pixels SAMPLE = {0xFF102030, 0x80FFFFFF, 0x00000000, 0x7F123456, RED, GREEN};

TEST(Image_Codec_Png, written_files_decode_to_the_same_pixels)
{
    const std::string path = temp_path("kavo_codec_round_trip.png");
    // The final true writes alpha; the second call leaves the flag out and writes RGB.
    ASSERT_TRUE(write_png_file(path, SAMPLE.data(), 3, 2, true));
    Decoded_Image image;
    ASSERT_EQ(decode(read_file(path), &image), Decode_Result::ok);
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.argb, SAMPLE);
    EXPECT_TRUE(image.has_alpha);
    EXPECT_EQ(image.source_format, FORMAT_A8R8G8B8);
    EXPECT_EQ(image.file_format, File_Format::png);

    ASSERT_TRUE(write_png_file(path, SAMPLE.data(), 3, 2));
    ASSERT_EQ(decode(read_file(path), &image), Decode_Result::ok);
    Pixels opaque;
    for (uint32_t texel : SAMPLE)
        opaque.push_back(texel | 0xFF000000);
    EXPECT_EQ(image.argb, opaque) << "RGB files drop alpha and decode opaque";
    EXPECT_FALSE(image.has_alpha);
    EXPECT_EQ(image.source_format, FORMAT_X8R8G8B8);
    std::remove(path.c_str());
}

TEST(Image_Codec_Png, write_fails_cleanly)
{
    // An unwritable directory, zero width and null pixels each make write_png_file return false.
    EXPECT_FALSE(write_png_file(temp_path("no_such_dir/x.png"), SAMPLE.data(), 3, 2));
    EXPECT_FALSE(write_png_file(temp_path("kavo_codec_empty.png"), SAMPLE.data(), 0, 2));
    EXPECT_FALSE(write_png_file(temp_path("kavo_codec_null.png"), nullptr, 3, 2));
}

Png_Spec interlaced_gradient()
{
    Png_Spec spec{9, 9, PNG_COLOR_TYPE_RGB, 8, {}};
    for (uint32_t y = 0; y < 9; ++y) {
        Bytes row;
        for (uint32_t x = 0; x < 9; ++x)
            row.insert(row.end(), {uint8_t(x * 28), uint8_t(y * 28), uint8_t(x * y)});
        spec.rows.push_back(row);
    }
    spec.interlaced = true;
    return spec;
}

TEST(Image_Codec_Png, expands_palette_grey_transparency_and_depths)
{
    const std::vector<png_color> palette = {{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}};
    Pixels gradient;
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            gradient.push_back(0xFF000000 | x * 28 << 16 | y * 28 << 8 | x * y);
    // tRNS {255, 0} makes entry 1 transparent and leaves entry 2, which has no listed alpha,
    // opaque. 0x90 at 2 bits reads indices 2, 1, 0, and 0xA0 at 1 bit reads 1, 0, 1. The grey key
    // 0x80 makes only texels of that value transparent. The 16-bit channels 0x1234, 0x5678, 0x9ABC
    // keep their high bytes 0x12, 0x56, 0x9A.
    const Decode_Case cases[] = {
        {"8-bit palette with tRNS", png_bytes({3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}}, palette, {255, 0}}),
         {RED, 0x0000FF00, BLUE}, FORMAT_A8R8G8B8, true, File_Format::png},
        {"2-bit palette", png_bytes({3, 1, PNG_COLOR_TYPE_PALETTE, 2, {{0x90}}, palette}), {BLUE, GREEN, RED},
         FORMAT_X8R8G8B8, false, File_Format::png},
        {"1-bit grey", png_bytes({3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}}), {WHITE, BLACK, WHITE}, FORMAT_X8R8G8B8,
         false, File_Format::png},
        {"grey with alpha", png_bytes({2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0x80, 0xFF, 0x40, 0x00}}}),
         {0xFF808080, 0x00404040}, FORMAT_A8R8G8B8, true, File_Format::png},
        {"grey with a tRNS key", png_bytes({2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0x80, 0x40}}, {}, {}, 0x80}),
         {0x00808080, 0xFF404040}, FORMAT_A8R8G8B8, true, File_Format::png},
        {"16-bit RGB keeps the high bytes",
         png_bytes({1, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}}), {0xFF12569A},
         FORMAT_X8R8G8B8, false, File_Format::png},
        {"Adam7 interlaced", png_bytes(interlaced_gradient()), gradient, FORMAT_X8R8G8B8, false, File_Format::png},
    };
    for (const Decode_Case& c : cases)
        expect_decodes(c);
}

TEST(Image_Codec_Png, rejects_malformed_files)
{
    const Bytes good = png_bytes(interlaced_gradient());
    // Signature, then IHDR: length at 8, type at 12, width at 16, height at 20, CRC at 29.
    const size_t idat = 33;
    // 33 is the 8-byte signature plus the 25-byte IHDR chunk, so that patch hits the IDAT length.
    // The width and height patches leave the IHDR CRC as it was, yet width 9000 still gives
    // too_large. 0x80000000 is over the PNG size limit and gives invalid_data, not too_large.
    const Failure_Case cases[] = {
        {"width 9000", patched(good, 16, {0, 0, 0x23, 0x28}), Decode_Result::too_large},
        {"height 0", patched(good, 20, {0, 0, 0, 0}), Decode_Result::invalid_data},
        {"width past 2^31", patched(good, 16, {0x80, 0, 0, 0}), Decode_Result::invalid_data},
        {"IHDR CRC wrong", patched(good, 29, {0}), Decode_Result::invalid_data},
        {"first chunk not IHDR", patched(good, 12, {'I', 'D', 'A', 'T'}), Decode_Result::invalid_data},
        {"IDAT length lying", patched(good, idat, {0x7F, 0xFF, 0xFF, 0xF0}), Decode_Result::invalid_data},
    };
    for (const Failure_Case& c : cases)
        expect_fails(c);
}

// ---- JPEG -----------------------------------------------------------------------------------

// Solid top and bottom halves, each colour filling whole 8x8 blocks.
Bytes jpeg_bytes(uint32_t top, uint32_t bottom, bool grey = false)
{
    constexpr uint32_t size = 16;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // jpeg_mem_dest allocates the output buffer and sets its length when compression finishes.
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = size;
    info.image_height = size;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // No chroma subsampling, so that no colour bleeds across the halves.
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    while (info.next_scanline < size) {
        // The top colour fills scanlines 0 to 7, the bottom 8 to 15.
        const uint32_t colour = info.next_scanline < size / 2 ? top : bottom;
        row.clear();
        for (uint32_t x = 0; x < size; ++x) {
            if (grey)
                row.push_back(colour & 0xFF);
            else
                row.insert(row.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
        }
        JSAMPROW pointer = row.data();
        // One scanline per call; the row is rebuilt each time.
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + length);
    // The buffer from jpeg_mem_dest is released with free once its bytes are copied.
    std::free(buffer);
    return out;
}

void expect_near(uint32_t actual, uint32_t expected)
{
    // Alpha must match exactly; each colour channel may differ by 3 to allow for lossy coding.
    EXPECT_EQ(actual >> 24, expected >> 24);
    for (uint32_t shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int(actual >> shift & 255), int(expected >> shift & 255), 3) << std::hex << actual;
}

TEST(Image_Codec_Jpeg, decodes_colour_and_grey_top_down_without_alpha)
{
    struct Case {
        const char* name;
        Bytes file;
        uint32_t top;
        uint32_t bottom;
    };
    const Case cases[] = {
        {"colour", jpeg_bytes(0xFFFFFF, 0x3366CC), WHITE, 0xFF3366CC},
        {"grey", jpeg_bytes(0x80, 0x20, true), 0xFF808080, 0xFF202020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded_Image image;
        ASSERT_EQ(decode(c.file, &image), Decode_Result::ok);
        ASSERT_EQ(image.width, 16u);
        ASSERT_EQ(image.height, 16u);
        // Checks the first and last texel of each half: row 7, the top half's last, ends at 16 x 7
        // + 15, and row 8, the bottom half's first, starts at 16 x 8.
        expect_near(image.argb[0], c.top);
        expect_near(image.argb[16 * 7 + 15], c.top);
        expect_near(image.argb[16 * 8], c.bottom);
        expect_near(image.argb[16 * 16 - 1], c.bottom);
        EXPECT_FALSE(image.has_alpha);
        EXPECT_EQ(image.source_format, FORMAT_X8R8G8B8);
        EXPECT_EQ(image.file_format, File_Format::jpg);
    }
}

size_t find_marker(const Bytes& file, uint8_t marker)
{
    // Returns the offset of the first 0xFF followed by marker; a missing marker fails the test and
    // returns 0.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == marker)
            return i;
    ADD_FAILURE() << "marker missing";
    return 0;
}

TEST(Image_Codec_Jpeg, rejects_bad_dimensions_from_the_header)
{
    const Bytes good = jpeg_bytes(0, 0);
    // SOF0: marker, length, precision, then height and width, big-endian.
    const size_t sof = find_marker(good, 0xC0);
    // After the two marker bytes come two length bytes, a precision byte and two height bytes, so
    // the width starts at sof + 7; 0x2328 is 9000 big-endian.
    const Failure_Case cases[] = {
        {"width 9000", patched(good, sof + 7, {0x23, 0x28}), Decode_Result::too_large},
        {"width 0", patched(good, sof + 7, {0, 0}), Decode_Result::invalid_data},
    };
    for (const Failure_Case& c : cases)
        expect_fails(c);
}

// ---- all formats ----------------------------------------------------------------------------

struct Prefix_Case {
    const char* name;
    Bytes file;
    // Every prefix shorter than this must fail (the whole header, and all data a decoder needs).
    size_t needed;
};

TEST(Image_Codec, every_truncation_fails_cleanly)
{
    const Bytes png = png_bytes(interlaced_gradient());
    const Bytes jpeg = jpeg_bytes(0xFFFFFF, 0x3366CC);
    const Bytes bmp8 = bmp_file(BMP_8);
    const Bytes rle8 = rle8_file(RLE8_CODES);
    const Bytes dds = dxt_file(FORMAT_DXT1, 8, 8, Bytes(32, 0));
    // Byte 10 of a BMP is the low byte of the pixel offset, so rle8[10] + 1 covers headers,
    // palette and the first code byte. PNG's IEND chunk is 12 bytes with no data, so a file
    // missing only it still decodes.
    const Prefix_Case cases[] = {
        {"BMP 24-bit", bmp_file(BMP_24), bmp_file(BMP_24).size()},
        {"BMP 8-bit", bmp8, bmp8.size()},
        // Codes cut short end the image where they stop, as a missing end of bitmap does.
        {"BMP RLE8 up to its first code", rle8, size_t(rle8[10]) + 1},
        {"TGA 24-bit", tga_file(TGA_24), tga_file(TGA_24).size()},
        {"TGA colour-mapped", tga_file(TGA_MAPPED), tga_file(TGA_MAPPED).size()},
        {"TGA RLE", tga_file(TGA_RLE), tga_file(TGA_RLE).size()},
        {"DDS DXT1", dds, dds.size()},
        {"PNG up to IEND", png, png.size() - 12},
        // libjpeg reads a cut-off stream as ending there and tolerates odd spectral bytes in a
        // sequential scan header, so only its component table must be whole.
        {"JPEG up to the scan's components", jpeg, find_marker(jpeg, 0xDA) + 11},
    };
    for (const Prefix_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each whole file must decode before its prefixes are tried.
        ASSERT_EQ(decode(c.file), Decode_Result::ok);
        for (size_t length = 0; length < c.needed; ++length)
            EXPECT_NE(decode(Bytes(c.file.begin(), c.file.begin() + length)), Decode_Result::ok) << length;
        // Longer prefixes may succeed or fail; the only requirement is that decoding them returns.
        for (size_t length = c.needed; length < c.file.size(); ++length)
            decode(Bytes(c.file.begin(), c.file.begin() + length));
    }
}

TEST(Image_Codec, caps_dimensions_before_decoding)
{
    // One file per format; the DXT1 one is 4x3 in a single 8-byte block.
    const Bytes files[] = {bmp_file(BMP_24), tga_file(TGA_24), dxt_file(FORMAT_DXT1, 4, 3, Bytes(8, 0)),
                           png_bytes(interlaced_gradient()), jpeg_bytes(0, 0)};
    for (const Bytes& file : files) {
        Decoded_Image image;
        ASSERT_EQ(decode(file, &image), Decode_Result::ok);
        // The cap is inclusive: a limit equal to the larger side decodes, and one less gives
        // too_large.
        const uint32_t larger = std::max(image.width, image.height);
        EXPECT_EQ(decode(file, larger), Decode_Result::ok);
        EXPECT_EQ(decode(file, larger - 1), Decode_Result::too_large) << int(image.file_format);
    }
}

TEST(Image_Codec, rejects_calls_without_data)
{
    Decoded_Image image;
    const uint8_t byte = 0;
    // Null data, zero size and a null output each give invalid_data.
    EXPECT_EQ(decode_image(nullptr, 10, &image), Decode_Result::invalid_data);
    EXPECT_EQ(decode_image(&byte, 0, &image), Decode_Result::invalid_data);
    EXPECT_EQ(decode_image(&byte, 1, nullptr), Decode_Result::invalid_data);
    // Each buffer starts like one format's signature but holds nothing more, too short to be a
    // file of that format.
    const Bytes short_magics[] = {{'B', 'M'}, {0xFF, 0xD8, 0xFF}, {'D', 'D', 'S', ' '}, {0x89, 'P', 'N', 'G'}};
    for (const Bytes& file : short_magics)
        EXPECT_EQ(decode(file), Decode_Result::invalid_data);
}

}

}
