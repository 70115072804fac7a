/*
 * Drives the folding fader without waiting for real time: a global nanosecond count replaces the
 * steady clock, and the tests call the timer callback and usually the hover listener by hand. The
 * fixture builds a slider from XML on parameter 3 and keeps it, while a probe subclass opens up
 * the padding members. A test hovers, moves the clock, ticks, then reads the padding or the drawn
 * pixels. The clock has to stand at the right time before a hover, because the animation is
 * measured from there.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithAutoFoldFader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Global so that the probe's clock, a lambda without captures, can read it. The fixture sets it
// back to 0 for each test.
int64_t gAutoFoldTestNowNs = 0;

// The autofold slider on a clock the test moves, its paddings open.
class AutoFoldProbe : public SliderOf<ISlider, AutoFold>
{
public:
    AutoFoldProbe(const std::string& name, const ISliderAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : SliderComposer(name, attributes, generator, ids)
    {
        // The lambda reads the global at every call, so moving the global also moves the time of a
        // probe that is already built.
        SetFoldClock([] { return gAutoFoldTestNowNs; });
    }
    using WithAutoFoldFader::mDurationMs;
    using WithAutoFoldFader::mFoldedPaddingHeight;
    using WithFader::mPaddingHeight;
    using WithFader::mPaddingWidth;

    // Width comes first, then height: {0, 40} is a handle folded by 40 at its top and its bottom.
    std::pair<int, int> Padding() const { return {mPaddingWidth, mPaddingHeight}; }
};

class WithAutoFoldFaderTest : public ::testing::Test
{
protected:
    WithAutoFoldFaderTest()
    {
        gAutoFoldTestNowNs = 0;
        // "p3" in the XML refers to this key. The third field is the value: 0.5 puts the handle in
        // the middle of its travel.
        builder.model.params[3] = {"Cutoff", {}, 0.5f, 0.0f, 0, {}};
    }

    // The fixture owns the slider, so the returned reference holds until the next Build, which
    // replaces and destroys the earlier probe.
    AutoFoldProbe& Build(const std::string& attributes)
    {
        slider = builder.BuildWith(
            &MakeSlider<AutoFoldProbe>,
            R"(<slider param="p3" type="autofold" fader-size="20" fader-color="ff00ff00" )" + attributes +
                "/>",
            40, 100);
        // A cast to a reference throws std::bad_cast if the factory made another type, so a wrong
        // slider can't pass unnoticed.
        return dynamic_cast<AutoFoldProbe&>(*slider);
    }

    // One tick of the animation at ms after the start.
    static void TickAt(AutoFoldProbe& probe, int64_t ms)
    {
        // Milliseconds to nanoseconds: 125 becomes 125000000. The clock moves before the callback,
        // as the step works out its progress from it.
        gAutoFoldTestNowNs = ms * 1000000;
        probe.GetFoldTimer().timerCallback();
    }

    // The pointer entering or leaving, as the slider reports it to the
    // fold's listener.
    static void Hover(AutoFoldProbe& probe, bool enter)
    {
        // The listener ignores the event's content; it is built to satisfy the signature.
        const juce::MouseEvent event = SliderTesting::SliderTestEvent(probe, 1, 1, {}, 1);
        if (enter)
            probe.GetHoverListener().mouseEnter(event);
        else
            probe.GetHoverListener().mouseExit(event);
    }

    // Declared first, so it is destroyed last: the slider and the builder go while JUCE is still
    // initialised.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
    std::unique_ptr<ISlider> slider;
};

TEST_F(WithAutoFoldFaderTest, PaddingEasesBetweenFoldedAndOpen)
{
    // The open padding is 8 by 0 and the folded one 0 by 40.9, so the width grows while the height
    // shrinks in the same animation.
    AutoFoldProbe& probe =
        Build(R"(fader-padding-width="8" fader-padding-fold-height="40.9" fold-animation-duration-ms="500")");
    // Folded at rest, truncated.
    EXPECT_EQ(probe.Padding(), std::make_pair(0, 40));
    // The folded padding is set directly when the slider is built, so nothing runs before the
    // first hover.
    EXPECT_FALSE(probe.GetFoldTimer().isTimerRunning());

    Hover(probe, true);
    ASSERT_TRUE(probe.GetFoldTimer().isTimerRunning());
    EXPECT_EQ(probe.GetFoldTimer().getTimerInterval(), 10);
    struct Step
    {
        int64_t ms;
        std::pair<int, int> padding;
    };
    // Eased 0.125, 0.5 and 0.875 of the way at a quarter, half and three
    // quarters of the time; the open padding after it.
    for (const Step& step : {Step{125, {1, 35}}, Step{250, {4, 20}}, Step{375, {7, 5}}, Step{500, {8, 0}}})
    {
        // At 125 ms, a quarter of 500, the width is 8 * 0.125 = 1 and the height 7/8 of the folded
        // one, cut to 35.
        TickAt(probe, step.ms);
        EXPECT_EQ(probe.Padding(), step.padding) << step.ms;
    }
    // At exactly 500 ms the target is reached but the timer still runs; it takes a tick past the
    // duration to stop it.
    EXPECT_TRUE(probe.GetFoldTimer().isTimerRunning());
    TickAt(probe, 501);
    EXPECT_EQ(probe.Padding(), std::make_pair(8, 0));
    EXPECT_FALSE(probe.GetFoldTimer().isTimerRunning());
}

TEST_F(WithAutoFoldFaderTest, FoldedHandleIsAThinLine)
{
    // A 20 px handle at 0.5 of a vertical 40 x 100 slider: rows 40 to 59.
    AutoFoldProbe& probe = Build(R"(fader-padding-fold-height="9")");
    // Gives the first and last row whose pixel in column 20, the middle of the 40 px width, is
    // strongly green, or {-1, -1} when there is none. It also compares the whole image with the
    // approved picture of that name.
    const auto greenRows = [&probe](const std::string& name)
    {
        juce::Image image(juce::Image::ARGB, probe.getWidth(), probe.getHeight(), true);
        {
            // The graphics context ends with this block, so the drawing is complete before the
            // pixels are read.
            juce::Graphics g(image);
            probe.DrawBackground(g);
        }
        EXPECT_TRUE(testing::MatchesApprovedPicture(image, name));
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(20, y).getGreen() > 200)
            {
                first = first < 0 ? y : first;
                last = y;
            }
        return std::make_pair(first, last);
    };
    // A padding of 9 above and below takes 18 of the 20 rows, which leaves rows 49 and 50.
    EXPECT_EQ(greenRows("folded"), std::make_pair(49, 50));
    Hover(probe, true);
    TickAt(probe, 501);
    EXPECT_EQ(greenRows("open"), std::make_pair(40, 59));
}

TEST_F(WithAutoFoldFaderTest, LeavingMidwayFoldsFromWhereItWas)
{
    AutoFoldProbe& probe = Build(R"(fader-padding-fold-height="40")");
    Hover(probe, true);
    TickAt(probe, 250);
    ASSERT_EQ(probe.Padding().second, 20);
    Hover(probe, false);
    // A full duration again, from 20 back to 40.
    TickAt(probe, 500);
    // The fold started at 250 ms, so 500 ms is half of its time: 20 + (40 - 20) * 0.5 = 30.
    EXPECT_EQ(probe.Padding().second, 30);
    TickAt(probe, 751);
    EXPECT_EQ(probe.Padding().second, 40);
    EXPECT_FALSE(probe.GetFoldTimer().isTimerRunning());
}

TEST_F(WithAutoFoldFaderTest, NoDurationFoldsAtTheFirstTick)
{
    for (const char* duration : {"0", "-20"})
    {
        AutoFoldProbe& probe = Build(
            std::string(R"(fader-padding-fold-width="6" fold-animation-duration-ms=")") + duration + "\"");
        // The member is unsigned: -20 has to be raised to 0, as it would otherwise wrap to more
        // than four billion milliseconds.
        EXPECT_EQ(probe.mDurationMs, 0u) << duration;
        Hover(probe, true);
        // The clock has not moved: no time has passed, and still no 0 / 0.
        TickAt(probe, 0);
        EXPECT_EQ(probe.Padding(), std::make_pair(0, 0)) << duration;
        EXPECT_FALSE(probe.GetFoldTimer().isTimerRunning()) << duration;
    }
}

TEST_F(WithAutoFoldFaderTest, PointerOverTheSliderOrAChildUnfolds)
{
    AutoFoldProbe& probe = Build(R"(fader-padding-fold-height="40")");
    juce::Component child;
    child.setBounds(0, 0, 10, 10);
    probe.addAndMakeVisible(child);
    probe.setBounds(0, 0, 40, 100);
    // Without a window manager the toolkit's atom requests fail: logged.
    WrapperLib::InstallX11ErrorHandler();
    // A desktop peer lets the moves below go through JUCE's own mouse dispatch instead of the
    // direct listener calls of Hover.
    probe.addToDesktop(0);
    probe.setVisible(true);
    juce::ComponentPeer* peer = probe.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto moveTo = [peer](float x, float y, juce::int64 ms)
    {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y}, {},
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, ms);
    };
    // Onto the slider, then onto its child: each entry restarts the unfold
    // from the padding reached.
    moveTo(30.0f, 50.0f, 1);
    ASSERT_TRUE(probe.GetFoldTimer().isTimerRunning());
    TickAt(probe, 250);
    EXPECT_EQ(probe.Padding().second, 20);
    moveTo(5.0f, 5.0f, 2);
    TickAt(probe, 250 + 250);
    // The second entry starts at 250 ms from a padding of 20; halfway through its 500 ms, 10 is
    // left.
    EXPECT_EQ(probe.Padding().second, 10);
    probe.removeFromDesktop();
}

TEST_F(WithAutoFoldFaderTest, MapHoldsTheFaderAndTheFoldSettings)
{
    AutoFoldProbe& probe = Build("");
    const DeclarativeUI::AttributesMap& map = probe.GetAttributesMap();
    EXPECT_EQ(static_cast<const std::string&>(map.GetEntry("type").getter(probe)), "autofold");
    EXPECT_NE(map.FindEntry("fader-size"), nullptr);
    EXPECT_EQ(static_cast<unsigned>(map.GetEntry("fold-animation-duration-ms").defaultValue), 500u);
    // The map's setter writes the member directly, without an animation or a rebuild.
    map.GetEntry("fader-padding-fold-height").setter(probe, 12.5f);
    EXPECT_EQ(probe.mFoldedPaddingHeight, 12.5f);

    // The fader's checks still hold.
    EXPECT_THROW(builder.Build(R"(<slider param="p3" type="autofold"/>)"), CException);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
