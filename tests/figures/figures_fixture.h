#ifndef KAVO_TESTS_FIGURES_FIGURES_FIXTURE_H
#define KAVO_TESTS_FIGURES_FIGURES_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavoroot.h>

#include "support/error_text.h"
#include "support/group_files.h"

namespace kavo {
class Figure;
}

namespace kavo_test {

// A real root object on the headless platform with a manual clock and a fresh temporary directory
// for the asset files of the group GROUP.
class Figures_Fixture : public ::testing::Test, protected Group_Files {
protected:
    Figures_Fixture() : Group_Files("figures") {}

    static const char* const GROUP;

    void SetUp() override;
    void TearDown() override;

    // Declares GROUP over the temporary directory and initialises it.
    void initialise_group() const;
    // The error of initialise_group, or "" when it succeeds.
    std::string initialise_error() const;
    // Writes and initialises the "hero" imageset (64 x 32 native; images "a", "b", "c" side by side
    // at the top, 16 x 16 each, and "stand" at (16, 8), 16 x 16) and the "hero" figure (33 x 20;
    // plates "A", "B", "C" and "stand" showing those images, "blank" with an empty reference and
    // "lost" naming a missing imageset; animations "abc" of 1.5 s with key frames A at 0, B at 0.5
    // and C at 1.0, "late" of 1 s with B at 0.2 and C at 0.6, and "none" of 1 s without key frames).
    void load_hero() const;
    kavo::Figure* hero() const;

    kavo::Root* root = nullptr;
};


}

#endif
