#ifndef KAVO_BENCH_SUPPORT_BENCH_FILES_H
#define KAVO_BENCH_SUPPORT_BENCH_FILES_H

#include <cstdint>
#include <string>

namespace kavo_bench {

// A fresh directory under /tmp for a benchmark's resource group, removed with the object.
class Temp_Directory {
public:
    Temp_Directory();
    ~Temp_Directory();
    Temp_Directory(const Temp_Directory&) = delete;
    Temp_Directory& operator=(const Temp_Directory&) = delete;

    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& contents) const;

private:
    std::string path_;
};

// A 24-bit BMP whose texel at column x, y rows up from the bottom, is x * x_step + y * y_step.
std::string gradient_bmp(int width, int height, uint32_t x_step, uint32_t y_step);

}

#endif
