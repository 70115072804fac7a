/*
 * Drives the per-channel voice lists and the small MPE expression functions, with no audio engine
 * behind them. The list tests add, move and remove voice numbers, then compare whole lists in
 * order, so a duplicate or a reordering shows as well as a missing voice. The expression tests
 * check sums at and inside the clamping limits.
 */
#include "engine/processor/MpeChannelVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Brenvik::Processor
{
namespace
{

std::vector<uint8_t> Voices(const MpeChannelVoices& lists, uint8_t channel)
{
    // A pointer pair cannot become uint8_t elements, so the braces pick the iterator-range
    // constructor and copy the list.
    return {lists.begin(channel), lists.end(channel)};
}

TEST(MpeChannelVoices, VoiceFollowsOnlyItsLatestChannel)
{
    MpeChannelVoices lists;
    lists.Add(2, 0);
    lists.Add(3, 1);
    lists.Add(2, 4);
    EXPECT_EQ(Voices(lists, 2), (std::vector<uint8_t>{0, 4}));
    EXPECT_EQ(Voices(lists, 3), (std::vector<uint8_t>{1}));

    // Restarted on the same channel: no duplicate; stolen for another
    // channel: it leaves the old one.
    lists.Add(2, 0);
    // Voice 0 now stands behind 4, because Add removes it first and then appends it at the end.
    EXPECT_EQ(Voices(lists, 2), (std::vector<uint8_t>{4, 0}));
    lists.Add(3, 4);
    EXPECT_EQ(Voices(lists, 2), (std::vector<uint8_t>{0}));
    EXPECT_EQ(Voices(lists, 3), (std::vector<uint8_t>{1, 4}));

    lists.Remove(1);
    EXPECT_EQ(Voices(lists, 3), (std::vector<uint8_t>{4}));
    lists.Remove(9);
    // No list holds voice 9, so removing it changes nothing: channel 2 keeps voice 0 and channel 3
    // keeps voice 4.
    EXPECT_EQ(lists.Count(2) + lists.Count(3), 2u);

    lists.Clear();
    for (uint8_t channel = 0; channel < MpeChannelVoices::kChannels; ++channel)
        EXPECT_EQ(lists.Count(channel), 0u);
}

TEST(MpeChannelVoices, EndlessRestartsNeverFillAList)
{
    // Without cleaning, repeated starts used to fill a list and silence MPE.
    MpeChannelVoices lists;
    for (int round = 0; round < 1000; ++round)
        for (uint8_t voice = 0; voice < 16; ++voice)
            lists.Add(static_cast<uint8_t>(round % 2), voice);
    // The last round is 999, an odd number, so the 16 voices end on channel 1 and have left
    // channel 0.
    EXPECT_EQ(lists.Count(1), 16u);
    EXPECT_EQ(lists.Count(0), 0u);
    lists.Add(1, 15);
    EXPECT_EQ(Voices(lists, 1).back(), 15);
}

TEST(MpeChannelVoices, FullListTakesNoMoreAndBadChannelsAreIgnored)
{
    MpeChannelVoices lists;
    for (int voice = 0; voice < 40; ++voice)
        lists.Add(5, static_cast<uint8_t>(voice));
    EXPECT_EQ(lists.Count(5), MpeChannelVoices::kCapacity);
    // Voices 0 to 31 fill the 32 places; 32 to 39 are turned away without displacing an earlier
    // one.
    EXPECT_EQ(Voices(lists, 5).back(), 31);

    lists.Add(16, 0);
    EXPECT_EQ(lists.Count(16), 0u);
    EXPECT_EQ(lists.begin(16), lists.end(16));
    // The voice left channel 5 even though the new channel was refused.
    EXPECT_EQ(Voices(lists, 5).front(), 1);
}

TEST(MpeExpression, ChannelValuesAddTheGlobalPartAndClamp)
{
    struct Case
    {
        float channel, global, expected;
    };
    for (const Case& c : {Case{0.7f, 0.5f, 1.0f}, Case{0.2f, 0.3f, 0.5f}, Case{0.0f, 0.0f, 0.0f}})
    {
        EXPECT_FLOAT_EQ(MpeChannelPressure(c.channel, c.global), c.expected);
        EXPECT_FLOAT_EQ(MpeChannelBrightness(c.channel, c.global), c.expected);
    }
    EXPECT_FLOAT_EQ(MpeChannelBend(48.0f, 0.5f), 24.0f);
    EXPECT_FLOAT_EQ(MpeChannelBend(96.0f, -1.0f), -96.0f);
}

TEST(MpeExpression, PolyAftertouchIsCubic)
{
    EXPECT_NEAR(PolyAftertouchPressure(64), std::pow(64.0 / 127.0, 3.0), 1e-6);
    EXPECT_NEAR(PolyAftertouchPressure(64), 0.128, 0.001);
    EXPECT_FLOAT_EQ(PolyAftertouchPressure(127), 1.0f);
    EXPECT_FLOAT_EQ(PolyAftertouchPressure(0), 0.0f);
    // Values above 127 are capped before scaling, so 255 gives 1 as 127 does.
    EXPECT_FLOAT_EQ(PolyAftertouchPressure(255), 1.0f);
}

} // namespace
} // namespace Brenvik::Processor
