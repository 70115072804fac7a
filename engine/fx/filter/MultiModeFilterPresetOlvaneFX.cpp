/*
 * Maps the musician's controls onto the inner filter and blends its output with the dry input. The
 * constructor fixes the filter's allowed modes and links the shared controls. PrepareProcess turns
 * type and slope into a position in that mode list and fills wetBuffer, which Process reads after
 * running the filter. PrepareProcess therefore has to come before Process for the same block, and
 * OnSampleRateChanged before both, because it sizes the buffer.
 */
#include "engine/fx/filter/MultiModeFilterPresetOlvaneFX.h"

#include <xmmintrin.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/fx/common/SmootherSetup.h"

namespace Brenvik::dsp
{

namespace
{

using MappingTools::kMappingExponential;

std::vector<ModuleParam> EffectParams()
{
    // The order has to match the constants kWet to kCombFreq, since Own() finds a parameter by its
    // offset from kWet.
    std::vector<ModuleParam> params;
    params.emplace_back("Wet");
    params.emplace_back("Mode", 5u, 0.0f, 1.0f);
    params.emplace_back("Freq", kMappingExponential, false, 20.0f, 20000.0f, 6.0f, 0.5f);
    params.emplace_back("Q", kMappingExponential, false, 0.5f, 15.0f, 5.0f, 0.5f);
    params.emplace_back("Slope", 3u, 12.0f, 12.0f);
    params.emplace_back("CombFreq", kMappingExponential, false, 20.0f, 2000.0f, 6.0f, 0.5f);
    return params;
}

} // namespace

MultiModeFilterPresetOlvaneFX::MultiModeFilterPresetOlvaneFX(std::string moduleName)
    : ModuleContainer<MultiModeFilter>(std::move(moduleName), 5, 2, EffectParams(), std::tuple<>())
{
    // The filter's mode parameter takes positions in this list: mode 10 sits at position 7, mode
    // 19 at 9. The list covers each mode FilterModeFor can return and is set here because the
    // filter ignores new lists once it has a sample rate.
    GetFilter().SetAllowedModes({1, 2, 3, 5, 6, 7, 9, 10, 11, 19, 20});
    AddParameterLink(kFreq - kWet, MultiModeFilter::kFreq);
    AddParameterLink(kQ - kWet, MultiModeFilter::kQ);
    AddParameterLink(kCombFreq - kWet, MultiModeFilter::kCombFreq);
    GetFilter().SetParameter(MultiModeFilter::kStereo, 1.0f);
    GetFilter().SetParameter(MultiModeFilter::kFMAmount, 0.0f);
}

int32_t MultiModeFilterPresetOlvaneFX::FilterModeFor(int32_t type, int32_t slope)
{
    if (type == kCombFeedback)
        return 19;
    if (type == kCombFeedForward)
        return 20;
    // Whole division: 24 gives 2 steps, and so would 30. Band-pass (2) at 24 dB becomes 2 * 4 + 2
    // = 10; the comb types have already returned, whatever the slope.
    const int32_t steps = slope / 12;
    if (type < kLowPass || type > kBandPass || steps < 1 || steps > 3)
        return -1;
    return type * 4 + steps;
}

void MultiModeFilterPresetOlvaneFX::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    wetLength = SizeBlockBuffers(wetStorage, blockSize, 1);
    wetBuffer = wetStorage.data();
    ConfigureInterpolating(wetSmoother, 0.01, rate, blockSize);
}

void MultiModeFilterPresetOlvaneFX::OnReset(bool)
{
    wetSmoother.SetValue(Own(kWet).GetValue());
}

// Audio thread.
bool MultiModeFilterPresetOlvaneFX::PrepareProcess(const ProcessContext& context)
{
    wetSmoother.SetTarget(Own(kWet).GetModulatedValue(context, 2));
    wetSmoother.ProcessBlock(wetBuffer, std::min(context.frameCount, wetLength));
    if (paramChanged[kMode - kWet] != 0 || paramChanged[kSlope - kWet] != 0)
    {
        const int32_t filterMode = FilterModeFor(static_cast<int32_t>(Own(kMode).GetValue()),
                                                 static_cast<int32_t>(Own(kSlope).GetValue()));
        if (filterMode >= 0)
        {
            const float position = GetFilter().modePosition[static_cast<size_t>(filterMode)];
            GetFilter().SetParameterValue(MultiModeFilter::kMode, std::max(0.0f, position));
        }
    }
    return true;
}

// Audio thread.
bool MultiModeFilterPresetOlvaneFX::Process(const ProcessContext& context)
{
    const uint32_t n = context.frameCount;
    // wetBuffer holds wetLength values, the same limit PrepareProcess applied when filling it.
    if (n > wetLength)
        return false;
    const auto input = [&context](uint32_t index)
    { return index < context.inputCount ? context.inputs[index] : nullptr; };
    filterInputs[0] = input(0);
    filterInputs[1] = input(1);
    // Input 2 of this effect modulates the wet amount, but the filter would read its own input 2
    // as frequency modulation, so it is disconnected here.
    filterInputs[2] = nullptr;
    filterInputs[3] = input(3);
    filterInputs[4] = input(4);
    ProcessContext filterContext = context;
    filterContext.inputs = filterInputs;
    filterContext.inputCount = 5;
    ProcessSubModule(GetFilter(), filterContext);

    // out = in + (out - in) x wet, four frames at a time.
    const uint32_t whole = n & ~3u;
    for (uint32_t c = 0; c < 2; ++c)
    {
        const float* in = c < context.inputCount ? context.inputs[c] : nullptr;
        float* out = c < context.outputCount ? context.outputs[c] : nullptr;
        if (in == nullptr || out == nullptr)
            continue;
        for (uint32_t i = 0; i < whole; i += 4)
        {
            const __m128 x = _mm_loadu_ps(in + i);
            const __m128 y = _mm_loadu_ps(out + i);
            // The aligned load needs wetBuffer on a 16-byte boundary; the audio pointers may lie
            // anywhere. With x = 1, y = 0 and wet 0.25 the result is 0.75.
            _mm_storeu_ps(out + i, _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), _mm_load_ps(wetBuffer + i))));
        }
    }
    return true;
}

} // namespace Brenvik::dsp
