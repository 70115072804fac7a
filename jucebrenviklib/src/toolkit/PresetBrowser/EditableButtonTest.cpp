/*
 * Exercises the in-place label edit, label shortening, child layout and group hover of editable
 * buttons. The edit tests click a button to open its text box, type through the box's inner
 * editor, and end the edit through the box's listener hooks or by switching editing off, so they
 * need no real key presses or focus changes. Afterwards they compare label, toggle state and
 * visibility. The hover test has its own fixture, which runs each step on the message thread
 * because group changes arrive there as posted updates.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EditableButtonTest = ButtonTesting::ButtonFixture;

// What the toolkit calls on the box's editor.
void PressReturn(TextBox& box)
{
    // The call goes through the listener interface, whose methods are public, so it compiles
    // whatever access TextBox gives its own overrides.
    static_cast<juce::TextEditor::Listener&>(box).textEditorReturnKeyPressed(box.GetEditor());
}
void PressEscape(TextBox& box)
{
    static_cast<juce::TextEditor::Listener&>(box).textEditorEscapeKeyPressed(box.GetEditor());
}
void LoseFocus(TextBox& box)
{
    static_cast<juce::TextEditor::Listener&>(box).textEditorFocusLost(box.GetEditor());
}

TEST_F(EditableButtonTest, AClickOpensTheEditorAndReturnTakesTheAllowedTypedText)
{
    ASSERT_EQ(Build(R"(<editablebutton title="item" x="0" y="0" w="120" h="40" editable="1" text="old"/>
                       <editablebutton title="fixed" x="0" y="50" w="120" h="40" text="same"/>)"),
              "");
    auto* button = Find<EditableButton>("item");
    ASSERT_NE(button, nullptr);
    // The limit comes with building from XML: a button constructed in code starts with a maximum
    // edit length of 0.
    EXPECT_EQ(button->GetMaxEditLength(), EditableButton::kNameMaxLength);

    Click(*button);
    TextBox* box = button->GetEditor();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "item_textEditor");
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->IsInEditMode());
    EXPECT_TRUE(button->GetToggleState());
    // The button's own label is hidden during the edit, so the old text does not show behind the
    // typed one. Return brings it back below.
    EXPECT_FALSE(button->GetTextDisplay());
    EXPECT_EQ(box->getBounds().getHeight(), 40);

    // A slash and an accented letter are no name characters.
    box->GetEditor().insertTextAtCaret(juce::String::fromUTF8("ab/\xC3\xA9"));
    // Typed text passes the character filter as it is inserted: of the four characters "ab/é" two
    // remain, before Return is pressed.
    EXPECT_EQ(box->GetEditor().getText(), "ab");
    PressReturn(*box);
    EXPECT_EQ(button->GetFullText(), "ab");
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(box->GetEditor().isEmpty());
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_TRUE(button->GetTextDisplay());

    // The editor is made once; the length limit holds.
    Click(*button);
    EXPECT_EQ(button->GetEditor(), box);
    // The Return above left the box empty, so the 32 characters counted next all come from the 40
    // inserted here.
    box->GetEditor().insertTextAtCaret(juce::String::repeatedString("x", 40));
    EXPECT_EQ(box->GetEditor().getText().length(), 32);

    auto* fixed = Find<EditableButton>("fixed");
    ASSERT_NE(fixed, nullptr);
    Click(*fixed);
    // Without editable="1" a click is a plain toggle, and the editor is not even created.
    EXPECT_EQ(fixed->GetEditor(), nullptr);
    EXPECT_TRUE(fixed->GetToggleState());
}

TEST_F(EditableButtonTest, EscapeFocusLossAndAnEmptyReturnEndTheEditOff)
{
    struct Case
    {
        const char* name;
        // How the edit ends. Null stands for pressing Return with nothing typed.
        void (*end)(TextBox&);
        const char* expectedLabel;
    };
    // The editor opens empty, not filled with the old label. That is why "Keys" replaces "Piano"
    // instead of extending it, and why a bare Return leaves an empty label.
    const Case cases[] = {
        {"escape keeps the label", &PressEscape, "Piano"},
        {"focus loss takes the typed text", &LoseFocus, "Keys"},
        {"return on an empty entry empties the label", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditableButton button("b", true);
        button.setBounds(0, 0, 120, 40);
        button.SetText("Piano");
        Click(button);
        TextBox* box = button.GetEditor();
        ASSERT_NE(box, nullptr);
        if (c.end != nullptr)
        {
            box->GetEditor().insertTextAtCaret("Keys");
            c.end(*box);
        }
        else
        {
            PressReturn(*box);
        }
        EXPECT_EQ(button.GetFullText(), c.expectedLabel);
        EXPECT_FALSE(button.GetToggleState());
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(button.IsEditing());
        // With the editor gone, a late Escape or focus loss changes nothing.
        button.SetToggleState(true);
        // Ending an edit turns the toggle off, so the toggle switched on just before acts as a
        // marker: were either late call handled as the end of an edit, it would be off again.
        PressEscape(*box);
        LoseFocus(*box);
        EXPECT_TRUE(button.GetToggleState());
    }
}

TEST_F(EditableButtonTest, ARespectedHiddenLabelStaysEmptyAfterAnEdit)
{
    EditableButton button("b", true);
    button.setBounds(0, 0, 120, 40);
    button.SetRespectTextDisplay(true);
    // The label is hidden before the edit starts. With the text display respected, Return neither
    // shows the label again nor keeps "typed" as its text, unlike the plain case in the first
    // test.
    button.SetTextDisplay(false);
    button.SetText("icon only");
    Click(button);
    button.GetEditor()->GetEditor().insertTextAtCaret("typed");
    PressReturn(*button.GetEditor());
    EXPECT_EQ(button.GetFullText(), "");
    EXPECT_FALSE(button.GetTextDisplay());
}

TEST_F(EditableButtonTest, SwitchingEditingOffEndsAnEditWithItsText)
{
    EditableButton button("b", true);
    button.setBounds(0, 0, 120, 40);
    Click(button);
    button.GetEditor()->GetEditor().insertTextAtCaret("Bass");
    // No Return is sent: switching editing off closes the running edit by itself. The box stays in
    // existence, so its text can still be read, but later clicks no longer open it.
    button.SetEditable(false);
    EXPECT_FALSE(button.IsEditing());
    EXPECT_FALSE(button.GetEditor()->IsEditable());
    EXPECT_EQ(button.GetEditor()->GetText(), "Bass");
    Click(button);
    EXPECT_FALSE(button.IsEditing());
}

TEST_F(EditableButtonTest, LongLabelsAreShortenedForDisplayOnly)
{
    struct Case
    {
        int32_t limit;
        const char* text;
        const char* shown;
    };
    // With limit 10 the head is 10 - 4 = 6 bytes, "abcdef", followed by the dots and the last 4
    // bytes. Exactly 10 bytes fit and stay whole, limit 0 turns shortening off, and limit 2 leaves
    // no room for a head. In the fifth case byte 6 would split the "é", so the head stops at 5
    // bytes; in the last the "é" is the first half of the 4-byte tail and survives.
    const Case cases[] = {
        {10, "abcdefghijklmnopqrs", "abcdef...pqrs"},
        {10, "abcdefghij", "abcdefghij"},
        {0, "abcdefghijklmnopqrs", "abcdefghijklmnopqrs"},
        {2, "abcdefghij", "...ghij"},
        // "é" is two bytes: no cut falls inside it.
        {10, "abcde\xC3\xA9ghijklmnopq", "abcde...nopq"},
        {10, "abcdefghijklm\xC3\xA9pq", "abcdef...\xC3\xA9pq"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EditableButton button("b", false);
        // The limit must be set before the text, since SetText is where the shown label is
        // shortened.
        button.SetMaxDisplayChars(c.limit);
        button.SetText(c.text);
        EXPECT_EQ(button.GetDisplayedText(), c.shown);
        EXPECT_EQ(button.GetFullText(), c.text);
    }
}

TEST_F(EditableButtonTest, ChildWidgetsAreLaidOutAlongTheEdges)
{
    EditableButton button("b", true);
    // Each setter takes ownership, so the widgets are reached through the getters from here on.
    button.SetDeleteButton(std::make_unique<Button>("cross", false));
    button.SetSecondButton(std::make_unique<juce::Component>());
    button.SetRightComponent(std::make_unique<juce::Component>());
    button.SetLeftIcon(std::make_unique<juce::Component>());
    button.setBounds(0, 0, 120, 40);
    button.UpdateChildrenBounds();
    // Three quarters of the height 40 gives icons of 30, leaving a margin of (40 - 30) / 2 = 5
    // above and below. The left icon starts at half of that, rounded down to 2. The delete button
    // sits one pixel lower than the others, and the second button ends 5 pixels before it: 44 + 30
    // + 5 = 79.
    EXPECT_EQ(button.GetDeleteButton()->getBounds(), juce::Rectangle<int>(79, 6, 30, 30));
    EXPECT_EQ(button.GetSecondButton()->getBounds(), juce::Rectangle<int>(44, 5, 30, 30));
    EXPECT_EQ(button.GetLeftIcon()->getBounds(), juce::Rectangle<int>(2, 5, 30, 30));
    EXPECT_EQ(button.GetRightComponent()->getBounds(), juce::Rectangle<int>(-20, 5, 60, 30));
    // The label and the editor start after the left icon.
    EXPECT_EQ(button.GetTextPart().GetBounds().getX(), 35.0f);
    Click(button);
    // The editor takes the width that is left, 120 - 35 = 85, and the full height. It runs beneath
    // the buttons on the right edge.
    EXPECT_EQ(button.GetEditor()->getBounds(), juce::Rectangle<int>(35, 0, 85, 40));

    button.SetIconSize(20);
    button.SetLeftIconX(8);
    // The new sizes are laid out by this call. Icons of 20 in a height of 40 leave a margin of 10,
    // hence y 10, and 11 for the delete button.
    button.UpdateChildrenBounds();
    EXPECT_EQ(button.GetLeftIcon()->getBounds(), juce::Rectangle<int>(8, 10, 20, 20));
    EXPECT_EQ(button.GetDeleteButton()->getBounds(), juce::Rectangle<int>(86, 11, 20, 20));
}

TEST_F(EditableButtonTest, TheEditorDrawsTheTypedTextOverTheLabelsPlace)
{
    ASSERT_EQ(Build(R"(<editablebutton title="item" x="0" y="0" w="120" h="30" editable="1" text="Strings"
                         bg-color="FF303A48" text-color="FFE8ECF0" text-color-state-on="FFFFC040"
                         font-size="14"/>)"),
              "");
    auto* button = Find<EditableButton>("item");
    ASSERT_NE(button, nullptr);
    // A scale of 1.0 keeps the picture at 120 by 30 pixels whatever the display's own scale.
    const juce::Image idle = button->createComponentSnapshot(button->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(idle, "idle"));
    Click(*button);
    button->GetEditor()->GetEditor().insertTextAtCaret("Brass");
    const juce::Image editing = button->createComponentSnapshot(button->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(editing, "editing"));
}

// The hover group, whose changes are reported once the message loop runs.
class HoverGroupTest : public ::testing::Test
{
protected:
    // Hands out the group's mouse listener, so that the test can feed it enter and exit events
    // directly.
    class GroupButton : public EditableButton
    {
    public:
        GroupButton() : EditableButton("chip", false) {}
        juce::MouseListener& Listener() { return GetGroupMouseListener(); }
    };

    // Builds an event at point (1, 1) of target with no buttons, clicks or drag. The target is
    // what tells the group which of its members the pointer entered or left.
    static juce::MouseEvent EventOn(juce::Component& target)
    {
        const juce::Point<float> at(1.0f, 1.0f);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), at,
                                juce::Time::getCurrentTime(), 0, false);
    }
    // The events, then the posted update.
    static void Step(const std::function<void()>& events)
    {
        WrapperLib::MessageThread::CallSync(events);
        // The empty call queues behind whatever the events posted, so once it returns that update
        // has run.
        WrapperLib::MessageThread::CallSync([] {});
    }

    // As a fixture member it is made before the test body and destroyed after it, so it covers all
    // the calls to the message thread.
    WrapperLib::MessageThread::ScopedUser mUser;
};

TEST_F(HoverGroupTest, TheHoverOnlyDeleteButtonStaysWhileThePointerIsOverTheGroup)
{
    std::unique_ptr<GroupButton> button;
    Button* cross = nullptr;
    // The test body runs outside the message thread, so the button is made, read and destroyed
    // through such calls.
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            button = std::make_unique<GroupButton>();
            button->SetShowChildButtonsOnHover(true);
            button->SetDeleteButton(std::make_unique<Button>("cross", false));
            button->setBounds(0, 0, 120, 40);
            cross = button->GetDeleteButton();
        });
    const auto crossShown = [&]
    {
        bool shown = false;
        WrapperLib::MessageThread::CallSync([&] { shown = cross->isVisible(); });
        return shown;
    };
    EXPECT_FALSE(crossShown());
    juce::MouseListener& listener = button->Listener();
    Step([&] { listener.mouseEnter(EventOn(*button)); });
    EXPECT_TRUE(crossShown());
    // From the button onto its cross: still inside.
    Step(
        [&]
        {
            // Exit and enter belong in one step. An update running between them would find the
            // pointer outside the group and hide the cross.
            listener.mouseExit(EventOn(*button));
            listener.mouseEnter(EventOn(*cross));
        });
    EXPECT_TRUE(crossShown());
    Step([&] { listener.mouseExit(EventOn(*cross)); });
    EXPECT_FALSE(crossShown());
    // The button owns the cross, so the cross pointer dangles from here on.
    WrapperLib::MessageThread::CallSync([&] { button.reset(); });
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
