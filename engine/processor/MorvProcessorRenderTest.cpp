#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/processor/DispersionConditions.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/processor/MorvProcessorInputs.h"
#include "engine/testing/ProcessorBlock.h"
#include "engine/testing/ReferencePatch.h"
#include "engine/testing/SignalAnalysis.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

struct Rig
{
    Rig()
    {
        processor->SetSampleRate(kRate, kBlock);
        processor->Reset(true);
        for (const auto& [id, value] : kReferencePatch)
            processor->SetParameter(id, value);
        processor->SetParameter(MorvProcessor::kPolyphonyId, 3.0f / 9.0f);
        Render(1);
    }

    void Note(bool on, uint8_t note)
    {
        EventEntry& entry = events.entries[events.count++];
        entry = EventEntry{};
        entry.type = EventEntry::kMidiType;
        entry.message[0] = on ? 0x90 : 0x80;
        entry.message[1] = note;
        entry.message[2] = 100;
    }

    void Render(uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
            RenderProcessorBlock(*processor, events, left, right, kBlock);
    }

    // The oscillators share one noise generator that every rendered
    // oscillator draws from once per sample.
    std::array<uint32_t, 2> Generator()
    {
        const Osc& osc = processor->OscModule();
        return {osc.generatorState[0], osc.generatorState[1]};
    }

    // A filter write reaches every clone; a clone that renders consumes the
    // change mark, one that is skipped keeps it.
    std::vector<bool> FiltersRenderedAfterAWrite()
    {
        resonance = resonance == 0.25f ? 0.3f : 0.25f;
        processor->FilterModule().SetParameter(Filter::Res, resonance);
        Render(1);
        std::vector<bool> rendered;
        for (uint32_t v = 0; v < 4; ++v)
            rendered.push_back(processor->FilterModule().Clone(v).copyA.paramChanged[Filter::Res] == 0);
        return rendered;
    }

    float resonance = 0.2f;
    std::unique_ptr<MorvProcessor> processor = std::make_unique<MorvProcessor>();
    EventList events;
    std::vector<float> left;
    std::vector<float> right;
};

TEST(MorvProcessorRenderTest, OnlySoundingVoicesRenderOscillatorsAndFilters)
{
    Rig rig;
    MorvProcessor& p = *rig.processor;
    ASSERT_EQ(p.voiceCount, 4);

    // Nothing played: no oscillator draws, no filter runs.
    const auto rest = rig.Generator();
    rig.Render(5);
    EXPECT_EQ(rig.Generator(), rest);
    EXPECT_EQ(rig.FiltersRenderedAfterAWrite(), std::vector<bool>(4, false));

    rig.Note(true, 60);
    rig.Note(true, 64);
    rig.Render(20);
    ASSERT_EQ(p.soundingVoices.size(), 2u);
    EXPECT_NE(rig.Generator(), rest);
    EXPECT_GT(dsp::testing::Rms(rig.left, 0, rig.left.size()), 0.0);
    std::vector<bool> expected(4, false);
    for (uint32_t v : p.soundingVoices)
        expected[v] = true;
    EXPECT_EQ(rig.FiltersRenderedAfterAWrite(), expected);

    // After the release has finished every voice is free again and costs
    // nothing.
    rig.Note(false, 60);
    rig.Note(false, 64);
    int blocks = 0;
    for (; blocks < 20000 && !p.soundingVoices.empty(); ++blocks)
        rig.Render(1);
    ASSERT_TRUE(p.soundingVoices.empty());
    const auto released = rig.Generator();
    rig.Render(5);
    EXPECT_EQ(rig.Generator(), released);
    EXPECT_EQ(rig.FiltersRenderedAfterAWrite(), std::vector<bool>(4, false));

    // A new note renders again.
    rig.Note(true, 67);
    rig.Render(20);
    EXPECT_GT(dsp::testing::Rms(rig.left, 0, rig.left.size()), 0.0);
}

