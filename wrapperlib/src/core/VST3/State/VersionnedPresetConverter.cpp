/*
 * Gathers what a converter needs to know about one slot of a preset, then hands it over and passes
 * the converter's result back. The shared do-nothing converter is also what the
 * IParametersModifier getter here answers.
 */
#include "wrapperlib/src/core/VST3/State/VersionnedPresetConverter.h"

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

VersionnedPresetConverter& VersionnedPresetConverter::GetDefault()
{
    static VersionnedPresetConverter converter;
    return converter;
}

VersionnedPresetConverter& IParametersModifier::GetVersionedPresetConverter()
{
    return VersionnedPresetConverter::GetDefault();
}

uint32_t RunVersionedConverter(VersionnedPresetConverter& converter, JuceBrenvikLib::PresetData& preset,
                               uint32_t slot, const void* source, uint32_t instrumentId)
{
    PresetConversionContext context;
    context.source = source;
    // This lookup and children.at below can both throw, and both run before Convert, so a failed
    // call leaves the preset unconverted.
    context.descriptors = &InstrumentParamDescArray::GetInstance()->At(instrumentId);
    context.key =
        JuceBrenvikLib::GetPresetChildKeyAndName(slot, JuceBrenvikLib::kPresetPlayerInstrument).first;
    context.slot = slot;
    context.preset = &preset;
    // Slot 1 takes children[0] and slot 2 children[1]. The pointer refers into the preset itself,
    // so adding or removing children during a conversion can invalidate it.
    context.partId = slot == 0 ? &preset.id : &preset.children.at(slot - 1);
    return converter.Convert(context);
}

} // namespace Brenvik::WrapperLib
