/*
 * Writes small tutorial files into a temporary folder, reads them back through FindTutorialFiles
 * and GetTutosAndParams, and checks the tutorials, the other outputs and the log lines of category
 * "gui". The tests call Write, or the folder itself where the usual root element would be in the
 * way, then Read once, and look at its result together with the fixture members it filled.
 * googletest makes a new fixture for each test, so files, outputs and captured log lines do not
 * leak from one to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialReader.h"

namespace Brenvik::JuceBrenvikLib::TutorialModel
{
namespace
{

// A tutorials folder, a presets root beside it and a build context that
// knows the parameters Mode (1) and Cutoff (2).
class TutorialFolder : public ::testing::Test
{
protected:
    TutorialFolder()
    {
        // Answers like a parameter lookup: a known name gives its id, an unknown one 0xFFFFFFFF.
        // The step test relies on that for its param "Unknown", which must leave no trace in the
        // result.
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&) -> uint32_t
        {
            static const std::map<std::string, uint32_t> ids{{"Mode", 1}, {"Cutoff", 2}};
            const auto found = ids.find(name);
            return found == ids.end() ? 0xFFFFFFFFu : found->second;
        };
    }

    // The body goes in unchecked, so it may be empty or broken XML, as the "malformed" case needs.
    // A file without the rootnode element has to be written through folder directly.
    void Write(const std::string& relative, const std::string& body)
    {
        folder.Write("tutorials/" + relative, "<rootnode>" + body + "</rootnode>");
    }

    std::vector<Tutorial> Read()
    {
        // The order matters: the list found here is what GetTutosAndParams sorts and reads, and
        // its outputs land in the fixture's members.
        std::vector<TutorialFile> files = FindTutorialFiles(folder / "tutorials");
        std::vector<Tutorial> tutorials;
        GetTutosAndParams(files, tutorials, hasCategories, params, newsName, shared, folder / "presets/");
        return tutorials;
    }

    static std::vector<std::string> Names(const std::vector<Tutorial>& tutorials)
    {
        // Keeps the order of the tutorials, so comparing with an expected list checks the sorting
        // too.
        std::vector<std::string> names;
        for (const Tutorial& tutorial : tutorials)
            names.push_back(tutorial.name + "@" + tutorial.category);
        return names;
    }

    Brenvik::testing::TempFolder folder;
    DeclarativeUI::SShared shared;
    // Starts as true so that a later EXPECT_FALSE holds only if the reader wrote the value itself.
    bool hasCategories = true;
    std::vector<uint32_t> params;
    std::string newsName;
    Brenvik::testing::LogCapture log{{"gui"}};
};

constexpr const char* kScreen = R"(<screen cond="next" title="T"/>)";

TEST_F(TutorialFolder, FilesAreListedRecursivelySortedByNameThenPathAndOnlyLowerCaseXml)
{
    Write("B.xml", kScreen);
    Write("a.xml", kScreen);
    Write("sub/a.xml", kScreen);
    Write("notes.XML", kScreen);
    const std::vector<Tutorial> tutorials = Read();
    ASSERT_EQ(tutorials.size(), 3u);
    // Names compare by character code, so "B" (0x42) comes before "a" (0x61). The two files named
    // a.xml tie, and their paths decide: "a.xml" is before "sub/a.xml". The fourth file,
    // notes.XML, is missing because its ending differs in case.
    EXPECT_EQ(tutorials[0].name, "B");
    EXPECT_EQ(tutorials[1].path, folder / "tutorials/a.xml");
    EXPECT_EQ(tutorials[2].path, folder / "tutorials/sub/a.xml");
    EXPECT_FALSE(hasCategories);

    EXPECT_TRUE(FindTutorialFiles(folder / "tutorials/B.xml").empty());
    EXPECT_TRUE(FindTutorialFiles(folder / "missing").empty());
    EXPECT_TRUE(FindTutorialFiles("").empty());
}

TEST_F(TutorialFolder, CategoriesCarryToLaterFilesAndTheFirstOnesTakeMainPanel)
{
    // The digits in the names fix the reading order, and with it which category each file
    // inherits: 1 comes before any category, 3 inherits Synth from 2, 5 inherits Fx from the
    // rejected 4, and 7 still has Fx because 6 threw.
    Write("1.xml", kScreen);
    Write("2.xml", std::string(R"(<category title="Synth"/>)") + kScreen);
    Write("3.xml", kScreen);
    // Read to its end though invalid: its category still carries.
    Write("4.xml", R"(<category title="Fx"/><screen cond="next" preset="missing.preset"/>)");
    Write("5.xml", kScreen);
    // Stops on an exception: its category does not carry.
    Write(
        "6.xml",
        R"(<category title="Lost"/><screen cond="next"><zone x="1" y="1" w="1" h="1" parent="p" offset-y="abc"/></screen>)");
    Write("7.xml", kScreen);
    EXPECT_EQ(Names(Read()),
              (std::vector<std::string>{"1@Main Panel", "2@Synth", "3@Synth", "5@Fx", "7@Fx"}));
    EXPECT_TRUE(hasCategories);
    EXPECT_EQ(log.Matching("[GetTutosAndParams] Tutorials - Preset not found  : missing.preset 4").size(),
              1u);
    EXPECT_EQ(log.Matching("[GetTutosAndParams] Tutorials - Error parsing the XML document 6\n").size(), 1u);
}

TEST_F(TutorialFolder, AStepHoldsItsSetValuesSignalsTextsZonesAndTooltips)
{
    // The preset has to exist below the presets root, or the whole file would be rejected as file
    // 4 is in the category test.
    folder.Write("presets/Tutorials/Intro.preset", "x");
    // In this raw string the tooltip's "one\ntwo" holds a backslash and an n. The check further
    // down compares with a real line break, so the reader must convert it.
    Write("Intro.xml", R"(
      <set>
        <multiple_params param="Cutoff" title="SetToMapped:0.5"/>
        <if constant="1"><multiple_params param="Mode" title="SetToNormalized:0.25"/></if>
        <multiple_params param="Mode" title="0.5"/>
        <multiple_params param="Unknown" title="SetToMapped:1"/>
        <signal dest="Osc" slot="Show" value="1|2"/>
      </set>
      <screen cond="next" title="Welcome" text="Old text" components="A;B" preset="Tutorials/Intro.preset"
              is-news-tuto="true">
        <body style="header" text="Head"/>
        <body style="image" path="pic.png"/>
        <body style="body" text="Hidden" hide="1"/>
        <body style="body" text="Kept" hide="-1"/>
        <body text="No style"/>
        <signal dest="Env" slot="Open"/>
        <zone x="10" y="20" w="30" h="5" id="z1"/>
        <zone x="1" y="1" w="1" h="1" hide="-1"/>
        <zone x="12abc" y="-3" w="x" h="4" parent="Panel" offset-y=" 7px"/>
        <tooltip id="z1" text="one\ntwo"/>
        <tooltip id="z1" text="placed" x="5" y="6" w="70"/>
        <tooltip id="z2" text="no w" x="5" y="6"/>
      </screen>)");
    const std::vector<Tutorial> tutorials = Read();
    ASSERT_EQ(tutorials.size(), 1u);
    ASSERT_EQ(tutorials[0].steps.size(), 1u);
    const Step& step = tutorials[0].steps[0];
    EXPECT_EQ(step.preset, "Tutorials/Intro.preset");
    ASSERT_EQ(step.paramSets.size(), 2u);
    EXPECT_EQ(step.paramSets[0].paramId, 2u);
    EXPECT_FLOAT_EQ(step.paramSets[0].value, 0.5f);
    EXPECT_TRUE(step.paramSets[0].mapped);
    EXPECT_EQ(step.paramSets[1].paramId, 1u);
    EXPECT_FLOAT_EQ(step.paramSets[1].value, 0.25f);
    EXPECT_FALSE(step.paramSets[1].mapped);
    // The parameter list is longer than paramSets: the third entry comes from title="0.5", which
    // has no SetTo prefix and so sets nothing, yet its parameter is still reported. The unknown
    // parameter appears in neither.
    EXPECT_EQ(params, (std::vector<uint32_t>{2, 1, 1}));
    // The signal of the "set" element comes before the one of the "screen" element, and a missing
    // value attribute reads as an empty text.
    ASSERT_EQ(step.signalCalls.size(), 2u);
    EXPECT_EQ(step.signalCalls[0].value, "1|2");
    EXPECT_EQ(step.signalCalls[1].dest + "." + step.signalCalls[1].slot + "=" + step.signalCalls[1].value,
              "Env.Open=");
    EXPECT_EQ(newsName, "Intro");

    const Action& action = step.action;
    EXPECT_EQ(action.title, "Welcome");
    EXPECT_EQ(action.condition, Next);
    EXPECT_EQ(action.components, "A;B");
    std::vector<std::string> texts;
    for (const TextBlock& block : action.texts)
        texts.push_back(std::to_string(block.style) + ":" + block.text);
    // The number is the block's style. The screen's own title and text come first, then the body
    // elements in file order. A body with hide="1" or without a style is left out, one with
    // hide="-1" stays, and an image keeps its path as its text.
    EXPECT_EQ(texts, (std::vector<std::string>{"0:Welcome", "2:Old text", "1:Head", "8:pic.png", "2:Kept"}));

    // Three zones are written and two remain: for a zone, unlike for a body, hide="-1" is enough
    // to leave it out.
    ASSERT_EQ(action.zones.size(), 2u);
    EXPECT_EQ(action.zones[0].id, "z1");
    EXPECT_EQ(
        juce::Rectangle<int>(action.zones[0].x, action.zones[0].y, action.zones[0].w, action.zones[0].h),
        juce::Rectangle<int>(10, 20, 30, 5));
    // Numbers are read from their leading digits: "12abc" gives 12, " 7px" gives 7 and "x" gives
    // 0. An offset-y without any digit, as in file 6 of the category test, throws instead.
    EXPECT_EQ(action.zones[1].x, 12);
    EXPECT_EQ(action.zones[1].y, -3);
    EXPECT_EQ(action.zones[1].w, 0);
    EXPECT_EQ(action.zones[1].parent, "Panel");
    EXPECT_EQ(action.zones[1].offsetY, 7);
    EXPECT_TRUE(action.zones[1].displayRect.isEmpty());

    const std::vector<TooltipInfo>& first = action.tooltips.at("z1");
    // Two tooltips may share the id z1 because just one of them lacks coordinates. A tooltip
    // counts as placed when x, y and w are all given, and its height is then 1 by default. The one
    // of z2 has no w and stays attached.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text, "one\ntwo");
    EXPECT_TRUE(first[0].attached);
    EXPECT_EQ(first[0].h, 0);
    EXPECT_FALSE(first[1].attached);
    EXPECT_EQ(juce::Rectangle<int>(first[1].x, first[1].y, first[1].w, first[1].h),
              juce::Rectangle<int>(5, 6, 70, 1));
    EXPECT_TRUE(action.tooltips.at("z2").at(0).attached);
}

// Each file's fault and the message it logs; the good file always stays.
TEST_F(TutorialFolder, AFaultyFileIsLoggedAndLeftOutWhileTheOthersLoad)
{
    struct Case
    {
        const char* name;
        const char* body;
        const char* message;
    };
    // The message is a part of the logged line, spelled exactly as logged, missing spaces
    // included. Where a step has no title, as in "nocond", the file's name takes its place. The
    // "escape" case points at a file that is there but lies outside the presets root.
    const std::vector<Case> cases{
        {"cond", R"(<screen cond="foo"/>)", "Tutorials - The specified condition is unknownfoo cond"},
        {"nocond", R"(<screen/>)",
         "Tutorials - No condition has been specified to go to the next step : nocond nocond"},
        {"emptycond", R"(<screen cond="" title="S"/>)",
         "Tutorials - No condition has been specified to go to the next step : S emptycond"},
        {"setcat", R"(<set/><category title="C"/><screen cond="next"/>)",
         "Tutorials - The node 'Set' isn't followed by a node 'Screen'setcat"},
        {"style", R"(<screen cond="next"><body style="huge" text="x"/></screen>)",
         "Tutorials - Style doesn't exists  : huge style"},
        {"zone", R"(<screen cond="next" title="S"><zone x="1" y="1" w="1"/></screen>)",
         "Tutorials - A zone is missing a mandatory argument for step S zone"},
        {"tooltip", R"(<screen cond="next" title="S"><tooltip id="a"/></screen>)",
         "Tutorials - A tooltip is missing a mandatory argument for step S tooltip"},
        {"twice",
         R"(<screen cond="next" title="S"><tooltip id="a" text="1"/><tooltip id="a" text="2"/></screen>)",
         "Tutorials - This tooltip already has empty coords S twice"},
        {"escape", R"(<screen cond="next" preset="../tutorials/good.xml"/>)",
         "Tutorials - Preset not found  : ../tutorials/good.xml escape"},
        {"malformed", R"(<screen cond="next">)", "Tutorials - Error parsing the XML document malformed\n"},
        {"signal", R"(<screen cond="next"><signal slot="x"/></screen>)",
         "set: Attribute (dest) required not defined"},
        {"nparam", R"(<set><multiple_params title="a:1"/></set><screen cond="next"/>)",
         "No parameter attribute for node"},
        {"ntitle", R"(<set><multiple_params param="Cutoff"/></set><screen cond="next"/>)",
         "title: Attribute (title) required not defined"},
        {"array", R"(<set><array/></set><screen cond="next"/>)", "nodes are not supported in this context"},
        {"bool", R"(<screen cond="next" is-news-tuto="yes"/>)",
         "Invalid argument for attribute is-news-tuto"},
        // Texts become toolkit strings: bytes that are not UTF-8, and a
        // reference to a character that has none.
        {"bytes", "<screen cond=\"next\"><body text=\"Cut\xF0\xE6\xFF\"/></screen>",
         "Tutorials - A tutorial file whose name or text is not UTF-8 is left out"},
        {"surrogate", R"(<screen cond="next" title="&#xD800;"/>)",
         "Tutorials - A tutorial file whose name or text is not UTF-8 is left out"},
    };
    // "good" sorts between the faulty files, so reading must go on after a fault for it to load at
    // all. It keeps the category Main Panel because the one case with a category, "setcat", sorts
    // after it.
    Write("good.xml", kScreen);
    for (const Case& c : cases)
        Write(std::string(c.name) + ".xml", c.body);
    EXPECT_EQ(Names(Read()), (std::vector<std::string>{"good@Main Panel"}));
    for (const Case& c : cases)
    {
        // Two cases share the UTF-8 message, so each of them expects two matches and the others
        // one. The string_view makes this a comparison of texts, not of pointers.
        const auto same =
            std::count_if(cases.begin(), cases.end(),
                          [&c](const Case& other) { return std::string_view(other.message) == c.message; });
        EXPECT_EQ(log.Matching(c.message).size(), static_cast<size_t>(same)) << c.name;
    }
    // Exactly one prefixed line per faulty file: a file that logged a second fault would break
    // this count.
    EXPECT_EQ(log.Matching("[GetTutosAndParams] ").size(), cases.size());
}

TEST_F(TutorialFolder, StepBookkeepingFollowsTheChildrenOfTheFile)
{
    Write("empty.xml", "");
    // The skipped "set" neither adds its signal to the next step nor makes a step of its own, so
    // two steps remain.
    Write("skip.xml", std::string(kScreen) + R"(<set skip="1"><signal dest="a" slot="b"/></set>)" + kScreen);
    Write("trailing.xml", std::string(kScreen) + R"(<set><signal dest="a" slot="b"/></set>)");
    Write("other.xml", std::string(kScreen) + "<note/>");
    // A file without content and one with another root element give no tutorial, and the last
    // check shows that neither is logged as a fault.
    folder.Write("tutorials/blank.xml", "");
    folder.Write("tutorials/noroot.xml", "<other/>");
    const std::vector<Tutorial> tutorials = Read();
    ASSERT_EQ(Names(tutorials), (std::vector<std::string>{"empty@Main Panel", "other@Main Panel",
                                                          "skip@Main Panel", "trailing@Main Panel"}));
    std::map<std::string, const Tutorial*> byName;
    // The pointers stay valid because tutorials is not changed after this.
    for (const Tutorial& tutorial : tutorials)
        byName[tutorial.name] = &tutorial;
    EXPECT_EQ(byName.count("noroot"), 0u);
    EXPECT_TRUE(byName.at("empty")->steps.empty());
    EXPECT_EQ(byName.at("skip")->steps.size(), 2u);
    EXPECT_TRUE(byName.at("skip")->steps[1].signalCalls.empty());
    // A "set" with no "screen" after it still becomes a step, with its signal but with
    // NoCondition. An unknown element such as "note" adds a step as well.
    ASSERT_EQ(byName.at("trailing")->steps.size(), 2u);
    EXPECT_EQ(byName.at("trailing")->steps[1].signalCalls.size(), 1u);
    EXPECT_EQ(byName.at("trailing")->steps[1].action.condition, NoCondition);
    EXPECT_EQ(byName.at("other")->steps.size(), 2u);
    EXPECT_TRUE(log.Matching("[GetTutosAndParams] ").empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::TutorialModel
