#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithModulationDisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFeedbackTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ModulationProbe = SliderOf<SliderTesting::FeatureProbeView, Modulation>;
constexpr SliderMaker kMakeModulationProbe = &MakeSlider<ModulationProbe>;
constexpr uint32_t kModulationTestAmount = 4;
constexpr uint32_t kModulationTestActivation = 5;

class WithModulationDisplayTest : public SliderTesting::FeatureSliderTest
{
protected:
    WithModulationDisplayTest()
    {
        model.params[1] = {"Main", {}, 0.25f, 0.0f, 0, {}};
        model.params[2] = {"Feedback", {}, 0.6f, 0.0f, 0, {}};
        model.params[3] = {"Assigned", {}, 1.0f, 0.0f, 0, {}};
        model.params[kModulationTestAmount] = {"Amount", {}, 0.75f, 0.5f, 0, {}};
        model.params[kModulationTestActivation] = {"Active", {}, 1.0f, 0.0f, 0, {}};
    }

    // A probe slider on parameter 1 with the amount, then the activation
    // and the feedback parameters when asked; in assign mode when asked.
    void Build(const std::string& attributes, bool assign, bool activation = false, const char* feedback = "")
    {
        slider = BuildSlider(kMakeModulationProbe,
                             "<slider param=\"1\" " + attributes +
                                 R"(><multiple_params param="4" title="mod-amount"/>)" +
                                 (activation ? R"(<multiple_params param="5" title="mod-activated"/>)" : "") +
                                 feedback + "</slider>");
        probe = dynamic_cast<ModulationProbe*>(slider.get());
        ASSERT_NE(probe, nullptr);
        sent.clear();
        SignalOf<void(int)>(*probe, "HasModulation").connect([this](int value) { sent.push_back(value); });
        if (assign)
            Dest().SetModulationAllowed(true, 0.0f);
    }
    // The slider as the modulation manager finds it.
    ModulationManagerDest& Dest()
    {
        return dynamic_cast<ModulationManagerDest&>(*static_cast<ISlider*>(probe));
    }
    WithModulationDisplay& Feature() { return *probe; }
    juce::MouseEvent Event(juce::ModifierKeys mods)
    {
        return SliderTesting::SliderTestEvent(*probe, 5, 5, mods, 1);
    }

    std::unique_ptr<ISlider> slider;
    ModulationProbe* probe = nullptr;
    std::vector<int> sent;
};

TEST_F(WithModulationDisplayTest, AmountParameterIsRequired)
{
    const std::string error = BuildError(
        kMakeModulationProbe, R"(<slider param="1"><multiple_params param="4" title="amount"/></slider>)");
    EXPECT_EQ(
        error.rfind("(k) : WithModulationDisplay requires a multiple-param with title \"mod-amount\" (", 0),
        0u)
        << error;
}

TEST_F(WithModulationDisplayTest, ManagerReadsEntriesAndSwitchesAssignMode)
{
    Build("", false, true, R"(<multiple_params param="3" title="assigned"/>)");
    ModulationManagerDest& dest = Dest();
    EXPECT_EQ(dest.GetAmountParamIndex(), 1);
    EXPECT_EQ(dest.GetActivatedParamIndex(), 2);
    EXPECT_EQ(dest.GetDestAssignedParamIndex(), 3);
    EXPECT_EQ(dest.GetNeutralAmount(0.0f), 0.5f);

    dest.SetModulationAllowed(true, 0.5f);
    EXPECT_TRUE(Feature().IsInAssignMode());
    EXPECT_EQ(probe->GetHiddenMode(), 2);
    dest.SetModulationAllowed(false, 0.5f);
    EXPECT_FALSE(Feature().IsInAssignMode());
    EXPECT_EQ(probe->GetHiddenMode(), 0);
    testing::CallSlot(*probe, "ShowHideModulation", 1);
    EXPECT_TRUE(Feature().IsInAssignMode());

    // Always on: neither the manager nor the slot switches it off.
    Build(R"(mod-assign-always-on="1")", false);
    EXPECT_TRUE(Feature().IsInAssignMode());
    Dest().SetModulationAllowed(false, 0.5f);
    testing::CallSlot(*probe, "ShowHideModulation", 0);
    EXPECT_TRUE(Feature().IsInAssignMode());
}

