#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFaderRandomAndTooltip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SliderTesting::SliderTestEvent;

const std::vector<std::string> kRandomTooltipTestSteps = {"a", "b", "c", "d", "e"};

// Parameter 3 is shown, 4 is the amount, 5 the deviation and 6 the lock;
// parameter 3 maps to 0..1000.
class WithFaderRandomAndTooltipTest : public ::testing::Test
{
protected:
    WithFaderRandomAndTooltipTest()
    {
        builder.model.params[3] = {"Cutoff", {}, 0.5f, 0.0f, 0, {}};
        builder.model.params[4] = {"Amount", {}, 0.0f, 0.0f, 0, {}};
        builder.model.params[5] = {"Deviation", {}, 0.5f, 0.0f, 0, {}};
        builder.model.params[6] = {"Lock", {}, 0.0f, 0.0f, 0, {}};
        MappingTools::PotardMapping range;
        range.min = 0.0f;
        range.max = 1000.0f;
        builder.model.mappings[3] = range;
    }

    // A vertical slider 20 x 110 with a 10 px handle: the handle at value v
    // covers rows 100 * (1 - v) to 100 * (1 - v) + 9.
    std::unique_ptr<ISlider> Build(const std::string& attributes, bool withDeviation = true)
    {
        return builder.Build(R"(<slider param="p3" type="radomfaderandtooltip" fader-size="10" )" +
                                 attributes + R"(><multiple_params param="p4" title="rand-amount"/>)" +
                                 (withDeviation ? R"(<multiple_params param="p5" title="deviation"/>)" : "") +
                                 R"(<multiple_params param="p6" title="rand-lock"/></slider>)",
                             20, 110);
    }

    // The parameters report their values, as the host would.
    void Report(float amount, float deviationParam, float lock = 0.0f)
    {
        builder.model.ChangeFromHost(4, amount);
        builder.model.ChangeFromHost(5, deviationParam);
        builder.model.ChangeFromHost(6, lock);
    }

    static void Move(ISlider& slider)
    {
        int32_t id = 3;
        slider.OnPointerEvent(ISlider::kPointerMove, SliderTestEvent(slider, 10, 10, {}, 1), id);
    }

    static juce::Image Paint(ISlider& slider) { return SliderTesting::PaintSlider(slider); }
    static std::string Rows(const juce::Image& image, juce::uint32 colour)
    {
        return SliderTesting::PaintedRows(image, 10, colour);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
};

TEST_F(WithFaderRandomAndTooltipTest, TooltipNamesTheGeneratedValue)
{
    struct Case
    {
        const char* attributes;
        bool steps;
        float value;
        float amount;
        float deviationParam;
        float lock;
        const char* text;
    };
    const Case cases[] = {
        // 0.1 + 0.45 = 0.55: step 2 of 0..4, the third value.
        {"", true, 0.1f, 0.45f, 1.0f, 0.0f, "Generated: 3 / Initial: @"},
        {"", true, 0.5f, 0.05f, 1.0f, 0.0f, ""},
        // Octaves: 0.3 is trunc(-0.8) = 0 octaves, index 2 against 0.
        {R"(is-octave="true")", true, 0.1f, 0.2f, 1.0f, 0.0f, "Generated: 0 / Initial: @"},
        {R"(is-octave="true")", true, 0.5f, 0.2f, 1.0f, 0.0f, ""},
        // Continuous: 0.5 + 0.2 * 0.5 = 0.6 of 0..1000.
        {"", false, 0.5f, 0.2f, 0.75f, 0.0f, "Generated: 600 / Initial: @"},
        {"", false, 0.5f, 0.2f, 0.5125f, 0.0f, ""},
        {"", false, 0.5f, 0.2f, 0.75f, 1.0f, ""},
        // Reversed, the value reads 0.6 and the deviation 0.5 on the slider;
        // the generated 0.7 there is the parameter value 0.3.
        {R"(reverse="true")", false, 0.4f, 0.2f, 0.25f, 0.0f, "Generated: 300 / Initial: @"},
        {R"(reverse="true")", false, 0.4f, 0.2f, 0.25f, 1.0f, ""},
    };
    for (const Case& c : cases)
    {
        builder.model.params[3].items = c.steps ? kRandomTooltipTestSteps : std::vector<std::string>{};
        builder.model.params[3].value = c.value;
        auto slider = Build(c.attributes);
        Report(c.amount, c.deviationParam, c.lock);
        Move(*slider);
        EXPECT_EQ(slider->mTooltipTemplate, c.text) << c.attributes << " " << c.value << " " << c.amount;
    }

    // The slider's tooltip line carries the text with the value for "@".
    builder.model.params[3].items = kRandomTooltipTestSteps;
    builder.model.params[3].value = 0.1f;
    auto slider = Build("");
    Report(0.45f, 1.0f);
    Move(*slider);
    std::vector<TooltipLine> lines;
    slider->GetTooltipLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text.rfind("Generated: 3 / Initial: ", 0), 0u) << lines.back().text;
    EXPECT_EQ(lines.back().text.find('@'), std::string::npos);
}

