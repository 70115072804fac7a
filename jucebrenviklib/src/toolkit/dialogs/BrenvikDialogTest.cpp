/*
 * Exercises the dialog both as an object built in code and as one declared in markup. The layout
 * and value checks need no desktop window, while the showing tests do and are skipped without a
 * display. Closing is asynchronous, so those tests act, check the state in between where it
 * matters, and then pump messages before they look at results. The modal cases cover acceptance,
 * refusal and the two ways of dismissal.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/dialogs/BrenvikDialog.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::PumpDialogMessages;

class BrenvikDialogTest : public testing::DialogViewTest
{
protected:
    // Makes a callback with a fixed answer that also appends id to calls when a list is given. The
    // list is held by pointer, so it must outlive the clicks.
    static BrenvikDialog::ButtonCallback Returns(bool result, std::vector<int>* calls = nullptr, int id = 0)
    {
        return [result, calls, id](BrenvikDialog*)
        {
            if (calls != nullptr)
                calls->push_back(id);
            return result;
        };
    }
};

TEST_F(BrenvikDialogTest, ButtonsShareTheRowAndFieldsFollowTheDescription)
{
    BrenvikDialog dialog("Name dialog", 200, 150, nullptr, false);
    for (int i = 0; i < 3; ++i)
        dialog.AddButton("B" + juce::String(i), Returns(true));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(dialog.GetButton(static_cast<size_t>(i - 1))->getBounds(),
                  juce::Rectangle<int>(200 - 4 * 66 + 66 * i, 123, 46, 22))
            << i;

    dialog.SetDescription("Choose a name", -1);
    // The height is what remains above the button row, 150 - 5 - 32 = 113, and the width is 200
    // less two margins of 10.
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), juce::Rectangle<int>(10, 5, 180, 113));
    dialog.SetDescription("", -1);
    EXPECT_EQ(dialog.GetDescriptionLabel().getWidth(), 0);
    EXPECT_EQ(dialog.GetDescriptionLabel().getHeight(), 0);

    BrenvikDialog wide("Curve", 400, 200, nullptr, false);
    wide.AddButton("Ok", Returns(true));
    EXPECT_EQ(wide.GetButton(0)->getBounds(), juce::Rectangle<int>(300, 173, 80, 22))
        << "80 wide, gap at the right";
    wide.SetDescription("Curve name", 20);
    wide.AddTextField("name", "Name", "Soft", 24, 16, Returns(true), false);
    wide.AddTextField("id", "Id", "", 30, 8, Returns(true), false);
    // The description ends at 5 + 20 = 25, and the spacing of 5 puts the first field at 30. The
    // second follows at 30 + 24 + 5 = 59. Both lose the indent of 100 on either side, which leaves
    // 200.
    EXPECT_EQ(wide.GetTextField(0)->getBounds(), juce::Rectangle<int>(100, 30, 200, 24));
    EXPECT_EQ(wide.GetTextField(1)->getBounds(), juce::Rectangle<int>(100, 59, 200, 30));
    // The limit of the field added last replaces the 16 of the first.
    EXPECT_EQ(wide.GetMaxTextLength(), 8);

    // Values: nothing before they are stored; fields by name after.
    Brenvik::testing::LogCapture log;
    // The field already shows Soft, but lookups go to the stored values, which are still empty.
    EXPECT_EQ(wide.GetAttributeValue("name"), "");
    EXPECT_EQ(log.Matching("Attribute name not found for dialog Curve").size(), 1u);
    wide.GetTextField(1)->setText("abcdefghijk", false);
    wide.StoreValues();
    EXPECT_EQ(wide.GetAttributeValue("name"), "Soft");
    EXPECT_EQ(wide.GetAttributeValue("id"), "abcdefghijk") << "the limit binds typing, not code";
    // Cleared first, because the filter counts the text already present. Of the 19 characters
    // inserted, 16 are let through.
    wide.GetTextField(0)->clear();
    wide.GetTextField(0)->insertTextAtCaret("0123456789abcdefXYZ");
    EXPECT_EQ(wide.GetTextField(0)->getText(), "0123456789abcdef") << "typing stops at 16";
}

TEST_F(BrenvikDialogTest, DeclaredDialogReadsItsAttributesAndDarkensItsParent)
{
    // The build must fail and name the missing attribute.
    EXPECT_NE(Build(R"(<dialog title="Ask" x="0" y="0" w="300" h="120"/>)").find("window-title"),
              std::string::npos);

    ASSERT_EQ(Build(R"(<dialog title="Ask" x="0" y="0" w="300" h="120" window-title="Rename" padding-w="40"
                          edit-length="12" comp-h="60" modal="0" darkening-parent="1"/>)"),
              "");
    auto* dialog = Find<BrenvikDialog>("Ask");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Rename");
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ(dialog->GetMaxTextLength(), 12);
    EXPECT_FALSE(dialog->isVisible()) << "it waits to be opened";
    EXPECT_EQ(dialog->GetTransparentPanel().getParentComponent(), &root);
    EXPECT_EQ(dialog->GetTransparentPanel().GetBackground().GetColour().getARGB(), 0x80000000u);
    dialog->AddTextField("name", "Name", "", 24, 12, Returns(true), false);
    // The padding-w of 40 replaces the default indent of 100.
    EXPECT_EQ(dialog->GetTextField(0)->getX(), 40);
}

TEST_F(BrenvikDialogTest, NonModalDialogOpensItsOwnWindowAndStoresValuesBeforeTeardown)
{
    if (!testing::DialogDisplayAvailable())
        GTEST_SKIP() << "a desktop window needs an X display";
    // The coloured component lies beneath the panel, so the darkening can be seen in the
    // dialog_parent picture.
    ASSERT_EQ(Build(R"(<smartcomponent title="under" x="0" y="0" w="801" h="400" bg-color="0xFF406080"/>
                       <dialog title="Ask" x="0" y="0" w="320" h="140" window-title="Rename preset" modal="0"
                               darkening-parent="1"/>)"),
              "");
    auto* dialog = Find<BrenvikDialog>("Ask");
    ASSERT_NE(dialog, nullptr);
    dialog->SetDescription("Give the preset a new name", 24);
    dialog->AddTextField("name", "Name", "Warm Pad", 24, 32, Returns(true), false);
    std::vector<int> clicks;
    dialog->AddButton("Rename", Returns(true, &clicks, 1));
    std::vector<std::string> signals;
    for (const char* name : {"SwitchToVisible", "SwitchToNotVisible"})
    {
        SignalInfo info;
        ASSERT_TRUE(dialog->GetSignal(name, info)) << name;
        // A signal is handed out as a pointer to the dialog's own object, so connecting here
        // attaches to the real one.
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)
            ->connect([&signals, name] { signals.emplace_back(name); });
    }
    // Windows are counted against this baseline, as the process may have others open.
    const int peersBefore = juce::ComponentPeer::getNumPeers();
    dialog->Show();
    ASSERT_NE(dialog->GetWindow(), nullptr);
    EXPECT_EQ(juce::ComponentPeer::getNumPeers(), peersBefore + 1) << "a window of its own on the desktop";
    EXPECT_EQ(dialog->GetWindow()->getName(), "Rename preset");
    EXPECT_TRUE(dialog->GetTransparentPanel().isVisible());
    EXPECT_EQ(signals, std::vector<std::string>{"SwitchToVisible"});
    const juce::Image shot =
        dialog->GetWindow()->createComponentSnapshot(dialog->GetWindow()->getLocalBounds());
    WritePng(shot, "dialog");
    // The form alone, without the toolkit's splash over the window's corner.
    WritePng(dialog->createComponentSnapshot(dialog->getLocalBounds()), "dialog_form");
    WritePng(root.createComponentSnapshot(root.getLocalBounds()), "dialog_parent");

    // triggerClick posts the click, so nothing is recorded until the messages are pumped.
    dialog->GetButton(0)->triggerClick();
    PumpDialogMessages();
    EXPECT_EQ(clicks, std::vector<int>{1});
    // The callback returned true, but that ends a modal showing and has no effect on this one.
    EXPECT_NE(dialog->GetWindow(), nullptr) << "a non-modal dialog stays open";

    dialog->GetTextField(0)->setText("Cold Pad", false);
    // Hiding the window stores the values during this very call, while its deletion waits for a
    // posted message. That is why the window is still there in the checks before the pump and gone
    // after it.
    dialog->GetWindow()->setVisible(false);
    EXPECT_EQ(dialog->GetAttributeValue("name"), "Cold Pad") << "stored before the teardown message";
    EXPECT_NE(dialog->GetWindow(), nullptr);
    PumpDialogMessages();
    EXPECT_EQ(dialog->GetWindow(), nullptr);
    EXPECT_FALSE(dialog->GetTransparentPanel().isVisible());
    EXPECT_EQ(juce::ComponentPeer::getNumPeers(), peersBefore);
    // Showing and teardown each switch the form's visibility once.
    EXPECT_EQ(signals, (std::vector<std::string>{"SwitchToVisible", "SwitchToNotVisible"}));
}

TEST_F(BrenvikDialogTest, ModalDialogDeliversTheAcceptingButtonOrDismissal)
{
    if (!testing::DialogDisplayAvailable())
        GTEST_SKIP() << "a desktop window needs an X display";
    struct Case
    {
        const char* how;
        int result;
    };
    for (const Case c :
         {Case{"second button", 1}, Case{"refusing first, then close button", -1}, Case{"escape", -1}})
    {
        // A fresh dialog for each case, so values and signal counts cannot carry over.
        BrenvikDialog dialog("Tutorial id", 300, 120, nullptr, false);
        dialog.AddTextField("id", "Identifier", "intro", 24, 32, Returns(true), false);
        dialog.AddButton("Refuse", Returns(false));
        dialog.AddButton("Accept", Returns(true));
        std::vector<int> results;
        int closePressed = 0;
        SignalInfo info;
        ASSERT_TRUE(dialog.GetSignal("ButtonClosePressed", info));
        boost::any_cast<boost::signals2::signal<void()>*>(info.object)->connect([&] { ++closePressed; });
        dialog.ShowModal([&](int result) { results.push_back(result); });
        ASSERT_NE(dialog.GetWindow(), nullptr);
        EXPECT_TRUE(dialog.GetWindow()->isCurrentlyModal(false));
        const std::string how = c.how;
        if (how == "second button")
        {
            // The handler is called directly, so no click has to be pumped first. The button's
            // index, 1, is the result.
            dialog.buttonClicked(dialog.GetButton(1));
        }
        else if (how == "escape")
        {
            // Goes through the Component base, where keyPressed is public, and still reaches the
            // window's override, which leads to escapeKeyPressed.
            static_cast<juce::Component&>(*dialog.GetWindow())
                .keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        }
        else
        {
            dialog.buttonClicked(dialog.GetButton(0));
            // Gives a wrongly posted result the chance to arrive, so that the empty list proves
            // the refusal.
            PumpDialogMessages();
            EXPECT_TRUE(results.empty()) << "a refusing callback keeps it open";
            dialog.GetWindow()->closeButtonPressed();
        }
        // The modal callback is delivered from the message loop, so results, teardown and stored
        // values are checked after this.
        PumpDialogMessages();
        EXPECT_EQ(results, std::vector<int>{c.result}) << c.how;
        EXPECT_EQ(dialog.GetWindow(), nullptr) << c.how;
        EXPECT_EQ(dialog.GetAttributeValue("id"), "intro") << c.how;
        // A dismissal passes through Hide, which emits the signal; an accepting button ends the
        // modal state without it.
        EXPECT_EQ(closePressed, c.result == -1 ? 1 : 0) << c.how;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
