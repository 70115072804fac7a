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

class AudioPreview;
class ControllerAccessibility;
class EditorLink;
class HardwareControls;
class HostParamEdits;
class IHostCalls;
class MidiLearn;
class PresetManager;
class SlotParameters;
class StandaloneShellLink;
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
        MidiLearn& mMidiLearn;
        HostParamEdits& mHostEdits;
        HardwareControls& mHardware;
        NKSHostNotifier& mNksNotifier;
        ControllerAccessibility& mAccessibility;
        AudioPreview& mAudioPreview;
        // Written here, read by the engine switch and the audio thread.
        std::atomic<uint8_t>& mMultiCore;
        MpeSettings& mMpeSettings;
        const bool& mInitialised;
        const std::unique_ptr<PresetManager>& mPresetManager;
        const std::unique_ptr<EditorLink>& mEditorLink;
        StandaloneShellLink& mShellLink;
        // Asked to restart the component when assignments or latency change.
        IHostCalls& mHost;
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
