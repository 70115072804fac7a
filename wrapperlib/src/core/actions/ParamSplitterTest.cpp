/*
 * Checks how the splitter reads bit patterns, drives its targets and rebuilds its source, on a rig
 * that loads one test instrument into slot 1. One test parses patterns directly; the others build
 * the action from XML, and most then move parameters and read the resulting values. Src has 16
 * items, so its index is a four-bit number that can be held straight against the patterns.
 */
#include <gtest/gtest.h>

#include "wrapperlib/src/core/actions/ParamSplitter.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;

// Slot 1: a 16-item source, 4- and 5-item targets and a plain one.
constexpr int32_t kSplitInstrument = 545;

// Called for each rig, but a table already filled is left alone, so a second rig does not add the
// same names again.
void EnsureSplitInstrument()
{
    fixture::InstrumentBuilder builder(kSplitInstrument);
    if (!builder.IsEmpty())
        return;
    std::vector<std::string> sixteen;
    for (int k = 0; k < 16; ++k)
        sixteen.push_back("S" + std::to_string(k));
    const uint32_t source = builder.AddInternalList("Src", sixteen);
    const uint32_t four = builder.AddInternalList("T4", {"a", "b", "c", "d"});
    const uint32_t five = builder.AddInternalList("T5", {"a", "b", "c", "d", "e"});
    builder.AddInternal("Amt");
    builder.AddInternal("Other");
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kSplitInstrument);
    auto& internal = const_cast<std::vector<ParamDescriptor>&>(tables.GetInternalParamDescriptors());
    for (const uint32_t list : {source, four, five})
        internal[list & ~kInternalParamFlag].mIsDiscrete = true;
}

