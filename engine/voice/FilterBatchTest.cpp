#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/testing/ModuleRig.h"
#include "engine/testing/ScopedFlushDenormals.h"
#include "engine/voice/Filter.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/LaneSet.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ModuleRig;

constexpr uint32_t kFilterMaxBlock = 72;
// More than the widest kernel takes at once, in either mode.
constexpr uint32_t kFilters = 31;
// The two-pole filters past a few: more than one register of them.
constexpr uint32_t kTwoPoleFrom = 22;

// One filter with its own settings and signals; the batched twin and the
// reference get the same ones.
struct Voice
{
    Voice(float rate, float level, uint32_t index)
    {
        // Four-pole and two-pole filters mixed, so that the batch groups them
        // into full groups and part-filled ones.
        const bool fourPole = index != 1 && index != 4 && index < kTwoPoleFrom;
        const uint32_t k = index % 6;
        for (Filter* filter : {&reference, &batched})
        {
            filter->SetParameter(Filter::Freq, 0.35f + 0.12f * static_cast<float>(k));
            filter->SetParameter(Filter::Res, k == 2 ? 0.95f : 0.2f * static_cast<float>(k % 4));
            filter->SetParameter(Filter::FourPoleMode, fourPole ? 1.0f : 0.0f);
            filter->SetParameter(Filter::OptimLevel, level);
            filter->SetParameter(Filter::KeyTrack, k == 3 ? 1.0f : 0.0f);
            filter->SetParameterValue(Filter::KeyCV, 2.5f);
            filter->SetSampleRate(rate, kFilterMaxBlock);
            filter->Reset(true);
        }
        for (ModuleRig* rig : {&referenceRig, &batchedRig})
        {
            if (k == 0)
                rig->Disconnect(Filter::AudioB);
            rig->SetModulation(Filter::CutoffOffset, k == 5 ? -0.2f : 0.0f);
            rig->SetModulation(Filter::ResonanceOffset, k == 5 ? 0.3f : 0.0f);
        }
        random.seed(11 + index);
        peak = 2.0f + 3.0f * static_cast<float>(k);
        sweep = index % 2 == 0;
    }

    // The next block's inputs, the same in both rigs: noise on the audio
    // inputs and, for some filters, a moving envelope.
    void Feed(uint32_t frames)
    {
        std::uniform_real_distribution<float> noise(-peak, peak);
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float a = noise(random);
            const float c = noise(random);
            // The others hold their envelope for runs of frames that end
            // inside blocks.
            const float env = sweep ? 0.5f + 0.5f * std::sin(0.003f * static_cast<float>(time))
                                    : 0.25f + 0.125f * static_cast<float>(time / 61 % 3);
            ++time;
            for (ModuleRig* rig : {&referenceRig, &batchedRig})
            {
                rig->Input(Filter::AudioA)[i] = a;
                if (rig->Input(Filter::AudioB) != nullptr)
                    rig->Input(Filter::AudioB)[i] = 0.5f * a;
                rig->Input(Filter::AudioC)[i] = c;
                rig->Input(Filter::CutoffEnvelope)[i] = env;
            }
        }
    }

    Filter reference{""};
    Filter batched{""};
    ModuleRig referenceRig{Filter::kInputCount, Filter::kOutputCount, kFilterMaxBlock};
    ModuleRig batchedRig{Filter::kInputCount, Filter::kOutputCount, kFilterMaxBlock};
    std::mt19937 random;
    float peak;
    bool sweep;
    uint32_t time = 0;
};

struct BatchCase
{
    float rate;
    float level; // normalized accuracy: 0, 0.5, 1
};

// Which voices render in block b: every voice in every block, or a lone
// four-pole and a lone two-pole filter whose first also joins three others
// in half the blocks, so that its state passes between the lone loop and
// the groups'.
bool Renders(bool lone, uint32_t voice, uint32_t b)
{
    if (!lone)
        return true;
    return voice <= 1 || ((voice == 2 || voice == 3 || voice == 5) && b % 4 < 2);
}

class FilterBatchTest : public ::testing::TestWithParam<BatchCase>
{
};

