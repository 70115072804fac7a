#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/fx/common/EffectTestRig.h"
#include "engine/fx/lfo/EffectLFO.h"

namespace Brenvik::dsp
{
namespace
{

using testing::EffectRig;

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;

// An LFO at a free rate in Hertz ("RateUnSynced" taken as plain Hertz).
EffectLFO MakeLfo(float hertz, int32_t waveform, bool controlRate)
{
    EffectLFO lfo("LFO", 12345);
    lfo.SetParameterValue(EffectLFO::kRateUnSynced, hertz);
    lfo.SetParameterValue(EffectLFO::kWaveform, static_cast<float>(waveform));
    lfo.SetParameter(EffectLFO::kControlRate, controlRate ? 1.0f : 0.0f);
    return lfo;
}

// The rig marks inputs 0 and 1 as audio; here they are modulation inputs.
void Unmodulated(EffectRig& rig)
{
    rig.SetActive(0, false);
    rig.SetActive(1, false);
}

// The first value of each block, over blocks blocks.
std::vector<std::vector<float>> RunBlocks(EffectLFO& lfo, EffectRig& rig, size_t blocks)
{
    std::vector<std::vector<float>> values(2);
    for (size_t b = 0; b < blocks; ++b)
    {
        rig.context.position = static_cast<float>(b * kBlock * rig.context.tempo / 60.0 / kRate);
        ProcessSubModule(lfo, rig.context);
        values[0].push_back(rig.outputPointers[0][0]);
        values[1].push_back(rig.outputPointers[1][0]);
    }
    return values;
}

TEST(EffectLFOTest, WaveformsOverOneCycle)
{
    // Per sample at 1000 Hz: step i sits at phase i / 48.
    const struct
    {
        int32_t waveform;
        float atQuarter, atHalf, atThreeQuarters;
    } cases[] = {
        {EffectLFO::kSine, 1.0f, 0.0f, -1.0f},    {EffectLFO::kTriangle, 1.0f, 0.0f, -1.0f},
        {EffectLFO::kSawDown, 0.5f, 0.0f, -0.5f}, {EffectLFO::kSawUp, -0.5f, 0.0f, 0.5f},
        {EffectLFO::kSquare, 1.0f, -1.0f, -1.0f},
    };
    for (const auto& c : cases)
    {
        EffectLFO lfo = MakeLfo(1000.0f, c.waveform, false);
        lfo.SetSampleRate(kRate, kBlock);
        EffectRig rig(3, 2, kBlock);
        Unmodulated(rig);
        ProcessSubModule(lfo, rig.context);
        const float* out = rig.outputPointers[0];
        EXPECT_NEAR(out[12], c.atQuarter, 1e-5f) << c.waveform;
        EXPECT_NEAR(out[24], c.atHalf, 1e-5f) << c.waveform;
        EXPECT_NEAR(out[36], c.atThreeQuarters, 1e-5f) << c.waveform;
    }
}

TEST(EffectLFOTest, ControlRateGivesOneValuePerBlockWithSpread)
{
    EffectLFO lfo = MakeLfo(2.0f, EffectLFO::kSine, true);
    lfo.SetParameter(EffectLFO::kStereo, 1.0f);
    lfo.SetParameterValue(EffectLFO::kStereoSpread, 90.0f);
    lfo.SetSampleRate(kRate, kBlock);
    EffectRig rig(3, 2, kBlock);
    Unmodulated(rig);
    const auto values = RunBlocks(lfo, rig, 600);
    // 2 Hz: one cycle per 24000 samples, 500 blocks; the first value sits on
    // the start phase.
    for (size_t b : {0u, 125u, 250u, 375u, 500u, 587u})
    {
        const double phase = 2.0 * M_PI * 2.0 * b * kBlock / kRate;
        EXPECT_NEAR(values[0][b], std::sin(phase), 1e-4) << b;
        EXPECT_NEAR(values[1][b], std::cos(phase), 1e-4) << b;
    }
}

TEST(EffectLFOTest, RateInputAndPhaseInit)
{
    EffectLFO lfo = MakeLfo(0.0f, EffectLFO::kSawUp, true);
    // Normalized rate 0.25 + modulation 0.25 = 0.5 Hz on the plain mapping.
    lfo.SetParameter(EffectLFO::kRateUnSynced, 0.25f);
    lfo.SetParameterValue(EffectLFO::kPhaseInit, 180.0f);
    lfo.SetSampleRate(kRate, kBlock);
    EffectRig rig(3, 2, kBlock);
    Unmodulated(rig);
    rig.SetModulation(0, 0.25f);
    const auto values = RunBlocks(lfo, rig, 501);
    EXPECT_NEAR(values[0][0], 0.0f, 1e-5f);                           // starts at half a cycle
    EXPECT_NEAR(values[0][500], 2.0f * (0.5f + 0.25f) - 1.0f, 1e-4f); // 24000 samples at 0.5 Hz
}

TEST(EffectLFOTest, SyncedPhaseFollowsTheSongPosition)
{
    // A quarter of a bar per cycle at 120 bpm: one beat, 24000 samples.
    EffectLFO lfo("LFO", 1);
    lfo.SetParameter(EffectLFO::kMidiSync, 1.0f);
    lfo.SetParameterValue(EffectLFO::kRateSynced, 5.0f); // GeneratorSyncRates[5] = 1/4
    lfo.SetParameterValue(EffectLFO::kWaveform, EffectLFO::kSawUp);
    lfo.SetParameter(EffectLFO::kControlRate, 1.0f);
    lfo.SetSampleRate(kRate, kBlock);
    EffectRig rig(3, 2, kBlock, 120.0f);
    Unmodulated(rig);
    rig.context.playing = 1;
    const auto values = RunBlocks(lfo, rig, 800);
    for (size_t b : {0u, 250u, 500u, 750u})
    {
        const double beats = b * kBlock * 2.0 / kRate;
        EXPECT_NEAR(values[0][b], 2.0 * (beats - std::floor(beats)) - 1.0, 1e-3) << b;
    }
}

TEST(EffectLFOTest, SampleAndHoldDrawsAtCycleStartsOnly)
{
    EffectLFO lfo = MakeLfo(1000.0f, EffectLFO::kSampleAndHold, false);
    lfo.SetSampleRate(kRate, kBlock);
    EffectRig rig(3, 2, kBlock);
    Unmodulated(rig);
    std::vector<float> out;
    for (int b = 0; b < 4; ++b)
    {
        ProcessSubModule(lfo, rig.context);
        out.insert(out.end(), rig.outputPointers[0], rig.outputPointers[0] + kBlock);
    }
    // A 48-sample cycle: a value holds for exactly one cycle, then changes.
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ(out[i], out[i - i % 48]) << i;
        EXPECT_GE(out[i], -1.0f);
        EXPECT_LE(out[i], 1.0f);
    }
    EXPECT_NE(out[0], out[48]);
    EXPECT_NE(out[48], out[96]);

    // The same seed draws the same values.
    EffectLFO twin = MakeLfo(1000.0f, EffectLFO::kSampleAndHold, false);
    twin.SetSampleRate(kRate, kBlock);
    ProcessSubModule(twin, rig.context);
    EXPECT_EQ(rig.outputPointers[0][0], out[0]);
}

TEST(EffectLFOTest, SyncListsFromTheOwner)
{
    EffectLFO lfo("LFO");
    EXPECT_EQ(lfo.params[EffectLFO::kRateSynced].stepCount, 9.0f);
    EXPECT_EQ(lfo.params[EffectLFO::kAllRateSynced].stepCount, 27.0f);
    EXPECT_EQ(lfo.allRates[3], 5.3333335f);

    lfo.SetSyncRates({4.0f, 2.0f, 1.0f}, {});
    EXPECT_EQ(lfo.params[EffectLFO::kRateSynced].stepCount, 3.0f);
    EXPECT_EQ(lfo.params[EffectLFO::kRateSynced].maxValue, 2.0f);
    EXPECT_EQ(lfo.allRates.size(), 9u);
    EXPECT_EQ(lfo.paramChanged[EffectLFO::kRateSynced], 1);
}

} // namespace
} // namespace Brenvik::dsp
