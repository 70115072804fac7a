/*
 * Answers the host's reads of parameters and takes in its writes. A write first passes the filters
 * in SetParamNormalizedOnMessageThread, then goes one of three ways: to SetMidiControllerProxy
 * when its id belongs to the MIDI controller proxies, to HandleProgramChange when it chooses a
 * preset, or into the parameter itself. The order of the checks matters, since the later ones rely
 * on what the earlier ones have turned away. The value setter's edit record, the MIDI learn object
 * and the values left in the proxies carry state from one call to the next.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/MidiRPN.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/EditorLink.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareControls.h"
#include "wrapperlib/src/core/VST3/Host/HostParamEdits.h"
#include "wrapperlib/src/core/VST3/Host/IHostEditTargets.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/IControllerSubsystems.h"
#include "wrapperlib/src/core/VST3/MidiLearn/MidiLearn.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamValueSetter.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/VST3/IParamEditing.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The centre of a relative encoder, 64/127 in single precision.
constexpr float kRelativeCentre = 0.50393701f;
constexpr uint32_t kBrowsePresetIndex = 5;
constexpr uint32_t kBrowseFilterIndex = 7;
constexpr uint32_t kProgramChangeIndex = 3;
constexpr int32_t kGlobalInputMidiChannelIndex = 24;
// Item 0 lets all channels through and 1 to 16 name one; this count serves when the parameter
// reports none.
constexpr int32_t kMidiChannelItems = 17;

// Rounds to the nearest step, so that a value computed as 64 / 127 cannot fall to 63; 0.5 gives
// 63.5 and so 64.
int32_t ToIndex127(double value)
{
    return static_cast<int32_t>(std::lround(value * 127.0));
}

JuceBrenvikLib::PresetBrowserController& RequireBrowser(PresetManager* presetManager)
{
    if (presetManager == nullptr || presetManager->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *presetManager->GetBrowserController();
}

} // namespace

// Finds the object behind an id in the parameter set now in use, live or not. The result is null
// for the invalid id, for internal ids and for positions past the end, so callers have to test it.
VstParam* HostParamEdits::GetVstParamObject(uint32_t id)
{
    if (id == kInvalidParamId || IsInternalParamId(id))
        return nullptr;
    const bool live = mParameters.UsesLiveParameterSet();
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot == 0)
    {
        Steinberg::Vst::ParameterContainer& container = mParameters.GetVstParameters(live);
        if (id >= static_cast<uint32_t>(container.getParameterCount()))
            return nullptr;
        return dynamic_cast<VstParam*>(container.getParameterByIndex(static_cast<Steinberg::int32>(id)));
    }
    // An id of slot 3 or more names no parameter.
    if (slot >= InternalParamIds::kSlotCount)
        return nullptr;
    auto& list = mParameters.GetSlot(slot, live).mVstParameters;
    // With the id blocks of the lower slots taken off, the position in this slot's own list is
    // left.
    const uint32_t index = id - slot * kParamIdsPerSlot;
    return index < list.size() ? list[index].get() : nullptr;
}

double HostParamEdits::GetParamNormalized(uint32_t id)
{
    const VstParam* parameter = GetVstParamObject(id);
    if (parameter == nullptr)
        return 0.0;
    // A data value logs and reads as 0.0.
    const double value = parameter->GetValue().GetFloat();
    // The mark of a learned controller's proxy the host took over is the
    // controller's own: the host reads the proxy as no controller had moved
    // it yet.
    if (value == static_cast<double>(kTakenOverMark) || std::isnan(value))
        return parameter->getInfo().defaultNormalizedValue;
    // NaN has to be gone by now, since clamp finds it neither below nor above the bounds and hands
    // it back. The -1.0 mark would have come out as 0.0 instead of the default.
    return std::clamp(value, 0.0, 1.0);
}

HostParamEdits::ParamInfo HostParamEdits::GetParamInfo(uint32_t id)
{
    const BaseParameter* parameter = id != kInvalidParamId ? mParameters.GetParameter(id) : nullptr;
    if (parameter == nullptr || parameter->GetValue().IsFloat())
        return {};
    return {parameter->GetValue().GetData(), parameter->GetValue().GetDataSize(), true};
}

// Gives 0 for all channels, or the chosen channel counted from 1; a missing parameter also means
// all. The channels it is compared with count from 0, hence the - 1 where the two meet.
int32_t HostParamEdits::GetGlobalInputMidiChannel()
{
    const std::optional<uint32_t> id =
        mParameters.GetReservedInternalParamId(kGlobalInputMidiChannelIndex, 0);
    const BaseParameter* parameter = id ? mParameters.GetParameter(*id) : nullptr;
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return 0;
    const uint32_t count = parameter->GetItemCount() > 0 ? parameter->GetItemCount() : kMidiChannelItems;
    // With 17 items, 0.5 gives 8.5, cut to 8; 1.0 gives 17, one past the last item, which the
    // clamp brings back to 16.
    const auto index = static_cast<int32_t>(parameter->GetValue().GetFloat() * static_cast<float>(count));
    return std::clamp(index, 0, static_cast<int32_t>(count) - 1);
}

// Takes one value from the host. A value dropped as an echo, as equal or as late is still answered
// kResultOk; a preset still loading, a value out of range or an id without a parameter gives
// kResultFalse.
Steinberg::tresult HostParamEdits::SetParamNormalizedOnMessageThread(uint32_t id, double value)
{
    if (mLinks.mHostState.IsPresetLoading())
    {
        BRENVIK_LOG("parameters", kLogInfo, "Preset is loading : do not process host event.");
        return Steinberg::kResultFalse;
    }
    BRENVIK_LOG("parameters", kLogInfo, "Controller::setParamNormalized(cc:", id, ") ", value);
    // No value outside [0, 1] is a parameter's. The -1.0 the controller
    // leaves in a learned controller's proxy is its own mark, and NaN no
    // value at all: a host passing either back is answered Ok, and nothing
    // changes.
    if (!(value >= 0.0 && value <= 1.0))
        return std::isnan(value) || value == static_cast<double>(kTakenOverMark) ? Steinberg::kResultOk
                                                                                 : Steinberg::kResultFalse;
    // Ours is the newer value when the host reflects the edit it is taking
    // from us (a JUCE host does so twice, the second time if the value
    // differs) or plays back one made before a preset was applied.
    ParamValueSetter::HostEditRecord& record = mLinks.mValueSetter.GetEditRecord();
    // It counts as our own edit when id and value match the edit in progress and the stored value
    // still differs from it.
    const bool ownEdit = id == record.mPerformingEditId &&
                         static_cast<float>(value) == record.mPerformingEditValue &&
                         static_cast<double>(mParameters.GetParamFloatValue(id)) != value;
    const auto before = record.mEditsBeforePreset.find(id);
    const bool echo =
        before != record.mEditsBeforePreset.end() && static_cast<float>(value) == before->second;
    // A note is good for one echo: if 0.3 was noted, the first 0.3 from the host is dropped
    // together with the note, and the next 0.3 is treated as a new write. A different value clears
    // the note too, unless it is our own edit passing through.
    if (before != record.mEditsBeforePreset.end() && (echo || !ownEdit))
        record.mEditsBeforePreset.erase(before);
    if (ownEdit || echo)
    {
        BRENVIK_LOG("parameters", kLogInfo, " setParamNormalized ", id, "] IGNORED (",
                    ownEdit ? "our own edit" : "echo from before a preset", ") ", value);
        return Steinberg::kResultOk;
    }

    const uint32_t first = ParameterDescriptors::GetFirstMIDICCHelperVstIndex(
        static_cast<uint32_t>(mParameters.GetSlot(0, /*live=*/false).mInstrumentId));
    // The unset mark is ruled out first, and id >= first keeps the unsigned subtraction from
    // wrapping.
    if (first != ParameterDescriptors::kUnsetMidiHelper && id >= first && id - first < kMidiProxyCount)
        return SetMidiControllerProxy(id, id - first, value);

    const int32_t globalChannel = GetGlobalInputMidiChannel();
    if (HandleProgramChange(id, globalChannel, static_cast<float>(value)))
        return Steinberg::kResultOk;

    // The host's late copy of its own value, from before a learned
    // controller moved the parameter, is no edit: the move stays.
    if (mLinks.mTargets.GetMidiLearn().IsHostCopyFromBeforeLearnedMove(id, static_cast<float>(value)))
    {
        LogHostCopyBeforeLearnedMoveIgnored(id, value);
        return Steinberg::kResultOk;
    }

    // A host write takes the parameter over from its learned controllers.
    if (first != ParameterDescriptors::kUnsetMidiHelper)
    {
        // This runs before the equal-value and gesture checks below, so a host write that changes
        // nothing still takes the parameter back from its controllers.
        const auto pairs = mLinks.mTargets.GetMidiLearn()
                               .GetMidiConfigManager()
                               .GetCurrentMidiConfig(false)
                               .GetParamAssignments(static_cast<int32_t>(id), /*onlyNonExclusive=*/false);
        for (const auto& [controller, channel] : pairs)
        {
            BRENVIK_LOG("midi", kLogInfo, "setParamNormalized", "[", __LINE__, "] Unassigned param id ", id,
                        " cc ", controller, " chan ", channel);
            // The reverse of the split in SetMidiControllerProxy: controller 7 on the third
            // channel, index 2, is first + 2 * kControllersPerChannel + 7.
            const uint32_t proxy = first + static_cast<uint32_t>(channel) * kControllersPerChannel +
                                   static_cast<uint32_t>(controller);
            mLinks.mEntry.SetParamValueFromSource(ParamSource::kHost, proxy, ParamValue(kTakenOverMark));
        }
    }

    if (static_cast<double>(mParameters.GetParamFloatValue(id)) == value)
    {
        BRENVIK_LOG("parameters", kLogInfo, " setParamNormalized ", id, "] IGNORED (equal value) ", value);
        return Steinberg::kResultOk;
    }
    // While an edit gesture is open on the parameter, the host's value is dropped and still
    // answered as taken.
    if (mLinks.mEditing.IsUnderGesture(id))
    {
        LogValueIgnoredUnderEdit(id, value);
        return Steinberg::kResultOk;
    }
    Steinberg::Vst::Parameter* parameter = mParameters.GetVstParameters(/*live=*/false).getParameter(id);
    if (parameter == nullptr)
        return Steinberg::kResultFalse;
    // An id the container lacks has returned above, so the parameter object and the value behind
    // mEntry are either both written or both left alone.
    parameter->setNormalized(value);
    mLinks.mEntry.SetParamValueFromSource(ParamSource::kHost, id, ParamValue(static_cast<float>(value)));
    return Steinberg::kResultOk;
}

