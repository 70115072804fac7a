/*
 * Checks how constants and mapping tables are read from XML, using small documents parsed in
 * memory or written to a temporary folder. The tests hand a predefined info to the loader, then
 * look at the constants, mappings, log lines or exception it produced. Error tables compare the
 * start of each message, and an opening parenthesis at the end of an expected text marks where the
 * message proper stops. Tests that include files set mCurrentFile first, since relative names are
 * resolved from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using testing::ErrorOf;
using testing::InfoWithDescriptors;
using testing::ParsedXml;

// Wraps the entries in the root and constants elements that ParseConstants looks for. The document
// is gone on return, so callers can inspect only what reached info.
bool Parse(const std::string& constants, ContentLoader::SPredefinedInfo& info)
{
    ParsedXml xml("<rootnode><constants>" + constants + "</constants></rootnode>");
    return ContentLoader::ParseConstants(xml.root, info);
}

TEST(ContentLoaderConstantsTest, ConstantsAreReadInDocumentOrder)
{
    InfoWithDescriptors state;
    // HALF becomes 8 / 2 = 4 and keeps it, since the entry with 99 is skipped by its flag. LABEL
    // stores the already replaced text Osc Level, which is why ALIAS needs just one replacement to
    // reach it.
    ParsedXml xml(R"(<rootnode>
        <constants>
            <double name="VOICES" value="8"/>
            <double name="HALF" value="VOICES / 2"/>
            <double name="HALF" value="99" ignore-if-exists="1"/>
            <string name="PREFIX" value="Osc"/>
            <string name="LABEL" value="PREFIX Level"/>
            <string name="ALIAS" value="LABEL"/>
        </constants>
        <constants><double name="IGNORED" value="1"/></constants>
    </rootnode>)");
    EXPECT_TRUE(ContentLoader::ParseConstants(xml.root, state.info));
    const ArithmeticConstants& numbers = state.info.mArithmeticConstants;
    // VOICES and HALF make two: the second constants element is not read.
    EXPECT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers.at("VOICES"), 8.0);
    EXPECT_EQ(numbers.at("HALF"), 4.0);
    EXPECT_EQ(state.info.mStringConstants.at("LABEL"), "Osc Level");
    EXPECT_EQ(state.info.mStringConstants.at("ALIAS"), "Osc Level");

    ParsedXml none("<rootnode/>");
    EXPECT_TRUE(ContentLoader::ParseConstants(none.root, state.info));
}

TEST(ContentLoaderConstantsTest, BadConstantsFail)
{
    struct Case
    {
        std::string constants;
        std::string error;
    };
    // The first case fails because A is evaluated before B exists. The flag value true is not 1,
    // so it does not excuse a duplicate. Repeating S gives the substring conflict, as string
    // constants have no separate duplicate error.
    const Case cases[] = {
        {R"(<double name="A" value="B"/><double name="B" value="1"/>)", "Unknown constant: B"},
        {R"(<double name="X" value="1"/><double name="X" value="2"/>)",
         "Arithmetic constant \"X\" already exists !("},
        {R"(<double name="X" value="1"/><double name="X" value="2" ignore-if-exists="true"/>)",
         "Arithmetic constant \"X\" already exists !("},
        {R"(<string name="VOL" value="1"/><string name="VOLUME" value="2"/>)",
         "Conflict in constant names (one is a substring of the other): VOLUME vs VOL ("},
        {R"(<string name="S" value="1"/><string name="S" value="2"/>)",
         "Conflict in constant names (one is a substring of the other): S vs S ("},
        {R"(<double name="2x" value="1"/>)", "Constants can't begin with a '-' or a number: 2x("},
        {R"(<string name="-x" value="1"/>)", "Constants can't begin with a '-' or a number: -x("},
        {R"(<double name="" value="1"/>)", "Constants can't begin with a '-' or a number: ("},
        {R"(<double name="a b" value="1"/>)",
         "Invalid arithmetic constant name \"a b\": contains reserved characters ( ()*/\\%+-<>=!&|)("},
        {R"(<double name="a+b" value="1"/>)", "Invalid arithmetic constant name \"a+b\""},
        {R"(<double value="1"/>)", "Attribute (name) required not defined("},
        {R"(<string name="S"/>)", "Attribute (value) required not defined("},
        {R"(<xmlfile/>)", "Attribute (filename) required not defined("},
    };
    for (const Case& c : cases)
    {
        // A fresh state per case keeps constants stored by one case from raising a conflict in the
        // next.
        InfoWithDescriptors state;
        const std::string error = ErrorOf([&] { Parse(c.constants, state.info); });
        // rfind with position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.constants << " gave " << error;
    }
}

