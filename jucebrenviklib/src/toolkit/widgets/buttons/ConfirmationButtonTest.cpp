/*
 * Checks that a press on the confirmation button reaches the parameter only through the popup's
 * "Ok". The fixture builds the popup and the button from one piece of XML, and the tests then
 * click the button and the popup's own buttons in turn. The model records the calls it receives,
 * so both the absence of writes and their exact order can be compared. Parameter 4 is the "Switch"
 * that the button controls.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/ConfirmationButton.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class ConfirmationButtonTest : public HighlightTesting::HighlightFixture
{
protected:
    // Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
    // returns a value. A failed build is therefore reported here, and callers check the pointer
    // themselves.
    ConfirmationButton* BuildButton(const std::string& attributes)
    {
        const std::string error =
            Build(HighlightTesting::HighlightTestPopupView() +
                  R"(<confirmationbutton title="Init" x="20" y="220" w="80" h="24" param="Switch" text="Init"
                                         bg-color="0xFF606060" )" +
                  attributes + "/>");
        EXPECT_EQ(error, "");
        return Find<ConfirmationButton>("Init");
    }
    static juce::MouseEvent Press(juce::Component& target, bool right)
    {
        return Event(target, right ? juce::ModifierKeys::rightButtonModifier
                                   : juce::ModifierKeys::leftButtonModifier);
    }
    // A press and release as the toolkit delivers them.
    static void ClickWith(juce::Component& target, bool right)
    {
        target.mouseDown(Press(target, right));
        target.mouseUp(Event(target));
    }
};

TEST_F(ConfirmationButtonTest, OnlyOkCarriesThePressOut)
{
    ConfirmationButton* button = BuildButton(R"(info-text="Reset all the parameters of this preset?")");
    ASSERT_NE(button, nullptr);
    MessagePopup* popup = button->GetMessagePopup();
    ASSERT_EQ(popup, Find<MessagePopup>("MessagePopup"));
    // Drops the calls made while building, so that the later comparisons see only what the clicks
    // caused.
    model.calls.clear();

    Click(*button);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetType(), IMessagePopup::kTypeWarning);
    EXPECT_EQ(popup->GetMessageComponent()->GetText(), "Reset all the parameters of this preset?");
    EXPECT_TRUE(popup->GetMessageComponent()->isVisible());
    EXPECT_EQ(popup->GetButtonComponent(0)->GetText(), "Ok");
    EXPECT_EQ(popup->GetButtonComponent(1)->GetText(), "Cancel");
    // Writes a picture for viewing; nothing is compared with it.
    WritePng(root.createComponentSnapshot(root.getLocalBounds()), "confirmation_popup");
    EXPECT_FALSE(button->GetToggleState()) << "the press waits for the answer";
    Click(*popup->GetButtonComponent(1));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(button->GetToggleState());
    // Not even the hook call appears, because the base class's mouseDown, which asks the hook, has
    // not run yet.
    EXPECT_EQ(model.Gestures(), std::vector<std::string>{}) << "Cancel writes nothing";

    Click(*button);
    // Needs the second click on the main button just above, which asks again and keeps a new
    // press.
    Click(*popup->GetButtonComponent(0));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(button->GetToggleState());
    // The hook is asked during the replay, and the value is then written once, between begin and
    // end.
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"hook 4", "begin 4", "set 4=1 n", "end 4"}));
    EXPECT_FALSE(button->HasPendingPress());

    // A monostable button sends its on value and goes off again, as a click would.
    model.params[4].value = 0.0f;
    ConfirmationButton* push = BuildButton(R"(monostable="1")");
    ASSERT_NE(push, nullptr);
    model.calls.clear();
    Click(*push);
    Click(*push->GetMessagePopup()->GetButtonComponent(0));
    EXPECT_FALSE(push->GetToggleState());
    // One replay makes two writes: the press sends 1, and the release turns the button off and
    // sends 0.
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"hook 4", "begin 4", "set 4=1 n", "end 4",
                                                          "begin 4", "set 4=0 n", "end 4"}));
}

TEST_F(ConfirmationButtonTest, OkReplaysOnlyTheLastPress)
{
    // Left clicks only: a replayed right press would not toggle.
    struct Case
    {
        bool firstRight, secondRight;
        bool toggled;
    };
    // Right then left must toggle, and left then right must not. In both rows the result follows
    // the second press, which shows that the first was replaced and not queued.
    for (const Case c : {Case{true, false, true}, Case{false, true, false}})
    {
        model.params[4].value = 0.0f;
        ConfirmationButton* button = BuildButton(R"(left-click-only="1" info-text="")");
        ASSERT_NE(button, nullptr);
        ClickWith(*button, c.firstRight);
        ClickWith(*button, c.secondRight);
        EXPECT_FALSE(button->GetMessagePopup()->GetMessageComponent()->isVisible()) << "no text, no message";
        // One "Ok" answers for both clicks.
        Click(*button->GetMessagePopup()->GetButtonComponent(0));
        EXPECT_EQ(button->GetToggleState(), c.toggled) << c.firstRight;
    }
}

// The two errors come from different stages: the popup is looked up after loading, the parameter
// is required already in Create.
TEST_F(ConfirmationButtonTest, NeedsTheMessagePopupAndAParameter)
{
    EXPECT_NE(Build(R"(<confirmationbutton title="Init" x="0" y="0" w="80" h="24" param="Switch"/>)")
                  .find("Mandatory component MessagePopup not found."),
              std::string::npos);
    // The popup is present this time, so the parameter is the only thing the button lacks.
    EXPECT_NE(Build(HighlightTesting::HighlightTestPopupView() +
                    R"(<smartcomponent title="Init" x="0" y="0" w="80" h="24"/>
                       <confirmationbutton title="Init2" x="0" y="0" w="80" h="24"/>)")
                  .find("confirmationbutton Init2: a parameter is required (param)"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