// Takes a value the host wrote to a controller proxy; index runs through the controllers of one
// channel after another. The value is offered in turn to RPN decoding, bank select, MIDI learn and
// the assignments, and each of these stages can end the call.
Steinberg::tresult HostParamEdits::SetMidiControllerProxy(uint32_t id, uint32_t index, double value)
{
    const auto channel = static_cast<int32_t>(index / kControllersPerChannel);
    const auto controller = static_cast<int32_t>(index % kControllersPerChannel);
    mLinks.mTargets.GetMidiLearn().NoteHostWritesControllers();
    // The preset manager may be absent here, which RequireBrowser would answer by throwing, so it
    // is tested first.
    if (mLinks.mSubsystems.GetPresetManager() != nullptr)
        mBrowsing->OnIncomingMidiController(RequireBrowser(mLinks.mSubsystems.GetPresetManager()), controller,
                                            channel);
    VstParam* proxy = GetVstParamObject(id);
    if (proxy != nullptr)
        proxy->SetNormalizedValue(value);

    LogMidiControllerValue(controller, channel, value);
    const bool rpnController = IsRpnController(controller);
    if (rpnController)
    {
        // The caller has limited value to 0..1, so the index is 0..127 and fits the byte. When
        // Feed yields no message, the controller goes on below as an ordinary one, open to
        // learning and assignments.
        const std::optional<RpnMessage> message =
            mLinks.mMidiRpn.Feed(controller, static_cast<uint8_t>(ToIndex127(value)), channel);
        if (message)
        {
            uint32_t target = kInvalidParamId;
            float targetValue = 0.0f;
            if (mLinks.mTargets.GetMidiLearn().HandleRpnNrpn(target, targetValue, *message,
                                                             mLinks.mTargets.GetHardware().GetRpnFormat()) &&
                target != kInvalidParamId)
            {
                mLinks.mEntry.SetParamValueFromSource(ParamSource::kRpn, target, ParamValue(targetValue));
                return Steinberg::kResultOk;
            }
            return Steinberg::kResultFalse;
        }
    }
    if (controller == kBankSelectMsb || controller == kBankSelectLsb)
    {
        const bool playlist = controller == kBankSelectMsb;
        BRENVIK_LOG("midi", kLogNotice,
                    playlist ? "Midi message catch to select a playlist "
                             : "Midi message catch to select a song ",
                    controller, " chan ", channel, " val ", value);
        const int32_t globalChannel = GetGlobalInputMidiChannel();
        // The global channel counts from 1 and channel from 0: a setting of 5 lets index 4
        // through. A bank select on another channel ends here without effect.
        if (globalChannel >= 1 && globalChannel <= 16 && channel != globalChannel - 1)
            return Steinberg::kResultOk;
        JuceBrenvikLib::PresetBrowserController& browser =
            RequireBrowser(mLinks.mSubsystems.GetPresetManager());
        mBrowsing->OnBrowseFromMidi(browser,
                                    playlist ? MidiPresetBrowsing::BrowseTarget::kPlaylist
                                             : MidiPresetBrowsing::BrowseTarget::kSong,
                                    ToIndex127(value));
        return Steinberg::kResultOk;
    }

    mLinks.mTargets.GetMidiLearn().LearnIncomingController(controller, channel);
    // While assignments are being made, moving a controller must not move the parameter it already
    // controls.
    if (mLinks.mTargets.GetMidiLearn().IsMidiAssignModeOn())
        return Steinberg::kResultOk;
    const JuceBrenvikLib::MidiAssignmentInfo assignment =
        mLinks.mTargets.GetMidiLearn().GetMidiConfigManager().GetAssignment(controller, channel,
                                                                            /*useFallback=*/true);
    if (!assignment.found)
    {
        // A panic reaches the engine on this road as on the host's mapping,
        // pulsed on and off as the audio side pulses a host's point.
        const std::optional<uint32_t> ending =
            IsSoundEndingController(controller)
                ? ParameterDescriptors::FindMidiControllerParam(
                      static_cast<uint32_t>(mParameters.GetSlot(0, /*live=*/false).mInstrumentId), controller,
                      static_cast<uint32_t>(channel))
                : std::nullopt;
        if (ending)
        {
            mLinks.mEntry.SetParamValueFromSource(ParamSource::kController, *ending, ParamValue(1.0f));
            mLinks.mEntry.SetParamValueFromSource(ParamSource::kController, *ending, ParamValue(0.0f));
        }
        else if (!rpnController)
        {
            LogMidiParamNotAssigned(id);
        }
        return Steinberg::kResultOk;
    }
    const auto target = static_cast<uint32_t>(assignment.paramId);
    const std::optional<uint32_t> browsePreset = mParameters.GetReservedVstParamId(kBrowsePresetIndex, 0);
    const std::optional<uint32_t> browseFilter = mParameters.GetReservedVstParamId(kBrowseFilterIndex, 0);
    // Browsing controllers are endless: the proxy rests at the centre.
    if (((browsePreset && *browsePreset == target) || (browseFilter && *browseFilter == target)) &&
        proxy != nullptr)
        proxy->SetNormalizedValue(0.5);

    const float range = assignment.max - assignment.min;
    // min may lie above max, which turns the direction round: 0.8 and 0.2 give a range of -0.6,
    // and a value of 0.25 becomes 0.65.
    float scaled = assignment.min + static_cast<float>(value) * range;
    if (assignment.takeover == JuceBrenvikLib::kTakeoverLegacyRelative)
    {
        float adjusted = scaled;
        // The return value is not looked at in this mode: the adjusted value replaces the scaled
        // one and, if the assignment is not relative, is applied as it stands.
        mLinks.mTargets.GetMidiLearn().GetMidiConfigManager().ApplyTakeover(
            0, controller, channel, assignment.takeover, adjusted, scaled);
        scaled = adjusted;
    }
    const ParamInterface& parameter = mParameters.GetParamInterface(target);
    if (!parameter.GetValue().IsFloat())
        return Steinberg::kResultFalse;
    const float current = parameter.GetValue().GetFloat();

    float toApply = scaled;
    // The distance from the centre is the step: 65 / 127 lies 1 / 127 above it, so with a range of
    // 1 a parameter at 0.4 goes to about 0.408.
    if (assignment.relative)
    {
        // A range edited upside down still clamps within its bounds.
        toApply =
            std::clamp(current + (static_cast<float>(value) - kRelativeCentre) * range,
                       std::min(assignment.min, assignment.max), std::max(assignment.min, assignment.max));
    }
    else if (assignment.takeover != JuceBrenvikLib::kTakeoverLegacyRelative)
    {
        // Starts at the current value for the takeover to work on. If the control is not accepted,
        // the parameter keeps its value and the hardware shows the control's position as not
        // picked up.
        float out = current;
        const bool accepted = mLinks.mTargets.GetMidiLearn().GetMidiConfigManager().ApplyTakeover(
            0, controller, channel, assignment.takeover, out, scaled);
        // What the control shows while the takeover waits.
        if (!(assignment.takeover == JuceBrenvikLib::kTakeoverNone && scaled == current))
            mLinks.mEntry.SetParamValueFromSource(ParamSource::kDisplayOnly, target, ParamValue(scaled));
        if (!accepted)
        {
            mLinks.mTargets.GetHardware().ShowParameterOnHardware(target, controller, assignment.takeover,
                                                                  /*pickedUp=*/false, scaled);
            return Steinberg::kResultOk;
        }
        toApply = out;
    }
    // Without onlyIfChanged, a value equal to the current one is sent again.
    if (!(assignment.onlyIfChanged && toApply == current))
    {
        // A controller moving a parameter under the mouse would leave its
        // tooltip showing the old value.
        if (IControllerEditor* editor = mLinks.mTargets.GetEditorLink().GetEditor())
            editor->HideParameterTooltips();
        mLinks.mEntry.SetParamValueFromSource(ParamSource::kMidiLearned, target, ParamValue(toApply));
    }
    // The hardware is told even when the value was held back as unchanged.
    mLinks.mTargets.GetHardware().ShowParameterOnHardware(target, controller, assignment.takeover,
                                                          /*pickedUp=*/true, toApply);
    return Steinberg::kResultOk;
}