// Filters rendered through a batch give what each filter's own loop gives,
// for every accuracy, oversampling factor and both modes, in full groups,
// part-filled ones and alone, with blocks longer and shorter than the
// batch's pass over its inputs and shorter than the resampling chains, on
// every lane kernel this processor runs.
TEST_P(FilterBatchTest, RendersWhatEachFilterRendersAlone)
{
    dsp::testing::ScopedFlushDenormals flush;
    const BatchCase setup = GetParam();
    for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512})
    {
        if (!SelectLaneSet(set))
            continue;
        for (const bool lone : {false, true})
        {
            SCOPED_TRACE(set == LaneSet::Sse2 ? "SSE2" : set == LaneSet::Avx2 ? "AVX2" : "AVX-512");
            SCOPED_TRACE(lone ? "lone filters" : "every filter");
            std::vector<std::unique_ptr<Voice>> voices;
            for (uint32_t v = 0; v < kFilters; ++v)
                voices.push_back(std::make_unique<Voice>(setup.rate, setup.level, v));

            FilterBatch batch;
            bool identical = true;
            float loudest = 0.0f;
            for (uint32_t b = 0; b < 120; ++b)
            {
                // 45 frames end in a part that fills no whole square of lane
                // rows; 5 oversampled steps are fewer than the chains' sections.
                const uint32_t frames = b % 4 == 3 ? 5 : b % 4 == 2 ? kFilterMaxBlock : b % 4 == 1 ? 45 : 48;
                uint32_t rendered = 0;
                // The cutoff moves while the lone two-pole filter's envelope holds.
                if (b == 60)
                    for (Filter* filter : {&voices[1]->reference, &voices[1]->batched})
                        filter->SetParameter(Filter::Freq, 0.8f);
                for (uint32_t v = 0; v < kFilters; ++v)
                {
                    if (!Renders(lone, v, b))
                        continue;
                    Voice* voice = voices[v].get();
                    ++rendered;
                    voice->Feed(frames);
                    dsp::ProcessSubModule(voice->reference, voice->referenceRig.Context(frames));
                    voice->batched.DeferTo(&batch);
                    dsp::ProcessSubModule(voice->batched, voice->batchedRig.Context(frames));
                    voice->batched.DeferTo(nullptr);
                }
                ASSERT_EQ(batch.Count(), rendered);
                batch.Render();
                EXPECT_EQ(batch.Count(), 0u);
                for (uint32_t v = 0; v < kFilters; ++v)
                {
                    if (!Renders(lone, v, b))
                        continue;
                    const float* expected = voices[v]->referenceRig.Output(0);
                    const float* actual = voices[v]->batchedRig.Output(0);
                    for (uint32_t i = 0; i < frames; ++i)
                    {
                        ASSERT_TRUE(std::isfinite(actual[i]));
                        identical = identical && expected[i] == actual[i];
                        loudest = std::max(loudest, std::fabs(expected[i]));
                    }
                }
            }
            EXPECT_GT(loudest, 0.01f);
            EXPECT_TRUE(identical);
        }
    }
    SelectLaneSet(WidestLaneSet());
}

INSTANTIATE_TEST_SUITE_P(RatesAndAccuracies, FilterBatchTest,
                         ::testing::Values(BatchCase{48000.0f, 0.0f}, BatchCase{48000.0f, 0.5f},
                                           BatchCase{48000.0f, 1.0f}, BatchCase{44100.0f, 0.0f},
                                           BatchCase{22050.0f, 0.0f}, BatchCase{32000.0f, 0.5f},
                                           BatchCase{96000.0f, 0.0f}, BatchCase{192000.0f, 0.0f},
                                           BatchCase{192000.0f, 1.0f}));

// A filter that finds the batch full renders its block at once.
TEST(FilterBatchFullTest, FilterRendersItselfWhenTheBatchIsFull)
{
    FilterBatch batch;
    Filter filler{""};
    for (uint32_t i = 0; i < FilterBatch::kCapacity; ++i)
    {
        FilterBatch::Block block;
        block.filter = &filler;
        ASSERT_TRUE(batch.Add(block));
    }
    Voice voice(48000.0f, 0.0f, 0);
    voice.Feed(48);
    voice.batched.DeferTo(&batch);
    dsp::ProcessSubModule(voice.batched, voice.batchedRig.Context(48));
    dsp::ProcessSubModule(voice.reference, voice.referenceRig.Context(48));
    EXPECT_EQ(batch.Count(), FilterBatch::kCapacity);
    for (uint32_t i = 0; i < 48; ++i)
        EXPECT_EQ(voice.batchedRig.Output(0)[i], voice.referenceRig.Output(0)[i]);
}

} // namespace
} // namespace Brenvik::Processor
