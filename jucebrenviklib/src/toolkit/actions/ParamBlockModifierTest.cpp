#include "jucebrenviklib/src/toolkit/actions/ParamBlockModifier.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Three oscillators of three parameters (Level, Pitch, Sample: data) at ids
// 10, 13 and 16, and two envelopes of two (Attack, Decay) at 30 and 32.
class ParamBlockModifierTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    ParamBlockModifierTest()
    {
        model.parameters.clear();
        model.writable = true;
        for (uint32_t osc = 0; osc < 3; ++osc)
        {
            const std::string prefix = "Osc" + std::to_string(osc + 1);
            const uint32_t first = 10 + osc * 3;
            model.parameters[first] = {prefix + " Level", 0.1f * static_cast<float>(osc + 1), {}, {}};
            model.parameters[first].defaultValue = 0.5f;
            model.parameters[first].resettable = true;
            model.parameters[first + 1] = {prefix + " Pitch", 0.2f + 0.1f * static_cast<float>(osc), {}, {}};
            model.parameters[first + 2] = {prefix + " Sample", 0.0f, {}, prefix + ".wav", true};
            model.parameters[first + 2].resettable = true;
        }
        for (uint32_t env = 0; env < 2; ++env)
        {
            const std::string prefix = "Env" + std::to_string(env + 1);
            model.parameters[30 + env * 2] = {
                prefix + " Attack", 0.3f + static_cast<float>(env) * 0.4f, {}, {}};
            model.parameters[31 + env * 2] = {
                prefix + " Decay", 0.6f + static_cast<float>(env) * 0.3f, {}, {}};
        }
    }

    std::string BuildModifier(const std::string& attributes, const std::string& children = {})
    {
        return Build({}, "<param_block_modifier title=\"m\" " + attributes + ">" + children +
                             "</param_block_modifier>");
    }
    ParamBlockModifier& Modifier() { return Get<ParamBlockModifier>("m"); }
    float Value(uint32_t id) { return model.parameters.at(id).value; }
    const std::string& Data(uint32_t id) { return model.parameters.at(id).data; }

    // Records the modifier's void signals in the order they fire.
    void Record(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
        {
            SignalInfo info;
            ASSERT_TRUE(Modifier().GetSignal(name, info)) << name;
            boost::any_cast<boost::signals2::signal<void()>*>(info.object)
                ->connect([this, name] { emitted.push_back(name); });
        }
    }

    std::vector<std::string> emitted;
};

constexpr const char* kOscillators = R"(block-start-param="Osc${BLOCK_IDX} Level" max-block="3")";

TEST_F(ParamBlockModifierTest, DeclarationsThatCannotDescribeBlocksAreRefused)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {R"(block-start-param="Osc${BLOCK_IDX} Level${BLOCK_IDX}" max-block="3")", "",
         "m: block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE."},
        {R"(block-start-param="Osc${BLOCK_IDX} Level,,Env${BLOCK_IDX} Attack" max-block="3")", "",
         "m: block-start-param attribute MUST contain the BLOCK_IDX macro."},
        {R"(block-start-param="Osc${BLOCK_IDX} Level" max-block="3" start-value="9")", "",
         "m: can't have a start value greater than 8 (the code needs to be changed)."},
        {R"(block-start-param="Osc${BLOCK_IDX} Level" max-block="3" start-value="-1")", "",
         "m: invalid start value."},
        {R"(max-block="3")", "", "m: param_block_modifier needs at least one block-start-param attribute."},
        {R"(block-start-param="Osc${BLOCK_IDX} Level" max-block="3" block-size="4")", "",
         "m: param_block_modifier block-size is greater than the size of the block"},
        {R"(block-start-param="Osc${BLOCK_IDX} Pitch" max-block="3")", "",
         "m: block-start-param 'Osc${BLOCK_IDX} Pitch' is not the first param of the block. There's at least "
         "one parameter before: 'Osc1 Level'"},
        {R"(block-start-param="Osc${BLOCK_IDX} Level")", "", "Attribute (max-block) required not defined"},
        {kOscillators, R"(<copy_ignore block-start-param="Env${BLOCK_IDX} Attack">
                          <multiple_params param="Env${BLOCK_IDX} Decay"/></copy_ignore>)",
         "Env${BLOCK_IDX} Attack is not a valid param name"},
        {kOscillators, R"(<swap_ignore block-start-param="Osc${BLOCK_IDX} Level"/>)",
         "No parameters found to add to the list of parameters to ignore"},
        {R"(block-start-param="Osc${BLOCK_IDX} Level" max-block="3")",
         R"(<group first-param-block-1="Osc1 Level"/><group first-param-block-1="Osc2 Level"/>)",
         "m: max-block 3 is above the number of groups 2"},
    };
    for (const auto& [attributes, children, error] : cases)
    {
        EXPECT_NE(BuildModifier(attributes, children).find(error), std::string::npos)
            << attributes << children;
        // The macro never outlives a refused declaration.
        EXPECT_EQ(builder->GetShared().mStringConstants.count("BLOCK_IDX"), 0u) << attributes;
    }
}