// True means the write was used up as a preset choice, even if there was no preset manager to pass
// it to. False lets the caller go on with it as an ordinary parameter write, which is also what
// happens on a channel other than the global one.
bool HostParamEdits::HandleProgramChange(uint32_t id, int32_t globalChannel, float value)
{
    if ((mParameters.GetParamDescriptorById(id).mVstFlags & kVstProgramChange) == 0)
        return false;
    const std::optional<uint32_t> first = mParameters.GetReservedVstParamId(kProgramChangeIndex, 0);
    if (!first)
        return false;
    // The distance from the first program-change id is the channel counted from 0; a global
    // channel of 5 accepts distance 4, and 0 accepts them all.
    const int32_t channel = static_cast<int32_t>(id) - static_cast<int32_t>(*first);
    BRENVIK_LOG("midi", kLogNotice, "Program Change message catch to select a preset chan ", channel, " val ",
                value);
    if (globalChannel != 0 && channel != globalChannel - 1)
        return false;
    if (mLinks.mSubsystems.GetPresetManager() != nullptr)
        mBrowsing->OnBrowseFromMidi(RequireBrowser(mLinks.mSubsystems.GetPresetManager()),
                                    MidiPresetBrowsing::BrowseTarget::kPresetInSong, ToIndex127(value));
    return true;
}

} // namespace Brenvik::WrapperLib
