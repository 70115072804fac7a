/*
 * Builds sliders carrying a switch at one end and plays presses, drags, clicks, wheel steps and
 * outside changes into them, then compares the switch state, both parameter values, the hidden
 * mode and the gesture calls. Parameter 1, "Level", is the value being dragged and parameter 2,
 * "Boost", is the switch. Both belong to the fixture's model, which tests set before building,
 * since a slider reads its switch state at creation. One drag step is worth 0.004 per pixel, and
 * the default threshold is 0.15.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/SliderFeatureTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using SliderTesting::SliderTestEvent;

const juce::ModifierKeys kSwitchTestLeft(juce::ModifierKeys::leftButtonModifier);
// Neither of the colours given to the knob, so a pixel of this colour can only come from the
// switch image.
constexpr juce::uint32 kSwitchTestCyan = 0xff00ffffu;

// A press and a release at one point, as the toolkit reports a click.
juce::MouseEvent SwitchTestClick(juce::Component& slider, juce::ModifierKeys mods, juce::int64 ms)
{
    // The closing arguments are one click and no drag. With the latter,
    // mouseWasDraggedSinceMouseDown is false on the release, which is what makes the feature treat
    // it as a still click.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {50.0f, 50.0f}, mods, 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, juce::Time(ms), {50.0f, 50.0f},
                            juce::Time(ms), 1, false);
}

class WithSwitchTest : public SliderTesting::SliderFeatureTest
{
protected:
    WithSwitchTest()
    {
        // Level resets to 0.5, away from both ends, so a reset can be told from a parked value.
        // Boost starts off under the default on value.
        model.params[1] = {"Level", {}, 0.0f, 0.5f, 0, {}};
        model.params[2] = {"Boost", {}, 0.0f, 0.0f, 0, {}};
    }
    // The image cache outlives the test otherwise, and its pictures with it.
    ~WithSwitchTest() override { BrenvikImageManager::DestroyInstance(); }

    std::unique_ptr<ISlider> BuildSwitch(const std::string& attributes = "", const char* type = "switch",
                                         const std::string& children = "")
    {
        // Extra children go in ahead of the Switch entry, and the entry title is spelt with the
        // capital that the lookup needs.
        return Build(std::string(R"(<softknob param="1" type=")") + type + "\" " + attributes + ">" +
                     children + R"(<multiple_params param="2" title="Switch"/></softknob>)");
    }

    // A picture of one colour in the view folder; its full path.
    std::string WriteSwitchPicture(juce::uint32 argb)
    {
        juce::Image image(juce::Image::ARGB, 10, 10, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colour(argb));
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        // PNG data contains zero bytes, so the string is built with an explicit length. Built from
        // the pointer alone it would end at the first zero.
        return mFolder.Write("switch.png",
                             std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }

    // Counts exact matches such as "begin 2" over all recorded calls.
    int Count(const std::string& call) const
    {
        const std::vector<std::string> calls = model.Gestures();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // A member, so the picture stays on disk for as long as the test may load it.
    DeclarativeUI::testing::ViewFolder mFolder;
};

TEST_F(WithSwitchTest, DragPastTheMinimumSwitchesOnAndBackOff)
{
    const std::string picture = WriteSwitchPicture(kSwitchTestCyan);
    std::unique_ptr<ISlider> knob = BuildSwitch("switch-img=\"" + picture + "\"");
    auto& feature = dynamic_cast<WithSwitch&>(*knob);
    knob->GetBackground().SetColour(juce::Colour(0xff404040u));
    knob->GetForeground().SetColour(juce::Colour(0xffff8800u));
    EXPECT_FLOAT_EQ(feature.GetSwitchSensitivity(), 0.15f);
    // Painted before any event, as the unswitched half of the comparison further down.
    const juce::Image before = Paint(*knob);

    // At 0.004 per pixel: 30 px down (-0.12) keeps it off, 38 px (-0.152)
    // switches it on with the value held at 0.
    const juce::Point<float> down(50.0f, 50.0f);
    knob->mouseDown(SliderTestEvent(*knob, 50.0f, 50.0f, kSwitchTestLeft, 1, down));
    knob->mouseDrag(SliderTestEvent(*knob, 50.0f, 80.0f, kSwitchTestLeft, 2, down));
    EXPECT_FALSE(feature.IsSwitched());
    EXPECT_FLOAT_EQ(model.params[2].value, 0.0f);
    // The earlier step changed no value and so didn't move the drag origin: the distance is still
    // taken from y 50, 38 px in all, and not 8 px from the last event.
    knob->mouseDrag(SliderTestEvent(*knob, 50.0f, 88.0f, kSwitchTestLeft, 3, down));
    EXPECT_TRUE(feature.IsSwitched());
    EXPECT_FLOAT_EQ(model.params[2].value, 1.0f);
    EXPECT_FLOAT_EQ(model.params[1].value, 0.0f);
    EXPECT_EQ(knob->GetHiddenMode(), 1);
    const juce::Image switched = Paint(*knob);

    // Back up: 37 px (0.148) is not enough, 38 px switches off and leaves
    // the value; the next step moves it.
    knob->mouseDrag(SliderTestEvent(*knob, 50.0f, 51.0f, kSwitchTestLeft, 4, down));
    EXPECT_TRUE(feature.IsSwitched());
    knob->mouseDrag(SliderTestEvent(*knob, 50.0f, 50.0f, kSwitchTestLeft, 5, down));
    EXPECT_FALSE(feature.IsSwitched());
    EXPECT_FLOAT_EQ(model.params[2].value, 0.0f);
    EXPECT_FLOAT_EQ(model.params[1].value, 0.0f);
    EXPECT_EQ(knob->GetHiddenMode(), 0);
    // Switching off set the origin to y 50, so this is 10 px upwards: 0 + 10 * 0.004 = 0.04.
    knob->mouseDrag(SliderTestEvent(*knob, 50.0f, 40.0f, kSwitchTestLeft, 6, down));
    EXPECT_NEAR(model.params[1].value, 0.04f, 1e-5f);
    knob->mouseUp(SliderTestEvent(*knob, 50.0f, 40.0f, {}, 7, down));

    // One gesture on each parameter, both ended.
    EXPECT_EQ(Count("begin 2"), 1);
    EXPECT_EQ(Count("end 2"), 1);
    // The last call must close something, whichever of the two parameters comes last.
    EXPECT_EQ(model.Gestures().back().rfind("end ", 0), 0u);
    EXPECT_FALSE(feature.HasOpenSwitchGesture());

    // The image covers the slider while switched; the knob shows otherwise.
    const auto cyan = [](const juce::Image& image, int x, int y)
    { return image.getPixelAt(x, y) == juce::Colour(kSwitchTestCyan); };
    // The centre and a point near the bottom left corner together show that the image fills the
    // slider and not just the knob's circle.
    EXPECT_TRUE(cyan(switched, 50, 50));
    EXPECT_TRUE(cyan(switched, 2, 97));
    EXPECT_FALSE(cyan(before, 50, 50));
    EXPECT_FALSE(cyan(before, 2, 97));
    // Makes sure the first picture isn't blank, since an empty one would pass the two checks above
    // as well.
    EXPECT_NE(before.getPixelAt(15, 31), juce::Colour(0x00000000u));
    juce::Image sheet(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(sheet);
    g.drawImageAt(before, 0, 0);
    g.drawImageAt(switched, 100, 0);
    EXPECT_TRUE(testing::MatchesApprovedPicture(sheet, "switch"));
}

// Covers the four pairings of end and on state, because the off value depends on the on state
// alone and not on the end.
TEST_F(WithSwitchTest, StillClickWritesTheOffValue)
{
    struct Case
    {
        const char* attributes;
        float on;
        float off;
    };
    // At the maximum the click used to write 1, which is on there.
    const Case cases[] = {{"", 1.0f, 0.0f},
                          {R"(switch-on-max="1")", 1.0f, 0.0f},
                          {R"(switch-on-state="0")", 0.0f, 1.0f},
                          {R"(switch-on-max="1" switch-on-state="0")", 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        // Neither end, so the parked value checked below can only come from the slider finding its
        // switch already on.
        model.params[1].value = 0.5f;
        model.params[2].value = c.on;
        std::unique_ptr<ISlider> knob = BuildSwitch(c.attributes);
        auto& feature = dynamic_cast<WithSwitch&>(*knob);
        // Already on when built: shown switched, the value at its end.
        EXPECT_TRUE(feature.IsSwitched()) << c.attributes;
        EXPECT_EQ(knob->GetHiddenMode(), 1) << c.attributes;
        // Parking depends on the end only: 0 for a switch at the minimum and 1 at the maximum,
        // whatever the on state.
        EXPECT_FLOAT_EQ(model.params[1].value, feature.IsSwitchAtMinimum() ? 0.0f : 1.0f) << c.attributes;
        knob->mouseDown(SwitchTestClick(*knob, kSwitchTestLeft, 1));
        knob->mouseUp(SwitchTestClick(*knob, {}, 2));
        EXPECT_FALSE(feature.IsSwitched()) << c.attributes;
        // In the last case the value is parked at 1 and on is 0, so the click writes 1 to the
        // switch.
        EXPECT_FLOAT_EQ(model.params[2].value, c.off) << c.attributes;
        EXPECT_EQ(knob->GetHiddenMode(), 0) << c.attributes;
        // The click's single write sits between the begin of the press and the end of the release.
        EXPECT_EQ(Count("begin 2"), 1) << c.attributes;
        EXPECT_EQ(Count("end 2"), 1) << c.attributes;
    }
}

// When an earlier feature takes the press, this one never sees it. A release or a drag may still
// arrive, and neither may assume an open gesture or a valid drag origin.
TEST_F(WithSwitchTest, PressTakenByTheFaderOpensAndEndsNoSwitchGesture)
{
    model.params[1].value = 0.5f;
    std::unique_ptr<ISlider> knob =
        BuildSwitch(R"(fader-size="10")", "magneticfaderswitch", R"(<magnet-values norm-values="0.5"/>)");
    // The fader jumps to a press beside its handle and takes it.
    knob->mouseDown(SwitchTestClick(*knob, kSwitchTestLeft, 1));
    knob->mouseUp(SwitchTestClick(*knob, {}, 2));
    // Equal counts are what matters here, and none of either passes too.
    EXPECT_EQ(Count("begin 2"), Count("end 2"));
    EXPECT_FALSE(dynamic_cast<WithSwitch&>(*knob).HasOpenSwitchGesture());

    // A drag after such a press is measured from its first step.
    knob->mouseDown(SliderTestEvent(*knob, 50.0f, 100.0f, kSwitchTestLeft, 3, {50.0f, 100.0f}));
    // Read after the press, because the fader may already have moved the value to the pointer.
    const float pressed = model.params[1].value;
    // The first step only sets the origin to y 90, so its 10 px move nothing. The second step
    // counts 10 px from there and adds 0.04.
    knob->mouseDrag(SliderTestEvent(*knob, 50.0f, 90.0f, kSwitchTestLeft, 4, {50.0f, 100.0f}));
    EXPECT_FLOAT_EQ(model.params[1].value, pressed);
    knob->mouseDrag(SliderTestEvent(*knob, 50.0f, 80.0f, kSwitchTestLeft, 5, {50.0f, 100.0f}));
    EXPECT_NEAR(model.params[1].value, pressed + 0.04f, 1e-5f);
    knob->mouseUp(SliderTestEvent(*knob, 50.0f, 80.0f, {}, 6, {50.0f, 100.0f}));
    EXPECT_EQ(Count("begin 2"), Count("end 2"));
}

// Only a step onwards from the end switches. A step back from the end, or any step from the
// middle, leaves the switch off.
TEST_F(WithSwitchTest, WheelPastTheEndSwitchesOn)
{
    struct Case
    {
        const char* attributes;
        float value;
        float deltaY;
        bool switches;
    };
    const Case cases[] = {{"", 0.0f, -0.5f, true},
                          {"", 0.0f, 0.5f, false},
                          {"", 0.5f, -0.5f, false},
                          {R"(switch-on-max="1")", 1.0f, 0.5f, true},
                          {R"(switch-on-max="1")", 1.0f, -0.5f, false}};
    juce::int64 ms = 1;
    for (const Case& c : cases)
    {
        model.params[1].value = c.value;
        // The round before may have left the switch on, and the next knob would then be built
        // already switched.
        model.params[2].value = 0.0f;
        std::unique_ptr<ISlider> knob = BuildSwitch(std::string(R"(use-wheel="1" )") + c.attributes);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.deltaY;
        // Each event gets a later time than the one before, across the rounds too.
        knob->mouseWheelMove(SliderTestEvent(*knob, 50.0f, 50.0f, {}, ++ms), wheel);
        const std::string label =
            std::string(c.attributes) + " " + std::to_string(c.value) + " " + std::to_string(c.deltaY);
        EXPECT_EQ(dynamic_cast<WithSwitch&>(*knob).IsSwitched(), c.switches) << label;
        EXPECT_FLOAT_EQ(model.params[2].value, c.switches ? 1.0f : 0.0f) << label;
        // Whether or not the step switched, no edit of the switch parameter may be left open.
        EXPECT_EQ(Count("begin 2"), Count("end 2")) << label;
    }
}

TEST_F(WithSwitchTest, SwitchedFromElsewhereParksTheValueAndPicksTheTooltip)
{
    model.params[1].value = 0.5f;
    std::unique_ptr<ISlider> knob = BuildSwitch(R"(tooltip-on="Boost on" tooltip-off="Boost off")");
    std::vector<TooltipLine> lines;
    knob->GetTooltipLines(lines);
    // One line and not two: the switch's text takes the place of Level's line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].paramId, 2);
    EXPECT_EQ(lines[0].title, "Boost");
    EXPECT_EQ(lines[0].text, "Boost off");

    // The change reaches the feature with no mouse event, so it is ParamChanged that moves Level
    // from 0.5 to 0 and sets the hidden mode.
    model.ChangeFromHost(2, 1.0f);
    EXPECT_TRUE(dynamic_cast<WithSwitch&>(*knob).IsSwitched());
    EXPECT_FLOAT_EQ(model.params[1].value, 0.0f);
    EXPECT_EQ(knob->GetHiddenMode(), 1);
    knob->GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Boost on");

    // A double click switches off before the slider resets its value.
    knob->mouseDown(SwitchTestClick(*knob, kSwitchTestLeft, 1));
    knob->mouseDoubleClick(SwitchTestClick(*knob, kSwitchTestLeft, 2));
    EXPECT_FALSE(dynamic_cast<WithSwitch&>(*knob).IsSwitched());
    EXPECT_FLOAT_EQ(model.params[2].value, 0.0f);
    // Level was parked at 0, so 0.5 shows that the slider's own reset ran after the switch was
    // turned off. It can't be the value left over from the start.
    EXPECT_FLOAT_EQ(model.params[1].value, 0.5f);
}

TEST_F(WithSwitchTest, AttributesAndTheirErrors)
{
    // Differs from a valid element only in the lower-case title, which pins the lookup as
    // case-sensitive.
    const std::string noSwitch =
        R"(<softknob param="1" type="switch"><multiple_params param="2" title="switch"/>)"
        R"(</softknob>)";
    EXPECT_EQ(BuildError(noSwitch).rfind("Can't find switch parameter for component k(", 0), 0u)
        << BuildError(noSwitch);
    // The first case names the same end twice and is still refused, as having both attributes is
    // the error, not what they say.
    const struct
    {
        const char* attributes;
        const char* error;
    } errors[] = {
        {R"(switch-on-min="1" switch-on-max="0")",
         "Can't have both switch-on-min & switch-on-max in Switch Slider k"},
        {R"(switch-img="missing.png")", "Can't find switch image missing.png for component k"},
        {R"(switch-on-state="2")", "(k) switch-on-state should be in [0;1]"},
    };
    for (const auto& e : errors)
    {
        const std::string element = std::string(R"(<softknob param="1" type="switch" )") + e.attributes +
                                    R"(><multiple_params param="2" title="Switch"/></softknob>)";
        // Each message is compared by its beginning only. The full text is printed on failure.
        EXPECT_EQ(BuildError(element).rfind(e.error, 0), 0u) << BuildError(element);
    }

    std::unique_ptr<ISlider> knob = BuildSwitch(R"(switch-on-max="0" switch-sensitivity="0.3")");
    auto& feature = dynamic_cast<WithSwitch&>(*knob);
    // switch-on-max="0" says that the end isn't the maximum, which leaves the minimum.
    EXPECT_TRUE(feature.IsSwitchAtMinimum());
    EXPECT_FLOAT_EQ(feature.GetSwitchSensitivity(), 0.3f);
    // The map's on state takes a bool and sets both values.
    const DeclarativeUI::AttributesMap& map = knob->GetAttributesMap();
    map.GetEntry("switch-on-state").setter(*knob, DeclarativeUI::AttributeValue(false));
    EXPECT_FLOAT_EQ(feature.GetOnValue(), 0.0f);
    EXPECT_FLOAT_EQ(feature.GetOffValue(), 1.0f);
    // The getter hands back the on value as a number, although the setter takes a bool.
    EXPECT_FLOAT_EQ(static_cast<float>(map.GetEntry("switch-on-state").getter(*knob)), 0.0f);
    // switch-on-max is absent from this list because it has no map entry: SetAttributes reads it
    // from the XML and folds it into the switch-on-min flag.
    for (const char* name :
         {"switch-img", "switch-sensitivity", "switch-on-min", "tooltip-on", "tooltip-off"})
        EXPECT_NE(map.FindEntry(name), nullptr) << name;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
