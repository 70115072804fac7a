/*
 * Builds small views from XML, each with a magnetic knob, and checks the zones the knob holds and
 * the values, gestures and tooltip lines it answers with. The fixture's model is the state they
 * share: a helper writes a start value straight into it, sends events to the knob and reads the
 * value back. Build has to succeed first, because the helpers look the knob up by its title "k".
 * The tests go from simple magnet lists through explicit zones and XML errors to the wheel,
 * tooltips, a two-parameter knob and extreme travel.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMagnetism.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class WithMagnetismTest : public ::testing::Test
{
protected:
    // Parameter 4 starts at 0.4 and is the one the helpers read and write. Its linear mapping
    // makes a display value 100 times the normalised one, so mapped-values="25" in a view means
    // 0.25.
    WithMagnetismTest()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[4] = {"Cutoff", {}, 0.4f, 0.4f, 0, {}};
        // Display values 0 to 100.
        model.mappings[4] =
            MappingTools::CreatePotardMapping(MappingTools::kMappingLinear, -1, 0.0f, 100.0f, 0.0f, 0.0f);
    }

    // The error of a build of one magnetic knob with these children and
    // attributes; empty when it built.
    std::string Build(const std::string& children, const std::string& attributes = "",
                      const std::string& styles = "")
    {
        // The sensitivity of 0.01 fixes the scale of the drag tests: one pixel is 0.01 of travel,
        // so 15 pixels are 0.15.
        const std::string knob =
            R"(<softknob title="k" x="0" y="0" w="50" h="200" param="Cutoff" type="magnetic" )"
            R"(sensitivity="0.01" )" +
            attributes + ">" + children + "</softknob>";
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><predefined-styles>" + styles +
                            "</predefined-styles><components>" + knob + "</components></rootnode>");
        // Each build replaces the knob of the one before.
        root.ClearRecordedChildren();
        // The title "k" is used again by each build, so its entry goes first. The failure test
        // relies on this too: after a failed build it expects no "k" at all, which a knob left
        // from an earlier build would spoil.
        builder.GetShared().mComponents.erase("k");
        builder.BuildUI(main);
        return builder.GetLastError();
    }

    // Needs a successful Build before it, since the result of the lookup and cast is dereferenced
    // unchecked. The reference belongs to that build's knob, so fetch it again after the next one.
    ISlider& Knob() { return *dynamic_cast<ISlider*>(builder.FindComponent("k")); }
    // The reference cast throws std::bad_cast if the knob lacks the magnet feature. The list
    // returned lives inside the knob and must not be kept across a Build.
    const std::vector<MagnetZone>& Zones() { return dynamic_cast<WithMagnetism&>(Knob()).GetZones(); }

    // Presses at value start, then drags by each pixel count from the
    // press; the parameter after each step.
    std::vector<float> Drag(float start, const std::vector<int>& pixels)
    {
        model.params[4].value = start;
        ISlider& knob = Knob();
        const juce::Point<float> down(20.0f, 100.0f);
        juce::int64 time = ++mTime;
        knob.mouseDown(SliderTesting::SliderTestEvent(knob, 20, 100, juce::ModifierKeys::leftButtonModifier,
                                                      time, down));
        std::vector<float> values;
        for (const int step : pixels)
        {
            // Steps are offsets from the press, not from the previous step, and positive means
            // upwards: 15 puts the pointer at y = 85 and -5 at y = 105. So {1, 2, 3, -5} ends 5
            // pixels below the press, after a move of 8 pixels down.
            knob.mouseDrag(SliderTesting::SliderTestEvent(knob, 20, 100.0f - static_cast<float>(step),
                                                          juce::ModifierKeys::leftButtonModifier, ++mTime,
                                                          down));
            values.push_back(model.params[4].value);
        }
        // The release closes the gesture, so the next Drag starts with a fresh press and "end 4"
        // is the last gesture recorded.
        knob.mouseUp(SliderTesting::SliderTestEvent(knob, 20, 100, {}, ++mTime, down));
        return values;
    }

    // One wheel notch of deltaY at value start; the value after it.
    float Wheel(float start, float deltaY)
    {
        model.params[4].value = start;
        // The braces zero the other wheel fields, so only the vertical movement set below reaches
        // the knob.
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        Knob().mouseWheelMove(SliderTesting::SliderTestEvent(Knob(), 20, 100, {}, ++mTime), wheel);
        return model.params[4].value;
    }

    // Sets the value without any press or drag, then asks an empty list to be filled, so the size
    // of the result is exactly what the knob added.
    std::vector<TooltipLine> TooltipAt(float value)
    {
        model.params[4].value = value;
        std::vector<TooltipLine> lines;
        Knob().GetTooltipLines(lines);
        return lines;
    }

    // Members are built in this order and destroyed in reverse. JUCE is therefore running before
    // root exists and stays up until builder and root are gone, and builder is made from a root
    // and model that already exist.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::GestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    // Incremented before each event, so no two events of a test carry the same time and later ones
    // have larger times.
    juce::int64 mTime = 0;
};

// Compares numbers within 1e-6, because zone limits are sums of rounded floats, and flags and
// tooltips exactly. The size is asserted first so that the loop can't index past the end; a failed
// assert leaves only this function, and the calling test goes on.
void ExpectZones(const std::vector<MagnetZone>& actual, const std::vector<MagnetZone>& expected,
                 const std::string& context)
{
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const std::string where = context + " zone " + std::to_string(i);
        EXPECT_NEAR(actual[i].from, expected[i].from, 1e-6f) << where;
        EXPECT_NEAR(actual[i].to, expected[i].to, 1e-6f) << where;
        EXPECT_NEAR(actual[i].valFrom, expected[i].valFrom, 1e-6f) << where;
        EXPECT_NEAR(actual[i].valTo, expected[i].valTo, 1e-6f) << where;
        EXPECT_EQ(actual[i].skipAtDragStart, expected[i].skipAtDragStart) << where;
        EXPECT_EQ(actual[i].tooltip, expected[i].tooltip) << where;
    }
}

TEST_F(WithMagnetismTest, DragCatchesOnAMagnetAndLeavesOneItStartsOn)
{
    ASSERT_EQ(Build(R"(<magnet-values norm-values="0.5"/>)"), "");
    EXPECT_EQ(Knob().GetFeatureSetName(), "magnetic");
    // One magnet at 0.5 adds a dead zone of 0.1 by default, so the travel is 0.5 + 0.1 + 0.5 = 1.1
    // long. Above the magnet a value sits 0.1 further along the travel than its own number.
    ExpectZones(Zones(),
                {{0.0f, 0.5f, 0.0f, 0.5f, false, ""},
                 {0.5f, 0.6f, 0.5f, 0.5f, true, ""},
                 {0.6f, 1.1f, 0.5f, 1.0f, false, ""}},
                "0.5");

    // From 0.4: 0.15 of travel lands in the magnet, 0.25 passes it.
    const std::vector<float> through = Drag(0.4f, {15, 25});
    EXPECT_FLOAT_EQ(through[0], 0.5f);
    // 0.4 + 0.25 = 0.65 of travel, which is 0.05 into the upper ramp, hence 0.5 + 0.05.
    EXPECT_NEAR(through[1], 0.55f, 1e-5f);

    // From the magnet the first pixel leaves it, either way; the drag then
    // goes on from where it is, and coming back sticks again.
    const std::vector<float> up = Drag(0.5f, {1, 2, 3, -5});
    // The drag leaves by the zone's upper end at 0.6: one pixel gives travel 0.61 and value 0.51,
    // three give 0.63 and 0.53. At -5 the travel is 0.6 - 0.05 = 0.55, inside the flat zone again.
    // A first pixel downwards leaves by the lower end instead, from 0.5 to 0.49.
    ASSERT_EQ(up.size(), 4u);
    EXPECT_NEAR(up[0], 0.51f, 1e-5f);
    EXPECT_NEAR(up[1], 0.52f, 1e-5f);
    EXPECT_NEAR(up[2], 0.53f, 1e-5f);
    EXPECT_FLOAT_EQ(up[3], 0.5f);
    EXPECT_NEAR(Drag(0.5f, {-1}).front(), 0.49f, 1e-5f);
    EXPECT_EQ(model.Gestures().back(), "end 4");

    // Without zone tooltips the slider's own line stays.
    const std::vector<TooltipLine> lines = TooltipAt(0.5f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].paramId, 4);
}

TEST_F(WithMagnetismTest, MagnetValueListsBecomeRampsAndDeadZones)
{
    struct Case
    {
        const char* children;
        const char* attributes;
        std::vector<MagnetZone> zones;
    };
    // normalize-drag="1" shrinks the whole travel of 1.1 to a length of 1, so each zone limit is
    // multiplied by 1 / 1.1: 0.5 becomes about 0.4545 and 0.6 about 0.5455. The values held by the
    // zones don't change.
    const float s = 1.0f / 1.1f;
    // Magnets may be listed in any order: 0.6 before 0.2 gives the same ascending zones. A ramp
    // takes the tooltip of the magnet above it, as the first one shows with "low", unless the
    // magnet below asks for use-tooltip-after; that is why the ramp from 0.2 to 0.6 says "low" and
    // not "high".
    const Case cases[] = {
        // Ends and repeats make no magnet.
        {R"(<magnet-values norm-values="0, 0.3,0.3 , 1"/>)",
         "",
         {{0.0f, 0.3f, 0.0f, 0.3f, false, ""},
          {0.3f, 0.4f, 0.3f, 0.3f, true, ""},
          {0.4f, 1.1f, 0.3f, 1.0f, false, ""}}},
        {R"(<magnet-values norm-values="0.5"/>)",
         R"(normalize-drag="1")",
         {{0.0f, 0.5f * s, 0.0f, 0.5f, false, ""},
          {0.5f * s, 0.6f * s, 0.5f, 0.5f, true, ""},
          {0.6f * s, 1.0f, 0.5f, 1.0f, false, ""}}},
        // Display values through the parameter's mapping (0 to 100).
        {R"(<magnet-values mapped-values="25" dead-zone-size="0.2"/>)",
         "",
         {{0.0f, 0.25f, 0.0f, 0.25f, false, ""},
          {0.25f, 0.45f, 0.25f, 0.25f, true, ""},
          {0.45f, 1.2f, 0.25f, 1.0f, false, ""}}},
        {R"(<magnet-values norm-values=""/>)", "", {{0.0f, 1.0f, 0.0f, 1.0f, false, ""}}},
        // A tooltip covers the ramp after its magnet when asked to, and the
        // largest magnet's always does.
        {R"(<magnet-values norm-values="0.6" tooltip="high"/>
            <magnet-values norm-values="0.2" tooltip="low" use-tooltip-after="1"/>)",
         "",
         {{0.0f, 0.2f, 0.0f, 0.2f, false, "low"},
          {0.2f, 0.3f, 0.2f, 0.2f, true, "low"},
          {0.3f, 0.7f, 0.2f, 0.6f, false, "low"},
          {0.7f, 0.8f, 0.6f, 0.6f, true, "high"},
          {0.8f, 1.2f, 0.6f, 1.0f, false, "high"}}},
    };
    // The check after the loop looks at the knob of the last case, so a case with tooltips has to
    // stay last in the table.
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build(c.children, c.attributes), "") << c.children;
        ExpectZones(Zones(), c.zones, c.children);
    }
    // With a zone tooltip the standard line goes.
    EXPECT_FALSE(Knob().mSliderTooltip);
}

// A zone without usable limits starts where the one before it ended, in travel and in value. The
// lone from="0.1" does not move the first ramp, which still starts at 0. The mapped ramp runs from
// 0.4 to 1 and so takes 0.6 of travel, from 0.6 to 1.2. The two punctual zones use no travel, so
// both sit at 1.2 in the order of the loop, and the style's zone starts there as well.
TEST_F(WithMagnetismTest, ZoneElementsRunOnFromEachOtherThenTheStyles)
{
    ASSERT_EQ(Build(R"(<zone val-to="0.4" from="0.1"/>
                       <zone val="0.4" size="0.2" skip-at-drag-start="1" tooltip="mid"/>
                       <zone mapped-val-to="100"/>
                       <for src="i" from="1" to="2"><zone val="0.3 * i" size="0"/></for>)",
                    R"(predefined-style="S")",
                    R"(<predefined-style title="S"><zone val="1" size="0.5"/></predefined-style>)"),
              "");
    // Sorted by travel; the style's zone continues from the element's last.
    ExpectZones(Zones(),
                {{0.0f, 0.4f, 0.0f, 0.4f, false, ""},
                 {0.4f, 0.6f, 0.4f, 0.4f, true, "mid"},
                 {0.6f, 1.2f, 0.4f, 1.0f, false, ""},
                 {1.2f, 1.2f, 0.3f, 0.3f, false, ""},
                 {1.2f, 1.2f, 0.6f, 0.6f, false, ""},
                 {1.2f, 1.7f, 1.0f, 1.0f, false, ""}},
                "zones");

    // A style's magnet values give way to the element's zones.
    ASSERT_EQ(Build(R"(<zone val-to="1"/>)", R"(predefined-style="M")",
                    R"(<predefined-style title="M"><magnet-values norm-values="0.5"/></predefined-style>)"),
              "");
    ExpectZones(Zones(), {{0.0f, 1.0f, 0.0f, 1.0f, false, ""}}, "style magnets");
    ASSERT_EQ(Build("", R"(predefined-style="M")",
                    R"(<predefined-style title="M"><magnet-values norm-values="0.5"/></predefined-style>)"),
              "");
    // With no children of its own the knob takes the style's magnet at 0.5, which gives a ramp,
    // the flat zone and a second ramp.
    EXPECT_EQ(Zones().size(), 3u);

    // However many zones or magnet values a view gives, the slider builds.
    ASSERT_EQ(Build(R"(<for src="i" from="1" to="5000"><zone val="i / 5000" size="0"/></for>)"), "");
    EXPECT_EQ(Zones().size(), 5000u);
    // The first value stands outside the loop so that a comma always comes before a further value;
    // a list that ends in a comma is refused as an unfinished expression.
    std::string values = "0.0001";
    for (int i = 2; i <= 3000; ++i)
        values += "," + std::to_string(i) + " / 3001";
    ASSERT_EQ(Build(R"(<magnet-values norm-values=")" + values + R"("/>)"), "");
    // The list holds 3000 distinct magnets strictly between 0 and 1. Each gives a flat zone, with
    // 3001 ramps around and between them, so 6001 zones in all.
    EXPECT_GT(Zones().size(), 6000u);
}

TEST_F(WithMagnetismTest, UnusableZonesStopTheBuild)
{
    struct Case
    {
        std::string children;
        std::string attributes;
        std::string styles;
        std::string error;
    };
    // Mixing the two kinds of children is refused inside a style just as it is directly on the
    // element, so this style fails although the knob has no children.
    const std::string both =
        R"(<predefined-style title="B"><zone val-to="1"/><magnet-values norm-values="0.5"/></predefined-style>)";
    // Each case breaks one rule in an otherwise usable knob. The huge size is a valid number in
    // the XML but lies beyond the largest float, about 3.4e38, so it has to be refused when read.
    const Case cases[] = {
        {R"(<zone val-to="1"/><magnet-values norm-values="0.5"/>)", "", "",
         "(k) WithMagnetism: <zone> and <magnet-values> are exclusive."},
        {"", R"(predefined-style="B")", both, "(k) WithMagnetism: <zone> and <magnet-values> are exclusive."},
        {"", "", "", "(k) WithMagnetism: need at least one <zone>."},
        {R"(<zone val-from="0.2" from="0.1"/>)", "", "",
         "(k) WithMagnetism: zones with val or mapped-val must have a size or from/to attributes"},
        {R"(<zone val-from="0.2" val-to="0.4" size="0"/>)", "", "",
         "(k) WithMagnetism: punctual zone can't have a val-from and a val-to"},
        {R"(<zone val="0.2" from="0.5" to="0.4"/>)", "", "",
         "(k) WithMagnetism: zone attribute 'to' must be greater than attribute 'from'."},
        {R"(<zone val-to="0.4" skip-at-drag-start="1"/>)", "", "",
         "(k) WithMagnetism: skip-at-drag-start is only for zones with a single 'val'."},
        {R"(<zone val="0.2" size="1000000000000000000000000000000000000000"/>)", "", "",
         "attribute size too big"},
        {"<magnet-values/>", "", "",
         "(k) magnet-values: needs either norm-values or mapped-values attribute."},
        {R"(<magnet-values norm-values="0.5" mapped-values="50"/>)", "", "",
         "(k) magnet-values: needs either norm-values or mapped-values attribute."},
        {R"(<magnet-values norm-values="0.5,"/>)", "", "", "Unexpected end in expression"},
        // Travel that would divide by zero or run backwards.
        {R"(<zone val="0" to="0"/>)", R"(normalize-drag="1")", "",
         "(k) WithMagnetism: normalize-drag needs a value above 0 and zones that end after 0."},
        {R"(<zone val-to="1"/>)", R"(normalize-drag="-1")", "",
         "(k) WithMagnetism: normalize-drag needs a value above 0 and zones that end after 0."},
        {R"(<zone val="0" to="0"/>)", R"(value-wrap="1")", "",
         "(k) WithMagnetism: value-wrap needs zones that end after 0."},
        {R"(<magnet-values norm-values="0.5" dead-zone-size="-0.1"/>)", "", "",
         "(k) magnet-values: dead-zone-size can't be negative."},
        {R"(<magnet-values norm-values="0.5,-0.5"/>)", "", "",
         "(k) magnet-values: norm-values must be between 0 and 1."},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(c.children, c.attributes, c.styles);
        // The expected text may stand anywhere in the error, so anything the builder puts around
        // it doesn't matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.children << "\n" << error;
        EXPECT_EQ(builder.FindComponent("k"), nullptr) << c.children;
    }
}

TEST_F(WithMagnetismTest, WheelJumpsFromMagnetToMagnet)
{
    ASSERT_EQ(Build(R"(<zone val="0" size="0.1"/><zone val="0.5" size="0.1"/><zone val="1" size="0.1"/>)",
                    R"(use-wheel="1")"),
              "");
    EXPECT_FLOAT_EQ(Wheel(0.5f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(Wheel(0.5f, -0.5f), 0.0f);
    // Nothing above the top magnet: the step is swallowed.
    model.calls.clear();
    EXPECT_FLOAT_EQ(Wheel(1.0f, 0.5f), 1.0f);
    // An unchanged value alone could also come from writing 1 again; the empty gesture list shows
    // that the parameter wasn't touched.
    EXPECT_TRUE(model.Gestures().empty());
    // Between magnets the nearest one is the start.
    EXPECT_FLOAT_EQ(Wheel(0.3f, 0.5f), 1.0f);

    // Reversed, the zones hold the value as the slider shows it.
    ASSERT_EQ(Build(R"(<zone val="0" size="0.1"/><zone val="0.5" size="0.1"/><zone val="1" size="0.1"/>)",
                    R"(use-wheel="1" reverse="1")"),
              "");
    // The parameter at 0.5 is shown as 0.5, the notch moves the shown value up to 1, and the
    // parameter becomes 1 - 1 = 0. At 0 it is already shown as 1, the top magnet, so the next line
    // expects no move.
    EXPECT_FLOAT_EQ(Wheel(0.5f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Wheel(0.0f, 0.5f), 0.0f);

    // From a ramp's end to the next magnet and back; inside the ramp the
    // slider's own step runs.
    ASSERT_EQ(Build(R"(<zone val-to="0.5"/><zone val="0.8" from="0.6" to="0.7"/>)", R"(use-wheel="1")"), "");
    // The end of a ramp counts as a stop for the wheel like a flat zone does, even though a gap in
    // the travel, 0.5 to 0.6, lies between it and the magnet at 0.8.
    EXPECT_FLOAT_EQ(Wheel(0.5f, 0.5f), 0.8f);
    EXPECT_FLOAT_EQ(Wheel(0.8f, -0.5f), 0.5f);
    model.params[4].value = 0.25f;
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    int32_t id = 4;
    // Calls the hook directly because its result is what matters here: false means the wheel was
    // not used up by the magnets. The id is a variable since the hook takes it by reference.
    EXPECT_FALSE(
        Knob().OnPointerWheel(SliderTesting::SliderTestEvent(Knob(), 20, 100, {}, ++mTime), wheel, id));
}

TEST_F(WithMagnetismTest, ZoneTooltipsComputeTheirPlaceholders)
{
    ASSERT_EQ(Build(R"x(<zone val-to="0.5" tooltip="{nval*100:0} % ({zval:2})"/>
                       <zone val="0.5" size="0.1" tooltip="{nval*100:0} %|{zval}|{mval:1}|{nval:12}|{nval:-3}"/>
                       <zone val-to="0.7" tooltip="open {nval"/>
                       <zone val-to="0.8" tooltip="{nope*2}"/>
                       <zone val-to="0.9" tooltip="{nval:x}"/>
                       <zone val-to="1"/>)x"),
              "");
    std::vector<TooltipLine> plain;
    // The qualified call skips the magnetic override and yields the slider's standard line. Its
    // title and colour are the reference for the zone lines, which should differ from it in text
    // only.
    Knob().IViewControlled::GetTooltipLines(plain);

    // Has to exist before the first tooltip is asked for, because a bad placeholder is reported
    // when its text is computed, not when the view is built.
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    struct Case
    {
        float value;
        const char* text;
    };
    // The value 0.5 lies on the border of the first two zones, and the expected text is that of
    // the flat one, so a magnet wins over a ramp that ends on it.
    const Case cases[] = {
        {0.25f, "25 % (0.50)"},
        {0.5f, "50 %|1.00|50.0|0.500000000|0.500"},
        {0.6f, "open {nval"},
        // Failed placeholders and zones without a tooltip give no line.
        {0.75f, nullptr},
        {0.85f, nullptr},
        {0.95f, nullptr},
    };
    for (const Case& c : cases)
    {
        const std::vector<TooltipLine> lines = TooltipAt(c.value);
        if (c.text == nullptr)
        {
            EXPECT_TRUE(lines.empty()) << c.value;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.value;
        EXPECT_EQ(lines[0].text, c.text);
        EXPECT_EQ(lines[0].paramId, 4);
        EXPECT_EQ(lines[0].title, plain[0].title);
        EXPECT_EQ(lines[0].colour, plain[0].colour);
    }
    // Each failing zone is queried once in the loop, so exactly one message per placeholder is
    // expected; a second query of the same value would change the count.
    EXPECT_EQ(log.Matching("kFailed to evaluate expression {nope*2}").size(), 1u);
    EXPECT_EQ(log.Matching("kFailed to evaluate expression {nval:x}").size(), 1u);
}

// The magnets belong to the slider's current parameter: a shift drag of
// the second parameter of a double knob, which the view paints meanwhile,
// moves it freely.
TEST_F(WithMagnetismTest, MagnetsHoldOnlyTheCurrentParameterOfADoubleKnob)
{
    // Added before the build, whose XML names it as the knob's second parameter. This view is
    // written out by hand with the title "d", so the helpers that look up "k" can't be used in
    // this test.
    model.params[5] = {"Resonance", {}, 0.4f, 0.4f, 0, {}};
    const std::string main =
        folder.Write("double.xml",
                     R"(<rootnode syntax_version="2"><components>)"
                     R"(<softknob title="d" x="0" y="0" w="50" h="200" param="Cutoff" type="doublemagnetic" )"
                     R"(sensitivity="0.01"><multiple_params param="Resonance" title="secondary"/>)"
                     R"(<magnet-values norm-values="0.5"/></softknob></components></rootnode>)");
    builder.BuildUI(main);
    ASSERT_EQ(builder.GetLastError(), "");
    auto& knob = *dynamic_cast<ISlider*>(builder.FindComponent("d"));
    const juce::Point<float> down(20.0f, 100.0f);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier |
                                   juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown(SliderTesting::SliderTestEvent(knob, 20, 100, shift, ++mTime, down));
    knob.mouseDrag(SliderTesting::SliderTestEvent(knob, 20, 85, shift, ++mTime, down));
    // Checked while the button is still down, since the second parameter is the painted one only
    // during its drag. The 15 pixels give 0.4 + 0.15 = 0.55 directly; with the magnet the value
    // would have stopped at 0.5.
    EXPECT_EQ(knob.GetParamIdxToPaint(), 1);
    EXPECT_NEAR(model.params[5].value, 0.55f, 1e-5f);
    knob.mouseUp(SliderTesting::SliderTestEvent(knob, 20, 85, {}, ++mTime, down));
    EXPECT_FLOAT_EQ(model.params[4].value, 0.4f);

    // The main parameter still catches on the magnet.
    knob.mouseDown(
        SliderTesting::SliderTestEvent(knob, 20, 100, juce::ModifierKeys::leftButtonModifier, ++mTime, down));
    knob.mouseDrag(
        SliderTesting::SliderTestEvent(knob, 20, 85, juce::ModifierKeys::leftButtonModifier, ++mTime, down));
    // The same 15 pixels without shift reach travel 0.55, inside the flat zone from 0.5 to 0.6.
    EXPECT_FLOAT_EQ(model.params[4].value, 0.5f);
    knob.mouseUp(SliderTesting::SliderTestEvent(knob, 20, 85, {}, ++mTime, down));
}

// Asks for drag results directly, without mouse events, so that start value and delta are exact.
// Parameter 5 isn't shown by this knob and gets the plain sum, 0.55, where the magnet would give
// 0.5; the expected value is written as the same float addition so that it can be compared
// exactly.
TEST_F(WithMagnetismTest, DragAnswersStayNumbersAndOnlyForTheShownParameter)
{
    ASSERT_EQ(Build(R"(<magnet-values norm-values="0.5"/>)", R"(value-wrap="1")"), "");
    // Past the end of the travel (1.1) the position wraps to its start.
    const std::pair<float, bool> wrapped = Knob().ApplyDragDelta(4, 0.9f, 0.2f);
    // 0.9 lies at travel 1.0 because of the dead zone below it. Adding 0.2 gives 1.2, which wraps
    // by 1.1 to 0.1, and the first ramp turns that into the value 0.1.
    EXPECT_NEAR(wrapped.first, 0.1f, 1e-5f);
    EXPECT_FALSE(wrapped.second);
    // Another parameter drags as the view does.
    EXPECT_EQ(Knob().ApplyDragDelta(5, 0.4f, 0.15f), std::make_pair(0.4f + 0.15f, false));

    // A zone whose travel overflows the float range: the value stays.
    ASSERT_EQ(Build(R"(<zone val-from="0" val-to="1" from="-300000000000000000000000000000000000000" )"
                    R"(to="300000000000000000000000000000000000000"/>)"),
              "");
    // Both limits fit in a float, but their distance, 6e38, does not and becomes infinite.
    // Interpolating over it can't give a usable number, so the answer is the start value instead
    // of NaN or infinity.
    EXPECT_EQ(Knob().ApplyDragDelta(4, 0.0f, 0.1f), std::make_pair(0.0f, false));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
