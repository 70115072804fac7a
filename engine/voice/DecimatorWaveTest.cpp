/*
 * Runs the batched decimator kernels of each lane set over several chains at once and compares
 * every kept output and the final state with the same chains stepped one sample at a time. Both
 * sides start from one copied state and take the same random input, so a difference points to the
 * kernels' arithmetic or order. The comparison is on raw bytes and leaves no tolerance for
 * rounding.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/voice/Decimator.h"
#include "engine/voice/LaneKernels.h"
#include "engine/voice/LaneSet.h"

namespace Brenvik::Processor
{
namespace
{

// When interpolating, an input arrives on the first step of each group of factor steps and each
// output is kept; otherwise each step has an input and one output per group is kept.
struct WaveCase
{
    int32_t factor;
    uint32_t steps;
    bool interpolating;
    uint32_t chains;
};

// The waves against the chains' own sample loop, bit for bit: stretches
// shorter than the waves' seven steps of skew and longer, every factor's
// rhythm of inputs and kept outputs, and more chains than a group holds, in
// every lane set the processor runs.
TEST(DecimatorWaveTest, WavesGiveWhatEachChainGivesAloneAndLeaveItsState)
{
    const WaveCase cases[] = {
        {2, 1, false, 1},  {2, 2, true, 1},    {2, 6, false, 3}, {2, 8, true, 2},
        {2, 96, false, 5}, {2, 96, true, 9},   {3, 9, false, 4}, {3, 63, true, 1},
        {8, 16, true, 3},  {8, 128, false, 2}, {8, 7, false, 1}, {5, 125, true, 6},
    };
    // The fixed seed draws the same samples on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2})
    {
        if (!LaneSetAvailable(set))
            continue;
        for (const WaveCase& c : cases)
        {
            const DecimationRow& row = *DecimationRowFor(c.factor);
            const uint32_t every = static_cast<uint32_t>(c.factor);
            // Inputs round up, since a group takes its sample as it starts: 7 steps at factor 2
            // would take 4. Outputs round down, since only a finished group gives one: 7 steps at
            // factor 8 give none, and that case checks the state alone.
            const uint32_t inputs = c.interpolating ? (c.steps + every - 1) / every : c.steps;
            const uint32_t outputs = c.interpolating ? c.steps : c.steps / every;
            std::vector<DecimatorChain> chains(c.chains);
            std::vector<std::vector<float>> bare(c.chains, std::vector<float>(inputs));
            std::vector<std::vector<float>> in(c.chains, std::vector<float>(inputs));
            std::vector<std::vector<float>> out(c.chains, std::vector<float>(outputs, -7.0f));
            DecimatorWaves waves;
            waves.row = &row;
            waves.count = c.chains;
            waves.steps = c.steps;
            waves.inputEvery = c.interpolating ? every : 1;
            waves.outputEvery = c.interpolating ? 1 : every;
            for (uint32_t k = 0; k < c.chains; ++k)
            {
                // A chain in the middle of a sound: a state of its own.
                for (int i = 0; i < 40; ++i)
                    chains[k].Process(row, sample(random));
                for (uint32_t i = 0; i < inputs; ++i)
                {
                    bare[k][i] = sample(random);
                    // The kernels take samples with the row's gain already applied, while Process
                    // below gets the bare ones.
                    in[k][i] = row.gain * bare[k][i];
                }
                waves.jobs[k] = {&chains[k], in[k].data(), out[k].data()};
            }
            // Copied after the warm-up but before the kernels run, because they advance the chains
            // through the job pointers.
            std::vector<DecimatorChain> alone = chains;
            if (set == LaneSet::Avx2)
                Avx2Kernels::RunDecimatorWaves(waves);
            else
                Sse2Kernels::RunDecimatorWaves(waves);

            for (uint32_t k = 0; k < c.chains; ++k)
            {
                uint32_t kept = 0;
                for (uint32_t t = 0; t < c.steps; ++t)
                {
                    const bool input = !c.interpolating || t % every == 0;
                    const float x =
                        alone[k].Process(row, input ? bare[k][c.interpolating ? t / every : t] : 0.0f);
                    // The last step of each group is the one kept: steps 2, 5 and 8 at factor 3.
                    if (!c.interpolating && t % every != every - 1)
                        continue;
                    ASSERT_LT(kept, outputs);
                    EXPECT_EQ(0, std::memcmp(&out[k][kept], &x, sizeof x))
                        << "factor " << c.factor << ", " << c.steps << " steps, chain " << k << ", step "
                        << t;
                    ++kept;
                }
                EXPECT_EQ(0, std::memcmp(alone[k].state, chains[k].state, sizeof alone[k].state))
                    << "factor " << c.factor << ", " << c.steps << " steps, chain " << k;
            }
        }
    }
}

} // namespace
} // namespace Brenvik::Processor
