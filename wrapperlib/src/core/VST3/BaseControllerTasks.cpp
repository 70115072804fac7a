/*
 * Clears the controller's masterReference, on the message thread when one is running and the
 * caller is elsewhere, otherwise directly on the calling thread.
 */
#include <exception>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
void BaseController::ForgetControllerTasks() noexcept
{
    try
    {
        // A caller already on the message thread skips the hop and clears inline, as does any
        // caller when no message thread is running.
        if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
        {
            MessageThread::CallSync([this] { masterReference.clear(); });
            return;
        }
    }
    catch (...)
    {
    }
    // Also reached after an exception above, so the reference is still cleared, then on the
    // calling thread.
    masterReference.clear();
}

} // namespace Brenvik::WrapperLib
