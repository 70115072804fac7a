/*
 * Keeps the learned links between MIDI controllers and parameters, and carries out learning. A
 * click selects a parameter, which is held as a number in a reserved parameter of slot 0; the next
 * controller that arrives is assigned to it and the edit is stored. Assignments pass through the
 * manager class below, which calls back into the learn object so that widgets, listeners, the MIDI
 * output and the host follow. Live controllers come from another thread through one atomic word.
 * LoadMidiLearnFiles names the files and picks the controller's configuration, and later stores
 * rely on both.
 */
#include "wrapperlib/src/core/VST3/MidiLearn/MidiLearn.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Midi/MidiRPN.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/ResourcePaths.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Positions among the reserved internal parameters, not parameter ids. They are looked up for slot
// 0, and an instrument may lack them, so the lookups here give an optional that has to be tested.
constexpr int32_t kSelectedForMidiLearnIndex = 3;
constexpr int32_t kAssignmentChangedIndex = 4;
// Unlike the two above, this index goes through GetInternalParamId, not the reserved lookup, so it
// must not be passed to the reserved one.
constexpr int32_t kMapAssignModeOnIndex = 12;
// Lies above the packed bus, channel and controller, so a stored word is never 0, the value that
// means nothing was heard.
constexpr uint32_t kLiveHeard = 1u << 31;

// The MIDI-learn manager of a controller: the learn state lives in the
// controller's reserved parameters, and assignment changes reach the
// manager's listeners, then the learn's.
class ControllerMidiConfigManager : public JuceBrenvikLib::IMidiAssignmentManager
{
public:
    ControllerMidiConfigManager(MidiLearn& learn, IGuiParamManager& params) : mLearn(learn), mParams(params)
    {
    }

