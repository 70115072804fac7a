/*
 * Exercises what a controller does after a popup button is pressed, with test doubles recording
 * the effects. PopupController installs an editor that hands out a RecordingPopup, so a test can
 * read the texts and run the button callbacks on the message thread. One test retries opening a
 * MIDI port and follows the attempts through counters shared with CountingOutput. The other
 * confirms a sample rate notice directly and compares what two CountingShell listeners received,
 * one on the standalone notifier and one on the view.
 */
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/editor/GUI/JucedBaseView.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Keeps the buttons the controller sets, so that a test can press them.
class RecordingPopup : public JuceBrenvikLib::IMessagePopup
{
public:
    void SetButton(int32_t index, const std::string& text, ButtonCallback callback, ButtonOptions) override
    {
        // Buttons may be set in any order: the list grows to reach the index and never shrinks.
        // Index 2 on an empty list gives three entries, the first two blank until they are set.
        buttons.resize(std::max(buttons.size(), static_cast<size_t>(index) + 1));
        buttons[static_cast<size_t>(index)] = {text, std::move(callback)};
    }
    void SetMessage(const std::string& text, bool) override { message = text; }
    bool SetTitleLabelText(const std::string& text) override
    {
        title = text;
        return true;
    }
    void Show() override { ++shown; }

    std::vector<std::pair<std::string, ButtonCallback>> buttons;
    std::string title;
    std::string message;
    int shown = 0;
};

// The editor whose popup is the test's.
class PopupEditor : public fixture::TestEditor
{
public:
    PopupEditor(BaseController& controller, RecordingPopup& popup) : TestEditor(controller), mPopup(popup) {}

    bool FindMessagePopup(JuceBrenvikLib::IMessagePopup*& found) override
    {
        found = &mPopup;
        return true;
    }

private:
    RecordingPopup& mPopup;
};

// The keyboard's MIDI output, the one part without hardware here: it counts
// the attempts to open a port, outside the controller so that they can be
// counted after it is gone, and the port opens.
class CountingOutput : public OutputMidiManager
{
public:
    CountingOutput(std::shared_ptr<std::vector<std::string>> attempts,
                   std::shared_ptr<std::atomic<int>> count)
        : mAttempts(std::move(attempts)), mCount(std::move(count))
    {
    }
    bool OpenPort(const std::string& name) override
    {
        // The name is stored before the count goes up, so a count of 2 means both names are there.
        // The vector has no lock of its own, which is why the test reads it on the message thread.
        mAttempts->push_back(name);
        ++*mCount;
        return true;
    }

private:
    std::shared_ptr<std::vector<std::string>> mAttempts;
    std::shared_ptr<std::atomic<int>> mCount;
};

class PopupController : public fixture::TestController
{
public:
    PopupController()
    {
        auto installed = std::make_unique<PopupEditor>(*this, popup);
        // Ownership moves to the editor link on the next line; the raw pointer stays for the test
        // that sets mPlugView.
        editor = installed.get();
        GetEditorLink().InstallEditor(std::move(installed));
    }
    RecordingPopup popup;
    PopupEditor* editor = nullptr;
    std::shared_ptr<std::vector<std::string>> attempts = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::atomic<int>> attemptCount = std::make_shared<std::atomic<int>>(0);
};

class CountingShell : public JuceBrenvikLib::StandaloneHostSink
{
public:
    void OnNotification(int32_t type, const void* data, size_t size) override
    {
        // Stays -1 when the payload is not exactly four bytes, so a notice without a number is
        // still recorded. The bytes are copied because data has no type.
        int32_t value = -1;
        if (size == sizeof(value))
            std::memcpy(&value, data, sizeof(value));
        received.emplace_back(type, value);
    }
    std::vector<std::pair<int32_t, int32_t>> received;
};

bool PressPopupButton(PopupController& controller, const std::string& text)
{
    bool closes = false;
    MessageThread::CallSync(
        [&]
        {
            // A label that matches no button runs no callback and leaves the result false, so it
            // fails the caller's EXPECT_TRUE.
            for (auto& [label, callback] : controller.popup.buttons)
            {
                if (label == text)
                    closes = callback();
            }
        });
    return closes;
}

