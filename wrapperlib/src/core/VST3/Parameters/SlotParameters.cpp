/*
 * Turns parameter ids into parameters, descriptors and listener registrations for the controller's
 * slots. An index and a slot first become a global id through the id set that the live-preset mode
 * selects, then the slot's records give the parameter behind that id. Descriptors take another
 * path, from the slot's instrument to an edited copy if one exists, else to the instrument's
 * shared tables. Listeners join a registry by id and leave through the registry they report
 * themselves. Gesture, undo and MIDI-learn calls are passed on to the linked rules and editing
 * objects.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/Host/IHostCalls.h"
#include "wrapperlib/src/core/VST3/IControllerStatus.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterSets.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Parameters/IProductParamRules.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/model/Params/GuiParamController.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/VST3/IParamEditing.h"
#include "wrapperlib/src/model/VST3/IValueRoute.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The listener's map says which registry it joined for an id.
ParamListenerRegistry::Bank BankOf(const SlotData& slotData)
{
    // Must give the bank that belongs to the records the parameter was found in.
    // RegisterParamListener therefore passes the same SlotData to the lookup and to this function.
    return slotData.mLive ? ParamListenerRegistry::Bank::kSecondary : ParamListenerRegistry::Bank::kPrimary;
}

// The cast turns a negative index into a very large one, so a single comparison covers both ends.
// An index of -1 gives "#-1", which keeps the error text usable.
template <size_t Count> std::string NameAt(const std::array<std::string_view, Count>& names, int32_t index)
{
    return static_cast<uint32_t>(index) < Count ? std::string(names[static_cast<uint32_t>(index)])
                                                : "#" + std::to_string(index);
}

// The in-slot index when it lies inside the instrument's tables, else none.
const ParamDescriptor* FindInstrumentDescriptor(int32_t instrumentId, uint32_t inSlotIndex)
{
    // Returns null for an unknown instrument or a position past the table's end, so callers can
    // choose their own fallback. The pointer refers into the instrument's shared table and must
    // not be used for edits.
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId));
    if (tables == nullptr)
        return nullptr;
    const std::vector<ParamDescriptor>& table = IsInternalParamId(inSlotIndex)
                                                    ? tables->GetInternalParamDescriptors()
                                                    : tables->GetVstParamDescriptors();
    const uint32_t position = GetTableIndex(inSlotIndex);
    return position < table.size() ? &table[position] : nullptr;
}

// The instrument fills the upper 32 bits and the in-slot index the lower ones: instrument 3 with
// index 5 gives 0x300000005. No slot is part of the key, so slots that hold the same instrument
// share their edited descriptors.
uint64_t OverrideKey(int32_t instrumentId, uint32_t inSlotIndex)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(instrumentId)) << 32) | inSlotIndex;
}

// Ids whose value without the top bit and the six low bits reaches this
// name no slot parameter at all.
constexpr uint32_t kFirstFallbackId = 4000000;
// 4000000 is a multiple of 64, so clearing these bits never moves an id across the limit: 3999999
// becomes 3999936 and stays below, 4000063 becomes 4000000 and is caught.
constexpr uint32_t kLowBitsMask = 0x3F;

// Upper limit of a note range. IsInNoteRange also compares names, since an instrument may have
// fewer notes.
constexpr int32_t kKeyboardNoteParamCount = 128;

} // namespace

// The id set is chosen again on each call, so the same index and slot can give another id after
// the live-preset mode changes. The two reserved lookups below follow the same rule.
std::optional<uint32_t> SlotParameters::GetInternalParamId(int32_t index, int32_t slot)
{
    return ChosenInternalIds().GetInternalParamId(index, slot);
}

std::optional<uint32_t> SlotParameters::GetReservedVstParamId(int32_t index, int32_t slot)
{
    return ChosenInternalIds().GetReservedVstParamId(index, slot);
}

std::optional<uint32_t> SlotParameters::GetReservedInternalParamId(int32_t index, int32_t slot)
{
    return ChosenInternalIds().GetReservedInternalParamId(index, slot);
}

// Tells only that the chosen set has an id for the index. It does not check that a parameter
// exists behind that id.
bool SlotParameters::HasReservedInternalParam(int32_t index, int32_t slot)
{
    return GetReservedInternalParamId(index, slot).has_value();
}

bool SlotParameters::HasReservedVstParam(int32_t index, int32_t slot)
{
    return GetReservedVstParamId(index, slot).has_value();
}

const ParamInterface& SlotParameters::GetConstParamInterface(uint32_t id)
{
    return GetParamInterface(id);
}

// Unlike GetParameter, this never hands back null: the invalid id and an id without a parameter
// both end in the throw.
ParamInterface& SlotParameters::GetParamInterface(uint32_t id)
{
    if (id != kInvalidParamId)
    {
        if (BaseParameter* parameter = GetParameter(id))
            return *parameter;
    }
    // No return follows, so this call has to throw whatever the id is.
    ThrowParamInterfaceNotFound(id);
}

ParamInterface& SlotParameters::RegisterParamListener(uint32_t id, IParamListener* listener)
{
    // Fetched once and used for the lookup, the registry and the bank, so that all three refer to
    // the same set of records. The lookup comes first, so an unknown id throws before a listener
    // is added.
    const SlotData slotData = GetSlotData(GetSlotOfParamId(id));
    BaseParameter* parameter = FindParamEntry(id, slotData);
    if (parameter == nullptr)
        ThrowParamInterfaceNotFound(id);
    // A listener already registered for the id is left as it is.
    if (listener != nullptr)
        slotData.mListenerRegistry->AddListener(id, listener, BankOf(slotData));
    return *parameter;
}

// False means that the index has no id in the chosen set. An id without a parameter is a different
// case and throws from RegisterParamListener.
bool SlotParameters::AddInternalListener(int32_t index, int32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetInternalParamId(index, slot);
    if (!id)
        return false;
    RegisterParamListener(*id, listener);
    return true;
}

bool SlotParameters::AddReservedInternalListener(int32_t index, int32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        return false;
    RegisterParamListener(*id, listener);
    return true;
}

// Removal does not look up the parameter, so it also works when the parameter no longer exists.
// True means that an id was found, not that the listener was registered.
bool SlotParameters::RemoveInternalListener(int32_t index, int32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetInternalParamId(index, slot);
    if (!id)
        return false;
    UnregisterListener(*id, listener);
    return true;
}

bool SlotParameters::RemoveReservedInternalListener(int32_t index, int32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        return false;
    UnregisterListener(*id, listener);
    return true;
}

// Null stands only for an index without an id. If the id exists but has no parameter, the call
// throws.
const ParamInterface* SlotParameters::GetConstInternalParamInterface(int32_t index, int32_t slot)
{
    const std::optional<uint32_t> id = GetInternalParamId(index, slot);
    return id ? &GetConstParamInterface(*id) : nullptr;
}

ParamInterface* SlotParameters::GetInternalParamInterface(int32_t index, int32_t slot)
{
    const std::optional<uint32_t> id = GetInternalParamId(index, slot);
    return id ? &GetParamInterface(*id) : nullptr;
}

// Returns a reference, so a missing id cannot be reported as null as in GetInternalParamInterface.
// It throws std::out_of_range instead, with the reserved name or "#index" in the text.
ParamInterface& SlotParameters::GetReservedInternalParamInterface(int32_t index, int32_t slot)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        throw std::out_of_range("ParamInterface for reserved internal " +
                                NameAt(InternalParamIds::GetReservedInternalNames(), index) + " not found");
    return GetParamInterface(*id);
}

const ParamInterface& SlotParameters::GetConstReservedInternalParamInterface(int32_t index, int32_t slot)
{
    return GetReservedInternalParamInterface(index, slot);
}

// Same contract as the reserved internal variant, but with the reserved VST ids and names.
ParamInterface& SlotParameters::GetReservedVstParamInterface(int32_t index, int32_t slot)
{
    const std::optional<uint32_t> id = GetReservedVstParamId(index, slot);
    if (!id)
        throw std::out_of_range("ParamInterface for reserved vst " +
                                NameAt(InternalParamIds::GetReservedVstNames(), index) + " not found");
    return GetParamInterface(*id);
}

const ParamInterface& SlotParameters::GetConstReservedVstParamInterface(int32_t index, int32_t slot)
{
    return GetReservedVstParamInterface(index, slot);
}

// The caller gets a source code even when the id is invalid or the controller is null and nothing
// is registered. GUI controllers join the primary bank whatever the live-preset mode is, unlike
// listeners added by RegisterParamListener.
ParamSource SlotParameters::RegisterController(uint32_t id, GuiParamController* controller)
{
    if (id != kInvalidParamId && controller != nullptr)
        mLinks.sets.GetListenerRegistry().AddListener(id, controller, ParamListenerRegistry::Bank::kPrimary);
    // Every call consumes a code, so that codes stay unique.
    return SourceOfCode(mRegistrationCounter++);
}

// An invalid id is a quiet no-op, while an id that names no parameter is logged and the registry
// is left untouched.
void SlotParameters::UnregisterController(uint32_t id, GuiParamController* controller)
{
    if (id == kInvalidParamId)
        return;
    if (GetParameter(id) == nullptr)
    {
        LogUnknownControllerParam("inParamId", id, __FILE__, __LINE__, __PRETTY_FUNCTION__);
        return;
    }
    UnregisterListener(id, controller);
}

// Moves a controller from one id to another, leaving the old id before joining the new one. Either
// id may be invalid, which makes the call a plain removal or a plain registration. The source code
// handed out at registration is not renewed.
void SlotParameters::ChangeRegisteredController(GuiParamController* controller, uint32_t oldId,
                                                uint32_t newId)
{
    if (oldId != kInvalidParamId)
    {
        // An unknown old id is only logged, and the registration for the new id still goes ahead.
        if (GetParameter(oldId) != nullptr)
            UnregisterListener(oldId, controller);
        else
            LogUnknownControllerParam("inOldParamId", oldId, __FILE__, __LINE__, __PRETTY_FUNCTION__);
    }
    if (newId != kInvalidParamId && controller != nullptr)
        mLinks.sets.GetListenerRegistry().AddListener(newId, controller,
                                                      ParamListenerRegistry::Bank::kPrimary);
}

// Adds error reporting to LookUpParamEntry, which does the search itself and stays silent. The
// result is the same whether or not the trace is logged.
BaseParameter* SlotParameters::FindParamEntry(uint32_t id, const SlotData& slotData)
{
    if (BaseParameter* parameter = LookUpParamEntry(id, slotData))
        return parameter;
    // The trace is built only when "internal" logs errors: lookups of
    // absent ids are common while instruments change.
    if (Logger().ShouldLog("internal", kLogError))
    {
        const ControllerSlot* slot = slotData.mSlot;
        SlotTraceInfo trace;
        // The slot and the container may be null here, since that can be the very reason the
        // lookup failed. Their counts are then reported as 0.
        trace.internalParameterCount = slot != nullptr ? slot->mInternalParameters.size() : 0;
        trace.vstParameterCount =
            slotData.mVstParameters != nullptr ? slotData.mVstParameters->getParameterCount() : 0;
        if (slot != nullptr)
            trace.instrumentUI = slot->mInstrumentUI;
        trace.slotId = static_cast<int32_t>(slotData.mSlotId);
        LogParamNotFound(id, trace);
    }
    return nullptr;
}

// Searches three stores: the slot's internal parameters, the VST parameters owned by a slot other
// than 0, and for slot 0 the container, where the id itself is the position. An id that fits none
// gives null.
BaseParameter* SlotParameters::LookUpParamEntry(uint32_t id, const SlotData& slotData) noexcept
{
    ControllerSlot* slot = slotData.mSlot;
    const uint32_t offset = static_cast<uint32_t>(slotData.mSlotId) * kParamIdsPerSlot;
    if (slot != nullptr)
    {
        if (IsInternalParamId(id))
        {
            // With slot 2, an internal id whose part below the flag is 2000007 gives index 7. The
            // flag must go before the subtraction.
            const uint32_t index = (id & ~kInternalParamFlag) - offset;
            if (index < slot->mInternalParameters.size())
                return &slot->mInternalParameters[index];
        }
        else if (slotData.mSlotId != 0)
        {
            // An id below the slot's range wraps around and then fails the size check: 1000005
            // looked up in slot 2 gives 4293967301.
            const uint32_t index = id - offset;
            if (index < slot->mVstParameters.size())
                return slot->mVstParameters[index].get();
        }
        else if (slotData.mVstParameters != nullptr &&
                 id < static_cast<uint32_t>(slotData.mVstParameters->getParameterCount()))
        {
            // The container holds only the controller's own parameters.
            auto* parameter = dynamic_cast<VstParam*>(
                slotData.mVstParameters->getParameterByIndex(static_cast<Steinberg::int32>(id)));
            if (parameter != nullptr)
                return parameter;
        }
    }
    return nullptr;
}

// Fallback ids are answered before the slot check in GetParamDescriptor, so they do not cause its
// out-of-range log entry. The flag is removed first, which applies the limit to internal and VST
// ids alike.
const ParamDescriptor& SlotParameters::GetParamDescriptorById(uint32_t id)
{
    if (((id & ~kInternalParamFlag) & ~kLowBitsMask) >= kFirstFallbackId)
        return mLinks.sets.GetDescriptors().mDefaultDescriptor;
    return GetParamDescriptor(id, std::nullopt);
}

// Describes by the slot's published instrument and reads only the instrument's original tables.
// Changes made through GetEditableDescriptor are not visible here, and bad ids get the default
// descriptor without a log entry.
const ParamDescriptor& SlotParameters::GetPublishedParamDescriptor(uint32_t id)
{
    const ParamDescriptor& fallback = mLinks.sets.GetDescriptors().mDefaultDescriptor;
    const uint32_t slot = GetSlotOfParamId(id);
    if (((id & ~kInternalParamFlag) & ~kLowBitsMask) >= kFirstFallbackId ||
        slot >= InternalParamIds::kSlotCount)
        return fallback;
    const ParamDescriptor* found =
        FindInstrumentDescriptor(GetPublishedSlotInstrumentId(slot), GetInSlotIndex(id));
    return found != nullptr ? *found : fallback;
}

// An explicit instrumentId takes the place of the slot's own instrument, but the slot taken from
// the id must still be in range. Out-of-range slots and unknown instruments get the default
// descriptor, so the result is always a valid reference.
const ParamDescriptor& SlotParameters::GetParamDescriptor(uint32_t id, std::optional<int32_t> instrumentId)
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= mLinks.sets.GetDescriptors().mSlotNb)
    {
        BRENVIK_LOG_AT("internal", kLogError, "out of range param id ", id, ". Deduced slot id :", slot);
        return mLinks.sets.GetDescriptors().mDefaultDescriptor;
    }
    // The preset loader's thread describes by the live-preset records.
    const int32_t instrument = instrumentId.value_or(GetSlotInstrumentId(slot));
    const uint32_t inSlotIndex = GetInSlotIndex(id);
    // The edited copy has to be looked for before the shared tables, or changes to mapping and
    // unit would have no effect on readers.
    const auto edited = mDescriptorOverrides.find(OverrideKey(instrument, inSlotIndex));
    if (edited != mDescriptorOverrides.end())
        return *edited->second;
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument));
    if (tables == nullptr)
        return mLinks.sets.GetDescriptors().mDefaultDescriptor;
    return tables->GetDescriptor(inSlotIndex);
}

// Makes a private copy of the descriptor on the first edit and returns that same copy afterwards,
// so the instrument's shared table stays as it was. The copy lives behind a unique_ptr, so its
// address holds while the map grows. Null means a bad slot or no such parameter.
ParamDescriptor* SlotParameters::GetEditableDescriptor(uint32_t id)
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= mLinks.sets.GetDescriptors().mSlotNb)
    {
        BRENVIK_LOG_AT("internal", kLogError, "out of range param id ", id, ". Deduced slot id :", slot);
        return nullptr;
    }
    const int32_t instrument = mLinks.sets.GetSlots(false)[slot].mInstrumentId;
    const uint32_t inSlotIndex = GetInSlotIndex(id);
    // The subscript inserts an empty entry when the key is new, and the code below must either
    // fill it or remove it.
    std::unique_ptr<ParamDescriptor>& edited = mDescriptorOverrides[OverrideKey(instrument, inSlotIndex)];
    if (edited == nullptr)
    {
        const ParamDescriptor* original = FindInstrumentDescriptor(instrument, inSlotIndex);
        if (original == nullptr)
        {
            // An empty entry must not stay in the map, because GetParamDescriptor dereferences
            // what it finds without a null check.
            mDescriptorOverrides.erase(OverrideKey(instrument, inSlotIndex));
            return nullptr;
        }
        edited = std::make_unique<ParamDescriptor>(*original);
    }
    return edited.get();
}

// Checks the value against the descriptor before touching the parameter, so a refused value
// changes nothing. The kind must match the default's: float with float, data with data.
bool SlotParameters::AssignParamValue(const SlotData& slotData, const ParamDescriptor& descriptor,
                                      ParamSource source, uint32_t id, ParamValue& value)
{
    if (descriptor.mDefaultValue.IsFloat() != value.IsFloat())
        return false;
    // A data parameter declares its size through its default.
    if (!descriptor.HasStorageFlag(kVariableSizeData) &&
        descriptor.mDefaultValue.GetDataSize() < value.GetDataSize())
        return false;
    BaseParameter* parameter = FindParamEntry(id, slotData);
    if (parameter == nullptr)
        return false;
    parameter->MarkChangedSinceNotified();
    parameter->SetParamValue(value, source, 0);
    return true;
}

// An unchanged name returns early, which also spares the host a needless restart. An empty name
// restores the descriptor's display name.
void SlotParameters::SetParamTitle(uint32_t id, const std::string& name)
{
    if (id == kInvalidParamId)
        return;
    BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || parameter->GetName() == name)
        return;
    parameter->SetName(name.empty() ? GetParamDescriptor(id, std::nullopt).mDisplayName : name);
    // The parameter is already renamed at this point, and only the notice to the host depends on
    // these conditions. Internal parameters do not trigger it, and neither do changes during
    // initialisation or a preset load.
    if (!IsInternalParamId(id) && mLinks.status.IsInitialised() && !mLinks.status.IsInitialising() &&
        !mLinks.status.IsPresetLoading())
    {
        // Only a host that gave a handler hears it.
        if (mLinks.host.HasHostHandler())
            mLinks.host.RestartHost(Steinberg::Vst::kParamTitlesChanged);
    }
}

// Changes only the live parameter. The descriptor keeps its default, so AssignParamValue still
// checks kind and size against the original one.
void SlotParameters::SetParamDefaultValue(uint32_t id, float value)
{
    if (id == kInvalidParamId)
        return;
    if (BaseParameter* parameter = GetParameter(id))
        parameter->SetDefaultValue(value);
}

// Updates both the parameter and the descriptor, so that later reads of either agree. The
// descriptor copy is shared by slots with the same instrument, but only the parameter with this id
// takes the new mapping at once.
void SlotParameters::SetParamMapping(uint32_t id, const MappingTools::PotardMapping& mapping)
{
    if (id == kInvalidParamId)
        return;
    // The cast gives null for a missing parameter and for one that is not a VstParam. The
    // descriptor is updated even then.
    if (auto* parameter = dynamic_cast<VstParam*>(GetParameter(id)))
        parameter->SetMapping(mapping);
    if (ParamDescriptor* descriptor = GetEditableDescriptor(id))
        descriptor->mMapping = mapping;
}

// Works like SetParamMapping, except that the unit is set on whatever kind of parameter is found.
void SlotParameters::SetParamUnit(uint32_t id, const std::string& unit)
{
    if (id == kInvalidParamId)
        return;
    if (BaseParameter* parameter = GetParameter(id))
        parameter->SetUnit(unit);
    if (ParamDescriptor* descriptor = GetEditableDescriptor(id))
        descriptor->mUnit = unit;
}

const ParamDescriptor* SlotParameters::FindDescriptorByName(const std::string& name, int32_t instrumentId)
{
    const std::optional<uint32_t> id =
        ParameterDescriptors::FindParamIdByPrefixedName(static_cast<uint32_t>(instrumentId), name);
    if (!id)
        return nullptr;
    // The instrument is passed on so that the descriptor comes from the tables the name was found
    // in, not from those of the instrument now in the slot. Edited copies still take precedence.
    return &GetParamDescriptor(*id, instrumentId);
}

// One slot still building its UI is enough to make the whole controller busy, even when no
// initialisation or preset load is running.
bool SlotParameters::IsBusy()
{
    for (const ControllerSlot& slot : mLinks.sets.GetSlots(false))
    {
        if (slot.mBuildingUI)
            return true;
    }
    return mLinks.status.IsInitialising() || mLinks.status.IsPresetLoading();
}

int32_t SlotParameters::GetSelectedPart()
{
    return mLinks.editing.GetSelectedPart();
}

int32_t SlotParameters::GetPresetManagerState()
{
    return mLinks.editing.GetPresetManagerState();
}

// With first 10 and prefix "Note", id 12 counts only if its descriptor is named "Note3". The lower
// bound is tested first, so the unsigned subtraction cannot wrap.
bool SlotParameters::IsInNoteRange(uint32_t first, uint32_t id, const std::string& prefix)
{
    // The range is read by position, but an instrument may declare fewer
    // than 128 notes: a parameter after the last one is not a note.
    return id >= first && id < first + kKeyboardNoteParamCount &&
           GetParamDescriptorById(id).mName == prefix + std::to_string(id - first + 1);
}

// Splits 0 to 1 into equal steps, one per item. With 4 items, 0.5 gives 2, while 1.0 gives 4 and
// is clamped to 3. Without items the result is 0, which is then not a valid position in a list.
int32_t SlotParameters::GetItemIndex(uint32_t id, float value)
{
    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
    const auto count =
        static_cast<int32_t>(descriptor.mItemList != nullptr ? descriptor.mItemList->mNames.size() : 0);
    if (count == 0)
        return 0;
    const float scaled = std::trunc(value * static_cast<float>(count));
    // Clamped before the conversion: a value far out of range must not
    // overflow it.
    return static_cast<int32_t>(std::clamp(scaled, 0.0f, static_cast<float>(count - 1)));
}

// The empty list is handled before the index is used, because GetItemIndex returns 0 for it. For a
// list with items, the clamp keeps the index inside.
std::string SlotParameters::GetItemName(uint32_t id, float value)
{
    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
    if (descriptor.mItemList == nullptr || descriptor.mItemList->mNames.empty())
        return {};
    return descriptor.mItemList->mNames[static_cast<size_t>(GetItemIndex(id, value))];
}

// Evaluated anew on each call, so a change of mode takes effect at the next lookup. Mode 1 is the
// only one that selects the second set.
InternalParamIds& SlotParameters::ChosenInternalIds()
{
    return mLinks.sets.GetIds(GetLivePresetMode() == 1);
}

// Begin and end of an edit go to the product rules, whereas the queries about the edited parameter
// below go to the editing object.
void SlotParameters::BeginEdit(ParamSource source, uint32_t id)
{
    mLinks.rules.BeginEdit(source, id);
}

void SlotParameters::EndEdit(ParamSource source, uint32_t id)
{
    mLinks.rules.EndEdit(source, id);
}

int32_t SlotParameters::GetEditedParamId() const
{
    return mLinks.editing.GetEditedParamId();
}

bool SlotParameters::IsUnderGesture(uint32_t id) const
{
    return mLinks.editing.IsUnderGesture(id);
}

void SlotParameters::RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& value,
                                                   bool force)
{
    mLinks.editing.RecordParameterUndoableChange(source, id, value, force);
}

bool SlotParameters::SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value)
{
    // The other overload takes a non-const reference. Passing a copy selects that overload instead
    // of calling this one again, and keeps the caller's value unchanged.
    ParamValue copy(value);
    return SetParamValueFromSource(source, id, copy);
}

// The widget is ignored: the learn target is chosen by parameter id alone.
void SlotParameters::OnParamClicked(uint32_t targetId, bool unassign, bool setMode, void* /*widget*/)
{
    mLinks.editing.SelectLearnTarget(targetId, unassign, setMode);
}

bool SlotParameters::IsMidiLearnModeOn() const
{
    return mLinks.editing.IsMidiLearnModeOn();
}

void SlotParameters::SetMidiAssignMode(bool on)
{
    mLinks.editing.SetMidiAssignMode(on);
}

int32_t SlotParameters::GetSelectedMidiLearnParamId()
{
    return mLinks.editing.GetSelectedMidiLearnParamId();
}

void SlotParameters::ClearMidiLearnSelection()
{
    mLinks.editing.ClearMidiLearnSelection();
}

// Asks the listener itself which registry holds it for this id, so neither the slot's records nor
// the bank is needed. A null listener, or one that reports no registry for the id, is left alone.
void UnregisterListener(uint32_t id, IParamListener* listener)
{
    if (listener == nullptr)
        return;
    if (ParamListenerRegistry* registry = listener->FindListenerRegistry(id))
        registry->RemoveListener(id, listener);
}

} // namespace Brenvik::WrapperLib
