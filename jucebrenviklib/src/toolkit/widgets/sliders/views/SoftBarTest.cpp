#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

const juce::Colour kSoftBarTestFg(0xffff8800u);
const juce::Colour kSoftBarTestBg(0xff404040u);
const juce::Colour kSoftBarTestHover(0xff00ff00u);
const juce::Colour kSoftBarTestBarHover(0xff0000ffu);
const juce::Colour kSoftBarTestMark(0xffff00ffu);
const juce::Colour kSoftBarTestClear(0x00000000u);

// A horizontal 100 x 20 bar bound to parameter 0 of generator, which
// outlives it; the value and the features' offer are plain fields.
class SoftBarTestBar : public SoftBar
{
public:
    explicit SoftBarTestBar(SliderTesting::GestureControllerGenerator& generator)
        : SoftBar("bar", {}, &generator, {0})
    {
        setSize(100, 20);
        mDirection = DragDirection::Horizontal;
        GetForeground().SetColour(kSoftBarTestFg);
        GetBackground().SetColour(kSoftBarTestBg);
    }

    float GetDisplayedNormalisedValue() override { return value; }
    int32_t AskFeaturesForPointer(const juce::MouseEvent&, int32_t paramId) override
    {
        return offered >= 0 ? offered : paramId;
    }

    using SoftBar::Paint;
    juce::Image Paint()
    {
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(image);
        DrawBackground(g);
        return image;
    }
    // What a feature's drawing call leaves on an empty picture.
    juce::Image PaintHook(const std::function<void(juce::Graphics&)>& hook)
    {
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(image);
        hook(g);
        return image;
    }
    void MoveTo(int x, int y) { mouseMove(SliderTesting::SliderTestEvent(*this, x, y, {}, ++mTime)); }
    template <typename F> void CallSlot(const std::string& name, const F& argument)
    {
        SignalInfo info;
        ASSERT_TRUE(GetSlot(name, info)) << name;
        if constexpr (std::is_same_v<F, int>)
            boost::any_cast<std::function<void(int)>>(info.object)(argument);
        else
            boost::any_cast<std::function<void(const std::string&)>>(info.object)(argument);
    }

    using SoftBar::mBarHoverColour;
    using SoftBar::mBipolar;
    using SoftBar::mBipolarEqualThickness;
    using SoftBar::mCenterColour;
    using SoftBar::mCenterThickness;
    using SoftBar::mDragged;
    using SoftBar::mDropShadow;
    using SoftBar::mHoverBehavior;
    using SoftBar::mInnerCenter;
    using SoftBar::mInnerHeight;
    using SoftBar::mInnerShadow;
    using SoftBar::mInnerWidth;
    using SoftBar::mMainParamHandleSize;
    using SoftBar::mMarkerSize;
    using SoftBar::mReverseBarDrawing;
    using SoftBar::mShowSpanOutline;
    using SoftBar::mSpanGap;

    float value = 0.0f;
    int32_t offered = -1;

private:
    juce::int64 mTime = 0;
};

class SoftBarTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::GestureControllerGenerator mGenerator;
    SoftBarTestBar mBar{mGenerator};
};

struct SoftBarTestPixel
{
    int x;
    int y;
    juce::Colour colour;
};

void ExpectSoftBarPixels(const juce::Image& image, const std::vector<SoftBarTestPixel>& pixels,
                         const std::string& name)
{
    // Antialiased edges may round a step either way.
    const auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getAlpha() - b.getAlpha()) <= 2 &&
               (a.getAlpha() == 0 ||
                (std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
                 std::abs(a.getBlue() - b.getBlue()) <= 2));
    };
    for (const SoftBarTestPixel& p : pixels)
    {
        const juce::Colour actual = image.getPixelAt(p.x, p.y);
        EXPECT_TRUE(near(actual, p.colour))
            << name << " at " << p.x << "," << p.y << ": " << actual.toDisplayString(true) << " instead of "
            << p.colour.toDisplayString(true);
    }
}

