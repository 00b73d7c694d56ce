#ifndef KAVO_PLATFORM_D3DX9_IMAGE_CODEC_H
#define KAVO_PLATFORM_D3DX9_IMAGE_CODEC_H

// Image file decoding for the texture loader and PNG writing for frame capture. Kept free of the
// Win32 headers (jpeglib's boolean and INT32 clash with them); formats are D3DFORMAT numbers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavo_platform::image {

enum class File_Format : uint32_t { bmp = 0, jpg = 1, tga = 2, png = 3, dds = 4 };

enum class Decode_Result { ok, invalid_data, too_large, out_of_memory };

// D3DFORMAT values a decoded image can report as its source format.
constexpr uint32_t FORMAT_R8G8B8 = 20;
constexpr uint32_t FORMAT_A8R8G8B8 = 21;
constexpr uint32_t FORMAT_X8R8G8B8 = 22;
constexpr uint32_t FORMAT_R5G6B5 = 23;
constexpr uint32_t FORMAT_A1R5G5B5 = 25;
constexpr uint32_t FORMAT_A4R4G4B4 = 26;
constexpr uint32_t FORMAT_A8B8G8R8 = 32;
constexpr uint32_t FORMAT_X8B8G8R8 = 33;
constexpr uint32_t FORMAT_L8 = 50;
constexpr uint32_t FORMAT_DXT1 = 0x31545844;
constexpr uint32_t FORMAT_DXT3 = 0x33545844;
constexpr uint32_t FORMAT_DXT5 = 0x35545844;

// Largest width or height accepted, checked before any allocation.
constexpr uint32_t MAX_IMAGE_DIMENSION = 8192;

struct Decoded_Image {
    uint32_t width = 0;
    uint32_t height = 0;
    // width * height texels, A8R8G8B8, rows top-down; alpha 255 where the file has none.
    std::vector<uint32_t> argb;
    // The file's own pixel format: for DDS its stored format, for 24-bit BMP and TGA R8G8B8, otherwise
    // A8R8G8B8 with alpha and X8R8G8B8 without.
    uint32_t source_format = FORMAT_A8R8G8B8;
    bool has_alpha = false;
    uint32_t mip_levels = 1;
    File_Format file_format = File_Format::png;
};

// Decodes PNG, JPEG, BMP, TGA or DDS (uncompressed, DXT1/3/5; level 0 only) held in memory.
// Never reads outside [data, data + size).
Decode_Result decode_image(const void* data, size_t size, Decoded_Image* out,
                           uint32_t max_dimension = MAX_IMAGE_DIMENSION);

// Writes width * height A8R8G8B8 pixels as an RGB PNG file (alpha dropped unless keep_alpha).
bool write_png_file(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height,
                    bool keep_alpha = false);

}

#endif
