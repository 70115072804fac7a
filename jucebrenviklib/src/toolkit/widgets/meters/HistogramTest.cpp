/*
 * Checks the histogram's drawing, pointer tools, restrictions, presets, animation, tooltip and
 * value conversion against a model of sixteen parameters. The fixture builds the element from XML,
 * sends strokes and slot calls to it, and reads results from the model or from the bars. A test
 * has to call BuildHistogram before using the histogram pointer, and a rebuild replaces that
 * pointer. At 320 by 100 pixels a bar takes 20 pixels across and one pixel of height is worth
 * 0.01, which the positions in the tests rely on.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/Histogram.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/PointerWindowTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kFirstHarmonic = 100;
constexpr juce::uint32 kBarGreen = 0xFF00FF00u;

// A histogram "h" of 320 x 100 over H1..H16 in a window on the display,
// driven by the pointer as the toolkit delivers it.
class HistogramTest : public ButtonTesting::ButtonFixture
{
protected:
    // The sixteen parameters get consecutive ids from kFirstHarmonic, so Param and SetParam can
    // add the bar index. They start at 0 with a default of 0.25, two different values so that a
    // return to the default can be told from the starting state.
    HistogramTest()
    {
        for (uint32_t i = 0; i < 16; ++i)
            model.params[kFirstHarmonic + i] = {"H" + std::to_string(i + 1), {}, 0.0f, 0.25f, 0, {}};
    }
    // Returns the build error, empty on success. The bars argument sets only the number of
    // parameter children; bars-count comes from the attributes and is 16 without one, so a smaller
    // argument alone makes the build fail.
    std::string BuildHistogram(const std::string& attributes, int bars = 16)
    {
        // Some tests build more than once. What the previous build left, its stored error
        // included, is cleared first so that the result belongs to this build alone.
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        std::string children;
        for (int i = 0; i < bars; ++i)
            children += "<multiple_params param=\"H" + std::to_string(i + 1) + "\"/>";
        const std::string error =
            Build(R"(<histogram title="h" x="0" y="0" w="320" h="100" fg-color="FF00FF00" )" + attributes +
                  ">" + children + "</histogram>");
        // Null after a failed build, which the test of bad elements checks.
        histogram = Find<Histogram>("h");
        return error;
    }

    // Reads the model, not the bar: with a shift the two differ.
    float Param(int bar) { return model.params[kFirstHarmonic + static_cast<uint32_t>(bar)].value; }
    // Changes the value from the host's side, so the bar is reached through ParamChanged and not
    // through an edit.
    void SetParam(int bar, float v) { model.ChangeFromHost(kFirstHarmonic + static_cast<uint32_t>(bar), v); }

    // Fetches the slot by name and signature and calls it, so the registration is tested along
    // with the action.
    void Slot(const std::string& name) { ButtonTesting::ButtonSlot<void()>(*histogram, name)(); }
    void Slot(const std::string& name, int value)
    {
        ButtonTesting::ButtonSlot<void(int)>(*histogram, name)(value);
    }

    void Stroke(const std::vector<juce::Point<float>>& points, juce::ModifierKeys held = {})
    {
        pointer.Stroke(points, held);
    }

    // Far enough apart that strokes make no double clicks unless asked.
    testing::PointerWindow pointer{root, false, 500};
    Histogram* histogram = nullptr;
};

TEST_F(HistogramTest, BarsAreDrawnOnTheirTracks)
{
    ASSERT_EQ(BuildHistogram(""), "");
    ASSERT_NE(histogram, nullptr);
    // The bars pick up these values through ParamChanged before the picture is taken.
    SetParam(5, 1.0f);
    SetParam(6, 0.5f);
    const juce::Image unsigned_ = histogram->createComponentSnapshot(histogram->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(unsigned_, "unsigned"));
    // Bar 5 of 16 at 320 pixels: from x = 101, 18 pixels wide.
    EXPECT_EQ(unsigned_.getPixelAt(101, 10), juce::Colour(kBarGreen));
    EXPECT_EQ(unsigned_.getPixelAt(118, 10), juce::Colour(kBarGreen));
    EXPECT_EQ(unsigned_.getPixelAt(100, 10).getAlpha(), 0);
    EXPECT_EQ(unsigned_.getPixelAt(119, 10).getAlpha(), 0);
    // A bar at 0 is only its track; the baseline runs along the bottom.
    EXPECT_EQ(unsigned_.getPixelAt(90, 10).getAlpha(), 0x1a);
    EXPECT_EQ(unsigned_.getPixelAt(90, 99), juce::Colour(kBarGreen));
    // Bar 6 spans x = 121 to 138. At 0.5 its top is row 50, so row 49 still shows the track alone.
    EXPECT_EQ(unsigned_.getPixelAt(130, 49).getAlpha(), 0x1a);
    EXPECT_EQ(unsigned_.getPixelAt(130, 50), juce::Colour(kBarGreen));

    // Signed: 0.75 on 100 pixels starts at y = 26 and is 25 high; 0.5 is no bar.
    ASSERT_EQ(BuildHistogram("signed=\"1\""), "");
    // The model holds 0 for this parameter, yet the bar stands at the signed rest level: the
    // constructor fills the bars with that level and the parameter's value arrives only with a
    // change.
    EXPECT_EQ(histogram->GetValues()[3], 0.5f);
    SetParam(2, 0.75f);
    SetParam(3, 0.5f);
    SetParam(4, 0.25f);
    const juce::Image signed_ = histogram->createComponentSnapshot(histogram->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(signed_, "signed"));
    EXPECT_EQ(signed_.getPixelAt(50, 25).getAlpha(), 0x1a);
    EXPECT_EQ(signed_.getPixelAt(50, 26), juce::Colour(kBarGreen));
    EXPECT_EQ(signed_.getPixelAt(50, 51).getAlpha(), 0x1a);
    EXPECT_EQ(signed_.getPixelAt(70, 30).getAlpha(), 0x1a);
    // At 0.25 the bar hangs from the middle and fills rows 50 to 74, so row 75 is track again.
    EXPECT_EQ(signed_.getPixelAt(90, 74), juce::Colour(kBarGreen));
    EXPECT_EQ(signed_.getPixelAt(90, 75).getAlpha(), 0x1a);
}

TEST_F(HistogramTest, PointerToolsDrawLinesResetRangesAndScale)
{
    ASSERT_EQ(BuildHistogram(""), "");
    // Freehand: each bar under the pointer takes the height.
    Stroke({{10, 50}, {30, 20}});
    EXPECT_NEAR(Param(0), 0.5f, 1e-6f);
    EXPECT_NEAR(Param(1), 0.8f, 1e-6f);

    // Shift chooses the line: bar 2 at 1 to bar 6 at 0.
    Slot("SwitchTool", Histogram::kByModifiers);
    // The stop at bar 4 first draws a line from 1 to 0.4. The last event draws again from the
    // anchor at bar 2, so none of those values may remain.
    Stroke({{50, 0}, {90, 60}, {130, 100}}, juce::ModifierKeys::shiftModifier);
    const float line[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(Param(2 + k), line[k], 1e-6f) << k;

    // Ctrl resets the range back to rest.
    Stroke({{10, 50}, {50, 50}}, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(Param(0), 0.0f);
    EXPECT_EQ(Param(1), 0.0f);
    EXPECT_EQ(Param(2), 0.0f);
    // Bar 3 lies just outside the reset range of bars 0 to 2 and keeps its value from the line.
    EXPECT_NEAR(Param(3), 0.75f, 1e-6f);

    // Scale: half the height upwards in one event multiplies by 1.5; bars
    // at rest stay.
    Slot("SwitchTool", Histogram::kScale);
    // The press takes the snapshot and the drag from 80 to 30 gives the factor 1 + 50 / 100. The
    // pointer is over bar 7, which is at rest: the tool scales all bars, wherever it is held.
    Stroke({{150, 80}, {150, 30}});
    EXPECT_EQ(Param(0), 0.0f);
    EXPECT_NEAR(Param(3), 1.0f, 1e-6f); // 1.125 limited
    EXPECT_NEAR(Param(4), 0.75f, 1e-6f);
    EXPECT_NEAR(Param(5), 0.375f, 1e-6f);
    EXPECT_EQ(Param(6), 0.0f);
}

TEST_F(HistogramTest, RestrictionsLockHarmonicsButNotPresets)
{
    ASSERT_EQ(BuildHistogram(""), "");
    // The numbers are bar indexes, one below the harmonic: type 4 leaves harmonics 3, 6 and 12.
    // Type 7 is unknown and must lock nothing.
    const std::pair<int, std::vector<int>> unlocked[] = {
        {1, {0, 2, 4, 6, 8, 10, 12, 14}},
        {2, {1, 3, 5, 7, 9, 11, 13, 15}},
        {3, {0, 1, 3, 7, 15}},
        {4, {2, 5, 11}},
        {7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& [restriction, bars] : unlocked)
    {
        Slot("SwitchRestriction", restriction);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(histogram->IsLocked(i), std::find(bars.begin(), bars.end(), i) == bars.end())
                << restriction << " " << i;
    }
    // Odd harmonics only: a freehand sweep over every bar edits the even indexes.
    Slot("SwitchRestriction", 1);
    std::vector<juce::Point<float>> sweep;
    // A step of 10 pixels puts two points on each bar, so none is skipped; y = 10 stands for 0.9.
    for (float x = 5; x < 320; x += 10)
        sweep.push_back({x, 10});
    Stroke(sweep);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(Param(i), i % 2 == 0 ? 0.9f : 0.0f, 1e-6f) << i;
    // Taken before the presets change the bars and compared with the approved picture at the end.
    const juce::Image locked = histogram->createComponentSnapshot(histogram->getLocalBounds(), true, 1.0f);
    // The restriction to odd harmonics is still in force, so the values at odd indexes show that
    // presets pass the locks.
    Slot("SawtoothHarmonics");
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(Param(i), 1.0f / static_cast<float>(i + 1), 1e-6f) << i;
    Slot("SquareHarmonics");
    EXPECT_NEAR(Param(2), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(Param(3), 0.0f);
    Slot("TrianglePhases");
    EXPECT_EQ(Param(2), 0.5f);
    EXPECT_EQ(Param(6), 0.5f);
    EXPECT_EQ(Param(4), 0.0f);
    Slot("SineHarmonics");
    EXPECT_EQ(Param(0), 1.0f);
    EXPECT_EQ(Param(1), 0.0f);
    // The locked bars are drawn at half alpha, over their track.
    Slot("SawtoothHarmonics");
    const juce::Image half = histogram->createComponentSnapshot(histogram->getLocalBounds(), true, 1.0f);
    // The bar's alpha of 128 over the track's 26 gives 128 + 26 * 127 / 255, about 141, which is
    // 0x8D.
    EXPECT_EQ(half.getPixelAt(30, 90).getAlpha(), 0x8D);
    EXPECT_EQ(half.getPixelAt(10, 90), juce::Colour(kBarGreen));
    EXPECT_TRUE(testing::MatchesApprovedPicture(locked, "odd_only"));
}

TEST_F(HistogramTest, AnimationGrowsTheBarsBackWithoutTouchingParameters)
{
    ASSERT_EQ(BuildHistogram(""), "");
    Slot("TriangleHarmonics");
    const std::vector<float> before = histogram->GetValues();
    int triggered = 0;
    ButtonTesting::ButtonSignal<void()>(*histogram, "AnimationTriggered").connect([&] { ++triggered; });
    // The preset has just written parameters. Clearing its calls leaves only what the animation
    // does for the check at the end.
    model.calls.clear();
    Slot("Animate");
    EXPECT_TRUE(histogram->isTimerRunning());
    EXPECT_EQ(histogram->GetValues()[0], 0.0f);
    Slot("Animate"); // ignored while running
    EXPECT_EQ(triggered, 1);
    int ticks = 0;
    // The ticks are run by hand, so the test does not wait for the timer. The limit of 100 ends
    // the loop if the animation never finishes.
    while (histogram->isTimerRunning() && ticks < 100)
    {
        histogram->timerCallback();
        ++ticks;
        // The fifth tick uses step 4, where the curve is at about 0.205, so bar 0 is still well
        // below its target of 1.
        if (ticks == 5)
        {
            EXPECT_LT(histogram->GetValues()[0], before[0]);
        }
    }
    // Steps 0 to 10 make eleven ticks. The heights can be compared exactly afterwards because the
    // last tick copies the targets.
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(histogram->GetValues(), before);
    EXPECT_TRUE(model.Gestures().empty());
}

TEST_F(HistogramTest, TooltipDoubleClickAndBadElements)
{
    ASSERT_EQ(BuildHistogram(""), "");
    SetParam(0, 0.25f);
    histogram->mouseMove(ButtonTesting::ButtonFixture::EventAt(*histogram, 5, 50));
    EXPECT_EQ(histogram->GetTooltipText(), "Harmonic 1 Level: 0.250");
    ASSERT_EQ(BuildHistogram("tooltip-text=\"Phase\""), "");
    // 16 * 318 / 320 rounds down to 15, the last bar, which the text counts as harmonic 16.
    histogram->mouseMove(ButtonTesting::ButtonFixture::EventAt(*histogram, 318, 50));
    EXPECT_EQ(histogram->GetTooltipText(), "Harmonic 16 Phase: 0.000");

    // A double click puts the bar's parameter back to its default.
    SetParam(3, 0.9f);
    // Brings the two strokes close enough in time to count as a double click. Each press also
    // draws 0.5 into the bar, so finding 0.25 shows that the default was written last.
    pointer.stepMs = 20;
    Stroke({{70, 50}});
    Stroke({{70, 50}});
    pointer.stepMs = 500;
    EXPECT_EQ(Param(3), 0.25f);

    const std::pair<std::string, std::string> bad[] = {
        {"bars-count=\"8\"", "Histogram: The number of bars is different from the number of parameters"},
        {"shift=\"half\"", "histogram h: shift=\"half\" is not a number"},
    };
    for (const auto& [attributes, message] : bad)
    {
        // Seven parameters never match the bar count here. The second case still reports the
        // shift, because Create reads that attribute before the constructor compares the counts.
        EXPECT_NE(BuildHistogram(attributes, 7).find(message), std::string::npos) << attributes;
        EXPECT_EQ(histogram, nullptr);
    }
}

TEST_F(HistogramTest, DiscreteBarsTurnHalfTheItemsRoundAndStayInRange)
{
    ASSERT_EQ(Build(R"(<histogram title="d" x="0" y="0" w="20" h="100" bars-count="1">
                           <multiple_params param="Five"/></histogram>)"),
              "");
    Histogram* five = Find<Histogram>("d");
    ASSERT_NE(five, nullptr);
    // Item 4 turns to 1, sent as 2/4; item 2 turns to 4, whose 5/4 is kept at 1.
    const std::pair<float, float> cases[] = {{0.9f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.75f}};
    // The last case starts at item 0, which turns to 2 and is sent as 3/4. The single bar is bound
    // to the parameter with id 7.
    for (const auto& [shown, sent] : cases)
    {
        five->SetBarValue(0, shown);
        EXPECT_NEAR(model.params[7].value, sent, 1e-6f) << shown;
    }
}

TEST_F(HistogramTest, ShiftRotatesWhatTheBarShows)
{
    ASSERT_EQ(BuildHistogram("shift=\"0.5\""), "");
    // The parameter gets 0.5 + 0.25 = 0.75 while the bar keeps the height it was given.
    histogram->SetBarValue(0, 0.25f);
    EXPECT_NEAR(Param(0), 0.75f, 1e-6f);
    EXPECT_NEAR(histogram->GetValues()[0], 0.25f, 1e-6f);
    // The other direction: a value of 0.1 from the host is shown at 0.6.
    SetParam(1, 0.1f);
    EXPECT_NEAR(histogram->GetValues()[1], 0.6f, 1e-6f);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
