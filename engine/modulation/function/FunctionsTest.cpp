/*
 * Runs the four-function bank of one voice block by block and checks what lands in its outputs,
 * its parameters and its generators. Most tests build a Voice, write parameters through flat
 * indices, run some blocks and compare the last values with numbers worked out from the block
 * length. A block here lasts 1 ms, so a 10 Hz cycle takes 100 blocks and moves 0.01 per block. One
 * long comparison drives two banks that differ only in being enabled, and the last two tests put
 * the bank behind a voice cloner and a modulation matrix. Parameter writes take effect in the next
 * block that is run, so most checks follow one.
 */
#include "engine/modulation/function/Functions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/framework/ModuleCloner.h"
#include "engine/modulation/PolyModulations.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using MorvGenerator = MorvFunction::Generator;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;
// Goes in the float just before an input's value and marks that input as live. An input whose
// marker was left at 0 leaves the function on its own amount.
constexpr float kLive = 1.23456f;

// The bank lays its functions' parameters end to end, 111 each: local 67 of function 3 is 3 * 111
// + 67 = 400.
uint32_t Index(uint32_t function, uint32_t local)
{
    return function * MorvFunction::kParameterCount + local;
}

using Brenvik::dsp::testing::ParameterName;

// A rising ramp from 0 to 1 over the cycle, looping at the given rate.
void SetRamp(Functions& functions, uint32_t k, float hertz)
{
    // Only points 0 and 1 are in use. Point 0 keeps its default height of 0, which is where the
    // ramp starts.
    functions.SetParameterValue(Index(k, MorvGenerator::kLastActivePointIndex), 1.0f);
    functions.SetParameterValue(Index(k, MorvGenerator::kPointY + 1), 1.0f);
    functions.SetParameterValue(Index(k, MorvGenerator::kTension), 0.0f);
    // A real value in hertz, while the line below takes a normalized one: the rate's normalized
    // scale runs backwards, with 0 the fastest.
    functions.SetParameterValue(Index(k, MorvGenerator::kRateUnSynced), hertz);
    functions.SetParameter(Index(k, MorvFunction::kEnable), 1.0f);
}

// One voice's function bank with its eight modulation inputs (one value
// behind a marker each) and four one-value source buffers.
struct Voice
{
    // The pointers lead into this object's own arrays. Functions cannot be copied, so neither can
    // a Voice, and they stay valid for its lifetime.
    Voice()
    {
        functions.SetSampleRate(kRate, kBlock);
        for (uint32_t j = 0; j < 8; ++j)
            inputPointers[j] = &inputs[j][1];
        for (uint32_t k = 0; k < 4; ++k)
            outputPointers[k] = &sources[k];
    }

    // The marker is never taken away again here, so the input stays live for every later Run.
    void Modulate(uint32_t input, float value)
    {
        inputs[input][0] = kLive;
        inputs[input][1] = value;
    }

    // Each block gets a new context with the transport left at its defaults. The sources hold one
    // value each, so after several blocks only the last one's can be seen.
    void Run(uint32_t blocks = 1)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            dsp::ProcessContext context;
            context.inputs = inputPointers.data();
            context.inputCount = 8;
            context.outputs = outputPointers.data();
            context.outputCount = 4;
            context.frameCount = kBlock;
            context.tempo = 120.0f;
            // Goes through the whole round of a module rather than straight to Process: pending
            // writes are applied and PrepareProcess sees their change flags, which the generator's
            // mode depends on.
            dsp::ProcessSubModule(functions, context);
        }
    }

    Functions functions;
    // Per input, element 0 is the marker and element 1 the value that inputPointers leads to.
    std::array<std::array<float, 2>, 8> inputs = {};
    std::array<float*, 8> inputPointers = {};
    std::array<float, 4> sources = {};
    std::array<float*, 4> outputPointers = {};
};

