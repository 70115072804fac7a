/*
 * Pins down the synth tree as the plug-in sees it: module names and buffer counts, the engine ids
 * that reach each module, and the order of a reset. Most tests build a whole MorvProcessor, write
 * or read through engine ids and compare with the value held in the module itself. The reset test
 * instead uses recording modules nested like the real tree, because it has to observe the calls
 * and not their effect. A change in a module's parameter count or position shows up here as a
 * wrong id, name or log entry.
 */
#include "engine/processor/MorvModuleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/framework/FrameworkTestModules.h"
#include "engine/framework/ModuleVariant.h"
#include "engine/processor/MorvProcessor.h"

namespace Brenvik::Processor
{
namespace
{

// The buffer starts zeroed, so an id for which no name is written comes back as an empty string.
std::string NameOf(MorvProcessor& processor, uint32_t id)
{
    char text[256] = {};
    dsp::NameBuffer buffer{sizeof(text), text, 0, 1};
    processor.GetParameterName(id, buffer);
    return text;
}

// The cloned modules have counts that are multiples of sixteen, such as 336 = 16 x 21 inputs for
// the oscillators, while each VCA has just 2 inputs and 1 output.
TEST(MorvModuleTreeTest, TenModulesWithTheirNamesAndBufferCounts)
{
    auto processor = std::make_unique<MorvProcessor>();
    const struct
    {
        dsp::Module* module;
        const char* name;
        uint32_t inputs;
        uint32_t outputs;
    } modules[] = {
        {&processor->OscModule(), "Osc", 336, 80},     {&processor->FilterModule(), "Filter", 208, 32},
        {&processor->EnvelopesModule(), "", 160, 48},  {&processor->FunctionsModule(), "", 128, 64},
        {&processor->VoiceKillerModule(), "", 32, 32}, {&processor->VCALeft(), "VCA_Left", 2, 1},
        {&processor->VCARight(), "VCA_Right", 2, 1},   {&processor->Arp(), "ArpSeq", 2, 0},
        {&processor->Modulations(), "", 0, 0},         {&processor->FX(), "", 8, 2},
    };
    for (const auto& m : modules)
    {
        EXPECT_EQ(m.module->name, m.name);
        // The message is blank for the modules whose name is empty, so a failure there has to be
        // told apart by the counts it prints.
        EXPECT_EQ(m.module->inputCount, m.inputs) << m.name;
        EXPECT_EQ(m.module->outputCount, m.outputs) << m.name;
    }
    // The container's id space ends where the processor's own begins.
    EXPECT_EQ(NameOf(*processor, 2340), "FX_Enable");
    EXPECT_EQ(NameOf(*processor, 2341), "VST3_PitchBend");
}

// A write by engine id lands in the module's record at the local index, and
// the id's name is the module's name for that index.
TEST(MorvModuleTreeTest, EngineIdsReachTheirModules)
{
    auto processor = std::make_unique<MorvProcessor>();
    MorvProcessor& p = *processor;
    FXVariant& slot1 = p.FX().Child<0>();
    FXVariant& slot3 = p.FX().Child<2>();
    const struct
    {
        // Many of the ids are the first or last of a module's range, where a drifted count shows
        // at once: 0 and 35 bound the oscillators, 36 and 50 the filters. Effect slots are 168 ids
        // apart, so they start at 1835, 2003 and 2171, and the last parameter of slot 3 is 2171 +
        // 162 + 5 = 2338.
        uint32_t id;
        // Reads the value from the module by its local index, so that the check doesn't depend on
        // the id routing under test.
        std::function<float()> local;
        // Null leaves the name of this id unchecked.
        const char* name;
    } cases[] = {
        {0, [&] { return p.OscModule().Clone(9).copyB.GetParameter(0); }, "Osc_KeyCV1"},
        {35, [&] { return p.OscModule().params[35].GetNormalizedValue(); }, "Osc_DispersionSeed4"},
        {36, [&] { return p.FilterModule().Clone(15).GetParameter(0); }, "Filter_Freq"},
        {50, [&] { return p.FilterModule().params[14].GetNormalizedValue(); }, "Filter_DispersionSeed2"},
        {51, [&] { return p.EnvelopesModule().Clone(4).Child<0>().GetParameter(0); }, "Env1_Attack"},
        {89, [&] { return p.EnvelopesModule().Clone(4).GetParameter(38); }, "Env_DispersionAmount"},
        {96, [&] { return p.FunctionsModule().Clone(2).GetParameter(0); }, nullptr},
        {539, [&] { return p.FunctionsModule().Clone(2).GetParameter(443); }, nullptr},
        {540, [&] { return p.VoiceKillerModule().Clone(6).GetParameter(0); }, "VoiceKiller_State"},
        {541, [&] { return p.VCALeft().GetParameter(0); }, "VCA_Left_Depth"},
        {542, [&] { return p.VCALeft().GetParameter(1); }, "VCA_Left_LFOModBypass"},
        {543, [&] { return p.VCARight().GetParameter(0); }, "VCA_Right_Depth"},
        {544, [&] { return p.VCARight().GetParameter(1); }, "VCA_Right_LFOModBypass"},
        {545, [&] { return p.Arp().GetParameter(0); }, nullptr},
        {644, [&] { return p.Arp().GetParameter(99); }, nullptr},
        {645, [&] { return p.Modulations().Matrix().GetParameter(0); }, nullptr},
        {1745, [&] { return p.Modulations().MainLFO().GetParameter(0); }, nullptr},
        {1834, [&] { return p.Modulations().GetParameter(1189); }, "ModDispersionSeed"},
        {1835, [&] { return slot1.Child<FXVariant::kPassThrough>().GetParameter(0); },
         "FX1_BypassUselessParam"},
        {1835 + 18, [&] { return slot1.GetReverb().GetParameter(17); }, nullptr},
        {1835 + 19, [&] { return slot1.GetDelay().GetParameter(0); }, nullptr},
        {1835 + 161, [&] { return slot1.GetFilter().GetParameter(17); }, nullptr},
        {1835 + 162, [&] { return slot1.extraParams[0].GetNormalizedValue(); }, "FX1_ModuleType"},
        {2003, [&] { return p.FX().Child<1>().Child<0>().GetParameter(0); }, "FX2_BypassUselessParam"},
        {2171 + 128, [&] { return slot3.GetBitCrusher().GetParameter(0); }, nullptr},
        {2338, [&] { return slot3.extraParams[5].GetNormalizedValue(); }, "FX3_Dry_Wet"},
        {2339, [&] { return p.FX().extraParams[0].GetNormalizedValue(); }, "FX_Routing"},
        {2340, [&] { return p.FX().extraParams[1].GetNormalizedValue(); }, "FX_Enable"},
    };
    for (const auto& c : cases)
    {
        // Both ends are written because a parameter that already rested at one of them would pass
        // a single check even if the write went elsewhere.
        p.SetParameter(c.id, 1.0f);
        EXPECT_FLOAT_EQ(c.local(), 1.0f) << c.id;
        p.SetParameter(c.id, 0.0f);
        EXPECT_FLOAT_EQ(c.local(), 0.0f) << c.id;
        if (c.name != nullptr)
        {
            EXPECT_EQ(NameOf(p, c.id), c.name);
        }
    }

    // Each slot's locals 0 to 161 are its alternatives' parameters in type
    // order; 162 is "ModuleType".
    for (uint32_t type = 0; type < FXVariant::kTypeCount; ++type)
        EXPECT_EQ(FXVariant::FirstIndex(type),
                  (std::vector<uint32_t>{0, 1, 19, 32, 48, 66, 98, 105, 128, 144})[type]);
    // The last alternative starts at 144 and its parameter 17 is local 161, so the slot's own
    // parameters begin right after it.
    EXPECT_EQ(FXVariant::kModuleTypeIndex, 162u);
}

// Writes to a delay parameter while the slot runs another type, and expects the delay's own record
// to hold both the value and the changed flag.
TEST(MorvModuleTreeTest, InactiveEffectTypeKeepsWritesForWhenItRuns)
{
    auto processor = std::make_unique<MorvProcessor>();
    FXVariant& slot = processor->FX().Child<0>();
    // Flags left over from construction are cleared on the slot and on the delay, so the flag
    // checked at the end can only come from the write below.
    slot.MarkParametersChanged(false);
    slot.GetDelay().MarkParametersChanged(false);
    // If the delay were the running type, the test would cover just the ordinary path, so it stops
    // here.
    ASSERT_EQ(slot.currentType, FXVariant::kPassThrough);

    // Local 19 is the delay's first parameter, so engine id 1854 must arrive at its index 0.
    processor->SetParameter(1835 + 19, 0.25f);
    EXPECT_FLOAT_EQ(slot.GetDelay().GetParameter(0), 0.25f);
    EXPECT_EQ(slot.GetDelay().paramChanged[0], 1);
}

// Sorts the clone parameters into two groups: the dispersed ones, where the sixteen clones must
// all differ, and the others, where they must all agree with the record the cloner exposes. An
// index that lands in the wrong group fails on the number of distinct values.
TEST(MorvModuleTreeTest, DispersedParametersDifferPerCloneAndTheRestMirrorTheExposedRecords)
{
    auto processor = std::make_unique<MorvProcessor>();
    // Clone parameter indexes whose values are each clone's own.
    auto check = [](auto& cloner, const std::vector<uint32_t>& dispersed,
                    const std::vector<uint32_t>& skipped, const char* what)
    {
        using Cloner = std::remove_reference_t<decltype(cloner)>;
        for (uint32_t index = 0; index < Cloner::kCloneParameterCount; ++index)
        {
            // The oscillator's voice index fits neither group: the processor sets it per clone,
            // and voices k and k + 8 get the same one, which gives eight distinct values.
            if (std::find(skipped.begin(), skipped.end(), index) != skipped.end())
                continue;
            // The set compares floats exactly, so even a tiny offset counts as a difference. Its
            // size is 16 when no two clones share a value and 1 when they all agree.
            std::set<float> values;
            for (uint32_t k = 0; k < 16; ++k)
                values.insert(cloner.Clone(k).ParameterRecord(index)->GetValue());
            if (std::find(dispersed.begin(), dispersed.end(), index) != dispersed.end())
            {
                EXPECT_EQ(values.size(), 16u) << what << " " << index;
                continue;
            }
            EXPECT_EQ(values.size(), 1u) << what << " " << index;
            // The exposed record has the same index as the clone parameter, so no translation is
            // needed.
            EXPECT_FLOAT_EQ(*values.begin(), cloner.params[index].GetValue()) << what << " " << index;
        }
    };
    check(processor->OscModule(), {22, 23, 24, 25}, {MorvOsc::VoiceIndex}, "osc");
    check(processor->FilterModule(), {6, 7}, {}, "filter");
    // The indexes come in two runs of three, one for each envelope, 18 parameters apart.
    check(processor->EnvelopesModule(), {14, 15, 16, 32, 33, 34}, {}, "envelopes");

    // The spread copies carry their clone's offsets.
    for (uint32_t k = 0; k < 16; ++k)
    {
        MorvOscSpreaded& clone = processor->OscModule().Clone(k);
        // One dispersed index stands for the rest here, 22 for the oscillator and 6 for the
        // filter. A copy that missed its clone's offset would hold a different value from the
        // clone's record.
        EXPECT_FLOAT_EQ(clone.copyB.GetParameterValue(22), clone.ParameterRecord(22)->GetValue()) << k;
        FilterSpreaded& filter = processor->FilterModule().Clone(k);
        EXPECT_FLOAT_EQ(filter.copyA.GetParameterValue(6), filter.ParameterRecord(6)->GetValue()) << k;
    }
}

// Stand-ins shaped like the synth tree record the order in which the
// processor's reset reaches them.
using dsp::testing::CallLog;
using dsp::testing::RecordingContainer;
using Leaf = dsp::testing::RecordingUnit<1>;

// A recording container nested in another one.
template <typename... Children> class Nested : public RecordingContainer<Children...>
{
public:
    // Counts the children's parameters only, which is right as long as a nested container is built
    // with an empty list of own parameters, as the reset test does.
    static constexpr uint32_t kParameterCount = RecordingContainer<Children...>::kChildParameterCount;
    using RecordingContainer<Children...>::RecordingContainer;
};

// Takes the place of an effect slot, with three alternatives that log their calls.
class RecordingSlot : public engine::ModuleVariant<2, 2, Leaf, Leaf, Leaf>
{
public:
    static constexpr uint32_t kParameterCount = kChildParameterCount + kOwnParameterCount;

