/*
 * Feeds small XML snippets through ParseActionConstants and checks the resulting maps or the error
 * text. Parse wraps a snippet in a root and a "constants" element, and tests whose includes must
 * be found write those files to a temporary folder first. Covered are complete reads, the stop at
 * an unsupported kind, the messages for malformed constants, and the difference between an include
 * cycle and a repeated include.
 */
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "wrapperlib/src/core/actions/ActionFileParsingHelper.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::ErrorOf;
using testing::ParsedXml;

// The default folder is expected not to exist, so an include read without a real folder ends in
// "Could not find file".
bool Parse(const std::string& constants, ActionsContext& context, const std::string& folder = "/nowhere")
{
    ParsedXml xml("<rootnode><constants>" + constants + "</constants></rootnode>");
    return ActionFileParsingHelper::ParseActionConstants(xml.root, context, folder);
}

TEST(ActionFileParsingHelperTest, ReadsConstantsAndIncludedFiles)
{
    Brenvik::testing::TempFolder folder;
    folder.Write("shared.xml", R"(<root><constants><double name="PI" value="3.5"/></constants></root>)");
    folder.Write("plain.xml", "<root/>");
    ActionsContext context;
    // TWO_PI depends on PI from the include before it; the second x7 is skipped, so the first
    // value stays.
    EXPECT_TRUE(Parse(R"(<string name="x7" value="Osc"/><xmlfile filename="shared.xml"/>
                         <xmlfile filename="plain.xml"/><double name="TWO_PI" value="2*PI"/>
                         <string name="x7" value="Other" ignore-if-exists="1"/>)",
                      context, folder.Path()));
    EXPECT_EQ(context.mStringConstants.at("x7"), "Osc");
    EXPECT_EQ(context.mNumericConstants.at("TWO_PI"), 7.0);

    ActionsContext none;
    ParsedXml empty("<rootnode/>");
    EXPECT_TRUE(ActionFileParsingHelper::ParseActionConstants(empty.root, none, "/"));
    EXPECT_TRUE(none.mStringConstants.empty());
}

TEST(ActionFileParsingHelperTest, UnsupportedKindStopsAndFaultsThrow)
{
    ActionsContext context;
    // "a" is stored before the int element ends the read, and "c" after it is not reached.
    EXPECT_FALSE(Parse(R"(<string name="a" value="1"/><int name="b" value="2"/><string name="c" value="3"/>)",
                       context));
    EXPECT_EQ(context.mStringConstants.count("a"), 1u);
    EXPECT_EQ(context.mStringConstants.count("c"), 0u);

    // The substring case needs a context in the old syntax, so it relies on a default-constructed
    // one being that.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<string name="-x" value="1"/>)", "Constants can't begin with a '-' or a number: -x"},
        {R"(<string name="7up" value="1"/>)", "Constants can't begin with a '-' or a number: 7up"},
        {R"(<string name="" value="1"/>)", "Constants can't begin with a '-' or a number: "},
        {R"(<string name="a" value="1"/><string name="a" value="2" ignore-if-exists="true"/>)",
         "String constant a already exists !"},
        {R"(<double name="d" value="1"/><double name="d" value="2"/>)", "Double constant dalready exists !"},
        {R"(<string name="ab" value="1"/><string name="b" value="2"/>)",
         "Conflict in constant names (one is a substring of the other): b vs ab"},
        {R"(<xmlfile filename="missing.xml"/>)", "Could not find file /nowhere/missing.xml"},
        {R"(<string value="1"/>)", "Attribute (name) required not defined"},
    };
    for (const auto& [constants, message] : cases)
    {
        // A new context per case, as names left from one case could clash with those of the next.
        ActionsContext fresh;
        EXPECT_NE(ErrorOf([&, &constants = constants] { Parse(constants, fresh); }).find(message),
                  std::string::npos)
            << constants;
    }
}

TEST(ActionFileParsingHelperTest, IncludeCyclesThrowButRepeatedSiblingsDoNot)
{
    Brenvik::testing::TempFolder folder;
    folder.Write("self.xml", R"(<root><constants><xmlfile filename="self.xml"/></constants></root>)");
    folder.Write("a.xml", R"(<root><constants><xmlfile filename="b.xml"/></constants></root>)");
    // The other spelling still matches the open "a.xml", so the cycle is caught at this include,
    // before that file is opened again.
    folder.Write("b.xml", R"(<root><constants><xmlfile filename="./a.xml"/></constants></root>)");
    // Including this twice adds N twice, so without ignore-if-exists the second read would throw
    // as a duplicate.
    folder.Write("leaf.xml",
                 R"(<root><constants><double name="N" value="2" ignore-if-exists="1"/></constants></root>)");
    for (const char* file : {"self.xml", "a.xml"})
    {
        ActionsContext context;
        EXPECT_NE(
            ErrorOf(
                [&]
                { Parse(std::string(R"(<xmlfile filename=")") + file + R"("/>)", context, folder.Path()); })
                .find("Constants file includes itself: "),
            std::string::npos)
            << file;
    }
    ActionsContext context;
    // The first include is closed before the second opens, so the repeat is not a cycle.
    EXPECT_TRUE(
        Parse(R"(<xmlfile filename="leaf.xml"/><xmlfile filename="leaf.xml"/>)", context, folder.Path()));
    EXPECT_EQ(context.mNumericConstants.at("N"), 2.0);
}

} // namespace
} // namespace Brenvik::WrapperLib