TEST_F(SoftBarTest, ValueBarFollowsLayoutAndValue)
{
    struct Case
    {
        const char* name;
        std::function<void(SoftBarTestBar&)> setUp;
        float value;
        std::vector<SoftBarTestPixel> pixels;
    };
    const juce::Colour fg = kSoftBarTestFg;
    const juce::Colour bg = kSoftBarTestBg;
    const std::vector<Case> cases = {
        {"unipolar", [](SoftBarTestBar&) {}, 0.25f, {{1, 10, fg}, {24, 10, fg}, {26, 10, bg}, {98, 10, bg}}},
        {"bipolar high",
         [](SoftBarTestBar& b) { b.mBipolar = true; },
         0.75f,
         {{48, 10, bg}, {51, 10, fg}, {74, 10, fg}, {76, 10, bg}}},
        {"bipolar low",
         [](SoftBarTestBar& b) { b.mBipolar = true; },
         0.25f,
         {{24, 10, bg}, {26, 10, fg}, {49, 10, fg}, {51, 10, bg}}},
        {"bipolar centre", [](SoftBarTestBar& b) { b.mBipolar = true; }, 0.5f, {{49, 10, bg}, {50, 10, bg}}},
        {"drawn from the right",
         [](SoftBarTestBar& b) { b.mReverseBarDrawing = true; },
         0.25f,
         {{24, 10, bg}, {26, 10, fg}, {99, 10, fg}}},
        {"reversed value", [](SoftBarTestBar& b) { b.mReverse = true; }, 0.25f, {{74, 10, fg}, {76, 10, bg}}},
        {"vertical",
         [](SoftBarTestBar& b)
         {
             b.setSize(20, 100);
             b.mDirection = ISliderAttribute::DragDirection::Vertical;
         },
         0.25f,
         {{10, 74, bg}, {10, 76, fg}, {10, 99, fg}}},
        {"vertical drawn from the bottom edge",
         [](SoftBarTestBar& b)
         {
             b.setSize(20, 100);
             b.mDirection = ISliderAttribute::DragDirection::Vertical;
             b.mReverseBarDrawing = true;
         },
         0.25f,
         {{10, 24, bg}, {10, 26, fg}, {10, 99, fg}}},
        {"value hidden", [](SoftBarTestBar& b) { b.SetHiddenMode(2); }, 1.0f, {{10, 10, bg}, {90, 10, bg}}},
        {"inset",
         [](SoftBarTestBar& b) { b.mInnerWidth = 0.5f; },
         1.0f,
         {{20, 10, kSoftBarTestClear}, {30, 10, fg}, {70, 10, fg}, {80, 10, kSoftBarTestClear}}},
    };
    for (const Case& c : cases)
    {
        SoftBarTestBar bar(mGenerator);
        c.setUp(bar);
        bar.value = c.value;
        ExpectSoftBarPixels(bar.Paint(), c.pixels, c.name);
    }
}

TEST_F(SoftBarTest, LearnModeTintsTheBarAndOutlinesTheSelectedOne)
{
    const juce::Colour open = juce::Colours::blueviolet.withAlpha(static_cast<juce::uint8>(0x80));
    BasicMidiAssignmentManager manager;
    MidiAssignable& learn = mBar.GetMidiAssignable(0);
    learn.SetManager(&manager);
    learn.SetLearnModeOn(true);
    ExpectSoftBarPixels(
        mBar.Paint(),
        {{1, 10, kSoftBarTestBg.overlaidWith(open)}, {50, 10, kSoftBarTestBg.overlaidWith(open)}},
        "learning");
    learn.SetSelectedForCC(true);
    ExpectSoftBarPixels(
        mBar.Paint(),
        {{1, 10, juce::Colours::black.overlaidWith(open)}, {50, 10, kSoftBarTestBg.overlaidWith(open)}},
        "selected");
    learn.SetLearnModeOn(false);
    ExpectSoftBarPixels(mBar.Paint(), {{1, 10, kSoftBarTestBg}}, "learning over");
}

TEST_F(SoftBarTest, InnerSizesBecomeFractionsOnceChildrenAreLoaded)
{
    struct Case
    {
        float stored;
        float fraction;
    };
    // Pixels, a margin, fractions.
    for (const Case c : {Case{80.0f, 0.4f}, Case{-20.0f, 0.9f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}})
    {
        SoftBarTestBar bar(mGenerator);
        bar.setSize(200, 200);
        bar.mInnerWidth = c.stored;
        bar.mInnerHeight = c.stored;
        bar.UpdateAfterChildrenLoading();
        EXPECT_FLOAT_EQ(bar.GetInnerWidth(), c.fraction) << c.stored;
        EXPECT_FLOAT_EQ(bar.GetInnerHeight(), c.fraction) << c.stored;
    }
}

