/*
 * Drives a TimeRuler with synthetic mouse events, slot calls and XML attributes, and checks its
 * zoom, position, announced views and painted pixels. TimeRulerGraduationTest covers the static
 * helpers without a component. TimeRulerTest keeps a ruler in a window 400 wide, records
 * "ZoomChanged" in views and uses ExpectInvariants to check that the width follows the zoom and
 * the window stays covered. TimeRulerCreateTest goes through the builder, so that attributes,
 * styles and constants are read as in a real view. State carries over from step to step within a
 * test, so the order of its statements matters.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/TimeRuler.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The pixel tests tell the three colours apart by their green and red parts: the text has full
// green, above the threshold of 0x80, while the strip has 0x28 and the line none.
constexpr juce::uint32 kStripColour = 0xff202830u;
constexpr juce::uint32 kLineColour = 0xffff0000u;
constexpr juce::uint32 kTextColour = 0xff00ff00u;

// A parent that records the wheel events its ruler passes on.
class WheelParent : public juce::Component
{
public:
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        wheelAt.push_back(e.getPosition());
    }
    std::vector<juce::Point<int>> wheelAt;
};

// A ruler of 400 x 40 with a strip of 20, maximum time 10, in a window of
// 400 x 60 at the origin; the views it announces are recorded.
class TimeRulerTest : public ::testing::Test
{
protected:
    TimeRulerTest()
    {
        parent.setBounds(0, 0, 400, 60);
        parent.addAndMakeVisible(ruler);
        ruler.setBounds(0, 0, 400, 40);
        ruler.GetBackground().SetColour(juce::Colour(kStripColour));
        // The size has to be set by now, because this call takes 400 x 40 as the visible window
        // and 20 / 40 as the strip's share. The signals are connected after it, so the view it
        // announces is not recorded and each test starts with empty views.
        ruler.UpdateAfterChildrenLoading();
        testing::ConnectSignal<void(double, double)>(ruler, "ZoomChanged",
                                                     [this](double visible, double start)
                                                     { views.emplace_back(visible, start); });
        testing::ConnectSignal<void()>(ruler, "AutoZoomReset", [this] { ++autoResets; });
    }

    // An event at parent x and ruler y: the screen x, which drags measure,
    // stays that of the pointer while the ruler moves under it.
    juce::MouseEvent At(int parentX, int y)
    {
        // With the ruler at x -50, parent x 150 is local x 200. Each call reads the ruler's x
        // anew, so an event has to be built right before it is sent.
        const auto x = static_cast<float>(parentX - ruler.getX());
        const auto local = static_cast<float>(y);
        return SliderTesting::SliderTestEvent(ruler, x, local, juce::ModifierKeys::leftButtonModifier, 0,
                                              {x, local});
    }

    // The zoom's invariants: the width follows the zoom, and the window
    // stays inside the ruler.
    void ExpectInvariants(const std::string& where)
    {
        EXPECT_GE(ruler.GetZoom(), 1.0f) << where;
        EXPECT_LE(ruler.GetZoom(), static_cast<float>(ruler.GetMaxZoom())) << where;
        // 400 is the fixture's visible width, so this helper does not fit once a test has resized
        // the window. The product is taken in double, as in ApplyZoom, to round the same way.
        EXPECT_EQ(ruler.getWidth(), static_cast<int>(std::floor(400.0 * ruler.GetZoom()))) << where;
        EXPECT_LE(ruler.getX(), 0) << where;
        EXPECT_GE(ruler.getX(), 400 - ruler.getWidth()) << where;
    }

    juce::Image SnapshotOfWindow() { return parent.createComponentSnapshot({0, 0, 400, 40}, true, 1.0f); }

    // Declared first, so that it is constructed before the components and destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
    WheelParent parent;
    TimeRuler ruler{"ruler", 20, 10.0f, 1.0f};
    std::vector<std::pair<double, double>> views;
    int autoResets = 0;
};

TEST(TimeRulerGraduationTest, TheFirstIntervalWiderThanHalfALabelIsChosen)
{
    const std::vector<float> steps = TimeRuler::DefaultGraduationSteps();
    struct Case
    {
        double ppu;
        double label;
        double tick;
        double labelled;
    };
    const Case cases[] = {
        {40.0, 60.0, 1.0, 5.0},       // 2 x 40 x 1 = 80 > 60
        {1000.0, 60.0, 0.125, 0.25},  // the first entry
        {0.1, 60.0, 500.0, 1000.0},   // 2 x 0.1 x 500 = 100
        {0.05, 60.0, 1000.0, 1000.0}, // the last entry labels itself
        {0.03, 60.0, 1.0, 1.0},       // 2 x 0.03 x 1000 = 60 is not enough
    };
    for (const Case& c : cases)
    {
        const TimeRuler::Graduation g = TimeRuler::ChooseGraduation(steps, c.ppu, c.label);
        // The intervals come from the list without arithmetic, and each of these floats converts
        // to double exactly, so equality can be asked for.
        EXPECT_EQ(g.tick, c.tick) << c.ppu;
        EXPECT_EQ(g.label, c.labelled) << c.ppu;
    }
    // An empty list gets the same fallback of 1 and 1 as a list in which nothing is wide enough.
    const TimeRuler::Graduation none = TimeRuler::ChooseGraduation({}, 10.0, 60.0);
    EXPECT_EQ(none.tick, 1.0);
    EXPECT_EQ(none.label, 1.0);
}

TEST(TimeRulerGraduationTest, LabelsShowAsManyDecimalsAsTheTimeNeeds)
{
    const std::pair<double, const char*> cases[] = {
        {3.0, "3"},
        {2.5, "2.50"},
        {2.125, "2.125"},
        {0.0, "0"},
        {0.75, "0.75"},
        {1000.0, "1000"},
        // A sum of float intervals a hair off a whole number.
        {2.9999999, "3"},
    };
    // The last case is 1e-7 short of 3, inside the tolerance of a millionth of the interval, and
    // so counts as whole. It is a multiple of 0.25 by the same measure, so testing quarters first
    // would print "3.00".
    for (const auto& [time, text] : cases)
        EXPECT_EQ(TimeRuler::FormatTickLabel(time), text) << time;
}

TEST(TimeRulerGraduationTest, SpecificLevelsAreAListOfDecimalsSeparatedByCommas)
{
    const std::vector<float> three{1.0f, 2.5f, 10.0f};
    // One character out of place refuses the whole list, so Create keeps the regular intervals
    // instead of using half of what was written. A zero drops only itself.
    const std::pair<const char*, std::vector<float>> cases[] = {
        {"1,2.5,10", three},
        {"1, 2.5,   10", three},
        {"4", {4.0f}},
        {"1;2.5;10", {}},
        {"1, 2.5, 10,", {}},
        {" 1,2", {}},
        {"1,2 ", {}},
        {"1.,2", {}},
        {"", {}},
        // Zero intervals never advance; they are left out.
        {"0, 2", {2.0f}},
    };
    for (const auto& [text, steps] : cases)
        EXPECT_EQ(TimeRuler::ParseGraduationSteps(text), steps) << text;
}

TEST_F(TimeRulerTest, AutoZoomResetZoomAndNewZoomSetTheView)
{
    ExpectInvariants("after loading");
    testing::CallSlot(ruler, "AutoZoom", 0.5);
    // 0.5 widened by 5 % is 0.525 of the axis. The factor is a single-precision 1.05, which is why
    // the comparison allows a margin.
    EXPECT_NEAR(ruler.GetZoom(), 1.0 / 0.525, 1e-5);
    ExpectInvariants("auto zoom 0.5");
    EXPECT_EQ(ruler.getX(), 0);
    // 2 * 1.05 asks for more than the whole axis, a zoom of about 0.476, and is raised to 1.
    testing::CallSlot(ruler, "AutoZoom", 2.0);
    EXPECT_EQ(ruler.GetZoom(), 1.0f) << "clamped";
    testing::CallSlot(ruler, "AutoZoom", 0.25);
    testing::CallSlot(ruler, "AutoZoom", 0.0);
    EXPECT_EQ(ruler.GetZoom(), 1.0f) << "0 is the default zoom, as ResetZoom";
    testing::CallSlot(ruler, "AutoZoom", 0.25);
    testing::CallSlot(ruler, "ResetZoom");
    EXPECT_EQ(ruler.GetZoom(), 1.0f);
    // Five "AutoZoom" calls and one "ResetZoom"; the clamped call and those that return to the
    // default count too.
    ASSERT_EQ(views.size(), 6u) << "each of them announces the view";
    EXPECT_NEAR(views[0].first, 0.525, 1e-6);
    EXPECT_EQ(views[0].second, 0.0);

    views.clear();
    testing::CallSlot(ruler, "NewZoom", 0.25, 0.5);
    EXPECT_EQ(ruler.getWidth(), 1600);
    EXPECT_EQ(ruler.getX(), -800);
    testing::CallSlot(ruler, "NewZoom", 0.25, 0.9);
    EXPECT_EQ(ruler.getX(), -1200) << "held at the right end";
    EXPECT_TRUE(views.empty()) << "following another view emits nothing";
    ExpectInvariants("new zoom");

    // What another view may send that is no view at all.
    const std::pair<double, double> odd[] = {{0.0, 0.0},
                                             {std::numeric_limits<double>::quiet_NaN(), 0.5},
                                             {0.5, std::numeric_limits<double>::quiet_NaN()},
                                             {-1.0, 1e300},
                                             {1e-30, -5.0}};
    for (const auto& [visible, start] : odd)
    {
        testing::CallSlot(ruler, "NewZoom", visible, start);
        ExpectInvariants("new zoom " + std::to_string(visible) + " " + std::to_string(start));
    }
    testing::CallSlot(ruler, "NewZoom", 0.0, 0.0);
    // The division gives infinity, which is cut to kDefaultMaxZoom.
    EXPECT_EQ(ruler.GetZoom(), 256.0f) << "1 / 0 is the highest zoom";
}

TEST_F(TimeRulerTest, ZoomChangedIsNotEmittedAgainFromItsOwnListener)
{
    // The listener answers with a slot that itself ends in EmitZoomChanged. Without the guard
    // there, this test would recurse until the stack ran out.
    int calls = 0;
    testing::ConnectSignal<void(double, double)>(ruler, "ZoomChanged",
                                                 [&](double, double)
                                                 {
                                                     ++calls;
                                                     testing::CallSlot(ruler, "AutoZoom", 0.5);
                                                 });
    testing::CallSlot(ruler, "ResetZoom");
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(ruler.GetZoom(), 1.0 / 0.525, 1e-5) << "the nested change itself is made";
}

TEST_F(TimeRulerTest, VerticalDragsEngageAtHalfTheStripThenZoomOnePercentPerPixel)
{
    // The press at y 5 is the origin: the moves below are 2, 4, 6 and 9 pixels from it, not from
    // one another, because dy is not reset until it is used.
    ruler.mouseDown(At(100, 5));
    // Less than half the strip (10 px), moved in steps: nothing changes.
    for (int y : {7, 9, 11, 14})
        ruler.mouseDrag(At(100, y));
    EXPECT_EQ(ruler.GetZoom(), 1.0f);
    EXPECT_EQ(views.size(), 4u) << "each small move still announces the view";
    // 10 px from the press engages the drag without zooming.
    ruler.mouseDrag(At(100, 15));
    EXPECT_EQ(ruler.GetZoom(), 1.0f);
    // Counted from y 15, where the drag engaged: 20 pixels make a factor of 1.2.
    ruler.mouseDrag(At(100, 35));
    EXPECT_NEAR(ruler.GetZoom(), 1.2f, 1e-6) << "20 px down";
    ExpectInvariants("zoomed in");
    // The point under the pointer at the press stays under it: a quarter of
    // the axis at x 100.
    EXPECT_EQ(ruler.getX(), 100 - static_cast<int>(ruler.getWidth() * 0.25f));
    ruler.mouseDrag(At(100, 25));
    EXPECT_NEAR(ruler.GetZoom(), 1.2f * 0.9f, 1e-6) << "10 px up";
    // 525 pixels up make the factor 1 - 5.25 = -4.25, a negative zoom that ApplyZoom turns into 1.
    ruler.mouseDrag(At(100, -500));
    EXPECT_EQ(ruler.GetZoom(), 1.0f) << "never below the whole axis";
    ExpectInvariants("zoomed out");
    ruler.mouseUp(At(100, -500));

    // Once released, drags change nothing.
    ruler.mouseDrag(At(100, 200));
    EXPECT_EQ(ruler.GetZoom(), 1.0f);

    // A press below the strip starts nothing.
    views.clear();
    // The strip ends at 20. Without an accepted press OnDrag returns before its announcement,
    // hence the empty views.
    ruler.mouseDown(At(100, 25));
    ruler.mouseDrag(At(100, 60));
    ruler.mouseUp(At(100, 60));
    EXPECT_EQ(ruler.GetZoom(), 1.0f);
    EXPECT_TRUE(views.empty());
}

TEST_F(TimeRulerTest, HorizontalDragsPanWithinTheAxisAndKeepTheZoomAnchor)
{
    testing::CallSlot(ruler, "NewZoom", 0.5, 0.0);
    ASSERT_EQ(ruler.getWidth(), 800);
    views.clear();
    ruler.mouseDown(At(200, 5));
    ruler.mouseDrag(At(150, 5));
    EXPECT_EQ(ruler.getX(), -50);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_DOUBLE_EQ(views[0].first, 0.5);
    EXPECT_DOUBLE_EQ(views[0].second, 50.0 / 800.0);
    // Steps of -1150 and then +6000 pixels run far past both ends.
    ruler.mouseDrag(At(-1000, 5));
    EXPECT_EQ(ruler.getX(), -400) << "the right end stops at the window's";
    ruler.mouseDrag(At(5000, 5));
    EXPECT_EQ(ruler.getX(), 0);
    ExpectInvariants("panned");
    // The pan engaged the drag: vertical moves now zoom at once.
    ruler.mouseDrag(At(5000, 10));
    // 5 pixels down from the y of the last pan give a factor of 1.05 on top of zoom 2.
    EXPECT_NEAR(ruler.GetZoom(), 2.0f * 1.05f, 1e-5);
    ExpectInvariants("zoomed after pan");
    ruler.mouseUp(At(5000, 10));
}

TEST_F(TimeRulerTest, TheWheelScrollsOnlyWithTrackpadScrollAndAlwaysReachesTheParent)
{
    testing::CallSlot(ruler, "NewZoom", 0.5, 0.5);
    ASSERT_EQ(ruler.getX(), -400);
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = 0.1f;
    ruler.mouseWheelMove(At(120, 5), wheel);
    EXPECT_EQ(ruler.getX(), -400);
    // Without trackpad scrolling the event changes and announces nothing, yet the parent's count
    // of 3 below includes it.
    EXPECT_TRUE(views.empty());
    ruler.SetTrackpad(true, false);
    ruler.mouseWheelMove(At(120, 5), wheel);
    EXPECT_EQ(ruler.getX(), -370) << "0.1 is 30 pixels";
    EXPECT_EQ(views.size(), 1u);
    wheel.deltaX = 10.0f;
    ruler.mouseWheelMove(At(120, 5), wheel);
    EXPECT_EQ(ruler.getX(), 0);
    ExpectInvariants("wheel");
    ASSERT_EQ(parent.wheelAt.size(), 3u);
    EXPECT_EQ(parent.wheelAt[0], juce::Point<int>(120, 5)) << "in the parent's coordinates";

    // Magnify zooms only when asked to.
    ruler.mouseMagnify(At(100, 5), 2.0f);
    EXPECT_EQ(ruler.GetZoom(), 2.0f);
    ruler.SetTrackpad(true, true);
    ruler.mouseMagnify(At(100, 5), 2.0f);
    EXPECT_EQ(ruler.GetZoom(), 4.0f);
    ExpectInvariants("magnify");
}

TEST_F(TimeRulerTest, DoubleClickResetsOrAsksForAnAutoZoomWhenConfigured)
{
    // The view starts away from the default zoom and scrolled, so that a reset shows in both the
    // zoom and the position.
    testing::CallSlot(ruler, "NewZoom", 0.25, 0.5);
    views.clear();
    ruler.mouseDoubleClick(At(10, 5));
    EXPECT_EQ(ruler.GetZoom(), 4.0f) << "without zoom_reset nothing happens";
    EXPECT_TRUE(views.empty());

    ruler.SetZoomReset(true, false);
    ruler.mouseDoubleClick(At(10, 5));
    EXPECT_EQ(ruler.GetZoom(), 1.0f);
    EXPECT_EQ(ruler.getX(), 0);
    // SetZoom announces once and mouseDoubleClick once more at its end.
    EXPECT_EQ(views.size(), 2u);
    EXPECT_EQ(autoResets, 0);

    // A listener answers the request with the zoom that fits.
    testing::ConnectSignal<void()>(ruler, "AutoZoomReset",
                                   [this] { testing::CallSlot(ruler, "AutoZoom", 0.5); });
    ruler.SetZoomReset(true, true);
    views.clear();
    ruler.mouseDoubleClick(At(10, 5));
    EXPECT_EQ(autoResets, 1);
    EXPECT_NEAR(ruler.GetZoom(), 1.0 / 0.525, 1e-5);
    ASSERT_EQ(views.size(), 2u) << "the answer's view, then the view once more";
    EXPECT_EQ(views[0], views[1]);
}

TEST_F(TimeRulerTest, WindowResizesKeepTheZoomAndSelfResizesKeepTheWindow)
{
    testing::CallSlot(ruler, "NewZoom", 0.25, 0.0);
    ASSERT_EQ(ruler.getWidth(), 1600);
    EXPECT_EQ(ruler.GetVisibleWidth(), 400);
    // The parent lays the ruler out again at a new size.
    ruler.setBounds(0, 0, 200, 40);
    // The visible width is now 200, and the zoom of 4 makes the ruler 800 wide. The reaction runs
    // inside setBounds, so the ruler has resized itself again before that call returns.
    EXPECT_EQ(ruler.GetVisibleWidth(), 200);
    EXPECT_EQ(ruler.getWidth(), 800);
    EXPECT_EQ(ruler.GetZoom(), 4.0f);
    ruler.setBounds(0, 0, 200, 50);
    EXPECT_EQ(ruler.getWidth(), 800) << "a new height alone is a window resize too";
}

TEST_F(TimeRulerTest, MinTimeIntervalBoundsTheZoomAsTheMaximumTimeChanges)
{
    // 10 / 0.1 is taken in single precision; the same division in double would end at 99.
    ruler.SetMinTimeInterval(0.1f);
    EXPECT_EQ(ruler.GetMaxZoom(), 100);
    testing::CallSlot(ruler, "SetMaxValue", 20.0);
    EXPECT_EQ(ruler.GetMaxZoom(), 200);
    testing::CallSlot(ruler, "NewZoom", 1.0 / 150.0, 0.0);
    EXPECT_NEAR(ruler.GetZoom(), 150.0f, 1e-3);
    // 5 / 0.1 is 50, below the zoom of about 150, so SetMaxTime brings the zoom down itself
    // instead of leaving it to the next zoom request.
    testing::CallSlot(ruler, "SetMaxValueInt", 5);
    EXPECT_EQ(ruler.GetMaxTime(), 5.0f);
    EXPECT_EQ(ruler.GetMaxZoom(), 50);
    EXPECT_EQ(ruler.GetZoom(), 50.0f) << "halving the axis lowered the zoom";
    ExpectInvariants("lowered");
    testing::CallSlot(ruler, "SetMaxValue", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(ruler.GetMaxTime(), 5.0f) << "ignored";

    // Intervals tiny against the axis do not overflow the ruler's width.
    ruler.SetMinTimeInterval(1e-9f);
    // 5 / 1e-9 exceeds int, so the maximum zoom is held at INT_MAX. The width limit then decides:
    // 2684354 * 400 is 1073741600, just under 1 << 30.
    testing::CallSlot(ruler, "NewZoom", 0.0, 0.0);
    ExpectInvariants("tiny interval");
    EXPECT_LE(ruler.getWidth(), TimeRuler::kMaxRulerWidth);
}

// The ruler and its ticks at zoom 1 and 4, in the window.
TEST_F(TimeRulerTest, TicksAndLabelsAreDrawnInTheStripAtTheirTimes)
{
    ruler.SetMaxTime(10.0);
    ruler.SetFont(juce::Font(12.0f), true);
    // Left at their defaults both markers are white, and the pixel tests could not tell lines from
    // text.
    ruler.SetMarkerColours(juce::Colour(kTextColour), juce::Colour(kLineColour));

    // ppu and startTime state the expected view, worked out apart from the ruler: 400 / 10 = 40
    // from time 0, and 1600 / 10 = 160 from time 2.5.
    const auto check = [&](const juce::Image& image, const std::string& what, double ppu, double startTime)
    {
        // The tick at a whole time is a line of the line colour from the top.
        for (int t = 0; t < 11; ++t)
        {
            // Whole times have a tick at both zooms, labelled or not. At zoom 1 the tick for 10
            // falls on x 400, just outside the picture, and is skipped.
            const int x = static_cast<int>((t - startTime) * ppu);
            if (x < 0 || x >= 400)
                continue;
            EXPECT_EQ(image.getPixelAt(x, 0).getARGB(), kLineColour) << what << " t " << t;
            EXPECT_NE(image.getPixelAt(x, 21).getARGB(), kLineColour) << what << " below the strip, t " << t;
        }
        // Below the strip nothing is drawn; in it, the strip's colour.
        EXPECT_EQ(image.getPixelAt(3, 30).getAlpha(), 0) << what;
        EXPECT_EQ(image.getPixelAt(20, 18).getARGB(), kStripColour) << what;
        int text = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 400; ++x)
                if (image.getPixelAt(x, y).getGreen() > 0x80 && image.getPixelAt(x, y).getRed() < 0x40)
                    ++text;
        EXPECT_GT(text, 20) << what << ": labels";
    };

    const juce::Image unzoomed = SnapshotOfWindow();
    EXPECT_TRUE(testing::MatchesApprovedPicture(unzoomed, "timeruler-unzoomed"));
    check(unzoomed, "unzoomed", 40.0, 0.0);
    // Every label is centred on its tick: the ruler's ends show half of the
    // first and of the last.
    const auto textIn = [&unzoomed](int from, int to)
    {
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = from; x < to; ++x)
                count += unzoomed.getPixelAt(x, y).getGreen() > 0x80 ? 1 : 0;
        return count;
    };
    // The first label is centred on x 0, so just its right half shows, within the first pixels;
    // the last is centred on x 400 and shows its left half.
    EXPECT_GT(textIn(0, 4), 0);
    EXPECT_EQ(textIn(5, 20), 0);
    EXPECT_EQ(textIn(380, 392), 0);
    EXPECT_GT(textIn(393, 400), 0);

    testing::CallSlot(ruler, "NewZoom", 0.25, 0.25);
    const juce::Image zoomed = SnapshotOfWindow();
    EXPECT_TRUE(testing::MatchesApprovedPicture(zoomed, "timeruler-zoomed"));
    check(zoomed, "zoomed", 160.0, 2.5);
    // Zoomed in, the half and quarter times get ticks: 2.75 is at 40 px.
    EXPECT_EQ(zoomed.getPixelAt(40, 0).getARGB(), kLineColour);
}

TEST_F(TimeRulerTest, AnEmptyOrVeryLongAxisPaintsOnlyWhatFits)
{
    ruler.SetMarkerColours(juce::Colour(kTextColour), juce::Colour(kLineColour));
    // 0 is an accepted maximum time: DrawBackground fills the strip and returns before it would
    // divide by it.
    ruler.SetMaxTime(0.0);
    const juce::Image empty = SnapshotOfWindow();
    for (int x = 0; x < 400; x += 7)
        EXPECT_EQ(empty.getPixelAt(x, 2).getARGB(), kStripColour) << x;

    // Ticks denser than pixels are left out rather than counted one by one.
    ruler.SetMaxTime(1e9);
    // At 400 / 1e9 pixels per unit not even the interval of 1000 is wide enough, so the ticks fall
    // back to 1 apart, and a billion of them fail the count test.
    const juce::Image longAxis = SnapshotOfWindow();
    EXPECT_EQ(longAxis.getPixelAt(1, 2).getARGB(), kStripColour);

    // Far along a long axis zoomed in, ticks are still drawn.
    ruler.SetMaxTime(33554432.0);
    // The default limit of 256 would cut the next zoom short, while 400 * 2^20 pixels still fit
    // under kMaxRulerWidth.
    ruler.SetMaxZoom(1 << 20);
    // The view starts at time 16777216, from where a float can no longer count in steps of 1, and
    // spans 32 time units at 12.5 pixels each.
    testing::CallSlot(ruler, "NewZoom", 1.0 / (1 << 20), 0.5);
    const juce::Image far = SnapshotOfWindow();
    int ticks = 0;
    for (int x = 0; x < 400; ++x)
        ticks += far.getPixelAt(x, 0).getARGB() == kLineColour ? 1 : 0;
    EXPECT_GT(ticks, 3);
}

class TimeRulerCreateTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    std::string BuildRuler(const std::string& attributes)
    {
        return Build("<timeruler title=\"r\" x=\"0\" y=\"0\" w=\"400\" h=\"40\" " + attributes + "/>", "");
    }
    // The cast to a reference throws if the builder made another type of widget, so the test fails
    // there rather than going on.
    TimeRuler& Ruler() { return dynamic_cast<TimeRuler&>(Widget("r")); }
};

TEST_F(TimeRulerCreateTest, RequiredAndExclusiveAttributesAreChecked)
{
    // Each text breaks a single rule and is otherwise complete, so the message found belongs to
    // that rule.
    const std::pair<const char*, const char*> cases[] = {
        {"ruler_height=\"20\"", "Time Ruler - undefined max time value"},
        {"max_time=\"10\"", "Time Ruler - undefined ruler height"},
        {"max_time=\"ten\" ruler_height=\"20\"", "Time Ruler - invalid max time value: ten"},
        {"max_time=\"-1\" ruler_height=\"20\"", "Time Ruler - invalid max time value: -1"},
        {"max_time=\"10\" ruler_height=\"20\" max-zoom-factor=\"8\" min-time-interval=\"0.5\"",
         "TimeRuler 'r': max-zoom-factor and min-time-interval are mutually exclusive."},
        {"max_time=\"10\" ruler_height=\"20\" zoom_reset=\"yes\"",
         "Invalid argument for attribute zoom_reset"},
        {"max_time=\"10\" ruler_height=\"20\" trackpad-zoom=\"2\"",
         "Invalid argument for attribute trackpad-zoom"},
    };
    for (const auto& [attributes, error] : cases)
        EXPECT_NE(BuildRuler(attributes).find(error), std::string::npos)
            << attributes << " -> " << builder->GetLastError();
}

TEST_F(TimeRulerCreateTest, AttributesComeFromTheNodeOrItsStyle)
{
    // The height is an expression over a constant: H is 40 in the main view, which makes the strip
    // 20.
    const std::string styles = R"(<predefined-styles><predefined-style title="ruler" ruler_height="H/2"
        default_zoom="0.5" min-time-interval="0.25" specific-zoom-levels="1, 2.5, 10"
        marker-text-color="FF00FF00"/></predefined-styles>)";
    model.bindings.clear();
    builder = std::make_unique<testing::ViewActionBuilder>(root, model);
    const std::string main = folder.Write(
        "main.xml",
        "<rootnode syntax_version=\"2\"><constants><double name=\"H\" value=\"40\"/></constants>" + styles +
            "<components><timeruler title=\"r\" x=\"0\" y=\"0\" w=\"400\" h=\"40\" max_time=\"12.5\" "
            "predefined-style=\"ruler\" fg-color=\"FF0000FF\"/></components></rootnode>");
    builder->BuildUI(main);
    ASSERT_EQ(builder->GetLastError(), "");
    TimeRuler& ruler = Ruler();
    EXPECT_EQ(ruler.GetMaxTime(), 12.5f);
    // 12.5 / 0.25, with the time taken from the node and the interval from the style.
    EXPECT_EQ(ruler.GetMaxZoom(), 50);
    EXPECT_EQ(ruler.GetZoom(), 1.0f) << "a default zoom below 1 is 1";
    EXPECT_EQ(ruler.GetGraduationSteps(), (std::vector<float>{1.0f, 2.5f, 10.0f}));
    EXPECT_EQ(ruler.GetMarkerTextColour().getARGB(), 0xff00ff00u);
    EXPECT_EQ(ruler.GetMarkerLineColour().getARGB(), 0xff0000ffu) << "the foreground colour";
    EXPECT_EQ(ruler.GetVisibleWidth(), 400);
    std::vector<double> visible;
    testing::ConnectSignal<void(double, double)>(
        ruler, "ZoomChanged", [&](double fraction, double) { visible.push_back(fraction); });
    // Called by hand because the listener is connected after the build.
    ruler.InitAfterAllGUILoaded(builder->GetShared());
    EXPECT_EQ(visible, std::vector<double>{1.0}) << "the view is announced once the editor is built";

    ASSERT_EQ(
        BuildRuler("max_time=\"10\" ruler_height=\"20\" specific-zoom-levels=\"1;2\" max-zoom-factor=\"0\""),
        "");
    // "1;2" is refused as a whole and not read as 1, so the regular intervals stay.
    EXPECT_EQ(Ruler().GetGraduationSteps(), TimeRuler::DefaultGraduationSteps());
    EXPECT_EQ(Ruler().GetMaxZoom(), 1) << "a maximum below 1 shows the whole axis only";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
