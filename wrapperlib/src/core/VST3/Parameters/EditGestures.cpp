/*
 * Turns edits from widgets and encoders into host gestures and undo records. BeginEdit and EndEdit
 * treat one edit twice: the host is told about the id that ResolveEditParamId yields, while the
 * undo group is kept on the edited id itself. RecordParameterUndoableChange sits in the path of a
 * value change and must run before the new value is stored, because it reads the old one from the
 * parameter. Values themselves are set through the parameter store. The open host gestures, the
 * ids whose next record is dropped and the conversion flag are state carried from one call to the
 * next.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/VST3/Host/IHostCalls.h"
#include "wrapperlib/src/core/VST3/Parameters/EditGestures.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterStore.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"
#include "wrapperlib/src/core/VST3/Undo/ControllerUndo.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

// One encoder tick is about 1/127 of the range, so 127 ticks cover 0 to 1.
constexpr float kIncrementUnit = 0.007874016f;
constexpr int32_t kSequencerInstrument = 22;
constexpr int32_t kMultiTrackInstrument = 26;
constexpr int32_t kTrackCount = 10;

// Gate for host gestures: the invalid id, internal ids and ids of other slots fail it. Failing it
// keeps an edit from the host only; its undo group is decided separately.
bool IsSlot0HostParam(uint32_t id)
{
    return id != kInvalidParamId && !IsInternalParamId(id) && GetSlotOfParamId(id) == 0;
}

// A text shorter than the prefix gives false, since compare cuts the range at the end of the text.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The step parameters of the sequencer, whose engine-side changes follow a
// user action and are not recorded on their own.
bool IsSequencerStepParam(const std::string& name)
{
    for (const char* prefix : {"ArpSeq_Pitch", "ArpSeq_Octave", "ArpSeq_Velocity", "ArpSeq_TrigProba",
                               "ArpSeq_OnOff", "ArpSeq_GateLength", "ArpSeq_Slide"})
    {
        // The name must go on after the prefix: "ArpSeq_Pitch1" is a step parameter, a bare
        // "ArpSeq_Pitch" is not.
        if (name.size() > std::string(prefix).size() && StartsWith(name, prefix))
            return true;
    }
    return false;
}

// Whether a change of this descriptor and source enters the undo history.
bool CountsForUndo(const ParamDescriptor& descriptor, ParamSource source)
{
    if (!descriptor.HasStorageFlag(kSavedInPreset | kAudioSamplePath))
        return false;
    // Engine and editor changes each have their own opt-out flag, so a parameter can be recorded
    // from one side and not from the other.
    if (source == ParamSource::kEngine)
        return !descriptor.HasStorageFlag(kNoUndoFromProcessor);
    if (IsEditorSource(source))
        return !descriptor.HasStorageFlag(kNoUndoFromEditor);
    // A source that is neither the engine nor an editor counts only if it is one of these three; a
    // plain host change is therefore no undo step.
    return source == ParamSource::kMidiLearned || source == ParamSource::kMappedTarget ||
           source == ParamSource::kCompleteEdit;
}

} // namespace

ParamInterface& EditGestures::GetParamInterface(uint32_t id)
{
    return mParameters.GetParamInterface(id);
}

const ParamDescriptor& EditGestures::GetParamDescriptorById(uint32_t id)
{
    return mParameters.GetParamDescriptorById(id);
}

bool EditGestures::SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value)
{
    return mParameters.SetParamValueFromSource(source, id, value);
}

// The link refers to the owner's unique_ptr, so the pointer is read anew on each call and may be
// null, in which case nothing is marked.
void EditGestures::MarkCurrentPresetModified()
{
    // The first edit tells the listeners (the header's changed mark); later
    // ones find the flag set.
    PresetManager* presets = mLinks.presets.get();
    if (presets != nullptr && !presets->IsCurrentPresetModified())
        presets->NotifyPresetModified(0);
}

uint32_t EditGestures::ResolveEditParamId(const ParamDescriptor& descriptor, uint32_t id)
{
    int32_t resolved = -1;
    auto current = static_cast<int32_t>(id);
    // Only a single mapping can stand for the parameter; with a mapping count of 2 there is no one
    // answer and this step leaves resolved at -1.
    if (descriptor.HasMappingRole(MappingRole::kMappable) && descriptor.mMappedSlot == -1 &&
        descriptor.mMappingCount == 1)
        mMapping.GetMappedParamId(id, resolved);
    if (descriptor.HasMappingRole(MappingRole::kEnvelopeAmount) ||
        descriptor.HasMappingRole(MappingRole::kMinimum) || descriptor.HasMappingRole(MappingRole::kMaximum))
    {
        resolved = mMapping.FindMappedParamByName(descriptor.mMappableParamName, GetSlotOfParamId(id),
                                                  descriptor.mMappingIndex);
        // The fallback has to follow the lookup. If it gave -1 and current kept the old id, the
        // gesture would be reported on the amount or limit parameter itself instead of on none.
        current = resolved;
    }
    // A target of another slot driven straight by a macro reports its gesture
    // on that macro.
    const auto unsignedCurrent = static_cast<uint32_t>(current);
    // Slot 0 needs no such search, as its ids can be reported directly. The -1 test keeps a failed
    // name lookup from being searched as if it were a parameter of some slot.
    if (GetSlotOfParamId(unsignedCurrent) != 0 && current != -1)
    {
        ParamMappingMgr::TargetMappingList mappings;
        try
        {
            mMapping.GetMappingsForParam(unsignedCurrent, mappings);
        }
        catch (const std::exception& error)
        {
            // A throwing lookup does not stop the edit: the loop below takes whatever the list
            // holds by then, and with an empty list the earlier result stands.
            BRENVIK_LOG("parameters", kLogError, "mapping lookup failed: ", error.what());
        }
        for (const ParamMappingMgr::TargetMapping& mapping : mappings)
        {
            // An amount id of -1 marks a mapping without an amount parameter. The loop does not
            // stop at the first match, so with several such sources the last one takes the
            // gesture.
            if (mapping.sourceId != -1 && mapping.amountParamId == -1)
                resolved = mapping.sourceId;
        }
    }
    // With resolved -1 and current 7 the answer is 7; with both -1 the cast gives the largest
    // uint32_t value.
    return static_cast<uint32_t>(resolved != -1 ? resolved : current);
}

// Expects an id as the host was told it: the list holds resolved ids, so a parameter redirected to
// its macro is found under the macro's id.
bool EditGestures::IsUnderGesture(uint32_t id) const
{
    return std::find(mOpenGestures.begin(), mOpenGestures.end(), id) != mOpenGestures.end();
}

void EditGestures::BeginEdit(ParamSource source, uint32_t id)
{
    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
    const uint32_t target = ResolveEditParamId(descriptor, id);
    // A second begin on an open target is ignored, not counted, so a single EndEdit closes it
    // however many begins came in.
    if (IsSlot0HostParam(target) && !IsUnderGesture(target))
    {
        if (mEditedParamId != -1)
            BRENVIK_LOG("parameters", kLogError, "[BeginEdit] Currently editing param ", mEditedParamId,
                        " while receiving another param ", target);
        // Gestures on different parameters may overlap (a point that moves
        // two at once): each one the host was told of is ended on its own.
        mOpenGestures.push_back(target);
        mEditedParamId = static_cast<int32_t>(target);
        BRENVIK_LOG("parameters", kLogNotice, "[BeginEdit] ", target);
        // The id is captured by value because the host call may run later, on another thread, when
        // this frame is gone.
        mLinks.host.CallHost([target](Steinberg::Vst::IComponentHandler& handler)
                             { handler.beginEdit(target); });
    }
    // The group is opened on id, not on target, because undo restores the parameter that was
    // edited even where the host sees its macro. EndEdit repeats these conditions, so both calls
    // of a gesture need the same source.
    if (mUndo.IsUndoEnabled() && !mUndo.GetUndoSystem().IsBusy() && mUndo.GetUndoSystem().IsEnabled() &&
        !mLinks.hostState.IsPresetLoading() && CountsForUndo(descriptor, source))
        mUndo.GetUndoSystem().BeginParameterEdit(id);
}

void EditGestures::EndEdit(ParamSource source, uint32_t id)
{
    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
    const uint32_t target = ResolveEditParamId(descriptor, id);
    // With no gesture open, an end is dropped without a log entry; mEditedParamId is -1 exactly
    // when mOpenGestures is empty.
    if (IsSlot0HostParam(target) && mEditedParamId != -1)
    {
        const auto open = std::find(mOpenGestures.begin(), mOpenGestures.end(), target);
        if (open == mOpenGestures.end())
        {
            // The host never heard this gesture begin: an end would be unmatched.
            BRENVIK_LOG("parameters", kLogError, "[EndEdit] Trying to end parameter ", target,
                        " while the edited parameter is ", mEditedParamId);
        }
        else
        {
            mOpenGestures.erase(open);
            BRENVIK_LOG("parameters", kLogNotice, "[EndEdit] ", target);
            mLinks.host.CallHost([target](Steinberg::Vst::IComponentHandler& handler)
                                 { handler.endEdit(target); });
            // Falls back to the latest gesture still open: with Cutoff and then Level begun,
            // ending Cutoff leaves Level, and ending Level leaves -1.
            mEditedParamId = mOpenGestures.empty() ? -1 : static_cast<int32_t>(mOpenGestures.back());
        }
    }
    if (mUndo.IsUndoEnabled() && !mUndo.GetUndoSystem().IsBusy() && mUndo.GetUndoSystem().IsEnabled() &&
        !mLinks.hostState.IsPresetLoading() && CountsForUndo(descriptor, source))
        mUndo.GetUndoSystem().EndParameterEdit(id);
}

// Does more than record: on the way it names transactions, opens and closes the conversion group
// and notes changed preset values. These steps come before the final decision, so they also happen
// for changes that end up outside the history.
void EditGestures::RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& newValue,
                                                 bool force)
{
    if (mLinks.terminating.load(std::memory_order_acquire) || source == ParamSource::kDisplayOnly ||
        !mUndo.IsUndoEnabled())
        return;
    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
    // The name is the key for everything below, from the instrument rules to the changed preset
    // values, so a nameless descriptor ends here.
    if (descriptor.mName.empty())
        return;

    int32_t mappedSource = -1;
    if (source == ParamSource::kHost && mMapping.MappedTargetIsContinuous(id, mappedSource))
    {
        // The macro's own change is recorded; its echo from the host is not.
        mSkipUndoOnce.insert(static_cast<uint32_t>(mappedSource));
    }
    else if (mSkipUndoOnce.erase(id) != 0)
    {
        // erase both tests and uses up the mark: this one change is dropped, from the changed
        // preset values too, and the next change of id is treated normally again.
        return;
    }

    bool recordable = true;
    const uint32_t slot = GetSlotOfParamId(id);
    // A slot out of range is logged and loses only the instrument rules, since its instrument
    // cannot be asked for; the change itself goes on to the checks below.
    if (slot >= mDescriptors.mSlotNb)
    {
        BRENVIK_LOG_BARE("internal", kLogError, "ParameterDescriptors", ':', 789, " [",
                         "GetSlotIdFromParamId", "] ", "out of range slot id ",
                         "\n[LOG] ## outSlotId = ", slot, "\n[LOG] ## mSlotNb = ", mDescriptors.mSlotNb);
    }
    else
    {
        const std::string& name = descriptor.mName;
        // A value that is not a float reads as 0 and so never passes the 0.5 thresholds below.
        const float number = newValue.IsFloat() ? newValue.GetFloat() : 0.0f;
        const int32_t instrument = mParameters.GetSlotInstrument(slot);
        if (instrument == kSequencerInstrument && StartsWith(name, "ArpSeq_"))
        {
            static const std::pair<const char*, const char*> kGenerators[] = {
                {"ArpSeq_GeneratePitch", "Pitch Random Generation"},
                {"ArpSeq_GenerateOnOff", "OnOff Random Generation"},
                {"ArpSeq_GenerateOctave", "Octave Random Generation"},
                {"ArpSeq_GenerateVelocity", "Velocity Random Generation"},
                {"ArpSeq_GenerateGateLength", "Gate Length Random Generation"},
                {"ArpSeq_GenerateSlide", "Slide Random Generation"},
                {"ArpSeq_ClearPitch", "Sequencer Reset Pitch"},
            };
            for (const auto& [parameter, transaction] : kGenerators)
            {
                // A generator sets its name at any value, unlike Randomize and Apply below, which
                // do so only above 0.5.
                if (name == parameter)
                    mUndo.GetUndoSystem().SetPendingTransactionName(transaction);
            }
            if (name == "ArpSeq_Randomize" && number > 0.5f)
                mUndo.GetUndoSystem().SetPendingTransactionName("Sequencer Regen");
            if (name == "ArpSeq_Apply" && number > 0.5f)
                mUndo.GetUndoSystem().SetPendingTransactionName("Sequencer Apply Random Values");
            // An engine-side step change is kept if a name was set recently or if it joins a
            // running transaction. After ArpSeq_Randomize at 1 the reported steps can thus be
            // recorded under "Sequencer Regen", while a lone step change would open a transaction
            // of its own and is left out.
            if (IsSequencerStepParam(name) && source == ParamSource::kEngine &&
                !mUndo.GetUndoSystem().HasRecentPendingName() &&
                mUndo.GetUndoSystem().WillStartNewTransaction())
                recordable = false;
        }
        else if (instrument == kMultiTrackInstrument)
        {
            for (int32_t track = 1; track <= kTrackCount; ++track)
            {
                const std::string voice = "Voice" + std::to_string(track);
                // The group opened here outlives this call and gathers the changes that follow.
                // The branch below asks for the flag, so a voice path set outside a conversion
                // ends no transaction.
                if (name == voice + "_Ormund_Voice_Analyse" && newValue.EqualsFloat(1.0f))
                {
                    mUndo.GetUndoSystem().BeginTransaction(
                        "Track " + std::to_string(track) + " Convert To Synthesis", true);
                    mConversionGroupOpen = true;
                }
                else if (mConversionGroupOpen && name == voice + "_WavetableVoicePath")
                {
                    mUndo.GetUndoSystem().EndTransaction(false);
                    mConversionGroupOpen = false;
                }
            }
        }
    }

    const BaseParameter* parameter = mParameters.GetParameter(id);
    if (parameter == nullptr)
        return;
    // This is a reference to the parameter's present value, not a copy. If the caller had stored
    // newValue already, the step would hold the same value on both sides.
    const ParamValue& oldValue = parameter->GetValue();

    if (descriptor.HasStorageFlag(kSavedInPreset))
    {
        // Noted whether or not the change is recorded below. A later number replaces the earlier
        // one under the same name, so writes of 0.26 up to 0.45 leave 0.45.
        if (newValue.IsFloat())
            mUndo.GetChangedPresetFloats()[descriptor.mName] = newValue.GetFloat();
        else
            mUndo.GetChangedPresetData().emplace(
                descriptor.mName,
                std::string(reinterpret_cast<const char*>(newValue.GetData()), newValue.GetDataSize()));
    }

    // The engine reports values it derives (dispersion amounts from their
    // condition) whether or not they moved; one that moved nothing is no
    // step, and would take in the user's next change.
    if (!recordable || (source == ParamSource::kEngine && newValue == oldValue))
        return;
    // force skips the enabled, busy, preset-loading and source tests and asks only for a different
    // value. It does not override the checks above, such as undo being switched off or a step
    // marked as not recordable.
    const bool record = force ? newValue != oldValue
                              : mUndo.GetUndoSystem().IsEnabled() && !mUndo.GetUndoSystem().IsBusy() &&
                                    !mLinks.hostState.IsPresetLoading() && CountsForUndo(descriptor, source);
    if (!record)
        return;
    mUndo.GetUndoSystem().AddChange(std::make_unique<ParameterUndoableChange>(id, oldValue, newValue, *this));
}

// Moves a parameter relative to its present value. It sets the value as kController, so the move
// goes the same way as other value changes but is not taken for a widget's edit.
void EditGestures::IncrementParamValue(uint32_t id, EncoderStep step)
{
    if (id == kInvalidParamId)
        return;
    float delta = (static_cast<float>(step.mTicks) + step.mFraction) * kIncrementUnit;
    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
    const size_t items = descriptor.mItemList != nullptr ? descriptor.mItemList->mNames.size() : 0;
    // With 4 items the smallest move is 0.25: one tick gives only about 0.0079, which would be too
    // little to reach the next item, so it is raised to 0.25.
    if (items > 0)
    {
        // A list moves by at least one item.
        const float itemStep = 1.0f / static_cast<float>(items);
        delta = step.mTicks > 0 ? std::max(delta, itemStep) : std::min(delta, -itemStep);
    }
    const float current = mParameters.GetParamFloatValue(id);
    // The clamp makes a step past either end stop at 0 or 1.
    mParameters.SetParamValueFromSource(ParamSource::kController, id,
                                        ParamValue(std::clamp(current + delta, 0.0f, 1.0f)));
}

} // namespace Brenvik::WrapperLib
