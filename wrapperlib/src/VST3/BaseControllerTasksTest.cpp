#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/dialogs/IMessagePopup.h"
#include "wrapperlib/src/GUI/JucedBaseView.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Keeps the buttons the controller sets, so that a test can press them.
class RecordingPopup : public JuceBrenvikLib::IMessagePopup
{
public:
    void SetButton(int32_t index, const std::string& text, ButtonCallback callback, bool, bool) override
    {
        // Buttons may arrive in any order: setting index 1 first grows the list to two and leaves
        // entry 0 empty. Setting an index again replaces its label and callback.
        buttons.resize(std::max(buttons.size(), static_cast<size_t>(index) + 1));
        buttons[static_cast<size_t>(index)] = {text, std::move(callback)};
    }
    void SetMessage(const std::string& text, bool) override { message = text; }
    void Show() override { ++shown; }

    std::vector<std::pair<std::string, ButtonCallback>> buttons;
    std::string message;
    int shown = 0;
};

// Counts unlocks in a counter shared with the test. The controller owns this object through a
// unique_ptr, so a count kept inside would be lost with it.
class RecordingOutput : public OutputMidiManager
{
public:
    explicit RecordingOutput(std::shared_ptr<std::atomic<int>> unlocks) : mUnlocks(std::move(unlocks)) {}
    void UnlockCurrentPort() override { ++*mUnlocks; }

private:
    std::shared_ptr<std::atomic<int>> mUnlocks;
};

// Its popup is the test's; its port attempts are counted outside it, so that
// they can be counted after it is gone.
class TasksController : public fixture::TestController
{
public:
    using BaseController::mHostName;
    using BaseController::mMaxSampleRate;
    using BaseController::mMinSampleRate;
    using BaseController::mOutputMidiManager;

    // Hands out the member popup, so the pointer is good only as long as the controller lives.
    bool FindMessagePopup(JuceBrenvikLib::IMessagePopup*& found) override
    {
        found = &popup;
        return true;
    }
    void TryOpenMidiPort(const std::string& portName) override
    {
        attempts->push_back(portName);
        // Counted after the name is stored, so whoever sees the count reach 2 knows that both
        // names are in the list.
        ++*attemptCount;
    }

    RecordingPopup popup;
    std::shared_ptr<std::vector<std::string>> attempts = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::atomic<int>> attemptCount = std::make_shared<std::atomic<int>>(0);
};

class CountingPresetListener : public PresetManager::IListener
{
public:
    void OnPresetListChanged() override { ++changes; }
    // Atomic because the test's thread reads it while the notice may come on the message thread.
    std::atomic<int> changes{0};
};

// Records each notification as its type and an integer payload, in order of arrival.
class CountingShell : public JuceBrenvikLib::StandaloneHostSink
{
public:
    void OnNotification(int32_t type, const void* data, size_t size) override
    {
        // Stays -1 when the payload is not exactly the size of an int32_t, so a notification
        // without a number is recorded as its type and -1.
        int32_t value = -1;
        if (size == sizeof(value))
            std::memcpy(&value, data, sizeof(value));
        received.emplace_back(type, value);
    }
    std::vector<std::pair<int32_t, int32_t>> received;
};

// Keeps the message loop running past the last controller, as another
// instance in the host would: tasks left behind must come up and find no
// controller.
struct MessageLoopKeeper
{
    MessageLoopKeeper() { MessageThread::Acquire(); }
    ~MessageLoopKeeper() { MessageThread::Release(); }
};

// Runs the callback of the button with this label on the message thread and returns its answer. An
// unknown label gives false, so expecting true also proves that the button exists.
bool PressPopupButton(TasksController& controller, const std::string& text)
{
    bool closes = false;
    MessageThread::CallSync(
        [&]
        {
            for (auto& [label, callback] : controller.popup.buttons)
            {
                if (label == text)
                    closes = callback();
            }
        });
    return closes;
}

