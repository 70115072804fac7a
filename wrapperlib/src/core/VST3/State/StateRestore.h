#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <pluginterfaces/base/ibstream.h>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::WrapperLib
{

class HostState;
class IControllerStatus;
class IControllerSubsystems;
class IHardwareOutput;
class IMidiLearnConfig;
class IStateRestoreOwner;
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
    // What the state and the start-up ask of the controller: the slots'
    // parameters and instruments, the states held, where the controller
    // stands, the subsystems it reaches, its owner's holds and records, the
    // MIDI learn and the keyboards' output.
    struct Links
    {
        SlotParameters& parameters;
        SlotInstruments& instruments;
        HostState& hostState;
        IControllerStatus& status;
        IControllerSubsystems& subsystems;
        IStateRestoreOwner& owner;
        IMidiLearnConfig& learn;
        IHardwareOutput& hardware;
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
    // The restore-state message: applies what setState stored, the
    // mapping manager's slot updates held off meanwhile.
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
    // The restored state, its controller name and its MIDI configuration.
    void ApplyRestoredStateEntries();
    // The stand-alone shell's state carries no MIDI configuration unless it
    // was edited: the current one is taken from its list again.
    void ReselectCurrentMidiConfig();
    Links mLinks;
    // The start-up sound was applied before the host gave its handler.
    bool mStartUpSoundUnannounced = false;
};

} // namespace Brenvik::WrapperLib
