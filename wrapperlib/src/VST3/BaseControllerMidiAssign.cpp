/*
 * Links MIDI controllers to parameters: it answers the host's queries about assignments, runs the
 * learn mode and records what was learned. The learn state is held in reserved internal
 * parameters, among them the selected id and the last assignment change. A click passes from
 * OnParamClicked through SetLastSelectedParameterId to SetMidiLearnSelectedParamId.
 * LearnIncomingController then binds an arriving controller to that selection through
 * SetMIDICCAssigned, which changes the configuration, publishes a record of the change and can
 * make the host ask getMidiControllerAssignment again.
 */
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/Midi/OutputHWManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kSelectedForMidiLearnIndex = 3;
constexpr int32_t kAssignmentChangedIndex = 4;
// Looked up with GetInternalParamId, whereas the two indices above belong to the reserved
// parameters.
constexpr int32_t kMapAssignModeOnIndex = 12;
// The controller number under which slide entries stand in the MPE table, whichever controller the
// settings name for slide.
constexpr int32_t kMpeSlideKey = 74;

// Instruments whose own MIDI learn keeps learned controllers from the host.
bool KeepsLearnedControllers(int32_t instrument)
{
    return instrument == 1 || instrument == 50 || instrument == 60;
}

// The MIDI-learn manager of a controller: the learn state lives in the
// controller's reserved parameters, and assignment changes reach the
// manager's listeners, then the controller's.
class ControllerMidiConfigManager : public JuceBrenvikLib::IMidiAssignmentManager
{
public:
    explicit ControllerMidiConfigManager(BaseController& controller) : mController(controller) {}

    void NotifyMidiAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, bool fallback, float min,
                                     float max) override
    {
        MidiConfigManager::NotifyMidiAssignmentChanged(paramId, cc, channel, fallback, min, max);
        mController.NotifyMidiAssignmentChanged(paramId, cc, channel, fallback, min, max);
        mController.BindMidiOutputToAssignments(cc);
    }
    void NotifyMidiConfigChanged() override
    {
        MidiConfigManager::NotifyMidiConfigChanged();
        // A changed configuration can affect any control, so -1 asks for all of them to be bound
        // again.
        mController.BindMidiOutputToAssignments(-1);
    }

    // Aftertouch and pitch bend follow the 128 controllers.
    bool IsAfterTouch(int32_t cc) const override { return cc == 128; }
    bool IsPitchBend(int32_t cc) const override { return cc == 129; }
    // True only for the layout by which getMidiControllerAssignment computes proxy ids: 16
    // channels with kControllersPerChannel entries each.
    bool IsAssignmentLayoutLinked(int32_t nbChannels, int32_t nbControllersPerChannel) const override
    {
        return nbChannels == kNbChannels &&
               nbControllersPerChannel == static_cast<int32_t>(kControllersPerChannel);
    }
    bool IsMidiLearnActive() const override { return mController.IsMidiAssignModeOn(); }
    void SetMidiLearnActive(bool on) override { mController.SetMidiAssignMode(on); }
    int32_t GetMidiLearnParamId() override { return mController.GetSelectedMidiLearnParamId(); }
    void SetMidiLearnParamId(int32_t paramId, bool fallback) override
    {
        mController.SetMidiLearnSelectedParamId(
            paramId < 0 ? kInvalidParamId : static_cast<uint32_t>(paramId), fallback);
    }
    int32_t GetMidiLearnActiveParamId() override { return AsId(mController.GetMidiAssignParamId()); }
    int32_t GetMidiAssignmentChangedParamId() override
    {
        // An instrument without this parameter gives -1 here, whereas the controller's own
        // GetAssignmentChangedParamId throws.
        const uint32_t id =
            mController.GetReservedInternalParamId(kAssignmentChangedIndex, 0).value_or(kInvalidParamId);
        return AsId(id);
    }
    std::string GetParamName(int32_t paramId) override
    {
        return paramId < 0 ? std::string()
                           : mController.GetMidiLearnParamName(static_cast<uint32_t>(paramId));
    }

