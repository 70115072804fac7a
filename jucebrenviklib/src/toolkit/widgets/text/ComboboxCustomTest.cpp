/*
 * Builds small views from XML and drives a custom combo box through its panel's buttons, its slots
 * and the mouse, then checks the parameter in the fixture's model, the signals and the panel. The
 * tests start from MakeCustom, except the last one, which builds faulty views directly and reads
 * the error text. Presses and clicks call the mouse handlers directly, so what follows a click
 * comes from the panel's components reporting to the combo box. Mode has the values A to D in slot
 * 5 of the model, so the item at index i stands for i / 3.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxCustom.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ComboboxTesting::ButtonSignal;
using ComboboxTesting::ButtonSlot;

// A panel "Panel" of 200 x 60 with item buttons named by suffix and a close
// button, then a combo box "c" at (10, 100) on Mode.
class ComboboxCustomTest : public ComboboxTesting::ComboboxFixture
{
protected:
    // Expects the build to succeed and gives null when "c" is not a ComboboxCustom, so callers
    // assert on the result before using it. The panel comes first in the XML because the combo box
    // looks for it while it is being created.
    ComboboxCustom* MakeCustom(const std::string& attributes,
                               const std::vector<std::string>& suffixes = {"_Item1", "_Item2", "_Item3",
                                                                           "_Item4"},
                               const std::string& param = "Mode")
    {
        std::string panel = R"(<toplevel title="Panel" x="0" y="0" w="200" h="60">)";
        int x = 0;
        for (const std::string& suffix : suffixes)
        {
            // Buttons stand 30 apart: "_Item1" at x = 0, "_Item3" at x = 60. Even five of them end
            // at x = 150, clear of the close button at 170.
            panel += R"(<button title="Panel)" + suffix + R"(" x=")" + std::to_string(x) +
                     R"(" y="0" w="30" h="20"/>)";
            x += 30;
        }
        panel += R"(<button title="Panel_Close" x="170" y="40" w="30" h="20"/></toplevel>)";
        const std::string error =
            Build(panel + R"(<combobox-custom title="c" x="10" y="100" w="120" h="20" param=")" + param +
                  R"(" custom-comp="Panel" )" + attributes + "/>");
        EXPECT_EQ(error, "");
        return dynamic_cast<ComboboxCustom*>(builder.FindComponent("c"));
    }

    DeclarativeUI::SmartComponent& Panel() { return *builder.FindComponent("Panel"); }
    // The reference is taken from an unchecked cast, so the suffix must name a button that
    // MakeCustom has put on the panel.
    ButtonBase& Button(const std::string& suffix)
    {
        return *dynamic_cast<ButtonBase*>(builder.FindComponent("Panel" + suffix));
    }
    static void Press(juce::Component& target,
                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        target.mouseDown(SliderTesting::SliderTestEvent(target, 5, 5, mods, 1, {5.0f, 5.0f}));
    }
    // A press followed by a release at the same point, so the target sees a click and not a drag.
    static void Click(juce::Component& target)
    {
        Press(target);
        target.mouseUp(SliderTesting::SliderTestEvent(target, 5, 5, {}, 2, {5.0f, 5.0f}));
    }
};

TEST_F(ComboboxCustomTest, AnItemSetsItsValueSignalsAndClosesThePanel)
{
    ComboboxCustom* box = MakeCustom("");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> events;
    ButtonSignal<void(int)>(*box, "ClickOnItem")
        .connect([&](int i) { events.push_back("click " + std::to_string(i)); });
    ButtonSignal<void(int, float)>(*box, "ParameterValueChangedWithParamId")
        .connect([&](int id, float v)
                 { events.push_back("changed " + std::to_string(id) + " " + std::to_string(v)); });

    EXPECT_FALSE(Panel().isVisible());
    Press(*box);
    EXPECT_TRUE(box->IsOpen());
    EXPECT_TRUE(Panel().isVisible());
    // Placed against the combo box: above it, left edges aligned.
    EXPECT_EQ(Panel().getPosition(), juce::Point<int>(10, 40));
    // The model starts on the first value, so its button is the toggled one.
    EXPECT_TRUE(Button("_Item1").GetToggleState());

    // "_Item3" is index 2 of four values, so the parameter becomes 2 / 3. The value signal must
    // come before the click signal, so a click listener already finds the new value in place.
    Click(Button("_Item3"));
    EXPECT_FLOAT_EQ(model.params[5].value, 2.0f / 3.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"changed 5 0.666667", "click 2"}));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(box->GetText(), "C");

    // Reopened: the current value's button is the toggled one.
    ButtonSlot<void()>(*box, "OpenCustomCompVoid")();
    // Opening brings the toggle states up to date: the button of the old value has to be released
    // as well as the new one pressed.
    EXPECT_TRUE(Button("_Item3").GetToggleState());
    EXPECT_FALSE(Button("_Item1").GetToggleState());
    Click(Button("_Close"));
    EXPECT_FALSE(box->IsOpen());
}

// A click on the panel's own surface, away from the buttons, closes it by default. With
// "close-on-click" off it stays open, yet the slot still closes it, so the option governs clicks
// only.
TEST_F(ComboboxCustomTest, ClicksOnThePanelCloseItUnlessTold)
{
    for (const bool closes : {true, false})
    {
        SCOPED_TRACE(closes);
        ComboboxCustom* box = MakeCustom(closes ? "" : R"(close-on-click="0")");
        ASSERT_NE(box, nullptr);
        box->OpenCustomComp();
        Click(Panel());
        EXPECT_EQ(box->IsOpen(), !closes);
        // The slot asks the panel to close; the state follows its hiding.
        ButtonSlot<void()>(*box, "CloseCustomComp")();
        EXPECT_FALSE(box->IsOpen());
        EXPECT_FALSE(Panel().isVisible());
    }
}

// In this mode the first click already writes the value, 1 / 3 for index 1, and only the closing
// waits for the double click. The double click chooses the item again, which is why the click
// signal is seen twice with the same index.
TEST_F(ComboboxCustomTest, DoubleClickModeKeepsThePanelOpenUntilTheDoubleClick)
{
    ComboboxCustom* box = MakeCustom(R"(close-on-double-click="1")");
    ASSERT_NE(box, nullptr);
    std::vector<int> clicks;
    ButtonSignal<void(int)>(*box, "ClickOnItem").connect([&](int i) { clicks.push_back(i); });
    box->OpenCustomComp();
    Click(Button("_Item2"));
    EXPECT_TRUE(box->IsOpen());
    EXPECT_TRUE(Button("_Item2").GetToggleState());
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f / 3.0f);
    Button("_Item2").mouseDoubleClick(SliderTesting::SliderTestEvent(Button("_Item2"), 5, 5, {}, 3));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(clicks, (std::vector<int>{1, 1}));
}

TEST_F(ComboboxCustomTest, ButtonsFollowTheComboBoxOptions)
{
    ComboboxCustom* box = MakeCustom(R"(exclude-elements="B" disable-elements="C" set-item-text="1")");
    ASSERT_NE(box, nullptr);
    box->OpenCustomComp();
    // An excluded value hides its button, while a disabled value greys its button.
    EXPECT_FALSE(Button("_Item2").isVisible());
    EXPECT_TRUE(Button("_Item1").isVisible());
    EXPECT_FALSE(Button("_Item3").isEnabled());
    EXPECT_TRUE(Button("_Item4").isEnabled());
    EXPECT_EQ(Button("_Item4").GetText(), "D");

    // Buttons named after the value texts; a missing one leaves its value
    // out of reach.
    ComboboxCustom* texts = MakeCustom(R"(item-use-text-array="1")", {"_A", "_C"});
    ASSERT_NE(texts, nullptr);
    // The list keeps one place per value even where no button was found: B is null at index 1, so
    // "_C" still stands at index 2 and writes 2 / 3. Code that walks the items must expect null
    // entries.
    ASSERT_EQ(texts->GetItems().size(), 4u);
    EXPECT_EQ(texts->GetItems()[1], nullptr);
    texts->OpenCustomComp();
    Click(Button("_C"));
    EXPECT_FLOAT_EQ(model.params[5].value, 2.0f / 3.0f);

    // One value: its button writes 0.
    ComboboxCustom* single = MakeCustom("", {"_Item1"}, "Single");
    ASSERT_NE(single, nullptr);
    // Starts away from 0 so that the write can be seen. With one value, dividing the index by the
    // count less one would be 0 / 0, so this case needs its own answer.
    model.params[6].value = 0.5f;
    single->OpenCustomComp();
    Click(Button("_Item1"));
    EXPECT_FLOAT_EQ(model.params[6].value, 0.0f);
}

// A fifth button is on the panel from the start but has no value yet. A change from the host
// leaves the item list at four; opening finds the buttons again, and "_Item5" then writes 4 / 4 =
// 1.
TEST_F(ComboboxCustomTest, ANewItemCountIsPickedUpAtTheNextOpening)
{
    ComboboxCustom* box = MakeCustom("", {"_Item1", "_Item2", "_Item3", "_Item4", "_Item5"});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetItems().size(), 4u);
    model.params[5].items = {"A", "B", "C", "D", "E"};
    model.ChangeFromHost(5, 0.0f);
    EXPECT_EQ(box->GetItems().size(), 4u);
    box->OpenCustomComp();
    ASSERT_EQ(box->GetItems().size(), 5u);
    Click(Button("_Item5"));
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f);
}

TEST_F(ComboboxCustomTest, PressesThatCannotOpenThePanel)
{
    ComboboxCustom* box = MakeCustom("");
    ASSERT_NE(box, nullptr);
    {
        // Each press has a capture of its own, so the line counts below belong to that press
        // alone. A press taken by the model ends early, before the state of the combo box is
        // logged.
        Brenvik::testing::LogCapture log;
        model.takePress = true;
        Press(*box);
        EXPECT_FALSE(box->IsOpen());
        EXPECT_TRUE(log.Matching("isMouseEnabled()").empty());
    }
    model.takePress = false;
    {
        // A parameter the controller does not know.
        model.params[5].named = false;
        Brenvik::testing::LogCapture log;
        Press(*box);
        EXPECT_FALSE(box->IsOpen());
        EXPECT_EQ(log.Matching("[LOG] ## GetParameterController().IsValid() = 0").size(), 1u);
        model.params[5].named = true;
    }
    // A known parameter without values has nothing to show: the press is refused and the mouse
    // state is logged instead.
    model.params[5].items.clear();
    Brenvik::testing::LogCapture log;
    Press(*box);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(log.Matching("[LOG] ## isMouseEnabled() = 1").size(), 1u);
}

TEST_F(ComboboxCustomTest, APanelThatGoesLeavesTheComboBoxHarmless)
{
    ComboboxCustom* box = MakeCustom("");
    ASSERT_NE(box, nullptr);
    // Deleting the panel has to clear the combo box's pointer to it, since the calls below would
    // otherwise reach a component that is gone.
    root.DeleteChild(&Panel());
    EXPECT_EQ(box->GetCustomComponent(), nullptr);
    box->OpenCustomComp();
    Press(*box);
    ButtonSlot<void()>(*box, "CloseCustomComp")();
    // The open state is cleared by the panel's hiding. With no panel left to hide, the close slot
    // does not change it.
    EXPECT_TRUE(box->IsOpen());
}

TEST_F(ComboboxCustomTest, ResizingPutsAnOpenPanelBackAtItsFractions)
{
    for (const bool follows : {true, false})
    {
        SCOPED_TRACE(follows);
        ComboboxCustom* box = MakeCustom(follows ? "" : R"(rf-change-comp-pos="0")");
        ASSERT_NE(box, nullptr);
        box->OpenCustomComp();
        const juce::Point<int> placed = Panel().getPosition();
        // Moves the panel away first, so that returning to its place can be told from never having
        // moved. The resize keeps the combo box's top left corner, so the expected place is the
        // one from the opening.
        Panel().setTopLeftPosition(0, 0);
        box->setSize(240, 40);
        EXPECT_EQ(Panel().getPosition(), follows ? placed : juce::Point<int>(0, 0));
    }
}

TEST_F(ComboboxCustomTest, CreationFailuresNameTheCause)
{
    const std::string panel = R"(<toplevel title="Panel" x="0" y="0" w="200" h="60"/>)";
    const std::string combo = R"(<combobox-custom title="c" x="10" y="100" w="120" h="20" param="Mode" )";
    struct Case
    {
        std::string xml;
        std::string message;
    };
    // The cases are, in order: a combo box declared before any panel, no panel name, a name that
    // matches nothing, and a component of a kind that cannot be placed. Messages are matched as
    // parts of the full error text.
    const std::vector<Case> cases = {
        {combo + R"(custom-comp="Panel"/>)",
         "The RootComponent has not yet loaded its children so the custom "
         "component Panel cannot be found."},
        {panel + combo + "/>", "custom-comp"},
        {panel + combo + R"(custom-comp="Nowhere"/>)", "The custom component Nowhere has not been found."},
        {R"(<smartcomponent title="Plain" x="0" y="0" w="20" h="20"/>)" + combo + R"(custom-comp="Plain"/>)",
         "The window associated to ComboboxCustom c needs to be a ReferencePositionHandler."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const std::string error = Build(c.xml);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
