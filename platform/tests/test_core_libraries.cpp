/*
 * Tests of module and export lookup. A built-in export is registered during static initialization,
 * then found through LoadLibraryA, GetModuleHandleA and GetProcAddress. The tests also use hooks
 * to hide a library or export, and look up the program's own module. Module names match regardless
 * of case and with or without ".dll", while export names must match case exactly.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "core/libraries.h"
#include "kavo_platform/testing.h"

namespace {

intptr_t answer()
{
    return 42;
}

// This runs during static initialization, so the export exists before any test. Each test that
// needs it asserts `registered` first.
const bool registered = [] {
    kavo_platform::core::register_builtin_export("kavotest.dll", "Answer", &answer);
    return true;
}();

class Core_Libraries : public ::testing::Test {
protected:
    void SetUp() override { kavo_platform::test::reset_all(); }
    void TearDown() override { kavo_platform::test::reset_all(); }
};

TEST_F(Core_Libraries, BuiltInExportsAreFoundByModuleName)
{
    ASSERT_TRUE(registered);
    const HMODULE module = LoadLibraryA("KavoTest.DLL");
    ASSERT_NE(module, nullptr);
    // The module handle must fit in 32 bits.
    EXPECT_LT(reinterpret_cast<uintptr_t>(module), uintptr_t{1} << 32);
    EXPECT_EQ(LoadLibraryA("kavotest"), module);
    EXPECT_EQ(GetModuleHandleA("KAVOTEST.dll"), module);
    const FARPROC function = GetProcAddress(module, "Answer");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function(), 42);

    // Export names are case sensitive, and a miss sets ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetProcAddress(module, "answer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(LoadLibraryA("nosuch.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(Core_Libraries, TestsCanHideALibraryOrAnExport)
{
    using namespace kavo_platform::test;
    set_library_present("KAVOTEST.DLL", false);
    EXPECT_EQ(LoadLibraryA("kavotest.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    set_library_present("kavotest.dll", true);
    const HMODULE module = LoadLibraryA("kavotest.dll");
    ASSERT_NE(module, nullptr);
    set_export_present("kavotest.dll", "Answer", false);
    EXPECT_EQ(GetProcAddress(module, "Answer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // reset_all unloads the module and restores what was hidden, so GetModuleHandleA misses but a
    // fresh load finds the export again.
    reset_all();
    EXPECT_EQ(GetModuleHandleA("kavotest.dll"), nullptr);
    EXPECT_NE(GetProcAddress(LoadLibraryA("kavotest.dll"), "Answer"), nullptr);
}

TEST_F(Core_Libraries, TheProgramModuleIsFixedAndExportsNothing)
{
    const HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), program);
    EXPECT_EQ(GetProcAddress(program, "Answer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

}