TEST(FunctionsTest, FourFunctionsOf111ParametersEach)
{
    Functions functions;
    EXPECT_EQ(Functions::kParameterCount, 444u);
    // The picks straddle the borders of the layout: the generator's parameters end at local 106,
    // and the function's own four follow at 107 to 110.
    const std::pair<uint32_t, const char*> names[] = {
        {0, "Func1_Mode"},
        {18, "Func1_FeedbackNextPoint"},
        {106, "Func1_ConfResetToLastAfterOneIsFinished"},
        {107, "Func1_KeyTrig"},
        {110, "Func1_RealAmount"},
        {111, "Func2_Mode"},
        {111 + 21, "Func2_PointX0"},
        {333 + 67, "Func4_Tension14"},
        {443, "Func4_RealAmount"},
    };
    for (const auto& [index, name] : names)
        EXPECT_EQ(ParameterName(functions, index), name) << index;
    EXPECT_EQ(ParameterName(functions, 444), "");
    // The own records are counted from 0 after the generator's 107, so RealAmount, local 110, is
    // record 3. Its range is linear from -1 to 1, so normalized 0 is -1.
    EXPECT_FLOAT_EQ(functions.Function(0).extraParams[3].GetValue(), -1.0f) << "RealAmount starts at -1";
}

TEST(FunctionsTest, FunctionRatesAndSyncList)
{
    MorvFunction function(1);
    MorvGenerator& g = function.GetGenerator();
    EXPECT_FLOAT_EQ(g.GetParameterValue(MorvGenerator::kRateUnSynced), 0.05f);
    struct Case
    {
        float normalized;
        float hertz;
    };
    // The inverse mapping is linear in the period, not in the rate: 0.005 s at normalized 0 and 20
    // s at 1. Halfway is 10.0025 s, about 0.09998 Hz, far from the middle of the range in hertz.
    for (const Case c : {Case{0.0f, 200.0f}, Case{1.0f, 0.05f}, Case{0.5f, 1.0f / (19.995f * 0.5f + 0.005f)}})
    {
        g.SetParameter(MorvGenerator::kRateUnSynced, c.normalized);
        // The tolerance scales with the rate, since the expected values span 0.05 to 200 Hz: it is
        // 0.02 Hz at the top and 0.000005 Hz at the bottom.
        EXPECT_NEAR(g.GetParameterValue(MorvGenerator::kRateUnSynced), c.hertz, c.hertz * 1e-4f)
            << c.normalized;
    }
    EXPECT_EQ(g.syncRates.size(), 12u);
    EXPECT_FLOAT_EQ(g.syncRates[4], 0.33333334f);
    // The step count has to match the size of the sync list, or some rates could not be chosen.
    EXPECT_EQ(g.params[MorvGenerator::kRateSynced].stepCount, 12.0f);
    EXPECT_EQ(g.allRates.size(), 36u);
    // Neither is written in this test: the function's constructor set both.
    EXPECT_EQ(g.GetParameter(MorvGenerator::kControlRate), 1.0f);
    EXPECT_EQ(g.GetParameter(MorvGenerator::kConfResetToLastAfterOneIsFinished), 1.0f);
}

