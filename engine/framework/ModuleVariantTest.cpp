/*
 * Checks ModuleVariant with a slot of ten stub effects, where type k multiplies its input by k +
 * 1, so a rendered sample tells both which type ran and at what gain. The usual sequence sets the
 * slot's own parameters, prepares it, renders blocks of constant 1 and compares the samples with
 * the counters kept by the stubs. A parameter set between renders shows up in the next block,
 * where PrepareProcess reads the change flags. Whether a value is set before or after preparing
 * therefore decides if a test sees a starting state or a transition.
 */
#include "engine/framework/ModuleVariant.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Brenvik::engine
{
namespace
{

using dsp::ModuleParam;
using dsp::NameBuffer;
using dsp::ProcessContext;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// An effect stand-in: multiplies its stereo input by Scale, counts what
// happens to it and remembers the input entries it was given.
template <uint32_t Params, uint32_t Inputs, int Scale> class StubEffect : public dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = Params;

    explicit StubEffect(std::string moduleName) : UnitModule(std::move(moduleName), Inputs, 2, Names()) {}

    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool hard) override { ++(hard ? hardResets : softResets); }
    bool PrepareProcess(const ProcessContext&) override
    {
        // Overwritten in each prepared block, so a test has to read it right after the block it
        // cares about.
        sawChange = anyParamChanged;
        return true;
    }
    bool Process(const ProcessContext& context) override
    {
        ++blocks;
        // Copies the pointers because the variant rebuilds the array behind context.inputs for
        // whichever type runs next.
        seenInputs.assign(context.inputs, context.inputs + context.inputCount);
        // Reads only entries 0 and 1, which lets the rig leave the further inputs null.
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < context.frameCount; ++i)
                context.outputs[c][i] = context.inputs[c][i] * Scale;
        return true;
    }

    int blocks = 0;
    int softResets = 0;
    int hardResets = 0;
    bool sawChange = false;
    std::vector<float*> seenInputs;

private:
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Params; ++i)
        {
            // Appended: GCC 12 misreports "literal + string" in Release builds.
            std::string name("P");
            name += std::to_string(i);
            names.push_back(name);
        }
        return names;
    }
};

// The shape of the effect rack's slot: ten types with its parameter and
// input counts, three shared inputs, two outputs, one extra own parameter.
using Pass = StubEffect<1, 3, 1>;
using Double = StubEffect<18, 11, 2>;
using Triple = StubEffect<13, 10, 3>;
using Slot = ModuleVariant<3, 2, Pass, Double, Triple, StubEffect<16, 5, 4>, StubEffect<18, 5, 5>,
                           StubEffect<32, 6, 6>, StubEffect<7, 6, 7>, StubEffect<23, 8, 8>,
                           StubEffect<16, 10, 9>, StubEffect<18, 5, 10>>;

class TestSlot : public Slot
{
public:
    // The slot's own parameters start after those of all ten types: 1 + 18 + 13 + 16 + 18 + 32 + 7
    // + 23 + 16 + 18 = 162.
    static constexpr uint32_t kOwn = kChildParameterCount;

    explicit TestSlot(std::string moduleName)
        : Slot(std::move(moduleName), {ModuleParam("Dry_Wet")}, "", "Dattorro", "Delay", "Chorus", "Flanger",
               "Phaser", "TS808", "Compressor", "BitCrusher", "MultiModeFilter")
    {
    }
};

using Brenvik::dsp::testing::ParameterName;

// Runs the slot on a stereo input of constant 1 and collects the output.
class SlotRig
{
public:
    SlotRig() : left(kBlock, 1.0f), right(kBlock, 1.0f), outLeft(kBlock), outRight(kBlock)
    {
        // These pointers refer to the rig's own vectors, which must keep their size for as long as
        // the rig is used.
        inputs[0] = left.data();
        inputs[1] = right.data();
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
    }

    // The default of 42 is the slot's full input count; a smaller number makes Process refuse the
    // block.
    ProcessContext Context(uint32_t inputCount = 42)
    {
        ProcessContext context;
        context.inputs = inputs;
        context.inputCount = inputCount;
        context.outputs = outputs;
        context.outputCount = 2;
        context.frameCount = kBlock;
        return context;
    }

    // The left output of a number of blocks, one after another.
    std::vector<float> Run(TestSlot& slot, int blocks)
    {
        std::vector<float> rendered;
        for (int b = 0; b < blocks; ++b)
        {
            // The value -7 is one that no scale or fade here yields, so a sample the slot failed
            // to write stands out.
            std::fill(outLeft.begin(), outLeft.end(), -7.0f);
            // Expects success for each block, so cases where the slot must refuse call
            // ProcessSubModule themselves.
            EXPECT_TRUE(dsp::ProcessSubModule(slot, Context()));
            rendered.insert(rendered.end(), outLeft.begin(), outLeft.end());
        }
        return rendered;
    }