TEST(ContentLoaderConstantsTest, UnsupportedEntryIsLoggedAndAnswersFalse)
{
    // The capture has to exist before the parse that logs.
    LogCapture capture({"gui"});
    InfoWithDescriptors state;
    EXPECT_FALSE(Parse(R"(<int name="N" value="1"/><double name="LATER" value="1"/>)", state.info));
    // LATER is a valid entry, yet it stays undefined because reading stops at the int element.
    EXPECT_EQ(state.info.mArithmeticConstants.count("LATER"), 0u);
    ASSERT_EQ(capture.Matching("[XML] Constants Node not supported in param xml: int title = N").size(), 1u);
    EXPECT_NE(capture.Matching("[ParseConstants]")[0].find("ContentLoaderConstants.cpp:"), std::string::npos);
}

TEST(ContentLoaderConstantsTest, IncludedFilesResolveAgainstTheirOwnFolder)
{
    TempFolder folder;
    // base.xml names its include relative to shared, not to the folder of main.xml. Entries placed
    // after the int would be skipped, so the include has to stand before it.
    folder.Write("shared/base.xml", R"(<rootnode><constants>
        <double name="BASE" value="3"/><xmlfile filename="deeper/more.xml"/><int name="odd"/>
    </constants></rootnode>)");
    folder.Write("shared/deeper/more.xml",
                 R"(<rootnode><constants><string name="NAME" value="Deep"/></constants></rootnode>)");
    const std::string main = folder.Write("main.xml", "<rootnode/>");

    LogCapture capture({"gui"});
    InfoWithDescriptors state;
    state.info.mCurrentFile = main;
    // The unsupported entry of the included file does not fail this one.
    EXPECT_TRUE(
        Parse(R"(<xmlfile filename="shared/base.xml"/><double name="TWICE" value="BASE*2"/>)", state.info));
    // BASE comes from the included file and gives 3 * 2 = 6, so constants of an include serve the
    // entries after it.
    EXPECT_EQ(state.info.mArithmeticConstants.at("TWICE"), 6.0);
    EXPECT_EQ(state.info.mStringConstants.at("NAME"), "Deep");
    // The current file is back to main.xml once the includes are done.
    EXPECT_EQ(state.info.mCurrentFile, main);
    EXPECT_EQ(capture.Matching("Constants Node not supported").size(), 1u);
    // Documents are keyed by their full path, here that of the nested include.
    EXPECT_EQ(state.info.mIncludedDocuments.count(folder / "shared/deeper/more.xml"), 1u);
}

