/*
 * Decodes PNG files from memory into the shared B, G, R, A texel buffer and writes captured frames
 * as PNG, both through libpng. Decoding checks the signature and IHDR by hand before any libpng
 * structure exists. Png_Read then holds the structures, the read cursor and the row pointers,
 * while guarded_read arms setjmp and read_png drives libpng, which pulls bytes through read_bytes.
 * Writing follows the same pattern with Png_Write, guarded_write and write_png, and any libpng
 * error goes through on_error, which longjmps back to the guarded function so the owner's
 * destructor still runs.
 */
#include "d3dx9/codec_detail.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// libpng reports errors by longjmp. Each function that calls setjmp does nothing else, and the
// objects it must not skip (the png structures, the pixels) live in its caller's frame.

namespace kavo_platform::image {

namespace {

constexpr size_t SIGNATURE_SIZE = 8;
// The 8-byte signature, the 4-byte chunk length, the 4-byte type and 8 bytes of width and height
// end here, so width sits at offset 16 and height at 20.
constexpr size_t IHDR_END = 24;

[[noreturn]] void on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp)
{
}

struct Read_Cursor {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// libpng's read callback: a request longer than what remains raises png_error, which does not
// return, instead of copying past size.
void read_bytes(png_structp png, png_bytep out, size_t length)
{
    auto* cursor = static_cast<Read_Cursor*>(png_get_io_ptr(png));
    if (length > cursor->size - cursor->position)
        png_error(png, "read past the end of the data");
    std::memcpy(out, cursor->data + cursor->position, length);
    cursor->position += length;
}

struct Png_Read {
    Png_Read(const uint8_t* data, size_t size) : cursor{data, size, 0}
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~Png_Read() { png_destroy_read_struct(&png, &info, nullptr); }
    Png_Read(const Png_Read&) = delete;
    Png_Read& operator=(const Png_Read&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
    Read_Cursor cursor;
    // Kept here rather than in read_png, so the vector is freed even when libpng longjmps out.
    std::vector<png_bytep> rows;
};

// The dimensions straight from IHDR, so that an oversized image is told apart from a broken one.
Decode_Result check_ihdr(const uint8_t* data, size_t size, uint32_t max_dimension)
{
    if (size < IHDR_END || std::memcmp(data + 12, "IHDR", 4) != 0)
        return Decode_Result::invalid_data;
    const uint32_t width = detail::read_u32_be(data + 16);
    const uint32_t height = detail::read_u32_be(data + 20);
    // PNG limits each dimension to 2^31 - 1, so a larger value marks a broken file rather than an
    // oversized one.
    if (width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX)
        return Decode_Result::invalid_data;
    return detail::check_dimensions(width, height, max_dimension);
}

Decode_Result read_png(Png_Read& read, uint32_t max_dimension, Decoded_Image& image)
{
    png_structp png = read.png;
    png_infop info = read.info;
    png_set_read_fn(png, &read.cursor, read_bytes);
    // Also makes libpng itself refuse a width or height beyond the cap while it reads.
    png_set_user_limits(png, max_dimension, max_dimension);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const Decode_Result dimensions = detail::check_dimensions(width, height, max_dimension);
    if (dimensions != Decode_Result::ok)
        return dimensions;
    // Read before the transforms. A tRNS chunk counts as alpha because png_set_expand turns it
    // into an alpha channel.
    image.has_alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0
                      || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Without alpha the rows are three bytes per texel after the transforms; the filler appends
    // 0xFF after B, G, R to make the fourth byte.
    if (!image.has_alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Guards the buffer: after the transforms each row must be exactly four bytes per texel. For
    // example, a 100-wide image needs 400 bytes per row.
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return Decode_Result::invalid_data;
    detail::allocate_pixels(image, width, height);
    read.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        read.rows[y] = reinterpret_cast<png_bytep>(&image.argb[size_t(y) * width]);
    // Because of png_set_interlace_handling, this one call runs every Adam7 pass into the same row
    // pointers.
    png_read_image(png, read.rows.data());
    return Decode_Result::ok;
}

Decode_Result guarded_read(Png_Read& read, uint32_t max_dimension, Decoded_Image& image)
{
    // Every libpng failure, including a failed allocation inside libpng, is reported as
    // invalid_data.
    if (setjmp(png_jmpbuf(read.png)))
        return Decode_Result::invalid_data;
    return read_png(read, max_dimension, image);
}

struct Png_Write {
    Png_Write()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~Png_Write() { png_destroy_write_struct(&png, &info); }
    Png_Write(const Png_Write&) = delete;
    Png_Write& operator=(const Png_Write&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

void write_png(png_structp png, png_infop info, std::FILE* file, const uint32_t* argb, uint32_t width,
               uint32_t height, bool keep_alpha)
{
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, keep_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    if (!keep_alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(argb + size_t(y) * width));
    png_write_end(png, nullptr);
}

bool guarded_write(Png_Write& write, std::FILE* file, const uint32_t* argb, uint32_t width, uint32_t height,
                   bool keep_alpha)
{
    if (setjmp(png_jmpbuf(write.png)))
        return false;
    write_png(write.png, write.info, file, argb, width, height, keep_alpha);
    return true;
}

}

namespace detail {

Decode_Result decode_png(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image)
{
    if (size < SIGNATURE_SIZE || png_sig_cmp(data, 0, SIGNATURE_SIZE) != 0)
        return Decode_Result::invalid_data;
    const Decode_Result header = check_ihdr(data, size, max_dimension);
    if (header != Decode_Result::ok)
        return header;
    Png_Read read(data, size);
    if (!read.info)
        return Decode_Result::out_of_memory;
    const Decode_Result result = guarded_read(read, max_dimension, image);
    image.source_format = image.has_alpha ? FORMAT_A8R8G8B8 : FORMAT_X8R8G8B8;
    image.mip_levels = 1;
    return result;
}

}

bool write_png_file(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height,
                    bool keep_alpha)
{
    // Refused before any file is opened, so these cases never leave an empty file behind.
    if (!argb || width == 0 || height == 0 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX)
        return false;
    Png_Write write;
    if (!write.info)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = guarded_write(write, file, argb, width, height, keep_alpha);
    // The file is closed whether or not writing succeeded, and a failing fclose counts as a
    // failure because buffered bytes may have been lost.
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    // A half-written file would look like a capture.
    std::remove(path.c_str());
    return false;
}

}
