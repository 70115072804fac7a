/*
 * Builds small views from XML text and drives them with clicks, key presses and direct calls of
 * handlers, so no test waits for the real timer. The popup tests share a fixture: BuildPopup has
 * to run before ShowWith, since it sets the popup and text box pointers, and confirmed names
 * collect in a vector. The last four tests build a combo box without the popup and check how it
 * finds its parts, shares out width and passes on clicks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/toolkit/dialogs/BrowserComboboxMessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The flags go unchanged into the opening tag of the popup, so they must be complete attributes
// such as close-on-escape="1", or empty for none.
std::string PackPopupView(const std::string& flags)
{
    return R"(<combobox-popup title="BrowserComboboxMessagePopup" x="0" y="0" w="320" h="160"
                bg-color="0xFF2B2E33" darkening-parent="1" )" +
           flags + R"(>
      <smartcomponent title="BrowserComboboxMessagePopup Title" x="0" y="0" w="320" h="36" bg-color="0xFF1F2125"
          text="Save to pack" text-color="0xFFFFFFFF"/>
      <smartcomponent title="BrowserComboboxMessagePopup Message" x="0" y="36" w="320" h="14"/>
      <browsercombobox title="BrowserComboboxMessagePopup Save Pack Selector" item-type="Packs" x="20" y="60" w="280" h="30"
          bg-color="0xFF151618" text-color="0xFFE0E0E0"/>
      <smartcomponent title="BrowserComboboxMessagePopup Buttons 1" x="20" y="112" w="120" h="32"
          bg-color="0xFF3A7BD5" text-color="0xFFFFFFFF"/>
      <smartcomponent title="BrowserComboboxMessagePopup Buttons 2" x="180" y="112" w="120" h="32"
          bg-color="0xFF45494F" text-color="0xFFFFFFFF"/>
    </combobox-popup>)";
}

// Holds the popup under test, its text box and the names it confirmed. Each BuildPopup sets both
// pointers anew, so a test that builds again goes on with the new popup, while the confirmed names
// carry over from one build to the next.
class BrowserComboboxMessagePopupTest : public testing::DialogViewTest
{
protected:
    void BuildPopup(const std::string& flags = R"(close-on-escape="1")")
    {
        ASSERT_EQ(Build(PackPopupView(flags)), "");
        popup = Find<BrowserComboboxMessagePopup>("BrowserComboboxMessagePopup");
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->GetCombobox(), nullptr);
        box = &popup->GetCombobox()->GetTextBox();
    }
    // Each confirmation appends one entry, so the vector shows both which names arrived and how
    // often the callback ran. Text already in the box stays there, because Show changes nothing
    // but the stored default and callback.
    void ShowWith(const std::string& defaultText)
    {
        popup->Show(defaultText, [this](const std::string& name) { confirmed.push_back(name); });
        popup->OpenComponent();
    }

    BrowserComboboxMessagePopup* popup = nullptr;
    TextBox* box = nullptr;
    std::vector<std::string> confirmed;
};

TEST_F(BrowserComboboxMessagePopupTest, OkSendsTheTypedNameOrTheDefaultAndCancelNothing)
{
    BuildPopup();
    EXPECT_EQ(popup->GetButtonComponent(0)->GetText(), "Ok");
    EXPECT_EQ(popup->GetButtonComponent(1)->GetText(), "Cancel");
    ShowWith("User Pack");
    // Nothing was typed yet, so the default "User Pack" is delivered.
    Click(*popup->GetButtonComponent(0));
    EXPECT_FALSE(popup->isVisible());
    box->SetText("Drums");
    ShowWith("User Pack");
    Click(*popup->GetButtonComponent(0));
    // The box still holds "Drums", so the later comparison shows that Cancel sends neither the
    // typed name nor the default "x".
    ShowWith("x");
    Click(*popup->GetButtonComponent(1));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(confirmed, (std::vector<std::string>{"User Pack", "Drums"}));

    // Never given a default: an empty name.
    box->SetText("");
    ShowWith("");
    // Replaces the callback of the popup that is already open with an empty one, so Deliver
    // returns before calling anything.
    popup->Show("", {});
    Click(*popup->GetButtonComponent(0));
    EXPECT_FALSE(popup->isVisible()) << "no callback: only closes";
    // Show does not open the popup, hence the separate OpenComponent. The last confirmed name was
    // "Drums" until here, so an empty last entry proves that the callback ran with an empty name.
    popup->Show("", [this](const std::string& name) { confirmed.push_back(name); });
    popup->OpenComponent();
    Click(*popup->GetButtonComponent(0));
    EXPECT_EQ(confirmed.back(), "");
}

TEST_F(BrowserComboboxMessagePopupTest, ReturnConfirmsFromThePopupOrItsTextBoxOnly)
{
    BuildPopup();
    box->SetText("Keys");
    ShowWith("d");
    // The combo box has neither the popup's name nor its text box's name, the two that the handler
    // accepts.
    popup->onSmartComponentReturnKeyPressed(popup->GetCombobox());
    EXPECT_TRUE(popup->isVisible()) << "the combo box itself is not listened to for Return";
    EXPECT_TRUE(confirmed.empty());
    // Takes the route of a real Return in the editor: the text box tells its listeners, and the
    // popup, being one of them, confirms and closes.
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_FALSE(popup->isVisible());
    ShowWith("d");
    // The second route, with the keyboard focus on the popup. The text outlives closing and
    // reopening, so "Keys" is delivered again and the default "d" is not used.
    EXPECT_TRUE(popup->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(confirmed, (std::vector<std::string>{"Keys", "Keys"}));
    EXPECT_FALSE(popup->isVisible());

    // Clicks beside it are ignored.
    ShowWith("d");
    Click(popup->GetTransparentPanel());
    // The popup does listen to the combo box's clicks, but its handler passes on just those of the
    // two buttons.
    Click(*popup->GetCombobox());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(confirmed.size(), 2u);
}

TEST_F(BrowserComboboxMessagePopupTest, EscapeClosesOnlyWhenTheLayerClosesOnEscape)
{
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    BuildPopup();
    ShowWith("d");
    EXPECT_TRUE(popup->keyPressed(escape));
    EXPECT_FALSE(popup->isVisible());

    // Without the flag Escape falls through to the base class, which does not use it, so the key
    // is reported as unhandled and the popup stays.
    BuildPopup("");
    ShowWith("d");
    EXPECT_FALSE(popup->keyPressed(escape));
    EXPECT_TRUE(popup->isVisible());
    BuildPopup(R"(capture-all-keys="1")");
    ShowWith("d");
    EXPECT_TRUE(popup->keyPressed(escape)) << "captured, not acted on";
    EXPECT_TRUE(popup->isVisible());
    // Covers all three builds, since the vector is not cleared between them: Escape delivers no
    // name, whether it closes the popup or not.
    EXPECT_TRUE(confirmed.empty());
}

TEST_F(BrowserComboboxMessagePopupTest, TheNameCanBeTypedHalfASecondAfterOpeningWithinItsRules)
{
    BuildPopup();
    ShowWith("d");
    EXPECT_TRUE(popup->IsEditTimerRunning());
    // Opening alone does not start editing; that is the work of the timer callback.
    EXPECT_FALSE(box->IsInEditMode());
    // Called by hand in place of waiting for kEditDelayMs.
    popup->timerCallback();
    EXPECT_FALSE(popup->IsEditTimerRunning());
    ASSERT_TRUE(box->IsInEditMode());
    box->GetEditor().insertTextAtCaret("My/Pack:" + std::string(40, 'x'));
    // JUCE announces a text change through a posted message, so the handler is called directly to
    // have the text box take the new text now.
    box->textEditorTextChanged(box->GetEditor());
    // The inserted text has 8 + 40 = 48 characters. Without "/" and ":" 46 remain, and the limit
    // of 32 keeps the 6 of "MyPack" and 26 of the 40 x.
    EXPECT_EQ(box->GetText(), "MyPack" + std::string(26, 'x'));

    root.setBounds(0, 0, 801, 400);
    // The 20 pixels added on each side bring the view around the popup into the picture.
    juce::Image snapshot = root.createComponentSnapshot(popup->getBounds().expanded(20));
    WritePng(snapshot, "pack_selector_popup");
    popup->CloseComponent();
    EXPECT_FALSE(popup->IsEditTimerRunning());

    // In the first round the callback had already stopped the timer. This time it is still running
    // when the popup closes, so CloseComponent itself has to stop it.
    ShowWith("d");
    popup->CloseComponent();
    EXPECT_FALSE(popup->IsEditTimerRunning()) << "closed within 500 ms: never edits";
}

TEST_F(BrowserComboboxMessagePopupTest, AMissingSelectorFailsTheBuild)
{
    // The selector's title is present but on a plain smartcomponent, so the lookup by name
    // succeeds and the type check is what fails.
    const std::string view =
        R"(<combobox-popup title="BrowserComboboxMessagePopup" x="0" y="0" w="320" h="160">
        <smartcomponent title="BrowserComboboxMessagePopup Title" x="0" y="0" w="320" h="36"/>
        <smartcomponent title="BrowserComboboxMessagePopup Message" x="0" y="36" w="320" h="14"/>
        <smartcomponent title="BrowserComboboxMessagePopup Save Pack Selector" x="20" y="60" w="280" h="30"/>
      </combobox-popup>)";
    // The exception thrown while loading comes back as the text that Build returns; a search
    // allows for other words around the message.
    EXPECT_NE(Build(view).find("Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup"),
              std::string::npos);
}

// The combo box finds its parts by name: "text" before "button", each of its
// own kind; any other child is left alone.
TEST_F(BrowserComboboxMessagePopupTest, APartIsFoundByItsNameAndMustBeOfItsKind)
{
    // One child element placed in the combo box and the result expected of it. An empty error
    // means that the build must succeed, and viewTextBox counts only in that case.
    struct Case
    {
        const char* child;
        const char* error;
        bool viewTextBox;
    };
    // The title "Combo textbutton" in the third case contains both words. It must be taken as the
    // text part: if "button" were tried first, this textbox would fail just like the one in the
    // second case.
    const Case cases[] = {
        {R"(<smartcomponent title="Combo text" x="0" y="0" w="254" h="30"/>)",
         "[BrowserCombobox] Missing mandatory component <textbox> in BrowserCombobox", false},
        {R"(<textbox title="Combo button" x="254" y="0" w="26" h="30"/>)",
         "[BrowserCombobox] Missing mandatory component <button> or <ibutton> in BrowserCombobox", false},
        {R"(<textbox title="Combo textbutton" x="0" y="0" w="254" h="30"/>)", "", true},
        {R"(<smartcomponent title="Combo label" x="0" y="0" w="254" h="30"/>)", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.child);
        const std::string error =
            Build(std::string(R"(<smartcomponent title="Combo View" x="0" y="0" w="320" h="60">
          <browsercombobox title="Combo" item-type="Packs" x="0" y="0" w="280" h="30">)") +
                  c.child + "</browsercombobox></smartcomponent>");
        // A build that is meant to fail leaves no combo box to inspect, so the loop goes on to the
        // next case.
        if (*c.error != '\0')
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(error, "");
        auto* combo = Find<BrowserCombobox>("Combo");
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->HasViewTextBox(), c.viewTextBox);
        // Holds for both remaining cases: "textbutton" was used as the text box, and "label" is no
        // part at all.
        EXPECT_EQ(combo->GetButton(), nullptr);
    }
}

// The ellipsis slots make room for the arrow only in a box that ellipsizes
// its text; another box keeps its width.
TEST_F(BrowserComboboxMessagePopupTest, TheEllipsisSlotsNarrowOnlyABoxThatEllipsizes)
{
    for (const bool ellipsize : {true, false})
    {
        SCOPED_TRACE(ellipsize);
        const std::string view = std::string(R"(<smartcomponent title="Combo View" x="0" y="0" w="320" h="60">
          <browsercombobox title="Combo" item-type="Packs" x="0" y="0" w="280" h="30">
            <textbox title="Combo text" x="0" y="0" w="280" h="30" )") +
                                 (ellipsize ? "text-ellipsize=\"1\"" : "") + R"(/>
            <button title="Combo button" x="254" y="0" w="26" h="30"/>
          </browsercombobox>
        </smartcomponent>)";
        ASSERT_EQ(Build(view), "");
        auto* combo = Find<BrowserCombobox>("Combo");
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->HasViewTextBox());
        const int width = combo->GetTextBox().getWidth();
        combo->SetEllipsis(true);
        // The repeated call must not narrow the box a second time: a width of 280 goes to 250, not
        // to 220.
        combo->SetEllipsis(true);
        EXPECT_EQ(combo->GetTextBox().getWidth(), ellipsize ? width - 30 : width);
        combo->SetEllipsis(false);
        // A single false undoes both calls with true, so the setting is a state and not a count.
        EXPECT_EQ(combo->GetTextBox().getWidth(), width);
    }
}

// A disabled combo box hides its button and lets a box that ellipsizes its
// text take the button's room, once however often it is told; enabled
// again it gives the room back.
TEST_F(BrowserComboboxMessagePopupTest, ADisabledComboGivesTheButtonRoomToAnEllipsizingBoxOnce)
{
    // The fixed button width matters just for a box that ellipsizes, which is why that flag is
    // tried both ways and the plain box once.
    struct Case
    {
        bool ellipsize;
        bool fixedButton;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(::testing::Message() << "ellipsize " << c.ellipsize << " fixed " << c.fixedButton);
        const std::string view = std::string(R"(<smartcomponent title="Combo View" x="0" y="0" w="320" h="60">
          <smartcomponent title="Combo Row" x="0" y="0" w="320" h="30">
            <browsercombobox title="Combo" item-type="Packs" x="0" y="0" w="280" h="30" )") +
                                 (c.fixedButton ? R"(fixed-button-w="1")" : "") + R"(>
              <textbox title="Combo text" x="0" y="0" w="254" h="30" )" +
                                 (c.ellipsize ? R"(text-ellipsize="1")" : "") + R"(/>
              <button title="Combo button" x="254" y="0" w="20" h="30"/>
            </browsercombobox>
          </smartcomponent>
        </smartcomponent>)";
        ASSERT_EQ(Build(view), "");
        auto* combo = Find<BrowserCombobox>("Combo");
        auto* row = Find<DeclarativeUI::SmartComponent>("Combo Row");
        auto* button = Find<DeclarativeUI::SmartComponent>("Combo button");
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(combo->HasViewTextBox());
        const int width = combo->GetTextBox().getWidth();
        // The box gains 30 although the button is declared 20 wide. For a box of 254, the first
        // two cases expect 284 when disabled and the last stays at 254.
        const int wide = c.ellipsize ? width + 30 : width;
        // The button itself goes from 20 to 30 in the first case alone; a fixed button, or one
        // beside a box that does not ellipsize, keeps its 20.
        const int buttonWidth = c.ellipsize && !c.fixedButton ? 30 : 20;

        combo->setEnabled(false);
        EXPECT_FALSE(button->isVisible());
        EXPECT_EQ(combo->GetTextBox().getWidth(), wide);
        EXPECT_EQ(button->getWidth(), buttonWidth);
        // The row's enablement tells the disabled combo box again.
        row->setEnabled(false);
        row->setEnabled(true);
        // The combo box's own flag is still off while the row is switched, so it stays disabled
        // throughout. A box of 284 must neither grow to 314 nor fall back to 254.
        EXPECT_EQ(combo->GetTextBox().getWidth(), wide);

        combo->setEnabled(true);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(combo->GetTextBox().getWidth(), width);
        // Now the combo box's own flag is on and just its parent is disabled. In JUCE that
        // disables the child too, so the box must widen as before.
        row->setEnabled(false);
        EXPECT_EQ(combo->GetTextBox().getWidth(), wide);
        row->setEnabled(true);
        // Enabling twice must not take the 30 away twice.
        row->setEnabled(true);
        EXPECT_EQ(combo->GetTextBox().getWidth(), width);
        // Unlike the box, the button does not change back when enabled: in the first case it is
        // still 30 wide here.
        EXPECT_EQ(button->getWidth(), buttonWidth);
    }
}

// A click or a double click on the combo box's text box is the combo box's
// own too, and Down is a click on its arrow.
TEST_F(BrowserComboboxMessagePopupTest, APartsClickIsTheComboBoxsOwnToo)
{
    ASSERT_EQ(Build(R"(<smartcomponent title="Combo View" x="0" y="0" w="320" h="60">
          <browsercombobox title="Combo" item-type="Packs" x="0" y="0" w="280" h="30">
            <textbox title="Combo text" x="0" y="0" w="254" h="30"/>
            <button title="Combo button" x="254" y="0" w="26" h="30"/>
          </browsercombobox>
        </smartcomponent>)"),
              "");
    auto* combo = Find<BrowserCombobox>("Combo");
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->HasViewTextBox());
    EXPECT_EQ(combo->GetListenerName(), "Combo_Listener");
    // Records the component that each event names as its source, so the checks can tell the combo
    // box from its parts.
    struct Heard : DeclarativeUI::ISmartComponentListener
    {
        void onSmartComponentClicked(DeclarativeUI::SmartComponent* c, const juce::MouseEvent&) override
        {
            clicked.push_back(c);
        }
        void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* c, const juce::MouseEvent&) override
        {
            doubled.push_back(c);
        }
        std::vector<DeclarativeUI::SmartComponent*> clicked, doubled;
    } heard;
    combo->AddListener(&heard);
    TextBox& text = combo->GetTextBox();
    Click(text);
    text.mouseDoubleClick(text.MakeSyntheticMouseEvent());
    // The listener is attached to the combo box alone and the events happened on the text box. One
    // entry naming the combo box shows that it reports the event once, with itself as the source.
    EXPECT_EQ(heard.clicked, std::vector<DeclarativeUI::SmartComponent*>{combo});
    EXPECT_EQ(heard.doubled, std::vector<DeclarativeUI::SmartComponent*>{combo});

    // Down is a press on the arrow, from the combo box or its text box; with
    // Shift, or Up, it is not.
    DeclarativeUI::SmartComponent* button = combo->GetButton();
    ASSERT_NE(button, nullptr);
    // From here the listener hears the arrow as well as the combo box, so one press on the arrow
    // gives two entries.
    button->AddListener(&heard);
    heard.clicked.clear();
    EXPECT_FALSE(
        combo->keyPressed(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    // Up is left unhandled, so the caller can use the key for something else.
    EXPECT_FALSE(combo->onSmartComponentUpDownKeyPressed(&text, /*up=*/true));
    EXPECT_TRUE(heard.clicked.empty());
    EXPECT_TRUE(combo->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(combo->onSmartComponentUpDownKeyPressed(&text, /*up=*/false));
    // Each press is the arrow's click and, through it, the combo box's.
    EXPECT_EQ(std::count(heard.clicked.begin(), heard.clicked.end(), button), 2);
    EXPECT_EQ(std::count(heard.clicked.begin(), heard.clicked.end(), combo), 2);
    // Two presses with two entries each make 4; a larger number would mean a repeated click or one
    // from another source.
    EXPECT_EQ(heard.clicked.size(), 4u);
    // Closes any menus that the presses opened before the test ends.
    juce::PopupMenu::dismissAllActiveMenus();
    // The listener is a local object; without the removal both components would keep a pointer to
    // it after it is gone.
    button->RemoveListener(&heard);
    combo->RemoveListener(&heard);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
