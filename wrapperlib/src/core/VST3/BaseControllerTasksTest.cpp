/*
 * Checks controller work that runs after the call that asked for it, either through a returned
 * function object or on the message thread. The tests trigger the work on a TasksController, then
 * flush or wait before they read a counter kept outside the controller. The counters are atomic
 * because one thread raises them while another reads them. The controller is a raw pointer here,
 * so each test must call release() itself.
 */
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/WaitFor.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

class RecordingOutput : public OutputMidiManager
{
public:
    // The counter is shared with the test, which still reads it after the controller and this
    // output are gone.
    explicit RecordingOutput(std::shared_ptr<std::atomic<int>> unlocks) : mUnlocks(std::move(unlocks)) {}
    void UnlockCurrentPort() override { ++*mUnlocks; }

private:
    std::shared_ptr<std::atomic<int>> mUnlocks;
};

class TasksController : public fixture::TestController
{
public:
};

class CountingPresetListener : public PresetManager::IListener
{
public:
    void OnPresetListChanged() override { ++changes; }
    void OnPresetLoaded() override {}
    std::atomic<int> changes{0};
};

TEST(BaseControllerTasksTest, NameToIdentifierFunctionsOfASlot)
{
    fixture::EnsureStandardInstrument();
    auto* controller = new TasksController();
    controller->mSlots[2].mInstrumentId = fixture::Standard::kInstrument;
    const auto slot2 = controller->GetParameters().GetFunParamNameToId(2);
    const auto slot1 = controller->GetParameters().GetFunParamNameToId(1);
    struct Case
    {
        const std::function<uint32_t(std::string)>& function;
        std::string name;
        uint32_t id;
    };
    // An identifier carries its slot in millions: a parameter of slot 2 is 2000000 plus its number
    // within the instrument.
    const Case cases[] = {
        {slot2, "Optimized", 2000000u + fixture::Standard::kOptimized},
        {slot2, "MIDI Channel", 2000000u + fixture::Standard::kMidiChannel},
        {slot2, "Not a parameter", kInvalidParamId},
        // Slot 1 holds no instrument: no name is known.
        {slot1, "Optimized", kInvalidParamId},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.function(test.name), test.id) << test.name;
    // The slot's instrument is read when the function is called.
    controller->mSlots[1].mInstrumentId = fixture::Standard::kInstrument;
    // The same function object gave kInvalidParamId for slot 1 a moment ago; now Cutoff, number 0
    // in the instrument, gives 1000000 + 0.
    EXPECT_EQ(slot1("Cutoff"), 1000000u);
    controller->release();
}

TEST(BaseControllerTasksTest, ControllerReleaseUnlocksTheCurrentPortLater)
{
    const fixture::MessageLoopKeeper keeper;
    auto* controller = new TasksController();
    // Without a MIDI output manager there is nothing to unlock.
    controller->GetHardwareControls().GetPortLock().ReleaseMidiController();
    EXPECT_TRUE(fixture::FlushDelayed(KeyboardPortLock::kControllerReleaseDelayMs))
        << "the release never ran";
    auto unlocks = std::make_shared<std::atomic<int>>(0);
    // CallSync returns only after the manager is installed, so the release asked for next finds
    // it.
    MessageThread::CallSync(
        [&] {
            controller->GetHardwareControls().SetOutputMidiManager(
                std::make_unique<RecordingOutput>(unlocks));
        });
    controller->GetHardwareControls().GetPortLock().ReleaseMidiController();
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return unlocks->load() == 1; }));
    // Gone before its release runs: nothing is touched.
    controller->GetHardwareControls().GetPortLock().ReleaseMidiController();
    // The controller goes while its delayed release is still pending; the count staying at 1 shows
    // that the release no longer reached the output.
    controller->release();
    EXPECT_TRUE(fixture::FlushDelayed(KeyboardPortLock::kControllerReleaseDelayMs))
        << "the release never ran";
    EXPECT_EQ(unlocks->load(), 1);
}

TEST(BaseControllerTasksTest, StorePreviewReactionRunsOnTheMessageThread)
{
    auto* controller = new TasksController();
    // Without a preset manager there is no one to tell.
    controller->GetMessages().PreviewModeChanged(true);
    fixture::Flush();
    controller->mPresetManager = std::make_unique<PresetManager>(controller);
    CountingPresetListener listener;
    controller->mPresetManager->AddListener(&listener);
    // From a worker: posted, not run on the caller's thread.
    std::thread worker([&] { controller->GetMessages().PreviewModeChanged(false); });
    // Joined before the flush, so that whatever the worker posted is already queued when the flush
    // runs.
    worker.join();
    fixture::Flush();
    EXPECT_EQ(listener.changes.load(), 1);
    EXPECT_FALSE(controller->GetMessages().IsStorePreviewMode());
    // Run on the message thread, the reaction is finished when CallSync returns, so no flush is
    // needed before the count is read.
    MessageThread::CallSync([&] { controller->GetMessages().PreviewModeChanged(true); });
    EXPECT_EQ(listener.changes.load(), 2);
    EXPECT_TRUE(controller->GetMessages().IsStorePreviewMode());
    // The listener lives on the stack, so it is taken out before the manager that points to it is
    // released.
    controller->mPresetManager->RemoveListener(&listener);
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