    // The alternatives are named after the slot, such as "FX1.0" to "FX1.2", so a log entry tells
    // both the slot and the alternative.
    RecordingSlot(const std::string& slotName, CallLog* calls)
        : ModuleVariant(slotName, {}, std::make_tuple(slotName + ".0", calls),
                        std::make_tuple(slotName + ".1", calls), std::make_tuple(slotName + ".2", calls)),
          log(calls)
    {
    }
    // Uses a label other than the leaves' "resetState", so the log shows that the slot's own reset
    // runs after those of its alternatives.
    void OnResetState() override { log->push_back("ownResetState " + name); }
    // Not owned: the log must outlive the slot.
    CallLog* log;
};

using Pair = Nested<Leaf, Leaf>;
using Rack = Nested<RecordingSlot, RecordingSlot, RecordingSlot>;
using StandInTree = RecordingContainer<dsp::ModuleCloner<Leaf, 2, 0, 0>, dsp::ModuleCloner<Leaf, 2, 0, 0>,
                                       Leaf, Leaf, Nested<Leaf>, Pair, Rack>;

// Expects a reset to go depth first, children before the container that holds them. A cloner shows
// up as one entry per clone, and a slot resets all of its alternatives, not just the current one.
TEST(MorvModuleTreeTest, ProcessorResetReachesEveryModuleInTreeOrder)
{
    // Declared before the tree, and so destroyed after it, because the modules keep its address.
    CallLog log;
    StandInTree tree(
        "", 0, 2, {}, std::make_tuple("", dsp::ModuleCloner<Leaf, 2, 0, 0>::Dispersions{}, "Env", &log),
        std::make_tuple("", dsp::ModuleCloner<Leaf, 2, 0, 0>::Dispersions{}, "Killer", &log),
        std::make_tuple("VCA_Left", &log), std::make_tuple("VCA_Right", &log),
        std::make_tuple("ArpSeq", 0u, 0u, std::vector<dsp::ModuleParam>{}, std::make_tuple("Clock", &log)),
        std::make_tuple("Mod", 0u, 0u, std::vector<dsp::ModuleParam>{}, std::make_tuple("LFO", &log),
                        std::make_tuple("Vibrato", &log)),
        std::make_tuple("", 8u, 2u, std::vector<dsp::ModuleParam>{}, std::make_tuple("FX1", &log),
                        std::make_tuple("FX2", &log), std::make_tuple("FX3", &log)));
    // The leaves and slots got the log through their constructor arguments, but the containers
    // take it afterwards: the root here, then children 4, 5 and 6, which are the nested ones.
    tree.log = &log;
    tree.Child<4>().log = &log;
    tree.Child<5>().log = &log;
    tree.Child<6>().log = &log;
    // Drops whatever was logged while the tree was being built.
    log.clear();

    tree.ResetState();
    // The last two entries have no name after the label because the effect rack and the root are
    // both built with an empty one, the rack coming first.
    const CallLog expected = {
        "resetState Env",      "resetState Env",       "resetState Killer", "resetState Killer",
        "resetState VCA_Left", "resetState VCA_Right", "resetState Clock",  "ownResetState ArpSeq",
        "resetState LFO",      "resetState Vibrato",   "ownResetState Mod", "resetState FX1.0",
        "resetState FX1.1",    "resetState FX1.2",     "ownResetState FX1", "resetState FX2.0",
        "resetState FX2.1",    "resetState FX2.2",     "ownResetState FX2", "resetState FX3.0",
        "resetState FX3.1",    "resetState FX3.2",     "ownResetState FX3", "ownResetState ",
        "ownResetState ",
    };
    EXPECT_EQ(log, expected);
}

} // namespace
} // namespace Brenvik::Processor
