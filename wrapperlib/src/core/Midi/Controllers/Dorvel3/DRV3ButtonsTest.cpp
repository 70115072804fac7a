/*
 * Checks the display buttons from XML to outgoing bytes, and the controlled ones in both
 * directions between button and parameter. Most tests build the same small screen in a Drv3Rig,
 * act on its buttons inside Run and compare messages, signals or parameter values afterwards. The
 * byte checks expect exactly the messages of the latest Run, so actions with separate expectations
 * need separate Run calls. The last test builds a broken screen and expects the build to fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Buttons.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Pushes the bytes one by one because the messages contain zeros; a string made from a plain
// literal would end at the first of them.
std::string ButtonBytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int byte : bytes)
        out.push_back(static_cast<char>(byte));
    return out;
}

ControllerEvent ButtonEvent(int32_t kind, int32_t number, bool pressed)
{
    ControllerEvent event;
    event.kind = kind;
    event.number = number;
    event.pressed = pressed;
    return event;
}

// The expected bytes depend on these attributes: an index sets the first byte of a message, and
// "Long" has 12 letters to exceed the 10 that are sent. "Far" lies just past the last valid index,
// 7, and "nonsense" has to fall back to style 0. "Cut" and "Gate" share one parameter, so a change
// made through either reaches both.
constexpr const char* kButtons = R"(<drv3_browser title="Browser">
  <drv3_button title="Filter" index="2" text="Filter" style="active"/>
  <drv3_button title="Iconic" index="3" icon="edit" color-active="#FF2AFF86" style="nonsense"/>
  <drv3_button title="Late" index="4" icon-active="validate" text="Go"/>
  <drv3_button title="Long" index="5" text="ABCDEFGHIJKL" text-active="Up" style="folded"/>
  <drv3_button title="Blank" index="7"/>
  <drv3_button title="Far" index="8" style="on"/>
  <drv3_back_button title="Back"/>
  <drv3_buttoncontrolled title="Cut" index="1" text="Cutoff" param="Cutoff"/>
  <drv3_buttoncontrolled title="Gate" index="6" text="Gate" param="Cutoff" param-control-state="1"/>
</drv3_browser>)";

TEST(DRV3Buttons, EachButtonDrawsItsStyleIconTextsAndColourInItsPlace)
{
    // The capture has to exist before the build, as the index error is logged in OnBuildComplete.
    Brenvik::testing::LogCapture log({"midi"}, kLogError);
    testing::Drv3Rig rig;
    ASSERT_TRUE(rig.BuildScreens(kButtons));
    EXPECT_EQ(log.Matching("Index assignment must be within 1..8 (inclusive)").size(), 1U);
    EXPECT_EQ(log.Matching("(title=Far)").size(), 1U);
    struct Case
    {
        std::string button;
        bool on;
        std::string sent;
    };
    // The first byte is index 2 plus 1. Then each field is its key, its value and a zero: field 0
    // is code 2 (style 2, off), field 1 is one line of text, field 2 is 0 for no colour, field 5
    // is the text and field 6 is empty. The fields are expected in key order, although DisplayImpl
    // sets field 2 before field 1.
    const std::string filter =
        ButtonBytes({3, 0, 2, 0, 1, 1, 0, 2, 0, 0, 5}) + "Filter" + ButtonBytes({0, 6, 0});
    // In "Iconic", on, the colour FF2AFF86 appears as 0x15, 0x7F, 0x43: the leading FF is not sent
    // and the other bytes are halved to fit 7 bits (0x2A is 42, half is 21 or 0x15). Its icon 24
    // is the same on and off, since no active icon is given. "Late" gains field 3 with icon 15
    // only while on.
    const std::vector<Case> cases{
        {"Filter", false, filter},
        {"Filter", true, ButtonBytes({3, 0, 3, 0, 1, 1, 0, 2, 0, 0, 5}) + "Filter" + ButtonBytes({0, 6, 0})},
        {"Iconic", false, ButtonBytes({4, 0, 10, 0, 2, 0, 0, 3, 24, 0})},
        {"Iconic", true, ButtonBytes({4, 0, 12, 0, 2, 1, 0, 3, 24, 0, 4, 0x15, 0x7F, 0x43, 0})},
        {"Late", false, ButtonBytes({5, 0, 1, 0, 1, 1, 0, 2, 0, 0, 5}) + "Go" + ButtonBytes({0, 6, 0})},
        {"Late", true,
         ButtonBytes({5, 0, 1, 0, 1, 1, 0, 2, 0, 0, 3, 15, 0, 5}) + "Go" + ButtonBytes({0, 6, 0})},
        {"Long", false,
         ButtonBytes({6, 0, 4, 0, 1, 1, 0, 2, 0, 0, 5}) + "ABCDEFGHIJ" + ButtonBytes({0, 6, 0})},
        {"Long", true, ButtonBytes({6, 0, 6, 0, 1, 1, 0, 2, 0, 0, 5}) + "Up" + ButtonBytes({0, 6, 0})},
        {"Blank", false, ButtonBytes({8, 0, 1, 0, 1, 0, 0, 2, 0, 0, 5, 0, 6, 0})},
        {"Far", true, ButtonBytes({9, 0, 3, 0, 1, 0, 0, 2, 0, 0, 5, 0, 6, 0})},
    };
    for (const Case& test : cases)
    {
        rig.Run(
            [&]
            {
                auto& button = rig.Find<DRV3SysexButton>(test.button);
                // Setting the field directly skips SetToggle and its signals, so the one message
                // compared below comes from DisplayImpl.
                button.toggled = test.on;
                button.DisplayImpl();
            });
        EXPECT_EQ(rig.Messages(), std::vector<std::string>{test.sent}) << test.button << " " << test.on;
    }

    // Hidden, a button blanks its place; shown again, it draws itself.
    rig.Run(
        [&]
        {
            auto& button = rig.Find<DRV3SysexButton>("Filter");
            // The cases above left this button on; it must be off again for the redraw to equal
            // the bytes in filter.
            button.toggled = false;
            button.SetVisible(false);
            EXPECT_FALSE(button.isTimerRunning(SysexComponent::kRefreshTimer));
        });
    // Id 3, then field 0 with display code 0 and its closing zero.
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{ButtonBytes({3, 0, 0, 0})});
    rig.Run([&] { rig.Find<DRV3SysexButton>("Filter").SetVisible(true); });
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{filter});
}

TEST(DRV3Buttons, TheBackButtonFollowsTheBackKey)
{
    testing::Drv3Rig rig;
    ASSERT_TRUE(rig.BuildScreens(kButtons));
    rig.Run(
        [&]
        {
            auto& back = rig.Find<DRV3BackButton>("Back");
            std::vector<std::string> seen;
            back.toggleStatus.connect([&](int on) { seen.push_back("Status " + std::to_string(on)); });
            back.toggleOn.connect([&] { seen.push_back("On"); });
            back.toggleOff.connect([&] { seen.push_back("Off"); });
            EXPECT_TRUE(back.HandleEvent(ButtonEvent(ControllerEvent::kBackButton, 0, true)));
            EXPECT_TRUE(back.toggled);
            EXPECT_TRUE(back.HandleEvent(ButtonEvent(ControllerEvent::kBackButton, 0, false)));
            // An ordinary button press is refused and must add nothing to the list checked below.
            EXPECT_FALSE(back.HandleEvent(ButtonEvent(ControllerEvent::kButton, 0, true)));
            // The status signal comes before the matching on or off signal, for the press and for
            // the release.
            EXPECT_EQ(seen, (std::vector<std::string>{"Status 1", "On", "Status 0", "Off"}));
        });
}

TEST(DRV3Buttons, AControlledButtonShowsAndEditsItsParameter)
{
    testing::Drv3Rig rig;
    ASSERT_TRUE(rig.BuildScreens(kButtons));
    rig.Run(
        [&]
        {
            BaseController& controller = rig.controller;
            auto& cut = rig.Find<DRV3SysexButtonControlled>("Cut");
            const uint32_t id = cut.paramId;
            // The last argument is the unit flag, false because "Cut" has no "unit" attribute.
            // With a different flag the expected texts would not match valueText.
            const auto textOf = [&](float value)
            {
                return ParameterDescriptors::GetParamValueText(controller.GetParamDescriptorById(id),
                                                               ParamValue(value), false);
            };
            const float initial = controller.GetParameters().GetParamFloatValue(id);
            ASSERT_FALSE(cut.valueText.empty());
            EXPECT_EQ(cut.valueText, textOf(initial));
            EXPECT_EQ(cut.GetLine(false), cut.valueText);
            std::vector<std::pair<std::string, int>> announced;
            int resets = 0;
            cut.sendParamValueAndIndex.connect([&](const std::string& text, int index)
                                               { announced.emplace_back(text, index); });
            cut.resetControl.connect([&] { ++resets; });

            // Off, the encoder is not its own.
            EXPECT_FALSE(cut.HandleEvent(ButtonEvent(ControllerEvent::kEncoderTurn, 1, false)));
            // A release switches it on and announces the value.
            EXPECT_TRUE(cut.HandleEvent(ButtonEvent(ControllerEvent::kButton, 1, true)));
            EXPECT_TRUE(cut.HandleEvent(ButtonEvent(ControllerEvent::kButton, 1, false)));
            EXPECT_TRUE(cut.toggled);
            // One entry in total shows that the press alone announces nothing. The number 1 is the
            // button's index as given, without the 1 that message ids add.
            EXPECT_EQ(announced, (std::vector<std::pair<std::string, int>>{{cut.valueText, 1}}));

            // On, turns edit the parameter and the new text is announced.
            announced.clear();
            EXPECT_TRUE(cut.HandleEvent(ButtonEvent(ControllerEvent::kEncoderTurn, 10, false)));
            // The parameter and valueText are read straight after the event, so the change has to
            // pass through OnParamChanged before HandleEvent returns.
            const float moved = controller.GetParameters().GetParamFloatValue(id);
            EXPECT_GT(moved, initial);
            EXPECT_EQ(cut.valueText, textOf(moved));
            EXPECT_EQ(announced, (std::vector<std::pair<std::string, int>>{{textOf(moved), 1}}));
            EXPECT_TRUE(cut.HandleEvent(ButtonEvent(ControllerEvent::kEncoderClick, 0, true)));
            EXPECT_TRUE(cut.HandleEvent(ButtonEvent(ControllerEvent::kEncoderClick, 0, false)));
            // One click counts twice, as the handler answers the press and the release alike.
            EXPECT_EQ(resets, 2);

            // A long press puts the default back.
            cut.timerCallback(SysexButton::kLongPressTimer);
            EXPECT_TRUE(cut.longPressFired);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(id),
                            controller.GetParamDescriptorById(id).mDefaultValue.GetFloat());

            // Hidden, it leaves the encoder alone.
            cut.SetVisible(false);
            EXPECT_FALSE(cut.HandleEvent(ButtonEvent(ControllerEvent::kEncoderTurn, 1, false)));
        });
}

TEST(DRV3Buttons, AStateButtonFollowsItsParameterAndWritesItsToggles)
{
    testing::Drv3Rig rig;
    ASSERT_TRUE(rig.BuildScreens(kButtons));
    rig.Run(
        [&]
        {
            BaseController& controller = rig.controller;
            auto& gate = rig.Find<DRV3SysexButtonControlled>("Gate");
            const uint32_t id = gate.paramId;
            std::vector<std::string> seen;
            gate.toggleStatus.connect([&](int on) { seen.push_back("Status " + std::to_string(on)); });
            gate.toggleOn.connect([&] { seen.push_back("On"); });
            gate.sendParamValueAndIndex.connect([&](const std::string&, int) { seen.push_back("Value"); });
            // The first line still shows "Gate"; the second stays empty because the parameter
            // appears as the on/off state.
            EXPECT_TRUE(gate.GetLine(false).empty());

            controller.SetParamValueFromSource(ParamSource::kController, id, ParamValue(0.75f));
            EXPECT_TRUE(gate.toggled);
            // No "Value" entry: a state button returns from OnParamChanged before it reaches the
            // announcement.
            EXPECT_EQ(seen, (std::vector<std::string>{"Status 1", "On"}));
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(id), 0.75f)
                << "already in step: nothing written";

            // A release toggles and writes the new state.
            gate.HandleEvent(ButtonEvent(ControllerEvent::kButton, 6, true));
            gate.HandleEvent(ButtonEvent(ControllerEvent::kButton, 6, false));
            EXPECT_FALSE(gate.toggled);
            // The parameter was at 0.75, which counts as on, so switching off disagrees with it
            // and writes 0.
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(id), 0.0f);
            // With notify false the parameter is still written, going from 0 to 1.
            gate.SetToggle(true, false);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(id), 1.0f);
            // Turns are not its own while it follows a state.
            EXPECT_FALSE(gate.HandleEvent(ButtonEvent(ControllerEvent::kEncoderTurn, 1, false)));
        });
}

// An unknown parameter name makes the constructor throw, and the build reports this as a logged
// error and a false result. The message ends with the title "Bad", which tells the user which
// button to look at.
TEST(DRV3Buttons, AControlledButtonWithoutItsParameterStopsTheBuild)
{
    Brenvik::testing::LogCapture log({"controllers"}, kLogError);
    testing::Drv3Rig rig;
    EXPECT_FALSE(rig.BuildScreens(
        R"(<drv3_browser title="Browser"><drv3_buttoncontrolled title="Bad" index="1" param="Nope"/></drv3_browser>)"));
    EXPECT_EQ(log.Matching("DRV3SysexButtonControlled - Unknown parameter for comp Bad").size(), 1U);
}

} // namespace
} // namespace Brenvik::WrapperLib