    std::vector<float> left, right, outLeft, outRight;
    float* inputs[42] = {};
    float* outputs[2] = {};
};

void Prepare(TestSlot& slot)
{
    slot.SetSampleRate(kRate, kBlock);
}

// Takes the real value, not the 0 to 1 position that SetParameter uses: 2 selects type 2, and
// values outside the list such as 12 can be set too.
void SetOwn(TestSlot& slot, uint32_t own, float value)
{
    slot.SetParameterValue(TestSlot::kOwn + own, value);
}

TEST(ModuleVariantTest, LaysOutParametersAndInputsTypeAfterType)
{
    TestSlot slot("FX1");
    EXPECT_EQ(slot.GetParameterCount(), 168u);
    EXPECT_EQ(slot.inputCount, 42u);
    EXPECT_EQ(slot.outputCount, 2u);
    // A type advances the next start by its inputs beyond the three shared ones. Pass has none, so
    // types 0 and 1 both start at 3; Double has 11, so type 2 starts at 3 + 8 = 11. The last type
    // starts at 40 and adds 2, which gives the 42 inputs above.
    const uint32_t slices[] = {3, 3, 11, 18, 20, 22, 25, 28, 33, 40};
    for (uint32_t k = 0; k < 10; ++k)
        EXPECT_EQ(slot.SliceStart(k), slices[k]) << k;

    const std::pair<uint32_t, const char*> names[] = {{0, "FX1_P0"},
                                                      {1, "FX1_Dattorro_P0"},
                                                      {18, "FX1_Dattorro_P17"},
                                                      {19, "FX1_Delay_P0"},
                                                      {161, "FX1_MultiModeFilter_P17"},
                                                      {162, "FX1_ModuleType"},
                                                      {163, "FX1_Bypass"},
                                                      {164, "FX1_CopyOnBypass"},
                                                      {165, "FX1_CrossfadeOnBypass"},
                                                      {166, "FX1_FadeOnModuleChange"},
                                                      {167, "FX1_Dry_Wet"}};
    for (const auto& [index, name] : names)
        EXPECT_EQ(ParameterName(slot, index), name) << index;

    // "ModuleType" has one step per type.
    slot.SetParameter(162, 1.0f);
    // Position 1.0 is the top of ten steps numbered from 0, hence 9.
    EXPECT_FLOAT_EQ(slot.extraParams[TestSlot::kModuleType].GetValue(), 9.0f);
}

TEST(ModuleVariantTest, RunsExactlyTheSelectedTypeOnItsInputSlice)
{
    TestSlot slot("FX1");
    SlotRig rig;
    for (uint32_t e = 2; e < 42; ++e)
        rig.inputs[e] = rig.left.data() + e; // distinct, never read
    SetOwn(slot, TestSlot::kModuleType, 2);
    Prepare(slot);
    const std::vector<float> out = rig.Run(slot, 3);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(slot.Child<2>().blocks, 3);
    EXPECT_EQ(slot.Child<0>().blocks + slot.Child<1>().blocks + slot.Child<3>().blocks, 0);

    // The delay's ten inputs: the three shared entries, then entries 11 to 17.
    const std::vector<float*>& seen = slot.Child<2>().seenInputs;
    ASSERT_EQ(seen.size(), 10u);
    for (uint32_t j = 0; j < 3; ++j)
        EXPECT_EQ(seen[j], rig.inputs[j]);
    // Input j of type 2 comes from entry 11 + (j - 3), so its inputs 3 to 9 map to entries 11 to
    // 17.
    for (uint32_t j = 3; j < 10; ++j)
        EXPECT_EQ(seen[j], rig.inputs[11 + j - 3]);
}

TEST(ModuleVariantTest, TypeChangeWithoutFadeSwitchesAtOnceToAClearedType)
{
    TestSlot slot("FX1");
    SlotRig rig;
    Prepare(slot);
    rig.Run(slot, 2);
    // Taken after preparing and rendering, so that only the reset caused by the type change is
    // counted.
    const int resetsBefore = slot.Child<1>().softResets;
    SetOwn(slot, TestSlot::kModuleType, 1);
    const std::vector<float> out = rig.Run(slot, 1);
    for (float v : out)
        ASSERT_EQ(v, 2.0f);
    EXPECT_EQ(slot.Child<1>().softResets, resetsBefore + 1);
    EXPECT_EQ(slot.currentType, 1u);
}