TEST_F(ParamBlockModifierTest, TemplatesGiveBlocksAndTheirStrides)
{
    ASSERT_EQ(BuildModifier(R"(block-start-param="Osc${BLOCK_IDX} Level,Env${BLOCK_IDX} Attack," max-block="2"
                               start-value="1")"),
              "");
    const ParamBlockModifier::Group& blocks = Modifier().GetGroups().at(0);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(std::make_tuple(blocks[0].firstParamId, blocks[0].size), std::make_tuple(10u, 3u));
    EXPECT_EQ(std::make_tuple(blocks[1].firstParamId, blocks[1].size), std::make_tuple(30u, 2u));
    EXPECT_EQ(Modifier().GetMaxIndex(), 1);
    EXPECT_EQ(Modifier().GetEntries().size(), 10u);

    // With block-size, a template may start inside its block.
    ASSERT_EQ(BuildModifier(R"(block-start-param="Osc${BLOCK_IDX} Pitch" max-block="3" block-size="2")"), "");
    EXPECT_EQ(Modifier().GetGroups().at(0).at(0).firstParamId, 11u);
    Modifier().PasteBlock(0, 2, false);
    EXPECT_FLOAT_EQ(Value(16), 0.3f);
    EXPECT_FLOAT_EQ(Value(17), 0.2f);
    EXPECT_EQ(Data(18), "Osc1.wav");
}

TEST_F(ParamBlockModifierTest, CopyCutAndResetMoveWholeInstances)
{
    ASSERT_EQ(BuildModifier(kOscillators, R"(<copy_ignore block-start-param="Osc${BLOCK_IDX} Level">
                                               <multiple_params param="Osc${BLOCK_IDX} Pitch"/></copy_ignore>)"),
              "");
    Record({"BeforePaste", "AfterPaste"});

    Modifier().PasteBlock(0, 1, false);
    EXPECT_FLOAT_EQ(Value(13), 0.1f);
    EXPECT_FLOAT_EQ(Value(14), 0.3f) << "ignored by copy";
    EXPECT_EQ(Data(15), "Osc1.wav");
    EXPECT_EQ(emitted, (std::vector<std::string>{"BeforePaste", "AfterPaste"}));

    // Cut: no signals; the resetable source parameters go back to their
    // defaults, the ignored pitch included; the level, not resetable here,
    // stays.
    emitted.clear();
    model.parameters.at(16).resettable = false;
    model.parameters.at(17).resettable = true;
    Modifier().PasteBlock(2, 0, true);
    EXPECT_TRUE(emitted.empty());
    EXPECT_FLOAT_EQ(Value(10), 0.3f);
    EXPECT_FLOAT_EQ(Value(11), 0.2f);
    EXPECT_EQ(Data(12), "Osc3.wav");
    EXPECT_FLOAT_EQ(Value(16), 0.3f);
    EXPECT_FLOAT_EQ(Value(17), 0.0f);
    EXPECT_EQ(Data(18), "");

    Modifier().ResetBlock(0);
    EXPECT_FLOAT_EQ(Value(10), 0.5f);
    EXPECT_FLOAT_EQ(Value(11), 0.2f);
    EXPECT_EQ(Data(12), "");
}

