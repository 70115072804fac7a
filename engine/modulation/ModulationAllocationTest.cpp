// Counts heap allocations while the modulation modules render.

#include <gtest/gtest.h>

#include <vector>

#include "basictools/testing/AllocationCounter.h"
#include "engine/modulation/ModulationManager.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::IGenerator;

using Brenvik::dsp::testing::kBlock;

// The manager, its buffers and its routes are set up before counting starts, so only the block
// loop is measured. A container that grew during rendering or a parameter change would make the
// final count non-zero.
TEST(ModulationAllocationTest, RenderingAndParameterChangesAllocateNothing)
{
    std::vector<uint32_t> voices;
    voices.reserve(16);
    for (uint32_t v = 0; v < 16; ++v)
        voices.push_back(v);
    ModulationManager manager(voices);
    manager.SetSampleRate(48000.0f, kBlock);
    ModulationMatrix& matrix = manager.Matrix();
    for (uint32_t v = 0; v < 16; ++v)
        matrix.PrepareVoice(v);
    // Opens every seventh route, so the matrix has real work spread over its sources and
    // destinations.
    for (uint32_t route = 0; route < ModulationMatrix::kRouteCount; route += 7)
        manager.SetParameter(route, 0.8f);

    Brenvik::testing::StartCountingAllocations();
    for (int block = 0; block < 300; ++block)
    {
        // True at blocks 10, 60, 110, 160, 210 and 260. The switches go on at 10, 110 and 210 and
        // off at the other three, so both directions of each change are counted.
        if (block % 50 == 10)
        {
            const float on = block % 100 == 10 ? 1.0f : 0.0f;
            manager.SetParameter(ModulationManager::kVibratoOsc1, on);
            manager.SetParameter(ModulationManager::kKeyRetrig, on);
            manager.SetParameter(ModulationManager::kModDispersion, 0.5f);
            manager.SetParameterValue(ModulationManager::kModDispersionSeed, static_cast<float>(block % 7));
            manager.SetParameterValue(ModulationManager::kVibratoWave, static_cast<float>(block % 3));
            manager.SetParameter(ModulationMatrix::kRouteCount + 5, on);
            // The manager's indices run through its children in order: the matrix first, then the
            // main LFO, then the vibrato. An offset of the matrix's count plus the LFO's count
            // therefore reaches the vibrato.
            manager.SetParameter(ModulationMatrix::kParameterCount + LFO::kWaveform,
                                 static_cast<float>(block % 7) / 7.0f);
            manager.SetParameter(ModulationMatrix::kParameterCount + IGenerator::kMidiSync, on);
            // Per-sample LFOs fill whole blocks.
            manager.SetParameter(ModulationMatrix::kParameterCount + LFO::kParameterCount +
                                     IGenerator::kControlRate,
                                 1.0f - on);
            matrix.SetCurrentVoice(block % 16);
            matrix.SetSourceGlobal(6, on > 0.5f, true);
            matrix.ClearVoice(static_cast<uint32_t>(block % 16));
            matrix.PrepareVoice(static_cast<uint32_t>(block % 16));
            manager.ResetState();
        }
        // Source 0 changes from block to block, stepping through 0 to 1.0, so the matrix keeps
        // getting new input.
        for (uint32_t v = 0; v < 16; ++v)
            matrix.GetVoiceSourceBuffer(v, 0).second[0] = static_cast<float>(block % 11) * 0.1f;
        dsp::ProcessContext context;
        context.frameCount = kBlock;
        context.tempo = 120.0f;
        // The transport stands still up to block 100 and runs afterwards, which covers both
        // states.
        context.playing = block > 100 ? 1 : 0;
        context.position = static_cast<float>(block) * 0.002f;
        dsp::ProcessSubModule(manager, context);
    }
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);
}

} // namespace
} // namespace Brenvik::Processor