class SplitRig : public ActionRig
{
public:
    SplitRig()
    {
        EnsureSplitInstrument();
        controller.Load(1, kSplitInstrument);
        // Id looks names up in slot 1, so the listeners can only be registered after the load.
        for (const char* name : {"Src", "T4", "T5", "Amt", "Other"})
            controller.GetParameters().RegisterParamListener(Id(name), &heard);
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    std::unique_ptr<IParamAction> Make(const std::string& cases, const std::string& source = "Src")
    {
        return Create(&ParamSplitter::Create,
                      "<param_splitter param=\"" + source + "\">" + cases + "</param_splitter>", 1);
    }
    std::string Error(const std::string& cases, const std::string& source = "Src")
    {
        return ErrorOf(&ParamSplitter::Create,
                       "<param_splitter param=\"" + source + "\">" + cases + "</param_splitter>", 1);
    }
    void SetIndex(const std::string& name, int index, int count, ParamSource source = ParamSource::kHost)
    {
        // The normalised value of an item: 13 of 16 is 13 / 15. The count has to be 2 or more, as
        // 1 would divide by 0.
        Set(Id(name), static_cast<float>(index) / static_cast<float>(count - 1), source);
    }
};

TEST(ParamSplitterTest, BitPatterns)
{
    ParamSplitter::SplitCase split;
    ParamSplitter::ParseBitPattern("1?aa", split);
    EXPECT_EQ(split.fixedMask, 0b1000u);
    EXPECT_EQ(split.fixedBits, 0b1000u);
    ASSERT_EQ(split.variables.count('a'), 1u);
    EXPECT_EQ(split.variables.at('a').lowestBit, 0);
    EXPECT_EQ(split.variables.at('a').endBit, 2);

    ParamSplitter::SplitCase wide;
    // The longest pattern allowed, 32 characters: the 1 lands on bit 31, the top of the mask, and
    // x covers bits 0 to 30, so its end is 31.
    ParamSplitter::ParseBitPattern("1" + std::string(31, 'x'), wide);
    EXPECT_EQ(wide.fixedBits, 0x80000000u);
    EXPECT_EQ(wide.variables.at('x').endBit, 31);

    const std::pair<std::string, std::string> faults[] = {
        {"a1a", "[param_splitter] pattern for variable a is not continguous: a1a"},
        {std::string(33, '?'), "[param_splitter] bit_pattern is too long: "},
    };
    for (const auto& [pattern, message] : faults)
    {
        // ParseBitPattern adds to what it is given, so each pattern gets a case of its own.
        ParamSplitter::SplitCase bad;
        // pattern is captured by an initialiser because a lambda cannot capture a structured
        // binding directly before C++20.
        EXPECT_NE(testing::ErrorOf([&, &pattern = pattern] { ParamSplitter::ParseBitPattern(pattern, bad); })
                      .find(message),
                  std::string::npos)
            << pattern;
    }
}

TEST(ParamSplitterTest, SourceDrivesTheFirstMatchingCase)
{
    SplitRig rig;
    rig.Run(
        [&]
        {
            const auto splitter = rig.Make(R"(<case bit_pattern="1?aa" param="Amt" value="_a_/3"/>
                                              <case bit_pattern="11??" param="Other" value="1"/>
                                              <case bit_pattern="0001" param="Other" value="INV"/>
                                              <case bit_pattern="0b??" param="T5" value="_b_ + 3"/>)");
            rig.SetIndex("Src", 13, 16); // 1101
            EXPECT_FLOAT_EQ(rig.Value(rig.Id("Amt")), 1.0f / 3.0f);
            EXPECT_EQ(rig.Value(rig.Id("Other")), 0.0f);

            rig.SetIndex("Src", 4, 16); // 0100: item 4 of 5
            // b is bit 2, here 1, and 1 + 3 is item 4, the last of T5.
            EXPECT_EQ(rig.Value(rig.Id("T5")), 1.0f);

            rig.Set(rig.Id("Other"), 0.25f);
            rig.SetIndex("Src", 1, 16);
            EXPECT_EQ(rig.Value(rig.Id("Other")), 0.75f);
            rig.SetIndex("Src", 0, 16);
            rig.SetIndex("Src", 1, 16);
            EXPECT_EQ(rig.Value(rig.Id("Other")), 0.25f);

            // The display source is ignored; MIDI learn only backwards.
            rig.SetIndex("Src", 13, 16);
            rig.Set(rig.Id("Amt"), 0.0f);
            rig.SetIndex("Src", 14, 16, ParamSource::kDisplayOnly);
            EXPECT_EQ(rig.Value(rig.Id("Amt")), 0.0f);
            rig.SetIndex("Src", 15, 16, ParamSource::kMidiLearned);
            // 15 is 1111, so aa is 3 and Amt becomes 3 / 3.
            EXPECT_EQ(rig.Value(rig.Id("Amt")), 1.0f);
        });
}

TEST(ParamSplitterTest, MergingCaseRebuildsTheSource)
{
    SplitRig rig;
    rig.Run(
        [&]
        {
            const auto action = rig.Make(R"(<case bit_pattern="10bb" param="T4" value="_b_" merge="true"/>
                                            <case bit_pattern="01bb" param="Amt" value="_b_/3"/>)");
            const ParamSource own = static_cast<ParamSplitter&>(*action).GetBehaviourId();
            rig.TakeWrites();
            rig.SetIndex("T4", 2, 4);
            // Item 2 puts 10 into bb behind the fixed 10: 1010 is item 10 of 16.
            EXPECT_FLOAT_EQ(rig.Value(rig.Id("Src")), 10.0f / 15.0f);
            EXPECT_EQ(rig.Count(rig.Id("Src"), own), 1u);
            // No reply to its own write: the target is not written back.
            EXPECT_EQ(rig.Count(rig.Id("T4"), own), 0u);

            // If they were merged, the items 3, 0 and 1 would turn the source into item 11, 8 and
            // 9. It stays at item 10, so target changes with these three sources do not rebuild
            // it.
            for (const auto& [ignored, item] : {std::pair{4, 3}, {5, 0}, {6, 1}})
            {
                rig.SetIndex("T4", item, 4, SourceOfCode(ignored));
                EXPECT_FLOAT_EQ(rig.Value(rig.Id("Src")), 10.0f / 15.0f) << ignored;
            }
            // Non-merging targets are not listened to.
            rig.Set(rig.Id("Amt"), 1.0f);
            EXPECT_FLOAT_EQ(rig.Value(rig.Id("Src")), 10.0f / 15.0f);
        });
}

TEST(ParamSplitterTest, DeclarationFaultsThrow)
{
    SplitRig rig;
    // Source parameter, cases and a part of the message. The first two need no case, as the source
    // is checked before the children are read. "aa" has room for 4 values, one too few for the 5
    // items of T5.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"Nope", "", "[param_splitter] source param not found"},
        {"Amt", "", "[param_splitter] source param must be discrete: Amt"},
        {"Src", R"(<cas bit_pattern="1" param="Amt" value="1"/>)", "[param_splitter] unknown node 'cas'"},
        {"Src", R"(<case bit_pattern="ab" param="T4" value="1" merge="1"/>)",
         "Only 1 variable is allowed when using the `merge` attribute "},
        {"Src", R"(<case bit_pattern="aa" param="Amt" value="1" merge="1"/>)",
         "Parameter declared with attribute `merge` are required to be discrete: `Amt`"},
        {"Src", R"(<case bit_pattern="aa" param="T5" value="1" merge="1"/>)",
         "The value does not fit in the bit pattern"},
        {"Src", R"(<case bit_pattern="aa" param="Nope" value="1" merge="1"/>)",
         "[param_splitter] merge param not found: Nope"},
        {"Src", R"(<case bit_pattern="aa" param="T4" value="1" merge="maybe"/>)", "merge"},
        {"Src", R"(<case param="T4" value="1"/>)", "Attribute (bit_pattern) required not defined"},
    };
    rig.Run(
        [&]
        {
            for (const auto& [source, xml, message] : cases)
                EXPECT_NE(rig.Error(xml, source).find(message), std::string::npos) << xml;
            // Nothing stayed registered: a change reaches no freed splitter.
            rig.SetIndex("Src", 3, 16);
            // T4 was the target of refused merging cases, so it is moved as well as the source.
            rig.SetIndex("T4", 1, 4);
        });
}

TEST(ParamSplitterTest, BadExpressionLeavesTheTarget)
{
    SplitRig rig;
    rig.Run(
        [&]
        {
            const auto splitter = rig.Make(R"(<case bit_pattern="aaaa" param="Amt" value="1/_a_"/>)");
            rig.SetIndex("Src", 4, 16);
            EXPECT_EQ(rig.Value(rig.Id("Amt")), 0.25f);
            // 1/0 counts as a failed expression, so Amt keeps 0.25. An infinite result would have
            // been clamped to 1 and written.
            rig.SetIndex("Src", 0, 16);
            EXPECT_EQ(rig.Value(rig.Id("Amt")), 0.25f);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