    void NotifyMidiAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, bool fallback, float min,
                                     float max) override
    {
        // The base goes first, so its listeners hear of the change before those of the learn
        // object. The MIDI output is then rebound for this cc alone; a cc of -1 rebinds every
        // control.
        MidiConfigManager::NotifyMidiAssignmentChanged(paramId, cc, channel, fallback, min, max);
        mLearn.NotifyMidiAssignmentChanged(paramId, cc, channel, fallback, min, max);
        mLearn.BindMidiOutputToAssignments(cc);
    }
    void NotifyMidiConfigChanged() override
    {
        MidiConfigManager::NotifyMidiConfigChanged();
        // Another configuration can move any assignment, so all controls of the output are
        // rebound, not one.
        mLearn.BindMidiOutputToAssignments(-1);
    }
    // Nothing goes on learning into a configuration that is gone.
    void DeleteMidiConfig(const JuceBrenvikLib::MidiConfigId& id) override
    {
        // Comes before the deletion, while the configuration still exists. The -1 becomes
        // kInvalidParamId, which clears the selection and tells the listeners.
        SetMidiLearnParamId(-1, /*fallback=*/false);
        MidiConfigManager::DeleteMidiConfig(id);
    }
    bool SetAssignmentEditable(bool value, int32_t cc, int32_t channel, bool fallback) override
    {
        // The configuration is marked before the result is known, so it counts as modified even
        // when the base returns false.
        SetConfigModified(fallback);
        return MidiConfigManager::SetAssignmentEditable(value, cc, channel, fallback);
    }
    // Every learned or unlearned controller, whoever asked (a controller
    // moved while learning, the assignment list, its row editors), reaches
    // the widgets through the published record and, when asked, the host.
    bool SetMIDICCAssigned(int32_t paramId, int32_t cc, int32_t channel, bool fallback,
                           bool notifyHost) override
    {
        SetConfigModified(fallback);
        if (!MidiConfigManager::SetMIDICCAssigned(paramId, cc, channel, fallback, notifyHost))
            return false;
        // Reached after the base has accepted the change, because PublishAssignmentChange reads
        // the new entry back from the configuration. Published earlier, the record would describe
        // the old state.
        mLearn.PublishAssignmentChange(paramId, cc, channel, fallback, notifyHost);
        return true;
    }
    void AssignMIDICC(int32_t paramId, int32_t cc, int32_t channel, bool fallback, bool nonExclusive,
                      bool notifyHost) override
    {
        MidiConfigManager::AssignMIDICC(paramId, cc, channel, fallback, nonExclusive, notifyHost);
        mLearn.PublishAssignmentChange(paramId, cc, channel, fallback, notifyHost);
    }
    bool RemoveMIDICCAssignment(int32_t cc, int32_t channel, bool fallback, bool notifyHost) override
    {
        // The parameter has to be read before the removal: afterwards the lookup no longer finds
        // it, and the entry pointer must not be used any more. With no entry the id stays -1.
        const JuceBrenvikLib::MidiCCAssignment* entry =
            GetCurrentMidiConfig(fallback).FindCCAssignment(cc, channel);
        const int32_t paramId = entry != nullptr ? entry->paramId : -1;
        if (!MidiConfigManager::RemoveMIDICCAssignment(cc, channel, fallback, notifyHost))
            return false;
        // A parameter still driven by another (non-exclusive) controller
        // shows that one.
        const auto left =
            GetCurrentMidiConfig(fallback).GetParamAssignments(paramId, /*onlyNonExclusive=*/false);
        // For example, if controllers 20 and 21 on channel 0 both drive a parameter and 20 is
        // removed, the record names 21 on channel 0. With nothing left it carries -1 and -1, which
        // widgets read as unassigned.
        const auto [stillCc, stillChannel] = left.empty() ? std::make_pair(-1, -1) : left.front();
        mLearn.PublishAssignmentChange(paramId, stillCc, stillChannel, fallback, notifyHost);
        return true;
    }
    bool StoreAssignmentEdits() override { return mLearn.StoreMidiLearnChanges(); }

    // Aftertouch and pitch bend follow the 128 controllers.
    bool IsAfterTouch(int32_t cc) const override { return cc == 128; }
    bool IsPitchBend(int32_t cc) const override { return cc == 129; }
    bool IsAssignmentLayoutLinked(int32_t nbChannels, int32_t nbControllersPerChannel) const override
    {
        return nbChannels == kNbChannels &&
               nbControllersPerChannel == static_cast<int32_t>(kControllersPerChannel);
    }
    bool IsMidiLearnActive() const override { return mLearn.IsMidiAssignModeOn(); }
    void SetMidiLearnActive(bool on) override { mLearn.SetMidiAssignMode(on); }
    int32_t GetMidiLearnParamId() override { return mLearn.GetSelectedMidiLearnParamId(); }
    void SetMidiLearnParamId(int32_t paramId, bool fallback) override
    {
        // The manager's interface is signed and uses negative numbers for none, while the learn
        // object uses the unsigned kInvalidParamId. This and AsId are the two directions of that
        // conversion.
        mLearn.SetMidiLearnSelectedParamId(paramId < 0 ? kInvalidParamId : static_cast<uint32_t>(paramId),
                                           fallback);
    }
    int32_t GetMidiLearnActiveParamId() override { return AsId(mLearn.GetMidiAssignParamId()); }
    int32_t GetMidiAssignmentChangedParamId() override
    {
        const uint32_t id =
            mParams.GetReservedInternalParamId(kAssignmentChangedIndex, 0).value_or(kInvalidParamId);
        return AsId(id);
    }
    std::string GetParamName(int32_t paramId) override
    {
        // A negative id would turn into a huge unsigned one, so it is answered with an empty name
        // before the descriptor lookup.
        return paramId < 0 ? std::string() : mLearn.GetMidiLearnParamName(static_cast<uint32_t>(paramId));
    }

private:
    static constexpr int32_t kNbChannels = 16;
    static int32_t AsId(uint32_t id) { return id == kInvalidParamId ? -1 : static_cast<int32_t>(id); }

    // The learn object owns this manager, so the reference stays good for the manager's whole
    // life. The parameter manager is not owned by either and has to outlive both.
    MidiLearn& mLearn;
    IGuiParamManager& mParams;
};

} // namespace

// The manager receives *this while the members declared after it are not yet built. Its
// constructor just keeps the references; a call back into the learn object from there would reach
// an unfinished object.
MidiLearn::MidiLearn(IGuiParamManager& params, ParamMappingMgr& mapping, Links links)
    : mParams(params), mMapping(mapping), mLinks(std::move(links)),
      mMidiConfigManager(std::make_unique<ControllerMidiConfigManager>(*this, params))
{
}

MidiLearn::~MidiLearn() = default;

bool MidiLearn::IsMidiAssignModeOn() const
{
    // Asks the parameter manager, whereas IsMidiLearnModeOn reads an atomic flag that any thread
    // may test. The message thread's learning steps use this one; NoteLiveController uses the
    // flag.
    return mParams.IsMidiLearnModeOn();
}