private:
    static constexpr int32_t kNbChannels = 16;
    // The manager works with signed ids and -1 for none, the controller with unsigned ids and
    // kInvalidParamId. This covers one direction; SetMidiLearnParamId covers the other and takes
    // any negative id as none.
    static int32_t AsId(uint32_t id) { return id == kInvalidParamId ? -1 : static_cast<int32_t>(id); }

    // Not owned: the controller has to outlive this manager, which CreateMidiConfigManager builds
    // around it.
    BaseController& mController;
};

} // namespace

std::unique_ptr<JuceBrenvikLib::MidiConfigManager> BaseController::CreateMidiConfigManager()
{
    return std::make_unique<ControllerMidiConfigManager>(*this);
}

// Each macro returns at once on a match, having added a reference that the caller must release.
// Ids that match none of them go on to the base class.
Steinberg::tresult PLUGIN_API BaseController::queryInterface(const Steinberg::TUID iid, void** obj)
{
    // Without this answer a host never asks for controller assignments.
    QUERY_INTERFACE(iid, obj, Steinberg::Vst::IMidiMapping::iid, Steinberg::Vst::IMidiMapping)
    QUERY_INTERFACE(iid, obj, kUserPresetFilesIid, IUserPresetFiles)
    QUERY_INTERFACE(iid, obj, kNksMetadataPluginIid, INKSMetadataPlugin)
    QUERY_INTERFACE(iid, obj, kNks1PluginIid, INKS1Plugin)
    QUERY_INTERFACE(iid, obj, kStandaloneHostListenerIid, IStandaloneHostListener)
    return SingleComponentEffect::queryInterface(iid, obj);
}

// Looks for a parameter in up to three places, and the first match wins: on bus 0 the MPE table if
// MPE is enabled, then a fixed parameter of the instrument, and last the proxy parameter computed
// from channel and controller. kResultFalse tells the host that there is no mapping, and id must
// then be ignored, since it may already have been written.
Steinberg::tresult PLUGIN_API BaseController::getMidiControllerAssignment(
    Steinberg::int32 busIndex, Steinberg::int16 channel, Steinberg::Vst::CtrlNumber controller,
    Steinberg::Vst::ParamID& id)
{
    const MpeSettings& mpe = mMpeSettings;
    const int32_t globalChannel = GetGlobalInputMidiChannel();
    if (channel < 0 || channel > 15)
        return Steinberg::kResultFalse;
    // The global channel counts from 1 and the host's from 0, so a setting of 5 lets only channel
    // 4 pass. A setting outside 1 to 16 filters nothing. MPE switches the filter off because it
    // spreads notes over several channels.
    if (!mpe.mEnabled && globalChannel >= 1 && globalChannel <= 16 && channel != globalChannel - 1)
        return Steinberg::kResultFalse;

    const auto instrument = static_cast<uint32_t>(mSlots[0].mInstrumentId);
    if (busIndex == 0)
    {
        const ParameterDescriptors* descriptors = ParameterDescriptors::FindDescriptors(instrument);
        if (mpe.mEnabled)
        {
            const int32_t master = mpe.mGlobalChannel;
            const int32_t notes = mpe.mNoteChannelCount;
            // Refuses channels outside the MPE zone. With 4 note channels, a master of 15 lets
            // channels 11 to 15 pass and a master of 0 lets 0 to 4 pass.
            if ((master == 15 && channel < 15 - notes) || (master == 0 && channel > notes))
                return Steinberg::kResultFalse;
            if (descriptors != nullptr &&
                (controller == 128 || controller == 129 || controller == mpe.mSlideCC))
            {
                // The table is keyed independently of the user's settings: the master channel
                // becomes -1 and the slide controller becomes 74. With master 0 and slide on
                // controller 20, channel 3 and controller 20 look up the pair 3 and 74. Without an
                // entry the search goes on with the fixed parameters.
                const int32_t keyChannel = channel == master ? -1 : channel;
                const int32_t keyController = controller == mpe.mSlideCC ? kMpeSlideKey : controller;
                const auto& table = descriptors->GetMpeParams();
                const auto found = table.find({keyChannel, keyController});
                if (found != table.end())
                {
                    id = static_cast<Steinberg::Vst::ParamID>(found->second);
                    return Steinberg::kResultOk;
                }
            }
        }
        if (const std::optional<uint32_t> fixed = ParameterDescriptors::FindMidiControllerParam(
                instrument, controller, static_cast<uint32_t>(channel)))
        {
            id = *fixed;
            return Steinberg::kResultOk;
        }
    }
    // Controllers 128 and 129 are aftertouch and pitch bend. Higher numbers, such as the one for
    // program change, have no proxy.
    if (controller < 0 || controller > 129)
        return Steinberg::kResultFalse;
    const uint32_t first = ParameterDescriptors::GetFirstMIDICCHelperVstIndex(instrument);
    // Without proxy parameters there is nothing to map the controller to.
    if (first == ParameterDescriptors::kUnsetMidiHelper)
        return Steinberg::kResultFalse;
    // Proxies lie in one block per channel: channel 2 and controller 7 give first + 2 *
    // kControllersPerChannel + 7.
    id = first + static_cast<uint32_t>(channel) * kControllersPerChannel + static_cast<uint32_t>(controller);
    BRENVIK_LOG_AT("midi", kLogDebug, "get midi assignment : cc ", controller, ", chan ", channel, ", tag ",
                   id);

    // For these instruments the proxy is withheld when the controller is learned to a slot 0
    // parameter that is saved in presets but not mappable. While assign mode is on the check is
    // skipped and the host gets the proxy.
    if (KeepsLearnedControllers(mSlots[0].mInstrumentId) && mPresetManager != nullptr &&
        !IsMidiAssignModeOn())
    {
        const JuceBrenvikLib::MidiAssignmentInfo assignment =
            mMidiConfigManager->GetAssignment(controller, channel, true);
        const auto target = static_cast<uint32_t>(assignment.paramId);
        // The test against -1 must come before target is used, because the cast turns -1 into a
        // huge id.
        if (assignment.found && assignment.paramId != -1 && GetSlotOfParamId(target) == 0)
        {
            const ParamDescriptor& descriptor = GetParamDescriptorById(target);
            if (!descriptor.HasMappingRole(MappingRole::kMappable) &&
                descriptor.HasStorageFlag(kSavedInPreset))
                return Steinberg::kResultFalse;
        }
    }
    return Steinberg::kResultOk;
}

