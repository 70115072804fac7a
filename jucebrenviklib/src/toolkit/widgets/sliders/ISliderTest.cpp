/*
 * Runs sliders against an in-memory parameter model and checks what reaches the model, the
 * signals, the texts and the component's position. Each test builds its slider through the
 * fixture's Make, then acts on it by a direct write, a change from the host, a synthetic mouse
 * event or a hand-called timer tick. Results are read back from the generator, which slider and
 * test share, so a value set on one side is visible on the other. Signals and slots are fetched by
 * name and cast to their exact type before use.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

#include <gtest/gtest.h>

#include <limits>

#include "basictools/CException.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SliderTesting::GestureControllerGenerator;
using SliderTesting::OpenSlider;

// Parameters: 1 five items, 2 continuous 0..100 at precisions 1 and 2,
// 3 a single item, 4 continuous 0..1.
class ISliderTest : public ::testing::Test
{
protected:
    ISliderTest()
    {
        // The two floats are the current value and the default. The spring-back test relies on
        // parameter 4 holding 0.5 with a default of 0.2.
        generator.params[1] = {"Mode", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f, 0, {}};
        generator.params[2] = {"Cutoff", {}, 0.5f, 0.25f, 0, {}};
        generator.params[3] = {"Single", {"only"}, 0.0f, 0.0f, 0, {}};
        generator.params[4] = {"Plain", {}, 0.5f, 0.2f, 0, {}};
        // Only parameter 2 gets an entry in the mappings; the controllers of the others fall back
        // to a default-constructed mapping.
        MappingTools::PotardMapping cutoff =
            MappingTools::CreatePotardMapping(MappingTools::kMappingLinear, 1, 0.0f, 100.0f, 0.0f, 0.0f);
        cutoff.precisionFineTune = 2;
        generator.mappings[2] = cutoff;
    }

    // The slider borrows the fixture's generator, so it must not outlive the test. The first id in
    // the list is the parameter shown at the start.
    std::unique_ptr<OpenSlider> Make(std::vector<uint32_t> ids, ISliderAttribute attributes = {})
    {
        return std::make_unique<OpenSlider>("knob", attributes, &generator, ids);
    }

    // Declared before the generator so that JUCE is initialised first and shut down last; the
    // components and timers made in the tests need it.
    juce::ScopedJuceInitialiser_GUI mJuce;
    GestureControllerGenerator generator;
};

TEST_F(ISliderTest, DiscreteValuesSnapToItems)
{
    auto slider = Make({1});
    std::vector<int> items;
    SignalInfo info;
    ASSERT_TRUE(slider->GetSignal("DiscreteParameterValueChanged", info));
    // The signal is handed over as a pointer inside a boost::any. The cast must name the exact
    // signature, or it throws bad_any_cast.
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int i) { items.push_back(i); });

    // Five items lie 0.25 apart. 0.95 * 4 = 3.8 rounds to item 4, which is 1.0; 0.3 * 4 = 1.2
    // rounds to item 1, which is 0.25. The signal carries the item index, not the normalised
    // value.
    EXPECT_FLOAT_EQ(slider->SetParamValue(1, slider->GetMappingInUse(1), false, 0.95f), 1.0f);
    EXPECT_FLOAT_EQ(generator.params[1].value, 1.0f);
    EXPECT_FLOAT_EQ(slider->SetParamValue(1, slider->GetMappingInUse(1), false, 0.3f), 0.25f);
    EXPECT_EQ(items, (std::vector<int>{4, 1}));

    // One item leaves no step between items, so any position has to land on 0.
    auto single = Make({3});
    EXPECT_FLOAT_EQ(single->SetParamValue(3, single->GetMappingInUse(3), false, 0.8f), 0.0f);
}

TEST_F(ISliderTest, ContinuousValuesSnapToTheDisplayPrecision)
{
    struct Case
    {
        ISliderAttribute::SnapToPrecision snap;
        float residue;
        bool fine;
        uint32_t id;
        float display;
        float expected;
    };
    using Snap = ISliderAttribute::SnapToPrecision;
    // Coarse writes round to one decimal and then add the residue: 12.87 becomes 12.9, plus 0.04
    // gives 12.94. Fine writes round to two decimals and leave the residue out. Without snapping,
    // 12.8732 passes unchanged; Main rounds this parameter, Features does not.
    const Case cases[] = {
        {Snap::All, 0.04f, false, 2, 12.87f, 12.94f},  {Snap::All, 0.04f, true, 2, 12.87f, 12.87f},
        {Snap::All, 0.0f, false, 2, 12.87f, 12.9f},    {Snap::None, 0.0f, false, 2, 12.8732f, 12.8732f},
        {Snap::Main, 0.0f, false, 2, 12.8732f, 12.9f}, {Snap::Features, 0.0f, false, 2, 12.8732f, 12.8732f},
    };
    for (const Case& c : cases)
    {
        ISliderAttribute attributes;
        attributes.mSnapToPrecision = c.snap;
        auto slider = Make({c.id, 4}, attributes);
        slider->mPrecisionResidue = c.residue;
        // The display value is divided by 100 because the mapping is linear over 0..100 and
        // SetParamValue takes a normalised value.
        slider->SetParamValue(c.id, generator.mappings[2], c.fine, c.display / 100.0f);
        EXPECT_NEAR(generator.params[c.id].value * 100.0f, c.expected, 1e-3f)
            << static_cast<int>(c.snap) << " fine " << c.fine;
    }
}

TEST_F(ISliderTest, ReversedSliderWritesTheMirroredValueAndReportsScaledValue)
{
    ISliderAttribute attributes;
    attributes.mReverse = true;
    auto slider = Make({2}, attributes);
    std::vector<std::pair<double, double>> scaled;
    SignalInfo info;
    ASSERT_TRUE(slider->GetSignal("ValueScaledChanged", info));
    boost::any_cast<boost::signals2::signal<void(double, double)>*>(info.object)
        ->connect([&](double id, double value) { scaled.emplace_back(id, value); });

    // The return value stays in slider direction (0.25), while the model receives 1 - 0.25 = 0.75.
    // The scaled signal follows the model: 0.75 on 0..100 is 75.
    EXPECT_NEAR(slider->SetParamValue(2, generator.mappings[2], false, 0.25f), 0.25f, 1e-6f);
    EXPECT_NEAR(generator.params[2].value, 0.75f, 1e-6f);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_DOUBLE_EQ(scaled[0].first, 2.0);
    EXPECT_NEAR(scaled[0].second, 75.0, 1e-4);
}

TEST_F(ISliderTest, ValueTexts)
{
    struct Case
    {
        int32_t precision;
        int32_t fine;
        float value;
        const char* text;
    };
    // The larger of the two precisions sets the decimals, and trailing zeros are dropped: 12.50
    // gives "12.5", 7.0 gives "7". With both at -1 the decimals depend on the magnitude: three for
    // 0.1234, none for 150.2.
    const Case cases[] = {
        {1, 2, 12.50f, "12.5"},  {1, 2, 12.56f, "12.56"},  {-1, -1, 0.1234f, "0.123"},
        {-1, -1, 150.2f, "150"}, {2, 1, 3.14159f, "3.14"}, {0, 2, 7.0f, "7"},
    };
    for (const Case& c : cases)
    {
        MappingTools::PotardMapping mapping;
        mapping.precision = c.precision;
        mapping.precisionFineTune = c.fine;
        EXPECT_EQ(ISlider::FormatValue(mapping, 2, c.value), c.text) << c.value;
    }

    ISliderAttribute attributes;
    attributes.mDiscreteValueOffset = 1;
    auto slider = Make({2, 1}, attributes);
    // 0.5 on five items is index 2. The offset of 1 turns its number into "3", but the item text
    // stays "c", the entry at index 2.
    generator.params[1].value = 0.5f;
    EXPECT_EQ(slider->GetValueText(2), "50.0");
    EXPECT_EQ(slider->GetValueText(1), "3");
    EXPECT_EQ(slider->GetValueAsText(1, true, true, 2), "c");
    EXPECT_EQ(slider->GetValueAsText(2, true, true, 2), "50.0 Hz");
    // With the second argument false the text shows the normalised 0.5 instead of the mapped 50,
    // and no unit.
    EXPECT_EQ(slider->GetValueAsText(2, false, true, 2), "0.50");
}

TEST_F(ISliderTest, TooltipTemplateFillsTheValue)
{
    struct Case
    {
        const char* tooltip;
        bool enabled;
        size_t lines;
        const char* text;
    };
    const Case cases[] = {
        {"Cutoff @", true, 1, "Cutoff "},
        {"no marker", true, 1, ""},
        {"Cutoff @", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        ISliderAttribute attributes;
        attributes.mTooltipTemplate = c.tooltip;
        attributes.mSliderTooltip = c.enabled;
        auto slider = Make({2}, attributes);
        std::vector<TooltipLine> plain;
        // The base class's lines supply the expected value text, so the test does not depend on
        // its format. A template without "@" leaves that text as it is.
        slider->IViewControlled::GetTooltipLines(plain);
        std::vector<TooltipLine> lines;
        slider->GetTooltipLines(lines);
        ASSERT_EQ(lines.size(), c.lines) << c.tooltip;
        // Calling back() on an empty vector is undefined, so the disabled case ends here.
        if (c.lines == 0)
            continue;
        EXPECT_EQ(lines.back().text, std::string(c.text) + plain.back().text) << c.tooltip;
    }
}

TEST_F(ISliderTest, FollowsOnlyTheDisplayedParameter)
{
    auto slider = Make({4, 2});
    std::vector<double> shown;
    SignalInfo info;
    ASSERT_TRUE(slider->GetSignal("ParameterValueChanged", info));
    boost::any_cast<boost::signals2::signal<void(double)>*>(info.object)
        ->connect([&](double v) { shown.push_back(v); });

    // The repeated 0.3 must not signal a second time. The expected list is built from float
    // literals because 0.3f widened to double differs from 0.3.
    generator.ChangeFromHost(4, 0.3f);
    generator.ChangeFromHost(4, 0.3f);
    EXPECT_EQ(shown, (std::vector<double>{0.3f}));

    // Switching to index 1 shows parameter 2 and at once reports its current 0.5. From then on the
    // 0.9 for parameter 4 goes unreported, while the 0.6 for parameter 2 arrives.
    slider->SetParamIdxToPaint(1);
    generator.ChangeFromHost(4, 0.9f);
    generator.ChangeFromHost(2, 0.6f);
    EXPECT_EQ(shown, (std::vector<double>{0.3f, 0.5f, 0.6f}));

    // Outside the list: logged, nothing followed; the views draw the
    // current parameter.
    slider->SetParamIdxToPaint(5);
    generator.ChangeFromHost(2, 0.1f);
    EXPECT_EQ(shown.size(), 3u);
    // 0.9 is the value parameter 4 was given above, so the display falls back to it rather than to
    // parameter 2.
    EXPECT_FLOAT_EQ(slider->GetDisplayedNormalisedValue(), 0.9f);
}

TEST_F(ISliderTest, SlotsChangeWheelAndDirection)
{
    auto slider = Make({4});
    SignalInfo info;
    ASSERT_TRUE(slider->GetSlot("DisableWheel", info));
    auto disableWheel = boost::any_cast<std::function<void(int)>>(info.object);
    // The slot's argument is inverted with respect to the attribute: 0 turns the wheel on, 1 turns
    // it off.
    disableWheel(0);
    EXPECT_TRUE(slider->GetSliderAttributes().mUseWheel);
    disableWheel(1);
    EXPECT_FALSE(slider->GetSliderAttributes().mUseWheel);
    ASSERT_TRUE(slider->GetSlot("Reverse", info));
    boost::any_cast<std::function<void(int)>>(info.object)(1);
    EXPECT_TRUE(slider->GetSliderAttributes().mReverse);
}

TEST_F(ISliderTest, SpringBackEndsExactlyOnTheDefault)
{
    ISliderAttribute attributes;
    attributes.mAutomaticResetMs = 100;
    auto slider = Make({4}, attributes);
    slider->setBounds(0, 0, 40, 40);
    // Press and release at the same point, so no drag takes place; the release starts the
    // spring-back.
    slider->mouseDown(SliderTesting::SliderTestEvent(*slider, 20, 20, {}, 1000));
    slider->mouseUp(SliderTesting::SliderTestEvent(*slider, 20, 20, {}, 1001));
    ASSERT_TRUE(slider->GetResetTimer().isTimerRunning());
    // Drops the calls made so far, so that the counts below cover the spring-back alone.
    generator.calls.clear();
    int ticks = 0;
    // The callback is called by hand, so no message loop or real time is needed. The limit of 100
    // ends the loop if the timer never stops.
    while (slider->GetResetTimer().isTimerRunning() && ticks < 100)
    {
        slider->GetResetTimer().timerCallback();
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);
    EXPECT_FLOAT_EQ(generator.params[4].value, 0.2f);
    // Every step is an edit of its own for the host.
    EXPECT_EQ(generator.calls.front(), "begin 4");
    EXPECT_EQ(generator.calls.back(), "end 4");
    // Ten steps of begin, set and end make 30 calls.
    EXPECT_EQ(generator.calls.size(), 30u);
}

TEST_F(ISliderTest, HoverFadeTakesSevenTicks)
{
    ISliderAttribute attributes;
    attributes.mHoverAnimation = true;
    auto slider = Make({4}, attributes);
    slider->mouseEnter(SliderTesting::SliderTestEvent(*slider, 1, 1, {}, 1));
    int ticks = 0;
    while (slider->GetHoverTimer().isTimerRunning() && ticks < 100)
    {
        slider->GetHoverTimer().timerCallback();
        ++ticks;
    }
    // Steps of 0.16 reach 0.96 after six ticks; the seventh passes 1, is clamped and stops the
    // timer.
    EXPECT_EQ(ticks, 7);
    EXPECT_FLOAT_EQ(slider->GetHoverAmount(), 1.0f);
}

TEST_F(ISliderTest, MoveInParentFollowsTheParameterWhateverTheDirection)
{
    for (const bool reverse : {false, true})
    {
        ISliderAttribute attributes;
        attributes.mMoveInParent = true;
        attributes.mReverse = reverse;
        attributes.mDirection = ISliderAttribute::DragDirection::Horizontal;
        // Declared before the slider so that the slider is destroyed first and detaches itself
        // from a parent that still exists.
        juce::Component parent;
        parent.setBounds(0, 0, 220, 50);
        auto slider = Make({4}, attributes);
        parent.addAndMakeVisible(*slider);
        slider->setBounds(0, 0, 20, 20);
        generator.ChangeFromHost(4, 0.25f);
        // The travel is the parent's width less the slider's, 220 - 20 = 200, and 0.25 of it is
        // 50.
        EXPECT_EQ(slider->getX(), 50) << reverse;
    }
}

TEST_F(ISliderTest, MoveInParentSurvivesTheParentsRelayout)
{
    ISliderAttribute attributes;
    attributes.mMoveInParent = true;
    attributes.mDirection = ISliderAttribute::DragDirection::Horizontal;
    DeclarativeUI::SmartComponent parent("parent");
    parent.setBounds(0, 0, 220, 50);
    OpenSlider* slider = Make({4}, attributes).release();
    parent.addAndMakeVisible(*slider);
    slider->setBounds(0, 0, 20, 20);
    // Registered while the slider still stands at x 0, before the host's change moves it.
    parent.RegisterChild(slider);
    generator.ChangeFromHost(4, 0.25f);
    ASSERT_EQ(slider->getX(), 50);
    // A rescale re-lays out the children from their records.
    parent.UpdateChildrenBounds();
    EXPECT_EQ(slider->getX(), 50);
    parent.ClearRecordedChildren();
}

TEST_F(ISliderTest, NotANumberReadsAsZero)
{
    // Set before the slider is built, so construction has to cope with these values too.
    generator.params[1].value = std::numeric_limits<float>::quiet_NaN();
    generator.params[4].value = std::numeric_limits<float>::quiet_NaN();
    auto slider = Make({1, 4});
    EXPECT_EQ(slider->GetValueAsText(1, true, false, 0), "a");
    EXPECT_EQ(slider->GetValueText(1), "0");
    EXPECT_FLOAT_EQ(
        slider->SetParamValue(4, slider->GetMappingInUse(4), false, std::numeric_limits<float>::quiet_NaN()),
        0.0f);
    // The written NaN must not reach the model either, which stores 0.
    EXPECT_FLOAT_EQ(generator.params[4].value, 0.0f);
}

TEST_F(ISliderTest, MissingBindingThrows)
{
    // Both the generator and at least one parameter id are required; the constructor itself throws
    // when either is absent.
    EXPECT_THROW(OpenSlider("knob", ISliderAttribute(), nullptr, {4}), ::Brenvik::CException);
    EXPECT_THROW(OpenSlider("knob", ISliderAttribute(), &generator, {}), ::Brenvik::CException);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