TEST(ModuleVariantTest, TypeChangeWithFadeFadesOutThenIn)
{
    TestSlot slot("FX1");
    SlotRig rig;
    // Set before preparing, so the later type change meets a fade that is already enabled and a
    // gain resting at 1.
    SetOwn(slot, TestSlot::kFadeOnModuleChange, 1);
    Prepare(slot);
    rig.Run(slot, 2);
    SetOwn(slot, TestSlot::kModuleType, 1);
    // 25 ms at 48 kHz: 1200 samples down, then 1200 samples up.
    const std::vector<float> out = rig.Run(slot, 55);
    // The ramp steps before it is applied, so sample i already carries i + 1 steps: sample 0 has
    // gain 1 - 1/1200 and sample 1199 reaches exactly 0.
    for (uint32_t i : {0u, 599u, 1198u})
        EXPECT_NEAR(out[i], 1.0f - (i + 1) / 1200.0f, 1e-5f) << i;
    EXPECT_EQ(out[1199], 0.0f);
    for (uint32_t i : {0u, 599u, 1198u})
        EXPECT_NEAR(out[1200 + i], 2.0f * (i + 1) / 1200.0f, 1e-5f) << i;
    EXPECT_EQ(out[2399], 2.0f);
    EXPECT_EQ(out.back(), 2.0f);
    // Exactly one type ran in every block.
    EXPECT_EQ(slot.Child<0>().blocks + slot.Child<1>().blocks, 57);
    // The 1200 samples of fade-out fill 25 blocks of 48. ProcessAlternative switches the type at
    // the end of the block in which the gain arrives at 0, so the new type first runs at sample
    // 1200 and the two never share a block.
    EXPECT_EQ(slot.Child<0>().blocks, 2 + 25);
}

// While the fade-out runs, currentType stays at the old type and "ModuleType" is read again only
// when the gain reaches 0. A type chosen and replaced in between is therefore never processed.
TEST(ModuleVariantTest, ATypeChangeDuringTheFadeOutSwitchesToTheLatestType)
{
    TestSlot slot("FX1");
    SlotRig rig;
    SetOwn(slot, TestSlot::kFadeOnModuleChange, 1);
    Prepare(slot);
    rig.Run(slot, 1);
    SetOwn(slot, TestSlot::kModuleType, 1);
    rig.Run(slot, 10);
    SetOwn(slot, TestSlot::kModuleType, 2);
    const std::vector<float> out = rig.Run(slot, 60);
    // Ten blocks have used 480 of the 1200 samples, and the remaining 720 are 15 blocks. A fade
    // restarted by the second change would not be at 0 here.
    EXPECT_EQ(out[15 * kBlock - 1], 0.0f); // the fade-out kept its pace
    EXPECT_EQ(out.back(), 3.0f);
    EXPECT_EQ(slot.Child<1>().blocks, 0);
}

// Only 5 of the 25 fade-out blocks have run when the flag is cleared. PrepareProcess then sets the
// gain to 1 and takes the selected type before the block is processed, so not even its first
// sample is scaled.
TEST(ModuleVariantTest, ClearingTheFadeEndsARunningFadeAtOnce)
{
    TestSlot slot("FX1");
    SlotRig rig;
    SetOwn(slot, TestSlot::kFadeOnModuleChange, 1);
    Prepare(slot);
    rig.Run(slot, 1);
    SetOwn(slot, TestSlot::kModuleType, 1);
    rig.Run(slot, 5);
    SetOwn(slot, TestSlot::kFadeOnModuleChange, 0);
    const std::vector<float> out = rig.Run(slot, 1);
    for (float v : out)
        ASSERT_EQ(v, 2.0f);
}

TEST(ModuleVariantTest, BypassWithoutCrossfadeActsAtOnceAndStopsTheEffect)
{
    for (const bool copy : {false, true})
    {
        TestSlot slot("FX1");
        SlotRig rig;
        SetOwn(slot, TestSlot::kModuleType, 1);
        SetOwn(slot, TestSlot::kCopyOnBypass, copy ? 1.0f : 0.0f);
        Prepare(slot);
        rig.Run(slot, 2);
        SetOwn(slot, TestSlot::kBypass, 1);
        const std::vector<float> out = rig.Run(slot, 3);
        for (float v : out)
            ASSERT_EQ(v, copy ? 1.0f : 0.0f);
        EXPECT_EQ(rig.outRight[0], copy ? 1.0f : 0.0f);
        // Still the two blocks from before the bypass: once no fade is running, Process fills the
        // outputs itself without calling the type.
        EXPECT_EQ(slot.Child<1>().blocks, 2);

        // Back from bypass, the effect starts from a cleared state.
        const int resets = slot.Child<1>().softResets;
        SetOwn(slot, TestSlot::kBypass, 0);
        EXPECT_EQ(rig.Run(slot, 1)[0], 2.0f);
        // The selected type is the same as before, so this reset comes from the slot not being
        // dirty, not from a type change.
        EXPECT_EQ(slot.Child<1>().softResets, resets + 1);
    }
}

