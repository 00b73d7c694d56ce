#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <kavo/kavodsoundmanager.h>

#include "soundmodules/kavodsoundinstance.h"
#include "sound/sound_fixture.h"

namespace pt = kavo_platform::test;
using namespace kavo;
using kavo_test::error_of;

namespace {

const int CHANNELS = 32;

// A game on a machine where no audio device opens: the root's sounds play into nothing on the (manual)
// clock. "Tone" lasts 100 ms.
class Silent_Fallback : public kavo_test::Sound_Fixture {
protected:
    void SetUp() override
    {
        Sound_Fixture::SetUp();
        use_the_fallback();
        add_tone();
        initialise_group();
        load_group();
        open_window();
    }

    // A one-shot effect as a game fires it: released by the pool once it has ended.
    std::string fire()
    {
        return error_of([this] { sounds()->sound_instance("Tone")->play(false, true); });
    }
};

TEST_F(Silent_Fallback, EffectsFiredFasterThanTheyEndReuseTheChannelsThatEnded)
{
    // One every 5 ms: 20 at a time, 200 in all.
    int most = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(fire(), "") << "effect " << i;
        most = std::max(most, pt::playing_voice_count());
        pt::advance_ms(5);
    }
    EXPECT_EQ(most, 20);
    pt::advance_ms(100);
    EXPECT_EQ(pt::playing_voice_count(), 0);
}

TEST_F(Silent_Fallback, AFullPoolRefusesTheNextEffectUntilOneEnds)
{
    for (int i = 0; i < CHANNELS; ++i)
        ASSERT_EQ(fire(), "") << "effect " << i;
    pt::advance_ms(99);
    EXPECT_EQ(fire(), "no free channel");
    pt::advance_ms(1);
    EXPECT_EQ(fire(), "");
    EXPECT_EQ(pt::playing_voice_count(), 1);
}

}