TEST(ContentLoaderConstantsTest, IncludeErrors)
{
    TempFolder folder;
    const std::string main = folder.Write("main.xml", "<rootnode/>");
    folder.Write("twice.xml",
                 R"(<rootnode><constants><double name="ONCE" value="1"/></constants></rootnode>)");
    // The flag lets this file be included repeatedly, where twice.xml fails on its second pass.
    folder.Write(
        "tolerant.xml",
        R"(<rootnode><constants><double name="T" value="1" ignore-if-exists="1"/></constants></rootnode>)");
    folder.Write("broken.xml", "<rootnode><constants></rootnode>");
    folder.Write("empty.xml", "");
    folder.Write("noroot.xml", "<!-- nothing -->");
    folder.Write("loop.xml", R"(<rootnode><constants>
        <double name="L" value="1" ignore-if-exists="1"/><xmlfile filename="loop.xml"/>
    </constants></rootnode>)");

    struct Case
    {
        std::string constants;
        std::string error;
    };
    // Including a file twice is not an error in itself: the second case fails because ONCE is then
    // defined again.
    const Case cases[] = {
        {R"(<xmlfile filename="missing.xml"/>)", "xml file '" + folder / "missing.xml" + "' not found.("},
        {R"(<xmlfile filename="twice.xml"/><xmlfile filename="twice.xml"/>)",
         "Arithmetic constant \"ONCE\" already exists !("},
        {R"(<xmlfile filename="broken.xml"/>)", "Failed to parse xml file '" + folder / "broken.xml" + "'("},
        {R"(<xmlfile filename="empty.xml"/>)", "Failed to parse xml file '" + folder / "empty.xml" + "'("},
        {R"(<xmlfile filename="noroot.xml"/>)",
         "xml file '" + folder / "noroot.xml" + "' has no root node.("},
        // Every entry tolerates itself: only the cycle check ends this.
        {R"(<xmlfile filename="loop.xml"/>)", "xml file '" + folder / "loop.xml" + "' includes itself.("},
    };
    for (const Case& c : cases)
    {
        InfoWithDescriptors state;
        state.info.mCurrentFile = main;
        const std::string error = ErrorOf([&] { Parse(c.constants, state.info); });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.constants << " gave " << error;
        // The current file must be restored even when the include ends in an exception.
        EXPECT_EQ(state.info.mCurrentFile, main);
    }

    InfoWithDescriptors state;
    state.info.mCurrentFile = main;
    // Both names lead to the same file. Its constants are still read twice, and the second T is
    // skipped by its flag.
    EXPECT_TRUE(
        Parse(R"(<xmlfile filename="tolerant.xml"/><xmlfile filename="./tolerant.xml"/>)", state.info));
    // Parsed once, by canonical path.
    EXPECT_EQ(state.info.mIncludedDocuments.size(), 1u);
}

TEST(ContentLoaderConstantsTest, MappingTablesAreRegisteredByName)
{
    InfoWithDescriptors state;
    // Values may be separated by commas, spaces or tabs, and a trailing f is accepted.
    ParsedXml xml(R"(<rootnode>
        <mapping-table name="Steps" values="0, 0.5f,	1"/>
        <mapping-table name="Decades" values="1 10 100 1000"/>
    </rootnode>)");
    ContentLoader::ReadMappingTables(xml.root, state.info);
    const MappingTools::PotardMapping* steps = state.descriptors.FindCustomMapping("Steps");
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->GetKind(), 16);
    // Steps has three evenly spaced points, so 0.25 lies halfway between the first two, at 0.5 *
    // 0.5 = 0.25. In Decades, 1/3 falls on the second of four points, which is 10.
    EXPECT_FLOAT_EQ(steps->ToPlain(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(state.descriptors.FindCustomMapping("Decades")->ToPlain(1.0f / 3.0f), 10.0f);

    struct Case
    {
        std::string values;
        std::string error;
    };
    // A line break is not a separator, so it is reported as a bad value. The message quotes the
    // text from the failing point to the end, as in "x, 1". Equal neighbours break the strict
    // increase.
    const Case cases[] = {
        {"0, 1\n", "mapping-table 'T': Can't convert value to float: \n("},
        {"0, x, 1", "mapping-table 'T': Can't convert value to float: x, 1("},
        {"", "TablePotardMapping: empty table."},
        {"0, 0.5, 0.5", "TablePotardMapping: table is not striclty increasing."},
    };
    for (const Case& c : cases)
    {
        InfoWithDescriptors local;
        ParsedXml bad("<rootnode><mapping-table name=\"T\" values=\"" + c.values + "\"/></rootnode>");
        const std::string error = ErrorOf([&] { ContentLoader::ReadMappingTables(bad.root, local.info); });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.values << " gave " << error;
    }
    ParsedXml twice(R"(<rootnode><mapping-table name="Steps" values="0 1"/></rootnode>)");
    // state.info already holds Steps from the read above, so the same name is refused.
    EXPECT_EQ(ErrorOf([&] { ContentLoader::ReadMappingTables(twice.root, state.info); })
                  .rfind("Custom mapping 'Steps' already defined(", 0),
              0u);
    ParsedXml unnamed(R"(<rootnode><mapping-table values="0 1"/></rootnode>)");
    EXPECT_EQ(ErrorOf([&] { ContentLoader::ReadMappingTables(unnamed.root, state.info); })
                  .rfind("Attribute (name) required not defined(", 0),
              0u);

    // Without descriptors the values are read and dropped.
    ContentLoader::SPredefinedInfo bare;
    EXPECT_NO_THROW(ContentLoader::ReadMappingTables(xml.root, bare));
}

} // namespace
} // namespace Brenvik::WrapperLib