TEST_F(WithModulationDisplayTest, HasModulationTellsWhetherTheRouteCarriesAnAmount)
{
    model.params[kModulationTestActivation].value = 0.0f;
    Build("", true, true);
    // Entering assign mode does not read the activation.
    EXPECT_EQ(sent, std::vector<int>{1});
    model.ChangeFromHost(kModulationTestAmount, 0.75f);
    model.ChangeFromHost(kModulationTestActivation, 1.0f);
    model.ChangeFromHost(kModulationTestAmount, 0.5f);
    model.ChangeFromHost(1, 0.9f);
    EXPECT_EQ(sent, (std::vector<int>{1, 0, 1, 0}));
    Dest().SetModulationAllowed(false, 0.5f);
    model.ChangeFromHost(kModulationTestAmount, 0.75f);
    EXPECT_EQ(sent, (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST_F(WithModulationDisplayTest, AssignModeDrawsTheAmountSpanFromTheValue)
{
    const struct
    {
        const char* attributes;
        float amount;
        float activation;
        bool hovered;
        bool overSlider;
        std::vector<std::string> drawn;
    } cases[] = {
        {"", 0.75f, 1.0f, false, false, {"span FFE88723 00FFFFFF 0 0.2500 0.5000"}},
        {R"(mod-reverse="1" mod-range-multiplier="2")",
         0.75f,
         1.0f,
         false,
         false,
         {"span FFE88723 00FFFFFF 0 0.2500 -1.0000"}},
        // A small amount is a short span from the value, on its own side.
        {"", 0.505f, 1.0f, false, false, {"span FFE88723 00FFFFFF 0 0.2500 0.0100"}},
        {"", 0.49f, 1.0f, false, false, {"span FFE88723 00FFFFFF 0 0.2500 -0.0200"}},
        {"", 0.25f, 0.0f, false, false, {"span FFA0A0A0 00FFFFFF 0 0.2500 -0.5000"}},
        // The hover colour follows the slider's own answer to whether the
        // pointer is over it (a knob's ring), not the component's hover.
        {R"(mod-hover-color="ff0000ff")",
         0.75f,
         1.0f,
         true,
         true,
         {"span FF0000FF 00FFFFFF 0 0.2500 0.5000"}},
        {R"(mod-hover-color="ff0000ff")",
         0.75f,
         1.0f,
         true,
         false,
         {"span FFE88723 00FFFFFF 0 0.2500 0.5000"}},
        {R"(mod-hover-color="ff0000ff")",
         0.75f,
         1.0f,
         false,
         true,
         {"span FF0000FF 00FFFFFF 0 0.2500 0.5000"}},
        {R"(mod-hover-color="ff0000ff")",
         0.75f,
         1.0f,
         false,
         false,
         {"span FFE88723 00FFFFFF 0 0.2500 0.5000"}},
        // A zero amount draws nothing, not even the feedback, unless asked.
        {"", 0.5f, 1.0f, false, false, {}},
        {R"(show-empty-amount="1" mod-no-amount-color="ff112233")",
         0.5f,
         1.0f,
         false,
         false,
         {"span FF112233 00FFFFFF 0 0.2500 0.0000"}},
        {R"(feedback-over-modulation="1")",
         0.75f,
         1.0f,
         false,
         false,
         {"span FFE88723 00FFFFFF 0 0.2500 0.5000", "marker FFFF0000 2 0.6000"}},
    };
    for (const auto& c : cases)
    {
        model.params[kModulationTestAmount].value = c.amount;
        model.params[kModulationTestActivation].value = c.activation;
        Build(c.attributes, true, true, R"(<multiple_params param="2" title="feedback"/>)");
        probe->hovered = c.hovered;
        probe->overSlider = c.overSlider;
        EXPECT_EQ(probe->Drawn(), c.drawn)
            << c.attributes << " " << c.amount << " " << c.hovered << " " << c.overSlider;
    }

    // The polarity slots draw the span on both sides; outside assign mode
    // the feedback shows.
    testing::CallSlot(*probe, "SetAmountBipolar");
    model.params[kModulationTestAmount].value = 0.75f;
    EXPECT_EQ(probe->Drawn(), (std::vector<std::string>{"span FFE88723 00FFFFFF 1 0.2500 0.5000",
                                                        "marker FFFF0000 2 0.6000"}));
    testing::CallSlot(*probe, "SetAmountPolarity", 0);
    testing::CallSlot(*probe, "SetModColor", std::string("ff00ff00"));
    // A text without a number keeps the colour.
    testing::CallSlot(*probe, "SetModColor", std::string("orange"));
    EXPECT_EQ(probe->Drawn(), (std::vector<std::string>{"span FF00FF00 00FFFFFF 0 0.2500 0.5000",
                                                        "marker FFFF0000 2 0.6000"}));
    Dest().SetModulationAllowed(false, 0.5f);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"marker FFFF0000 2 0.6000"});
}

// Outside assign mode the knob shows the range its active routes cover:
// route entries follow the destination's cells (two sources here, cells
// 10 + source + 2 x destination, switches 20 on).
TEST_F(WithModulationDisplayTest, RoutesShowTheRangeTheyCoverAtAllTimes)
{
    for (uint32_t cell = 10; cell < 14; ++cell)
        model.params[cell] = {"Route", {}, 0.5f, 0.5f, 0, {}};
    for (uint32_t cell = 20; cell < 24; ++cell)
        model.params[cell] = {"Route On", {}, 1.0f, 1.0f, 0, {}};
    slider = BuildSlider(kMakeModulationProbe, R"(<slider param="1">
        <multiple_params param="4" title="mod-amount"/>
        <multiple_params param="10" title="route-amount-1"/><multiple_params param="11" title="route-amount-2"/>
        <multiple_params param="20" title="route-on-1"/><multiple_params param="21" title="route-on-2"/>
        </slider>)");
    probe = dynamic_cast<ModulationProbe*>(slider.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->Drawn().empty()) << "no route, nothing drawn";

    // From the value 0.25, up by the first source's half.
    model.ChangeFromHost(10, 0.75f);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"range BFE88723 0.2500 0.7500"});
    model.ChangeFromHost(20, 0.0f);
    EXPECT_TRUE(probe->Drawn().empty()) << "a route switched off moves nothing";
    model.ChangeFromHost(20, 1.0f);
    // A small route covers a short range from the value, on its own side.
    model.ChangeFromHost(10, 0.505f);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"range BFE88723 0.2500 0.2600"});
    model.ChangeFromHost(10, 0.75f);
    // At the top a route upwards still shows, as a piece of the range's ring
    // below the end; at the bottom a route downwards, above it.
    model.ChangeFromHost(1, 1.0f);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"range BFE88723 0.9600 1.0000"});
    model.ChangeFromHost(1, 0.99f);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"range BFE88723 0.9600 1.0000"});
    model.ChangeFromHost(10, 0.25f);
    model.ChangeFromHost(1, 0.0f);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"range BFE88723 0.0000 0.0400"});
    model.ChangeFromHost(10, 0.75f);
    model.ChangeFromHost(1, 1.0f);

    // The second destination's cells: the second source down by half.
    Dest().SetDestIndex(1);
    model.ChangeFromHost(13, 0.25f);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"range BFE88723 0.5000 1.0000"});
    // In assign mode the amount's own span runs from the value: at the top
    // the view has nothing of it left to draw.
    model.ChangeFromHost(kModulationTestAmount, 0.75f);
    Dest().SetModulationAllowed(true, 0.0f);
    EXPECT_EQ(probe->Drawn(), std::vector<std::string>{"span FFE88723 00FFFFFF 0 1.0000 0.5000"});
}