TEST_F(ParamBlockModifierTest, BadIndexesAreLoggedAndChangeNothing)
{
    ASSERT_EQ(BuildModifier(kOscillators), "");
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    Modifier().ResetBlock(-1);
    Modifier().ResetBlock(3);
    Modifier().PasteBlock(1, 1, false);
    Modifier().SwapBlock(0, 3);
    Modifier().SwapBlock(2, 2);
    EXPECT_EQ(log.Matching("Trying to reset slot: -1 whereas mMaxIndex=2").size(), 1u);
    EXPECT_EQ(log.Matching("Trying to reset slot: 3 whereas mMaxIndex=2").size(), 2u);
    EXPECT_EQ(log.Matching("inSrcIdx: 1must be different than inDestIdx:1").size(), 1u);
    EXPECT_EQ(log.Matching("inLIdx: 2must be different than inRIdx:2").size(), 1u);
    EXPECT_FLOAT_EQ(Value(10), 0.1f);
    EXPECT_FLOAT_EQ(Value(16), 0.3f);
}

TEST_F(ParamBlockModifierTest, SwapExchangesValuesAndDataButNotIgnoredOnes)
{
    ASSERT_EQ(BuildModifier(kOscillators, R"(<swap_ignore block-start-param="Osc${BLOCK_IDX} Level">
                                               <multiple_params param="Osc${BLOCK_IDX} Level"/></swap_ignore>)"),
              "");
    Record({"BeforeSwap", "AfterSwap"});
    // Called through its slot, as a view connects it.
    testing::CallSlot(Modifier(), "SwapBlock", 0, 2);
    EXPECT_FLOAT_EQ(Value(10), 0.1f);
    EXPECT_FLOAT_EQ(Value(16), 0.3f);
    EXPECT_FLOAT_EQ(Value(11), 0.4f);
    EXPECT_FLOAT_EQ(Value(17), 0.2f);
    EXPECT_EQ(Data(12), "Osc3.wav");
    EXPECT_EQ(Data(18), "Osc1.wav");
    EXPECT_EQ(emitted, (std::vector<std::string>{"BeforeSwap", "AfterSwap"}));
    // Asking again for a signal keeps the first one and its connections.
    SignalInfo info;
    ASSERT_TRUE(Modifier().GetSignal("AfterSwap", info));
    emitted.clear();
    Modifier().SwapBlock(0, 2);
    EXPECT_EQ(emitted, (std::vector<std::string>{"BeforeSwap", "AfterSwap"}));
}

TEST_F(ParamBlockModifierTest, GroupsAreInstancesOfTheirOwn)
{
    // Envelope 1 and oscillator 2's first two parameters pair up by block.
    ASSERT_EQ(BuildModifier(
                  R"(block-start-param="Env${BLOCK_IDX} Attack" max-block="2" block-size="2")",
                  R"(<group first-param-block-1="Env1 Attack"/><group first-param-block-1="Osc2 Level"/>)"),
              "");
    EXPECT_EQ(Modifier().GetGroups().size(), 2u);
    Modifier().PasteBlock(0, 1, false);
    EXPECT_FLOAT_EQ(Value(13), 0.3f);
    EXPECT_FLOAT_EQ(Value(14), 0.6f);
    EXPECT_FLOAT_EQ(Value(32), 0.7f) << "envelope 2 is no instance here";
}

TEST_F(ParamBlockModifierTest, ZeroBlockSizeTouchesNothingButStillSignals)
{
    ASSERT_EQ(BuildModifier(R"(block-start-param="Osc${BLOCK_IDX} Level" max-block="3" block-size="0")"), "");
    Record({"BeforePaste", "AfterPaste"});
    Modifier().PasteBlock(0, 1, false);
    EXPECT_FLOAT_EQ(Value(13), 0.2f);
    EXPECT_EQ(emitted.size(), 2u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
