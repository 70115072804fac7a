#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/testing/ModuleRig.h"
#include "engine/testing/ScopedFlushDenormals.h"
#include "engine/voice/LaneSet.h"
#include "engine/voice/MorvOsc.h"
#include "engine/voice/OscBatch.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ModuleRig;

constexpr uint32_t kOscMaxBlock = 72;
// Full groups and a part-filled one on every lane kernel, one pair synced.
constexpr uint32_t kPairs = 19;
constexpr uint32_t kSynced = 7;

// One oscillator pair with its own settings; the batched twin and the
// reference get the same ones (and the same generator seeds).
struct Pair
{
    // A free-running pair has no pitch envelope, cross-modulation or sync.
    Pair(float rate, uint32_t index, bool freeRunning = false)
    {
        for (MorvOsc* osc : {&reference, &batched})
        {
            osc->SetParameter(MorvOsc::KeyCV1, 2.0f + 0.5f * static_cast<float>(index % 11));
            osc->SetParameter(MorvOsc::KeyCV2, 2.3f + 0.45f * static_cast<float>(index % 11));
            osc->SetParameter(MorvOsc::Freq1, 0.5f);
            osc->SetParameter(MorvOsc::MasterTune, 0.5f);
            osc->SetParameter(MorvOsc::Detune2, 0.55f);
            osc->SetParameter(MorvOsc::Fenv, index % 3 == 0 && !freeRunning ? 0.8f : 0.5f);
            // Saw, pulse, triangle and saw with pulse on both oscillators.
            osc->SetParameter(MorvOsc::Saw1, index % 4 == 0 || index % 4 == 3 ? 1.0f : 0.0f);
            osc->SetParameter(MorvOsc::Square1, index % 4 == 1 || index % 4 == 3 ? 1.0f : 0.0f);
            osc->SetParameter(MorvOsc::Saw2, index % 4 == 2 ? 1.0f : 0.0f);
            osc->SetParameter(MorvOsc::Square2, index % 4 == 0 ? 1.0f : 0.0f);
            osc->SetParameter(MorvOsc::PW, 0.1f * static_cast<float>(index % 5));
            osc->SetParameter(MorvOsc::Level1, 1.0f);
            osc->SetParameter(MorvOsc::Level2, 0.7f);
            osc->SetParameter(MorvOsc::NoiseLevel, index % 2 == 0 ? 0.3f : 0.0f);
            osc->SetParameter(MorvOsc::Xmod, index % 3 == 1 && !freeRunning ? 0.4f : 0.0f);
            osc->SetParameter(MorvOsc::Sync, index == kSynced && !freeRunning ? 1.0f : 0.0f);
            osc->SetSampleRate(rate, kOscMaxBlock);
            osc->Reset(true);
        }
        for (ModuleRig* rig : {&referenceRig, &batchedRig})
        {
            if (index == 5)
                rig->Disconnect(MorvOsc::PitchEnvelope);
            rig->SetModulation(MorvOsc::PWMod1, index == 1 ? 0.3f : 0.0f);
            rig->SetModulation(MorvOsc::LevelMod2, index == 3 ? -0.4f : 0.0f);
        }
    }

    // A moving pitch envelope, the same in both rigs.
    void Feed(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float env = 0.3f * std::sin(0.002f * static_cast<float>(time++));
            for (ModuleRig* rig : {&referenceRig, &batchedRig})
                if (rig->Input(MorvOsc::PitchEnvelope) != nullptr)
                    rig->Input(MorvOsc::PitchEnvelope)[i] = env;
        }
    }

    MorvOsc reference{"Osc"};
    MorvOsc batched{"Osc"};
    ModuleRig referenceRig{MorvOsc::kInputCount, MorvOsc::kOutputCount, kOscMaxBlock};
    ModuleRig batchedRig{MorvOsc::kInputCount, MorvOsc::kOutputCount, kOscMaxBlock};
    uint32_t time = 0;
};

class OscBatchTest : public ::testing::TestWithParam<float>
{
};