TEST_F(WithModulationDisplayTest, ClicksInAssignModeEditTheAmount)
{
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys shiftCtrl(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    const struct
    {
        const char* attributes;
        bool assign;
        juce::ModifierKeys mods;
        int32_t edited;
    } cases[] = {
        {"", true, {}, 4},
        {"", true, shift, 1},
        {"", false, {}, 1},
        // Equal counts: the base click wins, the amount is never edited.
        {R"(mod-amount-click="shift")", true, shift, 1},
        {R"(mod-amount-click="shift+ctrl")", true, shiftCtrl, 4},
        {R"(mod-amount-click="shift+ctrl")", true, shift, 1},
        {R"(mod-amount-click="" mod-base-click="")", true, shift, 1},
    };
    for (const auto& c : cases)
    {
        Build(c.attributes, c.assign);
        int32_t paramId = 1;
        EXPECT_FALSE(probe->OnPointerEvent(ISlider::kPointerPress, Event(c.mods), paramId));
        EXPECT_EQ(paramId, c.edited) << c.attributes << " " << c.mods.getRawFlags();
    }

    // A drag edits the amount in its gesture, by 1/375 per pixel.
    Build("", true);
    probe->setBounds(0, 0, 100, 100);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> down(50.0f, 50.0f);
    model.calls.clear();
    probe->mouseDown(SliderTesting::SliderTestEvent(*probe, 50, 50, left, 1, down));
    probe->mouseDrag(SliderTesting::SliderTestEvent(*probe, 50, 20, left, 2, down));
    probe->mouseUp(SliderTesting::SliderTestEvent(*probe, 50, 20, {}, 3, down));
    EXPECT_NEAR(model.params[kModulationTestAmount].value, 0.75f + 30.0f * 0.0026666669f, 1e-3f);
    EXPECT_EQ(model.params[1].value, 0.25f);
    EXPECT_EQ(model.Gestures().front(), "begin 4");
}

TEST_F(WithModulationDisplayTest, AmountDragStepAndStickyPoints)
{
    Build("", true);
    const float step = WithModulationDisplay::kModulationDragStep;
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(probe->GetSensitivityOverride(Event({}), 4), step);
    EXPECT_EQ(probe->GetSensitivityOverride(Event(ctrl), 4), ISlider::kNoSensitivityOverride);
    EXPECT_EQ(probe->GetSensitivityOverride(Event({}), 1), ISlider::kNoSensitivityOverride);

    const struct
    {
        float main;
        float start;
        float delta;
        std::pair<float, bool> result;
    } cases[] = {
        // Zero amount holds for the dead zone, then lets go with a new anchor.
        {0.5f, 0.6f, -0.15f, {0.5f, false}},
        {0.5f, 0.6f, -0.2f, {0.475f, true}},
        {0.5f, 0.4f, 0.12f, {0.5f, false}},
        {0.5f, 0.5f, 0.005f, {0.505f, false}},
        {0.5f, 0.5f, 0.02f, {0.52f, true}},
        // The end of the range, 0.2 + 2a - 1, holds at 0 ...
        {0.2f, 0.45f, -0.1f, {0.4f, false}},
        // ... and at 1, with the main value 0.8.
        {0.8f, 0.55f, 0.1f, {0.6f, false}},
        // Near the ends of the travel only zero holds.
        {0.99f, 0.45f, -0.1f, {0.35f, false}},
    };
    for (const auto& c : cases)
    {
        model.ChangeFromHost(1, c.main);
        const std::pair<float, bool> result = probe->ApplyDragDelta(4, c.start, c.delta);
        EXPECT_NEAR(result.first, c.result.first, 1e-5f) << c.main << " " << c.start << " " << c.delta;
        EXPECT_EQ(result.second, c.result.second) << c.main << " " << c.start << " " << c.delta;
    }
    // Not the amount, or no dead zone: the view's own sum.
    EXPECT_EQ(probe->ApplyDragDelta(1, 0.6f, -0.15f), std::make_pair(0.6f - 0.15f, false));
    Build(R"(mod-dead-zone="0" mod-reverse="1")", true);
    EXPECT_EQ(probe->ApplyDragDelta(4, 0.6f, -0.15f), std::make_pair(0.6f - 0.15f, false));
    EXPECT_EQ(probe->GetSensitivityOverride(Event({}), 4), -step);
    EXPECT_EQ(probe->GetSensitivityOverride(Event(ctrl), 4), -ISlider::kNoSensitivityOverride);
}

TEST_F(WithModulationDisplayTest, TooltipAddsTheAmountInAssignMode)
{
    const struct
    {
        const char* attributes;
        float amount;
        const char* text;
    } cases[] = {
        {"", 0.75f, "75%"}, {R"(mod-reverse="1")", 0.75f, "-75%"}, {R"(mod-reverse="1")", 0.0f, "0%"}};
    for (const auto& c : cases)
    {
        model.params[kModulationTestAmount].value = c.amount;
        Build(c.attributes, true);
        std::vector<TooltipLine> lines;
        probe->GetTooltipLines(lines);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].paramId, 4);
        EXPECT_EQ(lines[1].title, "Display Amount");
        EXPECT_EQ(lines[1].text, c.text) << c.attributes;
        EXPECT_EQ(lines[1].colour, 0xFFE88723u);
    }
    Dest().SetModulationAllowed(false, 0.5f);
    std::vector<TooltipLine> lines;
    probe->GetTooltipLines(lines);
    EXPECT_EQ(lines.size(), 1u);

    // An amount entry left without a parameter: id -1, which reads the
    // slider's current parameter.
    Build("", /*assign=*/true);
    probe->SetParamIdAtIdx(1, -1, /*notify=*/false);
    lines.clear();
    probe->GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].paramId, -1);
    EXPECT_EQ(lines[1].title, lines[0].title);
    EXPECT_EQ(lines[1].text, lines[0].text);
    EXPECT_EQ(lines[1].colour, 0xFFE88723u);
}

