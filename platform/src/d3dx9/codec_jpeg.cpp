/*
 * Decodes a JPEG held in memory into the shared B, G, R, A texel buffer through libjpeg.
 * decode_jpeg owns a Jpeg_Read on its own stack, guarded_read arms setjmp, and read_jpeg runs the
 * libjpeg calls; any libjpeg error lands back in guarded_read through on_error. Jpeg_Read::created
 * tells the destructor whether jpeg_create_decompress ran, so the decompressor is freed on every
 * path, including after a longjmp.
 */
#include "d3dx9/codec_detail.h"

#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>

// libjpeg reports errors through error_exit, which must not return: it longjmps back to the one
// function that calls setjmp. Objects with destructors live in that function's caller.

namespace kavo_platform::image::detail {

namespace {

// base must stay the first member: on_error casts the jpeg_error_mgr pointer that libjpeg hands
// back to the whole Error_Manager to reach jump.
struct Error_Manager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Error_Manager*>(info->err)->jump, 1);
}

// Warnings (recoverable corruption) are not printed; the decoder carries on as libjpeg does.
void on_message(j_common_ptr)
{
}

struct Jpeg_Read {
    Jpeg_Read()
    {
        info.err = jpeg_std_error(&error.base);
        error.base.error_exit = on_error;
        error.base.output_message = on_message;
    }
    ~Jpeg_Read()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
    Jpeg_Read(const Jpeg_Read&) = delete;
    Jpeg_Read& operator=(const Jpeg_Read&) = delete;

    jpeg_decompress_struct info{};
    Error_Manager error{};
    // Set only after jpeg_create_decompress, so a Jpeg_Read whose decompressor was never created
    // is not destroyed.
    bool created = false;
};

Decode_Result read_jpeg(Jpeg_Read& read, const uint8_t* data, size_t size, uint32_t max_dimension,
                        Decoded_Image& image)
{
    jpeg_decompress_struct& info = read.info;
    jpeg_create_decompress(&info);
    read.created = true;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Checked from the header alone, before jpeg_start_decompress allocates its buffers or the
    // texel array is sized.
    const Decode_Result dimensions = check_dimensions(info.image_width, info.image_height, max_dimension);
    if (dimensions != Decode_Result::ok)
        return dimensions;
    // JCS_EXT_BGRA makes libjpeg write four bytes per texel in the B, G, R, A order the buffer
    // uses; the check below rejects any output that arrives scaled or with another texel size.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    if (info.output_width != info.image_width || info.output_height != info.image_height
        || info.output_components != 4)
        return Decode_Result::invalid_data;
    allocate_pixels(image, info.output_width, info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&image.argb[size_t(info.output_scanline) * info.output_width]);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return Decode_Result::invalid_data;
    }
    return Decode_Result::ok;
}

Decode_Result guarded_read(Jpeg_Read& read, const uint8_t* data, size_t size, uint32_t max_dimension,
                           Decoded_Image& image)
{
    // Returns zero when armed and nonzero after on_error longjmps here; libjpeg's out-of-memory
    // code is told apart from every other error.
    if (setjmp(read.error.jump))
        return read.error.base.msg_code == JERR_OUT_OF_MEMORY ? Decode_Result::out_of_memory
                                                              : Decode_Result::invalid_data;
    return read_jpeg(read, data, size, max_dimension, image);
}

}

Decode_Result decode_jpeg(const uint8_t* data, size_t size, uint32_t max_dimension, Decoded_Image& image)
{
    Jpeg_Read read;
    const Decode_Result result = guarded_read(read, data, size, max_dimension, image);
    // D3DX reports JPEG files, colour or grey, as X8R8G8B8.
    image.source_format = FORMAT_X8R8G8B8;
    image.has_alpha = false;
    image.mip_levels = 1;
    return result;
}

}