// Returns true only if the message has an assignment and its value can be converted. When the
// conversion fails id is already overwritten, so callers may use id and value only after true.
bool BaseController::HandleRpnNrpn(uint32_t& id, float& value, const RpnMessage& message)
{
    const int32_t assigned =
        mMidiConfigManager->FindRpnAssignment(message.mNumber, message.mChannel, message.mIsNrpn);
    if (assigned == -1)
        return false;
    id = static_cast<uint32_t>(assigned);
    const std::optional<float> x =
        RpnValueToNormalized(GetParamDescriptorById(id), message.mValue, GetRpnFormat());
    if (!x)
        return false;
    BRENVIK_LOG("midi", kLogNotice, "midi ", message.mIsNrpn ? "NRPN " : "RPN ", message.mNumber, " val ",
                *x);
    value = *x;
    return true;
}

int32_t BaseController::GetRpnFormat() const
{
    return mOutputMidiManager != nullptr ? mOutputMidiManager->GetRpnFormat() : MidiRPN::kUnsigned;
}

// The mode itself is a parameter value, 1 for on and 0 for off. An instrument without that
// parameter ignores the call.
void BaseController::SetMidiAssignMode(bool on)
{
    if (const std::optional<uint32_t> id = GetReservedInternalParamId(InternalParamIds::kMidiAssign, 0))
        SetParamValueFromSource(ParamSource::kController, *id, ParamValue(on ? 1.0f : 0.0f));
}

// The id is stored as a float, with -1 for no selection, which is the form
// MIDICCAssignmentParamChanged reads back. A float holds whole numbers exactly only up to
// 16777216, so ids have to stay within that range. Listeners are told even if the instrument has
// no selection parameter.
void BaseController::SetMidiLearnSelectedParamId(uint32_t id, bool flag)
{
    if (const std::optional<uint32_t> selected = GetReservedInternalParamId(kSelectedForMidiLearnIndex, 0))
        SetParamValueFromSource(ParamSource::kController, *selected,
                                ParamValue(id == kInvalidParamId ? -1.0f : static_cast<float>(id)));
    for (IMidiAssignmentListener* listener : mMidiAssignmentListeners)
        listener->OnMidiLearnSelectionChanged(id, flag);
    // The editor's assignment list shows the parameter being learned.
    if (auto* manager = dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(mMidiConfigManager.get()))
        manager->NotifyMidiLearnParamSelected(id == kInvalidParamId ? -1 : static_cast<int32_t>(id), flag);
}

