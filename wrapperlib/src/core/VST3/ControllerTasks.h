#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Brenvik::WrapperLib
{

class BaseController;

// Controller work done later: on a later turn of the message loop, after a
// delay, or once the editor exists (the MIDI task queue, which the editor's
// creation drains). A task takes the controller as its argument; one that
// comes up after the controller is gone does nothing, and what a task
// throws is logged.
class ControllerTasks
{
public:
    using Task = std::function<void(BaseController&)>;
    explicit ControllerTasks(BaseController& controller) : mController(controller) {}
    ControllerTasks(const ControllerTasks&) = delete;
    ControllerTasks& operator=(const ControllerTasks&) = delete;

    // The task as a call that holds the controller weakly.
    std::function<void()> MakeControllerTask(const char* name, Task work);
    // On a later turn of the message loop; any thread.
    void PostControllerTask(const char* name, Task work);
    // On the message thread after delayMs.
    void ScheduleControllerTask(int delayMs, const char* name, Task work);

    // The MIDI task queue; any thread.
    void PushMidiTask(Task task);
    // Runs the queued tasks in order, each taken off the queue before it
    // runs. The editor creation calls it.
    void RunMidiTasks();
    size_t GetMidiTaskCount();
    // Queues the missing-files notice for the next editor creation; the
    // task throws std::runtime_error without a preset browser.
    void DisplayMissingFilePopup();

private:
    BaseController& mController;
    std::deque<Task> mMidiTasks;
    std::mutex mMidiTasksMutex;
};

} // namespace Brenvik::WrapperLib