// An identifier is the slot times 1000000 plus the parameter's own number: "Optimized" is number
// 5, giving 2000005 in slot 2, and "Cutoff" is number 0, giving 1000000 in slot 1.
TEST(BaseControllerTasksTest, NameToIdentifierFunctionsOfASlot)
{
    fixture::EnsureStandardInstrument();
    auto* controller = new TasksController();
    controller->mSlots[2].mInstrumentId = fixture::Standard::kInstrument;
    const auto slot2 = controller->GetFunParamNameToId(2);
    // Fetched while slot 1 is still empty, so that the last check can tell a lookup at call time
    // from one fixed here.
    const auto slot1 = controller->GetFunParamNameToId(1);
    struct Case
    {
        const std::function<uint32_t(std::string)>& function;
        std::string name;
        uint32_t id;
    };
    const Case cases[] = {
        {slot2, "Optimized", 2000005u},
        {slot2, "MIDI Channel", 2000000u + fixture::Standard::kMidiChannel},
        {slot2, "Not a parameter", kInvalidParamId},
        // Slot 1 holds no instrument: no name is known.
        {slot1, "Optimized", kInvalidParamId},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.function(test.name), test.id) << test.name;
    // The slot's instrument is read when the function is called.
    controller->mSlots[1].mInstrumentId = fixture::Standard::kInstrument;
    EXPECT_EQ(slot1("Cutoff"), 1000000u);
    controller->release();
}

TEST(BaseControllerTasksTest, PortRetryRunsLaterAndNeverAfterTheControllerIsGone)
{
    // Declared first and so destroyed last: the message loop outlives the controller, and the
    // leftover retry still gets its turn.
    const MessageLoopKeeper keeper;
    auto* controller = new TasksController();
    controller->ShowCannotOpenPortMessage("Port A");
    ASSERT_EQ(controller->popup.shown, 1);
    EXPECT_EQ(controller->popup.message, "The MIDI port Port A could not be opened.");
    ASSERT_GE(controller->popup.buttons.size(), 2u);
    EXPECT_EQ(controller->popup.buttons[0].first, "Cancel");
    EXPECT_EQ(controller->popup.buttons[1].first, "Retry");
    EXPECT_TRUE(PressPopupButton(*controller, "Cancel"));
    // Two quick presses: two attempts, each after the delay.
    EXPECT_TRUE(PressPopupButton(*controller, "Retry"));
    EXPECT_TRUE(PressPopupButton(*controller, "Retry"));
    // A press only schedules the attempt, so none has been made yet.
    EXPECT_EQ(controller->attemptCount->load(), 0);
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return controller->attemptCount->load() == 2; }));
    // The list is a plain vector, so it is read on the message thread rather than on the test's.
    MessageThread::CallSync([&] { EXPECT_EQ(*controller->attempts, (std::vector<std::string>{"Port A", "Port A"})); });

    // The controller goes before its retry comes up.
    const std::shared_ptr<std::atomic<int>> count = controller->attemptCount;
    EXPECT_TRUE(PressPopupButton(*controller, "Retry"));
    controller->release();
    // Waits past the retry's delay. Without this the unchanged count would prove nothing, as the
    // retry might simply not have been due.
    EXPECT_TRUE(fixture::FlushDelayed(BaseController::kPortRetryDelayMs)) << "the retry's time never came";
    EXPECT_EQ(count->load(), 2);
}

TEST(BaseControllerTasksTest, ControllerReleaseUnlocksTheCurrentPortLater)
{
    const MessageLoopKeeper keeper;
    auto* controller = new TasksController();
    // Without a MIDI output manager there is nothing to unlock.
    controller->ReleaseMidiController();
    // The first release has to run before a manager is installed. Left pending, it would find the
    // manager and add an unlock to the one expected below.
    EXPECT_TRUE(fixture::FlushDelayed(BaseController::kControllerReleaseDelayMs)) << "the release never ran";
    auto unlocks = std::make_shared<std::atomic<int>>(0);
    // Installed synchronously on the message thread, so the manager is in place before the next
    // release is requested.
    MessageThread::CallSync([&] { controller->mOutputMidiManager = std::make_unique<RecordingOutput>(unlocks); });
    controller->ReleaseMidiController();
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return unlocks->load() == 1; }));
    // Gone before its release runs: nothing is touched.
    controller->ReleaseMidiController();
    controller->release();
    EXPECT_TRUE(fixture::FlushDelayed(BaseController::kControllerReleaseDelayMs)) << "the release never ran";
    // The counter is still readable because the test shares it, though the manager went with its
    // controller.
    EXPECT_EQ(unlocks->load(), 1);
}