TEST(ModuleVariantTest, BypassWithCrossfadeFadesOverFiftyMilliseconds)
{
    for (const bool copy : {true, false})
    {
        TestSlot slot("FX1");
        SlotRig rig;
        SetOwn(slot, TestSlot::kModuleType, 1);
        SetOwn(slot, TestSlot::kCopyOnBypass, copy ? 1.0f : 0.0f);
        // With the crossfade on and bypass off, OnReset puts the gain at 1, which is where the
        // fade below has to start.
        SetOwn(slot, TestSlot::kCrossfadeOnBypass, 1);
        Prepare(slot);
        EXPECT_EQ(rig.Run(slot, 1)[0], 2.0f);
        SetOwn(slot, TestSlot::kBypass, 1);
        // 2400 samples from the effect (2) to the dry input (1) or silence.
        const float end = copy ? 1.0f : 0.0f;
        const std::vector<float> out = rig.Run(slot, 52);
        for (uint32_t i : {0u, 1199u, 2398u})
        {
            const float gain = 1.0f - (i + 1) / 2400.0f;
            // The effect gives 2 and the input is 1, so halfway, at sample 1199, the output is 1.5
            // when copying and 1.0 when fading to silence.
            EXPECT_NEAR(out[i], end + (2.0f - end) * gain, 1e-4f) << copy << " " << i;
        }
        // The float step may leave the last sample one rounding short.
        EXPECT_NEAR(out[2399], end, 1e-6f);
        EXPECT_EQ(out[2400], end);
        EXPECT_EQ(out.back(), end);
        // The 2400 samples fill 50 blocks, but a gain left one rounding short of its target needs
        // one more step. That makes the type run in a 51st block; the 52nd is a settled bypass.
        EXPECT_EQ(slot.Child<1>().blocks, 1 + 51); // runs only while fading

        SetOwn(slot, TestSlot::kBypass, 0);
        const std::vector<float> back = rig.Run(slot, 51);
        EXPECT_NEAR(back[1199], end + (2.0f - end) * 0.5f, 1e-4f);
        EXPECT_EQ(back[2400], 2.0f);
    }
}

// With the crossfade off, the gain rests at 0 even though the effect is heard, because Process
// applies it only while it is moving. Enabling the crossfade leaves it there, so the first bypass
// asks for 0, finds nothing to fade and cuts at once. Leaving bypass then ramps up from 0.
TEST(ModuleVariantTest, CrossfadeSwitchedOnWhileActiveActsAtOnceForTheFirstBypass)
{
    TestSlot slot("FX1");
    SlotRig rig;
    SetOwn(slot, TestSlot::kModuleType, 1);
    Prepare(slot);
    rig.Run(slot, 1);
    SetOwn(slot, TestSlot::kCrossfadeOnBypass, 1);
    rig.Run(slot, 1);
    SetOwn(slot, TestSlot::kBypass, 1);
    EXPECT_EQ(rig.Run(slot, 1)[0], 0.0f); // the gain was parked at 0
    SetOwn(slot, TestSlot::kBypass, 0);
    const std::vector<float> out = rig.Run(slot, 1);
    EXPECT_NEAR(out[0], 2.0f / 2400.0f, 1e-6f); // later changes fade
}

TEST(ModuleVariantTest, SampleRateChangeEndsAFadeAtTheSelectedType)
{
    TestSlot slot("FX1");
    SlotRig rig;
    SetOwn(slot, TestSlot::kFadeOnModuleChange, 1);
    Prepare(slot);
    rig.Run(slot, 1);
    SetOwn(slot, TestSlot::kModuleType, 2);
    rig.Run(slot, 3);
    Prepare(slot);
    // Checked before another block is rendered: OnSampleRateChanged itself completes the switch,
    // although only 3 of the 25 fade-out blocks had run.
    EXPECT_EQ(slot.currentType, 2u);
    EXPECT_EQ(slot.moduleFade.current, 1.0f);
    EXPECT_EQ(rig.Run(slot, 1)[0], 3.0f);
}