void MidiLearn::ClearMidiLearnSelection()
{
    SetMidiLearnSelectedParamId(kInvalidParamId, false);
}

// Looks up the parameter assigned to the message's number, channel and kind, then converts the
// value by that parameter's descriptor. The outputs may be used only when it returns true: id is
// already overwritten when the conversion fails, while value is not.
bool MidiLearn::HandleRpnNrpn(uint32_t& id, float& value, const RpnMessage& message, int32_t rpnFormat)
{
    const int32_t assigned =
        mMidiConfigManager->FindRpnAssignment(message.mNumber, message.mChannel, message.mIsNrpn);
    if (assigned == -1)
        return false;
    id = static_cast<uint32_t>(assigned);
    const std::optional<float> x =
        RpnValueToNormalized(mParams.GetParamDescriptorById(id), message.mValue, rpnFormat);
    if (!x)
        return false;
    BRENVIK_LOG("midi", kLogNotice, "midi ", message.mIsNrpn ? "NRPN " : "RPN ", message.mNumber, " val ",
                *x);
    value = *x;
    return true;
}

void MidiLearn::SetMidiAssignMode(bool on)
{
    if (const std::optional<uint32_t> id =
            mParams.GetReservedInternalParamId(InternalParamIds::kMidiAssign, 0))
        mParams.SetParamValueFromSource(ParamSource::kController, *id, ParamValue(on ? 1.0f : 0.0f));
}

// Stores the selection as a float, with -1 for none: id 12 is written as 12.0 and
// MIDICCAssignmentParamChanged turns it back into 12. An instrument without the selection
// parameter stores nothing, yet the listeners and the assignment list are still told.
void MidiLearn::SetMidiLearnSelectedParamId(uint32_t id, bool flag)
{
    if (const std::optional<uint32_t> selected =
            mParams.GetReservedInternalParamId(kSelectedForMidiLearnIndex, 0))
        mParams.SetParamValueFromSource(ParamSource::kController, *selected,
                                        ParamValue(id == kInvalidParamId ? -1.0f : static_cast<float>(id)));
    for (IMidiAssignmentListener* listener : mMidiAssignmentListeners)
        listener->OnMidiLearnSelectionChanged(id, flag);
    // The editor's assignment list shows the parameter being learned.
    if (auto* manager = dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(mMidiConfigManager.get()))
        manager->NotifyMidiLearnParamSelected(id == kInvalidParamId ? -1 : static_cast<int32_t>(id), flag);
}

uint32_t MidiLearn::MIDICCAssignmentParamChanged()
{
    const ParamValue& value =
        mParams.GetReservedInternalParamInterface(kSelectedForMidiLearnIndex, 0).GetValue();
    if (value.IsFloat())
    {
        const float number = value.GetFloat();
        // The exact comparison works because SetMidiLearnSelectedParamId writes precisely -1.0 for
        // no selection. The test must come before the cast, since converting a negative float to
        // an unsigned integer is undefined.
        return number == -1.0f ? kInvalidParamId : static_cast<uint32_t>(number);
    }
    if (value.GetDataSize() == sizeof(float))
    {
        // Both reads log the data value.
        value.GetFloat();
        value.GetFloat();
        return 0;
    }
    LogMidiLearnSelectionSize();
    return kInvalidParamId;
}

int32_t MidiLearn::GetSelectedMidiLearnParamId()
{
    // Widgets ask while they paint: an instrument without the selection
    // parameter simply has nothing selected.
    if (!mParams.GetReservedInternalParamId(kSelectedForMidiLearnIndex, 0))
        return -1;
    return static_cast<int32_t>(MIDICCAssignmentParamChanged());
}

uint32_t MidiLearn::GetMidiAssignParamId()
{
    // A missing parameter gives kInvalidParamId here, while GetAssignmentChangedParamId throws, so
    // callers of that one need an instrument that has the parameter.
    return mParams.GetReservedInternalParamId(InternalParamIds::kMidiAssign, 0).value_or(kInvalidParamId);
}

uint32_t MidiLearn::GetAssignmentChangedParamId()
{
    const std::optional<uint32_t> id = mParams.GetReservedInternalParamId(kAssignmentChangedIndex, 0);
    if (!id)
        throw std::out_of_range(
            "ParamInterface for reserved internal ParamIdMidiAssignmentChanged not found");
    return *id;
}

