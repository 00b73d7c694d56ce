#ifndef KAVO_TESTS_SUPPORT_ROOT_FIXTURE_H
#define KAVO_TESTS_SUPPORT_ROOT_FIXTURE_H

#include <gtest/gtest.h>

#include <kavo/kavoroot.h>
#include <kavo_platform/testing.h>

#include "support/test_render_system.h"

namespace kavo_test {

// Deletes a test's root and resets what outlives it: the window event listeners, the caption drag and
// the platform's state.
void delete_root(kavo::Root*& root);

// A root object on the headless platform with a manual clock and a recording render system.
class Root_Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window; the render options should be set before.
    Test_Render_Window* open_window();
    HWND hwnd() const;

    kavo::Root* root = nullptr;
    Test_Render_System* render = nullptr;
    Test_Render_Window* window = nullptr;
};

}

#endif