TEST(FunctionsTest, KeyTrigAndLoopChooseTheGeneratorMode)
{
    // Each step writes (KeyTrig, Loop) normalized values, -1 leaving one
    // alone, then runs a block.
    struct Step
    {
        float keyTrig;
        float loop;
        int32_t mode;
        bool sppHardFollow;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // PrepareProcess looks at "Loop" after "KeyTrig", so when a block brings "KeyTrig" off
    // together with a new "Loop", the loop setting stands: the last case starts in kLoop, not
    // kSongLocked. Its second step shows that turning "KeyTrig" on reads the current "Loop"
    // although that was not written again.
    const Case cases[] = {
        {"defaults: one-shot that holds", {{-1, -1, dsp::IGenerator::kOneShot, true}}},
        {"key trig with loop", {{1, 1, dsp::IGenerator::kLoop, false}}},
        {"key trig off later runs free",
         {{1, -1, dsp::IGenerator::kOneShot, false}, {0, -1, dsp::IGenerator::kSongLocked, true}}},
        {"loop changed while key trig is off",
         {{1, -1, dsp::IGenerator::kOneShot, false},
          {0, -1, dsp::IGenerator::kSongLocked, true},
          {-1, 1, dsp::IGenerator::kLoop, true}}},
        {"key trig on again takes the loop setting",
         {{0, 1, dsp::IGenerator::kLoop, true},
          {1, -1, dsp::IGenerator::kLoop, false},
          {0, -1, dsp::IGenerator::kSongLocked, true},
          {1, 0, dsp::IGenerator::kOneShot, false}}},
    };
    for (const Case& c : cases)
    {
        // A new voice per case, as the mode depends on the order of earlier writes. Within a case
        // the steps build on each other.
        Voice voice;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& s = c.steps[i];
            if (s.keyTrig >= 0.0f)
                voice.functions.SetParameter(Index(2, MorvFunction::kKeyTrig), s.keyTrig);
            if (s.loop >= 0.0f)
                voice.functions.SetParameter(Index(2, MorvFunction::kLoop), s.loop);
            // The mode is chosen in PrepareProcess, so the writes show in the generator only after
            // a block.
            voice.Run();
            const MorvGenerator& g = voice.functions.Function(2).GetGenerator();
            EXPECT_EQ(g.mode, s.mode) << c.name << " step " << i;
            EXPECT_EQ(g.sppHardFollow, s.sppHardFollow) << c.name << " step " << i;
        }
    }
}

TEST(FunctionsTest, DefaultFunctionPlaysOnceFromTheResetThenHoldsItsLastPoint)
{
    Voice voice;
    SetRamp(voice.functions, 0, 10.0f);
    std::vector<float> values;
    for (int b = 0; b < 250; ++b)
    {
        voice.Run();
        values.push_back(voice.sources[0]);
    }
    // RealAmount -1 turns the rising ramp into a fall from 0 to -1.
    EXPECT_NEAR(values[0], 0.0f, 1e-6f);
    // Block 50 starts halfway through the 100-block cycle. The tolerance of 0.011 is just over the
    // 0.01 the ramp moves in a block, so being one block off still passes and two do not.
    EXPECT_NEAR(values[50], -0.5f, 0.011f);
    EXPECT_NEAR(values[99], -0.99f, 0.011f);
    // The cycle ends at block 100, which is left out as the border. From then on the last point,
    // 1, is held and the amount of -1 makes it -1.
    for (size_t b = 101; b < values.size(); ++b)
        ASSERT_FLOAT_EQ(values[b], -1.0f) << b;
}

TEST(FunctionsTest, RetriggerRestartsOnlyKeyTriggeredFunctions)
{
    Voice voice;
    for (uint32_t k = 0; k < 4; ++k)
    {
        SetRamp(voice.functions, k, 10.0f);
        voice.functions.SetParameter(Index(k, MorvFunction::kLoop), 1.0f);
        // Normalized 1 is an amount of +1. The smoother has to get there from -1, and after 31
        // blocks at e^-0.5 each less than 1e-6 of the way is left.
        voice.functions.SetParameter(Index(k, MorvFunction::kRealAmount), 1.0f);
    }
    voice.functions.SetParameter(Index(1, MorvFunction::kKeyTrig), 1.0f);
    voice.functions.SetParameter(Index(3, MorvFunction::kKeyTrig), 1.0f);
    voice.Run(31);
    // The first block shows phase 0, so the 31st shows 0.30.
    for (uint32_t k = 0; k < 4; ++k)
        ASSERT_NEAR(voice.sources[k], 0.3f, 0.011f) << k;

    // A restart writes the gate parameter, and its change flag stays up until the next block
    // applies it. It therefore has to be read before Run.
    const auto gateChanged = [&](uint32_t k)
    { return voice.functions.Function(k).GetGenerator().paramChanged[MorvGenerator::kGateIn] != 0; };
    // These are the first index past the last function, the neighbour of kAllFunctions (-1) and
    // one far out of range.
    for (const int32_t ignored : {4, -2, 100})
    {
        voice.functions.Retrigger(ignored);
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_FALSE(gateChanged(k)) << ignored << " " << k;
    }
    voice.functions.Retrigger(3);
    EXPECT_TRUE(gateChanged(3));
    // Function 1 has "KeyTrig" on as well, but it was not the one named.
    EXPECT_FALSE(gateChanged(1));

    voice.functions.Retrigger(Functions::kAllFunctions);
    const std::array<bool, 4> restarted = {false, true, false, true};
    for (uint32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(gateChanged(k), restarted[k]) << k;
        EXPECT_EQ(voice.functions.GetParameter(Index(k, MorvGenerator::kGateIn)), restarted[k] ? 1.0f : 0.0f);
    }
    voice.Run();
    // The restarted ones are back at phase 0, while the other two went on by one block, from 0.30
    // to 0.31.
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(voice.sources[k], restarted[k] ? 0.0f : 0.31f, 0.011f) << k;
}