TEST_F(WithModulationDisplayTest, DestinationIndexPicksTheFeedbackSliceAndAssignedByte)
{
    SetData(2, {10, 11, 12, 13, 20, 21, 22, 23});
    Build(
        R"(feedback-data-type="byte" feedback-data-size="2" feedback-data-offset="1" feedback-history-size="2"
             use-dest-index-as-feedback-offset="1")",
        false, false, R"(<multiple_params param="2" title="feedback"/>)");
    Dest().SetDestIndex(2);
    EXPECT_EQ(Feature().GetFeedbackDataOffset(), 5u);
    SendData(2, {10, 11, 12, 13, 20, 51, 102, 23});
    EXPECT_THAT(Feature().GetFeedbackHistory(), ElementsAre(FloatEq(0.2f), FloatEq(0.4f)));
    // A slice past the data saturates, and the whole block is read.
    Dest().SetDestIndex(0xFFFFFFFFFFFFFFFFu);
    EXPECT_TRUE(Feature().GetFeedbackHistory().empty());
    EXPECT_EQ(Feature().GetFeedbackRecord().value, -1.0f);
    SendData(2, {10, 11, 12, 13, 20, 51, 102, 255});
    EXPECT_THAT(Feature().GetFeedbackHistory(), ElementsAre(FloatEq(0.4f), FloatEq(1.0f)));

    // One byte per destination tells whether it is assigned; a block too
    // short for the destination means not assigned.
    const struct
    {
        std::vector<uint8_t> block;
        bool active;
    } cases[] = {{{0, 0, 1}, true}, {{0, 1, 0}, false}, {{1, 1}, false}};
    for (const auto& c : cases)
    {
        SetData(3, {0, 0, 0});
        Build(
            R"(use-assign-param-as-data="1")", false, false,
            R"(<multiple_params param="2" title="feedback"/><multiple_params param="3" title="assigned"/>)");
        Dest().SetDestIndex(2);
        SendData(3, c.block);
        EXPECT_EQ(Feature().IsFeedbackActive(), c.active) << c.block.size();
    }
}

