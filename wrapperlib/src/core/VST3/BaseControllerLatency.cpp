#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

Steinberg::uint32 PLUGIN_API BaseController::getLatencySamples()
{
    if (mPlugInsManager == nullptr || mPlugInsManager->GetSlotCount() == 0)
        return 0;
    const PlugInHandler* handler = mPlugInsManager->ActiveSlot(0).handler.get();
    return handler != nullptr ? handler->GetLatency() : 0;
}

void BaseController::RestartIfLatencyChanged(Steinberg::uint32 before)
{
    // The host only asks again when told; a stale answer misplaces every
    // note by the difference.
    if (getLatencySamples() != before)
        mHostCalls.RestartHost(Steinberg::Vst::kLatencyChanged);
}

} // namespace Brenvik::WrapperLib
