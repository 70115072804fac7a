#include "wrapperlib/src/core/VST3/Presets/PresetCapture.h"

#include <string>
#include <utility>

#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/VstParam.h"

namespace Brenvik::WrapperLib
{

namespace
{

bool IsSelected(const ParamDescriptor& descriptor, int32_t selection)
{
    return ((selection & PresetCapture::kStateCategory) != 0 && descriptor.HasStorageFlag(kSavedInState)) ||
           ((selection & PresetCapture::kPresetCategory) != 0 && descriptor.HasStorageFlag(kSavedInPreset));
}

void AddValue(BaseController& controller, const BaseParameter& parameter, int32_t selection,
              JuceBrenvikLib::PresetData& preset)
{
    const ParamDescriptor& descriptor = controller.GetParamDescriptorById(parameter.GetId());
    if (descriptor.mName.empty() || !IsSelected(descriptor, selection))
        return;
    const ParamValue& value = parameter.GetValue();
    // A sound's data values (mapping holders, macro names) travel as their
    // bytes; the plug-in's own (the keyboard controller's name, saved in the
    // state only) is taken again by the state's restore.
    if (!value.IsFloat() && !descriptor.HasStorageFlag(kSavedInPreset))
        return;
    // Nothing here tracks macro edits: such values are always kept.
    PresetParamWrapper::StoreValue(preset, descriptor.mName, descriptor, value, /*userChangedMacro=*/true);
    // Data is written in the form a restore gives it (a macro name left
    // empty restores as its size of zeros), so that a state set and saved
    // again keeps its bytes.
    const auto text = preset.paramTexts.find(descriptor.mName);
    if (!value.IsFloat() && text != preset.paramTexts.end())
        text->second = PresetParamWrapper::FitDataText(descriptor, std::move(text->second));
}

} // namespace

JuceBrenvikLib::PresetData PresetCapture::Collect(const JuceBrenvikLib::PresetData& current,
                                                  int32_t selection) const
{
    JuceBrenvikLib::PresetData preset = current;
    preset.paramValues.clear();
    if (mController == nullptr)
        return preset;
    const SlotData slotData = mController->GetParameters().GetSlotData(0);
    if (slotData.mSlot == nullptr)
        return preset;
    for (const InternalParam& parameter : slotData.mSlot->mInternalParameters)
        AddValue(*mController, parameter, selection, preset);
    if (slotData.mVstParameters != nullptr)
    {
        for (int32_t k = 0; k < slotData.mVstParameters->getParameterCount(); ++k)
        {
            if (auto* vst = dynamic_cast<VstParam*>(slotData.mVstParameters->getParameterByIndex(k)))
                AddValue(*mController, *vst, selection, preset);
        }
    }
    return preset;
}

} // namespace Brenvik::WrapperLib
