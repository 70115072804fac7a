/*
 * Sends restart flags to the host's component handler by way of CallComponentHandler; the state
 * code uses it with kParamValuesChanged after a restore.
 */
#include <cmath>
#include <stdexcept>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerLog.h"
#include "wrapperlib/src/VST3/IControllerEditor.h"

namespace Brenvik::WrapperLib
{

void BaseController::RestartComponent(Steinberg::int32 flags)
{
    CallComponentHandler([flags](Steinberg::Vst::IComponentHandler& handler)
                         { handler.restartComponent(flags); });
}

} // namespace Brenvik::WrapperLib
