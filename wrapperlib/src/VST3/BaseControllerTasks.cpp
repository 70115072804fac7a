/*
 * Clears the controller's masterReference on the message thread, waiting for it there, so the
 * clearing cannot overlap a task that thread is running.
 */
#include <exception>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/debug/IPerformanceManager.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Midi/OutputHWManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/IControllerEditor.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{
void BaseController::ForgetControllerTasks() noexcept
{
    // An exception leaving this noexcept function would terminate the process, so one from the
    // hand-over ends here.
    try
    {
        if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
        {
            MessageThread::CallSync([this] { masterReference.clear(); });
            return;
        }
    }
    catch (...)
    {
    }
    // Reached on the message thread itself, without a running message loop, or after a failed
    // hand-over.
    masterReference.clear();
}

} // namespace Brenvik::WrapperLib
