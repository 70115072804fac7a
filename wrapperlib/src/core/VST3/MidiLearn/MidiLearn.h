#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/VST3/MidiLearn/IMidiLearnHost.h"
#include "wrapperlib/src/model/VST3/IMidiLearnConfig.h"

namespace Brenvik::WrapperLib
{

class IGuiParamManager;
class OutputMidiManager;
class ParamMappingMgr;
struct RpnMessage;

// Cached MPE settings, read by the MIDI controller assignment.
struct MpeSettings
{
    bool mEnabled = false;
    int32_t mGlobalChannel = 0;
    int32_t mSlideCC = 74;
    int32_t mNoteChannelCount = 15;
};

// MIDI controller assignment and learn of a controller: the learned
// configurations (the MIDI-learn manager and its files), the learn selection
// the reserved parameters of slot 0 hold, RPN and NRPN assignments and the
// listeners of assignment changes. Message thread unless said otherwise.
class MidiLearn final : public IMidiLearnConfig
{
public:
    struct Links
    {
        IMidiLearnHost& host;
    };

    MidiLearn(IGuiParamManager& params, ParamMappingMgr& mapping, Links links);
    ~MidiLearn() override;
    MidiLearn(const MidiLearn&) = delete;
    MidiLearn& operator=(const MidiLearn&) = delete;

    JuceBrenvikLib::MidiConfigManager& GetMidiConfigManager() override { return *mMidiConfigManager; }

    // Answers a completed RPN or NRPN with the parameter and value it sets;
    // rpnFormat is how the connected controller's values read (MidiRPN::Format).
    bool HandleRpnNrpn(uint32_t& id, float& value, const RpnMessage& message, int32_t rpnFormat);
    static bool IsAftertouchController(int32_t controller) { return controller == 128; }
    static bool IsPitchBendController(int32_t controller) { return controller == 129; }
    static bool IsReservedControllerPair(int32_t a, int32_t b) { return a == 16 && b == 130; }

    bool IsMidiAssignModeOn() const;
    // Writes "MIDI Assign" of slot 0, when it exists.
    void SetMidiAssignMode(bool on);
    uint32_t GetMidiLearnSelectedParamId() { return MIDICCAssignmentParamChanged(); }
    // The selection, -1 for none, also for an instrument without the
    // selection parameter (widgets ask while they paint).
    int32_t GetSelectedMidiLearnParamId();
    void SetMidiLearnSelectedParamId(uint32_t id, bool flag);
    void ClearMidiLearnSelection();
    // Set from the reserved parameter "MIDI Assign"; any thread.
    bool IsMidiLearnModeOn() const { return mMidiLearnMode.load(std::memory_order_acquire) != 0; }
    void SetMidiLearnModeFlag(bool on) { mMidiLearnMode.store(on ? 1 : 0, std::memory_order_release); }
    // The item of the reserved parameter "MIDI Channel".
    int32_t GetMidiChannelIndex() const { return mMidiChannelIndex; }
    void SetMidiChannelIndex(int32_t index) override { mMidiChannelIndex = index; }
    uint32_t GetMidiAssignParamId();
    // Throws std::out_of_range when the instrument lacks it.
    uint32_t GetAssignmentChangedParamId();
    std::string GetMidiLearnParamName(uint32_t id);
    void SetAssignmentIsRelative(int32_t controller, int32_t channel, bool relative, bool fallback);
    void SetAssignmentRange(int32_t controller, int32_t channel, bool fallback, float min, float max);
    // False when the controller has no entry (the configuration is still
    // marked modified).
    bool SetAssignmentOption(int32_t controller, int32_t channel, bool onlyIfChanged, bool fallback);
    uint32_t GetParamIdAssignedToController(int32_t controller, int32_t channel, bool fallback);
    bool SetMIDICCAssigned(uint32_t paramId, int32_t controller, int32_t channel, bool fallback,
                           bool notifyHost);
    // The widgets learn of the parameter's assignment through the record of
    // "ParamIdMidiAssignmentChanged" (controller -1: none); with notifyHost
    // the host hears that controller assignments changed.
    void PublishAssignmentChange(int32_t paramId, int32_t controller, int32_t channel, bool fallback,
                                 bool notifyHost);
    void LearnIncomingController(int32_t controller, int32_t channel);
    // Any thread (a host tells of its live input from its audio thread),
    // never waiting: keeps a controller the host heard live while learning,
    // for LearnLiveController. False when not learning or out of range.
    bool NoteLiveController(int32_t bus, int32_t channel, int32_t controller);
    // Learns the controller NoteLiveController kept, when the host maps it
    // to its controller parameter, as if that parameter had been written.
    // Whether one was kept.
    bool LearnLiveController();
    // A host that writes the controller parameters to the controller also
    // hands it every learned controller; another one (Ardour lists none of
    // them) hands them to the audio side alone, which then tells the
    // controller what they set.
    void NoteHostWritesControllers() { mHostWritesControllers = true; }
    bool HostWritesControllers() const { return mHostWritesControllers; }
    // The host's own values as its blocks played them (learned: a learned
    // controller's move there). Ardour plays each of its values through the
    // blocks at once but writes it to the controller only when it next reads
    // its controls (with no editor open, when it saves), long after a
    // learned controller may have moved the parameter on the audio side.
    void NoteHostValuePlayed(uint32_t paramId, float value, bool learned);
    // Whether a host write of value is that late copy: the host's last value
    // its blocks played of the parameter, before a learned controller's move.
    bool IsHostCopyFromBeforeLearnedMove(uint32_t paramId, float value) const;
    void NotifyMidiAssignmentsReset();
    void NotifyMidiAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel, bool fallback,
                                     float min, float max);
    // A click on a parameter: the macro assignment's destination, then the
    // learn selection (or, with unassign, its controllers forgotten).
    void SetLastSelectedParameterId(uint32_t id, bool unassign, bool setMode);
    // The parameter selected for learning; -1 for none. Throws
    // std::out_of_range when the instrument lacks the selection parameter.
    uint32_t MIDICCAssignmentParamChanged();
    // Points the MIDI output's control actions at the learned parameters
    // (cc -1: every control), after the configuration or an assignment
    // changed.
    void BindMidiOutputToAssignments(int32_t cc);