// Reads the current selection and changes nothing: a stored 12.0 gives id 12 and -1.0 gives
// kInvalidParamId. The callers here first make sure that the instrument has the selection
// parameter.
uint32_t BaseController::MIDICCAssignmentParamChanged()
{
    const ParamValue& value = GetReservedInternalParamInterface(kSelectedForMidiLearnIndex, 0).GetValue();
    if (value.IsFloat())
    {
        const float number = value.GetFloat();
        return number == -1.0f ? kInvalidParamId : static_cast<uint32_t>(number);
    }
    if (value.GetDataSize() == sizeof(float))
    {
        // Both reads log the data value.
        value.GetFloat();
        value.GetFloat();
        return 0;
    }
    BRENVIK_LOG("midi", kLogDebug,
                "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
    return kInvalidParamId;
}

int32_t BaseController::GetSelectedMidiLearnParamId()
{
    // Widgets ask while they paint: an instrument without the selection
    // parameter simply has nothing selected.
    if (!GetReservedInternalParamId(kSelectedForMidiLearnIndex, 0))
        return -1;
    return static_cast<int32_t>(MIDICCAssignmentParamChanged());
}

void BaseController::OnParamClicked(uint32_t targetId, bool unassign, bool setMode, void* /*widget*/)
{
    SetLastSelectedParameterId(targetId, unassign, setMode);
}

uint32_t BaseController::GetMidiAssignParamId()
{
    return GetReservedInternalParamId(InternalParamIds::kMidiAssign, 0).value_or(kInvalidParamId);
}

uint32_t BaseController::GetAssignmentChangedParamId()
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(kAssignmentChangedIndex, 0);
    if (!id)
        throw std::out_of_range(
            "ParamInterface for reserved internal ParamIdMidiAssignmentChanged not found");
    return *id;
}

std::string BaseController::GetMidiLearnParamName(uint32_t id)
{
    return GetParamDescriptorById(id).mName;
}

void BaseController::SetAssignmentIsRelative(int32_t controller, int32_t channel, bool relative,
                                             bool fallback)
{
    mMidiConfigManager->SetConfigModified(fallback);
    mMidiConfigManager->SetAssignmentIsRelative(relative, controller, channel, fallback);
}

void BaseController::SetAssignmentRange(int32_t controller, int32_t channel, bool fallback, float min,
                                        float max)
{
    mMidiConfigManager->SetConfigModified(fallback);
    mMidiConfigManager->GetCurrentMidiConfig(fallback).SetAssignmentRange(controller, channel, min, max);
    mMidiConfigManager->SetConfigModified(fallback);
    // Callers name an assignment by controller and channel, but listeners are told the parameter,
    // so it is looked up here. They receive the range as it was passed in.
    const auto paramId = static_cast<int32_t>(GetParamIdAssignedToController(controller, channel, fallback));
    for (IMidiAssignmentListener* listener : mMidiAssignmentListeners)
        listener->OnMidiAssignmentChanged(paramId, controller, channel, fallback, min, max);
}

uint32_t BaseController::GetParamIdAssignedToController(int32_t controller, int32_t channel, bool fallback)
{
    const JuceBrenvikLib::MidiCCAssignment* entry =
        mMidiConfigManager->GetCurrentMidiConfig(fallback).FindCCAssignment(controller, channel);
    return entry != nullptr ? static_cast<uint32_t>(entry->paramId) : kInvalidParamId;
}