// Each envelope shows the editor where the last started voice is: its
// stage and the position inside it, as the voice plays them.
TEST(MorvProcessorRenderTest, EnvelopeStagesFollowTheLastStartedVoice)
{
    Rig rig;
    MorvProcessor& p = *rig.processor;
    constexpr uint32_t kEnv2 = TreeIds::kEnvelopes + LoudnessEnvelope::kParameterCount;
    // About 1.5 s of attack and 1.4 s of release.
    p.SetParameter(kEnv2 + dsp::ADSR::kAttack, 0.5f);
    p.SetParameter(kEnv2 + dsp::ADSR::kRelease, 0.5f);
    const auto stage = [&] { return std::lround(p.GetParameter(kEnv2 + dsp::ADSR::kOutState) * 4.0f); };
    const auto position = [&] { return p.GetParameter(kEnv2 + dsp::ADSR::kOutStatePhase); };
    rig.Render(100);
    EXPECT_EQ(stage(), dsp::ADSR::Idle);

    // Half a second into the attack: a third of the way, less the report's
    // period of 31 blocks.
    rig.Note(true, 60);
    rig.Render(500);
    EXPECT_EQ(stage(), dsp::ADSR::Attack);
    EXPECT_NEAR(position(), 0.33f, 0.04f);

    // A second note restarts what is shown; the first voice plays on.
    rig.Note(true, 64);
    rig.Render(100);
    EXPECT_EQ(stage(), dsp::ADSR::Attack);
    EXPECT_LT(position(), 0.08f);

    rig.Note(false, 60);
    rig.Note(false, 64);
    rig.Render(100);
    EXPECT_EQ(stage(), dsp::ADSR::Release);
}

// A function's amount follows its route on every note, whether the function
// runs per voice or is shared by all voices (it then lives on voice 0), also
// once the voice of the first note has ended and the next note plays on
// another voice.
TEST(MorvProcessorRenderTest, FunctionAmountModulationReachesEveryNote)
{
    struct Case
    {
        const char* name;
        bool perVoice;
        uint32_t source;
        float expected;
    };
    // Function 1 holds level 1 and has no amount of its own; its route adds
    // half a source: velocity 100, or function 2 holding 1.
    const Case cases[] = {
        {"shared, from velocity", false, kVelocitySource, 100.0f / 127.0f},
        {"per voice, from velocity", true, kVelocitySource, 100.0f / 127.0f},
        {"shared, from function 2", false, 1, 1.0f},
        {"per voice, from function 2", true, 1, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        MorvProcessor& p = *rig.processor;
        for (uint32_t k = 0; k < 2; ++k)
        {
            const uint32_t function = TreeIds::kFunctions + k * MorvFunction::kParameterCount;
            p.SetParameter(function + MorvFunction::kEnable, 1.0f);
            p.SetParameter(function + MorvFunction::Generator::kLastActivePointIndex, 0.0f);
            p.SetParameter(function + MorvFunction::Generator::kPointY, 1.0f);
            p.SetParameter(function + MorvFunction::kRealAmount, k == 0 ? 0.5f : 1.0f);
            p.SetParameter(MorvProcessor::kFunc1PolyId + k, c.perVoice ? 1.0f : 0.0f);
        }
        // The route from the source to function 1's amount.
        const uint32_t route = kFunctionInputDestinations[Functions::kFunctionCount] * 11 + c.source;
        p.SetParameter(TreeIds::kModulation + route, 0.75f);
        const auto value = [&p] { return p.Modulations().Matrix().voiceSourcePtr[p.lastStartedVoice][0][0]; };
        rig.Note(true, 60);
        rig.Render(50);
        EXPECT_NEAR(value(), c.expected, 0.01f) << "first note";
        // The next note starts on another voice while the first one rings
        // out; once that has ended, the next note is still modulated.
        rig.Note(false, 60);
        rig.Note(true, 64);
        rig.Render(1);
        ASSERT_EQ(p.lastStartedVoice, 1);
        for (int blocks = 0; blocks < 20000 && p.soundingVoices.size() > 1; ++blocks)
            rig.Render(1);
        ASSERT_EQ(p.soundingVoices, std::vector<uint32_t>{1});
        rig.Render(50);
        EXPECT_NEAR(value(), c.expected, 0.01f) << "next note, the first one ended";
    }
}

} // namespace
// Custom dispersion amounts written together with the custom condition are
// kept, in the first block of a new engine (every value reads as changed) as
// in a running one; switching to a preset condition and back brings them back.
TEST(MorvProcessorRenderTest, CustomDispersionAmountsWrittenWithTheConditionAreKept)
{
    const float amounts[6] = {0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f};
    const float custom = (static_cast<float>(kCustomCondition) + 0.5f) / 4.0f;
    for (const bool fresh : {true, false})
    {
        Rig rig;
        if (fresh)
        {
            rig.processor = std::make_unique<MorvProcessor>();
            rig.processor->SetSampleRate(kRate, kBlock);
            rig.processor->Reset(true);
        }
        rig.processor->SetParameter(kConditionId, custom);
        for (uint32_t k = 0; k < 6; ++k)
            rig.processor->SetParameter(kDispersionAmounts[k].processorId, amounts[k]);
        rig.Render(1);
        rig.processor->SetParameter(kConditionId, 0.5f / 4.0f);
        rig.Render(1);
        rig.processor->SetParameter(kConditionId, custom);
        rig.Render(1);
        for (uint32_t k = 0; k < 6; ++k)
        {
            EXPECT_FLOAT_EQ(rig.processor->customDispersion[k], amounts[k]) << fresh << " " << k;
            EXPECT_FLOAT_EQ(rig.processor->GetParameter(kDispersionAmounts[k].treeId), amounts[k])
                << fresh << " " << k;
        }
    }
}