    // Told about MIDI assignment changes (not owned).
    class IMidiAssignmentListener
    {
    public:
        virtual ~IMidiAssignmentListener() = default;
        virtual void OnMidiAssignmentsReset() = 0;
        virtual void OnMidiAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel,
                                             bool fallback, float min, float max) = 0;
        virtual void OnMidiLearnSelectionChanged(uint32_t paramId, bool flag) = 0;
    };
    void AddMidiAssignmentListener(IMidiAssignmentListener* listener)
    {
        mMidiAssignmentListeners.push_back(listener);
    }

    // Loads the factory, user and controller MIDI-learn files and selects
    // the configuration of the controller; instrument is slot 0's and
    // fallbackPath the product's own MIDI preferences (may be empty).
    void LoadMidiLearnFiles(const std::string& controllerName, int32_t instrument,
                            const std::string& fallbackPath) override;
    // The user's pick of a controller: its configuration becomes current.
    void SelectConfigForController(const std::string& name);
    // Writes learned changes of the current configuration to the user's
    // MIDI-learn files, which the next start loads again; false (logged)
    // when they could not be written.
    bool StoreMidiLearnChanges();
    // Makes the state's MIDI-learn configuration current; bad text is
    // logged and leaves the current one.
    void RestoreStateMidiConfig(const std::string& text) override;

private:
    IGuiParamManager& mParams;
    ParamMappingMgr& mMapping;
    Links mLinks;
    std::unique_ptr<JuceBrenvikLib::MidiConfigManager> mMidiConfigManager;
    std::vector<IMidiAssignmentListener*> mMidiAssignmentListeners;
    // The hardware controller whose family remembers the learned
    // configuration.
    std::string mMidiLearnControllerName;
    std::atomic<uint8_t> mMidiLearnMode{0};
    // The last live controller heard while learning: a flag bit with the
    // bus, channel and controller packed in, or 0.
    std::atomic<uint32_t> mLiveController{0};
    bool mHostWritesControllers = false;
    struct HostPlayed
    {
        float mValue = 0.0f;
        bool mLearnedSince = false;
    };
    std::unordered_map<uint32_t, HostPlayed> mHostPlayed;
    int32_t mMidiChannelIndex = 0;
};

} // namespace Brenvik::WrapperLib
