/*
 * Converts a parameter between its normalized position and its real value, singly or in blocks.
 * Conversions take one of three paths: plain values pass unchanged, stepped ones are counted out
 * from an end of the range, and the rest go through the knob mapping. The state field marks which
 * side is newer, and the next read of the other side converts and caches it. Modulation is added
 * to the normalized side and its result is returned without being stored.
 */
#include "engine/framework/ModuleParam.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "basictools/math/mapping/PotardMappingUtils.h"

namespace Brenvik::dsp
{

namespace
{

float Clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

} // namespace

ModuleParam::ModuleParam() = default;

ModuleParam::ModuleParam(std::string paramName) : name(std::move(paramName))
{
}

// With 3 steps from 10 by -5 the last value is 0, so the range becomes 0..10 while the value
// starts at 10.
ModuleParam::ModuleParam(std::string paramName, uint32_t steps, float first, float step)
    : name(std::move(paramName)), kind(Stepped), stepCount(static_cast<float>(steps)), stepSize(step),
      value(first)
{
    const float last = first + (static_cast<float>(steps) - 1.0f) * step;
    minValue = step >= 0.0f ? first : last;
    maxValue = step >= 0.0f ? last : first;
}

// The kind takes the mapping code, so code 0 makes a plain parameter whose range does not enter
// the conversions.
ModuleParam::ModuleParam(std::string paramName, int32_t mappingType, bool reversed, float min, float max,
                         float shape1, float shape2)
    : mapping(MappingTools::CreatePotardMapping(static_cast<MappingTools::MappingType>(mappingType), -1, min,
                                                max, shape1, shape2)),
      name(std::move(paramName)), kind(mappingType), minValue(min), maxValue(max), value(min)
{
    mapping.flipped = reversed;
}

void ModuleParam::Remap(const MappingChange& change)
{
    // Built before any other field changes, so a throw here leaves the record as it was.
    mapping = MappingTools::CreatePotardMapping(static_cast<MappingTools::MappingType>(change.type), -1,
                                                change.min, change.max, change.shape1, change.shape2);
    mapping.flipped = change.reversed;
    kind = change.type;
    minValue = change.min;
    maxValue = change.max;
    value = change.min;
    normalized = 0.0f;
    valueState = InSync;
}

float ModuleParam::SteppedValue(float n) const
{
    // With 4 steps, 0.5 gives step 2; 1.0 gives 4, one too many, which the cap brings back to 3.
    const float k = std::floor(n * stepCount);
    const float d = std::min(std::abs(stepSize) * k, maxValue - minValue);
    return stepSize >= 0.0f ? minValue + d : maxValue - d;
}

float ModuleParam::ToValue(float n) const
{
    if (kind == Plain)
        return n;
    if (kind == Stepped)
        return SteppedValue(n);
    const float x = Clamp01(mapping.flipped ? 1.0f - n : n);
    const float y = mapping.Map(x);
    // An absolute mapping already returns real units; the others return a share of the range.
    if (mapping.IsAbsolute())
        return y;
    return mapping.min + (mapping.max - mapping.min) * y;
}

float ModuleParam::ToNormalized(float v) const
{
    if (kind == Plain)
        return v;
    if (kind == Stepped)
    {
        // Divides by the span between the end values, not by the step count: 2 in 0..3 gives 2/3,
        // and floor(2/3 * 4) reads back as 2.
        const float span = maxValue - minValue;
        if (span == 0.0f)
            return 0.0f;
        return stepSize < 0.0f ? (maxValue - v) / span : (v - minValue) / span;
    }
    float x = v;
    if (!mapping.IsAbsolute())
    {
        const float lo = mapping.min;
        const float hi = mapping.max;
        // The range may run downwards, but std::clamp needs its bounds in order; an empty range
        // would divide by zero.
        x = hi == lo ? 0.0f : (std::clamp(v, std::min(lo, hi), std::max(lo, hi)) - lo) / (hi - lo);
    }
    float y = mapping.Unmap(x);
    // Undoes the flip after the curve, because ToValue flips before it.
    if (mapping.flipped)
        y = 1.0f - y;
    return Clamp01(y);
}

void ModuleParam::SyncValue()
{
    value = ToValue(normalized);
    valueState = InSync;
}

void ModuleParam::SyncNormalized()
{
    normalized = ToNormalized(value);
    valueState = InSync;
}

float ModuleParam::ModulatedValue(float modulation)
{
    return ToValue(Clamp01(GetNormalizedValue() + modulation));
}

void ModuleParam::GetModulatedValues(const ProcessContext& context, uint32_t index, float* out)
{
    const uint32_t count = context.frameCount;
    if (const float* input = context.ActiveInput(index))
    {
        const float base = GetNormalizedValue();
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Clamp01(base + input[i]);
        MapBlock(out, out, count);
        return;
    }
    std::fill(out, out + count, GetValue());
}

void ModuleParam::MapBlock(float* out, const float* in, uint32_t count) const
{
    // Whole groups of four only, as the block code everywhere works.
    count &= ~3u;
    if (kind == Plain)
    {
        std::copy(in, in + count, out);
        return;
    }
    if (kind == Stepped)
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = SteppedValue(in[i]);
        return;
    }
    // The mapping works in place on out, so the flipped or clamped input has to be there before it
    // runs.
    if (mapping.flipped)
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Clamp01(1.0f - in[i]);
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Clamp01(in[i]);
    }
    mapping.MapBlock(out, count);
    if (!mapping.IsAbsolute())
    {
        const float lo = mapping.min;
        const float span = mapping.max - mapping.min;
        for (uint32_t i = 0; i < count; ++i)
            out[i] = lo + span * out[i];
    }
}

} // namespace Brenvik::dsp