TEST(ModuleVariantTest, ResetReachesOnlyTheSelectedType)
{
    TestSlot slot("FX1");
    SetOwn(slot, TestSlot::kModuleType, 2);
    Prepare(slot);
    // Compared as differences, so resets made while preparing do not count.
    const int before[3] = {slot.Child<0>().hardResets, slot.Child<1>().hardResets,
                           slot.Child<2>().hardResets};
    slot.Reset(true);
    EXPECT_EQ(slot.Child<0>().hardResets, before[0]);
    EXPECT_EQ(slot.Child<1>().hardResets, before[1]);
    EXPECT_EQ(slot.Child<2>().hardResets, before[2] + 1);
    EXPECT_TRUE(slot.dirty);
}

TEST(ModuleVariantTest, ValuesSetOnAnIdleTypeApplyWhenItIsSelected)
{
    TestSlot slot("FX1");
    SlotRig rig;
    Prepare(slot);
    rig.Run(slot, 1);
    // Types 0 and 1 hold 1 + 18 parameters, so type 2 starts at 19 and its fifth parameter is 23.
    slot.SetParameter(19 + 4, 0.3f); // the delay type's fifth parameter
    rig.Run(slot, 2);
    EXPECT_FLOAT_EQ(slot.GetParameter(23), 0.3f);
    EXPECT_EQ(slot.Child<2>().blocks, 0);
    SetOwn(slot, TestSlot::kModuleType, 2);
    rig.Run(slot, 1);
    // The change was made two blocks before the type was selected, so its flag must outlast blocks
    // in which the type does not run. Just one block is rendered after the selection because a
    // second would overwrite sawChange.
    EXPECT_TRUE(slot.Child<2>().sawChange);
    EXPECT_FLOAT_EQ(slot.Child<2>().GetParameterValue(4), 0.3f);
}

TEST(ModuleVariantTest, RefusesContextsWithTooFewInputsAndUnknownTypes)
{
    TestSlot slot("FX1");
    SlotRig rig;
    Prepare(slot);
    std::fill(rig.outLeft.begin(), rig.outLeft.end(), -7.0f);
    ProcessContext context = rig.Context(41);
    // Calls both steps directly, so the refusal is seen to come from Process, which compares the
    // input counts before it touches an output.
    EXPECT_TRUE(slot.PrepareProcess(context));
    EXPECT_FALSE(slot.Process(context));
    EXPECT_EQ(rig.outLeft[0], -7.0f);

    // A real value naming no type runs nothing.
    SetOwn(slot, TestSlot::kModuleType, 12);
    // SelectedType turns both 12 and -3 into kTypeCount, for which VisitType finds no child, so
    // the block reports false.
    EXPECT_FALSE(dsp::ProcessSubModule(slot, rig.Context()));
    SetOwn(slot, TestSlot::kModuleType, -3);
    EXPECT_FALSE(dsp::ProcessSubModule(slot, rig.Context()));
    // Resetting while no type is selected must do nothing harmful, and the slot must run again
    // once a valid type is chosen.
    slot.Reset(false);
    SetOwn(slot, TestSlot::kModuleType, 0);
    EXPECT_TRUE(dsp::ProcessSubModule(slot, rig.Context()));
}

TEST(ModuleVariantTest, BlocksLongerThanPreparedStillFadeSmoothly)
{
    TestSlot slot("FX1");
    SetOwn(slot, TestSlot::kModuleType, 1);
    SetOwn(slot, TestSlot::kCopyOnBypass, 1);
    SetOwn(slot, TestSlot::kCrossfadeOnBypass, 1);
    // Prepares for 8 samples but renders blocks of 48, so the fade is computed in six chunks that
    // reuse one ramp buffer.
    slot.SetSampleRate(kRate, 8);
    std::vector<float> in(kBlock, 1.0f), out(kBlock);
    float* inputs[42] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data() + 0};
    std::vector<float> right(kBlock);
    outputs[1] = right.data();
    ProcessContext context;
    context.inputs = inputs;
    context.inputCount = 42;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = kBlock;
    ASSERT_TRUE(dsp::ProcessSubModule(slot, context));
    SetOwn(slot, TestSlot::kBypass, 1);
    ASSERT_TRUE(dsp::ProcessSubModule(slot, context));
    // The gain must carry on across chunk borders: sample 7 ends the first chunk at 1 - 8/2400 and
    // sample 8 goes on with 1 - 9/2400. A ramp restarted per chunk would fail here.
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_NEAR(out[i], 1.0f + (1.0f - (i + 1) / 2400.0f), 1e-4f) << i;
}

} // namespace
} // namespace Brenvik::engine
