/*
 * These tests feed values to a clock widget through its bound parameter, then check the stored
 * angles and the pixels it paints. The fixture builds each clock from XML, Play sends the values
 * in order, Snapshot renders the clock at one image pixel per component pixel, and At turns an
 * angle and a distance into a pixel of that image. Expected colours are computed by blending the
 * foreground over the disc or the mark, so the pixel checks don't depend on the approved pictures
 * that two of the tests also compare.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/LiveClock.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kClockTestPi = 3.14159265f;

class LiveClockTest : public ButtonTesting::ButtonFixture
{
protected:
    // A new clock of 100 x 100; the last one built is the one tests look at.
    LiveClock& NewClock()
    {
        // A fresh number per clock keeps titles distinct, so Clock() finds the newest one even
        // while earlier clocks still exist.
        mTitle = "c" + std::to_string(++mBuilt);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference can't do.
        EXPECT_EQ(Build("<liveclock title=\"" + mTitle + R"(" x="0" y="0" w="100" h="100" param="Switch"
                                    bg-color="FF303030" fg-color="FFFFC000"/>)"),
                  "");
        return Clock();
    }
    LiveClock& Clock() { return *Find<LiveClock>(mTitle); }

    // Sends the values oldest first, one change each; a repeated value is expected to add its own
    // entry to the history.
    void Play(const std::vector<float>& values)
    {
        for (const float value : values)
            model.ChangeFromHost(4, value);
    }

    juce::Image Snapshot() { return Clock().createComponentSnapshot({0, 0, 100, 100}, true, 1.0f); }

    // The pixel at angle (radians from twelve o'clock) and distance from the centre.
    static juce::Colour At(const juce::Image& image, float angle, float distance)
    {
        // Image y grows downwards, so the cosine is subtracted. Angle 0 at distance 30 reads pixel
        // (50, 20), straight above the centre.
        return image.getPixelAt(static_cast<int>(50.0f + distance * std::sin(angle)),
                                static_cast<int>(50.0f - distance * std::cos(angle)));
    }

    static void SavePng(const juce::Image& image, const std::string& name)
    {
        EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
    }

    // Blending may round a channel by a step or two.
    static ::testing::AssertionResult Near(juce::Colour actual, juce::Colour expected)
    {
        const auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
        if (close(actual.getAlpha(), expected.getAlpha()) && close(actual.getRed(), expected.getRed()) &&
            close(actual.getGreen(), expected.getGreen()) && close(actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << actual.toDisplayString(true) << " is not near " << expected.toDisplayString(true);
    }

    std::string mTitle;
    int mBuilt = 0;

    // Must match bg-color in NewClock. The mark follows from it: 0x30 is 48, and 48 * 5 / 7 is 34,
    // which is 0x22.
    static constexpr juce::uint32 kDisc = 0xFF303030u;
    // The disc's colour at five sevenths.
    static constexpr juce::uint32 kMark = 0xFF222222u;
};

TEST_F(LiveClockTest, HistoryUnwrapsAndKeepsSixteenAngles)
{
    struct Case
    {
        std::vector<float> values;
        std::vector<float> angles; // in turns of pi, newest first
    };
    // An angle is the value times two pi. A drop in value counts as passing twelve o'clock, so
    // every older angle moves back a full turn: after 0.9 then 0.1 the newest is 0.2 pi and the
    // older 1.8 pi becomes -0.2 pi.
    const Case cases[] = {
        {{0.1f, 0.2f, 0.3f}, {0.6f, 0.4f, 0.2f}},
        {{0.9f, 0.1f}, {0.2f, -0.2f}},
        {{0.5f, 0.5f}, {1.0f, 1.0f}},
        // Two wraps pull the oldest back twice.
        {{0.8f, 0.1f, 0.05f}, {0.1f, -1.8f, -2.4f}},
    };
    for (const Case& c : cases)
    {
        LiveClock& clock = NewClock();
        Play(c.values);
        ASSERT_EQ(clock.GetAngles().size(), c.angles.size());
        for (size_t i = 0; i < c.angles.size(); ++i)
            EXPECT_NEAR(clock.GetAngles()[i], c.angles[i] * kClockTestPi, 1e-5f) << i;
    }

    NewClock();
    std::vector<float> steps;
    // Seventeen values are one more than the history holds, so 0.01 must drop out and leave 0.02
    // as the oldest.
    for (int i = 1; i <= 17; ++i)
        steps.push_back(static_cast<float>(i) * 0.01f);
    Play(steps);
    ASSERT_EQ(Clock().GetAngles().size(), LiveClock::kHistorySize);
    EXPECT_NEAR(Clock().GetAngles().back(), 0.02f * 2.0f * kClockTestPi, 1e-5f);
}

TEST_F(LiveClockTest, DrawsHandAndFadingTrail)
{
    NewClock();
    const juce::Image fresh = Snapshot();
    // Before any value arrives there is no hand: only the mark near twelve o'clock, the plain
    // disc, and a transparent corner.
    EXPECT_EQ(fresh.getPixelAt(50, 10), juce::Colour(kMark));
    EXPECT_EQ(fresh.getPixelAt(50, 80), juce::Colour(kDisc));
    EXPECT_EQ(fresh.getPixelAt(1, 1).getAlpha(), 0);

    Play({0.1f, 0.2f, 0.3f});
    const juce::Image trail = Snapshot();
    SavePng(trail, "trail");
    const float pi = kClockTestPi;
    // The hand at 0.6 pi in the foreground colour.
    EXPECT_EQ(At(trail, 0.6f * pi, 30.0f), juce::Colour(0xFFFFC000u));
    // The samples lie midway in the slices between neighbouring angles: 0.5 pi between 0.6 and
    // 0.4, 0.3 pi between 0.4 and 0.2.
    const juce::Colour strong = At(trail, 0.5f * pi, 30.0f);
    const juce::Colour faint = At(trail, 0.3f * pi, 30.0f);
    // Slices of 2/3 and 1/3 of the foreground's alpha over the disc.
    EXPECT_TRUE(Near(strong, juce::Colour(kDisc).overlaidWith(juce::Colour(0xAAFFC000u))));
    EXPECT_TRUE(Near(faint, juce::Colour(kDisc).overlaidWith(juce::Colour(0x55FFC000u))));
    // Angles outside the span from 0.2 pi to 0.6 pi must keep the bare disc.
    EXPECT_EQ(At(trail, 1.5f * pi, 30.0f), juce::Colour(kDisc));
    EXPECT_EQ(At(trail, 0.1f * pi, 30.0f), juce::Colour(kDisc));

    // Wrapped: the slice crosses twelve o'clock, over the mark.
    NewClock();
    Play({0.9f, 0.1f});
    const juce::Image wrapped = Snapshot();
    SavePng(wrapped, "wrapped");
    // Two angles leave a single slice at half the foreground's alpha, hence 0x80.
    EXPECT_TRUE(Near(At(wrapped, 0.0f, 30.0f), juce::Colour(kMark).overlaidWith(juce::Colour(0x80FFC000u))));
    EXPECT_EQ(At(wrapped, 1.0f * pi, 30.0f), juce::Colour(kDisc));
}

TEST_F(LiveClockTest, AWholeTurnOrMoreDrawsARing)
{
    for (const float jump : {1.5f, 1.0e6f})
    {
        NewClock();
        Play({0.0f, jump});
        const juce::Image ring = Snapshot();
        const juce::Colour half = juce::Colour(kDisc).overlaidWith(juce::Colour(0x80FFC000u));
        // The jump of 1.5 gives an angle of 3 pi, so the hand points at pi. Samples within 0.4
        // radians of the hand are skipped because it is painted over the ring.
        const float hand = std::fmod(Clock().GetAngles().front(), 2.0f * kClockTestPi);
        // All round, not a slice back to the centre; the hand covers its own.
        for (const float angle : {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f})
        {
            if (std::abs(angle * kClockTestPi - hand) > 0.4f)
            {
                EXPECT_TRUE(Near(At(ring, angle * kClockTestPi, 30.0f), half)) << jump << " at " << angle;
            }
        }
        if (jump < 2.0f)
            SavePng(ring, "ring");
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
