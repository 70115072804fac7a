/*
 * Builds "vumeter" and "imagevumeter" elements over one level parameter and checks how they name
 * and load pictures, choose frames, fall back to zero and hold a peak. Levels enter through the
 * model as host changes, and results are read from the meter's getters or from snapshots. Time
 * moves by direct calls of UpdateMeter, one for each tick, so no message loop is needed.
 * BuildMeter forgets the former meter, so a pointer is used only until the next build, while
 * written pictures and parameter values carry over within a test.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeter.h"

#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterViews.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kMeterLevel = 30;

// The grey of strip frame k, distinct per frame.
juce::Colour FrameGrey(int k)
{
    // The greys differ for k up to 20, where white is reached; the longest strip here has 15
    // frames.
    return juce::Colour::greyLevel(static_cast<float>(k) / 20.0f);
}

// Meters are 20 x 100 pixels, so on a vertical one a row is one hundredth of the length.
class ImageMeterTest : public ButtonTesting::ButtonFixture
{
protected:
    ImageMeterTest() { model.params[kMeterLevel] = {"Level", {}, 0.0f, 0.0f, 0, {}}; }

    // Frames stem1.png .. stemN.png, frame k in FrameGrey(k).
    void WriteStrip(const std::string& stem, int frames, int w, int h)
    {
        for (int k = 1; k <= frames; ++k)
            WritePicture(stem + std::to_string(k) + ".png", w, h,
                         [k](juce::Image& i) { i.clear(i.getBounds(), FrameGrey(k)); });
    }

    // Gives null when the build failed, with the reason kept in lastError for the caller to check
    // or print.
    template <typename Meter> Meter* BuildMeter(const std::string& element, const std::string& attributes)
    {
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        lastError = Build("<" + element + R"( title="m" x="0" y="0" w="20" h="100" param="Level" )" +
                          attributes + "/>");
        return Find<Meter>("m");
    }

    juce::Image Snapshot(juce::Component& meter)
    {
        // At scale 1 the picture's pixels are the component's own coordinates.
        return meter.createComponentSnapshot(meter.getLocalBounds(), true, 1.0f);
    }

    std::string lastError;
};

TEST_F(ImageMeterTest, PeakPictureNamesFollowTheForeground)
{
    using VuMeterViews::MeterPictures;
    // One picture serves as its own peak picture. For a strip the count goes before the extension,
    // or in brackets behind it for a strip resource.
    EXPECT_EQ(MeterPictures::DefaultPeakName("bar.png", 1, false), "bar.png");
    EXPECT_EQ(MeterPictures::DefaultPeakName("led.png", 16, false), "led16.png");
    EXPECT_EQ(MeterPictures::DefaultPeakName("meter.astr", 12, true), "meter.astr[12]");
    EXPECT_EQ(MeterPictures::DefaultPeakName("meter.astr", 12, false), "meter12.astr");

    // Frame 16 left out: it would be found as the peak picture itself.
    WriteStrip("led", 15, 20, 100);
    EXPECT_EQ(
        BuildMeter<ImageVuMeter>("imagevumeter", R"(image-nb="16" fg-image="led.png" peak-hold-time="400")"),
        nullptr);
    EXPECT_NE(lastError.find("Can't find image led16.png for vumeter m"), std::string::npos) << lastError;
    EXPECT_EQ(BuildMeter<VuMeter>("vumeter", R"(fg-image="none.png")"), nullptr);
    EXPECT_NE(lastError.find("Can't find image none.png for vumeter m"), std::string::npos) << lastError;
    // The same missing file is reported as a strip once "image-nb" is above 1, because it is then
    // loaded another way.
    EXPECT_EQ(BuildMeter<VuMeter>("vumeter", R"(fg-image="none.png" image-nb="4")"), nullptr);
    EXPECT_NE(lastError.find("Can't find image strip none.png for vumeter m"), std::string::npos)
        << lastError;

    // 15 peak frames of led16.png found: the peak shows without a cursor size.
    WriteStrip("led16", 15, 20, 10);
    // The strip called led16.png is made of led161.png to led1615.png, one frame fewer than
    // "image-nb".
    auto* meter = BuildMeter<ImageVuMeter>(
        "imagevumeter", R"(image-nb="16" fg-image="led.png" peak-hold-time="400" vu-mapping="param")");
    ASSERT_NE(meter, nullptr) << lastError;
    EXPECT_TRUE(meter->ShowsPeak());
    EXPECT_EQ(meter->GetPictures().peakFrames.size(), 15u);
    // Frames change at sixteenths: only a change of frame repaints.
    EXPECT_FALSE(meter->NeedsRepaint(false, 0.50f, 0.52f));
    // Worked out for 16 frames: 0.50 gives 8 and 0.52 gives 8.32, the same frame, while 0.57 gives
    // 9.12, the next one.
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.50f, 0.57f));
    model.ChangeFromHost(kMeterLevel, 1.0f / 16.0f);
    meter->UpdateMeter();
    // Frames are numbered from 1: 1/16 of 16 is 1, which is the second frame.
    EXPECT_EQ(meter->GetPictures().currentFrame, 2);
    EXPECT_EQ(Snapshot(*meter).getPixelAt(10, 50), FrameGrey(2));
}

TEST_F(ImageMeterTest, StripFramesAndPeakFramesWithOverlap)
{
    WriteStrip("meter", 10, 20, 100);
    auto* meter = BuildMeter<VuMeter>(
        "vumeter", R"(image-nb="10" fg-image="meter.png" go-back-to-zero="0" use-param-mapping="1")");
    ASSERT_NE(meter, nullptr) << lastError;
    EXPECT_FALSE(meter->isTimerRunning());
    model.ChangeFromHost(kMeterLevel, 0.55f);
    // No tick is needed, since without the fall to zero the level is taken over at once. 0.55 of
    // 10 is 5.5, cut to 5, so frame 6 shows.
    EXPECT_EQ(meter->GetPictures().currentFrame, 6);
    const juce::Image shown = Snapshot(*meter);
    // The same grey near both ends shows that a strip frame is drawn whole and not cut at the
    // level.
    EXPECT_EQ(shown.getPixelAt(10, 5), FrameGrey(6));
    EXPECT_EQ(shown.getPixelAt(10, 95), FrameGrey(6));

    // Four peak frames of 20 pixels overlapping by 2: 74 pixels in all.
    WriteStrip("bar", 4, 20, 100);
    // These files are bar51.png to bar54.png. A file bar5.png must not exist, or it would be taken
    // as a single peak picture; that is why the strip above stops at four.
    WriteStrip("bar5", 4, 20, 20);
    meter = BuildMeter<VuMeter>("vumeter",
                                R"(image-nb="5" fg-image="bar.png" show-peak="1" peak-image-overlap="2")");
    ASSERT_NE(meter, nullptr) << lastError;
    const auto& frames = meter->GetPictures().peakFrames;
    ASSERT_EQ(frames.size(), 4u);
    // Each frame starts 20 - 2 = 18 pixels after the one above it. The list begins with frame 1,
    // which lies lowest, at 3 * 18 = 54.
    const float offsets[] = {54.0f / 74.0f, 36.0f / 74.0f, 18.0f / 74.0f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(frames[i].offset, offsets[i], 1e-6f) << i;
        EXPECT_NEAR(frames[i].size, 20.0f / 74.0f, 1e-6f) << i;
    }
}

TEST_F(ImageMeterTest, DrawnBarFallsBackToZeroWithItsEdge)
{
    // Defaults: vertical, 10 ticks of fall, no peak, one picture.
    auto* meter =
        BuildMeter<VuMeter>("vumeter", R"(bg-color="FF00C000" edge-color="FFFFFFFF" go-back-to-zero="0")");
    ASSERT_NE(meter, nullptr) << lastError;
    EXPECT_EQ(meter->GetFallTicks(), 10);
    EXPECT_FALSE(meter->ShowsPeak());
    model.ChangeFromHost(kMeterLevel, 0.1f); // -20 dB: half the meter
    EXPECT_NEAR(meter->GetLevel(), 0.5f, 1e-5f);
    const juce::Image bar = Snapshot(*meter);
    EXPECT_TRUE(testing::MatchesApprovedPicture(bar, "half_with_edge"));
    // The bar fills rows 50 to 99, and its edge takes the top four of them, 50 to 53.
    EXPECT_EQ(bar.getPixelAt(10, 49).getAlpha(), 0);
    EXPECT_EQ(bar.getPixelAt(10, 50), juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(bar.getPixelAt(10, 53), juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(bar.getPixelAt(10, 54), juce::Colour(0xFF00C000u));
    EXPECT_EQ(bar.getPixelAt(10, 99), juce::Colour(0xFF00C000u));

    // Back to zero over the ticks; 30 ms is no tick, so the bar stays empty.
    const std::pair<std::string, int> falls[] = {{"time-to-zero=\"430\"", 10}, {"time-to-zero=\"30\"", 0}};
    for (const auto& [attribute, ticks] : falls)
    {
        // Back to 0 before the build, so that the 1.0 sent below is a real change for the new
        // meter.
        model.ChangeFromHost(kMeterLevel, 0.0f);
        meter = BuildMeter<VuMeter>("vumeter", attribute);
        ASSERT_NE(meter, nullptr) << lastError;
        EXPECT_EQ(meter->GetFallTicks(), ticks);
        model.ChangeFromHost(kMeterLevel, 1.0f);
        // A level change already counts as a tick: with 10 ticks the level loses 0.1 at once and
        // shows 0.9, then 0.8 after the next change.
        EXPECT_NEAR(meter->GetLevel(), ticks == 0 ? 0.0f : 0.9f, 1e-5f) << attribute;
        model.ChangeFromHost(kMeterLevel, 0.0f);
        EXPECT_NEAR(meter->GetLevel(), ticks == 0 ? 0.0f : 0.8f, 1e-5f) << attribute;
        // Eight steps of 0.1 use up the remaining 0.8.
        for (int i = 0; i < 8; ++i)
            meter->UpdateMeter();
        EXPECT_NEAR(meter->GetLevel(), 0.0f, 1e-5f) << attribute;
    }
    // The cursor size needs "show-peak".
    meter = BuildMeter<VuMeter>("vumeter", R"(peak-cursor-size="8")");
    ASSERT_NE(meter, nullptr);
    // The 8 is ignored and the default size stays.
    EXPECT_EQ(meter->GetPeakCursorSize(), 3);
    EXPECT_FALSE(meter->ShowsPeak());
}

TEST_F(ImageMeterTest, ParameterMappingGivesTheCurvesPositionWhateverTheRange)
{
    // A -60..0 dB range must not read as an empty meter.
    MappingTools::PotardMapping decibels;
    decibels.min = -60.0f;
    decibels.max = 0.0f;
    model.mappings[kMeterLevel] = decibels;
    auto* meter = BuildMeter<VuMeter>("vumeter", R"(use-param-mapping="1" go-back-to-zero="0")");
    ASSERT_NE(meter, nullptr) << lastError;
    // A value above the range, 1.7, has to end at the top of the meter and not beyond it.
    const std::pair<float, float> values[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.7f, 1.0f}};
    for (const auto& [value, position] : values)
    {
        model.ChangeFromHost(kMeterLevel, value);
        EXPECT_NEAR(meter->GetLevel(), position, 1e-6f) << value;
    }
}

TEST_F(ImageMeterTest, PeakHoldsAboveTheFallingLevel)
{
    auto* meter = BuildMeter<VuMeter>("vumeter", R"(show-peak="1" peak-cursor-size="5" time-show-peak="80"
                                                    bg-color="FF00C000")");
    ASSERT_NE(meter, nullptr) << lastError;
    model.ChangeFromHost(kMeterLevel, 1.0f);
    model.ChangeFromHost(kMeterLevel, 0.0f);
    // Three ticks let the level drop while the peak still stands.
    for (int i = 0; i < 3; ++i)
        meter->UpdateMeter();
    EXPECT_GT(meter->GetPeak(), meter->GetLevel());
    const juce::Image held = Snapshot(*meter);
    EXPECT_TRUE(testing::MatchesApprovedPicture(held, "peak_cursor"));
    // Long enough for the hold to run out and for the peak to fall as well.
    for (int i = 0; i < 40; ++i)
        meter->UpdateMeter();
    EXPECT_LT(meter->GetPeak(), 0.01f);
    EXPECT_LT(meter->GetLevel(), 0.01f);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
