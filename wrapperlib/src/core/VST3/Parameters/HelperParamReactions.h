#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik
{
class NKSHostNotifier;
} // namespace Brenvik

namespace Brenvik::WrapperLib
{

class ControllerAccessibility;
class HostParamEdits;
class IControllerStatus;
class IControllerSubsystems;
class IHelperReactionTargets;
class IHostCalls;
class SlotParameters;
struct MpeSettings;

// The controller's reactions to its own helper parameters (MIDI learn,
// keyboard notes, MIDI channel and controller, display settings, takeover,
// MPE, multi-core, latency, the audio preview); the NKS light guide hears
// the rest. It listens to them in the controller's place.
class HelperParamReactions final : public IParamListener
{
public:
    // The parts of the controller the reactions reach beyond its parameter
    // model.
    struct Links
    {
        HostParamEdits& mHostEdits;
        NKSHostNotifier& mNksNotifier;
        ControllerAccessibility& mAccessibility;
        // Written here, read by the engine switch and the audio thread.
        std::atomic<uint8_t>& mMultiCore;
        MpeSettings& mMpeSettings;
        // Whether initialize has ended.
        IControllerStatus& mStatus;
        // The preset manager, null before it exists.
        IControllerSubsystems& mSubsystems;
        // Asked to restart the component when assignments or latency change.
        IHostCalls& mHost;
        IHelperReactionTargets& mTargets;
    };
    HelperParamReactions(SlotParameters& parameters, Links links)
        : mParameters(parameters), mLinks(std::move(links))
    {
    }

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) override;
    // Recomputes the cached MPE setting an id stands for; true when it
    // changed.
    bool CacheInternalSettingFromParam(uint32_t id);

private:
    // The "MIDI Controller" reaction: the name parameter and the browser.
    void OnMidiControllerChanged(const std::string& name, ParamSource origin);

    SlotParameters& mParameters;
    Links mLinks;
    // The last state of "LatencyUpdated".
    bool mLatencyUpdated = false;
};

} // namespace Brenvik::WrapperLib