// Renders the pairs through a batch and alone, block by block, on every lane
// kernel this processor runs, and expects the same bits on all three outputs
// and the same phases after.
void ExpectBatchRendersWhatEachPairRendersAlone(float rate, const std::vector<bool>& freeRunning,
                                                std::initializer_list<LaneSet> sets)
{
    dsp::testing::ScopedFlushDenormals flush;
    for (const LaneSet set : sets)
    {
        if (!SelectLaneSet(set))
            continue;
        SCOPED_TRACE(set == LaneSet::Sse2 ? "SSE2" : set == LaneSet::Avx2 ? "AVX2" : "AVX-512");
        std::vector<std::unique_ptr<Pair>> pairs;
        uint32_t synced = 0;
        for (uint32_t p = 0; p < freeRunning.size(); ++p)
        {
            pairs.push_back(std::make_unique<Pair>(rate, p, freeRunning[p]));
            synced += p == kSynced && !freeRunning[p] ? 1 : 0;
        }

        OscBatch batch;
        bool identical = true;
        float loudest = 0.0f;
        for (uint32_t b = 0; b < 150; ++b)
        {
            // 45 frames end in a part that fills no whole square of lane rows.
            const uint32_t frames = b % 3 == 2 ? kOscMaxBlock : b % 3 == 1 ? 45 : 48;
            for (auto& pair : pairs)
            {
                pair->Feed(frames);
                dsp::ProcessSubModule(pair->reference, pair->referenceRig.Context(frames));
                pair->batched.DeferTo(&batch);
                dsp::ProcessSubModule(pair->batched, pair->batchedRig.Context(frames));
                pair->batched.DeferTo(nullptr);
            }
            ASSERT_EQ(batch.Count(), pairs.size() - synced);
            batch.Render();
            for (auto& pair : pairs)
            {
                for (uint32_t output = 0; output < MorvOsc::kOutputCount; ++output)
                {
                    const float* expected = pair->referenceRig.Output(output);
                    const float* actual = pair->batchedRig.Output(output);
                    for (uint32_t i = 0; i < frames; ++i)
                    {
                        ASSERT_TRUE(std::isfinite(actual[i]));
                        identical = identical && expected[i] == actual[i];
                        loudest = std::max(loudest, std::fabs(expected[i]));
                    }
                }
            }
        }
        EXPECT_GT(loudest, 1.0f);
        EXPECT_TRUE(identical);
        for (auto& pair : pairs)
        {
            EXPECT_EQ(pair->batched.Phase1(), pair->reference.Phase1());
            EXPECT_EQ(pair->batched.Phase2(), pair->reference.Phase2());
        }
    }
    SelectLaneSet(WidestLaneSet());
}

// Oscillator pairs rendered through a batch give what each pair's own loop
// gives, for every waveform, with cross-modulation, pitch envelope and
// modulated widths and levels, in every lane set (AVX-512 takes sixteen in
// one register); a synced pair is left to render itself.
TEST_P(OscBatchTest, RendersWhatEachPairRendersAlone)
{
    ExpectBatchRendersWhatEachPairRendersAlone(GetParam(), std::vector<bool>(kPairs, false),
                                               {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512});
}

// Two free-running pairs share a lone pair's register, and so do the one or
// two past a full register of lanes; a pair that is not free (pitch
// envelope, cross-modulation) sends the two back to the lanes.
TEST_P(OscBatchTest, PairsBesideEachOtherRenderWhatEachRendersAlone)
{
    const std::vector<std::vector<bool>> cases = {{true, true},
                                                  {true, false},
                                                  {false, true},
                                                  std::vector<bool>(9, true),
                                                  std::vector<bool>(10, true),
                                                  {true, true, true}};
    for (const std::vector<bool>& freeRunning : cases)
    {
        SCOPED_TRACE(::testing::Message() << freeRunning.size() << " pairs, the first free " << freeRunning[0]
                                          << ", the last " << freeRunning.back());
        ExpectBatchRendersWhatEachPairRendersAlone(GetParam(), freeRunning, {LaneSet::Sse2, LaneSet::Avx2});
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, OscBatchTest, ::testing::Values(48000.0f, 22050.0f, 96000.0f));

} // namespace
} // namespace Brenvik::Processor
