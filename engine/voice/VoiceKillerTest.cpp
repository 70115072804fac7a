/*
 * Drives a killer through whole blocks of constant input and checks the gain it applies, sample by
 * sample, along with the state it reports. The rig processes in place, so each block's result is
 * read back from the input buffers. The tests cover a full fade, a second kill during a fade and
 * the return to Idle by a reset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/ModuleRig.h"
#include "engine/voice/VoiceKiller.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ModuleRig;

// At 48 kHz the 3 ms fade is 144 samples, or 64 + 64 + 16, so it ends inside the third block.
constexpr uint32_t kKillerBlock = 64;

class KillerRig
{
public:
    KillerRig() { killer.SetSampleRate(48000.0f, kKillerBlock); }

    // One block of constant input, processed in place as the voice render
    // does; returns the left channel.
    std::vector<float> Block(float input)
    {
        // Refilled on each call, since the previous block was overwritten by its own output.
        std::fill(buffers.Input(0), buffers.Input(0) + kKillerBlock, input);
        std::fill(buffers.Input(1), buffers.Input(1) + kKillerBlock, -input);
        dsp::ProcessContext context = buffers.Context(kKillerBlock);
        float* inPlace[2] = {buffers.Input(0), buffers.Input(1)};
        context.inputs = inPlace;
        context.outputs = inPlace;
        dsp::ProcessSubModule(killer, context);
        // The right channel was fed the negated input, so equal gains on both sides leave exact
        // negatives.
        for (uint32_t i = 0; i < kKillerBlock; ++i)
            EXPECT_EQ(buffers.Input(1)[i], -buffers.Input(0)[i]);
        return std::vector<float>(buffers.Input(0), buffers.Input(0) + kKillerBlock);
    }

    VoiceKiller killer;
    ModuleRig buffers{2, 2, kKillerBlock};
};

TEST(VoiceKillerTest, FadesWithinThreeMillisecondsThenOutputsZeros)
{
    KillerRig rig;
    EXPECT_EQ(rig.Block(1.0f), std::vector<float>(kKillerBlock, 1.0f)); // idle passes
    rig.killer.SetParameterValue(VoiceKiller::kStateParam, VoiceKiller::Fading);

    std::vector<float> gains;
    for (int block = 1; block <= 3; ++block)
    {
        const std::vector<float> out = rig.Block(1.0f);
        gains.insert(gains.end(), out.begin(), out.end());
        EXPECT_EQ(rig.killer.GetState(), block < 3 ? VoiceKiller::Fading : VoiceKiller::Silent) << block;
    }
    // The first sample is already one step down: sample 0 has gain 143/144 and sample 143 reaches
    // zero.
    for (size_t i = 0; i < 144; ++i)
        EXPECT_NEAR(gains[i], 1.0f - static_cast<float>(i + 1) / 144.0f, 1e-5f) << i;
    // The rest of the third block is still rendered by the fade, at its end value, and must be
    // exactly zero.
    for (size_t i = 144; i < gains.size(); ++i)
        EXPECT_EQ(gains[i], 0.0f) << i;
    for (int block = 0; block < 3; ++block)
        EXPECT_EQ(rig.Block(0.7f), std::vector<float>(kKillerBlock, 0.0f));
}

TEST(VoiceKillerTest, NewKillDuringAFadeRestartsAtFullGain)
{
    KillerRig rig;
    rig.killer.SetParameterValue(VoiceKiller::kStateParam, VoiceKiller::Fading);
    // Leaves the fade at 80/144, about 0.56, well away from both ends.
    rig.Block(1.0f);
    // A fresh kill: the flag changes, the value does not.
    rig.killer.SetParameter(VoiceKiller::kStateParam, 0.0f);
    rig.killer.SetParameterValue(VoiceKiller::kStateParam, VoiceKiller::Fading);
    const std::vector<float> out = rig.Block(1.0f);
    // A fade that merely continued would give 79/144, about 0.55, here instead of 143/144.
    EXPECT_NEAR(out[0], 1.0f - 1.0f / 144.0f, 1e-6f);
}

TEST(VoiceKillerTest, ResetLetsTheVoiceThroughAgain)
{
    KillerRig rig;
    rig.killer.SetParameterValue(VoiceKiller::kStateParam, VoiceKiller::Fading);
    // Three blocks are the fewest that finish the fade, so the reset starts from Silent.
    for (int block = 0; block < 3; ++block)
        rig.Block(1.0f);
    ASSERT_EQ(rig.killer.GetState(), VoiceKiller::Silent);
    rig.killer.Reset(false);
    EXPECT_EQ(rig.killer.GetState(), VoiceKiller::Idle);
    EXPECT_EQ(rig.Block(0.5f), std::vector<float>(kKillerBlock, 0.5f));
}

} // namespace
} // namespace Brenvik::Processor