// A controller of -1 removes the parameter's assignment. If the configuration refuses the change,
// the method returns false before anything is published or the host is told.
bool BaseController::SetMIDICCAssigned(uint32_t paramId, int32_t controller, int32_t channel, bool fallback,
                                       bool notifyHost)
{
    mMidiConfigManager->SetConfigModified(fallback);
    if (!mMidiConfigManager->SetMIDICCAssigned(static_cast<int32_t>(paramId), controller, channel, fallback,
                                               true))
        return false;

    JuceBrenvikLib::MidiAssignmentChangedRecord record;
    record.mParameter = static_cast<int32_t>(paramId);
    record.mConfiguration = fallback ? 1 : 0;
    if (controller != -1)
    {
        // The record is filled from the stored entry and not from the arguments, so it reports
        // what the configuration now holds. For a removal only the parameter and the configuration
        // are set, and the other fields keep their defaults.
        const JuceBrenvikLib::MidiCCAssignment* entry =
            mMidiConfigManager->GetCurrentMidiConfig(fallback).FindCCAssignment(controller, channel);
        record.mParameter = entry != nullptr ? entry->paramId : -1;
        record.mController = controller;
        record.mChannel = channel;
        // Stored limits are divided by 127, so 0 and 64 become 0 and about 0.504. Without an entry
        // the full range from 0 to 1 is reported.
        record.mMinimum = entry != nullptr ? static_cast<float>(entry->min) / 127.0f : 0.0f;
        record.mMaximum = entry != nullptr ? static_cast<float>(entry->max) / 127.0f : 1.0f;
        record.mRelative = entry != nullptr && entry->isRelative == 1 ? 1 : 0;
    }
    // The record travels as raw bytes inside one parameter value, so a single write reports the
    // whole change. It therefore has to remain plain data without pointers or owning members.
    if (const std::optional<uint32_t> changed = GetReservedInternalParamId(kAssignmentChangedIndex, 0))
    {
        ParamValue value;
        value.SetData(&record, sizeof(record));
        SetParamValueFromSource(ParamSource::kController, *changed, value);
    }

    const bool wrapper = mHostName == kVst2WrapperHostName || mHostName == kAuWrapperHostName ||
                         mHostName == kStandaloneHostName || IsAAXWrapper();
    // The host is asked to query the assignments again only if the caller wants it and a component
    // handler exists. The one host family singled out here is not asked when it runs the plug-in
    // directly, but is asked when a wrapper lies between.
    if (notifyHost && componentHandler != nullptr && !(mHostKind == HostFamily::kAbletonLive && !wrapper))
        RestartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
    return true;
}

// Binds the controller that was just moved to the parameter selected for learning. It always works
// on the main configuration, with fallback false.
void BaseController::LearnIncomingController(int32_t controller, int32_t channel)
{
    // An instrument without the selection parameter learns nothing.
    if (!IsMidiAssignModeOn() || !HasReservedInternalParam(kSelectedForMidiLearnIndex, 0))
        return;
    const uint32_t selected = MIDICCAssignmentParamChanged();
    if (selected == kInvalidParamId)
        return;
    const auto pairs = mMidiConfigManager->GetCurrentMidiConfig(false).GetParamAssignments(
        static_cast<int32_t>(selected), false);
    // Turning a knob sends many messages. Once the pair is the parameter's only assignment, the
    // later ones end here and cause no further store or host notification.
    if (pairs.size() == 1 && pairs[0] == std::make_pair(controller, channel))
        return;
    const uint32_t owner = GetParamIdAssignedToController(controller, channel, false);
    // The previous owner gives up its assignment first, so that one controller does not end up
    // with two parameters. The host is not told at this point, because the assignment that follows
    // notifies it for both changes.
    if (owner != kInvalidParamId && owner != selected)
        SetMIDICCAssigned(owner, -1, -1, false, false);
    if (SetMIDICCAssigned(selected, controller, channel, false, true))
        StoreMidiLearnChanges();
}

void BaseController::BindMidiOutputToAssignments(int32_t cc)
{
    auto* manager = dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(mMidiConfigManager.get());
    if (mOutputMidiManager == nullptr || manager == nullptr)
        return;
    // A removed assignment (cc -1) may have freed any control.
    mOutputMidiManager->BindAssignedParams(*manager, cc < 0 ? -1 : cc);
}