TEST(FunctionsTest, AmountInputIsTheFourthAfterTheFunction)
{
    for (uint32_t k = 0; k < 4; ++k)
    {
        Voice voice;
        for (uint32_t j = 0; j < 4; ++j)
        {
            // With point 0 as the only active point the curve is a constant 1, so the output
            // equals the amount.
            voice.functions.SetParameterValue(Index(j, MorvGenerator::kPointY), 1.0f);
            voice.functions.SetParameterValue(Index(j, MorvGenerator::kLastActivePointIndex), 0.0f);
            voice.functions.SetParameter(Index(j, MorvFunction::kEnable), 1.0f);
            // Normalized 0.5 is the middle of -1 to 1, a real amount of 0: a function is silent
            // unless its amount is modulated.
            voice.functions.SetParameter(Index(j, MorvFunction::kRealAmount), 0.5f);
        }
        // A live input at k itself does nothing; k + 4 opens function k fully.
        voice.Modulate(k, 0.5f);
        // The input adds to the normalized amount: 0.5 + 0.5 = 1, which is a real amount of +1.
        voice.Modulate(k + 4, 0.5f);
        // Long enough for every smoother to travel from its start at -1 to 0 or 1 within the
        // tolerance.
        voice.Run(100);
        for (uint32_t j = 0; j < 4; ++j)
            EXPECT_NEAR(voice.sources[j], j == k ? 1.0f : 0.0f, 1e-6f) << "input " << k << " function " << j;
    }
}

TEST(FunctionsTest, DisabledFunctionOutputsZeroAndFreezesItsAmount)
{
    Voice voice;
    voice.functions.SetParameterValue(Index(0, MorvGenerator::kPointY), 1.0f);
    voice.functions.SetParameterValue(Index(0, MorvGenerator::kLastActivePointIndex), 0.0f);
    voice.functions.SetParameter(Index(0, MorvFunction::kRealAmount), 1.0f);
    voice.Run(20);
    EXPECT_EQ(voice.sources[0], 0.0f);
    const dsp::SmootherLPF& amount = voice.functions.Function(0).amountSmoother;
    // The target has taken the new amount, but only an enabled function steps its smoother.
    // Switching on therefore glides from the old amount instead of jumping.
    EXPECT_EQ(amount.current, -1.0);
    EXPECT_EQ(amount.target, 1.0);

    voice.functions.SetParameter(Index(0, MorvFunction::kEnable), 1.0f);
    // Exactly one block, so that exactly one smoother step is seen: from -1 to about -0.213.
    voice.Run();
    // One step of a 10 ms smoother at 48-sample blocks: 1 - e^-0.5 of the way.
    EXPECT_NEAR(voice.sources[0], -1.0f + 2.0f * (1.0f - std::exp(-0.5f)), 1e-5f);
    voice.Run(50);
    EXPECT_NEAR(voice.sources[0], 1.0f, 1e-6f);
}