TEST_F(WithModulationDisplayTest, ModulationKnobFromViewXmlShowsTheSpan)
{
    ASSERT_EQ(BuildView(R"(<softknob title="k" x="0" y="0" w="100" h="100" param="1" type="modulation">
                               <multiple_params param="4" title="mod-amount"/></softknob>)"),
              "");
    auto* knob = dynamic_cast<ISlider*>(builder.FindComponent("k"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetFeatureSetName(), "modulation");
    const DeclarativeUI::AttributesMap& map = knob->GetAttributesMap();
    EXPECT_NE(map.FindEntry("mod-dead-zone"), nullptr);
    EXPECT_NE(map.FindEntry("feedback-color"), nullptr);
    EXPECT_EQ(map.FindEntry("show-slider-when-assigning"), nullptr);
    auto* dest = dynamic_cast<ModulationManagerDest*>(knob);
    ASSERT_NE(dest, nullptr);

    // Main value 0.25, amount +0.5: the span runs from 0.25 to 0.75 of the
    // travel, through twelve o'clock.
    dest->SetModulationAllowed(true, 0.5f);
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(image);
        knob->PaintEntireComponent(g);
    }
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, "span"));
    int spanPixels = 0;
    for (int y = 0; y < 50; ++y)
        spanPixels += image.getPixelAt(50, y) == juce::Colour(0xFFE88723u) ? 1 : 0;
    EXPECT_GT(spanPixels, 0);
    // Outside assign mode the span is gone.
    dest->SetModulationAllowed(false, 0.5f);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        knob->PaintEntireComponent(g);
    }
    for (int y = 0; y < 50; ++y)
        EXPECT_NE(image.getPixelAt(50, y), juce::Colour(0xFFE88723u)) << y;

    // A small amount from twelve o'clock: a short span clockwise from the
    // value, nothing of it on the other side.
    model.ChangeFromHost(1, 0.5f);
    model.ChangeFromHost(kModulationTestAmount, 0.515f);
    dest->SetModulationAllowed(/*allowed=*/true, 0.5f);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        knob->PaintEntireComponent(g);
    }
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, "span-small"));
    const auto orange = [&](int fromX, int toX)
    {
        int pixels = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = fromX; x < toX; ++x)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                pixels += c.getAlpha() > 200 && c.getRed() > 180 && c.getGreen() > 90 && c.getGreen() < 170 &&
                                  c.getBlue() < 90
                              ? 1
                              : 0;
            }
        return pixels;
    };
    EXPECT_EQ(orange(0, 49), 0) << "the span reaches back past the value";
    EXPECT_GT(orange(51, 100), 0) << "no span after the value";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
