#ifndef KAVO_PLATFORM_TESTS_TEMP_FILE_H
#define KAVO_PLATFORM_TESTS_TEMP_FILE_H

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

// A temporary file name of this process: tests run in parallel processes and must not share files.
inline std::string unique_temp_path(const std::string& name)
{
    return ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

#endif
