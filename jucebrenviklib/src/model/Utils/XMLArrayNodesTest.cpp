#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLArrayNodes.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::XMLUtils
{
namespace
{

using Context = JuceBrenvikLib::ConstantsContext;
using JuceBrenvikLib::XmlFixtures::ErrorOf;
using JuceBrenvikLib::XmlFixtures::Fragment;

// The records as "node:A=a,B=b" joined by ";".
std::string Records(const std::vector<SAliasMap>& records)
{
    std::string text;
    for (const SAliasMap& record : records)
    {
        text += std::string(NameOf(record.node)) + ":";
        for (const auto& [name, value] : record.aliases)
            text += name + "=" + value + ",";
        if (text.back() == ',')
            text.pop_back();
        text += ";";
    }
    return text;
}

TEST(XMLArrayNodesTest, ReplaceDefinitionsGiveOneRecordPerStep)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<array><knob/></array>", "array:;"},
        {R"(<array><replace src="I"/></array>)", "array:I=0;"},
        {R"(<array><replace src="I" from="1"/></array>)", "array:I=1;array:I=0;"},
        {R"(<array><replace src="I" from="3" to="1" src2="J" from2="10"/></array>)",
         "array:I=3,J=8;array:I=2,J=9;array:I=1,J=10;"},
        {R"(<array><replace src="I" from="b" to="D"/></array>)", "array:I=b;array:I=c;array:I=d;"},
        {R"(<array><replace src="I" from="B" to="d"/></array>)", "array:I=B;array:I=C;array:I=D;"},
        {R"(<array><replace src="I" from="0" to="1" src2="J" from2="y"/></array>)",
         "array:I=0,J=y;array:I=1,J=z;"},
        {R"(<array><replace src="I" from="N" to="N+1" src2="I" from2="5"/></array>)", "array:I=5;array:I=6;"},
        {R"(<array><replace src="I" from="1" to="2"/><replace src="K" from="7"/></array>)",
         "array:I=1;array:I=2;array:K=7;array:K=6;array:K=5;array:K=4;array:K=3;array:K=2;array:K=1;array:K="
         "0;"},
        // Items set aliases in turn; a later item keeps the earlier ones.
        {R"(<array><replace><item src="A" dest="x"/><item src="B" dest="y" src2="C" dest2="z"/></replace></array>)",
         "array:A=x;array:A=x,B=y,C=z;"},
        {R"(<array><replace src="I" from="1" to="2"><item src="N" dest="knob${I}"/></replace></array>)",
         "array:I=1,N=knob1;array:I=2,N=knob2;"},
        // The container's own record comes first, then each group's.
        {R"(<array><first/><group><a/></group><group><replace src="G" from="1"/></group></array>)",
         "array:;group:;group:G=1;group:G=0;"},
    };
    for (const auto& [xml, expected] : cases)
    {
        Context shared;
        shared.SetSyntaxVersion(2);
        shared.mNumericConstants["N"] = 3.0;
        const Fragment fragment(xml);
        EXPECT_EQ(Records(ReplaceNodeGetListOfAliasMap(fragment.Node("array"), shared)), expected) << xml;
    }
}

TEST(XMLArrayNodesTest, MalformedDefinitionsAreRefused)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<array><replace src="I" from="0" to="2" src2="J" from2="y"/></array>)",
         "Can't use letters in array node because it would go after Z.("},
        {R"(<array><replace src="I" from="2" to="0" src2="J" from2="b"/></array>)",
         "Can't use letters in array node because it would go before A.("},
        {R"(<array><replace src="I" from="a" to="3"/></array>)", "Unknown constant: a"},
        {R"(<array><group/><knob/></array>)",
         "Group failed in array: as soon as there is a group, we cant have different children - move it to a "
         "group wihtout replace(ReplaceNodeGetListOfAliasMap:"},
        {R"(<array><replace><item src="A"/></replace></array>)", "Attribute (dest) required not defined("},
        {R"(<array><replace><item src="A" dest="x" src2="B"/></replace></array>)",
         "Attribute (dest2) required not defined("},
        {R"(<array><replace src="I" from="0" to="1000000"/></array>)",
         "<replace>: src I makes 1000001 repetitions, more than the 65536 an array may have.("},
    };
    for (const auto& [xml, message] : cases)
    {
        Context shared;
        const Fragment fragment(xml);
        const std::string error =
            ErrorOf([&] { ReplaceNodeGetListOfAliasMap(fragment.Node("array"), shared); });
        EXPECT_NE(error.find(message), std::string::npos) << xml << " gives " << error;
    }
}

TEST(XMLArrayNodesTest, ChildrenAreVisitedPerRecordWithTheAliasesAsConstants)
{
    Brenvik::testing::LogCapture log({"gui"}, kLogNotice);
    Context shared;
    shared.SetSyntaxVersion(2);
    shared.mStringConstants = {{"I", "?"}, {"U", "?"}};
    const Fragment xml(R"(<array>
        <replace src="I" from="11" to="12" src2="U" from2="a"/>
        <knob id="k${I}"/><label id="l${U}"/>
      </array>)");
    std::vector<std::string> visited;
    ForEachReplacedChildNode(
        xml.Node("array"), shared, {},
        [&](const XmlNode* node)
        {
            visited.push_back(shared.ReplaceConstants(ValueOf(node->first_attribute())) + "/" +
                              std::to_string(shared.mNumericConstants.count("U")));
        },
        true);
    EXPECT_EQ(visited, (std::vector<std::string>{"k11/0", "la/0", "k12/0", "lb/0"}));
    EXPECT_EQ(shared.mStringConstants.at("I"), "12");
    EXPECT_EQ(shared.mNumericConstants.at("I"), 12.0);
    EXPECT_EQ(log.Matching("[XML] Array - Duplicate node 2 times.").size(), 1u);

    visited.clear();
    ForEachReplacedChildNode(
        xml.Node("array"), shared, "label",
        [&](const XmlNode* node) { visited.push_back(std::string(NameOf(node))); }, false);
    EXPECT_EQ(visited, (std::vector<std::string>{"label", "label"}));

    Context undeclared;
    EXPECT_EQ(ErrorOf(
                  [&]
                  {
                      ForEachReplacedChildNode(
                          xml.Node("array"), undeclared, {}, [](const XmlNode*) {}, false);
                  })
                  .rfind("Constant I has not been defined in string constants", 0),
              0u);
}

} // namespace
} // namespace Brenvik::XMLUtils