std::string MidiLearn::GetMidiLearnParamName(uint32_t id)
{
    return mParams.GetParamDescriptorById(id).mName;
}

void MidiLearn::SetAssignmentIsRelative(int32_t controller, int32_t channel, bool relative, bool fallback)
{
    mMidiConfigManager->SetConfigModified(fallback);
    mMidiConfigManager->SetAssignmentIsRelative(relative, controller, channel, fallback);
}

bool MidiLearn::SetAssignmentOption(int32_t controller, int32_t channel, bool onlyIfChanged, bool fallback)
{
    mMidiConfigManager->SetConfigModified(fallback);
    return mMidiConfigManager->SetAssignmentOption(onlyIfChanged, controller, channel, fallback);
}

void MidiLearn::SetAssignmentRange(int32_t controller, int32_t channel, bool fallback, float min, float max)
{
    mMidiConfigManager->SetConfigModified(fallback);
    mMidiConfigManager->GetCurrentMidiConfig(fallback).SetAssignmentRange(controller, channel, min, max);
    mMidiConfigManager->SetConfigModified(fallback);
    // The parameter is looked up because listeners are told by parameter, and the caller knows
    // just the controller and channel. This method publishes no record and does not tell the host:
    // the range changes, not which parameter the controller drives.
    const auto paramId = static_cast<int32_t>(GetParamIdAssignedToController(controller, channel, fallback));
    for (IMidiAssignmentListener* listener : mMidiAssignmentListeners)
        listener->OnMidiAssignmentChanged(paramId, controller, channel, fallback, min, max);
}

uint32_t MidiLearn::GetParamIdAssignedToController(int32_t controller, int32_t channel, bool fallback)
{
    const JuceBrenvikLib::MidiCCAssignment* entry =
        mMidiConfigManager->GetCurrentMidiConfig(fallback).FindCCAssignment(controller, channel);
    return entry != nullptr ? static_cast<uint32_t>(entry->paramId) : kInvalidParamId;
}

bool MidiLearn::SetMIDICCAssigned(uint32_t paramId, int32_t controller, int32_t channel, bool fallback,
                                  bool notifyHost)
{
    // Goes through the manager and not straight to the configuration, so that its override marks
    // the configuration modified and publishes the change.
    return mMidiConfigManager->SetMIDICCAssigned(static_cast<int32_t>(paramId), controller, channel, fallback,
                                                 notifyHost);
}

// Builds a record of the assignment as it now stands and writes it as raw data into a reserved
// parameter that widgets watch. With controller -1 the record keeps the passed parameter and its
// default fields, meaning unassigned.
void MidiLearn::PublishAssignmentChange(int32_t paramId, int32_t controller, int32_t channel, bool fallback,
                                        bool notifyHost)
{
    JuceBrenvikLib::MidiAssignmentChangedRecord record;
    record.mParameter = paramId;
    record.mConfiguration = fallback ? 1 : 0;
    if (controller != -1)
    {
        const JuceBrenvikLib::MidiCCAssignment* entry =
            mMidiConfigManager->GetCurrentMidiConfig(fallback).FindCCAssignment(controller, channel);
        // The configuration has the last word: the record takes the parameter of the entry found,
        // not the one passed in, and -1 when the pair has no entry.
        record.mParameter = entry != nullptr ? entry->paramId : -1;
        record.mController = controller;
        record.mChannel = channel;
        // Entries hold the range in MIDI steps and the record holds fractions: a range of 0 to 127
        // becomes 0.0 to 1.0, and a minimum of 64 becomes about 0.504. Without an entry the full
        // range is given.
        record.mMinimum = entry != nullptr ? static_cast<float>(entry->min) / 127.0f : 0.0f;
        record.mMaximum = entry != nullptr ? static_cast<float>(entry->max) / 127.0f : 1.0f;
        record.mRelative = entry != nullptr && entry->isRelative == 1 ? 1 : 0;
    }
    if (const std::optional<uint32_t> changed =
            mParams.GetReservedInternalParamId(kAssignmentChangedIndex, 0))
    {
        ParamValue value;
        value.SetData(&record, sizeof(record));
        mParams.SetParamValueFromSource(ParamSource::kController, *changed, value);
    }

    // Comes last, so the record is already written when the host is told. It does not depend on
    // the reserved parameter: an instrument without it still has its host informed.
    if (notifyHost)
        mLinks.host.TellHostAssignmentsChanged();
}