// A switched-off function owes its blocks and takes them when looked at or
// written: its generator is then where an enabled one's is, the display
// values and the output included, through loops, one-shots ending while
// owed, a slewed output, writes, note restarts and the host's transport.
void CompareSwitchedOffAndEnabledFunctions(bool slewed)
{
    SCOPED_TRACE(slewed ? "one slewed" : "none slewed");
    Voice off;
    Voice on;
    // Both banks get the same writes in the same order, so that a difference between them can only
    // come from "Enable".
    const auto both = [&](auto&& apply)
    {
        apply(off.functions);
        apply(on.functions);
    };
    both(
        [slewed](Functions& f)
        {
            // 0: a fast loop; 1: a note-started one-shot that ends while it
            // is owed; 2: a one-shot that goes back to its start when done;
            // 3: a loop, its output slewed or not. With no slewed output the
            // four owe their blocks together.
            for (uint32_t k = 0; k < 4; ++k)
            {
                // Three points: up to 1 at 0.3 of the cycle, then along a bent segment down to
                // 0.2. The unequal segments make a wrong phase show in the display values.
                f.SetParameterValue(Index(k, MorvGenerator::kLastActivePointIndex), 2.0f);
                f.SetParameterValue(Index(k, MorvGenerator::kPointX + 1), 0.3f);
                f.SetParameterValue(Index(k, MorvGenerator::kPointY + 1), 1.0f);
                f.SetParameterValue(Index(k, MorvGenerator::kPointY + 2), 0.2f);
                f.SetParameterValue(Index(k, MorvGenerator::kTension), 0.0f);
                f.SetParameterValue(Index(k, MorvGenerator::kTension + 1), -300.0f);
            }
            f.SetParameter(Index(0, MorvFunction::kLoop), 1.0f);
            // A cycle lasts about 21 blocks here, 25 for function 1, 33 for function 2 and 48 for
            // function 3, so the runs below end at different places in each.
            f.SetParameterValue(Index(0, MorvGenerator::kRateUnSynced), 47.0f);
            f.SetParameter(Index(1, MorvFunction::kKeyTrig), 1.0f);
            f.SetParameterValue(Index(1, MorvGenerator::kRateUnSynced), 40.0f);
            f.SetParameterValue(Index(2, MorvGenerator::kRateUnSynced), 30.0f);
            // Undoes the constructor's setting, which makes an ended one-shot hold its last point.
            f.SetParameter(Index(2, MorvGenerator::kConfResetToLastAfterOneIsFinished), 0.0f);
            f.SetParameter(Index(3, MorvFunction::kLoop), 1.0f);
            f.SetParameterValue(Index(3, MorvGenerator::kRateUnSynced), 21.0f);
            if (slewed)
                f.SetParameter(Index(3, MorvGenerator::kSmooth), 0.4f);
        });
    for (uint32_t k = 0; k < 4; ++k)
        on.functions.SetParameter(Index(k, MorvFunction::kEnable), 1.0f);

    // Shared by both voices and changed between runs, so that the two hear the same transport.
    dsp::ProcessContext timing;
    timing.frameCount = kBlock;
    timing.tempo = 120.0f;
    const auto run = [&](uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            for (Voice* voice : {&off, &on})
            {
                dsp::ProcessContext context = timing;
                context.inputs = voice->inputPointers.data();
                context.inputCount = 8;
                context.outputs = voice->outputPointers.data();
                context.outputCount = 4;
                dsp::ProcessSubModule(voice->functions, context);
                EXPECT_EQ(off.sources[0] + off.sources[1] + off.sources[2] + off.sources[3], 0.0f);
            }
            // Moved on after both voices had the block; inside the loop over them they would get
            // different positions.
            if (timing.playing != 0)
                timing.position += 0.05f;
        }
    };
    const auto compare = [&](const char* when)
    {
        for (uint32_t k = 0; k < 4; ++k)
        {
            // The parameters are read before Function(k) is called, because that call makes all
            // four take what they owe together. Function 0 is thus also tested with GetParameter
            // as the first access.
            for (const uint32_t p :
                 {MorvGenerator::kFeedbackNextPoint, MorvGenerator::kFeedbackPositionInSegment,
                  MorvGenerator::kOutputValue, MorvGenerator::kGateOut})
                EXPECT_EQ(off.functions.GetParameter(Index(k, p)), on.functions.GetParameter(Index(k, p)))
                    << when << ": function " << k << " parameter " << p;
            MorvGenerator& a = off.functions.Function(k).GetGenerator();
            MorvGenerator& b = on.functions.Function(k).GetGenerator();
            // Exact equality on purpose: taking owed blocks later has to give the same floats as
            // running them one by one. Looking also settles the debt, so each run after a
            // comparison starts with nothing owed.
            EXPECT_EQ(a.Output(), b.Output()) << when << ": function " << k;
            EXPECT_EQ(a.freePhase, b.freePhase) << when << ": function " << k;
            EXPECT_EQ(a.cycleCounter, b.cycleCounter) << when << ": function " << k;
            EXPECT_EQ(a.oneShotDone, b.oneShotDone) << when << ": function " << k;
            EXPECT_EQ(a.beatPosition, b.beatPosition) << when << ": function " << k;
            EXPECT_EQ(a.lastSongPosition, b.lastSongPosition) << when << ": function " << k;
        }
    };

    run(3);
    compare("start");
    both([](Functions& f) { f.Retrigger(Functions::kAllFunctions); });
    // Only function 1 has "KeyTrig" on and restarts. Its one-shot ends after 25 blocks, so about
    // 12 more are owed past its end.
    run(37);
    compare("after a note");
    // A write to an owing generator comes after the blocks it owes: one the
    // curve reads through its copies, one to a display value, others.
    run(5);
    both(
        [](Functions& f)
        {
            f.SetParameterValue(Index(1, MorvGenerator::kBipolar), 1.0f);
            f.SetParameterValue(Index(0, MorvGenerator::kRateUnSynced), 35.0f);
            f.SetParameterValue(Index(2, MorvGenerator::kPointY + 2), 0.6f);
            f.SetParameter(Index(2, MorvGenerator::kFeedbackNextPoint), 0.9f);
        });
    // No block runs between the writes and this comparison: each write has to land on a generator
    // that took its 5 owed blocks first.
    compare("written");
    run(23);
    compare("after writes");
    run(6);
    both([](Functions& f) { f.Retrigger(Functions::kAllFunctions); });
    run(9);
    compare("after a note while owing");
    timing.playing = 1;
    run(30);
    compare("playing");
    // The 30 blocks moved the position on by 1.5, so this is a jump back. It, the new tempo and
    // the shorter block each differ from the blocks counted so far, which ends the common count.
    // Nothing is compared in between, so the debt has to be settled by the change itself.
    timing.position = 0.5f;
    run(20);
    timing.tempo = 96.0f;
    run(20);
    timing.frameCount = kBlock / 2;
    run(11);
    compare("after a jump back, a new tempo and shorter blocks");
    timing.playing = 0;
    timing.frameCount = kBlock;
    run(41);
    // The same jump back with the transport stopped, where the position otherwise stands still.
    timing.position = 0.1f;
    run(60);
    compare("stopped, moved back");
}

