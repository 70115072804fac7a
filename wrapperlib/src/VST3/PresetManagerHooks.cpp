/*
 * Passes the preset manager's part selection, name lookup, slot files, state and undo requests on
 * to the controller. With a null mController each method does nothing or answers empty, false or
 * null, though SetCurrentChild still stores the child.
 */
#include <optional>
#include <string>

#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

void PresetManager::SetCurrentChild(int32_t child)
{
    // Stored before the check, so a negative child, or one set without a controller, is kept but
    // goes no further.
    currentChild = child;
    if (mController == nullptr || child < 0)
        return;
    const auto part = static_cast<uint32_t>(child);
    if (part != 0)
        mController->RebuildSlotView(part);
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    mappings.SetCurrentSlot(part);
    // Assign mode ends only on selecting part 0; child 2 rebuilds its view and leaves the mode
    // alone here.
    if (part == 0 && mappings.IsAssignModeOn())
        mappings.SetAssignModeParam(false);
}

std::string PresetManager::GetParameterDisplayName(const std::string& displayName)
{
    if (mController == nullptr)
        return {};
    const int32_t instrument = mController->GetSlotInstrumentId(0);
    // Testing the sign first keeps a negative id from wrapping to a huge unsigned one in the cast.
    const ParameterDescriptors* descriptors =
        instrument > 0 ? ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument)) : nullptr;
    if (descriptors == nullptr)
        return {};
    // The VST table comes first, so a display name present in both tables gives the VST
    // parameter's name.
    for (const auto* table :
         {&descriptors->GetVstParamDescriptors(), &descriptors->GetInternalParamDescriptors()})
        for (const ParamDescriptor& descriptor : *table)
            if (descriptor.mDisplayName == displayName)
                return descriptor.mName;
    return {};
}

bool PresetManager::LoadSlotParameterFile(int32_t slot)
{
    if (mController == nullptr || slot <= 0)
        return false;
    const int32_t instrument = mController->GetSlotInstrumentId(static_cast<uint32_t>(slot));
    return instrument > 0 && mController->LoadParamFile(instrument).mOk;
}

bool PresetManager::ApplyPresetData(const JuceBrenvikLib::PresetData& preset)
{
    if (mController == nullptr)
        return false;
    // The const preset is copied, so the caller's data stays as it was whatever the controller
    // does with its argument.
    JuceBrenvikLib::PresetData applied = preset;
    return mController->setStateFromPresetData(applied, true) != 0;
}

JuceBrenvikLib::IUndoSystemGetter* PresetManager::GetUndoSystemGetter()
{
    return mController;
}

void PresetManager::StorePresetStateForUndo(bool flag)
{
    if (mController != nullptr)
        mController->StorePresetStateForUndo(flag ? 1 : 0);
}

void PresetManager::PushPresetUndoableChange()
{
    if (mController != nullptr)
        mController->PushPresetUndoableChange();
}

} // namespace Brenvik::WrapperLib
