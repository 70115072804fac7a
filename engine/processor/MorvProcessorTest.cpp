/*
 * Checks the processor as a flat table of numbered parameters and then as a running engine. Ids 0
 * to 2340 belong to the tree of modules, 2341 to 2489 are the processor's own records, and 2490
 * and 2491 exist only on the processor that EngineDriver loads. The early tests pin that
 * numbering, the names and the initial values; the middle ones write a parameter and look for its
 * effect in linked parameters, clones and queued reports. The last ones cover texts, note
 * counting, logging and a rendered stretch of audio. Most tests build a fresh processor, because a
 * write can move parameters other than its own.
 */
#include "engine/processor/MorvProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "engine/processor/WriteThroughs.h"
#include "engine/testing/EngineDriver.h"
#include "engine/testing/ProcessorBlock.h"

namespace Brenvik::Processor
{
namespace
{

using engine::testing::EngineDriver;

// The processor is large: tests keep it on the heap.
std::unique_ptr<MorvProcessor> MakeProcessor()
{
    return std::make_unique<MorvProcessor>();
}

TEST(MorvProcessorTest, OwnParametersFollowTheTree)
{
    auto processor = MakeProcessor();
    EXPECT_EQ(processor->extraParams.size(), 149u);
    // The links and the changed marks run parallel to the records: all three are indexed by id
    // minus 2341, so their sizes have to agree.
    EXPECT_EQ(processor->paramLinks.size(), 149u);
    EXPECT_EQ(processor->paramChanged.size(), 149u);
    EXPECT_EQ(MorvProcessor::kFirstProcessorParamId, 2341u);
    // 2341 tree ids plus 149 own records make 2490, so the last valid id is 2489.
    EXPECT_EQ(processor->GetParameterCount(), 2490u);
    EXPECT_EQ(processor->inputCount, 0u);
    EXPECT_EQ(processor->outputCount, 2u);
}

// The names are the contract by which the plug-in binds its parameters: the
// fixture, written by the contents generator, lists the full name of every
// engine id, one per line, so that a change of the contract shows in review.
TEST(MorvProcessorTest, EveryEngineIdHasItsGoldenName)
{
    std::ifstream golden(std::string(MORV_PROCESSOR_FIXTURES) + "/EngineParameterNames.txt");
    ASSERT_TRUE(golden.good());
    std::vector<std::string> expected;
    // A final newline adds no entry, but a blank line inside the fixture would count as an id and
    // shift the names after it.
    for (std::string line; std::getline(golden, line);)
        expected.push_back(line);
    // This must stop the test on a mismatch, since the loop and the anchors below index up to
    // expected[2491].
    ASSERT_EQ(expected.size(), 2492u);

    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    // Two more than MorvProcessor counts by itself: the loaded processor adds the tooltip ids 2490
    // and 2491.
    ASSERT_EQ(driver.Processor()->GetParameterCount(), 2492u);
    for (uint32_t id = 0; id < expected.size(); ++id)
    {
        ParamDescription description;
        uint32_t reported = 0;
        ASSERT_TRUE(driver.Processor()->GetParameterInfo(id, &reported, &description)) << id;
        EXPECT_EQ(description.name, expected[id])
            << id << ": run the morv_generate_contents target after an engine change";
        EXPECT_EQ(reported, id);
        // For the processor's own range the lookup is also checked backwards, from name to id, so
        // two own parameters sharing a name could not both pass.
        if (id >= kFirstOwnParamId && id < kFirstOwnParamId + kOwnParamCount)
        {
            EXPECT_EQ(OwnParamId(description.name), id) << description.name;
        }
    }

    // The anchors test the fixture, not the processor. A regenerated fixture agrees with a shifted
    // engine in the loop above, but an id that moved still fails here.
    const std::pair<uint32_t, const char*> anchors[] = {
        {0, "Osc_KeyCV1"},
        {36, "Filter_Freq"},
        {51, "Env1_Attack"},
        {89, "Env_DispersionAmount"},
        {90, "DispersionSeed1"},
        {540, "VoiceKiller_State"},
        {544, "VCA_Right_LFOModBypass"},
        {566, "ArpSeq_Hold"},
        {1834, "ModDispersionSeed"},
        {2339, "FX_Routing"},
        {2340, "FX_Enable"},
        {2341, "VST3_PitchBend"},
        {2358, "MPE_PitchBend_0"},
        {2445, "Chord_Key10"},
        {2489, "ModDispersionAmount"},
        {2490, "ToolTipUpdate"},
        {2491, "ToolTipText"},
    };
    for (const auto& [id, name] : anchors)
        EXPECT_EQ(expected[id], name) << id;
}

TEST(MorvProcessorTest, RecordsStartAtTheirInitialValues)
{
    auto processor = MakeProcessor();
    // The plain value and the normalized one are checked separately because they differ by
    // mapping: 0.0 is the top of the master volume's range but the middle of the MPE bend's.
    const struct
    {
        uint32_t id;
        int32_t kind;
        float value;
        float normalized;
    } cases[] = {
        {2341, 1, -1.0f, 0.0f},  // pitch bend at the bottom
        {2349, 4, 0.0f, 1.0f},   // master volume at 0 dB
        {2358, 1, 0.0f, 0.5f},   // MPE bend centred
        {2406, 1, -60.0f, 0.0f}, // re-mapped from plain to decibels
        {2410, 18, 1.0f, 0.0f},  // UnisonNb counts from 1
        {2424, 5, -0.25f, 0.0f}, {2433, 4, 0.0f, 0.0f}, {2480, 18, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        dsp::ModuleParam& param = processor->ProcessorParam(c.id);
        EXPECT_EQ(param.kind, c.kind) << c.id;
        EXPECT_FLOAT_EQ(param.GetValue(), c.value) << c.id;
        EXPECT_FLOAT_EQ(param.GetNormalizedValue(), c.normalized) << c.id;
    }
    // Index 65 of the own records.
    EXPECT_EQ(processor->paramChanged[2406 - 2341], 1) << "a re-mapping marks the record changed";

    // Stepped parameters written through their normalized value. Id 2410 goes from its initial 1
    // up to 8, and id 2483 ends at 3, which gives the four conditions 0 to 3 used by the preset
    // test.
    const struct
    {
        uint32_t id;
        float normalized;
        float value;
    } steps[] = {{2410, 1.0f, 8.0f}, {2411, 1.0f, 9.0f}, {2409, 0.5f, 4.0f}, {2483, 1.0f, 3.0f}};
    for (const auto& c : steps)
    {
        processor->SetParameter(c.id, c.normalized);
        EXPECT_FLOAT_EQ(processor->ProcessorParam(c.id).GetValue(), c.value) << c.id;
    }
}

TEST(MorvProcessorTest, LinkedParametersFollowTheirProcessorParameter)
{
    auto processor = MakeProcessor();
    // The lists are compared as vectors, so the order of the targets counts as well as their ids.
    const struct
    {
        uint32_t id;
        std::vector<uint32_t> linked;
    } links[] = {
        {2343, {566}},
        {2482, {60, 78}},
        {2421, {31, 48, 1763}},
        {2433, {1817, 541, 543}},
        {2434, {1823, 542, 544}},
        {2419, {17}},
        {2422, {1832}},
    };
    for (const auto& link : links)
    {
        // Own records are indexed from zero: id 2343 is entry 2.
        EXPECT_EQ(processor->paramLinks[link.id - 2341], link.linked) << link.id;
        processor->SetParameter(link.id, 1.0f);
        for (uint32_t target : link.linked)
            EXPECT_FLOAT_EQ(processor->GetParameter(target), 1.0f) << link.id << " -> " << target;
    }
    // Counting the lists that aren't empty catches a link added to some other record, which the
    // table above would not notice.
    size_t linkedRecords = 0;
    for (const auto& list : processor->paramLinks)
        linkedRecords += list.empty() ? 0 : 1;
    EXPECT_EQ(linkedRecords, 7u);

    // The sustain pedal holds the arpeggiator.
    processor->SetParameter(2343, 0.0f);
    EXPECT_EQ(processor->Arp().GetParameter(engine::ArpSeq<1>::kHold), 0.0f);

    // The modulation depth's exponential response reaches the depths it drives.
    processor->SetParameter(2433, 0.5f);
    // A linear response would give 0.5 at the middle. The three linked records must have the
    // master's kind as well as its position, or the same normalized value would give them another
    // depth.
    for (uint32_t id : {2433u, 1817u, 541u, 543u})
    {
        dsp::ModuleParam* record = processor->ParameterRecord(id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind, 4) << id;
        EXPECT_NEAR(record->GetValue(), 0.03733f, 1e-4f) << id;
    }
    EXPECT_NEAR(processor->VCALeft().GetParameterValue(dsp::VCA::Depth), 0.03733f, 1e-4f);

    // A real value reaches the links as its normalized equivalent.
    processor->SetParameterValue(2433, 1.0f);
    EXPECT_FLOAT_EQ(processor->GetParameter(543), 1.0f);
}

// Every parameter whose write moves another one is in the published list,
// and every listed pair moves: the plug-in keeps its targets derived.
TEST(MorvProcessorTest, WriteThroughsAreThePublishedList)
{
    const auto name = [](MorvProcessor& processor, uint32_t id)
    {
        char text[256] = {};
        dsp::NameBuffer buffer{sizeof(text), text, 0, 1};
        processor.GetParameterName(id, buffer);
        return std::string(text);
    };
    // Sets of name pairs make the comparison independent of the order in which pairs are listed or
    // found.
    std::set<std::pair<std::string, std::string>> listed;
    ForEachWriteThrough(
        [&](const std::string& master, const std::string& target, const ControlWriteThrough* control)
        {
            // Entries that carry a control are applied when a block is rendered. No block is
            // rendered in this test, so only the immediate write-throughs belong in the list; the
            // next test takes the others.
            if (control == nullptr)
                listed.emplace(master, target);
        });

    auto processor = MakeProcessor();
    const uint32_t count = MorvProcessor::kParameterCount;
    // The snapshot of a fresh processor serves the whole loop, which is why the processor must be
    // back in that state before the next id is tried.
    std::vector<float> before(count);
    for (uint32_t id = 0; id < count; ++id)
        before[id] = processor->GetParameter(id);
    std::set<std::pair<std::string, std::string>> found;
    for (uint32_t id = 0; id < count; ++id)
    {
        const std::string master = name(*processor, id);
        // These two act on the whole engine rather than on values.
        if (master == "Panic" || master == "PresetLoading")
            continue;
        // The new value lies on the other side of 0.5 from the old one, so a write is a real
        // change even for a two-step parameter: 0.2 becomes 0.8125 and 0.9 becomes 0.1875.
        processor->SetParameter(id, before[id] < 0.5f ? 0.8125f : 0.1875f);
        bool moved = false;
        for (uint32_t other = 0; other < count; ++other)
        {
            const float now = processor->GetParameter(other);
            // NaN compares unequal to itself, so a parameter that reads NaN before and after has
            // to be excluded by hand or it would count as moved by every master.
            if (other != id && now != before[other] && !(std::isnan(now) && std::isnan(before[other])))
            {
                found.emplace(master, name(*processor, other));
                moved = true;
            }
        }
        // Writing the master back need not restore the targets it moved, so a new processor is
        // built. When nothing else moved, restoring the one value is enough and spares a
        // construction.
        if (moved)
            processor = MakeProcessor();
        else
            processor->SetParameter(id, before[id]);
    }
    // Equality works both ways: an unlisted pair that moves fails, and so does a listed pair that
    // stays still.
    EXPECT_EQ(found, listed);
}

// What the control update writes from a master at the next block is the
// published table's value, for each of the master's steps (a few values of a
// master passed on as it is).
TEST(MorvProcessorTest, ControlWriteThroughsGiveThePublishedValues)
{
    const auto find = [](MorvProcessor& processor, std::string_view wanted)
    {
        // A linear search by name; the parameter count, which is no valid id, stands for a name
        // that wasn't found.
        for (uint32_t id = 0; id < MorvProcessor::kParameterCount; ++id)
        {
            char text[256] = {};
            dsp::NameBuffer buffer{sizeof(text), text, 0, 1};
            processor.GetParameterName(id, buffer);
            if (wanted == text)
                return id;
        }
        return MorvProcessor::kParameterCount;
    };
    for (const ControlWriteThrough& entry : kControlWriteThroughs)
    {
        // Fewer than two steps means the master is passed on as it is, and five values are tried:
        // 0, 0.25, 0.5, 0.75 and 1. At least two steps also keep the division by steps - 1 below
        // from dividing by zero.
        const uint32_t steps = entry.steps >= 2 ? entry.steps : 5u;
        for (uint32_t step = 0; step < steps; ++step)
        {
            // Each step gets its own processor, so a target left at the right value by an earlier
            // step can't pass for a new write.
            auto processor = MakeProcessor();
            processor->SetSampleRate(48000.0f, 48);
            EventList events{};
            std::vector<float> left;
            std::vector<float> right;
            // One block runs before the write, so the master changes on a processor that is
            // already rendering, as it would under a host.
            RenderProcessorBlock(*processor, events, left, right, 48);
            const uint32_t master = find(*processor, entry.master);
            const uint32_t target = find(*processor, entry.target);
            ASSERT_LT(master, MorvProcessor::kParameterCount) << entry.master;
            ASSERT_LT(target, MorvProcessor::kParameterCount) << entry.target;
            // With four steps the values are 0, 1/3, 2/3 and 1.
            const float value = static_cast<float>(step) / static_cast<float>(steps - 1);
            processor->SetParameter(master, value);
            // The target is written during this block, so reading it straight after SetParameter
            // would be too early.
            RenderProcessorBlock(*processor, events, left, right, 48);
            EXPECT_NEAR(processor->GetParameter(target), entry.TargetValue(value), 1e-6f)
                << entry.master << " at " << value << " -> " << entry.target;
        }
    }
}

TEST(MorvProcessorTest, ConstructionConfiguresTheTree)
{
    auto processor = MakeProcessor();
    // Oscillator clones k and k + 8 share a voice index.
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(processor->OscModule().Clone(k).copyA.GetParameterValue(MorvOsc::VoiceIndex),
                        static_cast<float>(k % 8))
            << k;

    // The envelope seeds count to 299, the other seeds to 99.
    EnvelopesCloner& envelopes = processor->EnvelopesModule();
    for (uint32_t id = 90; id <= 95; ++id)
    {
        dsp::ModuleParam* seed = processor->ParameterRecord(id);
        // The step count includes zero, so 300 steps end at a maximum of 299.
        EXPECT_FLOAT_EQ(seed->stepCount, 300.0f) << id;
        EXPECT_FLOAT_EQ(seed->maxValue, 299.0f) << id;
        // The envelopes' container counts its ids from 51, so id 90 is its entry 39.
        EXPECT_EQ(envelopes.paramChanged[id - 51], 1) << id;
    }
    for (uint32_t id : {32u, 35u, 49u, 50u})
        EXPECT_FLOAT_EQ(processor->ParameterRecord(id)->maxValue, 99.0f) << id;

    // The arpeggiator's product settings.
    const struct
    {
        uint32_t id;
        float normalized;
        float value;
    } arp[] = {
        {559, 1.0f, 1.0f}, // "ArpSeqMode": off or on
        {632, 0.0f, 1.0f}, // "OctaveRepeat" 1 ...
        {632, 1.0f, 6.0f}, // ... to 6
        {547, 0.0f, 0.1f}, // rate from 0.1 ...
        {547, 1.0f, 50.0f},
    };
    for (const auto& c : arp)
    {
        processor->SetParameter(c.id, c.normalized);
        EXPECT_FLOAT_EQ(processor->ParameterRecord(c.id)->GetValue(), c.value) << c.id;
    }
    // GetValue gives the plain value, 99, while GetParameter on the next line gives a normalized
    // one.
    EXPECT_FLOAT_EQ(processor->ParameterRecord(624)->GetValue(), 99.0f); // "Velocity1"
    EXPECT_FLOAT_EQ(processor->GetParameter(628), 0.9f);                 // "GateLength1"

    // Eight voices are enabled at first, although the modules hold 16 clones.
    EXPECT_EQ(processor->voiceCount, 8u);
    EXPECT_EQ(processor->enabledVoices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Room for 16 entries lets the list grow to one per clone without allocating.
    EXPECT_GE(processor->soundingVoices.capacity(), 16u);
    EXPECT_TRUE(std::all_of(processor->voiceSpreadFactor.begin(), processor->voiceSpreadFactor.end(),
                            [](float f) { return f == 1.0f; }));
}

TEST(MorvProcessorTest, RemappingReachesClonesSpreadCopiesAndLinks)
{
    auto processor = MakeProcessor();

    // A leaf: "Depth" of VCA_Left.
    processor->VCALeft().MarkParametersChanged(false);
    processor->SetParameter(541, 0.8f);
    // The write above may mark the parameter changed. Clearing the marks again means that the one
    // found below comes from the re-mapping alone.
    processor->VCALeft().MarkParametersChanged(false);
    // The arguments after the id start with the new kind, and the fourth becomes the record's
    // maximum. The earlier 0.8 isn't carried over: the parameter falls to 0, which is also what
    // the call returns.
    EXPECT_FLOAT_EQ(processor->ChangeParameterMapping(541, 4, 0.0f, 1.0f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(processor->GetParameter(541), 0.0f);
    EXPECT_FLOAT_EQ(processor->VCALeft().GetParameterValue(dsp::VCA::Depth), 0.0f);
    EXPECT_EQ(processor->VCALeft().paramChanged[dsp::VCA::Depth], 1);

    // "Freq1" of the oscillator: every clone, both spread copies.
    processor->SetParameter(2, 0.6f);
    processor->ChangeParameterMapping(2, 1, 0.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(processor->GetParameter(2), 0.0f);
    for (uint32_t k = 0; k < 16; ++k)
    {
        MorvOscSpreaded& clone = processor->OscModule().Clone(k);
        // Three records per clone, 48 in all, must agree: those of both copies and the one of the
        // spread wrapper itself.
        for (dsp::ModuleParam* record : {&clone.copyA.params[2], &clone.copyB.params[2], &clone.params[2]})
        {
            EXPECT_FLOAT_EQ(record->GetNormalizedValue(), 0.0f) << k;
            EXPECT_FLOAT_EQ(record->maxValue, 2.0f) << k;
        }
    }

    // The modulation matrix keeps its routes as they are.
    processor->SetParameter(700, 0.4f);
    // The same mapping that reset id 541 to 0 leaves this parameter's 0.4 alone.
    processor->ChangeParameterMapping(700, 4, 0.0f, 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(processor->GetParameter(700), 0.4f);

    // A container's own record and its links: "Env_DispersionAmount" drives
    // both envelopes' "DispersionAmount" in every clone.
    processor->ChangeParameterMapping(89, 4, 0.0f, 1.0f, 2.0f);
    EXPECT_EQ(processor->ParameterRecord(89)->kind, 4);
    for (uint32_t k = 0; k < 16; ++k)
    {
        Envelopes& pair = processor->EnvelopesModule().Clone(k);
        // The container's record is checked as well as its two children, because the mapping has
        // to travel through it to reach them.
        EXPECT_EQ(pair.extraParams[2].kind, 4) << k;
        EXPECT_EQ(pair.Child<0>().params[LoudnessEnvelope::kDispersionAmount].kind, 4) << k;
        EXPECT_EQ(pair.Child<1>().params[LoudnessEnvelope::kDispersionAmount].kind, 4) << k;
    }

    // An effect parameter of slot 2 (its reverb's first) and one of a
    // function generator of every voice.
    processor->ChangeParameterMapping(2004, 1, 0.0f, 10.0f, 1.0f);
    // Slots are numbered from 1 and children from 0, so slot 2 is Child<1>. The next line makes
    // sure that the same parameter in slot 1 was left out.
    EXPECT_EQ(processor->FX().Child<1>().GetReverb().ParameterRecord(0)->maxValue, 10.0f);
    EXPECT_NE(processor->FX().Child<0>().GetReverb().ParameterRecord(0)->maxValue, 10.0f);
    // The functions start at tree id 96, so id 209 is local id 113 in each clone.
    processor->ChangeParameterMapping(96 + 111 + 2, 1, 0.0f, 7.0f, 1.0f);
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_EQ(processor->FunctionsModule().Clone(k).ParameterRecord(111 + 2)->maxValue, 7.0f) << k;

    // Ids beyond the processor's are ignored; unknown mapping types throw.
    processor->ChangeParameterMapping(2490, 1, 0.0f, 2.0f, 1.0f);
    // The id is valid here; it is the kind, 17, that causes the exception.
    EXPECT_THROW(processor->ChangeParameterMapping(2345, 17, 0.0f, 1.0f, 1.0f), CException);
}

// Host values of the four conditions: row K of the condition table for
// the six dispersion amounts, or none for the custom amounts.
TEST(MorvProcessorTest, PresetLoadEndReleasesTheSustainAndAppliesTheCondition)
{
    const float rows[3][6] = {
        {0.23675f, 0.128f, 0.12f, 0.09f, 0.1f, 0.102f},
        {0.57325f, 0.56f, 0.472f, 0.52f, 0.48f, 0.504f},
        {0.782f, 0.885f, 0.88f, 0.83f, 0.91f, 0.902f},
    };
    // In the order of the own ids 2484 to 2489, so that index k means the same amount in all the
    // arrays.
    const uint32_t treeIds[6] = {26, 27, 44, 45, 89, 1833};
    const float amounts[6] = {0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f};
    for (uint32_t condition = 0; condition < 4; ++condition)
    {
        auto processor = MakeProcessor();
        // Aims at the middle of the condition's quarter, away from the edges where rounding could
        // pick a neighbour: 0.125, 0.375, 0.625 and 0.875.
        processor->SetParameter(2483, (static_cast<float>(condition) + 0.5f) / 4.0f);
        for (uint32_t k = 0; k < 6; ++k)
            processor->SetParameter(2484 + k, amounts[k]);
        // The pedal goes down before loading starts, so its release can only come from the end of
        // the load.
        processor->SetParameter(2343, 1.0f);
        processor->SetParameter(2347, 1.0f);
        // Writing 0 after 1 ends the load, and this is the step that releases the pedal and
        // applies the condition.
        processor->SetParameter(2347, 0.0f);

        EXPECT_EQ(processor->GetParameter(2343), 0.0f);
        EXPECT_EQ(processor->GetParameter(566), 0.0f) << "the arpeggiator's hold follows the pedal";
        uint64_t count = 0;
        const ParamChange* changes = processor->outputParams.Drain(count);
        // One report for the pedal, plus six for the amounts unless condition 3, the custom one,
        // is set. The test must stop on a mismatch because the entries are indexed below.
        ASSERT_EQ(count, condition == 3 ? 1u : 7u) << condition;
        EXPECT_EQ(changes[0].id, 2343);
        EXPECT_EQ(changes[0].value, 0.0f);
        for (uint32_t k = 0; k < 6; ++k)
        {
            // The module parameters take the amounts the processor holds.
            EXPECT_FLOAT_EQ(processor->GetParameter(treeIds[k]), amounts[k]) << condition << " " << k;
            if (condition == 3)
            {
                // Custom amounts produce no reports, so the loop has to go on before it reads past
                // the single entry.
                EXPECT_FLOAT_EQ(processor->customDispersion[k], amounts[k]);
                continue;
            }
            EXPECT_EQ(changes[1 + k].id, static_cast<int32_t>(2484 + k));
            // The row goes into the reports and customDispersion, not into the modules. For
            // condition 0 and k = 0 the report for id 2484 says 0.23675 while tree id 26 still
            // reads 0.11.
            EXPECT_FLOAT_EQ(changes[1 + k].value, rows[condition][k]) << condition << " " << k;
            EXPECT_FLOAT_EQ(processor->customDispersion[k], rows[condition][k]);
        }
    }
}

TEST(MorvProcessorTest, PresetLoadingHoldsBackReports)
{
    auto processor = MakeProcessor();
    processor->SetParameter(2347, 1.0f);
    EXPECT_TRUE(processor->presetLoading);
    processor->AddParameterChange(2342, 0.0f);
    // While the flag is set, a reported change doesn't enter the queue.
    EXPECT_EQ(processor->outputParams.Count(), 0u);

    processor->SetParameter(2347, 0.0f);
    EXPECT_FALSE(processor->presetLoading);
    EXPECT_TRUE(processor->loadedOnce);
    // The same count as a load that ends with a table condition in the test above, here without
    // touching the pedal or the condition first.
    EXPECT_EQ(processor->outputParams.Count(), 7u);
}

TEST(MorvProcessorTest, CutoffTextFollowsTheFilterMode)
{
    auto processor = MakeProcessor();
    char text[32];
    processor->ParameterText(36, text, sizeof(text));
    EXPECT_STREQ(text, "29.1 Hz");
    // Only the filter mode is written. The cutoff keeps its value, yet its text changes from 29.1
    // Hz to 36.8 Hz.
    processor->SetParameter(38, 1.0f);
    processor->ParameterText(36, text, sizeof(text));
    EXPECT_STREQ(text, "36.8 Hz");

    processor->ParameterText(37, text, sizeof(text));
    // An id with no text of its own has to clear the buffer, or the previous parameter's text
    // would still stand in it.
    EXPECT_STREQ(text, "");
    text[0] = 'x';
    // With a size of zero not even a terminator may be written, so the marker character survives.
    processor->ParameterText(36, text, 0);
    EXPECT_EQ(text[0], 'x');
}

TEST(MorvProcessorTest, ArpeggiatorCountsVoicesThenHeldNotes)
{
    auto processor = MakeProcessor();
    processor->voices[2] = {60, 100, 0, 0, 0, 0, Playing, 5};
    processor->voices[9] = {60, 90, 0, 0, 0, 0, Playing, 6};
    // This voice is being killed, so it must not count for note 62.
    processor->voices[4] = {62, 90, 0, 0, 0, 0, Killing, 6};
    processor->heldNotes.entries[0] = {62, 90, 0};
    processor->heldNotes.entries[1] = {64, 90, 0};
    processor->heldNotes.count = 2;
    engine::ArpSeq<1>::INoteHelper* helper = processor->Arp().noteHelper;
    // The processor itself is the helper. The cast matters because a base class subobject may lie
    // at another address than the whole object.
    ASSERT_EQ(helper, static_cast<engine::ArpSeq<1>::INoteHelper*>(processor.get()));
    // Note 60 has two playing voices. Note 62 has only the killed voice, so its 1 comes from the
    // held notes, as it does for 64. Note 65 is in neither place, and -1 and 300 lie outside the
    // MIDI range and must give 0 rather than index anything.
    const std::pair<int32_t, int32_t> cases[] = {{60, 2}, {62, 1}, {64, 1}, {65, 0}, {-1, 0}, {300, 0}};
    for (const auto& [note, count] : cases)
        EXPECT_EQ(helper->CountSoundingVoices(note), count) << note;
}

// Collects log lines for as long as it lives. The logger keeps a plain pointer to it, so the
// destructor has to detach it, and two captures must not overlap: the second would replace the
// first, and ending either would leave no output at all.
class LogCapture : public CLog::Output
{
public:
    LogCapture()
    {
        auto config = std::make_unique<CLog::Config>();
        config->logInRelease = true;
        // Without colour codes the lines can be searched as plain text.
        config->outputColors = false;
        Logger().InstallConfig(std::move(config));
        Logger().SetOutput(this);
    }
    ~LogCapture() override
    {
        // The output goes first, so that nothing logged while the configuration is removed can
        // reach an object under destruction.
        Logger().SetOutput(nullptr);
        Logger().InstallConfig(nullptr);
    }
    void OnLogLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

TEST(MorvProcessorTest, NameBeyondTheOwnParametersIsLogged)
{
    auto processor = MakeProcessor();
    // Created after the processor, so that anything logged during construction stays out of the
    // count below.
    LogCapture capture;
    char text[256] = {};
    dsp::NameBuffer buffer{sizeof(text), text, 0, 1};
    processor->GetParameterName(2490, buffer);
    EXPECT_EQ(buffer.length, 0u);
    ASSERT_EQ(capture.lines.size(), 1u);
    // Id 2490 is index 149 of the own records, and reaching it would take 150 of them, which is
    // where the two numbers in the message come from.
    EXPECT_NE(
        capture.lines[0].find("paramId 2490 out of bounds. Accessing 150 additional parameters but only 149 "
                              "ModuleParam are initialized"),
        std::string::npos)
        << capture.lines[0];
}

TEST(MorvProcessorTest, DriverRendersBlocksWithChangesNotesAndTooltips)
{
    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();
    driver.SetSampleRate(48000.0f);
    EXPECT_EQ(driver.BlockSize(), 48u);
    EXPECT_EQ(driver.Processor()->GetInfo()->mBlockSize, 48);
    EXPECT_EQ(driver.Processor()->GetLatency(), 48u);

    driver.SendParameter(2342, 0.75f);
    // The value is a parameter id, not a normalized position: it asks for the tooltip of parameter
    // 36, the filter cutoff.
    driver.SendParameter(2490, 36.0f);
    driver.SendMidi(0x90, 60, 100);
    // 0x90 is a note on and 0xA0 is polyphonic aftertouch for the same key.
    driver.SendMidi(0xA0, 60, 127);
    EngineDriver::Stereo out = driver.Render(10);
    // Ten blocks of 48 frames.
    ASSERT_EQ(out.left.size(), 480u);
    ASSERT_EQ(out.right.size(), 480u);

    float value = 0.0f;
    EXPECT_TRUE(driver.Processor()->GetParameter(2342, &value));
    EXPECT_FLOAT_EQ(value, 0.75f);
    // The request is answered once, not in each of the ten blocks. The answer comes back under id
    // 2491 with the same text that the cutoff test reads directly.
    ASSERT_EQ(driver.OutputPackets().size(), 1u);
    EXPECT_EQ(driver.OutputPackets()[0].id, 2491);
    EXPECT_EQ(driver.OutputPackets()[0].text, "29.1 Hz");
    EXPECT_TRUE(driver.Handler().messages.empty());
}

} // namespace
} // namespace Brenvik::Processor