// Assigns a moved controller to the selected parameter, takes it from the parameter that had it
// before, and saves the result. It does nothing outside assign mode or without a selection.
void MidiLearn::LearnIncomingController(int32_t controller, int32_t channel)
{
    // An instrument without the selection parameter learns nothing.
    if (!IsMidiAssignModeOn() || !mParams.HasReservedInternalParam(kSelectedForMidiLearnIndex, 0))
        return;
    const uint32_t selected = MIDICCAssignmentParamChanged();
    if (selected == kInvalidParamId)
        return;
    const auto pairs = mMidiConfigManager->GetCurrentMidiConfig(false).GetParamAssignments(
        static_cast<int32_t>(selected), false);
    // A controller sends many values during one move. Once the pair is the parameter's sole
    // assignment, the rest of the move ends here and does not assign again or write the files
    // again.
    if (pairs.size() == 1 && pairs[0] == std::make_pair(controller, channel))
        return;
    const uint32_t owner = GetParamIdAssignedToController(controller, channel, false);
    // The previous owner gives up its assignment first, so one controller does not end up driving
    // two parameters. The host is not told yet; the assignment that follows tells it once for both
    // changes.
    if (owner != kInvalidParamId && owner != selected)
        SetMIDICCAssigned(owner, -1, -1, false, false);
    if (SetMIDICCAssigned(selected, controller, channel, false, true))
        StoreMidiLearnChanges();
}

// Keeps one controller in a single atomic word, so the caller never waits and a later controller
// replaces one not yet taken. Each field must fit its eight bits; the range checks see to that for
// bus and channel. Bank select controllers are refused and so cannot be learned this way.
bool MidiLearn::NoteLiveController(int32_t bus, int32_t channel, int32_t controller)
{
    if (!IsMidiLearnModeOn() || bus < 0 || bus > 0xFF || channel < 0 || channel > 15 || controller < 0 ||
        controller >= static_cast<int32_t>(kControllersPerChannel) || controller == kBankSelectMsb ||
        controller == kBankSelectLsb)
        return false;
    // Bus 1, channel 2 and controller 74 are stored as 0x8001024A: the flag, then 01, 02 and 4A.
    mLiveController.store(kLiveHeard | static_cast<uint32_t>(bus) << 16 |
                              static_cast<uint32_t>(channel) << 8 | static_cast<uint32_t>(controller),
                          std::memory_order_release);
    return true;
}

bool MidiLearn::LearnLiveController()
{
    // Taking the word and emptying it is one atomic step, so a controller is learned at most once
    // and one stored just afterwards waits for the next call.
    const uint32_t heard = mLiveController.exchange(0, std::memory_order_acq_rel);
    if (heard == 0)
        return false;
    const auto bus = static_cast<int32_t>((heard >> 16) & 0xFF);
    const auto channel = static_cast<int32_t>((heard >> 8) & 0xFF);
    const auto controller = static_cast<int32_t>(heard & 0xFF);
    // A controller that the host sends elsewhere is dropped here, but the method still returns
    // true, since one had been kept.
    if (mLinks.host.MapsToControllerParam(bus, channel, controller))
        LearnIncomingController(controller, channel);
    return true;
}

void MidiLearn::NoteHostValuePlayed(uint32_t paramId, float value, bool learned)
{
    if (!learned)
    {
        // A fresh host value replaces the old one and clears the learned mark, so earlier learned
        // moves no longer count against it.
        mHostPlayed[paramId] = {value, false};
        return;
    }
    // A learned move marks an existing entry and adds none: if the host never played the
    // parameter, there is no older value that could come back late.
    if (const auto played = mHostPlayed.find(paramId); played != mHostPlayed.end())
        played->second.mLearnedSince = true;
}

bool MidiLearn::IsHostCopyFromBeforeLearnedMove(uint32_t paramId, float value) const
{
    // A host that writes the controllers hands the controller every learned
    // move itself: its writes are its own.
    if (mHostWritesControllers)
        return false;
    const auto played = mHostPlayed.find(paramId);
    // Suppose the host played 0.4 and a learned controller then moved the parameter. A host write
    // of exactly 0.4 is taken as the late copy, while 0.5 counts as a new value. Once the host
    // plays another value, the mark is gone and its writes pass again.
    return played != mHostPlayed.end() && played->second.mLearnedSince && played->second.mValue == value;
}

