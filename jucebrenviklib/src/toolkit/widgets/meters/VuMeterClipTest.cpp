/*
 * Builds the clip light and the peak read-out from XML elements, plays level and mode changes as
 * the host would send them, and checks the light, the text, the timer and drawn pixels. Both
 * widgets listen to the same model, so the read-out's fixture extends the clip's and shares its
 * parameters and helpers. No test waits for a hold to run out: timerCallback is called by hand and
 * the timer is judged by its interval and running state. A test that builds again calls Reset in
 * between, and parameter values set before it stay in the model.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterClip.h"

#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterPeakDisplay.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A parameter id, not a level. The threshold of the same name belongs to the widget class and has
// to be written VuMeterClip::kClipLevel here.
constexpr uint32_t kClipLevel = 20;
constexpr uint32_t kClipLevelRight = 21;
// The constructor below does not add this parameter, so it has to come with the base fixture.
// SetMode relies on it having four items.
constexpr uint32_t kClipMode = 5; // items A, B, C, D

// Adds two level parameters that start at 0, so a freshly built clip is dark and a read-out shows
// silence.
class VuMeterClipTest : public ButtonTesting::ButtonFixture
{
protected:
    VuMeterClipTest()
    {
        model.params[kClipLevel] = {"Level", {}, 0.0f, 0.0f, 0, {}};
        model.params[kClipLevelRight] = {"LevelR", {}, 0.0f, 0.0f, 0, {}};
    }

    // A clip "clip" of 100 x 20 over Level ("Peak") and Mode ("Reset Mode").
    VuMeterClip* BuildClip(const std::string& attributes, bool withMode = true)
    {
        // The two opaque colours differ and nothing else paints the area, so a pixel tells three
        // states apart: off, lit, or not drawn at all (alpha 0).
        WritePicture("off.png", 100, 20,
                     [](juce::Image& i) { i.clear(i.getBounds(), juce::Colour(0xFF202020u)); });
        WritePicture("on.png", 100, 20,
                     [](juce::Image& i) { i.clear(i.getBounds(), juce::Colour(0xFFFF2020u)); });
        // Without the mode child the hold can only come from "reset-time".
        const std::string mode = withMode ? R"(<multiple_params param="Mode" title="Reset Mode"/>)" : "";
        const std::string error = Build(
            R"(<vumeterclip title="clip" x="0" y="0" w="100" h="20" img-off="off.png" img-on="on.png" )" +
            attributes + ">" + mode + R"(<multiple_params param="Level" title="Peak"/></vumeterclip>)");
        // An ASSERT macro returns void and cannot stand in a function with a result, so a failed
        // build is noted here and callers check the pointer themselves.
        EXPECT_EQ(error, "");
        return Find<VuMeterClip>("clip");
    }

    // Forgets the built widgets before the next build.
    void Reset()
    {
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
    }

    // Aims at the middle of the item's quarter: index 2 gives 2.5 / 4 = 0.625, well inside 0.5 to
    // 0.75, so float rounding cannot tip it into a neighbouring item.
    void SetMode(int index) { model.ChangeFromHost(kClipMode, (static_cast<float>(index) + 0.5f) / 4.0f); }
};

TEST_F(VuMeterClipTest, FullScaleLightsAndTheHoldStartsWhenTheLevelFalls)
{
    VuMeterClip* clip = BuildClip("");
    ASSERT_NE(clip, nullptr);
    // One value just under the threshold and one equal to it show that the comparison includes the
    // threshold itself.
    model.ChangeFromHost(kClipLevel, 0.9989f);
    EXPECT_FALSE(clip->IsLit());
    model.ChangeFromHost(kClipLevel, 0.999f);
    EXPECT_TRUE(clip->IsLit());
    EXPECT_TRUE(clip->GetToggleState());

    // Mode 2 holds 1500 ms, counted from the fall below full scale.
    SetMode(2);
    // The light is on when the mode changes, so a timer may already count. Stopping it makes the
    // next checks depend on the level changes alone.
    clip->stopTimer();
    model.ChangeFromHost(kClipLevel, 1.0f);
    EXPECT_FALSE(clip->isTimerRunning());
    model.ChangeFromHost(kClipLevel, 0.5f);
    EXPECT_TRUE(clip->isTimerRunning());
    EXPECT_EQ(clip->getTimerInterval(), 1500);
    // Back at full scale the hold waits again.
    model.ChangeFromHost(kClipLevel, 1.0f);
    EXPECT_FALSE(clip->isTimerRunning());
    model.ChangeFromHost(kClipLevel, 0.5f);
    // Stands for the end of the 1500 ms. One call has to put out the light and also stop the
    // timer, which would otherwise fire again.
    clip->timerCallback();
    EXPECT_FALSE(clip->IsLit());
    EXPECT_FALSE(clip->isTimerRunning());

    // Mode 3 while counting runs the old period once; later clips hold 3000.
    model.ChangeFromHost(kClipLevel, 1.0f);
    model.ChangeFromHost(kClipLevel, 0.2f);
    SetMode(3);
    EXPECT_EQ(clip->getTimerInterval(), 1500);
    EXPECT_EQ(clip->GetHoldMs(), 3000);
    SetMode(0);
    // The running timer lags one mode change behind: it now takes the 3000 of mode 3, while the
    // 200 of mode 0 waits for its turn.
    EXPECT_EQ(clip->getTimerInterval(), 3000);
    EXPECT_EQ(clip->GetHoldMs(), 200);

    // Mode 1: no hold, the light stays until a click or the slot.
    SetMode(1);
    EXPECT_FALSE(clip->isTimerRunning());
    model.ChangeFromHost(kClipLevel, 1.0f);
    model.ChangeFromHost(kClipLevel, 0.0f);
    EXPECT_TRUE(clip->IsLit());
    EXPECT_FALSE(clip->isTimerRunning());
    // The press itself puts out the light, before any release.
    clip->mouseDown(Event(*clip, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE(clip->IsLit());
    clip->mouseUp(Event(*clip));
    EXPECT_FALSE(clip->IsLit()); // a release never toggles it on
    // Lights the clip again so that the slot has something to clear; on a dark clip the check
    // after it would pass whatever the slot did.
    model.ChangeFromHost(kClipLevel, 1.0f);
    ButtonTesting::ButtonSlot<void()>(*clip, "ResetClip")();
    EXPECT_FALSE(clip->IsLit());
}

TEST_F(VuMeterClipTest, ResetTimeAndMissingLevel)
{
    // A time of 0 or less means no automatic reset.
    const std::pair<std::string, int> times[] = {
        {"reset-time=\"500\"", 500}, {"reset-time=\"0\"", 0}, {"reset-time=\"-20\"", -20}, {"", 0}};
    // The hold is reported as it was read, even -20, so IsAutoReset and not GetHoldMs tells
    // whether it is in force.
    for (const auto& [attribute, hold] : times)
    {
        VuMeterClip* clip = BuildClip(attribute, false);
        ASSERT_NE(clip, nullptr) << attribute;
        EXPECT_EQ(clip->IsAutoReset(), hold > 0) << attribute;
        EXPECT_EQ(clip->GetHoldMs(), hold) << attribute;
        Reset();
    }
    builder.SetLastError({});
    // The level is bound here through the element's own "param", which carries no title. Being
    // bound is not enough, and the message has to name both the element and the widget.
    EXPECT_NE(Build(R"(<vumeterclip title="bare" x="0" y="0" w="10" h="10" param="Level"/>)")
                  .find("vumeterclip bare: a parameter titled Peak is required"),
              std::string::npos);
}

TEST_F(VuMeterClipTest, GlowMarginSqueezesTheLight)
{
    // The "vertical" margin trims the left and right sides: 0.25 of 100 pixels is 25 on each,
    // which leaves columns 25 to 74.
    VuMeterClip* clip = BuildClip("glow-margin-vertical=\"0.25\"");
    ASSERT_NE(clip, nullptr);
    model.ChangeFromHost(kClipLevel, 1.0f);
    // Transparent pixels beside the light also show that the off picture is not painted beneath it
    // while the clip is lit.
    const juce::Image lit = clip->createComponentSnapshot(clip->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(lit, "lit_squeezed"));
    // 50 pixels wide from x = 25.
    EXPECT_EQ(lit.getPixelAt(24, 10).getAlpha(), 0);
    EXPECT_EQ(lit.getPixelAt(25, 10), juce::Colour(0xFFFF2020u));
    EXPECT_EQ(lit.getPixelAt(74, 10), juce::Colour(0xFFFF2020u));
    EXPECT_EQ(lit.getPixelAt(75, 10).getAlpha(), 0);
    clip->ResetClip();
    const juce::Image off = clip->createComponentSnapshot(clip->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(off.getPixelAt(50, 10), juce::Colour(0xFF202020u));
}

TEST_F(VuMeterClipTest, WithoutPicturesTheStateColoursShow)
{
    ASSERT_EQ(Build(R"(<vumeterclip title="led" x="0" y="0" w="5" h="4" reset-time="1500"
                           bg-color="FF202830" bg-active-color="FFE0483C">
                           <multiple_params param="Level" title="Peak"/></vumeterclip>)"),
              "");
    VuMeterClip* clip = Find<VuMeterClip>("led");
    ASSERT_NE(clip, nullptr);
    // Takes a new snapshot on each call, so the same lambda reads the dark and the lit state.
    const auto centre = [clip]
    { return clip->createComponentSnapshot(clip->getLocalBounds(), true, 1.0f).getPixelAt(2, 2); };
    EXPECT_EQ(centre(), juce::Colour(0xFF202830u));
    model.ChangeFromHost(kClipLevel, 1.0f);
    EXPECT_EQ(centre(), juce::Colour(0xFFE0483Cu));
}

// A read-out "peak" over Level and LevelR, with Mode as reset mode when asked.
class VuMeterPeakDisplayTest : public VuMeterClipTest
{
protected:
    // The levels come as two children without titles. A "param" passed in attributes then names
    // the reset mode and not a third level.
    VuMeterPeakDisplay* BuildPeak(const std::string& attributes)
    {
        const std::string error = Build(
            R"(<vumeterpeak title="peak" x="0" y="0" w="80" h="20" text-color="FFFFFFFF" )" + attributes +
            R"(><multiple_params param="Level"/><multiple_params param="LevelR"/></vumeterpeak>)");
        EXPECT_EQ(error, "");
        return Find<VuMeterPeakDisplay>("peak");
    }
};

TEST_F(VuMeterPeakDisplayTest, PeakTexts)
{
    // Words stand only for exact 0 and 1. Just beside full scale the number is printed: 0.9995
    // gives -0.004, shown as "-0.0" with its sign, and 1.05 gives 0.42, shown as "0.4".
    const std::tuple<float, bool, std::string> cases[] = {
        {0.0f, true, "-inf"},     {1.0f, true, "CLIP"},      {0.9995f, true, "-0.0 dB\n"},
        {1.2f, true, "1.6 dB\n"}, {0.5f, true, "-6.0 dB\n"}, {0.5f, false, "-6.0\n"},
        {1.0f, false, "CLIP"},    {1.05f, false, "0.4\n"},
    };
    for (const auto& [peak, unit, text] : cases)
        EXPECT_EQ(VuMeterPeakDisplay::PeakText(peak, unit), text) << peak;
}

TEST_F(VuMeterPeakDisplayTest, TextFollowsFullScaleTheHoldAndDoubleClicks)
{
    VuMeterPeakDisplay* peak = BuildPeak("");
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(peak->GetShownText(), "-inf");
    // Without a reset mode only full scale and double clicks refresh it.
    model.ChangeFromHost(kClipLevel, 0.5f);
    EXPECT_EQ(peak->GetShownText(), "-inf");
    EXPECT_FALSE(peak->isTimerRunning());
    model.ChangeFromHost(kClipLevel, 0.9995f);
    EXPECT_EQ(peak->GetShownText(), "-0.0 dB\n");
    model.ChangeFromHost(kClipLevelRight, 0.25f);
    // The smaller level arrives last, so "-12.0" can only be the maximum of both levels; the
    // latest value, 0.125, would read "-18.1".
    model.ChangeFromHost(kClipLevel, 0.125f);
    peak->mouseDoubleClick(Event(*peak));
    EXPECT_EQ(peak->GetShownText(), "-12.0 dB\n");
    model.ChangeFromHost(kClipLevel, 0.0f);
    model.ChangeFromHost(kClipLevelRight, 0.0f);
    peak->mouseDoubleClick(Event(*peak));
    EXPECT_EQ(peak->GetShownText(), "-inf");

    Reset();
    peak = BuildPeak(R"(param="Mode" reset-time="700" display-dB="false")");
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(peak->GetHoldMs(), 700);
    // Item 2 brings its own hold, which replaces the 700 read from the attribute.
    SetMode(2);
    EXPECT_TRUE(peak->IsAutoReset());
    EXPECT_EQ(peak->GetHoldMs(), 1500);
    model.ChangeFromHost(kClipLevelRight, 0.5f);
    EXPECT_TRUE(peak->isTimerRunning());
    EXPECT_EQ(peak->getTimerInterval(), 1500);
    EXPECT_EQ(peak->GetShownText(), "-inf");
    // The text stayed "-inf" during the wait; the levels are read when it ends.
    peak->timerCallback();
    EXPECT_EQ(peak->GetShownText(), "-6.0\n");
    EXPECT_FALSE(peak->isTimerRunning());
    // Mode 0 stops the wait.
    model.ChangeFromHost(kClipLevel, 0.1f);
    EXPECT_TRUE(peak->isTimerRunning());
    SetMode(0);
    EXPECT_FALSE(peak->isTimerRunning());
    EXPECT_FALSE(peak->IsAutoReset());

    // Stopping the wait did not rewrite the text, so the picture shows "-6.0" from the last
    // refresh.
    const juce::Image shown = peak->createComponentSnapshot(peak->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(shown, "text"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
