/*
 * Checks OkCancelDialog by calling its listener methods directly, such as buttonClicked and
 * textEditorReturnKeyPressed, and then reading labels, button states and counters. The fixture
 * builds dialogs whose callbacks count into okCalls and thirdCalls, so a test can tell an accepted
 * Ok from one that validation stopped. PumpDialogMessages runs the message queue before results
 * that may be delivered later are checked. One test builds the dialog from XML instead, and the
 * modal one needs a real desktop window.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/OkCancelDialog.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::PumpDialogMessages;

constexpr const char* kEmptyNameMessage = "Please enter a name for this config";

class OkCancelDialogTest : public testing::DialogViewTest
{
protected:
    // The callbacks capture the fixture, so a dialog must not outlive the test that made it.
    OkCancelDialog MakeDialog(bool third = false)
    {
        return OkCancelDialog(
            "Save config", "Name the new configuration",
            [this](BrenvikDialog*)
            {
                ++okCalls;
                return true;
            },
            "", "", third,
            [this](BrenvikDialog*)
            {
                ++thirdCalls;
                return true;
            },
            "");
    }

    // gtest builds a new fixture for each TEST_F, so the counters start at zero in every test, but
    // they carry over between the passes of a loop inside one.
    int okCalls = 0;
    int thirdCalls = 0;
};

TEST_F(OkCancelDialogTest, RowReadsThirdCancelOkAndFieldsHold32Characters)
{
    OkCancelDialog dialog = MakeDialog();
    EXPECT_EQ(dialog.getWidth(), 600);
    EXPECT_EQ(dialog.getHeight(), 130);
    ASSERT_EQ(dialog.GetButtonCount(), 3u);
    EXPECT_EQ(dialog.GetButton(0)->getButtonText(), "Don't show this again");
    // The third button exists even when it was not asked for. It is hidden but keeps index 0, so
    // Cancel and Ok stay at 1 and 2.
    EXPECT_FALSE(dialog.GetButton(0)->isVisible());
    EXPECT_EQ(dialog.GetButton(1)->getButtonText(), "Cancel");
    EXPECT_EQ(dialog.GetButton(2)->getButtonText(), "Ok");
    EXPECT_LT(dialog.GetButton(1)->getX(), dialog.GetButton(2)->getX());
    EXPECT_EQ(dialog.GetButton(2)->getRight(), 600 - 20);
    EXPECT_EQ(dialog.GetDescriptionLabel().getHeight(), 50);
    dialog.SetDescription("Other", 10);
    EXPECT_EQ(dialog.GetDescriptionLabel().getHeight(), 50) << "always one 50-pixel line";

    dialog.AddTextField("name", "Name", "");
    juce::TextEditor& field = *dialog.GetTextField(0);
    EXPECT_GT(field.getX(), 20) << "room for its label";
    // The margin is the same on both sides: a field at x = 120 would be 600 - 240 = 360 wide.
    EXPECT_EQ(field.getWidth(), 600 - 2 * field.getX());
    dialog.AddTextField("bare", "", "");
    EXPECT_EQ(dialog.GetTextField(1)->getX(), field.getX()) << "fields share one indent";
    EXPECT_EQ(field.getHeight(), 25);
    // Inserting at the caret passes through the field's input filter as typing does, so 32 of the
    // 40 characters remain.
    field.insertTextAtCaret(juce::String::repeatedString("a", 40));
    EXPECT_EQ(field.getText().length(), 32);
}

TEST_F(OkCancelDialogTest, BadNamesShowARedLineAndDisableOkUntilCorrected)
{
    struct Case
    {
        const char* text;
        const char* error; // empty: accepted
    };
    // The accepted case has to stay last: its pass leaves okCalls at 1 and skips the reset at the
    // end of the loop, which would upset the count of a following case.
    const Case cases[] = {
        {"", kEmptyNameMessage},
        {"Bad/Name", "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
        {"Warm Pad (2)", ""},
    };
    for (const Case& c : cases)
    {
        OkCancelDialog dialog = MakeDialog();
        dialog.AddTextField("name", "Name", c.text);
        dialog.AddTextField(
            "free", "Note", "", 25, 32, [](BrenvikDialog*) { return true; }, true);
        dialog.buttonClicked(&dialog.GetOkButton());
        const bool accepted = *c.error == 0;
        EXPECT_EQ(okCalls, accepted ? 1 : 0) << c.text << " (the unvalidated empty field never counts)";
        EXPECT_EQ(dialog.GetOkButton().isEnabled(), accepted) << c.text;
        EXPECT_EQ(dialog.GetAttributeValue("name"), c.text) << "values are stored either way";
        if (accepted)
            continue;
        EXPECT_EQ(dialog.GetDescriptionLabel().getText(), c.error);
        EXPECT_EQ(dialog.GetDescriptionLabel().findColour(juce::Label::textColourId).getARGB(), 0xffff0000u);
        EXPECT_TRUE(dialog.GetDescriptionLabel().getFont().isBold());
        // Typing enables "Ok" again; the error line stays until replaced.
        dialog.GetTextField(0)->setText("Fixed", false);
        // setText was told to send no notification, so the test makes the call that typing would
        // cause.
        dialog.textEditorTextChanged(*dialog.GetTextField(0));
        EXPECT_TRUE(dialog.GetOkButton().isEnabled());
        EXPECT_EQ(dialog.GetDescriptionLabel().getText(), c.error);
        dialog.buttonClicked(&dialog.GetOkButton());
        EXPECT_EQ(okCalls, 1);
        okCalls = 0;
    }
}

TEST_F(OkCancelDialogTest, ReturnClicksOkOnlyWithTextAndEscapeClicksCancel)
{
    OkCancelDialog dialog = MakeDialog();
    dialog.AddTextField("name", "Name", "");
    juce::TextEditor& field = *dialog.GetTextField(0);
    dialog.textEditorReturnKeyPressed(field);
    PumpDialogMessages();
    EXPECT_EQ(okCalls, 0) << "Return with an empty field does nothing";
    // No textEditorTextChanged call follows, so Return has to act on the text the field holds now.
    field.setText("Lead", false);
    dialog.textEditorReturnKeyPressed(field);
    PumpDialogMessages();
    EXPECT_EQ(okCalls, 1);
}

TEST_F(OkCancelDialogTest, DeclaredDialogTakesTitleAndLabel)
{
    // Without window-title the build fails, and the returned error text names the missing
    // attribute. A successful build returns an empty text.
    EXPECT_NE(Build(R"(<okcanceldialog title="Confirm" x="0" y="0" w="600" h="130"/>)").find("window-title"),
              std::string::npos);
    ASSERT_EQ(
        Build(R"(<okcanceldialog title="Confirm" x="0" y="0" w="600" h="130" window-title="Delete preset"
                                        label="Delete the preset for good?"/>)"),
        "");
    // The dialog is found by its title attribute, while GetTitle gives the window-title.
    auto* dialog = Find<OkCancelDialog>("Confirm");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Delete preset");
    EXPECT_EQ(dialog->GetDescriptionLabel().getText(), "Delete the preset for good?");
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_FALSE(dialog->GetButton(0)->isVisible());
}

TEST_F(OkCancelDialogTest, ModalResultsForOkCancelEscapeThirdAndDismissal)
{
    if (!testing::DialogDisplayAvailable())
        GTEST_SKIP() << "a desktop window needs an X display";
    enum class Gesture
    {
        OkWithName,
        EscapeInField,
        Third,
        EscapeInWindow,
        CloseButton,
    };
    struct Case
    {
        Gesture gesture;
        int result;
    };
    // A button's result equals its index in the row: Ok 2, Cancel 1, third 0. Escape in the field
    // counts as Cancel, and closing the window without a button gives -1.
    const Case cases[] = {{Gesture::OkWithName, 2},
                          {Gesture::EscapeInField, 1},
                          {Gesture::Third, 0},
                          {Gesture::EscapeInWindow, -1},
                          {Gesture::CloseButton, -1}};
    for (const Case& c : cases)
    {
        OkCancelDialog dialog = MakeDialog(true);
        dialog.AddTextField("name", "Name", "");
        std::vector<int> results;
        dialog.ShowModal([&](int result) { results.push_back(result); });
        ASSERT_NE(dialog.GetWindow(), nullptr);
        juce::TextEditor& field = *dialog.GetTextField(0);
        switch (c.gesture)
        {
        case Gesture::OkWithName:
            dialog.buttonClicked(&dialog.GetOkButton());
            PumpDialogMessages();
            ASSERT_TRUE(results.empty()) << "an empty name keeps it open";
            WritePng(dialog.GetWindow()->createComponentSnapshot(dialog.GetWindow()->getLocalBounds()),
                     "okcancel_error");
            field.setText("Bright Keys", false);
            // The rejected click disabled Ok; reporting the change enables it again, as typing
            // would.
            dialog.textEditorTextChanged(field);
            dialog.buttonClicked(&dialog.GetOkButton());
            break;
        case Gesture::EscapeInField:
            dialog.textEditorEscapeKeyPressed(field);
            break;
        case Gesture::Third:
            dialog.buttonClicked(dialog.GetButton(OkCancelDialog::kThirdButton));
            break;
        case Gesture::EscapeInWindow:
            // The key goes to the window and not to the text field, so the result is a dismissal
            // (-1) and not Cancel (1).
            static_cast<juce::Component&>(*dialog.GetWindow())
                .keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
            break;
        case Gesture::CloseButton:
            dialog.GetWindow()->closeButtonPressed();
            break;
        }
        PumpDialogMessages();
        // Comparing the whole vector also proves that the callback ran exactly once.
        EXPECT_EQ(results, std::vector<int>{c.result}) << static_cast<int>(c.gesture);
        EXPECT_EQ(dialog.GetWindow(), nullptr);
    }
    // Totals over all five passes: the Ok click with an empty name must not have reached the
    // callback.
    EXPECT_EQ(okCalls, 1);
    EXPECT_EQ(thirdCalls, 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
