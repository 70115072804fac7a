/*
 * Defers work on the controller by two routes that share one rule: what a task throws is logged
 * and goes no further. Posted and delayed tasks are wrapped by MakeControllerTask, which looks the
 * controller up through a weak reference when the call comes, so a late call finds null and not a
 * dead object. Queued tasks wait in a deque behind a mutex until RunMidiTasks hands them the
 * controller by plain reference, so that route needs the controller alive while it runs.
 */
#include <exception>
#include <stdexcept>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerTasks.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

std::function<void()> ControllerTasks::MakeControllerTask(const char* name, Task work)
{
    // The name is kept as a bare pointer and read when an error is logged, so it must outlive the
    // task, as a string literal does.
    return [self = juce::WeakReference<BaseController>(&mController), name, work = std::move(work)]
    {
        BaseController* controller = self.get();
        if (controller == nullptr)
            return;
        try
        {
            work(*controller);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("internal", kLogError, "[", name, "] ", error.what());
        }
        catch (...)
        {
            BRENVIK_LOG("internal", kLogError, "[", name, "] unknown exception");
        }
    };
}

void ControllerTasks::PostControllerTask(const char* name, Task work)
{
    // A false return means the message was not queued: the task is lost and the log is the one
    // trace of it.
    if (!juce::MessageManager::callAsync(MakeControllerTask(name, std::move(work))))
        BRENVIK_LOG("internal", kLogError, "[", name, "] could not be posted to the message thread");
}

void ControllerTasks::ScheduleControllerTask(int delayMs, const char* name, Task work)
{
    juce::Timer::callAfterDelay(delayMs, MakeControllerTask(name, std::move(work)));
}

void ControllerTasks::PushMidiTask(Task task)
{
    const std::lock_guard<std::mutex> guard(mMidiTasksMutex);
    mMidiTasks.push_back(std::move(task));
}

size_t ControllerTasks::GetMidiTaskCount()
{
    const std::lock_guard<std::mutex> guard(mMidiTasksMutex);
    return mMidiTasks.size();
}

void ControllerTasks::RunMidiTasks()
{
    for (;;)
    {
        Task task;
        {
            // The lock ends with this block, before the task runs, so a task can push another one
            // without a deadlock. The loop then runs that one in the same call.
            const std::lock_guard<std::mutex> guard(mMidiTasksMutex);
            if (mMidiTasks.empty())
                return;
            // Off the queue first: a task that throws is not run again.
            task = std::move(mMidiTasks.front());
            mMidiTasks.pop_front();
        }
        try
        {
            // Calling an empty std::function would throw std::bad_function_call, so an empty entry
            // is passed over quietly.
            if (task)
                task(mController);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("internal", kLogError, "Controller task failed: ", error.what());
        }
        catch (...)
        {
            BRENVIK_LOG("internal", kLogError, "Controller task failed");
        }
    }
}

void ControllerTasks::DisplayMissingFilePopup()
{
    PushMidiTask(
        [](BaseController& controller)
        {
            const PresetManager* presets = controller.GetPresetManager();
            JuceBrenvikLib::PresetBrowserController* browser =
                presets != nullptr ? presets->GetBrowserController() : nullptr;
            if (browser == nullptr)
                throw std::runtime_error(BaseController::kNoBrowser);
            // Only a browser view has the popup to tell it in.
            if (auto* view = dynamic_cast<JuceBrenvikLib::IPresetBrowser*>(browser->GetBrowserComponent()))
                view->DisplayMissingFilePopup();
        });
}

} // namespace Brenvik::WrapperLib