TEST(BaseControllerTasksTest, StorePreviewReactionRunsOnTheMessageThread)
{
    auto* controller = new TasksController();
    // Without a preset manager there is no one to tell.
    controller->PreviewModeChanged(true);
    // Lets a reaction posted by the first call finish while there is still no preset manager.
    // Coming later, it could reach the listener and spoil the count.
    fixture::Flush();
    controller->mPresetManager = std::make_unique<PresetManager>(controller);
    CountingPresetListener listener;
    controller->mPresetManager->AddListener(&listener);
    // From a worker: posted, not run on the caller's thread.
    std::thread worker([&] { controller->PreviewModeChanged(false); });
    // Once the worker has ended, its task is already queued, and the flush that follows is sure to
    // cover it.
    worker.join();
    fixture::Flush();
    EXPECT_EQ(listener.changes.load(), 1);
    EXPECT_FALSE(controller->IsStorePreviewMode());
    // Called on the message thread, the reaction must run within the call: no flush comes before
    // the count is checked.
    MessageThread::CallSync([&] { controller->PreviewModeChanged(true); });
    EXPECT_EQ(listener.changes.load(), 2);
    EXPECT_TRUE(controller->IsStorePreviewMode());
    // The listener is a local of this test, so it is taken off before the controller is let go.
    controller->mPresetManager->RemoveListener(&listener);
    controller->release();
}

// Both conditions are needed: the standalone host with its editor closed, and another host with
// its editor open, each expect no notification at all.
TEST(BaseControllerTasksTest, SampleRateNoticeOkTellsTheStandaloneShellOnlyWithTheEditorOpen)
{
    struct Case
    {
        std::string host;
        bool editorOpen;
        std::vector<std::pair<int32_t, int32_t>> shell;
        size_t viewNotices;
    };
    const Case cases[] = {
        {BaseController::kStandaloneHostName, true, {{17, 44100}, {18, 192000}}, 1},
        {BaseController::kStandaloneHostName, false, {}, 0},
        {"Some Host", true, {}, 0},
    };
    for (const Case& test : cases)
    {
        auto* controller = new TasksController();
        controller->mHostName = test.host;
        // The fraction shows that rates are cut, not rounded, to whole numbers: 44100.9 arrives as
        // 44100 under type 17, where rounding would give 44101.
        controller->mMinSampleRate = 44100.9f;
        controller->mMaxSampleRate = 192000.0f;
        CountingShell shell;
        CountingShell viewShell;
        controller->GetStandaloneHostNotifier().AttachListener(&shell);
        JucedBaseView* view = nullptr;
        MessageThread::CallSync(
            [&]
            {
                // The view stays null in this case, and the clean-up below has to allow for that.
                if (!test.editorOpen)
                    return;
                view = new JucedBaseView(controller, nullptr, nullptr, nullptr, true);
                view->AttachListener(&viewShell);
                controller->mPlugView = view;
            });
        // The notifications are checked right after this call, so they must be sent before it
        // returns.
        MessageThread::CallSync([&] { EXPECT_TRUE(controller->OnSampleRateNoticeOk()); });
        EXPECT_EQ(shell.received, test.shell) << test.host;
        // Builds viewNotices copies of type 0 without an integer payload, so 0 gives an empty
        // list.
        const std::vector<std::pair<int32_t, int32_t>> viewNotices(test.viewNotices, {0, -1});
        EXPECT_EQ(viewShell.received, viewNotices);
        MessageThread::CallSync(
            [&]
            {
                // The controller's pointer is cleared before the view is released, so that it
                // never points to a view that is gone.
                controller->mPlugView = nullptr;
                if (view != nullptr)
                    view->DetachListener();
            });
        if (view != nullptr)
            view->release();
        // The shell lives on the stack of this round of the loop, so it is detached before it goes
        // out of scope.
        controller->GetStandaloneHostNotifier().DetachListener();
        controller->release();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
