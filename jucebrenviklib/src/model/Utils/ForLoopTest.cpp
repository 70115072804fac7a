/*
 * Runs small loop elements from XML text through ForEachLoopStep and compares what the body sees
 * in the shared constant maps. Steps turns one loop into a string such as "a,0,1;b,1,2;", so
 * order, values and number of steps are checked in one comparison. The tests cover ranges, letters
 * and lists, several sources with an index, numeric publishing and refused input, and also check
 * that the loop's constants are gone afterwards.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/ForLoop.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::XMLUtils
{
namespace
{

using Context = JuceBrenvikLib::ConstantsContext;
using JuceBrenvikLib::XmlFixtures::ErrorOf;
using JuceBrenvikLib::XmlFixtures::Fragment;

// The loop of the "for" element of xml, each step as the values of the named
// string constants joined by ",", the steps by ";".
std::string Steps(const std::string& xml, const std::vector<std::string>& names, Context& shared,
                  bool publishNumeric = false)
{
    const Fragment fragment(xml);
    std::string steps;
    ForEachLoopStep(fragment.Node("for"), shared, publishNumeric,
                    [&]
                    {
                        // The address comparison finds the last name, which is followed by ";"
                        // instead of ",". at() throws when the loop did not publish a name. With
                        // no names the string stays empty, which suits loops that are expected to
                        // throw.
                        for (const std::string& name : names)
                            steps += shared.mStringConstants.at(name) + (&name == &names.back() ? ";" : ",");
                    });
    return steps;
}

TEST(ForLoopTest, SourcesRunOverRangesLettersAndLists)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<for src="i" from="1" to="3"/>)", "1;2;3;"},
        {R"(<for src="i" from="1" to="3" inclusive="false"/>)", "1;2;"},
        {R"(<for src="i" from="3" to="1"/>)", "3;2;1;"},
        {R"(<for src="i" from="a" to="C"/>)", "a;b;c;"},
        {R"(<for src="i" from="Z" to="x" inc="2"/>)", "Z;X;"},
        {R"(<for src="i" from="N-1" to="N*2"/>)", "1;2;3;4;"},
        {R"(<for src="i" in=",a,,b,"/>)", "a;b;"},
        {R"(<for src="i" in="${LIST}"/>)", "p q;r;"},
        // A step that passes the bound ends at the last value before it.
        {R"(<for src="i" from="1" to="6" inc="2"/>)", "1;3;5;"},
        {R"(<for src="i" from="1" to="5" inc="2" inclusive="false"/>)", "1;3;"},
        {R"(<for src="i" from="2" to="2" inclusive="false"/>)", ""},
        {R"(<for src="i" in=",,"/>)", ""},
    };
    for (const auto& [xml, expected] : cases)
    {
        // A fresh context per case keeps one case's constants out of the next. N and LIST feed the
        // arithmetic and list cases: N-1 to N*2 is 1 to 4, and "p q,r" splits into two values.
        Context shared;
        shared.SetSyntaxVersion(2);
        shared.mNumericConstants["N"] = 2.0;
        shared.mStringConstants["LIST"] = "p q,r";
        EXPECT_EQ(Steps(xml, {"i"}, shared), expected) << xml;
        EXPECT_EQ(shared.mStringConstants.count("i"), 0u) << xml;
    }
}

TEST(ForLoopTest, SourcesAdvanceTogetherWithTheIndex)
{
    Context shared;
    shared.SetSyntaxVersion(2);
    // x has three values, y runs 0, 1, 2, and the index counts 1, 2, 3 beside them.
    EXPECT_EQ(
        Steps(R"(<for src="x" in="a,b,c" src2="y" from2="0" to2="2" index="n"/>)", {"x", "y", "n"}, shared),
        "a,0,1;b,1,2;c,2,3;");
    // A source without values ends the loop at once, and leaves nothing.
    EXPECT_EQ(Steps(R"(<for src="x" in="," src2="y" from2="0" to2="2"/>)", {"x"}, shared), "");
    // Here x has no value, but y had already published 0 in the same round, so an empty map shows
    // that the cleanup after the loop removed it.
    EXPECT_TRUE(shared.mStringConstants.empty());
}

TEST(ForLoopTest, NumericValuesArePublishedOnRequestOnly)
{
    Context shared;
    shared.SetSyntaxVersion(2);
    const Fragment xml(
        R"(<for src="i" from="1" to="2"/><for src="w" in="ab,cd"/><for src="f" in="0.5,1.5"/>)");
    std::vector<double> seen;
    ForEachLoopStep(xml.Node("for"), shared, true, [&] { seen.push_back(shared.mNumericConstants.at("i")); });
    EXPECT_EQ(seen, (std::vector<double>{1.0, 2.0}));
    ForEachLoopStep(xml.Node("for"), shared, false,
                    [&] { EXPECT_EQ(shared.mNumericConstants.count("i"), 0u); });
    // Words publish no numeric constant even when asked to, because IsNumericList rejects "ab".
    const XmlNode* words = xml.Node("for")->next_sibling();
    ForEachLoopStep(words, shared, true, [&] { EXPECT_EQ(shared.mNumericConstants.count("w"), 0u); });
    seen.clear();
    ForEachLoopStep(words->next_sibling(), shared, true,
                    [&] { seen.push_back(shared.mNumericConstants.at("f")); });
    EXPECT_EQ(seen, (std::vector<double>{0.5, 1.5}));
    EXPECT_TRUE(shared.mNumericConstants.empty());
    EXPECT_TRUE(shared.mStringConstants.empty());
}

TEST(ForLoopTest, MalformedLoopsAreRefused)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<for src="x" in="a,b" src2="y" from2="0" to2="2"/>)",
         "<for>: All src must have the same number of values (3 values for y conflicts with 2 for previous "
         "srcs.("},
        {R"(<for src="x" in="a" from="1"/>)",
         "<for>: src can't have both 'in' and 'from'/'to' for the same src.("},
        {R"(<for src="x" from="1"/>)", "<for>: src needs 'from' and 'to', or 'in'.("},
        {R"(<for from="1" to="2"/>)", "<for>: requires at least one src.("},
        {R"(<for src="x" from="1" to="3" inc="0"/>)", "<for>: inc of src must be 1 or more, not 0.("},
        {R"(<for src="x" from="3" to="1" src2="y" from2="1" to2="5" inc2="-1"/>)",
         "<for>: inc2 of src2 must be 1 or more, not -1.("},
        {R"(<for src="x" from="0" to="2000000000"/>)",
         "<for>: src has 2000000001 values, more than the 65536 a loop may have.("},
        {R"(<for src="x" from="0" to="3000000000"/>)",
         "<for>: attribute to too big: 3000000000 (max 2147483647)("},
        {R"(<for src="TAKEN" from="0" to="1"/>)", "String constant TAKEN already exists !("},
    };
    for (const auto& [xml, message] : cases)
    {
        Context shared;
        shared.SetSyntaxVersion(2);
        // Taken before the loop starts, so the last case fails on its first step rather than while
        // the variables are built.
        shared.mStringConstants["TAKEN"] = "t";
        // rfind(message, 0) is 0 only if the error starts with message; what follows the "(" is
        // not compared. The init capture is there because a lambda cannot capture a structured
        // binding before C++20.
        EXPECT_EQ(ErrorOf([&, &xml = xml] { Steps(xml, {}, shared); }).rfind(message, 0), 0u)
            << xml << " gives " << ErrorOf([&, &xml = xml] { Steps(xml, {}, shared); });
    }
}

} // namespace
} // namespace Brenvik::XMLUtils
