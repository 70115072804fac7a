/*
 * Answers the preset library's calls by passing them on to the controller's parameters,
 * instruments, mapping manager, state restore and undo. Each hook first checks for a controller,
 * because a manager can exist without one; it then returns an empty, false or null answer, or a
 * fixed default. The macro repairs also depend on the current preset, whose instrument decides
 * which slots are walked.
 */
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The players whose presets carry two parts in slots 1 and 2.
bool IsPartsPlayer(int32_t instrument)
{
    return instrument == 1 || instrument == 60;
}

// The macros a preset's mapping carries.
constexpr int32_t kMacroCount = 4;

} // namespace

void PresetManager::SetCurrentChild(int32_t child)
{
    // The child is kept even without a controller or when it is negative; only the views and
    // mappings below need a real slot.
    currentChild = child;
    if (mController == nullptr || child < 0)
        return;
    const auto part = static_cast<uint32_t>(child);
    if (part != 0)
        mController->GetInstruments().RebuildSlotView(part);
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    mappings.SetCurrentSlot(part);
    // Assign mode is ended only on a move to slot 0; choosing a part leaves it as it was.
    if (part == 0 && mappings.AssignMode().IsAssignModeOn())
        mappings.AssignMode().SetAssignModeParam(false);
}

// Goes from the display name to the descriptor's mName, for the instrument in slot 0. The VST
// table is searched before the internal one, so the first match there wins; an unknown name gives
// an empty string.
std::string PresetManager::GetParameterDisplayName(const std::string& displayName)
{
    if (mController == nullptr)
        return {};
    const int32_t instrument = mController->GetParameters().GetSlotInstrumentId(0);
    const ParameterDescriptors* descriptors =
        instrument > 0 ? ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument)) : nullptr;
    if (descriptors == nullptr)
        return {};
    for (const auto* table :
         {&descriptors->GetVstParamDescriptors(), &descriptors->GetInternalParamDescriptors()})
        for (const ParamDescriptor& descriptor : *table)
            if (descriptor.mDisplayName == displayName)
                return descriptor.mName;
    return {};
}

std::string PresetManager::GetSlotInstrumentName(int32_t slot) const
{
    // Without a controller the name is still answered, for this instrument.
    constexpr int32_t kProductInstrument = 51;
    const int32_t instrument =
        mController != nullptr ? mController->GetParameters().GetSlotInstrumentId(static_cast<uint32_t>(slot))
                               : kProductInstrument;
    return JuceBrenvikLib::GetInstrumentName(instrument, true);
}

bool PresetManager::LoadSlotParameterFile(int32_t slot)
{
    // Slot 0 is refused here, so only the parts' slots can load a file.
    if (mController == nullptr || slot <= 0)
        return false;
    const int32_t instrument = mController->GetParameters().GetSlotInstrumentId(static_cast<uint32_t>(slot));
    return instrument > 0 && mController->GetInstruments().LoadParamFile(instrument).mOk;
}

bool PresetManager::LoadInstrumentParameterFile(int32_t instrumentId)
{
    return mController != nullptr && instrumentId > 0 &&
           mController->GetInstruments().LoadParamFile(instrumentId).mOk;
}

std::string PresetManager::GetMappedParameterName(int32_t id, bool withPrefix)
{
    if (mController == nullptr || id < 0)
        return {};
    // The id comes from a preset file.
    try
    {
        return mController->GetParamMappingMgr().GetMappedParamDisplayName(static_cast<uint32_t>(id),
                                                                           withPrefix);
    }
    catch (const std::exception& error)
    {
        // An id the mapping manager throws on costs only the name: the caller gets an empty string
        // and the load can go on.
        BRENVIK_LOG("preset", kLogWarning, "No mapped parameter ", id, ": ", error.what());
        return {};
    }
}

bool PresetManager::ApplyPresetData(const JuceBrenvikLib::PresetData& preset)
{
    if (mController == nullptr)
        return false;
    // The restore works on a copy, so it cannot alter the caller's preset.
    JuceBrenvikLib::PresetData applied = preset;
    return mController->GetStateRestore().setStateFromPresetData(applied, true) != 0;
}

bool PresetManager::GenerateMacro(int32_t part, uint64_t macroIndex, bool single)
{
    return mController != nullptr &&
           mController->GetParamMappingMgr().GenerateMacro(part, macroIndex, single);
}

// The macro index counts only when single is set; otherwise an empty optional is passed and
// macroIndex is ignored. True means that the call was made, not that a mapping was found.
bool PresetManager::LoadSlotMappings(uint32_t slot, uint64_t macroIndex, bool single)
{
    if (mController == nullptr)
        return false;
    mController->GetParamMappingMgr().LoadCurrentSlot(ParamSource::kController, false, false, false, slot,
                                                      single ? std::optional<uint64_t>(macroIndex)
                                                             : std::nullopt);
    return true;
}

bool PresetManager::RemapSlotParameters()
{
    if (mController == nullptr)
        return false;
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    // The repairs walk the macros; the macro the user edits stays the one.
    const int32_t edited = mapping.GetEditedMacroIndex();
    // Every repair runs, whatever the earlier ones found.
    bool repaired = false;
    // A parts player gets three repairs per macro, slots 1, 2 and then 0, so 12 in all; other
    // instruments get 4, on slot 0 only.
    for (int32_t macro = 0; macro < kMacroCount; ++macro)
    {
        if (IsPartsPlayer(currentPreset.id.instrumentId))
        {
            // The call stands left of the ||, since the other way round an earlier success would
            // skip it.
            repaired = mapping.RepairMacroMappings(1, macro) || repaired;
            repaired = mapping.RepairMacroMappings(2, macro) || repaired;
        }
        repaired = mapping.RepairMacroMappings(0, macro) || repaired;
    }
    // Put back after the last repair, so the walk does not leave another macro being edited.
    mapping.SetEditedMacroIndex(edited);
    return repaired;
}

JuceBrenvikLib::PresetData PresetManager::GetInstrumentPresetData()
{
    JuceBrenvikLib::PresetData preset;
    if (mController != nullptr && mController->GetPresetManager() != nullptr)
    {
        try
        {
            preset = mController->GetPresetManager()->GetCurrentPresetData(0);
        }
        catch (const std::exception& error)
        {
            // The assignment never took place, so the caller gets a default preset rather than an
            // exception.
            BRENVIK_LOG("preset", kLogError,
                        "The instrument's preset data could not be read: ", error.what());
        }
    }
    // Transient marks belong to the session, so they are emptied before the data is handed out.
    preset.id.transientText.clear();
    preset.id.transientFlags = {0, 0};
    return preset;
}

JuceBrenvikLib::IUndoSystemGetter* PresetManager::GetUndoSystemGetter()
{
    // The controller keeps ownership; the pointer is good only as long as the controller lives.
    return mController != nullptr ? &mController->GetUndo() : nullptr;
}

void PresetManager::StorePresetStateForUndo(bool flag)
{
    if (mController != nullptr)
        mController->GetUndo().StorePresetStateForUndo(flag ? 1 : 0);
}

void PresetManager::PushPresetUndoableChange()
{
    if (mController != nullptr)
        mController->GetUndo().PushPresetUndoableChange();
}

} // namespace Brenvik::WrapperLib
