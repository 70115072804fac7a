/*
 * Tests the text input popup and the progress bar popup, both built from XML views. The fixture
 * for the text popup builds the view and looks up the popup and its text box; ShowWith then fills
 * and opens it with a callback that records what it was given. Clicks, key callbacks and the edit
 * timer are triggered directly, so nothing depends on real time. Each popup also has cases where a
 * missing or wrong child must fail the build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/ProgressBarPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The children are found by name: each title starts with the popup's own title. "Buttons 1" is
// button index 0 (Ok) and "Buttons 2" is index 1 (Cancel).
constexpr const char* kTextInputPopupView = R"(
    <text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150" close-on-escape="1">
      <smartcomponent title="TextInputPopup Title" x="0" y="0" w="300" h="20"/>
      <smartcomponent title="TextInputPopup Title Icon" x="0" y="0" w="20" h="20"/>
      <smartcomponent title="TextInputPopup Message" x="0" y="20" w="300" h="10"/>
      <textbox title="TextInputPopup Text Entry" x="10" y="40" w="280" h="20" editable="1"/>
      <smartcomponent title="TextInputPopup Buttons 1" x="10" y="100" w="80" h="20"/>
      <smartcomponent title="TextInputPopup Buttons 2" x="200" y="100" w="80" h="20"/>
    </text-input-popup>)";

class TextInputPopupTest : public testing::DialogViewTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use popup
        // and box without checking them.
        ASSERT_EQ(Build(kTextInputPopupView), "");
        popup = Find<TextInputPopup>("TextInputPopup");
        ASSERT_NE(popup, nullptr);
        box = popup->GetTextBox();
        ASSERT_NE(box, nullptr);
    }

    // Shows the popup with text; the callback records and answers accept.
    void ShowWith(const std::string& text, bool accept = true, int maxLength = 32)
    {
        // accept is captured by value because the callback outlives this call. The texts pile up
        // in validated over several uses within a test.
        popup->Show(
            [this, accept](const std::string& value)
            {
                validated.push_back(value);
                return accept;
            },
            text, "Save As", "", maxLength);
        popup->OpenComponent();
    }

    TextInputPopup* popup = nullptr;
    TextBox* box = nullptr;
    std::vector<std::string> validated;
};

TEST_F(TextInputPopupTest, OkTrimsTheTextAndReturnPassesItAsTyped)
{
    ShowWith("  Bank ");
    EXPECT_EQ(popup->GetTitleLabelText(), "Save As");
    EXPECT_EQ(popup->GetButtonComponent(0)->GetText(), "Ok");
    EXPECT_EQ(popup->GetButtonComponent(1)->GetText(), "Cancel");
    // Ok hands over the trimmed text: "  Bank " arrives as "Bank".
    Click(*popup->GetButtonComponent(0));
    EXPECT_EQ(validated, std::vector<std::string>{"Bank"});
    EXPECT_FALSE(popup->isVisible());

    ShowWith("  Bank ");
    // Takes the Return path through Validate, which does not trim, so the spaces arrive too.
    box->textEditorReturnKeyPressed(box->GetEditor());
    // Looks at the last entry, since the first one comes from the click on Ok.
    EXPECT_EQ(validated.back(), "  Bank ");
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(TextInputPopupTest, RefusedTextKeepsThePopupOpen)
{
    ShowWith("Taken", false);
    Click(*popup->GetButtonComponent(0));
    box->textEditorReturnKeyPressed(box->GetEditor());
    // Ok and Return each asked the callback once, and its false kept the popup open both times.
    EXPECT_EQ(validated.size(), 2u);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(box->GetText(), "Taken");
    Click(popup->GetTransparentPanel());
    EXPECT_TRUE(popup->isVisible()) << "a click beside it is no button";
    box->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_FALSE(popup->isVisible()) << "Escape in the text box closes";
}

TEST_F(TextInputPopupTest, TypingKeepsToTheAllowedCharactersAndLength)
{
    ShowWith("", true, 5);
    // Stands in for the half second of waiting: it puts the box into edit mode so that the editor
    // accepts text.
    popup->timerCallback();
    ASSERT_TRUE(box->IsInEditMode());
    // The slash and the colon are not among the allowed characters, so three of the five remain.
    box->GetEditor().insertTextAtCaret("a/b:c");
    box->textEditorTextChanged(box->GetEditor());
    EXPECT_EQ(box->GetText(), "abc");
    // Three characters are already there and the limit is five, so "(d" is all that still fits.
    box->GetEditor().insertTextAtCaret("(d) e f");
    box->textEditorTextChanged(box->GetEditor());
    EXPECT_EQ(box->GetText(), "abc(d") << "five characters at most";
}

TEST_F(TextInputPopupTest, EditModeComesHalfASecondAfterOpening)
{
    ShowWith("Name");
    EXPECT_TRUE(popup->IsEditTimerRunning());
    EXPECT_EQ(popup->GetEditTimerInterval(), 500);
    // Opening alone starts the timer; the box must not edit before it has fired.
    EXPECT_FALSE(box->IsInEditMode());
    popup->timerCallback();
    EXPECT_FALSE(popup->IsEditTimerRunning());
    EXPECT_TRUE(box->IsInEditMode());
    // Position 4 is behind the last letter of "Name".
    EXPECT_EQ(box->GetEditor().getCaretPosition(), 4) << "caret at the end";
    EXPECT_FALSE(box->GetEditor().getHighlightedRegion().getLength() > 0);

    popup->CloseComponent();
    EXPECT_FALSE(box->IsInEditMode());
    ShowWith("Name");
    // Closes before the timer has fired, unlike the close above, which ended an edit already under
    // way.
    popup->CloseComponent();
    EXPECT_FALSE(popup->IsEditTimerRunning()) << "closed within 500 ms: never edits";
    EXPECT_FALSE(box->IsInEditMode());

    // Clicked into and selected whole within the 500 ms: the late edit
    // leaves the selection, which typing replaces.
    ShowWith("Name");
    box->SetEditMode(true);
    box->GetEditor().selectAll();
    // The box already edits, so the timer leaves early; otherwise it would move the caret to the
    // end and lose the selection.
    popup->timerCallback();
    EXPECT_EQ(box->GetEditor().getHighlightedRegion().getLength(), 4);
    popup->CloseComponent();

    // A proposed name comes up selected, for that Show only.
    ShowWith("Name");
    // Called after ShowWith, because Show clears the flag.
    popup->SelectGivenText();
    popup->timerCallback();
    EXPECT_EQ(box->GetEditor().getHighlightedRegion().getLength(), 4) << "the proposal is not selected";
    popup->CloseComponent();
    ShowWith("Name");
    popup->timerCallback();
    // Nobody asked for a selection this time, so a length of 0 shows that the second Show reset
    // the flag.
    EXPECT_EQ(box->GetEditor().getHighlightedRegion().getLength(), 0);
    popup->CloseComponent();
}

TEST_F(TextInputPopupTest, ShowDropsTheCancelCallbackOfTheLastUse)
{
    int cancels = 0;
    ShowWith("x");
    // Installed after Show, which would otherwise have dropped it.
    popup->SetCancelCallback([&] { ++cancels; });
    Click(*popup->GetButtonComponent(1));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(popup->isVisible());

    ShowWith("x");
    Click(*popup->GetButtonComponent(1));
    // Still 1 after a second click on Cancel: the callback of the first use is gone.
    EXPECT_EQ(cancels, 1) << "the second Show starts with a Cancel that only closes";
    EXPECT_FALSE(popup->isVisible());
    // Cancel closes the popup without passing the text to the validate callback in either round.
    EXPECT_TRUE(validated.empty());
}

TEST_F(TextInputPopupTest, MissingChildrenFailTheBuild)
{
    struct Case
    {
        const char* view;
        const char* error;
    };
    // The first view has a child with the right name that is not a textbox, so the cast fails. The
    // second lacks the message, and the third has a title that does not end in the required name.
    // Each stops at a different check, hence three different errors.
    const Case cases[] = {
        {R"(<text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150">
              <smartcomponent title="TextInputPopup Title" x="0" y="0" w="300" h="20"/>
              <smartcomponent title="TextInputPopup Message" x="0" y="20" w="300" h="10"/>
              <smartcomponent title="TextInputPopup Text Entry" x="10" y="40" w="280" h="20"/>
            </text-input-popup>)",
         "Missing mandatory TextBox in TextInputPopup"},
        {R"(<text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150">
              <smartcomponent title="TextInputPopup Title" x="0" y="0" w="300" h="20"/>
            </text-input-popup>)",
         "Missing mandatory component in IMessagePopup"},
        {R"(<text-input-popup title="NamePopup" x="0" y="0" w="300" h="150"/>)",
         "Popup title must have the format \"<some optional string> TextInputPopup\""},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(c.view);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The title carries the prefix "Save" before the popup's type name, and the children repeat the
// whole title. One button is enough here: index 0 is Cancel.
constexpr const char* kProgressPopupView = R"(
    <progressbar-popup title="SaveProgressBarPopup" x="0" y="0" w="300" h="120">
      <smartcomponent title="SaveProgressBarPopup Title" x="0" y="0" w="300" h="20"/>
      <smartcomponent title="SaveProgressBarPopup Message" x="0" y="20" w="300" h="20"/>
      <progressbar title="SaveProgressBarPopup ProgressBar" x="10" y="50" w="280" h="12"/>
      <smartcomponent title="SaveProgressBarPopup Buttons 1" x="110" y="90" w="80" h="20"/>
    </progressbar-popup>)";

class ProgressBarPopupTest : public testing::DialogViewTest
{
};

TEST_F(ProgressBarPopupTest, CancelMarksCallsBackOnceAndCloses)
{
    ASSERT_EQ(Build(kProgressPopupView), "");
    auto* popup = Find<ProgressBarPopup>("SaveProgressBarPopup");
    ASSERT_NE(popup, nullptr);
    // Confirms that the child found by name is a real ProgressBar and not just any status display.
    ASSERT_NE(dynamic_cast<ProgressBar*>(popup->GetProgressBar()), nullptr);
    DeclarativeUI::SmartComponent* cancel = popup->GetButtonComponent(0);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetText(), "Cancel");

    popup->OpenComponent();
    // The first round has no callback: the click must still mark the popup as cancelled and close
    // it.
    Click(*cancel);
    EXPECT_TRUE(popup->IsCancelled()) << "without a callback too";
    EXPECT_FALSE(popup->isVisible());

    int calls = 0;
    bool openDuringCallback = false;
    popup->SetCancelCallback(
        [&]
        {
            ++calls;
            // Records the visibility from inside the callback, which shows that the callback runs
            // before the popup closes.
            openDuringCallback = popup->isVisible();
        });
    popup->OpenComponent();
    Click(*cancel);
    // One call for one click; the earlier round came before the callback was set.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(openDuringCallback);
    EXPECT_TRUE(popup->IsCancelled()) << "pressed twice: still cancelled";
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(ProgressBarPopupTest, ShowsItsProgressAndNeedsItsBar)
{
    ASSERT_EQ(Build(kProgressPopupView), "");
    auto* popup = Find<ProgressBarPopup>("SaveProgressBarPopup");
    std::atomic<double> progress{0.5};
    popup->OpenComponent();
    popup->GetProgressBar()->StartProgress(&progress, true, "");
    const juce::Image image = root.createComponentSnapshot(root.getLocalBounds());
    WritePng(image, "popup");
    // The popup's bar shows the percentage of the value it was given by address: 0.5 becomes
    // "50%".
    EXPECT_EQ(popup->GetProgressBar()->GetText(), "50%");

    // The bar's name is taken by a plain smartcomponent, so the lookup succeeds but the type does
    // not fit, and the build has to fail.
    const std::string error = Build(R"(
        <progressbar-popup title="ProgressBarPopup" x="0" y="0" w="300" h="120">
          <smartcomponent title="ProgressBarPopup Title" x="0" y="0" w="300" h="20"/>
          <smartcomponent title="ProgressBarPopup Message" x="0" y="20" w="300" h="20"/>
          <smartcomponent title="ProgressBarPopup ProgressBar" x="10" y="50" w="280" h="12"/>
        </progressbar-popup>)");
    EXPECT_NE(error.find("Missing mandatory ProgressBar in ProgressBarPopup"), std::string::npos) << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
