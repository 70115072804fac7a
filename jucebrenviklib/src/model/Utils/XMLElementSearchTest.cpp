/*
 * Runs the title search over small view files written to a temporary folder. The fixture keeps one
 * holder and one constants context for all searches of a test, so a found node is valid only until
 * the next search loads another document. Tests therefore read the id before they search again.
 */
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/xml/XMLReader.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLElementSearch.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::XMLUtils
{
namespace
{

using Context = JuceBrenvikLib::ConstantsContext;
using JuceBrenvikLib::XmlFixtures::ErrorOf;

// View files in a folder, searched as the widget editor does.
class ElementSearchTest : public ::testing::Test
{
protected:
    void WriteView(const std::string& name, const std::string& components)
    {
        folder.Write(name, "<rootnode><components>" + components + "</components></rootnode>");
    }
    // Starts in the file itself and follows its includes, always in the "components" section.
    ResolvedNode Search(const std::string& title, const std::string& file = "main_gui.xml")
    {
        return ResolveNodeTree(folder.Path() + "/", file, title, "components", holder, shared, false, true);
    }
    // Gives empty text when nothing was found or the element has no id.
    static std::string Id(const ResolvedNode& found)
    {
        const XmlAttribute* id = found.node != nullptr ? found.node->first_attribute("id") : nullptr;
        return id != nullptr ? std::string(ValueOf(id)) : "";
    }

    Brenvik::testing::TempFolder folder;
    // Owns the document that the found nodes point into.
    std::unique_ptr<XMLReader> holder;
    Context shared;
};

TEST_F(ElementSearchTest, AComponentBuiltInALoopIsFoundWithItsLoopValues)
{
    // Version 1 replaces bare names, so the N in "knobN" is substituted without brackets.
    shared.SetSyntaxVersion(1);
    WriteView("main_gui.xml", R"(<label title="head" id="h"/>
        <for src="N" from="1" to="4"><knob title="knobN" id="k"/></for>)");
    // The literal title "knobN" doesn't match, then the steps give knob1, knob2 and knob3, where
    // the search stops.
    const ResolvedNode found = Search("knob3");
    EXPECT_EQ(Id(found), "k");
    EXPECT_EQ(found.file, "main_gui.xml");
    EXPECT_EQ(found.loopValues, (std::map<std::string, std::string>{{"N", "3"}}));
    // Stopping at the third of four steps still removes the loop variable from both tables.
    EXPECT_EQ(shared.mStringConstants.count("N"), 0u);
    EXPECT_EQ(shared.mNumericConstants.count("N"), 0u);
    // The loop ends at knob4, so all steps run without a match.
    EXPECT_EQ(Search("knob5").node, nullptr);
    EXPECT_EQ(shared.mStringConstants.count("N"), 0u);

    // With bracket references the direct search meets the undefined
    // constant first.
    shared.SetSyntaxVersion(2);
    WriteView("main_gui.xml", R"(<for src="N" from="1" to="4"><knob title="knob${N}"/></for>)");
    EXPECT_NE(ErrorOf([&] { Search("knob3"); }), "");
}

TEST_F(ElementSearchTest, DirectMatchesCutTheTitleAtAColon)
{
    WriteView("main_gui.xml", R"(<group title="g"><knob title="knob:detail" id="d"/></group>)");
    const ResolvedNode found = Search("knob");
    EXPECT_EQ(Id(found), "d");
    EXPECT_EQ(found.file, "main_gui.xml");
    EXPECT_TRUE(found.loopValues.empty());
    // Titles are cut before the comparison, so a search text with a colon can't match.
    EXPECT_EQ(Search("knob:detail").node, nullptr);
}

TEST_F(ElementSearchTest, IncludedFilesAreSearchedThenTheFilesTheyInclude)
{
    // The first component has no filename and is passed over without an error.
    WriteView("main_gui.xml", R"(<xmlfile_component/><xmlfile_component filename="a.xml"/>)");
    WriteView("a.xml", R"(<label title="inA" id="a"/><xmlfile_component filename="b.xml"/>)");
    WriteView("b.xml", R"(<label title="inB" id="b"/>)");
    ResolvedNode found = Search("inA");
    EXPECT_EQ(Id(found), "a");
    EXPECT_EQ(found.file, "a.xml");
    // Neither main_gui.xml nor a.xml holds the title itself, so the second pass goes through a.xml
    // to its include b.xml.
    found = Search("inB");
    EXPECT_EQ(Id(found), "b");
    EXPECT_EQ(found.file, "b.xml");
    EXPECT_EQ(Search("nowhere").node, nullptr);
}

TEST_F(ElementSearchTest, UnreadableFilesGiveNothingAndSelfInclusionEnds)
{
    EXPECT_EQ(Search("x", "missing.xml").node, nullptr);
    // A file that parses but has no "rootnode" gives an empty result, just as a missing file does.
    folder.Write("bare.xml", "<other><label title=\"x\"/></other>");
    EXPECT_EQ(Search("x", "bare.xml").node, nullptr);

    // The title is in neither file, so the search follows main_gui.xml to loop.xml and back to
    // main_gui.xml, which is still open, and throws.
    WriteView("main_gui.xml", R"(<xmlfile_component filename="loop.xml"/>)");
    WriteView("loop.xml", R"(<xmlfile_component filename="main_gui.xml"/>)");
    EXPECT_NE(ErrorOf([&] { Search("x"); }).find("View files include each other"), std::string::npos);
}

TEST(ElementSearchNodesTest, NodesByNameAreInDocumentOrderIncludingTheStart)
{
    const JuceBrenvikLib::XmlFixtures::Fragment xml(
        R"(<for id="1"><a><for id="2"/></a><for id="3"><for id="4"/></for></for>)");
    std::string ids;
    for (const XmlNode* node : FindNodesByName(xml.Node(), "for"))
        ids += ValueOf(node->first_attribute("id"));
    // The start element comes first, 2 is found inside another element, and 4 inside the matching
    // 3.
    EXPECT_EQ(ids, "1234");
    EXPECT_TRUE(FindNodesByName(nullptr, "for").empty());
}

} // namespace
} // namespace Brenvik::XMLUtils
