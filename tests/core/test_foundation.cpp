/*
 * Checks small core pieces that need no window. Singleton classes must reject copying at compile
 * time. Each error kind must be catchable through its base type with its text, line and file
 * intact. The string comparator must order by length before bytes. The timer must count elapsed
 * time from the test platform's manual clock across a 32-bit wrap.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include <kavo/kavoerror.h>
#include <kavo/kavomousecursor.h>
#include <kavo/kavoroot.h>
#include <kavo/kavotimer.h>
#include <kavo/kavoutility.h>
#include <kavo_platform/testing.h>

// True if T can be copied either way, so the assert below fails on a type that allows copy
// construction or copy assignment.
template <typename T>
constexpr bool copyable()
{
    return std::is_copy_constructible<T>::value || std::is_copy_assignable<T>::value;
}

// A copy would share the modules the root deletes, or record a second instance.
static_assert(!copyable<kavo::Root>() && !copyable<kavo::Mouse_Cursor>() && !copyable<kavo::Singleton<kavo::Root>>(),
              "singletons are not copyable");

TEST(Errors, KindsAreCaughtAsTheirBases)
{
    try {
        throw kavo::root_error("a", 12, "file.cpp");
    } catch (const kavo::base_error& e) {
        EXPECT_STREQ("a", e.what());
        EXPECT_EQ(12, e.line());
        EXPECT_STREQ("file.cpp", e.file());
    }
    try {
        throw kavo::sound_error("b", 1, "f");
    } catch (const std::exception& e) {
        EXPECT_STREQ("b", e.what());
    }
}

TEST(Fast_Less_Compare, OrdersByLengthThenBytes)
{
    const kavo_utility::fast_less_compare less;
    EXPECT_TRUE(less("", "a"));
    EXPECT_TRUE(less("Root", "Render"));
    EXPECT_TRUE(less("Caption", "Zbuffer"));
    // Same length, so bytes decide: 'Z' is 0x5A and 'a' is 0x61.
    EXPECT_TRUE(less("Z", "a"));
    EXPECT_FALSE(less("Root", "Root"));
    // Equal length and first byte; 0x01 sorts before 0xFF only if bytes compare as unsigned.
    EXPECT_TRUE(less(std::string("a\x01", 2), std::string("a\xff", 2)));

    std::set<std::string, kavo_utility::fast_less_compare> managers{"ImagesetManager", "FigureManager",
                                                                    "FontManagerManager", "SoundManager",
                                                                    "MusicManager"};
    const std::vector<std::string> order(managers.begin(), managers.end());
    // Lengths 12, 12, 13, 15 and 18 set the order; the two 12-letter names fall back to bytes, M
    // before S.
    EXPECT_EQ((std::vector<std::string>{"MusicManager", "SoundManager", "FigureManager", "ImagesetManager",
                                        "FontManagerManager"}),
              order);
}

TEST(Timer, CountsMillisecondsAndWrapsWithoutOverflow)
{
    namespace pt = kavo_platform::test;
    pt::reset_all();
    // The clock starts 0x100 short of 2^32, so the 0x200 advance below carries it past zero while
    // the timer still reads 0x200.
    pt::use_manual_clock(0xFFFFFF00u);
    kavo::Timer timer;
    EXPECT_EQ(0u, timer.get_milli_seconds());
    EXPECT_EQ(0u, timer.get_micro_seconds());
    pt::advance_ms(0x200);
    EXPECT_EQ(0x200u, timer.get_milli_seconds());
    EXPECT_EQ(0x200u * 1000u, timer.get_micro_seconds());
    pt::advance_ms(5000000);
    // 5000512 ms is more than 2^32 microseconds: the count wraps instead of overflowing.
    EXPECT_EQ(static_cast<uint32_t>(5000512ull * 1000ull), timer.get_micro_seconds());
    timer.reset();
    EXPECT_EQ(0u, timer.get_milli_seconds());
    pt::reset_all();
}
