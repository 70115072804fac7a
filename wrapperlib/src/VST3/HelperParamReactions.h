#pragma once

#include <cstdint>
#include <string>

#include "wrapperlib/src/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{

class BaseController;

// The controller's reactions to its own helper parameters (MIDI learn,
// keyboard notes, MIDI channel and controller, display settings, takeover,
// MPE, multi-core, latency, the audio preview); the NKS light guide hears
// the rest. It listens to them in the controller's place.
class HelperParamReactions final : public IParamListener
{
public:
    explicit HelperParamReactions(BaseController& controller) : mController(controller) {}

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) override;
    // Recomputes the cached MPE setting an id stands for; true when it
    // changed.
    bool CacheInternalSettingFromParam(uint32_t id);

private:
    // The "MIDI Controller" reaction: the name parameter and the browser.
    void OnMidiControllerChanged(const std::string& name, ParamSource origin);

    BaseController& mController;
    // The last state of "LatencyUpdated".
    bool mLatencyUpdated = false;
};

} // namespace Brenvik::WrapperLib
