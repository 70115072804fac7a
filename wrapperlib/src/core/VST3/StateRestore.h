#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <pluginterfaces/base/ibstream.h>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/core/VST3/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/InternalParamIds.h"
#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::WrapperLib
{

class ControllerAccessibility;
class ControllerMessages;
class HardwareControls;
class HelperParamReactions;
class HostState;
class IHostCalls;
class MidiLearn;
class ParamListenerRegistry;
class PlugInsManager;
class PresetManager;
class ProcessDataManager;
class ResourcePaths;
class SlotInstruments;
class SlotParameters;

// How the controller's state comes and goes: the host's project state read
// and written (exactly one preset archive), a preset applied as the current
// state with its reserved state entries, and the end of initialize that
// applies the start-up sound. The host calls run on the message thread and
// are complete when they return, so a getState right after a setState
// answers the state just set; no exception reaches the host.
class StateRestore
{
public:
    using Slots = std::array<ControllerSlot, InternalParamIds::kSlotCount>;
    // The controller's state a restore reads and the start-up sets, and
    // the collaborators it hands the state to.
    struct Links
    {
        const Slots& mSlots;
        const std::unique_ptr<ParamListenerRegistry>& mListenerRegistry;
        const InternalParamIds& mInternalIds;
        // Set at the end of the start-up.
        bool& mInitialised;
        std::atomic<bool>& mTerminating;
        int32_t& mPanicParamId;
        HostApplicationKind& mHostApplication;
        HostFamily& mHostKind;
        const std::string& mHostName;
        const ResourcePaths& mResources;
        const std::unique_ptr<PresetManager>& mPresetManager;
        const std::unique_ptr<PlugInsManager>& mPlugInsManager;
        const std::unique_ptr<ProcessDataManager>& mProcessDataManager;
        SlotParameters& mParameters;
        HostState& mHostState;
        const ControllerMessages& mMessages;
        MidiLearn& mMidiLearn;
        SlotInstruments& mInstruments;
        HelperParamReactions& mReactions;
        HardwareControls& mHardware;
        ControllerAccessibility& mAccessibility;
        // Told to read the values again after a state.
        IHostCalls& mHost;
        // Held while a whole state is applied, and around a host call whose
        // values-changed restarts become one.
        std::function<std::shared_ptr<void>()> mHoldStateApply;
        std::function<std::shared_ptr<void>()> mHoldHostRestarts;
    };
    explicit StateRestore(Links links) : mLinks(std::move(links)) {}
    StateRestore(const StateRestore&) = delete;
    StateRestore& operator=(const StateRestore&) = delete;

    // The bodies of getState, setState and setComponentState; only the one
    // host that delivers the component's state apart uses the last.
    Steinberg::tresult GetState(Steinberg::IBStream* stream);
    Steinberg::tresult SetState(Steinberg::IBStream* stream);
    Steinberg::tresult SetComponentState(Steinberg::IBStream* stream);

    // Applies a preset as the current state, its reserved state entries
    // included; the preset manager's load result (0 without a manager).
    // Message thread.
    int32_t setStateFromPresetData(JuceBrenvikLib::PresetData& preset, bool applyModified);
    // Selects the hardware controller the state was saved with.
    void SetListParamFromText(const std::string& text);
    // The restore-state message: applies what setState stored.
    void ApplyRestoredState();
    // The one values-changed restart that ends the application of a state.
    void AnnounceRestoredValues() noexcept;
    // A host reads the parameters' values when it attaches its handler; the
    // start-up sound was applied before it had one, so it is told again.
    void AnnounceStartUpSoundOnce() noexcept;
    // The current MIDI-learn configuration as the state saves it, and its
    // user-modified mark.
    std::string GetStateMidiConfig(bool& modified);

    // Reads the starting preset of a bank ("" for the product's) into the
    // default preset; false, logged, when there is none.
    bool InitDefaultPreset(const std::string& bank);
    // Loads the factory, user and controller MIDI-learn files and selects
    // the configuration of the controller.
    void LoadMidiLearnFiles(const std::string& controllerName);

    // The end of initialize, once processing exists: default preset or
    // engines, preferences, helper listeners, host kind, MIDI set-up and
    // the hardware connection, then the session record.
    void StartUpAfterInitProcessing();

private:
    Links mLinks;
    // The start-up sound was applied before the host gave its handler.
    bool mStartUpSoundUnannounced = false;
};

} // namespace Brenvik::WrapperLib