TEST_F(SoftBarTest, GradientWithoutStopsFadesTheBarOut)
{
    // Alpha of the bar near its right end, in the middle and near its left
    // end, for background gradient sizes 1 and 0.5.
    struct Case
    {
        float size;
        int alphaAt90;
        int alphaAt50;
        int alphaAt10;
    };
    for (const Case c : {Case{1.0f, 230, 128, 26}, Case{0.5f, 207, 64, 3}})
    {
        SoftBarTestBar bar(mGenerator);
        bar.GetBackground().SetColour(kSoftBarTestClear);
        bar.GetForeground().SetUseGradient(true);
        bar.GetBackground().EditGradient().size = c.size;
        bar.value = 1.0f;
        const juce::Image image = bar.Paint();
        EXPECT_NEAR(image.getPixelAt(90, 10).getAlpha(), c.alphaAt90, 8) << c.size;
        EXPECT_NEAR(image.getPixelAt(50, 10).getAlpha(), c.alphaAt50, 8) << c.size;
        EXPECT_NEAR(image.getPixelAt(10, 10).getAlpha(), c.alphaAt10, 8) << c.size;
    }

    // With stops of its own the gradient is drawn as given.
    SoftBarTestBar bar(mGenerator);
    bar.GetForeground().SetUseGradient(true);
    bar.GetForeground().EditGradient().stops = {{0.0f, kSoftBarTestMark}, {1.0f, kSoftBarTestMark}};
    bar.value = 1.0f;
    EXPECT_EQ(bar.Paint().getPixelAt(50, 10), kSoftBarTestMark);
}

