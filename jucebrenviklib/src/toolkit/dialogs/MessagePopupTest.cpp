/*
 * Drives a message popup through views built from XML text and checks its look, size, buttons and
 * keys. MessagePopupView writes the markup, BuildPopup loads it through the fixture, and the tests
 * then fill the popup, open it and send it clicks or keys. Reset has to come before filling, since
 * it hides the message, the extra buttons and the check box left by the previous use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/PopupsHelper.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A popup named name with the given buttons (1 to 3) and optional extras.
std::string MessagePopupView(const std::string& name, const std::vector<int>& buttons,
                             const std::string& attributes = "", const std::string& extra = "")
{
    // Children carry the popup's full name as a prefix, because they are looked up by it. The
    // message takes 60 of the 160 pixels of height, and the size tests rest on these figures.
    std::string view = "<message-popup title=\"" + name + "\" x=\"0\" y=\"0\" w=\"360\" h=\"160\" " +
                       attributes + R"( bg-color="0xFF30343C">
      <smartcomponent title=")" +
                       name + R"( Title" x="40" y="8" w="300" h="24" text-color="0xFFFFFFFF" font-size="16"/>
      <smartcomponent title=")" +
                       name + R"( Title Icon" x="10" y="8" w="24" h="24" text-color="0xFFFFC000"/>
      <smartcomponent title=")" +
                       name + R"( Separator" x="10" y="36" w="340" h="1" bg-color="0xFF808080"/>
      <smartcomponent title=")" +
                       name + R"( Message" x="10" y="44" w="340" h="60" text-color="0xFFE0E0E0" font-size="14"
                      text-multiline="1"/>)";
    // Button numbers in the view count from 1 and must stay within 1 to 3: button 3 takes xs[2],
    // so x is 240. GetButtonComponent counts from 0, so the same button is component 2 there.
    const int xs[] = {20, 130, 240};
    for (int b : buttons)
        view += "<smartcomponent title=\"" + name + " Buttons " + std::to_string(b) + "\" x=\"" +
                std::to_string(xs[b - 1]) +
                R"(" y="120" w="100" h="28" bg-color="0xFF4060A0" text-color="0xFFFFFFFF" font-size="14"/>)";
    return view + extra + "</message-popup>";
}

constexpr const char* kLongPopupMessage =
    "The sample rate of the host is not supported by this instrument. Please choose 44.1, 48, 88.2 or "
    "96 kHz in the audio settings of the host, then open the instrument again. Until then it stays "
    "silent.";

class MessagePopupTest : public testing::DialogViewTest
{
protected:
    // A build error is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value. Callers therefore check the pointer for null before using it.
    MessagePopup* BuildPopup(const std::vector<int>& buttons, const std::string& attributes = "",
                             const std::string& extra = "")
    {
        const std::string error = Build(MessagePopupView("MessagePopup", buttons, attributes, extra));
        EXPECT_EQ(error, "");
        return Find<MessagePopup>("MessagePopup");
    }

    static DeclarativeUI::SmartComponent* Child(MessagePopup& popup, const std::string& suffix)
    {
        return popup.GetChild(popup.getName().toStdString() + suffix, true);
    }
};

// Text before the type name is allowed, and the children must then carry the whole name. Build
// hands back the error text, empty on success, so the failures are read from its result.
TEST_F(MessagePopupTest, NameMustHoldTheTypeNameAndTitleAndMessageAreRequired)
{
    ASSERT_EQ(Build(MessagePopupView("Browser MessagePopup", {1})), "");
    auto* popup = Find<MessagePopup>("Browser MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetTitleComponent(), Child(*popup, " Title"));

    const std::string wrongName = Build(MessagePopupView("Popup", {1}));
    EXPECT_NE(wrongName.find("Popup title must have the format \"<some optional string> MessagePopup\""),
              std::string::npos)
        << wrongName;
    const std::string noMessage = Build(R"(<message-popup title="MessagePopup" x="0" y="0" w="100" h="100">
                   <smartcomponent title="MessagePopup Title" x="0" y="0" w="100" h="20"/>
                 </message-popup>)");
    EXPECT_NE(noMessage.find("Missing mandatory component in IMessagePopup"), std::string::npos) << noMessage;
}

TEST_F(MessagePopupTest, ResetGivesEachTypeItsTitleGlyphAndFirstButtonOnly)
{
    struct Case
    {
        int32_t type;
        const char* title;
        const char* glyph;
    };
    // Types 2 and 3 are expected to take the Info look. Error, Warning and Info share a glyph, so
    // only the title tells them apart.
    const Case cases[] = {{0, "Save", "\xEE\xA8\x9C"},  {1, "Delete", "\xEE\xA8\x8A"},
                          {4, "Error", "\xEE\xA4\x8E"}, {5, "Warning", "\xEE\xA4\x8E"},
                          {6, "Info", "\xEE\xA4\x8E"},  {2, "Info", "\xEE\xA4\x8E"},
                          {3, "Info", "\xEE\xA4\x8E"}};
    MessagePopup* popup = BuildPopup({1, 2, 3});
    ASSERT_NE(popup, nullptr);
    for (const Case& c : cases)
    {
        // Gives the reset a message to hide; otherwise the visibility check below could pass on
        // one that was hidden already.
        popup->SetMessage("old");
        popup->Reset(c.type);
        EXPECT_EQ(popup->GetTitleComponent()->GetText(), c.title) << c.type;
        EXPECT_EQ(popup->GetTitleIconComponent()->GetText(), c.glyph) << c.type;
        EXPECT_FALSE(popup->GetMessageComponent()->isVisible());
        EXPECT_EQ(popup->GetButtonComponent(0)->GetText(), "Ok");
        EXPECT_TRUE(popup->GetButtonComponent(0)->isVisible());
        EXPECT_FALSE(popup->GetButtonComponent(1)->isVisible());
        EXPECT_FALSE(popup->GetButtonComponent(2)->isVisible());
    }

    // Only the third button: it stays, with an empty text.
    popup = BuildPopup({3});
    ASSERT_NE(popup, nullptr);
    popup->Reset(IMessagePopup::kTypeError);
    // Index 2 is the view's button 3. Hiding it as Reset hides other later buttons would leave
    // this popup with no button at all.
    EXPECT_TRUE(popup->GetButtonComponent(2)->isVisible());
    EXPECT_EQ(popup->GetButtonComponent(2)->GetText(), "");
}

TEST_F(MessagePopupTest, LongMessageGrowsThePopupAndButtonsKeepTheirDistanceFromTheBottom)
{
    MessagePopup* popup = BuildPopup({1, 3});
    ASSERT_NE(popup, nullptr);
    // Chrome is the popup's height without its message: 160 - 60 = 100 by the view, although the
    // popup has already been fitted to an empty message.
    const int chrome = popup->GetChromeHeight();
    ASSERT_EQ(chrome, 100);
    // The reset fitted the popup to an empty message: 0.15 of the chrome.
    EXPECT_EQ(popup->GetMessageComponent()->getHeight(), 15);
    EXPECT_EQ(popup->getHeight(), 115);
    // The buttons move down as the popup grows, so their y changes, but this difference must not.
    // By the view it is 160 - 120 = 40.
    const int distance0 = popup->getHeight() - popup->GetButtonComponent(0)->getY();
    const int distance2 = popup->getHeight() - popup->GetButtonComponent(2)->getY();
    const float fontSize = popup->GetMessageComponent()->GetTextPart().GetFontSize();

    // Each message keeps the declared type size, however many came before.
    popup->SetMessage("A first message");
    popup->SetMessage(kLongPopupMessage);
    EXPECT_FLOAT_EQ(popup->GetMessageComponent()->GetTextPart().GetFontSize(), fontSize);
    const int message = popup->GetMessageComponent()->getHeight();
    EXPECT_GT(message, 3 * 14) << "several lines";
    EXPECT_EQ(popup->getHeight(), message + chrome);
    EXPECT_EQ(popup->getHeight() - popup->GetButtonComponent(0)->getY(), distance0);
    EXPECT_EQ(popup->getHeight() - popup->GetButtonComponent(2)->getY(), distance2);

    // A re-layout keeps the fitted sizes.
    popup->UpdateChildrenBounds();
    // UpdateChildrenBounds measures the chrome again from the current sizes. A result other than
    // 100 would carry over into the next fit and give the popup a wrong height.
    EXPECT_EQ(popup->getHeight(), message + chrome);
    EXPECT_EQ(popup->GetMessageComponent()->getHeight(), message);
    EXPECT_EQ(popup->GetChromeHeight(), chrome);

    popup->OpenComponent();
    // The root is drawn so that the darkening is in the picture too. The pixel compared lies 5
    // pixels in from the left and bottom edges, clear of the children: the leftmost start at x 10,
    // and the buttons end 40 - 28 = 12 pixels above the bottom.
    const juce::Image shot = root.createComponentSnapshot(root.getLocalBounds());
    WritePng(shot, "message_popup");
    // Behind the popup the editor is darkened; the popup's own colour shows.
    EXPECT_EQ(shot.getPixelAt(popup->getX() + 5, popup->getBottom() - 5).getARGB(), 0xFF30343Cu);

    MessagePopup* fixed = BuildPopup({1}, R"(auto-resize="false")");
    ASSERT_NE(fixed, nullptr);
    fixed->SetMessage(kLongPopupMessage);
    EXPECT_EQ(fixed->getHeight(), 160);
}

TEST_F(MessagePopupTest, ButtonsCloseByTheirCallbacksAndTheCheckBoxConfirms)
{
    const std::string checkbox = R"(
      <smartcomponent title="MessagePopup Checkbox Container" x="10" y="100" w="200" h="16">
        <smartcomponent title="MessagePopup Checkbox" x="0" y="0" w="16" h="16"/>
        <smartcomponent title="MessagePopup Checkbox Text" x="20" y="0" w="180" h="16"/>
      </smartcomponent>)";
    // close-on-click is switched on to show that a click beside the popup leaves it open even
    // then: the popup passes component clicks to its button handling only.
    MessagePopup* popup = BuildPopup({1, 2}, "close-on-click=\"1\"", checkbox);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->mCheckbox.box, nullptr);
    int confirmations = 0;
    int clicks = 0;
    const auto fill = [&](bool closes, std::vector<int32_t> triggers)
    {
        popup->Reset(IMessagePopup::kTypeDelete);
        // closes is captured by value because the click comes after fill has returned, when the
        // parameter is gone. The counters belong to the test body and outlive the clicks.
        popup->SetButton(1, "Delete",
                         [&, closes]
                         {
                             ++clicks;
                             return closes;
                         },
                         {.visible = true, .closeOnClick = true});
        popup->mCheckbox.container->setVisible(true);
        popup->mCheckbox.onConfirm = [&]
        {
            ++confirmations;
            return true;
        };
        // Triggers are button indexes counted from 0: {1} lets the second button confirm, an empty
        // list none. They are set after Reset, which switches the check box off.
        popup->mCheckbox.triggers = std::move(triggers);
        popup->mCheckbox.active = true;
        popup->OpenComponent();
    };

    // Closing and confirming are independent: the callback returns false, so the popup stays, yet
    // the ticked box and its trigger still run onConfirm once.
    fill(false, {1});
    Click(*popup->mCheckbox.box);
    Click(*popup->GetButtonComponent(1));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(confirmations, 1) << "ticked and a trigger, even though the popup stays";
    EXPECT_TRUE(popup->isVisible());
    Click(popup->GetTransparentPanel());
    EXPECT_TRUE(popup->isVisible()) << "a click beside it never closes it";

    fill(true, {});
    Click(*popup->mCheckbox.box);
    Click(*popup->GetButtonComponent(1));
    EXPECT_EQ(confirmations, 1) << "no trigger";
    EXPECT_FALSE(popup->isVisible());

    // A callback that puts up the next message keeps it on show.
    popup->Reset(IMessagePopup::kTypeSave);
    EXPECT_FALSE(popup->mCheckbox.container->isVisible()) << "the reset hid it";
    EXPECT_FALSE(popup->mCheckbox.active);
    // The callback refills the popup it was called from and returns true. Closing on that result
    // would take the new message away at once, so the close has to be skipped.
    popup->SetButton(0, "Ok",
                     [&]
                     {
                         popup->Reset(IMessagePopup::kTypeError);
                         popup->SetMessage("Saving failed");
                         return true;
                     },
                     {.visible = true, .closeOnClick = true});
    popup->OpenComponent();
    Click(*popup->GetButtonComponent(0));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleComponent()->GetText(), "Error");
    // The reset inside the callback also replaced that callback, so this second click closes the
    // popup instead of raising the error again.
    Click(*popup->GetButtonComponent(0));
    EXPECT_FALSE(popup->isVisible());
}

// A check box that is a button is ticked by its own on state, whoever set
// it: the trigger's click then confirms.
TEST_F(MessagePopupTest, AButtonCheckBoxIsTickedByItsOwnState)
{
    const std::string checkbox = R"(
      <smartcomponent title="MessagePopup Checkbox Container" x="10" y="100" w="200" h="16">
        <button title="MessagePopup Checkbox" x="0" y="0" w="16" h="16"/>
      </smartcomponent>)";
    MessagePopup* popup = BuildPopup({1, 2}, "", checkbox);
    ASSERT_NE(popup, nullptr);
    auto* box = dynamic_cast<ButtonBase*>(popup->mCheckbox.box);
    ASSERT_NE(box, nullptr);
    int confirmations = 0;
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on ? "on" : "off");
        popup->Reset(IMessagePopup::kTypeDelete);
        popup->mCheckbox.container->setVisible(true);
        popup->mCheckbox.onConfirm = [&]
        {
            ++confirmations;
            return true;
        };
        popup->mCheckbox.triggers = {0};
        popup->mCheckbox.active = true;
        // The state is set on the button itself, with no click on the box, so the popup has to
        // read the tick from the button.
        box->SetToggleState(on);
        popup->OpenComponent();
        Click(*popup->GetButtonComponent(0));
        // The counter runs on over both rounds: the first raises it to 1, and the second, with the
        // box off, must leave it there.
        EXPECT_EQ(confirmations, 1);
    }
}

// Return presses the default (first shown) button; Escape presses none (the
// last button may be an action: "Reinstall" in the error popups) and closes
// the popup only when it closes on Escape; a waiting popup takes no Return.
TEST_F(MessagePopupTest, ReturnPressesTheDefaultAndEscapeClosesWithoutAButton)
{
    std::string pressed;
    // Button 1 is filled only when a second button is wanted; otherwise it stays hidden, as Reset
    // leaves it.
    const auto fill = [&](MessagePopup& popup, bool withCancel, bool blocking)
    {
        pressed.clear();
        popup.Reset(IMessagePopup::kTypeDelete);
        popup.SetButton(0, "Delete",
                        [&]
                        {
                            pressed = "Delete";
                            return true;
                        },
                        {.visible = true, .closeOnClick = true});
        if (withCancel)
            popup.SetButton(1, "Cancel",
                            [&]
                            {
                                pressed = "Cancel";
                                return true;
                            },
                            {.visible = true, .closeOnClick = true});
        popup.SetBlocking(blocking);
        popup.OpenComponent();
    };
    // An empty pressed means that no callback ran, and open is whether the popup is still visible
    // after the key. Escape closes it only in the two rows with closesOnEscape, with or without a
    // Cancel button. In the last row the popup is waiting, so Return reaches no button and it
    // stays open.
    const struct
    {
        bool closesOnEscape;
        bool withCancel;
        bool blocking;
        int key;
        const char* pressed;
        bool open;
    } cases[] = {{false, true, false, juce::KeyPress::returnKey, "Delete", false},
                 {false, true, false, juce::KeyPress::escapeKey, "", true},
                 {false, false, false, juce::KeyPress::returnKey, "Delete", false},
                 {false, false, false, juce::KeyPress::escapeKey, "", true},
                 {true, false, false, juce::KeyPress::escapeKey, "", false},
                 {true, true, false, juce::KeyPress::escapeKey, "", false},
                 {false, true, true, juce::KeyPress::returnKey, "", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.closesOnEscape ? "closes on Escape, " : "") +
                     (c.withCancel ? "two buttons, " : "one button, ") + (c.blocking ? "waiting, " : "") +
                     std::to_string(c.key));
        MessagePopup* popup = BuildPopup({1, 2}, c.closesOnEscape ? R"(close-on-escape="1")" : "");
        ASSERT_NE(popup, nullptr);
        fill(*popup, c.withCancel, c.blocking);
        // The key goes straight to the popup, so the result does not depend on keyboard focus. It
        // carries no modifiers, which Return needs to count as a confirmation.
        popup->keyPressed(juce::KeyPress(c.key));
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(popup->isVisible(), c.open);
        popup->SetBlocking(false);
    }
}

TEST_F(MessagePopupTest, HelperOpensTheSharedPopupsByName)
{
    const std::string view = MessagePopupView("MessagePopup", {1, 2}) + R"(
        <text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150">
          <smartcomponent title="TextInputPopup Title" x="0" y="0" w="300" h="20"/>
          <smartcomponent title="TextInputPopup Message" x="0" y="20" w="300" h="10"/>
          <textbox title="TextInputPopup Text Entry" x="10" y="40" w="280" h="20" editable="1"/>
        </text-input-popup>)";
    ASSERT_EQ(Build(view), "");
    PopupsHelper helper;
    // This call comes before Init has given the helper its popups, and must simply have no effect.
    helper.OpenMessagePopup("Error", "x", false);
    helper.Init(builder->GetShared());
    ASSERT_NE(helper.GetMessagePopup(), nullptr);
    EXPECT_NE(helper.GetTextInputPopup(), nullptr);
    EXPECT_EQ(helper.GetProgressBarPopup(), nullptr);
    MessagePopup& popup = *helper.GetMessagePopup();

    helper.OpenMessagePopup("Error", "This tag does not exist", false);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetTitleComponent()->GetText(), "Error");
    EXPECT_EQ(popup.GetMessageComponent()->GetText(), "This tag does not exist");
    EXPECT_EQ(popup.GetButtonComponent(0)->GetText(), "Ok");
    EXPECT_TRUE(popup.GetButtonComponent(0)->isVisible());
    EXPECT_FALSE(popup.GetButtonComponent(1)->isVisible());
    WritePng(root.createComponentSnapshot(popup.getBounds()), "message_popup_helper");
    Click(*popup.GetButtonComponent(0));
    EXPECT_FALSE(popup.isVisible());

    // The last argument makes the popup wait: it opens with no button to press, and the empty text
    // hides the message.
    helper.OpenMessagePopup("Saving", "", true);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.IsBlocking());
    EXPECT_FALSE(popup.GetButtonComponent(0)->isVisible());
    EXPECT_FALSE(popup.GetButtonComponent(1)->isVisible());
    EXPECT_FALSE(popup.GetMessageComponent()->isVisible());
    // An empty message takes 15 percent of the chrome: 100 * 115 / 100 = 115. Multiplying first
    // matters, as 115 / 100 alone is 1 in integers.
    EXPECT_EQ(popup.getHeight(), popup.GetChromeHeight() * 115 / 100);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