void BaseController::SetMidiControllerName(const std::string& name)
{
    mMidiControllerName = name;
    Preferences& preferences = mSlots[0].mPreferences;
    std::string stored;
    // Preferences are written only when the name is new, which spares a save for each repeated
    // call. Without a file path the name stays in memory only.
    if (!preferences.GetGuiString("MidiController", stored) || stored != name)
    {
        preferences.SetGuiString("MidiController", name);
        if (!preferences.GetFilePath().empty())
            preferences.Save();
    }
    // The browser and the hardware screens get the name even if the preferences already held it,
    // since they may have been created after it was stored.
    if (mPresetManager != nullptr)
    {
        if (JuceBrenvikLib::PresetBrowserController* browser = mPresetManager->GetBrowserController())
            browser->SetCurrentControllerName(name);
    }
    if (mOutputHWManager != nullptr)
        mOutputHWManager->ShowControllerScreens(name);
}

void BaseController::NotifyMidiAssignmentsReset()
{
    for (IMidiAssignmentListener* listener : mMidiAssignmentListeners)
        listener->OnMidiAssignmentsReset();
}

void BaseController::NotifyMidiAssignmentChanged(int32_t paramId, int32_t controller, int32_t channel,
                                                 bool fallback, float min, float max)
{
    for (IMidiAssignmentListener* listener : mMidiAssignmentListeners)
        listener->OnMidiAssignmentChanged(paramId, controller, channel, fallback, min, max);
}

// Handles one click for two independent modes. Parameter mapping is served first and normally does
// not end the call, so the same click can set a mapping destination and then go on to MIDI learn.
// The checks after the mapping part concern MIDI only.
void BaseController::SetLastSelectedParameterId(uint32_t id, bool unassign, bool setMode)
{
    // A click on the assign switch while the mode is on clears the selection; the switch never
    // becomes the parameter to be learned.
    if (id == GetMidiAssignParamId() && IsMidiAssignModeOn())
    {
        // The hardware values are sent again once a MIDI output manager is
        // connected.
        ClearMidiLearnSelection();
        return;
    }
    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
    if (mParamMappingMgr.IsAssignModeOn())
    {
        // The switch of the mapping mode cannot be a destination of the mapping it controls.
        const std::optional<uint32_t> assignMode = GetInternalParamId(kMapAssignModeOnIndex, 0);
        if (assignMode && *assignMode == id)
            return;
        // Only an automatable host parameter with at most one mapping qualifies as a destination.
        if (!IsInternalParamId(id) && (descriptor.mVstFlags & kVstCanAutomate) != 0 &&
            descriptor.mMappingCount <= 1)
        {
            // A single-mapping source that drives no macro takes the
            // parameter as its destination; otherwise the edited macro does.
            const int32_t target = mParamMappingMgr.GetAssignTargetParamId();
            const auto source = static_cast<uint32_t>(target);
            // A target of -1 means that no source is waiting for a destination; it is tested
            // before source is used as an id.
            if (target != -1 && mParamMappingMgr.IsSource(source) &&
                GetParamDescriptorById(source).mMappingCount <= 1 &&
                !mParamMappingMgr.MappedTargetIsMacro(source))
            {
                mParamMappingMgr.AssignParamToAssignTarget(id);
                // The source has its single destination, so the mode ends here. The macro branch
                // leaves it on, and further clicks can add parameters to the same macro.
                mParamMappingMgr.SetAssignModeParam(false);
            }
            else
            {
                mParamMappingMgr.AssignParamToEditedMacro(id);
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
    // Assigning wants the mode on and unassigning wants it off; the switch is written only if the
    // current state differs. A click with both setMode and unassign thus leaves the mode, and the
    // next test ends the call. An assignment is removed only while the mode is on and setMode is
    // false.
    if (setMode && IsMidiAssignModeOn() != !unassign)
        SetMidiAssignMode(!unassign);
    if (!IsMidiAssignModeOn())
        return;
    if (unassign)
    {
        // Changes are stored only if the configuration accepted the removal.
        if (SetMIDICCAssigned(id, -1, -1, false, true))
            StoreMidiLearnChanges();
    }
    else
        SetMidiLearnSelectedParamId(id, false);
}

} // namespace Brenvik::WrapperLib
