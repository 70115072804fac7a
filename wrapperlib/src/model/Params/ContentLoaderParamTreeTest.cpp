/*
 * Runs small XML snippets through ReadAndInsertParamsTags and compares the resulting names,
 * groups, processor names and error texts. Each test gets a new fixture with its own parsing info,
 * descriptors and recording helper. Walks within one test add to the same state, so the order of
 * the statements matters. Errors are matched by their beginning because more text follows the
 * message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParametersParsingHelper.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using ::testing::ElementsAre;
using testing::ErrorOf;
using testing::InfoWithDescriptors;
using testing::ParsedXml;
using testing::ProcessWideTables;
using ::testing::StartsWith;

// Remembers the elements it was told about.
class RecordingHelper : public ContentLoader::ParametersParsingHelper
{
public:
    explicit RecordingHelper(ParameterDescriptors* descriptors)
        : ParametersParsingHelper(descriptors, true, true, false, true)
    {
        // The same name that SetUp registers as a processor descriptor.
        SetDefaultProcessorInstance("Synth");
    }
    void OnParamRead(ParamDescriptor& descriptor, const XmlNode* element) override
    {
        // Copied here, since the descriptor is moved into the table right after this call.
        readNames.push_back(descriptor.mName);
        elementNames.emplace_back(NameOf(element));
    }
    std::vector<std::string> readNames;
    std::vector<std::string> elementNames;
};

class ParamTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These tables outlive a single test, so they are cleared before and after each one to
        // keep registrations from leaking either way.
        ProcessWideTables::Reset();
        ProcessorDescriptors::GetInstance()->AddDescriptor("a/libx.so", "Synth", true);
        // Main.xml is never written: only its folder matters, as the base for included file names.
        state.info.mCurrentFile = mFolder / "Main.xml";
    }
    void TearDown() override { ProcessWideTables::Reset(); }

    // The parsed XML is destroyed when the walk returns, so expectations must rely on copied names
    // and descriptors rather than on nodes.
    void Walk(const std::string& xml)
    {
        ParsedXml parsed(xml);
        ReadAndInsertParamsTags(parsed.root, state.info, helper, ContentLoader::BlockContext{});
    }

    // Shares the fixture state with Walk, so params read before the error remain for later checks.
    std::string WalkError(const std::string& xml)
    {
        return ErrorOf([&] { Walk(xml); });
    }

    const std::vector<ParamDescriptor>& Vst() const { return state.descriptors.GetVstParamDescriptors(); }

    std::vector<std::string> VstNames() const
    {
        std::vector<std::string> names;
        for (const ParamDescriptor& descriptor : Vst())
            names.push_back(descriptor.mName);
        return names;
    }

    TempFolder mFolder;
    // Declared before the helper, which is constructed with a pointer to these descriptors.
    InfoWithDescriptors state;
    RecordingHelper helper{&state.descriptors};
};

TEST_F(ParamTreeTest, BlocksRepeatTheirParamsInDocumentOrder)
{
    // Lfo counts 0, 1, 2 because of firstblock; block2_name replaces the second name entirely,
    // index included, giving Lfo0, Vibrato, Lfo2. Filter is a single block and gets no index, and
    // None with a count of 0 adds nothing.
    Walk(R"(<vst><param name="Volume"/><block name="Osc" nbblock="3"><param name="Wave"/></block>
            <block name="Filter"><param name="Cutoff"/></block><block name="None" nbblock="0"><param name="X"/></block>
            <block name="Lfo" nbblock="3" firstblock="0" block2_name="Vibrato"><param name="Rate"/></block></vst>)");
    EXPECT_THAT(VstNames(), ElementsAre("Volume", "Osc1_Wave", "Osc2_Wave", "Osc3_Wave", "Filter_Cutoff",
                                        "Lfo0_Rate", "Vibrato_Rate", "Lfo2_Rate"));
    // Indexes start at 0: Volume is 0 and the three Osc params are 1 to 3.
    EXPECT_EQ(state.descriptors.FindParamIndex("Osc3_Wave"), 3u);
    EXPECT_EQ(helper.readNames, VstNames());
    EXPECT_EQ(helper.elementNames, std::vector<std::string>(8, "param"));

    EXPECT_THAT(WalkError(R"(<vst><block name="Osc" nbblock="-1"><param name="Wave"/></block></vst>)"),
                StartsWith("Bad nbblock in block Osc: -1("));
    // The name is read before the count, so its absence is what gets reported.
    EXPECT_THAT(WalkError(R"(<vst><block nbblock="2"/></vst>)"),
                StartsWith("Attribute (name) required not defined("));
    EXPECT_THAT(WalkError(R"(<vst><block name="B" underscore="maybe"/></vst>)"),
                StartsWith("Invalid argument for attribute underscore in node B"));
    EXPECT_THAT(WalkError(R"(<vst><foo/></vst>)"), StartsWith("Node not enabled foo under parent vst("));
}

TEST_F(ParamTreeTest, ConditionsTruncateTheirConstant)
{
    state.info.mArithmeticConstants["SEVEN_TENTHS"] = 0.7;
    // 0.7 truncates to 0 and drops A, while 1.5 truncates to 1 and keeps B. The mapping-table has
    // no "values" attribute and would throw if the walk read it, so this also shows that such
    // elements are passed over.
    Walk(R"(<vst><if constant="SEVEN_TENTHS"><param name="A"/></if><if constant="1.5"><param name="B"/></if>
            <constants/><item_list name="ignored"/><mapping-table name="ignored"/></vst>)");
    EXPECT_THAT(VstNames(), ElementsAre("B"));
    EXPECT_THAT(WalkError(R"(<vst><if constant="2"><param name="C"/></if></vst>)"),
                StartsWith("<if>: constant must evaluate to 0 or 1.("));
    EXPECT_THAT(WalkError(R"(<vst><if/></vst>)"),
                StartsWith("if: Attribute (constant) required not defined("));
}

TEST_F(ParamTreeTest, NestedBlocksJoinNamesAndDisplayNames)
{
    Walk(R"(<vst><block name="Osc" nbblock="2"><block name="Env"><param name="Attack"/></block></block>
            <block name="Lfo" underscore="false" nbblock="2" display_name="Lfo "><block name="Env">
              <param name="Attack"/></block></block></vst>)");
    // The outer block's joiner joins the inner instances; the inner block's
    // own joiner joins its params.
    EXPECT_THAT(VstNames(),
                ElementsAre("Osc1_Env_Attack", "Osc2_Env_Attack", "Lfo1Env_Attack", "Lfo2Env_Attack"));
    EXPECT_EQ(Vst()[0].mDisplayName, "Osc1 Env Attack");
    // "Lfo " plus index 1 gives "Lfo 1"; underscore="false" then joins "Env" without a blank, and
    // Env's default joiner puts one before "Attack".
    EXPECT_EQ(Vst()[2].mDisplayName, "Lfo 1Env Attack");
}

TEST_F(ParamTreeTest, GroupOnlyBlocksAddNoJoiner)
{
    Walk(
        R"(<vst><block name="Osc" nbblock="2"><block name="" group_name="Shape"><param name="Wave"/></block></block>
            <block name="" group_name="Top"><param name="Wave"/></block></vst>)");
    // The nameless block leaves the prefix "Osc1_" and adds no joiner of its own, hence
    // "Osc1_Wave" with one underscore. At the top level the prefix is empty and the param keeps
    // its bare name.
    EXPECT_THAT(VstNames(), ElementsAre("Osc1_Wave", "Osc2_Wave", "Wave"));
    EXPECT_EQ(Vst()[0].mParentGroupName, "Osc1");
    EXPECT_EQ(Vst()[0].mGroupName, "Shape");
    // On the first level group_name supplies the parent group; the nested "Shape" above supplied
    // the group.
    EXPECT_EQ(Vst()[2].mParentGroupName, "Top");
}

TEST_F(ParamTreeTest, BlockGroups)
{
    // The cases in order: default groups from block names, empty parent names that merge, an
    // explicit parent with an indexed group, and a param whose own group_name beats the "V
    // IDX_Voice" of its block.
    Walk(R"(<vst>
        <block name="Osc" nbblock="2"><block name="Env"><param name="A"/></block></block>
        <block name="Fx" parent_group_name=""><block name="Delay" parent_group_name=""><param name="B"/></block></block>
        <block name="Mod" parent_group_name="Modulation" group_name="Slot IDX_Mod" nbblock="2"><param name="C"/></block>
        <block name="Keys" group_name="Keyboard"><block name="Voice" group_name="V IDX_Voice" nbblock="2">
          <param name="D" group_name="Own"/></block></block>
        </vst>)");
    struct Expected
    {
        const char* name;
        const char* parent;
        const char* group;
    };
    const Expected expected[] = {
        {"Osc1_Env_A", "Osc1", "Env"},        {"Fx_Delay_B", "Fx Delay", ""},
        {"Mod1_C", "Modulation", "Slot 1"},   {"Mod2_C", "Modulation", "Slot 2"},
        {"Keys_Voice1_D", "Keyboard", "Own"}, {"Keys_Voice2_D", "Keyboard", "Own"},
    };
    for (const Expected& e : expected)
    {
        const ParamDescriptor& descriptor =
            state.descriptors.GetDescriptor(*state.descriptors.FindParamIndex(e.name));
        EXPECT_EQ(descriptor.mParentGroupName, e.parent) << e.name;
        EXPECT_EQ(descriptor.mGroupName, e.group) << e.name;
    }
}

TEST_F(ParamTreeTest, NameListsAndProcessorNames)
{
    // The lists are entered directly, so the test needs no item_list elements.
    ItemList* waves = state.descriptors.AddItemList();
    waves->mNames = {"Sine", "Saw"};
    state.info.mItemLists["Waves"] = waves;
    ItemList* labels = state.descriptors.AddItemList();
    labels->mNames = {"Smooth", "Bright"};
    state.info.mItemLists["Labels"] = labels;

    Walk(
        R"(<vst><block name="W" nbblock="2" name_list="Waves" display_name_list="Labels" block_procname="Gen">
              <param name="Level"/><param name="Tone" processor_paramname="Colour"/></block>
            <block name="Amp" block_procname="Vca"><block name="Env" block_procname="E">
              <param name="Gain" processor_paramname="G"/></block></block>
            <block name="Out" block_procname_no_prefix="1"><param name="Level" processor_paramname="L"/></block>
            <block name="Pan"><param name="Level" processor_paramname="L"/></block></vst>)");
    EXPECT_THAT(VstNames(), ElementsAre("Sine_Level", "Sine_Tone", "Saw_Level", "Saw_Tone", "Amp_Env_Gain",
                                        "Out_Level", "Pan_Level"));
    // Entry 2 is Saw_Level: its name comes from Waves, while its display name takes the second
    // entry of Labels.
    EXPECT_EQ(Vst()[2].mDisplayName, "Bright Level");
    EXPECT_EQ(Vst()[0].mProcessorParamName, "Sine_Level"); // without its own name: the full name
    // The processor name uses the block index, "Gen1", and not the list name "Sine".
    EXPECT_EQ(Vst()[1].mProcessorParamName, "Gen1_Colour");
    EXPECT_EQ(Vst()[3].mProcessorParamName, "Gen2_Colour");
    EXPECT_EQ(Vst()[4].mProcessorParamName, "Vca_E_G");
    // block_procname_no_prefix leaves the bare "L"; without it, as in Pan below, the block name
    // goes in front.
    EXPECT_EQ(Vst()[5].mProcessorParamName, "L");
    EXPECT_EQ(Vst()[6].mProcessorParamName, "Pan_L");

    EXPECT_THAT(WalkError(R"(<vst><block name="B" nbblock="2" name_list="Missing"/></vst>)"),
                StartsWith("can't find item_list Missing for block B("));
    // Labels has two entries, and the count must match exactly.
    EXPECT_THAT(WalkError(R"(<vst><block name="B" nbblock="3" display_name_list="Labels"/></vst>)"),
                StartsWith("item_list Labels has 2 values but block B expects 3("));
}

TEST_F(ParamTreeTest, AutomatableParamsComeFirst)
{
    // Created before the walk so that the warning is captured.
    LogCapture capture({"description"});
    Walk(
        R"(<vst><param name="PluginEnabled"/><param name="Meter" ismetervalue="1"/><param name="Fixed" vstnoflag="1"/></vst>)");
    EXPECT_EQ(
        capture
            .Matching("Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider "
                      "removing it.")
            .size(),
        1u);
    // The rule reaches across walks: the non-automatable params of the first walk still count
    // against this new one.
    EXPECT_THAT(
        WalkError(R"(<vst><param name="Late"/></vst>)"),
        StartsWith(
            "Parameter Late can't be automatable because the previous parameter  is non automatable.("));
    EXPECT_EQ(Vst().size(), 3u); // what was inserted before the error stays

    helper.SwitchToInternal();
    Walk(R"(<internal><param name="Hidden"/><param name="Other"/></internal>)");
    // Internal params are numbered from 0 again with a flag added, so the second one has index 1.
    // The ordering error above does not keep them out.
    EXPECT_EQ(state.descriptors.FindParamIndex("Other"), kInternalParamFlag | 1u);
}

TEST_F(ParamTreeTest, IncludedParameterFilesAreWalkedInPlace)
{
    mFolder.Write("params/Env.xml",
                  R"(<rootnode><item_list name="Modes"><item text="A"/><item text="B"/></item_list>
        <mapping-table name="Curve" values="0 1 4"/>
        <param name="Attack"/><param name="Mode"><item_list name="Modes"/></param></rootnode>)");
    // The prefix of the surrounding block reaches into the included file, giving "Env_Attack", and
    // the walk then goes on with "Last" in the outer file.
    Walk(
        R"(<vst><param name="First"/><block name="Env" nbblock="1"><xmlfile_parameters filename="params/Env.xml"/></block>
            <param name="Last"/></vst>)");
    EXPECT_THAT(VstNames(), ElementsAre("First", "Env_Attack", "Env_Mode", "Last"));
    // Mode refers to the list by name, which works because an included file's lists are read
    // before its params.
    EXPECT_EQ(Vst()[2].mItemList->mNames.size(), 2u);
    EXPECT_NE(state.descriptors.FindCustomMapping("Curve"), nullptr);
    EXPECT_EQ(state.info.mCurrentFile, mFolder / "Main.xml");

    // Its lists are declared once: a second inclusion redeclares them.
    EXPECT_THAT(
        WalkError(
            R"(<vst><block name="Again"><xmlfile_parameters filename="params/Env.xml"/></block></vst>)"),
        StartsWith("Duplicated Item List name Modes("));
    // The previous file is restored even though the inclusion ended in an exception.
    EXPECT_EQ(state.info.mCurrentFile, mFolder / "Main.xml");
    // The message shows the joined path, because the check comes before the path is made
    // canonical.
    EXPECT_THAT(WalkError(R"(<vst><xmlfile_parameters filename="params/Missing.xml"/></vst>)"),
                StartsWith("xml file '" + mFolder / "params/Missing.xml" + "' not found.("));
}

} // namespace
} // namespace Brenvik::WrapperLib
