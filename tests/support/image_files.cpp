/*
 * Builds BMP files in memory for the image tests. One form is 24-bit and bottom-up with padded
 * rows; the other is 32-bit and top-down with bitfield masks that include alpha.
 */
#include "support/image_files.h"

#include <cstddef>

namespace kavo_test {

namespace {

// Overwrites bytes already allocated in out, least significant first. Writing three bytes of
// 0xRRGGBB stores BB GG RR, the blue-green-red order that BMP pixels use.
void put_le(std::vector<unsigned char>& out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}

std::vector<unsigned char> bmp_file(int width, int height, const std::vector<uint32_t>& rgb)
{
    const size_t header = 54;
    // Rows are padded to a multiple of four bytes: width 3 gives 9 bytes, which rounds up to 12.
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> file(header + stride * height);
    file[0] = 'B';
    file[1] = 'M';
    put_le(file, 2, uint32_t(file.size()), 4);
    put_le(file, 10, header, 4);
    put_le(file, 14, 40, 4);
    put_le(file, 18, width, 4);
    put_le(file, 22, height, 4);
    put_le(file, 26, 1, 2);
    put_le(file, 28, 24, 2);
    put_le(file, 34, uint32_t(stride * height), 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put_le(file, header + size_t(height - 1 - y) * stride + size_t(x) * 3, rgb[size_t(y) * width + x], 3);
    return file;
}

std::vector<unsigned char> bmp_file(int width, int height, uint32_t rgb)
{
    return bmp_file(width, height, std::vector<uint32_t>(size_t(width) * height, rgb));
}

std::vector<unsigned char> argb_bmp_file(int width, int height, const std::vector<uint32_t>& argb)
{
    const size_t header = 14 + 56;
    std::vector<unsigned char> file(header + argb.size() * 4);
    file[0] = 'B';
    file[1] = 'M';
    put_le(file, 2, uint32_t(file.size()), 4);
    put_le(file, 10, header, 4);
    put_le(file, 14, 56, 4);
    put_le(file, 18, uint32_t(width), 4);
    // A negative height marks the rows as stored top-down, so no flip is needed, and four bytes
    // per pixel leave no row padding.
    put_le(file, 22, uint32_t(-height), 4);
    put_le(file, 26, 1, 2);
    put_le(file, 28, 32, 2);
    put_le(file, 30, 3, 4);
    const uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    for (int i = 0; i < 4; ++i)
        put_le(file, 54 + 4 * i, masks[i], 4);
    for (size_t i = 0; i < argb.size(); ++i)
        put_le(file, header + 4 * i, argb[i], 4);
    return file;
}

}
