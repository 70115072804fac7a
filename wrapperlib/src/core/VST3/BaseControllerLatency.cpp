/*
 * Answers the host's latency and tail queries from slot 0's engine and the sound's tail in
 * seconds, and asks for a restart when the latency differs from a value the caller read before its
 * change.
 */
#include <cmath>
#include <optional>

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

Steinberg::uint32 PLUGIN_API BaseController::getTailSamples()
{
    const std::optional<double> seconds = SoundTailSeconds();
    // Until a positive rate is set, 44100 stands in: a tail of 0.5 s then gives 22050 samples.
    const double rate = processSetup.sampleRate > 0.0 ? processSetup.sampleRate : 44100.0;
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0)
        return Steinberg::Vst::kInfiniteTail;
    const double samples = std::ceil(*seconds * rate);
    // Compared as a double first, since converting a value too large for uint32 is undefined.
    return samples < static_cast<double>(Steinberg::Vst::kInfiniteTail)
               ? static_cast<Steinberg::uint32>(samples)
               : Steinberg::Vst::kInfiniteTail;
}

void BaseController::RestartIfLatencyChanged(Steinberg::uint32 before)
{
    // The host only asks again when told; a stale answer misplaces every
    // note by the difference.
    if (getLatencySamples() != before)
        mHostCalls.RestartHost(Steinberg::Vst::kLatencyChanged);
}

} // namespace Brenvik::WrapperLib