// A switched-off function owes its blocks and takes them when looked at or
// written; four of them owe together. Either way their generators are then
// where enabled ones are.
TEST(FunctionsTest, SwitchedOffFunctionsAreWhereEnabledOnesAreWhenLookedAt)
{
    // With one output slewed the four cannot owe together and each function counts for itself;
    // without it the bank counts for all four. Both ways need their own run.
    CompareSwitchedOffAndEnabledFunctions(true);
    CompareSwitchedOffAndEnabledFunctions(false);
}

TEST(FunctionsTest, ZeroFrameBlockTouchesNoFrame)
{
    Functions functions;
    functions.SetSampleRate(kRate, kBlock);
    for (uint32_t k = 0; k < 4; ++k)
        functions.SetParameter(Index(k, MorvFunction::kEnable), 1.0f);
    // Markers only: the blocks themselves have no frames.
    std::vector<std::unique_ptr<float[]>> storage;
    // The arrays belong to storage. When that vector grows it moves the owning pointers and not
    // the arrays, so the raw pointers taken here stay valid.
    std::array<float*, 8> inputs = {};
    std::array<float*, 4> outputs = {};
    for (float*& input : inputs)
    {
        // The input points one past its only float. The marker before it can be read, but reading
        // the value would leave the allocation, which a memory checker reports.
        storage.emplace_back(new float[1]{kLive});
        input = storage.back().get() + 1;
    }
    for (float*& output : outputs)
    {
        // An array of no elements still has an address that is not null, so a null check does not
        // keep the function from writing to it.
        storage.emplace_back(new float[0]);
        output = storage.back().get();
    }
    dsp::ProcessContext context;
    context.inputs = inputs.data();
    context.inputCount = 8;
    context.outputs = outputs.data();
    context.outputCount = 4;
    context.frameCount = 0;
    EXPECT_TRUE(dsp::ProcessSubModule(functions, context));
    // The enabling writes and the generator's first settings are pending here. A block without
    // frames still runs the generator's round, which takes them.
    EXPECT_FALSE(functions.Function(0).GetGenerator().anyParamChanged) << "parameters were still applied";
}