TEST_F(SoftBarTest, PointerZonesFollowTheBarAndTheFeatures)
{
    mBar.mInnerWidth = 0.5f;
    mBar.MoveTo(10, 10);
    EXPECT_EQ(mBar.GetHoverZone(), SoftBar::kZoneOutside);
    mBar.MoveTo(50, 10);
    EXPECT_EQ(mBar.GetHoverZone(), SoftBar::kZoneBar);
    EXPECT_EQ(mBar.GetPointerParamId(), 0);
    EXPECT_FALSE(mBar.IsHovered());
    EXPECT_EQ(mBar.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    int32_t id = 5;
    EXPECT_FALSE(
        mBar.OnPointerEvent(ISlider::kPointerPress, SliderTesting::SliderTestEvent(mBar, 50, 10, {}, 1), id));
    EXPECT_EQ(id, 0);

    // A feature offers parameter 7: the whole bar is its zone.
    mBar.offered = 7;
    mBar.MoveTo(50, 10);
    EXPECT_EQ(mBar.GetHoverZone(), SoftBar::kZoneFeature);
    EXPECT_EQ(mBar.GetPointerParamId(), 7);
    EXPECT_TRUE(mBar.IsHovered());
    EXPECT_EQ(mBar.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    id = 5;
    mBar.OnPointerEvent(ISlider::kPointerPress, SliderTesting::SliderTestEvent(mBar, 50, 10, {}, 1), id);
    EXPECT_EQ(id, 5);

    mBar.mouseExit(SliderTesting::SliderTestEvent(mBar, 120, 10, {}, 50));
    EXPECT_EQ(mBar.GetHoverZone(), SoftBar::kZoneOutside);
    EXPECT_EQ(mBar.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));

    // With a handle, the main parameter keeps the area around its value.
    mBar.mInnerWidth = 1.0f;
    mBar.mMainParamHandleSize = 10.0f;
    mBar.value = 0.5f;
    mBar.MoveTo(50, 10);
    EXPECT_EQ(mBar.GetHoverZone(), SoftBar::kZoneBar);
    EXPECT_EQ(mBar.GetPointerParamId(), 0);
    mBar.MoveTo(80, 10);
    EXPECT_EQ(mBar.GetHoverZone(), SoftBar::kZoneFeature);
    EXPECT_EQ(mBar.GetPointerParamId(), 7);
}

TEST_F(SoftBarTest, HoverBehaviourPicksWhenHoverColoursShow)
{
    // Background (x 90) and bar (x 10) colours at value 0.5.
    struct Case
    {
        const char* name;
        int32_t behaviour;
        int32_t offered;
        bool dragged;
        juce::Colour background;
        juce::Colour bar;
    };
    const std::vector<Case> cases = {
        // Over the bar: the second pass lays the fill back over the hover.
        {"bar zone, behaviour 0", 0, -1, false, kSoftBarTestBg, kSoftBarTestBarHover},
        {"bar zone, behaviour 1", 1, -1, false, kSoftBarTestBg, kSoftBarTestFg},
        {"feature zone, behaviour 1", 1, 7, false, kSoftBarTestHover, kSoftBarTestBarHover},
        {"feature zone, behaviour 0", 0, 7, false, kSoftBarTestHover, kSoftBarTestFg},
        {"behaviour 2, not over", 2, -1, false, kSoftBarTestBg, kSoftBarTestFg},
        {"behaviour 2, dragged", 2, -1, true, kSoftBarTestBg, kSoftBarTestBarHover},
    };
    for (const Case& c : cases)
    {
        SoftBarTestBar bar(mGenerator);
        bar.GetHoverDrawable().GetBackground().SetColour(kSoftBarTestHover);
        bar.mBarHoverColour = kSoftBarTestBarHover;
        bar.mHoverBehavior = c.behaviour;
        bar.offered = c.offered;
        bar.mDragged = c.dragged;
        bar.value = 0.5f;
        bar.MoveTo(50, 10);
        const juce::Image image = bar.Paint();
        EXPECT_EQ(image.getPixelAt(90, 10), c.background) << c.name;
        EXPECT_EQ(image.getPixelAt(10, 10), c.bar) << c.name;
    }
}

TEST_F(SoftBarTest, FeatureHooksDrawSpansRangesAndMarkers)
{
    struct Case
    {
        const char* name;
        std::function<void(SoftBarTestBar&)> setUp;
        std::function<void(SoftBarTestBar&, juce::Graphics&)> draw;
        std::vector<SoftBarTestPixel> pixels;
    };
    const juce::Colour m = kSoftBarTestMark;
    const juce::Colour clear = kSoftBarTestClear;
    const juce::Colour none(0x00ffffffu);
    const auto span = [=](float start, float length, bool twoSided) {
        return [=](SoftBarTestBar& b, juce::Graphics& g) { b.DrawSpan(g, m, none, twoSided, start, length); };
    };
    const std::vector<Case> cases = {
        {"zero length marks its start",
         [](SoftBarTestBar& b) { b.mMarkerSize = 4.0f; },
         span(0.5f, 0.0f, false),
         {{49, 10, m}, {45, 10, clear}}},
        {"zero length with a gap draws nothing but the outline around the gap",
         [](SoftBarTestBar& b)
         {
             b.mSpanGap = 4.0f;
             b.mShowSpanOutline = true;
         },
         span(0.5f, 0.0f, false),
         {{49, 2, clear},
          {49, 10, clear},
          {46, 10, m.withAlpha(juce::uint8(128))},
          {53, 10, m.withAlpha(juce::uint8(128))}}},
        {"outline of an inset bar leaves the span alone",
         [](SoftBarTestBar& b)
         {
             b.mInnerWidth = 0.5f;
             b.mShowSpanOutline = true;
         },
         span(0.2f, 0.3f, false),
         {{24, 10, clear},
          {30, 2, clear},
          {30, 10, m.withAlpha(juce::uint8(128))},
          {40, 2, m},
          {60, 2, clear},
          {60, 10, m.withAlpha(juce::uint8(128))},
          {76, 10, clear}}},
        {"mirrored half is half as thick",
         [](SoftBarTestBar&) {},
         span(0.5f, 0.2f, true),
         {{60, 2, m}, {40, 2, clear}, {40, 10, m}, {20, 10, clear}}},
        {"mirrored half of equal thickness",
         [](SoftBarTestBar& b) { b.mBipolarEqualThickness = true; },
         span(0.5f, 0.2f, true),
         {{40, 2, m}}},
        {"range outline is one pixel without a border",
         [](SoftBarTestBar&) {},
         [=](SoftBarTestBar& b, juce::Graphics& g) { b.DrawRange(g, m, none, {}, 0.2f, 0.6f); },
         {{20, 10, m}, {40, 10, clear}, {59, 10, m}, {40, 0, m}, {40, 19, m}}},
        {"reversed range draws nothing",
         [](SoftBarTestBar&) {},
         [=](SoftBarTestBar& b, juce::Graphics& g) { b.DrawRange(g, m, none, {}, 0.6f, 0.2f); },
         {{20, 10, clear}, {40, 0, clear}}},
        {"trail, then the marker",
         [](SoftBarTestBar& b) { b.mMarkerSize = 2.0f; },
         [=](SoftBarTestBar& b, juce::Graphics& g) {
             b.DrawValueMarkerWithTrail(g, {0.2f, 0.6f, 0.8f, 1.0f, 1.0f}, m, none, -1);
         },
         {{10, 10, clear}, {21, 10, m}, {58, 10, m}, {70, 10, clear}, {79, 10, m}}},
        {"backward trail draws nothing",
         [](SoftBarTestBar& b) { b.mMarkerSize = 2.0f; },
         [=](SoftBarTestBar& b, juce::Graphics& g) {
             b.DrawValueMarkerWithTrail(g, {0.6f, 0.2f, 0.8f, 1.0f, 1.0f}, m, none, -1);
         },
         {{40, 10, clear}, {79, 10, clear}}},
    };
    for (const Case& c : cases)
    {
        SoftBarTestBar bar(mGenerator);
        c.setUp(bar);
        ExpectSoftBarPixels(bar.PaintHook([&](juce::Graphics& g) { c.draw(bar, g); }), c.pixels, c.name);
    }

    // The trail's alpha runs from the alpha factor at its start to the one
    // at its end.
    const juce::Image trail = mBar.PaintHook(
        [&](juce::Graphics& g) {
            mBar.DrawValueMarkerWithTrail(g, {0.2f, 0.6f, 0.8f, 0.0f, 1.0f}, m, none, -1);
        });
    EXPECT_LT(trail.getPixelAt(22, 10).getAlpha(), 40);
    EXPECT_NEAR(trail.getPixelAt(40, 10).getAlpha(), 128, 8);
    EXPECT_GT(trail.getPixelAt(58, 10).getAlpha(), 215);
}

TEST_F(SoftBarTest, SlotsSetCentreColourAndGradient)
{
    mBar.GetForeground().SetColour(kSoftBarTestClear);
    mBar.GetBackground().SetColour(kSoftBarTestClear);
    mBar.mCenterThickness = 2.0f;
    mBar.CallSlot("SetCenterColor", std::string("80ff0000"));
    ExpectSoftBarPixels(mBar.Paint(), {{49, 10, juce::Colour(0x80ff0000u)}}, "half red centre");
    mBar.CallSlot("SetCenterColor", std::string("zz"));
    EXPECT_EQ(mBar.Paint().getPixelAt(49, 10), kSoftBarTestClear);

    mBar.CallSlot("SetForegroundGradientColor", std::string("0,ff0000ff;1,ff00ff00"));
    ASSERT_EQ(mBar.GetForeground().GetGradient().stops.size(), 2u);
    EXPECT_EQ(mBar.GetForeground().GetGradient().stops[1].colour, juce::Colour(0xff00ff00u));
    {
        Brenvik::testing::LogCapture log({"gui"});
        mBar.CallSlot("SetForegroundGradientColor", std::string("0,nocolour;1"));
        EXPECT_EQ(log.Matching("Error on parsing gradient color 0,nocolour;1 : ").size(), 1u);
    }
    EXPECT_EQ(mBar.GetForeground().GetGradient().stops.size(), 2u);

    mBar.CallSlot("ShowSpanOutline", 1);
    EXPECT_TRUE(mBar.mShowSpanOutline);
}

// ---- Attributes ----

class SoftBarAttributesTest : public SoftBarTest
{
protected:
    void Read(const std::string& xml)
    {
        mFragments.push_back(std::make_unique<DeclarativeUI::testing::Fragment>(xml));
        mBar.SetSpecificAttributes(mFragments.back()->Node(), mShared);
    }

    DeclarativeUI::SShared mShared;
    std::vector<std::unique_ptr<DeclarativeUI::testing::Fragment>> mFragments;
};

TEST_F(SoftBarAttributesTest, BadSizesAndPositionsAreRefused)
{
    const struct
    {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<softbar inner-width='80' margin-width='10'/>",
         "Can't have both inner-width and margin-width for slider bar"},
        {"<softbar inner-height='8' margin-height='1'/>",
         "Can't have both inner-height and margin-height for slider bar"},
        {"<softbar bar-drop-shadow-position='Foreground'/>",
         "softbar: unknown shadow position : 'Foreground'"},
        {"<softbar bar-inner-shadow-offset='1'/>", "wrong offset declaration"},
    };
    for (const auto& c : cases)
    {
        const std::string error = DeclarativeUI::testing::ErrorOf([&] { Read(c.xml); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << ": " << error;
    }
}

TEST_F(SoftBarAttributesTest, AttributesAreReadWithTheirRules)
{
    const DeclarativeUI::testing::Fragment style("<style bipolar='1' center-color='ff102030'/>");
    mShared.mPredefinedStyles["bars"] = style.Node();
    mBar.setSize(200, 20);
    Read("<softbar predefined-style='bars' margin-width='10' inner-height='0.5' span-gap='4' "
         "hover-behavior='2'"
         " bar-drop-shadow='1' bar-drop-shadow-offset='3,4' bar-drop-shadow-position='background'/>");
    mBar.UpdateAfterChildrenLoading();
    EXPECT_FLOAT_EQ(mBar.GetInnerWidth(), 0.95f);
    // A fraction is truncated to 0, which counts as absent.
    EXPECT_FLOAT_EQ(mBar.GetInnerHeight(), 1.0f);
    EXPECT_TRUE(mBar.mBipolar);
    EXPECT_EQ(mBar.mCenterColour, juce::Colour(0xff102030u));
    EXPECT_FLOAT_EQ(mBar.mSpanGap, 4.0f);
    EXPECT_EQ(mBar.mHoverBehavior, 2);
    EXPECT_TRUE(mBar.mDropShadow.enabled);
    EXPECT_EQ(mBar.mDropShadow.offsetY, 4);
    // Without its switch a shadow is off, although the bar starts with both on.
    EXPECT_FALSE(mBar.mInnerShadow.enabled);

    // Read again: the switches reset, the kept values stay.
    Read("<softbar/>");
    EXPECT_FALSE(mBar.mBipolar);
    EXPECT_FALSE(mBar.mDropShadow.enabled);
    EXPECT_FLOAT_EQ(mBar.mSpanGap, 4.0f);
    EXPECT_EQ(mBar.mCenterColour, juce::Colour(0xff102030u));
    EXPECT_EQ(mBar.mHoverBehavior, 0);
}

TEST_F(SoftBarAttributesTest, MapReadsAndWritesByName)
{
    const DeclarativeUI::AttributesMap& map = mBar.GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "softbar");
    SoftBarTestBar other(mGenerator);
    EXPECT_EQ(&map, &other.GetAttributesMap());
    for (const char* name : {"horizontal", "bipolar", "bar-drop-shadow", "bar-inner-shadow-offset"})
        EXPECT_NE(map.FindEntry(name), nullptr) << name;
    for (const char* name : {"margin-width", "marker-size", "main-param-handle-size", "span-gap"})
        EXPECT_EQ(map.FindEntry(name), nullptr) << name;

    Read("<softbar bar-inner-shadow='1' bar-inner-shadow-offset='3,4'/>");
    const auto& offset = map.GetEntry("bar-inner-shadow-offset");
    EXPECT_EQ(static_cast<const std::string&>(offset.getter(mBar)), "3,4");
    offset.setter(mBar, std::string());
    EXPECT_EQ(static_cast<const std::string&>(offset.getter(mBar)), "0,0");
    offset.setter(mBar, std::string("2*3,-2"));
    EXPECT_EQ(mBar.mInnerShadow.offsetX, 6);
    EXPECT_EQ(mBar.mInnerShadow.offsetY, -2);
    EXPECT_THROW(offset.setter(mBar, std::string("5")), CException);

    map.GetEntry("inner-width").setter(mBar, 0.5f);
    EXPECT_FLOAT_EQ(mBar.GetInnerRect().getWidth(), 50.0f);
    const auto& position = map.GetEntry("bar-drop-shadow-position");
    EXPECT_EQ(static_cast<int>(position.parser("foreground", "bar")), 1);
    EXPECT_THROW(position.parser("all ", "bar"), CException);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
