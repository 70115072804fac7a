/*
 * Checks that a cloner keeps sixteen voice modules in step behind one parameter set. Most tests
 * build a cloner from VoiceUnit and two Gaussian tables, write through the cloner, then compare
 * its mirror records with what the clones hold. The seed tests rely on the changed flags, because
 * a seed write refills the table only while its flag is set. Rendering is checked with inputs that
 * hold their own index, and the rate and reset calls through a log that the clones share.
 */
#include "engine/framework/ModuleCloner.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/framework/FrameworkTestModules.h"
#include "engine/framework/GaussianDisperser.h"
#include "engine/framework/SeedClock.h"
#include "engine/testing/ParameterName.h"

namespace Brenvik::dsp
{
namespace
{

using testing::CallLog;
using testing::RecordingUnit;

// A voice module of four parameters (the third stepped, the fourth a
// per-voice offset), two inputs and one output. It writes 10 x in0 + in1.
class VoiceUnit : public UnitModule
{
public:
    // The cloner reads this constant at compile time to split clone parameters from seeds, so it
    // must match the number of AddParameter calls below.
    static constexpr uint32_t kParameterCount = 4;

    explicit VoiceUnit(std::string moduleName) : UnitModule(std::move(moduleName), 2, 1, kParameterCount)
    {
        // The order of these calls fixes the indices used throughout: 0 Freq, 1 Level, 2 Mode, 3
        // Offset.
        AddParameter(ModuleParam("Freq"));
        AddParameter(ModuleParam("Level", 1, false, -60.0f, 0.0f, 1.0f, 0.5f));
        AddParameter(ModuleParam("Mode", 4, 0.0f, 1.0f));
        AddParameter(ModuleParam("Offset", 1, false, -1.0f, 1.0f, 1.0f, 0.5f));
    }

    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override {}
    bool PrepareProcess(const ProcessContext&) override { return true; }
    bool Process(const ProcessContext& context) override
    {
        // The factor of 10 makes swapped inputs show up in the result. Only frame 0 is written, so
        // the tests look at element 0 alone.
        context.outputs[0][0] = 10.0f * context.inputs[0][0] + context.inputs[1][0];
        return true;
    }
};

constexpr uint32_t kOffsetParam = 3;

using VoiceCloner = ModuleCloner<VoiceUnit, 16, 0, 2>;

// Entries own their dispersers and can't be copied, so each cloner takes a fresh pair. Seed
// parameter 4 drives Offset and seed parameter 5 drives Level, each through a table of 16 entries,
// one per clone.
VoiceCloner::Dispersions TwoGaussians()
{
    return {MakeGaussianDispersion(kOffsetParam, 0.02f), MakeGaussianDispersion(1, 0.5f)};
}

using Brenvik::dsp::testing::ParameterName;

// Reads the clones' own records in voice order. The cloner's mirror can't serve here, since
// offsets are never written to it.
std::vector<float> OffsetsOf(VoiceCloner& cloner)
{
    std::vector<float> offsets;
    for (VoiceUnit& clone : cloner.clones)
        offsets.push_back(clone.params[kOffsetParam].GetValue());
    return offsets;
}

TEST(ModuleClonerTest, OneParameterSetDrivesEveryClone)
{
    // The last argument goes to every VoiceUnit as its name; the first names the cloner itself.
    VoiceCloner cloner("Osc", TwoGaussians(), "");
    EXPECT_EQ(VoiceCloner::kParameterCount, 6u);
    EXPECT_EQ(cloner.inputCount, 32u);
    EXPECT_EQ(cloner.outputCount, 16u);

    // The mirror records are copies of clone 0's definitions; the seeds follow.
    EXPECT_EQ(cloner.params[2].kind, Stepped);
    EXPECT_EQ(cloner.params[1].minValue, -60.0f);
    EXPECT_EQ(cloner.params[4].name, "DispersionSeed1");
    EXPECT_EQ(cloner.params[5].stepCount, 100.0f);

    EXPECT_TRUE(cloner.SetParameter(0, 0.3f));
    // This overwrites the different Level offsets that the clones took from the second table at
    // construction, so all sixteen must now agree.
    EXPECT_TRUE(cloner.SetParameterValue(1, -15.0f));
    for (VoiceUnit& clone : cloner.clones)
    {
        EXPECT_FLOAT_EQ(clone.GetParameter(0), 0.3f);
        EXPECT_FLOAT_EQ(clone.GetParameterValue(1), -15.0f);
        EXPECT_EQ(clone.paramChanged[0], 1);
    }
    EXPECT_FLOAT_EQ(cloner.GetParameter(0), 0.3f);
    // Level runs from -60 to 0, so -15 reads back as (-15 + 60) / 60 = 0.75.
    EXPECT_FLOAT_EQ(cloner.GetParameter(1), 0.75f);
    EXPECT_EQ(cloner.paramChanged[0], 1);

    // The mirror answers reads even where a clone holds something else.
    cloner.Clone(7).SetParameter(0, 0.9f);
    EXPECT_FLOAT_EQ(cloner.GetParameter(0), 0.3f);

    // Six parameters end at index 5, so 6 is the first index refused.
    EXPECT_FALSE(cloner.SetParameter(6, 0.5f));
    EXPECT_FALSE(cloner.SetParameterValue(6, 0.5f));
    EXPECT_EQ(cloner.GetParameter(6), 0.0f);
}

TEST(ModuleClonerTest, ClonesShareOneNamePerParameter)
{
    VoiceCloner named("Osc", TwoGaussians(), "");
    EXPECT_EQ(ParameterName(named, 0), "Osc_Freq");
    EXPECT_EQ(ParameterName(named, 4), "Osc_DispersionSeed1");
    EXPECT_EQ(ParameterName(named, 5), "Osc_DispersionSeed2");
    EXPECT_EQ(ParameterName(named, 6), "");

    VoiceCloner unnamed("", TwoGaussians(), "Voice");
    // An empty cloner name adds no underscore, and the clone's own prefix still appears. A seed
    // exists only in the cloner, so the next name lacks "Voice".
    EXPECT_EQ(ParameterName(unnamed, 3), "Voice_Offset");
    EXPECT_EQ(ParameterName(unnamed, 5), "DispersionSeed2");
}

TEST(ModuleClonerTest, SeedsGiveEachCloneItsOwnReproducibleOffset)
{
    VoiceCloner cloner("Osc", TwoGaussians(), "");
    // Mean, deviation and table size must equal those of the cloner's first table, or the same
    // seed would not give comparable values.
    GaussianDisperser reference(0.0f, 0.02f);
    reference.values.assign(16, 0.0f);

    // Seed parameter real values are the integers 0 to 99.
    cloner.SetParameter(4, 0.05f);
    reference.SetSeed(5);
    const std::vector<float> seedFive = OffsetsOf(cloner);
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(seedFive[k], reference.values[k]) << k;
    EXPECT_EQ(std::set<float>(seedFive.begin(), seedFive.end()).size(), 16u);
    // Offsets go to the clones only: the mirror keeps what the host wrote.
    EXPECT_EQ(cloner.GetParameter(kOffsetParam), 0.0f);

    cloner.SetParameter(4, 0.06f);
    EXPECT_NE(OffsetsOf(cloner), seedFive);
    cloner.SetParameter(4, 0.05f);
    EXPECT_EQ(OffsetsOf(cloner), seedFive);

    // The same seed again re-applies the offsets only while its flag is set.
    cloner.Clone(3).SetParameterValue(kOffsetParam, 0.5f);
    // No block has run, so the flag raised by the earlier seed writes is still set. Writing 5
    // again therefore refills the table and undoes the change to clone 3.
    cloner.SetParameterValue(4, 5.0f);
    EXPECT_EQ(OffsetsOf(cloner), seedFive);
    cloner.MarkParametersChanged(false);
    cloner.Clone(3).SetParameterValue(kOffsetParam, 0.5f);
    // With the flag cleared, an unchanged value doesn't raise it again, so no reseed happens and
    // clone 3 keeps 0.5.
    cloner.SetParameterValue(4, 5.0f);
    EXPECT_FLOAT_EQ(cloner.Clone(3).GetParameterValue(kOffsetParam), 0.5f);

    // A value that is no integer seeds safely.
    const auto& disperser = static_cast<const GaussianDisperser&>(*cloner.dispersions[0].disperser);
    cloner.SetParameterValue(4, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(disperser.lastSeed, 0);
    cloner.SetParameterValue(4, 1e12f);
    // The seed comes from the value as passed in, held to the largest float below 2^31.
    EXPECT_EQ(disperser.lastSeed, 2147483520);
}

uint32_t gSecond = 500;
uint32_t SecondClock(SeedClock)
{
    return gSecond;
}

TEST(ModuleClonerTest, SeedZeroDependsOnTheSecond)
{
    // The hook goes in before the cloner is built, because making the Gaussian tables already
    // seeds them with 0.
    SetSeedClockHook(&SecondClock);
    gSecond = 500;
    VoiceCloner cloner("Osc", TwoGaussians(), "");
    const std::vector<float> built = OffsetsOf(cloner);
    // The seed has to leave 0 first: the mirror starts there with its flag clear, so writing 0
    // straight away would not reseed.
    cloner.SetParameter(4, 0.07f);
    cloner.MarkParametersChanged(false);
    cloner.SetParameter(4, 0.0f);
    EXPECT_EQ(OffsetsOf(cloner), built) << "same second, same table";
    cloner.MarkParametersChanged(false);
    cloner.SetParameter(4, 0.07f);
    cloner.MarkParametersChanged(false);
    gSecond = 501;
    cloner.SetParameter(4, 0.0f);
    EXPECT_NE(OffsetsOf(cloner), built);
    SetSeedClockHook(nullptr);
}

TEST(ModuleClonerTest, ShortTableGivesZeroBeyondItsEnd)
{
    using OneSeed = ModuleCloner<VoiceUnit, 16, 0, 1>;
    auto table = std::make_unique<TableDisperser>();
    table->values = {0.25f, 0.5f, -0.5f};
    OneSeed::Dispersions seeds{DispersionEntry{kOffsetParam, std::move(table)}};
    // The constructor spreads the table as it stands without seeding it, so clones 0 to 2 get
    // these three values and clones 3 to 15 get 0.
    OneSeed cloner("", std::move(seeds), "");
    for (uint32_t k = 0; k < 16; ++k)
    {
        const float expected = k == 0 ? 0.25f : k == 1 ? 0.5f : k == 2 ? -0.5f : 0.0f;
        EXPECT_FLOAT_EQ(cloner.Clone(k).GetParameterValue(kOffsetParam), expected) << k;
    }

    // An empty table is given one zero per clone.
    OneSeed::Dispersions empty{DispersionEntry{0, std::make_unique<TableDisperser>()}};
    OneSeed zeros("", std::move(empty), "");
    EXPECT_EQ(zeros.dispersions[0].disperser->values, std::vector<float>(16, 0.0f));
}

TEST(ModuleClonerTest, CloneKRendersTheKthSliceOfTheBuffers)
{
    VoiceCloner cloner("Osc", TwoGaussians(), "");
    std::vector<std::array<float, 8>> inputs(32);
    std::vector<std::array<float, 4>> outputs(16);
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (uint32_t i = 0; i < 32; ++i)
    {
        inputs[i].fill(static_cast<float>(i));
        // Each buffer starts one float into its array; the four frames use elements 1 to 4 of 8.
        // The vectors must not grow after this, or the stored pointers would dangle.
        inputPointers.push_back(inputs[i].data() + 1);
    }
    for (auto& output : outputs)
    {
        output.fill(-1.0f);
        outputPointers.push_back(output.data());
    }
    ProcessContext context;
    context.inputs = inputPointers.data();
    context.outputs = outputPointers.data();
    context.inputCount = 32;
    context.outputCount = 16;
    context.frameCount = 4;

    // Raises the changed flags in the mirror and the clones, so that the checks for cleared flags
    // below prove something.
    cloner.SetParameter(0, 0.4f);
    EXPECT_TRUE(ProcessSubModule(cloner, context));
    for (uint32_t k = 0; k < 16; ++k)
    {
        // Clone k reads inputs 2k and 2k + 1. For k = 3 that is 10 * 6 + 7 = 67.
        EXPECT_EQ(outputs[k][0], 10.0f * (2 * k) + (2 * k + 1)) << k;
        EXPECT_FALSE(cloner.Clone(k).dirty);
        EXPECT_EQ(cloner.Clone(k).paramChanged[0], 0);
    }
    EXPECT_EQ(cloner.paramChanged[0], 0);

    // Other counts are refused whole.
    outputs[0][0] = -1.0f;
    // Process demands exact counts, whereas ProcessSubModule rejects only counts that are too
    // large and would let 15 through to it.
    context.outputCount = 15;
    EXPECT_FALSE(cloner.Process(context));
    EXPECT_EQ(outputs[0][0], -1.0f);

    // A list renders its clones on their slices and skips indices past the last.
    context.outputCount = 16;
    for (auto& output : outputs)
        output.fill(-1.0f);
    // Out of order on purpose, with 99 past the last clone: each listed clone must still land on
    // its own output.
    const std::array<uint32_t, 4> listed = {5, 2, 99, 15};
    cloner.ProcessClones(listed, context);
    for (uint32_t k = 0; k < 16; ++k)
    {
        const bool rendered = k == 5 || k == 2 || k == 15;
        EXPECT_EQ(outputs[k][0], rendered ? 10.0f * (2 * k) + (2 * k + 1) : -1.0f) << k;
    }
}

TEST(ModuleClonerTest, RatesAndResetsReachEveryClone)
{
    CallLog log;
    // With no seed parameters the dispersion array is empty, and the cloner has just the two flags
    // of its clones.
    ModuleCloner<RecordingUnit<2>, 16, 0, 0> cloner("Killer", {}, "K", &log);
    log.clear();
    cloner.MarkParametersChanged(false);
    cloner.SetSampleRate(48000.0f, 48);
    // Two entries for each of the 16 clones. The cloner's own rate and reset hooks are empty and
    // add none.
    EXPECT_EQ(log.size(), 32u);
    EXPECT_EQ(log.front(), "rate K 48000 48");
    EXPECT_EQ(cloner.paramChanged, (std::vector<uint8_t>{1, 1}));
    EXPECT_TRUE(cloner.dirty);

    log.clear();
    cloner.MarkParametersChanged(false);
    cloner.Reset(false);
    cloner.ResetState();
    // Sixteen soft resets followed by sixteen state resets, as each call visits all clones before
    // the next begins.
    EXPECT_EQ(log.size(), 32u);
    EXPECT_EQ(log.front(), "softReset K");
    EXPECT_EQ(log.back(), "resetState K");
    // A soft reset leaves the flags alone; only the hard one below marks every parameter changed.
    EXPECT_EQ(cloner.paramChanged, (std::vector<uint8_t>{0, 0}));
    cloner.Reset(true);
    EXPECT_EQ(cloner.paramChanged, (std::vector<uint8_t>{1, 1}));
}

} // namespace
} // namespace Brenvik::dsp
