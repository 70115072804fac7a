/*
 * Checks the counting of parameters, the replacement of block markers and the limits on data
 * sizes. Tables of short XML or text snippets pair inputs with the expected result or message,
 * while the include tests write real files to a temporary folder. Expected counts follow from
 * multiplying nested factors and dropping false conditions. The include tests also confirm that
 * the current file and include chain are restored, after success and after an exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::TempFolder;
using testing::ErrorOf;
using testing::InfoWithDescriptors;
using testing::ParsedXml;

// The node counts are dropped together with the document whose nodes are their keys. Tests that
// look at them call CountParamDescriptors directly.
uint64_t Count(const std::string& xml, ContentLoader::SPredefinedInfo& info)
{
    ParsedXml parsed(xml);
    ContentLoader::NodeCounts counts;
    return ContentLoader::CountParamDescriptors(parsed.root, counts, info);
}

TEST(ContentLoaderCountingTest, BlocksConditionsAndParamsAreCounted)
{
    InfoWithDescriptors state;
    state.info.mArithmeticConstants["TWO"] = 2.0;
    state.info.mStringConstants["ON"] = "1";
    const std::string threeParams = R"(<param name="a"/><param name="b"/><param name="c"/>)";
    struct Case
    {
        std::string xml;
        uint64_t count;
    };
    // TWO*1.9 is 3.8, truncated to 3, so three params give 9. ON is replaced by 1 and its
    // condition counts, while 0.7 does not pass as true. In the last case B gives 1 * 2, q adds 1,
    // and A triples that to 9; the other elements add nothing.
    const Case cases[] = {
        {"<vst><block name=\"Osc\" nbblock=\"0\">" + threeParams + "</block></vst>", 0},
        {"<vst><block name=\"Osc\" nbblock=\"2\">" + threeParams + "</block></vst>", 6},
        {"<vst><block name=\"Osc\">" + threeParams + "</block></vst>", 3},
        {"<vst><block name=\"Osc\" nbblock=\"TWO*1.9\">" + threeParams + "</block></vst>", 9},
        {"<vst><param name=\"x\"/><if constant=\"0\">" + threeParams + "</if></vst>", 1},
        {"<vst><if constant=\"ON\">" + threeParams +
             "</if><if constant=\"0.7\"><param name=\"y\"/></if></vst>",
         3},
        {R"(<vst><block name="A" nbblock="3"><block name="B" nbblock="TWO"><param name="p"/></block>
            <param name="q"/></block><constants/><item_list name="L"/><other/></vst>)",
         9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Count(c.xml, state.info), c.count) << c.xml;

    ParsedXml parsed(
        R"(<vst><block name="A" nbblock="2"><if constant="1"><param name="p"/></if></block></vst>)");
    ContentLoader::NodeCounts counts;
    EXPECT_EQ(ContentLoader::CountParamDescriptors(parsed.root, counts, state.info), 2u);
    // Every visited element is cached, the counted node included; a block
    // is counted once, before its factor.
    ASSERT_EQ(counts.size(), 3u);
    // The three entries are vst, block and if, as param elements get none.
    EXPECT_EQ(counts.at(parsed.root), 2u);
    EXPECT_EQ(counts.at(parsed.root->first_node("block")), 1u);
}

TEST(ContentLoaderCountingTest, BadFactorsConditionsAndAbsurdCountsFail)
{
    InfoWithDescriptors state;
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // 1e+12 does not fit a 32-bit factor, so it fails before the parameter limit is looked at. The
    // nested case is already refused at the inner block, where the message names the enclosing
    // block element and not vst.
    const Case cases[] = {
        {R"(<vst><block name="Osc" nbblock="-1"><param name="a"/></block></vst>)",
         "Bad nbblock in block Osc: -1("},
        {R"(<vst><block nbblock="-3"/></vst>)", "Bad nbblock in block : -3("},
        {R"(<vst><block name="Osc" nbblock="1000000*1000000"><param name="a"/></block></vst>)",
         "Bad nbblock in block Osc: 1e+12("},
        {R"(<vst><if constant="2"><param name="a"/></if></vst>)", "<if>: constant must evaluate to 0 or 1.("},
        {R"(<vst><if><param name="a"/></if></vst>)", "if: Attribute (constant) required not defined("},
        {R"(<vst><block name="Osc" nbblock="UNKNOWN"/></vst>)", "Unknown constant: UNKNOWN"},
        // Sized from a file: refused before anything is reserved.
        {R"(<vst><block name="A" nbblock="1000001"><param name="a"/></block></vst>)",
         "Too many parameters under vst: more than 1000000("},
        {R"(<vst><block name="A" nbblock="2147483647"><block name="B" nbblock="2147483647">
            <param name="a"/><param name="b"/></block></block></vst>)",
         "Too many parameters under "},
    };
    for (const Case& c : cases)
    {
        const std::string error = ErrorOf([&] { Count(c.xml, state.info); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << " gave " << error;
    }
    // Exactly the limit is allowed: 1000000 / 1000000 is 1, and a count of 1 is not above it.
    const std::string limit = "<vst><block name=\"A\" nbblock=\"1000000\"><param name=\"a\"/></block></vst>";
    EXPECT_EQ(Count(limit, state.info), 1000000u);
}

TEST(ContentLoaderCountingTest, IncludedParameterFilesDefineTheirConstants)
{
    TempFolder folder;
    // VOICES is defined in the same file that uses it, so the constants have to be parsed before
    // the blocks are counted.
    folder.Write("sub/voices.xml", R"(<rootnode>
        <constants><double name="VOICES" value="4"/></constants>
        <block name="Voice" nbblock="VOICES"><param name="Level"/></block>
        <xmlfile_parameters filename="more.xml"/>
    </rootnode>)");
    folder.Write("sub/more.xml", R"(<rootnode><param name="Extra"/></rootnode>)");
    const std::string main = folder.Write("main.xml", "<rootnode/>");

    InfoWithDescriptors state;
    state.info.mCurrentFile = main;
    ParsedXml parsed(R"(<vst><xmlfile_parameters filename="sub/voices.xml"/><param name="Own"/></vst>)");
    ContentLoader::NodeCounts counts;
    // Voice gives 4, Extra 1 and Own 1.
    EXPECT_EQ(ContentLoader::CountParamDescriptors(parsed.root, counts, state.info), 6u);
    // The constant outlives the include and stays usable by the including file.
    EXPECT_EQ(state.info.mArithmeticConstants.at("VOICES"), 4.0);
    EXPECT_EQ(state.info.mCurrentFile, main);
    EXPECT_TRUE(state.info.mIncludeChain.empty());
    EXPECT_EQ(state.info.mIncludedDocuments.size(), 2u);
}

TEST(ContentLoaderCountingTest, IncludeCyclesAreRefused)
{
    TempFolder folder;
    // Nothing here would stop the reading: without the check it recursed
    // until the stack ran out.
    folder.Write("a.xml", R"(<rootnode><xmlfile_parameters filename="b.xml"/></rootnode>)");
    // The name is spelled ./a.xml here, so the cycle has to be found by the resolved path and not
    // by the attribute text.
    folder.Write("b.xml",
                 R"(<rootnode><param name="p"/><xmlfile_parameters filename="./a.xml"/></rootnode>)");
    folder.Write("self.xml", R"(<rootnode><xmlfile_parameters filename="self.xml"/></rootnode>)");
    const std::string main = folder.Write("main.xml", "<rootnode/>");

    for (const char* start : {"a.xml", "self.xml"})
    {
        InfoWithDescriptors state;
        state.info.mCurrentFile = main;
        const std::string xml = std::string("<vst><xmlfile_parameters filename=\"") + start + "\"/></vst>";
        const std::string error = ErrorOf([&] { Count(xml, state.info); });
        EXPECT_EQ(error.rfind("xml file '" + folder / start + "' includes itself.(", 0), 0u) << error;
        EXPECT_EQ(state.info.mCurrentFile, main);
        // The chain must be unwound by the exception too, or a later include would start from
        // stale entries.
        EXPECT_TRUE(state.info.mIncludeChain.empty());
    }
}

TEST(ContentLoaderCountingTest, BlockIndexesAreSubstituted)
{
    struct Case
    {
        const char* text;
        const char* source;
        int32_t offset;
        const char* result;
    };
    // Offset 0 keeps the number found in the source name, and -1 shifts it, so Voice3 gives 2 and
    // Osc0 gives -1. The underscore between two markers survives in 12_7, whereas adjacent markers
    // join 1 and 2 into 12. IDX without its underscore is plain text.
    const Case cases[] = {
        {"Env IDX_Voice Amount", "Voice3_Env_Amount", 0, "Env 3 Amount"},
        {"Env IDX_Voice Amount", "Voice3_Env_Amount", -1, "Env 2 Amount"},
        {"IDX_Osc", "Osc_Osc2", 0, "2"},
        {"IDX_Osc_IDX_Env", "Osc12_Env7_Rate", 0, "12_7"},
        {"IDX_OscIDX_Env", "Osc1_Env2", 0, "12"},
        {"Osc IDX_Osc", "Osc0_Wave", -1, "Osc -1"},
        {"No marker", "Osc1", 0, "No marker"},
        {"IDX", "Osc1", 0, "IDX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentLoader::ReplaceBlockIndexes(c.text, c.source, c.offset), c.result) << c.text;

    struct Failure
    {
        const char* text;
        const char* source;
        std::string error;
    };
    // A marker at the end of the text has no block name. Lfo_Rate holds Lfo without a number
    // behind it. The last index has digits but exceeds int32_t, so it is refused and not cut.
    const Failure failures[] = {
        {"Gain IDX_", "Osc1_Gain", "Empty block name in 'Gain IDX_' for parameter Osc1_Gain("},
        {"IDX_Lfo_Rate", "Lfo_Rate", "Couldn't find idx in block Lfo for parameter Lfo_Rate("},
        {"IDX_Osc", "Osc99999999999_Wave", "Bad block index for parameter Osc99999999999_Wave: 99999999999("},
    };
    for (const Failure& f : failures)
    {
        const std::string error = ErrorOf([&] { ContentLoader::ReplaceBlockIndexes(f.text, f.source, 0); });
        EXPECT_EQ(error.rfind(f.error, 0), 0u) << f.text << " gave " << error;
    }
}

TEST(ContentLoaderCountingTest, DataSizesAreBounded)
{
    InfoWithDescriptors state;
    state.info.mArithmeticConstants["N"] = 6.0;
    // N*4 is 6 * 4 = 24, and both ends of the range, 0 and 1048576, are accepted.
    EXPECT_EQ(ContentLoader::EvaluateDataSize("N*4", state.info, "Blob"), 24u);
    EXPECT_EQ(ContentLoader::EvaluateDataSize("0", state.info, "Blob"), 0u);
    EXPECT_EQ(ContentLoader::EvaluateDataSize("1048576", state.info, "Blob"), 1048576u);
    // The last size is negative yet a multiple of 2 to the power 32, so cutting it to 32 bits
    // would give 0. The range has to be tested on the double before any conversion.
    for (const char* size : {"-1", "1048577", "1000000*1000000", "0-4294967296"})
        EXPECT_EQ(ErrorOf([&] { ContentLoader::EvaluateDataSize(size, state.info, "Blob"); })
                      .rfind("Bad datasize for parameter Blob: ", 0),
                  0u)
            << size;
}

} // namespace
} // namespace Brenvik::WrapperLib