TEST(FunctionsTest, VoiceClonesFeedTheirOwnSourceBuffers)
{
    using Cloner = dsp::ModuleCloner<Functions, 16, 0, 0>;
    auto cloner = std::make_unique<Cloner>("", Cloner::Dispersions{});
    // One voice's count, not sixteen times it: a write to the cloner reaches every clone.
    EXPECT_EQ(Cloner::kParameterCount, 444u);
    cloner->SetSampleRate(kRate, kBlock);
    // Function 2 rises with a note; function 4 holds 0.5. Both at amount 1.
    for (uint32_t k : {1u, 3u})
    {
        cloner->SetParameterValue(Index(k, MorvGenerator::kLastActivePointIndex), 1.0f);
        cloner->SetParameterValue(Index(k, MorvGenerator::kPointY), k == 3 ? 0.5f : 0.0f);
        cloner->SetParameterValue(Index(k, MorvGenerator::kPointY + 1), k == 3 ? 0.5f : 1.0f);
        cloner->SetParameterValue(Index(k, MorvGenerator::kTension), 0.0f);
        cloner->SetParameterValue(Index(k, MorvGenerator::kRateUnSynced), 10.0f);
        cloner->SetParameter(Index(k, MorvFunction::kEnable), 1.0f);
        cloner->SetParameter(Index(k, MorvFunction::kRealAmount), 1.0f);
        cloner->SetParameter(Index(k, MorvFunction::kKeyTrig), 1.0f);
        cloner->SetParameter(Index(k, MorvFunction::kLoop), 1.0f);
    }

    // Sixteen voices' source buffers 0 to 3, one value each.
    std::array<std::array<float, 4>, 16> sources = {};
    // Voice v has outputs v * 4 to v * 4 + 3 and the eight inputs from v * 8. The inputs all stay
    // null, so every function uses its own amount.
    std::array<float*, 64> outputs = {};
    std::array<float*, 128> inputs = {};
    for (uint32_t v = 0; v < 16; ++v)
        for (uint32_t k = 0; k < 4; ++k)
            outputs[v * 4 + k] = &sources[v][k];
    dsp::ProcessContext context;
    context.inputs = inputs.data();
    context.inputCount = 128;
    context.outputs = outputs.data();
    context.outputCount = 64;
    context.frameCount = kBlock;
    context.tempo = 120.0f;

    // Voice 5 starts a note 20 blocks after the others.
    for (uint32_t b = 0; b < 40; ++b)
    {
        if (b == 0)
            for (uint32_t v = 0; v < 16; ++v)
                cloner->Clone(v).Retrigger(Functions::kAllFunctions);
        if (b == 20)
            cloner->Clone(5).Retrigger(Functions::kAllFunctions);
        ASSERT_TRUE(dsp::ProcessSubModule(*cloner, context));
    }
    // The last block is number 39, so voice 0 is at 0.39. Voice 5 began again at block 20 and is
    // 19 blocks in, at 0.19, which shows that a restart stays within its own clone.
    EXPECT_NEAR(sources[0][1], 0.39f, 0.011f);
    EXPECT_NEAR(sources[5][1], 0.19f, 0.011f);
    for (uint32_t v = 0; v < 16; ++v)
    {
        EXPECT_EQ(sources[v][0], 0.0f) << v;
        EXPECT_EQ(sources[v][2], 0.0f) << v;
        EXPECT_NEAR(sources[v][3], 0.5f, 1e-6f) << v;
    }
}

