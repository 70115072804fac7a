#pragma once

// Drives an effect module block by block over whole signals, the way the
// rack does; used by the effects' tests only.

#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/testing/ModuleRig.h"
#include "engine/testing/ScopedFlushDenormals.h"
#include "engine/testing/SignalAnalysis.h"
#include "engine/testing/TestSignals.h"

namespace Brenvik::dsp::testing
{

// The audio inputs 0 and 1 start live, the modulation inputs unconnected
// (marker 0); the host plays at 120 beats per minute.
class EffectRig : public ModuleRig
{
public:
    EffectRig(uint32_t inputs, uint32_t outputs, uint32_t blockSize, float tempo = 120.0f)
        : ModuleRig(inputs, outputs, blockSize, tempo)
    {
        SetActive(0, true);
        if (inputs > 1)
            SetActive(1, true);
    }
};

// Whether two rigs' first frames of each output hold the same values (-0
// and +0 alike); the first difference is named.
inline ::testing::AssertionResult SameOutputs(EffectRig& a, EffectRig& b, uint32_t channels, uint32_t frames)
{
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            if (!(a.Output(c)[i] == b.Output(c)[i]))
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": "
                                                     << a.Output(c)[i] << " and " << b.Output(c)[i];
    return ::testing::AssertionSuccess();
}

// Whether two rigs' first frames of each output hold the same bits (-0 and
// +0 apart); the first difference is named.
inline ::testing::AssertionResult SameOutputBits(EffectRig& a, EffectRig& b, uint32_t channels,
                                                 uint32_t frames)
{
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            if (std::bit_cast<uint32_t>(a.Output(c)[i]) != std::bit_cast<uint32_t>(b.Output(c)[i]))
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": "
                                                     << a.Output(c)[i] << " and " << b.Output(c)[i];
    return ::testing::AssertionSuccess();
}

// Writes sample(channel, frame) into the first frames of a rig's first
// channels inputs.
template <typename Sample>
void FillInputs(EffectRig& rig, uint32_t channels, uint32_t frames, Sample&& sample)
{
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            rig.Input(c)[i] = sample(c, i);
}

} // namespace Brenvik::dsp::testing
