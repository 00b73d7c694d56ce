#include "support/bench_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kavo_bench {

namespace {

void put_le(std::string& out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = char(value >> (8 * i));
}

}

Temp_Directory::Temp_Directory()
{
    char pattern[] = "/tmp/kavo_bench_XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot create a directory under /tmp");
    path_ = pattern;
}

Temp_Directory::~Temp_Directory() { std::filesystem::remove_all(path_); }

void Temp_Directory::write(const std::string& name, const std::string& contents) const
{
    std::ofstream(path_ + "/" + name, std::ios::binary) << contents;
}

std::string gradient_bmp(int width, int height, uint32_t x_step, uint32_t y_step)
{
    const size_t header = 54, stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::string file(header + stride * height, '\0');
    file[0] = 'B';
    file[1] = 'M';
    put_le(file, 2, uint32_t(file.size()), 4);
    put_le(file, 10, header, 4);
    put_le(file, 14, 40, 4);
    put_le(file, 18, width, 4);
    put_le(file, 22, height, 4);
    put_le(file, 26, 1, 2);
    put_le(file, 28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put_le(file, header + y * stride + x * 3, x * x_step + y * y_step, 3);
    return file;
}

}
