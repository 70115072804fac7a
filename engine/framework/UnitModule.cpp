/*
 * Stores a leaf module's parameter values and records which of them changed. Writes by index pass
 * through the shared rules, which compare with the current value before storing, while sample-rate
 * changes, hard resets and new mappings set flags without comparing. The code relies on
 * paramChanged being at least as long as params.
 */
#include "engine/framework/UnitModule.h"

#include <algorithm>
#include <utility>

namespace Brenvik::dsp
{

void WriteNormalized(ModuleParam& record, uint8_t& changedFlag, bool& anyChanged, float normalizedValue)
{
    // A set flag skips the comparison, so writing the old value back does not clear it: 0, 0.4, 0
    // leaves the flag at 1.
    if (changedFlag != 0)
    {
        anyChanged = true;
    }
    else if (normalizedValue != record.GetNormalizedValue())
    {
        changedFlag = 1;
        anyChanged = true;
    }
    record.normalized = normalizedValue;
    record.valueState = NormalizedNewer;
}

UnitModule::UnitModule(std::string moduleName, uint32_t inputs, uint32_t outputs, uint32_t capacity)
    : Module(std::move(moduleName), inputs, outputs), paramChanged(capacity, 0)
{
    // The flags already cover the full capacity while params is still empty; index checks
    // therefore use params.size().
    params.reserve(capacity);
}

// records is moved from before the flags are sized, so the size is read from params, which is
// declared first and hence initialized first.
UnitModule::UnitModule(std::string moduleName, uint32_t inputs, uint32_t outputs,
                       std::vector<ModuleParam> records)
    : Module(std::move(moduleName), inputs, outputs), params(std::move(records)),
      paramChanged(params.size(), 0)
{
}

UnitModule::UnitModule(std::string moduleName, uint32_t inputs, uint32_t outputs,
                       const std::vector<std::string>& names)
    : Module(std::move(moduleName), inputs, outputs), paramChanged(names.size(), 0)
{
    params.reserve(names.size());
    for (const std::string& paramName : names)
        params.emplace_back(paramName);
}

void UnitModule::AddParameter(ModuleParam record)
{
    params.push_back(std::move(record));
    // Grows only beyond the constructor's capacity; flags set earlier keep their values.
    if (paramChanged.size() < params.size())
        paramChanged.resize(params.size(), 0);
}

void UnitModule::MarkAllParametersChanged()
{
    MarkFlags(paramChanged, anyParamChanged, true);
}

void UnitModule::SetSampleRate(float sampleRate, uint32_t blockSize)
{
    Module::SetSampleRate(sampleRate, blockSize);
    MarkAllParametersChanged();
}

void UnitModule::Reset(bool hard)
{
    Module::Reset(hard);
    if (hard)
        MarkAllParametersChanged();
}

bool UnitModule::SetParameter(uint32_t index, float normalizedValue)
{
    // An index past the end is ignored, yet the result is still true.
    if (index < params.size())
        WriteNormalized(params[index], paramChanged[index], anyParamChanged, normalizedValue);
    return true;
}

float UnitModule::GetParameter(uint32_t index)
{
    return index < params.size() ? params[index].GetNormalizedValue() : 0.0f;
}

void UnitModule::GetParameterName(uint32_t index, NameBuffer& out)
{
    if (index >= params.size())
        return;
    AppendPrefix(out);
    out.Append(params[index].name);
}

void UnitModule::ChangeParameterMapping(uint32_t index, const MappingChange& change)
{
    if (index >= params.size())
        return;
    params[index].Remap(change);
    paramChanged[index] = 1;
    anyParamChanged = true;
}

bool UnitModule::SetParameterValue(uint32_t index, float realValue)
{
    if (index < params.size())
        WriteValue(params[index], paramChanged[index], anyParamChanged, realValue);
    return true;
}

} // namespace Brenvik::dsp