// An amount edited while a preset condition holds switches the condition to
// the user's own amounts, which the host hears of, and the edit sounds at
// once: the knob and the sound never part.
TEST(MorvProcessorRenderTest, AnAmountEditedUnderAPresetConditionSwitchesToCustomAndApplies)
{
    Rig rig;
    MorvProcessor& p = *rig.processor;
    p.SetParameter(kConditionId, 1.5f / 4.0f);
    rig.Render(1);
    uint64_t count = 0;
    p.outputParams.Drain(count);
    const DispersionAmount& width = kDispersionAmounts[1];
    ASSERT_FLOAT_EQ(p.GetParameter(width.treeId), width.conditions[1]);

    p.SetParameter(width.processorId, 0.8f);
    rig.Render(1);
    const ParamChange* changes = p.outputParams.Drain(count);
    ASSERT_GE(count, 1u);
    EXPECT_EQ(changes[0].id, static_cast<int32_t>(kConditionId));
    EXPECT_EQ(changes[0].value, 1.0f);
    EXPECT_EQ(p.Own(kConditionId), static_cast<float>(kCustomCondition));
    EXPECT_FLOAT_EQ(p.GetParameter(width.treeId), 0.8f);
    EXPECT_FLOAT_EQ(p.customDispersion[1], 0.8f);
    // The other amounts keep what the condition gave them.
    EXPECT_FLOAT_EQ(p.customDispersion[2], kDispersionAmounts[2].conditions[1]);
    EXPECT_FLOAT_EQ(p.GetParameter(kDispersionAmounts[2].treeId), kDispersionAmounts[2].conditions[1]);
}

// The stereo spread's three readouts, which the editor's spread display
// shows, reach the host: at the display's rate of one report every 31
// blocks, and only when a readout moved (the filter's moves with the voice
// a note starts).
TEST(MorvProcessorRenderTest, StereoSpreadReadoutsReachTheHost)
{
    Rig rig;
    MorvProcessor& p = *rig.processor;
    p.SetParameter(MorvProcessor::kSpreadModeId, 1.0f);
    p.SetParameter(MorvProcessor::kSpreadGlobalAmountId, 0.6f);
    p.SetParameter(MorvProcessor::kOscSpreadAmountId, 0.9f);
    p.SetParameter(MorvProcessor::kFilterSpreadAmountId, 0.9f);
    std::map<int32_t, std::vector<float>> reported;
    uint32_t rendered = 0;
    const auto render = [&](uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b, ++rendered)
        {
            rig.Render(1);
            uint64_t count = 0;
            const ParamChange* changes = p.outputParams.Drain(count);
            for (uint64_t i = 0; i < count; ++i)
                reported[changes[i].id].push_back(changes[i].value);
        }
    };
    render(100);
    rig.Note(/*on=*/true, 60);
    render(300);
    for (const uint32_t id : MorvProcessor::kSpreadReadoutIds)
    {
        const std::vector<float>& values = reported[static_cast<int32_t>(id)];
        ASSERT_FALSE(values.empty()) << id;
        EXPECT_LE(values.size(), rendered / 31 + 1) << id;
        // What the host holds is what the engine shows.
        EXPECT_FLOAT_EQ(values.back(), p.GetParameter(id)) << id;
        EXPECT_NE(values.back(), 0.5f) << id;
        for (size_t k = 1; k < values.size(); ++k)
            EXPECT_NE(values[k], values[k - 1]) << id << " " << k;
    }
    EXPECT_GE(reported[static_cast<int32_t>(MorvProcessor::kOutFilterSpreadId)].size(), 2u);

    // A sound without the stereo spread spreads nothing: the displays come
    // back to their centres instead of keeping the last spread.
    p.SetParameter(MorvProcessor::kSpreadModeId, 0.0f);
    render(100);
    for (const uint32_t id : MorvProcessor::kSpreadReadoutIds)
        EXPECT_FLOAT_EQ(reported[static_cast<int32_t>(id)].back(), 0.5f) << id;
}

} // namespace Brenvik::Processor
