/*
 * Benchmark fixtures. A directory made by mkdtemp under /tmp is deleted by remove_all with its
 * object, and write puts named files into it. A gradient image is encoded as BMP bytes by
 * bmp_file.
 */
#include "support/bench_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/image_files.h"

namespace kavo_bench {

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
    std::vector<uint32_t> rgb(size_t(width) * height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            rgb[size_t(row) * width + x] = x * x_step + (height - 1 - row) * y_step;
    const std::vector<unsigned char> file = kavo_test::bmp_file(width, height, rgb);
    return std::string(file.begin(), file.end());
}

}