TEST(FunctionsTest, OutputsAreTheVoiceMatrixSourcesAndDestinationsModulateTheAmounts)
{
    using Matrix = dsp::PolyModulations<11, 50, 16, false, dsp::DefaultModulationPolicy>;
    auto matrix = std::make_unique<Matrix>("Modulations");
    matrix->SetSampleRate(kRate, kBlock);
    constexpr uint32_t kVoice = 7;
    matrix->PrepareVoice(kVoice);

    // The voice's function inputs are destinations 39 to 42 and then the
    // amount destinations 35 to 38; its outputs are sources 0 to 3.
    Functions functions;
    functions.SetSampleRate(kRate, kBlock);
    // In the order the bank expects: entries 0 to 3 are not read, entries 4 to 7 modulate the
    // amounts of functions 0 to 3.
    constexpr uint32_t kInputDestinations[8] = {39, 40, 41, 42, 35, 36, 37, 38};
    std::array<float*, 8> inputs = {};
    std::array<float*, 4> outputs = {};
    for (uint32_t j = 0; j < 8; ++j)
        inputs[j] = matrix->GetVoiceDestinationBuffer(kVoice, kInputDestinations[j]).second;
    for (uint32_t k = 0; k < 4; ++k)
        outputs[k] = matrix->GetVoiceSourceBuffer(kVoice, k).second;

    // Function 2 holds 0.5 and, through route "Dst36_Src2", opens function
    // 1's amount (its own amount 0) fully.
    for (uint32_t k : {0u, 1u})
    {
        functions.SetParameterValue(Index(k, MorvGenerator::kLastActivePointIndex), 0.0f);
        functions.SetParameterValue(Index(k, MorvGenerator::kPointY), k == 1 ? 0.5f : 1.0f);
        functions.SetParameter(Index(k, MorvFunction::kEnable), 1.0f);
        // A real value, unlike the normalized one above it: 0 keeps the first function silent
        // until the route opens it.
        functions.SetParameterValue(Index(k, MorvFunction::kRealAmount), k == 1 ? 1.0f : 0.0f);
    }
    // Route counts from 0 where the route's name counts from 1. Destination 35 is inputs[4], the
    // first function's amount, and source 1 is the second function's output.
    matrix->SetParameterValue(Matrix::Route(35, 1), 1.0f);

    dsp::ProcessContext context;
    context.frameCount = kBlock;
    context.tempo = 120.0f;
    for (int b = 0; b < 100; ++b)
    {
        dsp::ProcessContext voiceContext = context;
        voiceContext.inputs = inputs.data();
        voiceContext.inputCount = 8;
        voiceContext.outputs = outputs.data();
        voiceContext.outputCount = 4;
        ASSERT_TRUE(dsp::ProcessSubModule(functions, voiceContext));
        // The matrix runs after the functions, so it reads the sources they have just written.
        // What it writes to the destinations reaches them in the next block, one block late.
        ASSERT_TRUE(dsp::ProcessSubModule(*matrix, context));
    }
    EXPECT_NEAR(outputs[1][0], 0.5f, 1e-6f);
    EXPECT_TRUE(matrix->IsDestinationModulated(35));
    EXPECT_NEAR(inputs[4][0], 0.5f, 1e-6f);
    // The routed 0.5 adds to the normalized 0.5 of an amount of 0 and gives 1, so the constant
    // curve of 1 comes through in full.
    EXPECT_NEAR(outputs[0][0], 1.0f, 1e-6f);
    EXPECT_EQ(outputs[2][0], 0.0f);
}

} // namespace
} // namespace Brenvik::Processor
