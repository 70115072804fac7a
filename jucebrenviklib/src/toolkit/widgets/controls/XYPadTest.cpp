/*
 * Drives an XY pad and a free-standing XY pin with made-up mouse events and host changes, and
 * checks the parameter values, the pin's place and the tooltip anchors that result. Every test
 * builds its widgets from XML text through the fixture's Build, which returns an error text that
 * is empty on success. Input then goes in through the mouse handlers or model.ChangeFromHost, and
 * results are read back from model.params and the pin's top left corner. Positions follow from a
 * 200 pixel square and a 20 pixel pin: the corner travels 180 pixels, so a value v lies at 180 * v
 * from the left, or at 180 * (1 - v) from the top.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/XYPad.h"

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Switch (4) is X, Mode (5) Y and Five (7) the lock.
class XYPadTest : public ButtonTesting::ButtonFixture
{
protected:
    // This body runs before the base fixture's members are destroyed, so the recorded children are
    // dropped while root is still whole.
    ~XYPadTest() override { root.ClearRecordedChildren(); }

    // Wraps the given attributes in a complete pad whose pin is titled after the pad, the name
    // plus " Pin", as the pad finds its pin by that title. A failed build is reported here, but
    // the pointer may still be null, so callers assert it before use.
    XYPad* BuildPad(const std::string& attributes, bool withLock = true, const std::string& name = "pad")
    {
        // Untitled entries bind by their order, X, Y, then lock, so the lock has to be appended
        // last and can be left out without moving the others.
        const std::string lock = withLock ? R"(<multiple_params param="Five"/>)" : "";
        const std::string error = Build(
            "<xypad title=\"" + name + R"(" x="0" y="0" w="200" h="200" )" + attributes +
            R"(><params><multiple_params param="Switch"/><multiple_params param="Mode"/>)" + lock +
            "</params><smartcomponent title=\"" + name + R"( Pin" x="0" y="0" w="20" h="20"/></xypad>)");
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_EQ(error, "") << attributes;
        return Find<XYPad>(name);
    }

    const juce::ModifierKeys kLeft{juce::ModifierKeys::leftButtonModifier};
};

TEST_F(XYPadTest, PressAndDragPutThePinCentreOnThePointer)
{
    XYPad* pad = BuildPad("");
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad->GetPin(), nullptr);
    EXPECT_TRUE(pad->GetPin()->isVisible());
    // Y grows upwards while pixels grow downwards, so value 0 gives a top of 200 - 20 = 180.
    EXPECT_EQ(pad->GetPin()->getPosition(), juce::Point<int>(0, 180)) << "0, 0 is the bottom left";

    struct Case
    {
        // Pointer position in the pad's own pixels, followed by the two expected parameter values
        // and the expected top left corner of the pin.
        float x, y;
        float valueX, valueY;
        juce::Point<int> pin;
    };
    // The centre can travel from 10 to 190, so a value is (x - 10) / 180 across and 1 - (y - 10) /
    // 180 upwards. For (55, 145) that is 45 / 180 = 0.25 and 1 - 135 / 180 = 0.25. The pointer at
    // (-50, 400) is outside the pad and must give the same result as the bottom left corner.
    const Case cases[] = {
        {100.0f, 100.0f, 0.5f, 0.5f, {90, 90}},   {10.0f, 190.0f, 0.0f, 0.0f, {0, 180}},
        {190.0f, 10.0f, 1.0f, 1.0f, {180, 0}},    {-50.0f, 400.0f, 0.0f, 0.0f, {0, 180}},
        {55.0f, 145.0f, 0.25f, 0.25f, {45, 135}},
    };
    // One press serves all the cases: they are drags of a single gesture, and each must depend on
    // the pointer alone, not on where the pin was before.
    pad->mouseDown(EventAt(*pad, 100.0f, 100.0f, kLeft));
    for (const Case& c : cases)
    {
        pad->mouseDrag(EventAt(*pad, c.x, c.y, kLeft));
        EXPECT_FLOAT_EQ(model.params[4].value, c.valueX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(model.params[5].value, c.valueY) << c.x << "," << c.y;
        EXPECT_EQ(pad->GetPin()->getPosition(), c.pin) << c.x << "," << c.y;
    }
    pad->mouseUp(EventAt(*pad, 55.0f, 145.0f));

    // The host moves the pin too; values out of range stay on the pad.
    model.ChangeFromHost(4, 0.25f);
    EXPECT_EQ(pad->GetPin()->getX(), 45);
    // 7.0 has to be treated as 1, which puts the pin's top at 0 instead of far above the pad.
    model.ChangeFromHost(5, 7.0f);
    EXPECT_EQ(pad->GetPin()->getY(), 0);
}

TEST_F(XYPadTest, LockDecidesWhetherThePinStaysAfterRelease)
{
    XYPad* pad = BuildPad(R"(force-lock="0")");
    ASSERT_NE(pad, nullptr);
    // With force-lock at 0 the lock parameter decides, and it starts out off, so the pin is hidden
    // until a press shows it.
    EXPECT_FALSE(pad->GetPin()->isVisible());
    pad->mouseDown(EventAt(*pad, 50.0f, 50.0f, kLeft));
    EXPECT_TRUE(pad->GetPin()->isVisible());
    pad->mouseUp(EventAt(*pad, 50.0f, 50.0f));
    EXPECT_FALSE(pad->GetPin()->isVisible()) << "lock at 0";

    // A host change of the lock must show or hide the pin at once, with no mouse event in between.
    model.ChangeFromHost(7, 1.0f);
    EXPECT_TRUE(pad->GetPin()->isVisible());
    pad->mouseDown(EventAt(*pad, 50.0f, 50.0f, kLeft));
    pad->mouseUp(EventAt(*pad, 50.0f, 50.0f));
    EXPECT_TRUE(pad->GetPin()->isVisible()) << "lock at 1";
    model.ChangeFromHost(7, 0.0f);
    EXPECT_FALSE(pad->GetPin()->isVisible());

    // The slots: ForceLock shows it for good, OpenOrClosePin 0 hides it only
    // while the lock logic applies.
    auto forceLock = ButtonTesting::ButtonSlot<void(int)>(*pad, "ForceLock");
    auto openOrClose = ButtonTesting::ButtonSlot<void(int)>(*pad, "OpenOrClosePin");
    // The order matters: opening and closing are first tried with the force off, where both take
    // effect, and then closing is tried again with the force on, where it must be ignored.
    openOrClose(1);
    EXPECT_TRUE(pad->GetPin()->isVisible());
    openOrClose(0);
    EXPECT_FALSE(pad->GetPin()->isVisible());
    forceLock(1);
    EXPECT_TRUE(pad->GetPin()->isVisible());
    openOrClose(0);
    EXPECT_TRUE(pad->GetPin()->isVisible());
    // The lock parameter is still 0 from the host change above, so taking the force away hides the
    // pin straight away.
    forceLock(0);
    EXPECT_FALSE(pad->GetPin()->isVisible());

    // Without a lock parameter the pin always stays.
    XYPad* unlocked = BuildPad(R"(force-lock="0")", false, "free");
    // This pad has a title of its own, so that Find returns it and not the pad built earlier in
    // the same test.
    ASSERT_NE(unlocked, nullptr);
    unlocked->mouseDown(EventAt(*unlocked, 50.0f, 50.0f, kLeft));
    unlocked->mouseUp(EventAt(*unlocked, 50.0f, 50.0f));
    EXPECT_TRUE(unlocked->GetPin()->isVisible());
}

TEST_F(XYPadTest, WithoutJumpOnlyAPressOnThePinDragsIt)
{
    XYPad* pad = BuildPad(R"(jump-to-mouse="false")");
    ASSERT_NE(pad, nullptr);
    // Calls recorded during the build are dropped, so the check for emptiness below speaks for the
    // press, drag and release alone.
    model.calls.clear();
    // The pin sits at (0, 180); a press off it moves nothing, nor does the drag.
    pad->mouseDown(EventAt(*pad, 100.0f, 100.0f, kLeft));
    // The refused press at (100, 100) governs the whole gesture: this drag has to stay without
    // effect until the next press.
    pad->mouseDrag(EventAt(*pad, 120.0f, 100.0f, kLeft));
    pad->mouseUp(EventAt(*pad, 120.0f, 100.0f));
    EXPECT_TRUE(model.calls.empty());
    EXPECT_EQ(pad->GetPin()->getPosition(), juce::Point<int>(0, 180));

    // Pressed at its corner, the pin jumps so that its centre is on the pointer.
    pad->mouseDown(EventAt(*pad, 2.0f, 182.0f, kLeft));
    // The pin covers 0 to 20 across and 180 to 200 down, so (2, 182) is a hit near its corner.
    EXPECT_TRUE(pad->IsPinHovered());
    pad->mouseDrag(EventAt(*pad, 100.0f, 100.0f, kLeft));
    // The grab offset of (2, 2) is not kept: keeping it would have put the corner at (98, 98) and
    // not at (90, 90).
    EXPECT_EQ(pad->GetPin()->getPosition(), juce::Point<int>(90, 90));
    EXPECT_FLOAT_EQ(model.params[4].value, 0.5f);
    pad->mouseUp(EventAt(*pad, 100.0f, 100.0f));
}

TEST_F(XYPadTest, ThePinShowsTheHoverLookAndAnchorsTheTooltip)
{
    XYPad* pad = BuildPad("");
    ASSERT_NE(pad, nullptr);
    DeclarativeUI::SmartComponent& pin = *pad->GetPin();
    pad->mouseDown(EventAt(*pad, 100.0f, 100.0f, kLeft));
    pad->mouseUp(EventAt(*pad, 100.0f, 100.0f));
    ASSERT_EQ(pin.getPosition(), juce::Point<int>(90, 90));

    // The pin ignores the mouse itself: the pad tells it where the pointer is.
    pad->mouseMove(EventAt(*pad, 20.0f, 20.0f));
    EXPECT_FALSE(pin.IsHovered());
    // The pin covers 90 to 110 both ways, so (95, 95) is over it and the (20, 20) before was not.
    pad->mouseMove(EventAt(*pad, 95.0f, 95.0f));
    EXPECT_TRUE(pin.IsHovered());
    // The exit carries a position that is still over the pin, so the hover has to be cleared by
    // the exit itself and not by a test of the position.
    pad->mouseExit(EventAt(*pad, 95.0f, 95.0f));
    EXPECT_FALSE(pin.IsHovered()) << "leaving the pad leaves the pin";
    pad->mouseEnter(EventAt(*pad, 95.0f, 95.0f));
    EXPECT_TRUE(pin.IsHovered());

    // The parameter tooltip points at the pin's right edge, at its middle.
    EXPECT_EQ(pad->GetPopupPosition(), juce::Point<int>(110, 100));
    // The anchor is the pin's corner plus its full width and half its height: 90 + 20 = 110 and 90
    // + 10 = 100. With X at 0 it follows the pin to 0 + 20 = 20, and the height stays.
    model.ChangeFromHost(4, 0.0f);
    EXPECT_EQ(pad->GetPopupPosition(), juce::Point<int>(20, 100));
}

TEST_F(XYPadTest, MissingParametersOrPinFailTheBuild)
{
    // The short param attribute binds a single parameter. The pin is present here, so the missing
    // Y is the one thing that can fail the build.
    EXPECT_NE(Build(R"(<xypad title="one" x="0" y="0" w="100" h="100" param="Switch">
                         <smartcomponent title="one Pin" x="0" y="0" w="10" h="10"/></xypad>)")
                  .find("XYPad one: needs to have at least X and Y params."),
              std::string::npos);
    const std::string error =
        Build(R"(<xypad title="nopin" x="0" y="0" w="100" h="100"><params><multiple_params param="Switch"/>
                 <multiple_params param="Mode"/></params></xypad>)");
    EXPECT_NE(error.find("XYPad nopin: needs to have a Pin smartcomponent called \"nopin Pin\" inside it."),
              std::string::npos)
        << error;
    // Titled entries bind by role, whatever their order; a title of no role
    // or a missing Y fails.
    Build(R"(<xypad title="titled" x="0" y="0" w="100" h="100"><params>
                 <multiple_params param="Mode" title="XYPad Y"/><multiple_params param="Switch" title="XYPad X"/>
                 </params><smartcomponent title="titled Pin" x="0" y="0" w="10" h="10"/></xypad>)");
    ASSERT_NE(Find<XYPad>("titled"), nullptr);
    // Y is declared first in the XML, yet the ids come back with X (4) in front: their order is
    // that of the roles.
    EXPECT_EQ(Find<XYPad>("titled")->GetParamIds(), (std::vector<uint32_t>{4, 5}));
    EXPECT_NE(Build(R"(<xypad title="t2" x="0" y="0" w="100" h="100"><params>
                 <multiple_params param="Switch" title="XYPad X"/><multiple_params param="Mode" title="Z"/>
                 </params><smartcomponent title="t2 Pin" x="0" y="0" w="10" h="10"/></xypad>)")
                  .find("unsupported parameter Z"),
              std::string::npos);
    // Two entries are present, but one is the lock. The number of parameters is not enough; the Y
    // role itself must be bound.
    EXPECT_NE(Build(R"(<xypad title="t3" x="0" y="0" w="100" h="100"><params>
                 <multiple_params param="Switch" title="XYPad X"/><multiple_params param="Mode" title="XYPad Lock"/>
                 </params><smartcomponent title="t3 Pin" x="0" y="0" w="10" h="10"/></xypad>)")
                  .find("XYPad t3: needs to have at least X and Y params."),
              std::string::npos);
    // Everything else in this XML is valid, so an error can come from the attribute alone. Its
    // wording is left open.
    for (const char* attributes : {R"(force-lock="yes")", R"(jump-to-mouse="maybe")"})
    {
        const std::string bad =
            Build(std::string(R"(<xypad title="bad" x="0" y="0" w="100" h="100" )") + attributes +
                  R"(><params><multiple_params param="Switch"/><multiple_params param="Mode"/></params>
                  <smartcomponent title="bad Pin" x="0" y="0" w="10" h="10"/></xypad>)");
        EXPECT_NE(bad, "") << attributes;
    }
}

// The pad's log lines: category, level, place and text.
TEST_F(XYPadTest, LogLinesNameTheirCategoryLevelAndPlace)
{
    struct Case
    {
        // Title of the pad, from which the pin's title is made; pinChildren is XML placed inside
        // the pin, and an empty text means the build must stay silent about the overlay.
        std::string pad;
        std::string pinChildren;
        std::string level;
        std::string text; // the line number written "@"; empty: nothing logged
    };
    const std::vector<Case> cases = {
        {"pad", "", "warning",
         "XYPad.cpp:@ [UpdateAfterChildrenLoading] XYPad pad has no hovered pin overlay, if you want to add "
         "one, put a smartcomponent called \"pad Pin Hover\""},
        {"hovered", R"(<smartcomponent title="hovered Pin Hover" x="0" y="0" w="20" h="20"/>)", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pad);
        root.ClearRecordedChildren();
        // The capture has to exist before the build, since the line is logged while the pad loads.
        // It lives for one round, so one case does not see the lines of another.
        Brenvik::testing::LogCapture log({"gui"}, kLogDebug);
        ASSERT_EQ(Build("<xypad title=\"" + c.pad + R"(" x="0" y="0" w="200" h="200"><params>
                 <multiple_params param="Switch"/><multiple_params param="Mode"/></params>)" +
                        "<smartcomponent title=\"" + c.pad + R"( Pin" x="0" y="0" w="20" h="20">)" +
                        c.pinChildren + "</smartcomponent></xypad>"),
                  "");
        // The silent case looks for a fragment and not the full line, so a warning with any other
        // pad name would be caught too.
        if (c.text.empty())
        {
            EXPECT_TRUE(log.Matching("has no hovered pin overlay").empty());
            continue;
        }
        const std::vector<std::string> lines = log.MatchingPlaced(c.text);
        ASSERT_EQ(lines.size(), 1u) << (log.Lines().empty() ? std::string("nothing logged")
                                                            : log.Lines().back());
        const auto entry = Brenvik::testing::LogCapture::Split(lines.front());
        EXPECT_EQ(entry.category, "gui");
        EXPECT_EQ(entry.level, c.level);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Fixture for the pin that works without a pad: its parent component is the area it moves in,
// again 200 pixels wide with a 20 pixel pin.
class XYParameterPinTest : public ButtonTesting::ButtonFixture
{
protected:
    ~XYParameterPinTest() override { root.ClearRecordedChildren(); }

    XYParameterPin* BuildPin(const std::string& attributes)
    {
        const std::string error = Build(
            R"(<smartcomponent title="area" x="0" y="0" w="200" h="200">
                 <xyparameterpin title="pin" x="0" y="0" w="20" h="20" )" +
            attributes + R"(><params><multiple_params param="Switch"/><multiple_params param="Mode"/></params>
                 </xyparameterpin></smartcomponent>)");
        EXPECT_EQ(error, "") << attributes;
        auto* pin = Find<XYParameterPin>("pin");
        // The load step is run by hand once the build has returned, so the pin takes its first
        // position with its area already around it.
        if (pin != nullptr)
            pin->InitAfterAllGUILoaded(builder.GetShared());
        return pin;
    }

    const juce::ModifierKeys kLeft{juce::ModifierKeys::leftButtonModifier};
};

TEST_F(XYParameterPinTest, FirstPlacementIsImmediateLaterChangesGlideAndDragsDoNot)
{
    XYParameterPin* pin = BuildPin(R"(time-ms="200" reset-from-parent="true")");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 180));
    EXPECT_FALSE(pin->IsGliding());

    model.ChangeFromHost(4, 0.5f);
    EXPECT_TRUE(pin->IsGliding());
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 180));
    // Half of the 200 ms covers half of the way from 0 to 90, hence 45. The result stays true
    // while the glide has further to go.
    EXPECT_TRUE(pin->AdvanceGlide(100));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(45, 180));
    EXPECT_FALSE(pin->AdvanceGlide(200));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(90, 180));
    EXPECT_FALSE(pin->IsGliding());

    // Dragged by (45, -90) from (90, 180): 135 / 180 and 1 - 90 / 180.
    pin->mouseDown(EventAt(*pin, 5.0f, 5.0f, kLeft));
    // Positions are relative to the pin, and the last argument repeats the press point, from which
    // the drag distance is measured.
    pin->mouseDrag(SliderTesting::SliderTestEvent(*pin, 50.0f, -85.0f, kLeft, 1, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ(model.params[4].value, 0.75f);
    EXPECT_FLOAT_EQ(model.params[5].value, 0.5f);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(135, 90));
    EXPECT_FALSE(pin->IsGliding());
    // Far beyond the area the values stay at the edges.
    pin->mouseDrag(SliderTesting::SliderTestEvent(*pin, 500.0f, 500.0f, kLeft, 1, {5.0f, 5.0f}));
    EXPECT_FLOAT_EQ(model.params[4].value, 1.0f);
    EXPECT_FLOAT_EQ(model.params[5].value, 0.0f);
    pin->mouseUp(EventAt(*pin, 5.0f, 5.0f));

    // These writes go straight into the model and notify nobody, so UpdatePosition has to be
    // called for the pin to take them up.
    model.params[4].value = 0.25f;
    model.params[5].value = 1.0f;
    pin->UpdatePosition(false);
    std::vector<TooltipLine> lines;
    pin->GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "X:0.250, Y:1.000");

    // A double click on the area resets both to their defaults.
    model.params[4].defaultValue = 0.5f;
    model.params[5].defaultValue = 0.5f;
    auto* area = Find<DeclarativeUI::SmartComponent>("area");
    ASSERT_NE(area, nullptr);
    // The click lands on the area and not on the pin; it reaches the pin because the pin was built
    // with reset-from-parent.
    area->mouseDoubleClick(EventAt(*area, 100.0f, 100.0f, kLeft));
    EXPECT_FLOAT_EQ(model.params[4].value, 0.5f);
    EXPECT_FLOAT_EQ(model.params[5].value, 0.5f);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(90, 90));

    // A parameter that forbids its reset keeps the pin where it is.
    model.params[4].resettable = false;
    model.params[4].value = 0.25f;
    model.params[5].value = 1.0f;
    // With false the pin is placed at once and does not glide, which the position check further
    // down relies on.
    pin->UpdatePosition(false);
    pin->mouseDoubleClick(EventAt(*pin, 5.0f, 5.0f, kLeft));
    EXPECT_FLOAT_EQ(model.params[4].value, 0.25f);
    // Y may be reset and has a default of 0.5, but it stays at 1: one parameter that refuses
    // blocks the reset of both.
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f);

    // The parameter tooltip points at the pin's right edge, level with the
    // area's top: (45, 0) at the pin's position (45, 0) in the area.
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(45, 0));
    EXPECT_EQ(pin->GetPopupPosition(), juce::Point<int>(20, 0));
    model.params[5].value = 0.5f;
    pin->UpdatePosition(false);
    // The anchor is relative to the pin, so its height is minus the pin's own top: with Y at 0.5
    // the top is 90 and the anchor -90.
    EXPECT_EQ(pin->GetPopupPosition(), juce::Point<int>(20, -90));
}

TEST_F(XYParameterPinTest, BadAttributesFailTheBuild)
{
    // Not a number, a negative time and a word that is no flag: each has to stop the build by
    // itself.
    for (const char* attributes : {R"(time-ms="soon")", R"(time-ms="-5")", R"(reset-from-parent="maybe")"})
        EXPECT_NE(Build(std::string(R"(<xyparameterpin title="p" x="0" y="0" w="20" h="20" )") + attributes +
                        R"(><params><multiple_params param="Switch"/><multiple_params param="Mode"/></params>
                        </xyparameterpin>)"),
                  "")
            << attributes;
    EXPECT_NE(Build(R"(<xyparameterpin title="one" x="0" y="0" w="20" h="20" param="Switch"/>)")
                  .find("needs to have at least X and Y params"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