void MidiLearn::BindMidiOutputToAssignments(int32_t cc)
{
    auto* manager = dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(mMidiConfigManager.get());
    OutputMidiManager* output = mLinks.host.FindOutputMidiManager();
    if (output == nullptr || manager == nullptr)
        return;
    // A removed assignment (cc -1) may have freed any control.
    output->BindAssignedParams(*manager, cc < 0 ? -1 : cc);
}

void MidiLearn::NotifyMidiAssignmentsReset()
{
    for (IMidiAssignmentListener* listener : mMidiAssignmentListeners)
        listener->OnMidiAssignmentsReset();
}

void MidiLearn::NotifyMidiAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel,
                                            bool fallback, float min, float max)
{
    for (IMidiAssignmentListener* listener : mMidiAssignmentListeners)
        listener->OnMidiAssignmentChanged(paramId, controller, channel, fallback, min, max);
}

// Handles a click in stages: the MIDI assign control itself, then the macro assignment if its mode
// is on, then MIDI learning. One click can serve both of the last two, as the macro stage does not
// return after assigning.
void MidiLearn::SetLastSelectedParameterId(uint32_t id, bool unassign, bool setMode)
{
    // Clicking the assign control while the mode is on clears the selection and must not select
    // the control itself for learning.
    if (id == GetMidiAssignParamId() && IsMidiAssignModeOn())
    {
        ClearMidiLearnSelection();
        // The keyboard shows the values again that learning may have let
        // its displays and lights lose.
        if (OutputMidiManager* output = mLinks.host.FindOutputMidiManager())
            output->SendCurrentValues();
        return;
    }
    const ParamDescriptor& descriptor = mParams.GetParamDescriptorById(id);
    if (mMapping.AssignMode().IsAssignModeOn())
    {
        const std::optional<uint32_t> assignMode = mParams.GetInternalParamId(kMapAssignModeOnIndex, 0);
        // The switch of the macro assign mode is no destination for a mapping, so a click on it
        // ends here.
        if (assignMode && *assignMode == id)
            return;
        // Destinations have to be automatable parameters of the instrument, not internal ones,
        // with at most one mapping. Other parameters skip this stage but can still be selected for
        // learning below.
        if (!IsInternalParamId(id) && (descriptor.mVstFlags & kVstCanAutomate) != 0 &&
            descriptor.mMappingCount <= 1)
        {
            // A single-mapping source that drives no macro takes the
            // parameter as its destination; otherwise the edited macro does.
            const int32_t target = mMapping.AssignMode().GetAssignTargetParamId();
            const auto source = static_cast<uint32_t>(target);
            if (target != -1 && mMapping.IsSource(source) &&
                mParams.GetParamDescriptorById(source).mMappingCount <= 1 &&
                !mMapping.MappedTargetIsMacro(source))
            {
                mMapping.AssignParamToAssignTarget(id);
                // A single-mapping source is finished after one destination, so the mode ends. The
                // macro branch leaves the mode on, so further clicks can add destinations.
                mMapping.AssignMode().SetAssignModeParam(false);
            }
            else
            {
                mMapping.AssignParamToEditedMacro(id);
            }
        }
    }
    if (!descriptor.HasStorageFlag(kMidiAssignable))
        return;
    if (IsInternalParamId(id))
    {
        BRENVIK_LOG(
            "midi", kLogError,
            "SetLastSelectedParameterId::Framework does not allow to perform MIDI assignment on a internal "
            "parameter ",
            descriptor.mName);
        return;
    }
    // Writes the mode just when it differs from the wanted one. A learn click with the mode off
    // compares false with true and switches it on; with the mode already on, nothing is written.
    if (setMode && IsMidiAssignModeOn() != !unassign)
        SetMidiAssignMode(!unassign);
    // The mode is read again because SetMidiAssignMode does nothing on an instrument without the
    // parameter, and then no selection may be made.
    if (!IsMidiAssignModeOn())
        return;
    if (unassign)
    {
        if (SetMIDICCAssigned(id, -1, -1, false, true))
            StoreMidiLearnChanges();
    }
    else
        SetMidiLearnSelectedParamId(id, false);
}