TEST(BaseControllerTasksTest, PortRetryRunsLaterAndNeverAfterTheControllerIsGone)
{
    const fixture::MessageLoopKeeper keeper;
    auto* controller = new PopupController();
    MessageThread::CallSync(
        [&]
        {
            controller->GetHardwareControls().SetOutputMidiManager(
                std::make_unique<CountingOutput>(controller->attempts, controller->attemptCount));
        });
    // In a host the port service's own words; in the stand-alone shell the
    // port it holds.
    controller->GetHardwareControls().GetPortLock().ShowCannotOpenPortMessage("Port A");
    ASSERT_EQ(controller->popup.shown, 1);
    EXPECT_EQ(controller->popup.title, "Information");
    MessageThread::CallSync(
        [&]
        {
            EXPECT_EQ(
                controller->popup.message,
                controller->GetHardwareControls().FindOutputMidiManager()->GetOpenPortErrorMessage("Port A"));
        });
    EXPECT_EQ(controller->popup.message, "Couldn't open port Port A.");
    ASSERT_EQ(controller->popup.buttons.size(), 3u);
    EXPECT_EQ(controller->popup.buttons[0].first, "Retry");
    EXPECT_EQ(controller->popup.buttons[1].first, "Cancel");
    EXPECT_EQ(controller->popup.buttons[2].first, "");
    // The host name decides whose port the message names. It is cleared again before the buttons
    // are pressed, and the retries below still open Port A.
    controller->mHostName = kStandaloneHostName;
    controller->GetHardwareControls().GetPortLock().ShowCannotOpenPortMessage("Port A");
    EXPECT_EQ(controller->popup.message, "Couldn't open port .") << "the shell's port, none opened yet";
    controller->mHostName.clear();
    EXPECT_TRUE(PressPopupButton(*controller, "Cancel"));
    // Two quick presses: two attempts, each after the delay.
    EXPECT_TRUE(PressPopupButton(*controller, "Retry"));
    EXPECT_TRUE(PressPopupButton(*controller, "Retry"));
    // Still zero straight after the presses: Cancel adds no attempt, and Retry does not open the
    // port inside its callback.
    EXPECT_EQ(controller->attemptCount->load(), 0);
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return controller->attemptCount->load() == 2; }));
    MessageThread::CallSync(
        [&] {
            EXPECT_EQ(*controller->attempts, (std::vector<std::string>{"Port A", "Port A"}));
        });

    // The controller goes before its retry comes up.
    const std::shared_ptr<std::atomic<int>> count = controller->attemptCount;
    EXPECT_TRUE(PressPopupButton(*controller, "Retry"));
    controller->release();
    // Waits past the retry delay. Without it the count could still be 2 merely because the retry
    // was not yet due.
    EXPECT_TRUE(fixture::FlushDelayed(KeyboardPortLock::kPortRetryDelayMs)) << "the retry's time never came";
    EXPECT_EQ(count->load(), 2);
}

TEST(BaseControllerTasksTest, SampleRateNoticeOkTellsTheStandaloneShellOnlyWithTheEditorOpen)
{
    struct Case
    {
        std::string host;
        bool editorOpen;
        std::vector<std::pair<int32_t, int32_t>> shell;
        size_t viewNotices;
    };
    // Type 17 carries the low end of the range and 18 the high end, cut to whole numbers: 44100.9
    // arrives as 44100. The notice needs both the standalone host name and an open editor; the
    // last two cases each lack one.
    const Case cases[] = {
        {kStandaloneHostName, true, {{17, 44100}, {18, 192000}}, 1},
        {kStandaloneHostName, false, {}, 0},
        {"Some Host", true, {}, 0},
    };
    for (const Case& test : cases)
    {
        auto* controller = new PopupController();
        controller->mHostName = test.host;
        controller->GetMessages().SetSampleRateRange(44100.9f, 192000.0f);
        CountingShell shell;
        CountingShell viewShell;
        // The notifier is given the address of a local, so it is detached below before the shell
        // goes out of scope.
        controller->GetShellLink().GetStandaloneHostNotifier().AttachListener(&shell);
        JucedBaseView* view = nullptr;
        MessageThread::CallSync(
            [&]
            {
                if (!test.editorOpen)
                    return;
                view = new JucedBaseView(controller, nullptr, nullptr, nullptr, true);
                view->AttachListener(&viewShell);
                controller->editor->mPlugView = view;
            });
        MessageThread::CallSync([&] { EXPECT_TRUE(controller->GetMessages().OnSampleRateNoticeOk()); });
        EXPECT_EQ(shell.received, test.shell) << test.host;
        // Parentheses select the count constructor: 1 gives a single {0, -1}, a notice of type 0
        // without a four-byte payload, and 0 gives an empty list.
        const std::vector<std::pair<int32_t, int32_t>> viewNotices(test.viewNotices, {0, -1});
        EXPECT_EQ(viewShell.received, viewNotices);
        MessageThread::CallSync(
            [&]
            {
                // The editor forgets the view before the view is released, and the view is
                // released before the controller.
                controller->editor->mPlugView = nullptr;
                if (view != nullptr)
                    view->DetachListener();
            });
        if (view != nullptr)
            view->release();
        controller->GetShellLink().GetStandaloneHostNotifier().DetachListener();
        controller->release();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
