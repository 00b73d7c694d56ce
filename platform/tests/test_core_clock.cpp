/*
 * Tests of the manual test clock and of the per-thread last error. The fixture calls reset_all
 * before and after each test, so a manual clock or auto step cannot leak into other tests.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "kavo_platform/testing.h"

namespace {

class Core_Clock : public ::testing::Test {
protected:
    void SetUp() override { kavo_platform::test::reset_all(); }
    void TearDown() override { kavo_platform::test::reset_all(); }
};

TEST_F(Core_Clock, ManualClockMovesOnlyWhenTold)
{
    using namespace kavo_platform::test;
    use_manual_clock(500);
    EXPECT_EQ(GetTickCount(), 500u);
    EXPECT_EQ(GetTickCount(), 500u);
    // Under the manual clock, Sleep advances it by its argument: 500 + 50 = 550, then +1 +1000 =
    // 1551.
    Sleep(50);
    EXPECT_EQ(GetTickCount(), 550u);
    Sleep(1);
    advance_ms(1000);
    EXPECT_EQ(tick_count(), 1551u);
}

TEST_F(Core_Clock, AutoStepEndsBusyWaitsAndTickCountDoesNotStep)
{
    using namespace kavo_platform::test;
    use_manual_clock(5000);
    set_auto_step(1);
    const DWORD start = GetTickCount();
    int reads = 0;
    // With auto step, each GetTickCount call moves the clock, so the first comparison already sees
    // 1 ms pass. The two calls leave the clock at 5002, while tick_count reads it without
    // stepping.
    while (GetTickCount() - start < 1)
        ++reads;
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(tick_count(), 5002u);
    EXPECT_EQ(tick_count(), 5002u);
}

TEST_F(Core_Clock, ManualClockWrapsAt32Bits)
{
    using namespace kavo_platform::test;
    use_manual_clock(0xFFFFFF00u);
    const DWORD before = GetTickCount();
    advance_ms(0x200);
    const DWORD after = GetTickCount();
    EXPECT_EQ(after, 0x100u);
    // 0xFFFFFF00 + 0x200 wraps to 0x100, and unsigned subtraction still gives 0x200 across the
    // wrap.
    EXPECT_EQ(static_cast<uint32_t>(after - before), 0x200u);
}

TEST_F(Core_Clock, ResetReturnsToTheRealClock)
{
    using namespace kavo_platform::test;
    use_manual_clock(0xFFFFFF00u);
    set_auto_step(7);
    reset_all();
    const DWORD first = GetTickCount();
    const DWORD second = GetTickCount();
    EXPECT_LE(second - first, 1000u);
    EXPECT_LT(first, 0xFFFFFF00u);
}

TEST(Core_Last_Error, IsPerThread)
{
    SetLastError(ERROR_MOD_NOT_FOUND);
    DWORD seen = 1;
    // A new thread starts with its own last error of ERROR_SUCCESS, and the main thread's value is
    // untouched.
    std::thread([&seen] { seen = GetLastError(); }).join();
    EXPECT_EQ(seen, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}
