/*
 * Exercises the dynamics base class through HalfGain, a minimal subclass that fills its outputs
 * with a constant curve, then tests the smoother and the inline function object on their own.
 * HalfGain's connection refers to its rate field instead of copying the value, so a render that
 * fires it must come after the sample rate has been set.
 */
#include "engine/fx/dynamics/DynamicsModuleInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/fx/common/EffectTestRig.h"

namespace Brenvik::dsp
{
namespace
{

using DynamicsTools::SmootherAR;

// Writes a constant gain curve of 0.5 and records what reached it.
class HalfGain : public DynamicsModuleInterface<SmootherAR, SmootherAR>
{
public:
    HalfGain() : DynamicsModuleInterface("Half", 2, 2, MakeParameters())
    {
        // Index 1 is "AttackMs": neither smoother has parameters, so own parameters start at index
        // 0, which "ConfOnlyComputeGain" takes.
        ConnectParameter(1, gainSmoother(), &SmootherAR::SetAttack, rate);
    }

    void OnDynamicsSampleRateChanged(float sampleRate, uint32_t) override { rate = sampleRate; }
    void OnDynamicsReset(bool) override { ++resets; }
    bool ApplyDynamicsParameterChanges(const ProcessContext&) override { return true; }
    bool ProcessDynamics(const ProcessContext& context) override
    {
        for (uint32_t c = 0; c < context.outputCount; ++c)
            std::fill(context.outputs[c], context.outputs[c] + context.frameCount, 0.5f);
        return true;
    }

    float rate = 0.0f;
    int resets = 0;

private:
    static std::vector<ModuleParam> MakeParameters()
    {
        std::vector<ModuleParam> records;
        records.emplace_back("AttackMs", 1, false, 0.0f, 100.0f, 1.0f, 0.5f);
        return records;
    }
};

TEST(DynamicsModuleInterfaceTest, GainCurvesAreAppliedToTheInputUnlessSwitchedOff)
{
    HalfGain fx;
    fx.SetSampleRate(48000.0f, 16);
    testing::EffectRig rig(2, 2, 16);
    const auto in = testing::Sine(100.0f, 48000.0f, 64);
    auto out = rig.Render(fx, in, &in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ(out[1][i], 0.5f * in[i]);

    // 1.0 is above the 0.5 threshold, so the base skips its multiplication and the bare curve
    // remains in the output.
    fx.SetParameter(0, 1.0f);
    out = rig.Render(fx, in, &in);
    EXPECT_EQ(out[0], std::vector<float>(in.size(), 0.5f));
}

TEST(DynamicsModuleInterfaceTest, ConnectionsFireOnChangeAndSmoothersClearOnReset)
{
    HalfGain fx;
    char text[32] = {};
    NameBuffer name{sizeof text, text};
    fx.GetParameterName(1, name);
    EXPECT_STREQ(text, "Half_AttackMs");

    // Set before the rate on purpose: the setter runs during the render, so it must see 44100 and
    // not the rate at the time of this call.
    fx.SetParameterValue(1, 10.0f);
    fx.SetSampleRate(44100.0f, 16);
    EXPECT_EQ(fx.resets, 1);
    testing::EffectRig rig(2, 2, 16);
    const auto in = testing::Sine(100.0f, 44100.0f, 16);
    rig.Render(fx, in, &in);
    EXPECT_FLOAT_EQ(fx.gainSmoother().attackCoefficient, SmootherAR::Coefficient(10.0f, 44100.0f));

    // Unchanged parameters do not fire again.
    fx.gainSmoother().attackCoefficient = 0.25f;
    rig.Render(fx, in, &in);
    // 0.25 serves as a marker that a second firing would overwrite with the coefficient for 10 ms.
    EXPECT_EQ(fx.gainSmoother().attackCoefficient, 0.25f);

    // With the attack at 0.25 this step leaves 0.25 in channel 1, which the reset below has to
    // clear.
    fx.gainSmoother().Step(1.0f, 1);
    fx.levelSmoother().Step(1.0f, 0);
    fx.Reset(false);
    EXPECT_EQ(fx.resets, 2);
    EXPECT_EQ(fx.gainSmoother().state[1], 0.0f);
    EXPECT_EQ(fx.levelSmoother().state[0], 0.0f);
}

TEST(DynamicsModuleInterfaceTest, SmootherAttacksUpAndReleasesDown)
{
    SmootherAR smoother;
    smoother.attackCoefficient = 0.5f;
    smoother.releaseCoefficient = 0.25f;
    EXPECT_EQ(smoother.Step(1.0f, 0), 0.5f);
    EXPECT_EQ(smoother.Step(1.0f, 0), 0.75f);
    // The fall uses the release coefficient: 0.75 - 0.75 * 0.25 = 0.5625.
    EXPECT_EQ(smoother.Step(0.0f, 0), 0.5625f);
    EXPECT_EQ(smoother.Step(std::nanf(""), 0), 0.5625f) << "NaN leaves the state";
    EXPECT_EQ(smoother.state[1], 0.0f) << "channels are separate";
}

TEST(DynamicsModuleInterfaceTest, StackFunctionCopiesMovesAndDestroysItsCallable)
{
    auto token = std::make_shared<int>(7);
    using Function = stlutils::stack_function<int(int)>;
    // With 8-byte pointers: 120 bytes of buffer, 8 of pointer and 1 of flag, padded to 136.
    static_assert(sizeof(Function) <= 136);
    {
        Function f = [token](int x) { return *token + x; };
        EXPECT_EQ(token.use_count(), 2);
        Function copy = f;
        EXPECT_EQ(token.use_count(), 3);
        // A move hands the shared_ptr over, while the source keeps an emptied callable that its
        // own destructor still destroys.
        Function moved = std::move(copy);
        EXPECT_EQ(moved(3), 10);
        EXPECT_EQ(f(1), 8);
        Function empty;
        EXPECT_FALSE(empty);
        empty = f;
        EXPECT_TRUE(empty);
        EXPECT_EQ(empty(0), 7);
    }
    // Back to 1 only if each captured copy was destroyed exactly once.
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
} // namespace Brenvik::dsp
