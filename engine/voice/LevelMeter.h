#pragma once

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/ModuleParam.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// Digital peak programme meter over up to four channels: an instant attack
// and an exponential fall of 20 dB in 1.7 s. After each block channel c
// publishes its peak, held to 0..1, as the normalized value of its parameter
// "Level<c+1>"; the owner reads the records (the changed flags are left alone).
template <uint32_t Channels> class DigitalPPMN : public UnitModule
{
    static_assert(Channels >= 1 && Channels <= 4, "one lane per channel");

public:
    static constexpr uint32_t kParameterCount = Channels;
    // ln 10 / 1.7: the release falls by a decade in 1.7 s.
    static constexpr float kReleaseRate = 1.3544618f;

    explicit DigitalPPMN(std::string moduleName) : UnitModule(std::move(moduleName), Channels, 0, Channels)
    {
        for (uint32_t c = 0; c < Channels; ++c)
            AddParameter(ModuleParam("Level" + std::to_string(c + 1)));
    }

    void OnSampleRateChanged(float sampleRate, uint32_t /*blockSize*/) override
    {
        const float increment = kReleaseRate / sampleRate;
        const float factor = std::exp(-increment);
        std::fill(std::begin(releaseIncrement), std::end(releaseIncrement), increment);
        std::fill(std::begin(releaseFactor), std::end(releaseFactor), factor);
    }

    void OnReset(bool /*hard*/) override { std::fill(std::begin(peak), std::end(peak), 0.0f); }

    bool PrepareProcess(const ProcessContext&) override { return true; }

    // Audio thread. All channels move together, one four-lane step per sample.
    bool Process(const ProcessContext& context) override
    {
        const float* inputs[4] = {};
        for (uint32_t c = 0; c < Channels && c < context.inputCount && context.inputs != nullptr; ++c)
            inputs[c] = context.inputs[c];

        const __m128 signMask = _mm_set1_ps(-0.0f);
        const __m128 zero = _mm_setzero_ps();
        // NaN reads as silence and infinity as the largest float, so that
        // one bad sample cannot stop the meter for good.
        const __m128 largest = _mm_set1_ps(3.40282347e38f);
        const __m128 increment = _mm_load_ps(releaseIncrement);
        const __m128 factor = _mm_load_ps(releaseFactor);
        __m128 p = _mm_load_ps(peak);
        alignas(16) float lanes[4] = {};
        for (uint32_t i = 0; i < context.frameCount; ++i)
        {
            for (uint32_t c = 0; c < Channels; ++c)
                lanes[c] = inputs[c] != nullptr ? inputs[c][i] : 0.0f;
            __m128 x = _mm_andnot_ps(signMask, _mm_load_ps(lanes));
            x = _mm_min_ps(_mm_max_ps(x, zero), largest);
            const __m128 rising = _mm_cmplt_ps(p, x);
            const __m128 falling = _mm_add_ps(_mm_mul_ps(p, factor), _mm_mul_ps(increment, x));
            p = _mm_or_ps(_mm_and_ps(rising, x), _mm_andnot_ps(rising, falling));
        }
        // A long silence would otherwise decay through denormals.
        p = _mm_and_ps(p, _mm_cmpge_ps(p, _mm_set1_ps(1e-30f)));
        _mm_store_ps(peak, p);

        for (uint32_t c = 0; c < Channels; ++c)
        {
            params[c].normalized = std::min(1.0f, std::max(0.0f, peak[c]));
            params[c].valueState = NormalizedNewer;
        }
        return true;
    }

    // Lanes beyond the channel count stay 0.
    alignas(16) float releaseIncrement[4] = {};
    alignas(16) float releaseFactor[4] = {};
    alignas(16) float peak[4] = {};
};

} // namespace Brenvik::dsp
