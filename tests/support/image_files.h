#ifndef KAVO_TESTS_SUPPORT_IMAGE_FILES_H
#define KAVO_TESTS_SUPPORT_IMAGE_FILES_H

#include <cstdint>
#include <vector>

namespace kavo_test {

// A 24-bit bottom-up BMP file; `rgb` holds the pixels row by row from the top (RGB of each value).
std::vector<unsigned char> bmp_file(int width, int height, const std::vector<uint32_t>& rgb);
// The same, every pixel one colour.
std::vector<unsigned char> bmp_file(int width, int height, uint32_t rgb);
// A 32-bit top-down BMP with an alpha mask (BI_BITFIELDS); `argb` holds the pixels row by row.
std::vector<unsigned char> argb_bmp_file(int width, int height, const std::vector<uint32_t>& argb);

}

#endif