TEST_F(WithFaderRandomAndTooltipTest, TouchingTheSliderResetsTheDeviationInAGesture)
{
    auto slider = Build("");
    Report(0.2f, 0.8f);
    builder.model.calls.clear();
    int32_t id = 3;
    const juce::MouseEvent event =
        SliderTestEvent(*slider, 10, 10, juce::ModifierKeys::leftButtonModifier, 1);
    // A move, or an event for another parameter, leaves it.
    slider->OnPointerEvent(ISlider::kPointerMove, event, id);
    int32_t other = 4;
    slider->OnPointerEvent(ISlider::kPointerDrag, event, other);
    EXPECT_FLOAT_EQ(builder.model.params[5].value, 0.8f);

    slider->OnPointerEvent(ISlider::kPointerDrag, event, id);
    EXPECT_FLOAT_EQ(builder.model.params[5].value, 0.5f);
    std::vector<std::string> gestures = builder.model.Gestures();
    ASSERT_FALSE(gestures.empty());
    EXPECT_EQ(gestures.front(), "begin 5");
    EXPECT_EQ(gestures.back(), "end 5");
    // Already reset: the next steps write nothing.
    builder.model.calls.clear();
    slider->OnPointerEvent(ISlider::kPointerDrag, event, id);
    EXPECT_TRUE(builder.model.Gestures().empty());

    // The slot does the same.
    builder.model.ChangeFromHost(5, 0.1f);
    Brenvik::JuceBrenvikLib::testing::CallSlot(*slider, "ResetDeviation");
    EXPECT_FLOAT_EQ(builder.model.params[5].value, 0.5f);

    // The slots exist only with what they act on.
    SignalInfo info;
    EXPECT_FALSE(slider->GetSlot("SetOff", info));
    auto bare = Build(R"(off-color="ff00ffff")", false);
    EXPECT_FALSE(bare->GetSlot("ResetDeviation", info));
    EXPECT_TRUE(bare->GetSlot("SetOff", info));
}

TEST_F(WithFaderRandomAndTooltipTest, GeneratedHandleTakesTheColourOfItsStep)
{
    builder.model.params[3].items = kRandomTooltipTestSteps;
    builder.model.params[3].value = 0.1f;
    auto slider = Build(R"(fader-color="ff808080" off-color="ff00ffff" )"
                        R"(discrete-colors="ffff0000,ff00ff00,ff0000ff")");
    Report(0.45f, 1.0f);
    // The handle at 0.55 snapped to 0.5 in the third colour; the value's
    // place at 0.1 in the first colour, faint.
    const juce::Image image = Paint(*slider);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "random-fader-tooltip"));
    EXPECT_EQ(Rows(image, 0xff0000ffu), "50-59");
    EXPECT_EQ(image.getPixelAt(10, 95).getAlpha(), 0x33);
    EXPECT_GT(image.getPixelAt(10, 95).getRed(), 200);

    // Locked, the two change places.
    builder.model.ChangeFromHost(6, 1.0f);
    const juce::Image locked = Paint(*slider);
    EXPECT_EQ(Rows(locked, 0xffff0000u), "90-99");
    EXPECT_EQ(locked.getPixelAt(10, 55).getAlpha(), 0x33);

    // Switched off, both take the off colour; steps without a colour of
    // their own take the fader's.
    Brenvik::JuceBrenvikLib::testing::CallSlot(*slider, "SetOff", 1);
    EXPECT_EQ(Rows(Paint(*slider), 0xff00ffffu), "90-99");
    Brenvik::JuceBrenvikLib::testing::CallSlot(*slider, "SetOff", 0);
    builder.model.ChangeFromHost(3, 0.9f);
    EXPECT_EQ(Rows(Paint(*slider), 0xff808080u), "10-19");

    // Octaves: 0.1 + 0.2 = 0.3 is drawn at 0.5 on a continuous parameter too.
    builder.model.params[3].items.clear();
    builder.model.params[3].value = 0.1f;
    auto octave = Build(R"(fader-color="ff808080" is-octave="true")");
    Report(0.2f, 1.0f);
    EXPECT_EQ(Rows(Paint(*octave), 0xff808080u), "50-59");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
