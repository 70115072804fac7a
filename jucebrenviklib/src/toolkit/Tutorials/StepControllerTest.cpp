#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "basictools/xml/XMLParse.h"
#include "basictools/xml/XMLWriter.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/Tutorials/StepController.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{
namespace
{

// One screen parsed into a document, read into a step and written back.
struct Screen
{
    explicit Screen(std::string xml) : text(std::move(xml))
    {
        ParseXmlText(document, text, false, "screen");
        node = document.first_node("screen");
    }
    std::string Saved(StepController& step)
    {
        step.WriteComponentsAndListeners(document);
        std::string printed;
        PrintNode(printed, node, kXmlPrintNoIndenting);
        return printed;
    }
    std::string text;
    XmlDocument document;
    XmlNode* node = nullptr;
};

TEST(StepControllerTest, ListsAreSplitOnRunsOfSeparatorsAndJoinedWithoutEmptyNames)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"a;;b", {"a", "b"}}, {"a;", {"a", ""}}, {"", {""}}, {";a", {"", "a"}}, {"a b", {"a b"}}};
    for (const auto& [text, names] : cases)
    {
        EXPECT_EQ(StepController::SplitList(text), names) << text;
    }
    EXPECT_EQ(StepController::JoinList({"", "a", "", "b", ""}), "a;b");
}

TEST(StepControllerTest, AScreenReadsAndSavesBackIntoTheSameElement)
{
    struct Case
    {
        std::string screen;
        std::string saved;
    };
    const std::vector<Case> cases{
        // Lists: doubled separators go, an empty attribute stays.
        {R"(<screen components="a;;b" listeners="" title="T"/>)",
         R"(<screen components="a;b" listeners="" title="T"/>)"},
        {R"(<screen components="a;"/>)", R"(<screen components="a"/>)"},
        // The older "focus": listeners with a condition, components without.
        {R"(<screen focus="x;y" cond="next" listeners="z"/>)", R"(<screen cond="next" listeners="x;y"/>)"},
        {R"(<screen focus="x"/>)", R"(<screen components="x"/>)"},
        {R"(<screen focus="x" cond="" components="c"/>)", R"(<screen cond="" components="c"/>)"},
        // The older "text" becomes a body; a new list goes before a second
        // "text", which stays.
        {R"(<screen title="T" text="Hello" text="Again" focus="a"/>)",
         R"(<screen title="T" components="a" text="Again"><body text="Hello" style="body"/></screen>)"},
        // Pictures: path, then style.
        {R"(<screen><body style="image" path="p.png"/><body text="t" style="tips"/></screen>)",
         R"(<screen><body path="p.png" style="image"/><body text="t" style="tips"/></screen>)"},
        // Two signals for one button leave the later; the file's value stays.
        {R"(<screen><signal dest="B" slot="SwitchOn" value="0"/><signal dest="B" slot="SwitchOff"/></screen>)",
         R"(<screen><signal dest="B" slot="SwitchOff" value="1"/></screen>)"},
        {R"(<screen><signal dest="B" slot="SwitchOn" value="0"/></screen>)",
         R"(<screen><signal dest="B" slot="SwitchOn" value="0"/></screen>)"},
        // What the editor does not model stays where it was.
        {R"(<screen><signal dest="A" slot="LoadTutoHelp" value="7"/><body style="bold" text="b"/><note/></screen>)",
         R"(<screen><signal dest="A" slot="LoadTutoHelp" value="7"/><body style="bold" text="b"/><note/></screen>)"},
        // Zones: an unfound parent stays; an offset without a parent goes.
        {R"(<screen><zone x="1" y="2" w="3" h="4" parent="Gone" offset-y="-5"/><zone x="1" y="2" w="3" h="4" offset-y="9"/></screen>)",
         R"(<screen><zone x="1" y="2" w="3" h="4" id="" parent="Gone" offset-y="-5"/><zone x="1" y="2" w="3" h="4" id=""/></screen>)"},
    };
    Brenvik::testing::LogCapture log{{"gui"}};
    for (const Case& c : cases)
    {
        Screen screen(c.screen);
        StepController step(0, screen.node, nullptr);
        EXPECT_EQ(screen.Saved(step), c.saved) << c.screen;
    }
    EXPECT_EQ(log.Matching("[StepController::StepController] Style not found : bold").size(), 1u);
    EXPECT_EQ(log.Matching("[StepController::StepController] slot not found : LoadTutoHelp").size(), 1u);
}

TEST(StepControllerTest, ZonesAreShownAtTheOverlayScaleAndSavedInFileCoordinates)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::RenderContext context;
    context.uiScale = 1.5f;
    TutoZoneSelection selection("Zones");
    selection.SetRenderContext(&context);
    Screen screen(R"(<screen><zone x="10" y="20" w="30" h="5" id="2"/></screen>)");
    StepController step(3, screen.node, &selection);
    ASSERT_EQ(step.mZones.size(), 1u);
    EXPECT_EQ(step.mZones[0].displayRect, juce::Rectangle<int>(15, 30, 45, 8));
    EXPECT_EQ(screen.Saved(step), R"(<screen><zone x="10" y="20" w="30" h="5" id="2"/></screen>)");

    // A zone moved on screen saves where it was moved to.
    step.mZones[0].displayRect = {30, 60, 45, 8};
    EXPECT_EQ(screen.Saved(step), R"(<screen><zone x="20" y="40" w="30" h="5" id="2"/></screen>)");
    // Once the overlay is gone, its last scale still converts.
    step.ForgetZoneSelection();
    selection.SetRenderContext(nullptr);
    EXPECT_EQ(screen.Saved(step), R"(<screen><zone x="20" y="40" w="30" h="5" id="2"/></screen>)");
    EXPECT_EQ(StepController::DisplayRectAt(step.mZones[0], 1.0f), juce::Rectangle<int>(10, 20, 30, 5));
}

TEST(StepControllerTest, AnUnreadableZoneFailsTheWholeStepAndLeavesItsScreenAlone)
{
    for (const std::string bad : {"abc", "", "99999999999"})
    {
        Screen screen(R"(<screen text="Keep"><zone x=")" + bad + R"(" y="1" w="1" h="1"/></screen>)");
        EXPECT_ANY_THROW(StepController(0, screen.node, nullptr)) << bad;
        EXPECT_NE(screen.node->first_attribute("text"), nullptr) << bad;
    }
    // Leading blanks and trailing characters read as the number.
    Screen screen(R"(<screen><zone x=" 12px" y="+3" w="-4" h="5"/></screen>)");
    StepController step(0, screen.node, nullptr);
    ASSERT_EQ(step.mZones.size(), 1u);
    EXPECT_EQ(step.mZones[0].x, 12);
    EXPECT_EQ(step.mZones[0].y, 3);
    EXPECT_EQ(step.mZones[0].w, -4);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
