/*
 * Tests the Ogg Vorbis I/O callbacks over a Raw_Data_Container. ogg_read, ogg_seek and ogg_tell
 * move a Container_File's position through ten known bytes, and ogg_close and open_ogg are checked
 * against null sources and against data that is not Vorbis. The fixture fills the container with
 * bytes 0 to 9, so each byte's value equals its offset. It also hands out one shared
 * Container_File set to any position. The read and seek cases are tables of expected answers, run
 * through parameterised tests.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <kavo/kavorawdatacontainer.h>

#include "soundmodules/kavooggcallbacks.h"

namespace {

using namespace kavo;

// Ten bytes 0..9 and a Container_File over them at a chosen position.
class Ogg_Callbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsigned char* bytes = new unsigned char[10];
        for (int i = 0; i < 10; ++i)
            bytes[i] = static_cast<unsigned char>(i);
        container.set_data(bytes);
        container.set_size(10);
    }

    // Reuses the one file member, so each call moves the same object instead of making a new one.
    Container_File* file_at(int position)
    {
        file.position = position;
        return &file;
    }

    Raw_Data_Container container;
    Container_File file{&container};
};

struct Read_Case {
    const char* name;
    int position;
    size_t item_size;
    size_t item_count;
    size_t answer;
    int bytes_copied;
};

class Ogg_Read : public Ogg_Callbacks, public ::testing::WithParamInterface<Read_Case> {};

TEST_P(Ogg_Read, CopiesWithinTheDataAndAnswersWholeItems)
{
    const Read_Case& c = GetParam();
    unsigned char destination[32];
    // The 0xEE filler marks untouched bytes, so the check after the copy shows that nothing past
    // bytes_copied was written.
    std::memset(destination, 0xEE, sizeof destination);
    EXPECT_EQ(ogg_read(destination, c.item_size, c.item_count, file_at(c.position)), c.answer);
    EXPECT_EQ(file.position, c.position + c.bytes_copied);
    for (int i = 0; i < c.bytes_copied; ++i)
        EXPECT_EQ(destination[i], c.position + i);
    EXPECT_EQ(destination[c.bytes_copied], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ogg_Read,
    ::testing::Values(Read_Case{"within", 2, 1, 4, 4, 4}, Read_Case{"near_the_end", 7, 1, 8, 3, 3},
                      Read_Case{"at_the_end", 10, 1, 8, 0, 0}, Read_Case{"partial_last_item", 5, 2, 4, 2, 5},
                      Read_Case{"zero_item_size", 0, 0, 8, 0, 0},
                      Read_Case{"overflowing_product", 0, SIZE_MAX / 2, 4, 0, 10}),
    [](const ::testing::TestParamInfo<Read_Case>& info) { return std::string(info.param.name); });

struct Seek_Case {
    const char* name;
    int position;
    int64_t offset;
    int origin;
    int target;
};

class Ogg_Seek : public Ogg_Callbacks, public ::testing::WithParamInterface<Seek_Case> {};

TEST_P(Ogg_Seek, ClampsToTheDataAndAnswersZero)
{
    const Seek_Case& c = GetParam();
    Container_File* source = file_at(c.position);
    EXPECT_EQ(ogg_seek(source, c.offset, c.origin), 0);
    EXPECT_EQ(ogg_tell(source), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ogg_Seek,
    ::testing::Values(Seek_Case{"start", 5, 3, 0, 3}, Seek_Case{"current", 5, 3, 1, 8},
                      Seek_Case{"current_back", 5, -2, 1, 3}, Seek_Case{"end", 5, 0, 2, 10},
                      Seek_Case{"end_back", 5, -4, 2, 6}, Seek_Case{"unknown_origin_is_start", 5, 4, 7, 4},
                      Seek_Case{"before_the_start", 5, -20, 1, 0}, Seek_Case{"past_the_end", 5, 20, 0, 10},
                      Seek_Case{"past_the_end_from_the_end", 5, 1, 2, 10},
                      Seek_Case{"low_32_bits_only", 5, (int64_t(1) << 32) + 2, 0, 2},
                      Seek_Case{"no_overflow_near_int_max", 5, 0x7FFFFFFF, 1, 10}),
    [](const ::testing::TestParamInfo<Seek_Case>& info) { return std::string(info.param.name); });

TEST(Ogg_Null_Source, EveryCallbackAnswersMinusOne)
{
    char destination[4];
    EXPECT_EQ(ogg_read(destination, 1, 4, nullptr), SIZE_MAX);
    EXPECT_EQ(ogg_seek(nullptr, 0, 0), -1);
    EXPECT_EQ(ogg_close(nullptr), -1);
    EXPECT_EQ(ogg_tell(nullptr), -1);
}

TEST_F(Ogg_Callbacks, NonVorbisDataFailsToOpenAndCloseFreesTheFileNotTheContainer)
{
    // Made on the heap because a successful ogg_close frees the Container_File, while the
    // container keeps its bytes.
    Container_File* source = new Container_File(&container);
    OggVorbis_File vorbis;
    EXPECT_LT(open_ogg(source, &vorbis, nullptr, 0), 0);
    EXPECT_EQ(ogg_close(source), 0);
    EXPECT_EQ(container.get_size(), 10);
    EXPECT_EQ(container.get_data_ptr()[9], 9);
}

}
