#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/Module.h"
#include "engine/framework/ModuleParam.h"

namespace Brenvik::dsp
{

// The changed-flag rules shared by every owner of records (leaf modules,
// containers, cloners). They return nothing: writes always succeed. The last
// two run for many modules every block, so they are inline.
void WriteNormalized(ModuleParam& record, uint8_t& changedFlag, bool& anyChanged, float normalizedValue);

inline void WriteValue(ModuleParam& record, uint8_t& changedFlag, bool& anyChanged, float realValue)
{
    if (changedFlag != 0)
    {
        anyChanged = true;
    }
    else if (realValue != record.PeekValue())
    {
        changedFlag = 1;
        anyChanged = true;
    }
    record.value = realValue;
    record.valueState = ValueNewer;
}

inline void MarkFlags(std::vector<uint8_t>& flags, bool& anyChanged, bool changed)
{
    if (anyChanged || changed)
        std::fill(flags.begin(), flags.end(), static_cast<uint8_t>(changed ? 1 : 0));
    anyChanged = changed;
}

// Base of every leaf module: its parameters are a vector of records with one
// changed flag each. A flag is set only when a write really changes the
// value, and stays set until the owner clears the flags after the next block.
class UnitModule : public Module
{
public:
    // Room for capacity records; the derived constructor appends them.
    UnitModule(std::string moduleName, uint32_t inputs, uint32_t outputs, uint32_t capacity);
    UnitModule(std::string moduleName, uint32_t inputs, uint32_t outputs, std::vector<ModuleParam> records);
    UnitModule(std::string moduleName, uint32_t inputs, uint32_t outputs,
               const std::vector<std::string>& names);

    void SetSampleRate(float sampleRate, uint32_t blockSize) override;
    void Reset(bool hard) override;
    bool SetParameter(uint32_t index, float normalizedValue) override;
    float GetParameter(uint32_t index) override;
    void GetParameterName(uint32_t index, NameBuffer& out) override;
    void MarkParametersChanged(bool changed) override { MarkFlags(paramChanged, anyParamChanged, changed); }
    bool SetParameterValue(uint32_t index, float realValue) override;
    ModuleParam* ParameterRecord(uint32_t index) override
    {
        return index < params.size() ? &params[index] : nullptr;
    }
    // For reading only: unlike ParameterRecord, tells the module nothing.
    const ModuleParam* ReadRecord(uint32_t index) const
    {
        return index < params.size() ? &params[index] : nullptr;
    }
    void ChangeParameterMapping(uint32_t index, const MappingChange& change) override;

    float GetParameterValue(uint32_t index) { return params[index].GetValue(); }
    void AddParameter(ModuleParam record);
    void MarkAllParametersChanged();

    std::vector<ModuleParam> params;
    std::vector<uint8_t> paramChanged;
    bool anyParamChanged = false;
};

} // namespace Brenvik::dsp