void MidiLearn::LoadMidiLearnFiles(const std::string& controllerName, int32_t instrumentId,
                                   const std::string& fallbackPath)
{
    JuceBrenvikLib::MidiConfigManager& manager = GetMidiConfigManager();
    Resources& resources = *CSingleton<Resources>::GetInstance();
    // The user's copies live with the product's configuration: the bundle
    // may be read-only.
    const std::string userFolder = Preferences::GetUserFolder(resources.GetProductName());
    const std::filesystem::path temporary =
        std::filesystem::path(!userFolder.empty() ? userFolder
                                                  : GetParentFolder(resources.GetResourcesFolder())) /
        "tmp";
    const std::string factory =
        (std::filesystem::path(resources.GetResourcesFolder()) / "plugin.prefmidi.xml").string();
    const std::string controllers = (temporary / "controllers.prefmidi.xml").string();
    // The file names have to be set before LoadAllMIDIConfigs reads them, and
    // StoreMidiLearnChanges later writes through the same manager.
    manager.SetMidiConfigFiles(factory, (temporary / "plugin.prefmidi.xml").string(), controllers);
    // Without the maker's shared folder there is no shared controller file
    // to read: nothing to say.
    std::string noSharedFolder;
    manager.SetSharedControllerFile(ResourcePaths::GetProductControllerFile(noSharedFolder));

    manager.LoadAllMIDIConfigs(true);
    manager.SetCurrentOverridesFallback(true);
    const auto instrument = static_cast<uint32_t>(instrumentId);
    // Files name parameters while assignments hold ids. The lookup finds the name among the
    // instrument's descriptors and builds an id for slot 0; an unknown name gives -1.
    const JuceBrenvikLib::ParamIdLookup lookup = [instrument](const std::string& name)
    {
        const std::optional<uint32_t> id = ParameterDescriptors::FindParamIdByName(instrument, name);
        return id ? static_cast<int32_t>(MakeParamId(0, *id)) : -1;
    };
    if (!fallbackPath.empty())
        manager.LoadFallbackMIDIConfigs(fallbackPath, lookup, false);
    std::error_code ignored;
    // The error code overload keeps an unreadable path from throwing; such a file counts as absent
    // and is skipped.
    if (std::filesystem::exists(controllers, ignored))
        manager.LoadFallbackMIDIConfigs(controllers, lookup, true);
    // The chosen controller's own configuration is the fallback from the
    // start, as when the user picks it: its learned RPNs and NRPNs reach it.
    SelectConfigForController(controllerName);
}

void MidiLearn::SelectConfigForController(const std::string& name)
{
    // Remembered because StoreMidiLearnChanges derives the controller family from it. A store
    // before any selection would work with an empty name.
    mMidiLearnControllerName = name;
    mMidiConfigManager->SetCurrentFallbackMidiConfigName(name.c_str(), name.size());
    mMidiConfigManager->SelectConfigForController(name);
}

bool MidiLearn::StoreMidiLearnChanges()
{
    JuceBrenvikLib::MidiConfigManager& manager = GetMidiConfigManager();
    // The controller's family and the user file both remember the learned
    // configuration, so the next start selects it again.
    if (manager.StoreEditsInFiles(
            JuceBrenvikLib::MidiConfigManager::GetMidiControllerFamily(mMidiLearnControllerName)))
        return true;
    BRENVIK_LOG("midi", kLogError, "MIDI-learn changes not saved to ", manager.GetUserMidiConfigFile());
    return false;
}

void MidiLearn::RestoreStateMidiConfig(const std::string& text)
{
    // The text is either XML or a bare configuration name, told apart by the presence of a '<'.
    BRENVIK_LOG("state", kLogInfo, "MIDI configuration saved in state ", text.size(), " bytes");
    // A state of an older version holds only the configuration's name.
    if (text.find('<') == std::string::npos)
    {
        // A name that is not among the loaded configurations is passed over without a log entry,
        // and the current configuration stays.
        if (GetMidiConfigManager().HasMidiConfig({text, false}))
        {
            GetMidiConfigManager().SetCurrentMidiConfigName({text, false});
            // Setting the name is followed by an explicit notification, which tells the listeners
            // and rebinds the MIDI output to the assignments of the restored configuration.
            GetMidiConfigManager().NotifyMidiConfigChanged();
        }
        return;
    }
    if (!GetMidiConfigManager().SetCurrentMIDIConfigFromXml(text))
        BRENVIK_LOG("state", kLogError, "MIDI configuration of the state not read; the current one stays");
}

} // namespace Brenvik::WrapperLib
