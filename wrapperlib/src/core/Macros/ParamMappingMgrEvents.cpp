/*
 * Turns parameter changes into updates of the mapping state: assign mode, the shown slot, base
 * values and the record of mapped destinations. A change enters through OnParamChanged and is
 * sorted by HandleParamChanged, which passes it to the handler of a control parameter or, for
 * other parameters, to the base value and holder steps. The handlers also write parameters
 * themselves, so the origin of a change decides whether it is acted on; a write under the wrong
 * origin could set off another slot change. mCurrentSlot is the slot on show and has to be set
 * before the steps that read it.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgrInternal.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::WrapperLib
{
namespace
{

// "MapControllerTab" shows slot s as s times this step.
constexpr float kControllerTabStep = 0.33333334f;

// Decides in UpdateCurrentSlot whether slots 1 and 2 come into play; other instruments use slot 0
// alone.
bool IsPlayerOfParts(int32_t instrument)
{
    return instrument == 1 || instrument == 60;
}

bool IsSlotButtonHeld(const std::array<bool, ParamMappingMgr::kSlotCount>& held)
{
    return std::find(held.begin(), held.end(), true) != held.end();
}

} // namespace

uint32_t ParamMappingMgr::SlotOfControllerTab(float value)
{
    // NaN and negative values show the main slot.
    if (!(value > 0.0f))
        return 0;
    // The inner min works on the float, before the cast, because converting a float too large for
    // uint32_t is undefined. The cast truncates: slot 2 is stored as about 0.6667, times 3 gives
    // 2.0 and so slot 2 again, while 0.6 gives 1.8 and slot 1.
    return std::min(kSlotCount - 1, static_cast<uint32_t>(std::min(value * 3.0f, 3.0f)));
}

void ParamMappingMgr::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin)
{
    // Listeners are called from the controller's value setting, under host
    // and toolkit callbacks: nothing may leave here.
    try
    {
        HandleParamChanged(id, value, origin);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("internal", kLogError, "Mapping reaction to parameter ", id,
                       " failed: ", error.what());
    }
}

// The order of the tests matters: control parameters are handled first and return, so they don't
// reach the base value and holder steps at the end. The edited-macro parameter is the exception
// and goes on.
void ParamMappingMgr::HandleParamChanged(uint32_t id, const ParamValue& value, ParamSource origin)
{
    // Loads and the manager's own mapping writes come back with these.
    if (origin == ParamSource::kDisplayOnly || origin == ParamSource::kMapping)
        return;
    if (mParams.GetReservedInternalParamId(kReservedMidiControllerName, 0) == id)
    {
        // UpdateCurrentSlot loads under kInstrumentChange, so a change with that origin must not
        // start another update. It still counts as handled.
        if (origin != ParamSource::kInstrumentChange && !mIgnoreSlotParams)
            UpdateCurrentSlot(0);
        return;
    }
    if (mParams.GetInternalParamId(kInternalMapAssignModeOn, 0) == id)
    {
        // GetFloat logs a data value and gives 0: it switches nothing on.
        const bool on = value.GetFloat() > 0.0f;
        if (on)
        {
            // Mapping and MIDI learn exclude each other: this side ends MIDI learn, and the MIDI
            // assign branch below ends mapping. Selecting -1 clears the old target and publishes
            // that.
            mParams.SetMidiAssignMode(false);
            mParams.ClearMidiLearnSelection();
            SelectAssignTarget(-1, true);
        }
        mAssign.SetAssignModeOn(on);
        if (mCurrentSlot >= kSlotCount)
            return;
        const auto& selectors = mSlotStates[mCurrentSlot].paramSelectors;
        // While the mode is on, the selectors of mapped sources are sent 1; when it ends, each
        // gets its own IsDefined() state back.
        for (const MappedTarget& target : CollectMappedTargets())
        {
            const auto found = selectors.find(target.sourceId);
            if (found == selectors.end())
                continue;
            for (IParamSelectorView* selector : found->second)
            {
                if (selector != nullptr)
                    selector->SendParamDefined(
                        mAssign.IsAssignModeOn() ? 1 : static_cast<int>(selector->IsDefined()));
            }
        }
        return;
    }
    if (IsEditorSource(origin) && mParams.GetInternalParamId(kInternalMacroEdited, 0) == id)
    {
        mAssign.SetAssignTargetParam(-1);
        if (mMacroContentPanel != nullptr)
            mMacroContentPanel->RefreshDestinations();
    }
    if (mParams.GetReservedInternalParamId(kReservedMidiAssign, 0) == id)
    {
        // The product's controller has no MIDI-learn hook of its own.
        if (value.GetFloat() > 0.0f)
            mAssign.SetAssignModeParam(false);
        if (mMacroContentPanel != nullptr)
            mMacroContentPanel->RefreshMacroRows();
        return;
    }
    const std::optional<uint32_t> tab = mParams.GetInternalParamId(kInternalMapControllerTab, 0);
    if (tab == id)
    {
        if (origin != ParamSource::kInstrumentChange && !mIgnoreSlotParams)
            OnMapControllerTabChanged(value, origin);
        return;
    }
    // The slot buttons have consecutive ids: with the first at 100, id 102 is button 2. Testing id
    // >= *first keeps the unsigned subtraction from wrapping.
    if (tab && value.IsFloat())
    {
        if (const std::optional<uint32_t> first =
                mParams.GetInternalParamId(kInternalControllerTabSelect1, 0);
            first && id >= *first && id - *first < kSlotCount)
        {
            OnSlotButtonChanged(id - *first, *tab, value);
            return;
        }
    }

    JuceBrenvikLib::IUndoSystem* undo = mPresetManager != nullptr ? mPresetManager->GetUndoSystem() : nullptr;
    const bool propagated = origin == ParamSource::kHost || origin == ParamSource::kEngine ||
                            origin == ParamSource::kMidiLearned || origin == ParamSource::kCompleteEdit ||
                            IsEditorSource(origin);
    // An undo step may write under an origin outside this list, so a busy undo system counts as
    // well. Otherwise the base value would not follow the undone value.
    if (value.IsFloat() && (propagated || (undo != nullptr && undo->IsBusy())))
        SetMappedParamBaseValue(origin, id, value);
    OnHolderChanged(id);
}

void ParamMappingMgr::OnMapControllerTabChanged(const ParamValue& value, ParamSource origin)
{
    const float v = value.GetFloat();
    if (origin == ParamSource::kMidiLearned)
    {
        // The keyboard's split-point gesture, not a slot change.
        mAssign.SetSplitPointModeParam(v > 0.5f);
        mSlotStates[0].slotButtonHeld = v > 0.5f;
        return;
    }
    const uint32_t slot = SlotOfControllerTab(v);
    // A resent value for the slot on show ends here, so the resend in OnSlotButtonChanged does not
    // reload that slot.
    if (slot == mCurrentSlot)
        return;
    mCurrentSlot = slot;
    mWorkingSlot = slot;
    if (mPresetManager != nullptr)
    {
        if (!mPresetManager->IsControllerBusy())
            LoadCurrentSlot(ParamSource::kController, false, false, false, slot);
        ShowSlotInPresetBrowser(slot);
    }
    if (mMacroContentPanel != nullptr)
        mMacroContentPanel->RefreshDestinations();
    mAssign.SetAssignModeParam(false);
    if (mPresetManager != nullptr)
        mPresetManager->RefreshHardwarePartSelection();
}

void ParamMappingMgr::OnSlotButtonChanged(uint32_t button, uint32_t tabId, const ParamValue& value)
{
    // A press during mapping is not recorded as held, so its release, if it comes after the mode
    // has ended, is dropped by the held check below.
    if (mAssign.IsAssignModeOn())
    {
        BRENVIK_LOG("gui", kLogNotice, "Cannot process hw event to select slot : mapping in progress");
    }
    else
    {
        const float v = value.GetFloat();
        std::array<bool, kSlotCount> held{};
        for (uint32_t slot = 0; slot < kSlotCount; ++slot)
            held[slot] = mSlotStates[slot].slotButtonHeld;
        if (v == 1.0f)
        {
            mSlotStates[button].slotButtonHeld = true;
            mAssign.SetSplitPointModeParam(true);
            if (mSlotStates[1].slotButtonHeld && mSlotStates[2].slotButtonHeld)
                mSlotButtonsCombined = true;
        }
        else if (v == 0.0f)
        {
            // A release without its press (a resent value) redisplays nothing.
            if (!held[button])
                return;
            mSlotStates[button].slotButtonHeld = false;
            held[button] = false;
            mAssign.SetSplitPointModeParam(false);
            mTransferredIds.clear();
            // A release selects a slot only if nothing else happened during the hold. Press 1 and
            // 2, then release 1: button 2 is still held and the flag stays. Releasing 2 clears it,
            // and neither release selects a slot.
            if (mSlotButtonsCombined)
                mSlotButtonsCombined = IsSlotButtonHeld(held);
            else if (mHardwareEditWhileHeld)
                mHardwareEditWhileHeld = IsSlotButtonHeld(held);
            else
                SelectSlotFromHardware(mCurrentSlot, button);
        }
    }
    // Its listeners show the slot again, whichever it is now.
    const ParamValue current = mParams.GetConstParamInterface(tabId).GetValue();
    mParams.SetParamValueFromSource(ParamSource::kController, tabId, ParamValue(current.GetFloat()));
}

// Copies a holder parameter's new value into the family record it belongs to. The same holder may
// be listed under several slots, so the loop does not stop at the first match. References to a
// missing slot, family or index are skipped.
void ParamMappingMgr::OnHolderChanged(uint32_t id)
{
    const auto holderId = static_cast<int32_t>(id);
    for (uint32_t h = 0; h < kSlotCount; ++h)
    {
        const auto found = mSlotStates[h].holderParams.find(holderId);
        if (found == mSlotStates[h].holderParams.end())
            continue;
        const HolderRef& ref = found->second;
        if (ref.recordSlot >= mSlotStates.size())
            continue;
        auto& families = mSlotStates[ref.recordSlot].families;
        const auto family = families.find(ref.familyName);
        if (family == families.end() || ref.index >= family->second.destinationIds.size())
            continue;
        int32_t destination = MappingDetail::ReadHolderValue(mParams.GetConstParamInterface(id).GetValue());
        // The holder stores an id relative to a slot: value 12 with offset 1 becomes 12 +
        // kParamIdsPerSlot. -1 is left alone, or "no destination" would turn into a real id.
        if (destination != -1 && ref.slotOffset != kAnySlot)
            destination += ref.slotOffset * static_cast<int32_t>(kParamIdsPerSlot);
        int32_t& stored = family->second.destinationIds[ref.index];
        if (stored == destination)
            continue;
        // A preset or an undo step rewrote the holder: the audio side's
        // caches and snapshot follow.
        const PublishScope publish(*this);
        // The scope opened above ends after the write to stored, so the new destination is in
        // place by then.
        mMappingChanged.exchange(true);
        stored = destination;
    }
}

void ParamMappingMgr::ShowSlotInPresetBrowser(uint32_t slot)
{
    JuceBrenvikLib::PresetBrowserController* browser =
        mPresetManager != nullptr ? mPresetManager->GetBrowserController() : nullptr;
    if (browser == nullptr)
    {
        // Slot changes start before the editor builds the browser.
        BRENVIK_LOG("gui", kLogWarning, "The preset Browser Controller hasn't been created yet");
        return;
    }
    browser->SelectSlot(static_cast<int32_t>(slot));
}

// Loads the slots the current preset needs, then settles which one is shown and writes it to the
// tab. loadedPart is 1 or 2 when a single part was loaded, and 0 otherwise.
void ParamMappingMgr::UpdateCurrentSlot(uint32_t loadedPart, const std::function<void()>& completion)
{
    if (!mReady || mSlotUpdateSuspended)
        return;
    // Cleared on every way out: nested reactions read them.
    const juce::ScopedValueSetter<bool> loading(mLoadingSlots, true, false);
    const juce::ScopedValueSetter<bool> updating(mSlotUpdateInProgress, true, false);

    JuceBrenvikLib::PresetDataId identity;
    const std::vector<JuceBrenvikLib::PresetDataId>* parts = nullptr;
    if (mPresetManager != nullptr)
    {
        identity = mPresetManager->GetCurrentPreset().id;
        parts = &mPresetManager->GetCurrentPreset().children;
    }
    const int32_t instrument = identity.instrumentId;
    const bool twoParts = identity.mode == 1 && IsPlayerOfParts(instrument) &&
                          identity.instrumentPart1 != 0 && identity.instrumentPart2 != 0;
    // Parts count from 1 and children from 0, so part 2 is children[1]. A part past the end of the
    // list does not count as empty.
    const bool partEmpty = loadedPart >= 1 && parts != nullptr && loadedPart <= parts->size() &&
                           (*parts)[loadedPart - 1].instrumentId == 0;

    std::vector<uint32_t> slots;
    if (!IsPlayerOfParts(instrument))
    {
        slots = {0};
        mCurrentSlot = 0;
    }
    else if (loadedPart == 0 && !twoParts)
    {
        const uint32_t slot = identity.instrumentPart1 == 0 ? 2 : 1;
        slots = {slot};
        mCurrentSlot = slot;
    }
    else if (loadedPart == 2 && partEmpty)
    {
        slots = {1};
        mCurrentSlot = 1;
    }
    else if (loadedPart == 1 && partEmpty)
    {
        slots = {2};
        mCurrentSlot = 2;
    }
    else
    {
        // The parts first: slot 0's macros are built from their mappings.
        slots = {1, 2, 0};
        // Neither part counts as active in this product.
        if (twoParts)
            mCurrentSlot = 0;
    }

    bool stateChanged = false;
    for (const uint32_t slot : slots)
    {
        mWorkingSlot = slot;
        PresetMacroAnalysis analysis;
        if (mPresetManager != nullptr)
            AnalysePresetMacros(mPresetManager->GetCurrentPreset(), loadedPart, slot, analysis);
        stateChanged = stateChanged || analysis.anyMacroContent;
        LoadCurrentSlot(ParamSource::kInstrumentChange, analysis.reloadMappings, analysis.reloadMacros,
                        analysis.reloadOddMappings, slot);
        // Runs after each loaded slot, so three times for {1, 2, 0}.
        if (completion)
            completion();
    }

    const bool generated = loadedPart != 0 && !partEmpty;
    if (generated)
        GenerateMacro(static_cast<int32_t>(loadedPart), 0, false);

    const std::optional<uint32_t> tab = mParams.GetInternalParamId(kInternalMapControllerTab, 0);
    bool tabChanged = false;
    // A preset restored from the host's state keeps the slot its tab shows.
    if (tab && identity.readFromHostState)
    {
        const uint32_t shown =
            SlotOfControllerTab(mParams.GetConstParamInterface(*tab).GetValue().GetFloat());
        tabChanged = shown != mCurrentSlot;
        mCurrentSlot = shown;
    }

    mWorkingSlot = mCurrentSlot;
    // A single loaded slot is shown even if the tab had another. For {1, 2, 0} with nothing
    // generated and no tab change, back() is slot 0. After an emptied part, mCurrentSlot stays as
    // set above.
    if (slots.size() == 1 || (!generated && !tabChanged))
    {
        if (!partEmpty)
        {
            mCurrentSlot = slots.back();
            mWorkingSlot = slots.back();
        }
    }
    else
    {
        // The loop loaded slot 0 before GenerateMacro ran, so it is loaded once more, without any
        // reload flag.
        LoadCurrentSlot(ParamSource::kInstrumentChange, false, false, false, 0);
    }

    if (tab && !mSelectingSlotFromHardware)
    {
        // HandleParamChanged drops kMapping, so this write does not come back as a slot change.
        mParams.SetParamValueFromSource(ParamSource::kMapping, *tab,
                                        ParamValue(static_cast<float>(mCurrentSlot) * kControllerTabStep));
        if (mPresetManager != nullptr)
            ShowSlotInPresetBrowser(mCurrentSlot);
    }

    // Assigned last, replacing whatever the loads above left in the flag.
    mSlotStateChanged = stateChanged;
    if (mMacroContentPanel != nullptr)
        mMacroContentPanel->RefreshMacroRows();
}

// Finds the source that the next assignment works on and returns its id, or -1. An assignable
// source is its own target; one already mapped yields its mapped parameter; one without a mapping
// is given a free source. A parameter that is unknown, not mappable or without exactly one mapping
// clears the target.
int32_t ParamMappingMgr::SelectAssignTarget(int32_t paramId, bool publish)
{
    uint32_t slot = 0;
    const bool known = paramId == -1 || ParameterDescriptors::GetSlotIdFromParamId(
                                            kSlotCount, static_cast<uint32_t>(paramId), slot);
    const SourceInfo* info = nullptr;
    if (known && paramId != -1)
    {
        const auto found = mSlotStates[slot].sources.find(static_cast<uint32_t>(paramId));
        if (found != mSlotStates[slot].sources.end())
            info = &found->second;
    }
    const auto id = static_cast<uint32_t>(paramId);
    const ParamDescriptor* descriptor = info != nullptr ? &mParams.GetParamDescriptorById(id) : nullptr;
    // descriptor is set only when info is, so testing it first keeps info->nbMapping from reading
    // through null.
    if (descriptor == nullptr || !descriptor->HasMappingRole(MappingRole::kMappable) || info->nbMapping != 1)
    {
        mAssign.SetAssignTargetParamId(-1);
    }
    else if (descriptor->HasMappingRole(MappingRole::kMapAssignable))
    {
        mAssign.SetAssignTargetParamId(paramId);
    }
    else if (int32_t target = -1; GetMappedParamIdAt(id, target, 0))
    {
        mAssign.SetAssignTargetParamId(target);
    }
    else
    {
        // A free assignable source of the shown slot takes the parameter.
        for (const auto& [candidate, candidateInfo] : mSlotStates[slot].sources)
        {
            const ParamDescriptor& other = mParams.GetParamDescriptorById(candidate);
            int32_t taken = -1;
            if (!other.HasMappingRole(MappingRole::kMappable) ||
                !other.HasMappingRole(MappingRole::kMapAssignable) ||
                other.mMappedSlot != static_cast<int32_t>(mCurrentSlot) ||
                GetMappedParamIdAt(candidate, taken, 0))
                continue;
            // The first free candidate becomes the target and is mapped to the parameter at once;
            // the break keeps it from taking a second. If none is free, the earlier target stays.
            mAssign.SetAssignTargetParamId(static_cast<int32_t>(candidate));
            SetMappedParameterModel(id, candidate, 0);
            break;
        }
    }

    if (publish && mParams.GetInternalParamId(kInternalCurrentMapAssignTarget, 0))
    {
        int32_t published = -1;
        int32_t target = -1;
        // What is published is the target's destination, not the target: for a macro mapped to
        // Cutoff, Cutoff's id is published while the macro's id is returned. Without a
        // destination, -1 goes out.
        if (mAssign.GetAssignTargetParamId() != -1 && (info == nullptr || info->nbMapping < 2) &&
            GetMappedParamIdAt(static_cast<uint32_t>(mAssign.GetAssignTargetParamId()), target, 0))
            published = target;
        mAssign.SetAssignTargetParam(published);
    }
    return mAssign.GetAssignTargetParamId();
}

} // namespace Brenvik::WrapperLib
