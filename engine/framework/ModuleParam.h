#pragma once

#include <cstdint>
#include <string>

#include "basictools/math/mapping/PotardMapping.h"
#include "engine/framework/ProcessContext.h"

namespace Brenvik::dsp
{

enum ParamKind : int32_t
{
    Plain = 0,
    Stepped = 18,
    // Any other kind is the mapping type the record was built with.
};

enum ValueState : int32_t
{
    InSync = 0,
    NormalizedNewer = 1,
    ValueNewer = 2,
};

// A knob mapping that replaces a parameter's declared one after the module
// was built (the product re-shapes some module controls).
struct MappingChange
{
    int32_t type = 0; // knob-mapping type code; 0 is linear over 0..1
    float min = 0.0f;
    float max = 1.0f;
    float shape1 = 0.0f;
    float shape2 = 0.0f;
    bool reversed = false;
};

// One parameter: a normalized value 0..1 (what the host exchanges) and a real
// value in the parameter's units (what the DSP reads), converted lazily. Values
// are stored unclamped; the conversions clamp or cap when they read.
class ModuleParam
{
public:
    // Plain, with an empty name.
    ModuleParam();
    // Plain: the real value equals the normalized value.
    explicit ModuleParam(std::string paramName);
    // Stepped: count values from first, step apart (a negative step counts down).
    ModuleParam(std::string paramName, uint32_t steps, float first, float step);
    // Mapped through the knob mapping of the given type over [min, max].
    ModuleParam(std::string paramName, int32_t mappingType, bool reversed, float min, float max, float shape1,
                float shape2);

    // Read many times a block: the conversion, when one is due, is out of line.
    float GetNormalizedValue()
    {
        if (valueState == ValueNewer)
            SyncNormalized();
        return normalized;
    }
    float GetValue()
    {
        if (valueState == NormalizedNewer)
            SyncValue();
        return value;
    }

    // The real value without caching a stale one.
    float PeekValue() const { return valueState == NormalizedNewer ? ToValue(normalized) : value; }

    // The real value with this block's modulation: input index of the context
    // adds its first sample to the normalized value. Inline for the common
    // unmodulated read. Audio thread.
    float GetModulatedValue(const ProcessContext& context, uint32_t index)
    {
        if (const float* input = context.ActiveInput(index))
            return ModulatedValue(input[0]);
        return GetValue();
    }
    // The same per sample over the context's frameCount. Audio thread.
    void GetModulatedValues(const ProcessContext& context, uint32_t index, float* out);
    // Normalized to real values; count is a multiple of 4. Audio thread.
    void MapBlock(float* out, const float* in, uint32_t count) const;

    // The real value of a normalized one (clamped for mapped kinds, capped
    // at the last step for stepped ones).
    float ToValue(float normalizedValue) const;
    float ToNormalized(float realValue) const;

    // Takes the new mapping and range and rests at the new minimum
    // (normalized 0). Throws CException for an unknown mapping type. Not for
    // the audio thread.
    void Remap(const MappingChange& change);

    MappingTools::PotardMapping mapping;
    std::string name;
    int32_t kind = Plain;
    float stepCount = 2.0f;
    float stepSize = 1.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float normalized = 0.0f;
    float value = 0.0f;
    int32_t valueState = InSync;

private:
    float ModulatedValue(float modulation);
    float SteppedValue(float normalizedValue) const;
    void SyncNormalized();
    void SyncValue();
};

} // namespace Brenvik::dsp
