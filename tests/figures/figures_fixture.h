#ifndef KAVO_TESTS_FIGURES_FIGURES_FIXTURE_H
#define KAVO_TESTS_FIGURES_FIGURES_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoroot.h>

namespace kavo_test {

// A real root object on the headless platform with a manual clock and a fresh temporary directory
// for the asset files of the group GROUP.
class Figures_Fixture : public ::testing::Test {
protected:
    static const char* const GROUP;

    void SetUp() override;
    void TearDown() override;

    void write_file(const std::string& name, const std::string& contents) const;
    void write_file(const std::string& name, const std::vector<unsigned char>& contents) const;
    // Declares GROUP over the temporary directory and initialises it.
    void initialise_group() const;
    // The error of initialise_group, or "" when it succeeds.
    std::string initialise_error() const;

    std::string directory;
    kavo::Root* root = nullptr;
};

// The message of the engine error that the call throws, or "" when it throws none.
std::string error_text(const std::function<void()>& call);

}

#endif
