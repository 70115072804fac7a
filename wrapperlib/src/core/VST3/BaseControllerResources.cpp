#include <cmath>
#include <stdexcept>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"

namespace Brenvik::WrapperLib
{

void BaseController::RestartComponent(Steinberg::int32 flags)
{
    // Restarts asked while one waits for the host's thread join it, so that
    // a host without a run loop keeps one, not one per preset.
    mPendingRestartFlags.fetch_or(flags);
    mHostThreadCalls->Call(kRestartCall,
                           [this]
                           {
                               const Steinberg::int32 pending = mPendingRestartFlags.exchange(0);
                               if (componentHandler != nullptr && pending != 0)
                                   componentHandler->restartComponent(pending);
                           });
}

} // namespace Brenvik::WrapperLib
