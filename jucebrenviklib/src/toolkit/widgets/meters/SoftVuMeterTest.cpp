/*
 * Tests the meter through its real path: Build makes it from XML, the model sends amplitudes as a
 * host would, and the tests read back levels, thresholds and snapshot pixels. A test must call
 * Build before it uses the meter pointer, Slot or Snapshot, and a further Build replaces the
 * meter. Time does not pass by itself here; the tests call UpdateMeter for each tick. The meter is
 * 200 high, so an upright position p lies at row 200 * (1 - p).
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/SoftVuMeter.h"

#include <cmath>
#include <limits>
#include <string>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Key of the Level parameter in the model. Host changes are sent by this key, while the XML refers
// to the parameter by its name.
constexpr uint32_t kVuLevel = 90;

TEST(VuMeterScaleTest, AmplitudesAndDecibelsBecomePositions)
{
    // The scale is linear in decibels only piece by piece: 0.1 is -20 dB and gives 0.5, 0.0316 is
    // -30 dB and gives 0.3, 0.01 is -40 dB and gives 0.15. An amplitude of 2 is about +6 dB and
    // goes past 1, so the result is not capped. Zero, negative and NaN input all give 0.
    const std::pair<float, float> amplitudes[] = {
        {1.0f, 1.0f},    {0.1f, 0.5f},
        {0.001f, 0.05f}, {0.0003f, 0.0f},
        {2.0f, 1.1505f}, {0.0316f, 0.3f},
        {0.01f, 0.15f},  {0.0f, 0.0f},
        {-1.0f, 0.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& [a, position] : amplitudes)
        EXPECT_NEAR(IVuMeter::PpmPosition(a), position, 2e-3f) << a;
}

// A meter "vu" of 20 x 200 over Level (ppm amplitudes).
class SoftVuMeterTest : public ::testing::Test
{
protected:
    SoftVuMeterTest()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[kVuLevel] = {"Level", {}, 0.0f, 0.0f, 0, {}};
    }

    // Writes the XML, builds it and returns the builder's last error, which is empty on success.
    // After a failed build meter is null.
    std::string Build(const std::string& attributes, const std::string& children = "")
    {
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><softvumeter title=\"vu\" x=\"0\" y=\"0\" "
            "w=\"20\" h=\"200\" param=\"Level\" fg-color=\"ff00ff00\" bg-color=\"ff202020\" " +
                attributes + ">" + children + "</softvumeter></components></rootnode>");
        meter = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        // Clears the error of an earlier Build, which would otherwise be returned as if it
        // belonged to this one.
        builder.SetLastError({});
        builder.BuildUI(main);
        meter = dynamic_cast<SoftVuMeter*>(builder.FindComponent("vu"));
        return builder.GetLastError();
    }

    void Slot(const std::string& name, double value, int index)
    {
        SignalInfo info;
        ASSERT_TRUE(meter->GetSlot(name, info));
        // The any_cast throws unless the slot holds exactly this function type, so it also pins
        // the signature registered in SetAttributes.
        boost::any_cast<std::function<void(double, int)>>(info.object)(value, index);
    }

    juce::Image Snapshot() { return meter->createComponentSnapshot(meter->getLocalBounds(), true, 1.0f); }

    // Members are built in this order and destroyed in reverse, so JUCE is up before the
    // components exist and stays up until they are gone. The builder takes root and model and has
    // to follow them.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    // Points to a component found through the builder; the fixture does not delete it.
    SoftVuMeter* meter = nullptr;
};

TEST_F(SoftVuMeterTest, BadAttributesAreRefused)
{
    // The texts are compared with the message as it is emitted, including the absent space after
    // the component name.
    const std::pair<std::string, std::string> cases[] = {
        {"vu-mapping=\"PPM\"", "vu-mappingargument for component vuis not a valid vu-meter mapping."},
        {"", "Attribute (color) required not defined"},
    };
    EXPECT_NE(Build(cases[0].first).find(cases[0].second), std::string::npos);
    EXPECT_EQ(meter, nullptr);
    // One band without a colour fails the whole build, so no meter is left to find.
    EXPECT_NE(Build("", "<optionalcolor threshold=\"-6\"/>").find(cases[1].second), std::string::npos);
    EXPECT_EQ(meter, nullptr);
}

TEST_F(SoftVuMeterTest, ReleaseHoldAndPeakRelease)
{
    // Without release or peak no timer runs: the level follows at once.
    ASSERT_EQ(Build("release-time=\"30\""), "");
    EXPECT_FALSE(meter->IsTicking());
    model.ChangeFromHost(kVuLevel, 0.1f);
    EXPECT_NEAR(meter->GetLevel(), 0.5f, 1e-5f);

    // A release of 410 gives 10 ticks, so each tick lowers the level by 0.1, and a hold of 80
    // lasts two ticks.
    ASSERT_EQ(Build("release-time=\"410\" peak-hold-time=\"80\" peak-cursor-size=\"4\""), "");
    EXPECT_TRUE(meter->IsTicking());
    EXPECT_EQ(meter->GetReleaseTicks(), 10);
    EXPECT_EQ(meter->GetPeakReleaseTicks(), 10);
    model.ChangeFromHost(kVuLevel, 1.0f);
    EXPECT_EQ(meter->GetLevel(), 0.0f); // the next tick applies it
    meter->UpdateMeter();
    EXPECT_EQ(meter->GetLevel(), 1.0f);
    EXPECT_EQ(meter->GetPeak(), 1.0f);
    model.ChangeFromHost(kVuLevel, 0.0f);
    const float levels[] = {0.9f, 0.8f, 0.7f, 0.6f};
    const float peaks[] = {1.0f, 1.0f, 0.9f, 0.8f}; // two ticks of hold
    for (size_t i = 0; i < 4; ++i)
    {
        meter->UpdateMeter();
        EXPECT_NEAR(meter->GetLevel(), levels[i], 1e-5f) << i;
        EXPECT_NEAR(meter->GetPeak(), peaks[i], 1e-5f) << i;
    }
    // Six steps of 0.1 take the level from 0.6 to 0. The comparison below is exact, so no rounding
    // residue may remain.
    for (int i = 0; i < 6; ++i)
        meter->UpdateMeter();
    EXPECT_EQ(meter->GetLevel(), 0.0f);

    // An infinite peak only rises.
    ASSERT_EQ(Build("peak-cursor-size=\"4\" infinite-peak=\"1\""), "");
    model.ChangeFromHost(kVuLevel, 0.1f);
    meter->UpdateMeter();
    model.ChangeFromHost(kVuLevel, 0.001f);
    // Enough ticks for the level to fall from 0.5 to 0.05, while the peak has to stay at 0.5.
    for (int i = 0; i < 30; ++i)
        meter->UpdateMeter();
    EXPECT_NEAR(meter->GetPeak(), 0.5f, 1e-5f);
    EXPECT_NEAR(meter->GetLevel(), 0.05f, 1e-5f);
    // A cursor of 0 pixels or no hold turns the peak off.
    ASSERT_EQ(Build("peak-hold-time=\"0\" peak-cursor-size=\"4\""), "");
    EXPECT_FALSE(meter->ShowsPeak());
}

TEST_F(SoftVuMeterTest, BandsColourTheBar)
{
    ASSERT_EQ(Build("release-time=\"0\" separation-thickness=\"2\"",
                    "<optionalcolor threshold=\"-20\" color=\"ffffff00\"/><optionalcolor threshold=\"-6\" "
                    "color=\"ffff0000\"/>"),
              "");
    ASSERT_EQ(meter->GetBands().size(), 2u);
    EXPECT_NEAR(meter->GetBands()[0].threshold, 0.5f, 1e-5f);
    EXPECT_NEAR(meter->GetBands()[1].threshold, 0.85f, 1e-5f);
    // Inverts the upper part of the ppm scale, where 40 dB would span one full unit: 0.9 is -4 dB,
    // an amplitude of about 0.63.
    model.ChangeFromHost(kVuLevel, std::pow(10.0f, (0.9f - 1.0f) * 2.0f)); // position 0.9
    EXPECT_NEAR(meter->GetLevel(), 0.9f, 1e-5f);
    const juce::Image image = Snapshot();
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "bands"));
    // Samples the middle column. The thresholds 0.5 and 0.85 lie at rows 100 and 30 and the level
    // 0.9 at row 20, so the rows checked below fall on both sides of each boundary.
    const auto at = [&](int y) { return image.getPixelAt(10, y).getARGB(); };
    EXPECT_EQ(at(190), 0xff00ff00u); // default band, from the bottom
    EXPECT_EQ(at(105), 0xff00ff00u);
    EXPECT_EQ(at(95), 0xffffff00u); // above -20 dB
    EXPECT_EQ(at(35), 0xffffff00u);
    EXPECT_EQ(at(25), 0xffff0000u);  // above -6 dB
    EXPECT_EQ(at(10), 0xff202020u);  // above the level: the track
    EXPECT_EQ(at(100), 0xff202020u); // the gaps between bands
    EXPECT_EQ(at(30), 0xff202020u);
    // A level of 0.3 draws one segment only.
    model.ChangeFromHost(kVuLevel, 0.0316227766f);
    EXPECT_NEAR(meter->GetLevel(), 0.3f, 1e-4f);
    const juce::Image low = Snapshot();
    EXPECT_EQ(low.getPixelAt(10, 190).getARGB(), 0xff00ff00u);
    // The bar now ends near row 140, so row 95, yellow before, shows the track again.
    EXPECT_EQ(low.getPixelAt(10, 95).getARGB(), 0xff202020u);

    // The slots move thresholds; bad indexes are ignored.
    Slot("SetOptionalColorThresholdDB", -12.0, 5);
    Slot("SetOptionalColorThresholdDB", 0.0, 1);
    EXPECT_FLOAT_EQ(meter->GetBands()[1].threshold, 1.0f);
    // This slot takes an amplitude under ppm, so 0.1 must arrive as 0.5; stored unconverted it
    // would be 0.1.
    Slot("SetOptionalColorThreshold", 0.1, 0);
    EXPECT_NEAR(meter->GetBands()[0].threshold, 0.5f, 1e-5f);
}

// With the foreground's gradient on, the lowest band runs from the
// foreground at its top to the background fill at the bottom.
TEST_F(SoftVuMeterTest, AForegroundGradientShadesTheLowestBand)
{
    ASSERT_EQ(Build("release-time=\"0\" fg-gradient=\"1\""), "");
    model.ChangeFromHost(kVuLevel, 1.0f);
    const juce::Image image = Snapshot();
    // At full level the single segment spans the whole height, so green falls from 255 at the top
    // to 32 at the bottom and passes about 143 halfway.
    const juce::Colour top = image.getPixelAt(10, 2);
    const juce::Colour middle = image.getPixelAt(10, 100);
    const juce::Colour bottom = image.getPixelAt(10, 197);
    EXPECT_GT(top.getGreen(), 0xf0) << top.toDisplayString(true);
    EXPECT_LT(bottom.getGreen(), 0x30) << bottom.toDisplayString(true);
    EXPECT_NEAR(middle.getGreen(), (0xff + 0x20) / 2, 8) << middle.toDisplayString(true);
}

TEST_F(SoftVuMeterTest, SheenGlowAndRepaintRule)
{
    EXPECT_EQ(SoftVuMeter::SheenOf(juce::Colour(100, 100, 100), 1.0f).getRed(), 177);
    // With strength 3, an empty channel becomes 255 - 255 / 4 = 191.25, cut to 0xBF. Full red
    // cannot rise further, and the alpha is kept.
    EXPECT_EQ(SoftVuMeter::SheenOf(juce::Colour(0x80FF0000u), 3.0f), juce::Colour(0x80FFBFBFu));

    ASSERT_EQ(Build("release-time=\"0\" glow=\"0.25\""), "");
    model.ChangeFromHost(kVuLevel, 1.0f);
    const juce::Image image = Snapshot();
    // The bar fills the middle half; the soft edges carry a fifth of its alpha.
    EXPECT_EQ(image.getPixelAt(10, 100).getARGB(), 0xff00ff00u);
    // Pixel 4 lies just outside the track, which starts at 5, where the fade is close to its
    // highest alpha of 51, or 0x33.
    EXPECT_LT(image.getPixelAt(4, 100).getAlpha(), 0x40);
    EXPECT_GT(image.getPixelAt(4, 100).getAlpha(), 0);

    // A level that moves within one pixel row does not repaint; silence does.
    EXPECT_FALSE(meter->NeedsRepaint(false, 0.5f, 0.502f));
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.5f, 0.506f));
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.001f, 0.0f));
    EXPECT_FALSE(meter->NeedsRepaint(false, 0.0f, 0.0f));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
