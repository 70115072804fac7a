/*
 * Builds about panels from small XML views and checks their texts, their closing rules and how the
 * UI builder opens them. The Panel helper writes the usual view, and the fixture's Build, Find and
 * Click load it, look components up and send clicks. Build returns an empty string on success, so
 * the tests assert on that before they use a component. Later checks often rely on the visibility
 * left by earlier ones, so the order of steps within a test matters.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/AboutPanel.h"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// The text children sit inside the content label, one level below the panel, so the tests that use
// this view also cover the search through deeper descendants.
class AboutPanelTest : public testing::DialogViewTest
{
protected:
    // A panel named name whose content holds the four text children; extra
    // goes on the version child.
    static std::string Panel(const std::string& name, const std::string& attributes = "",
                             const std::string& versionAttributes = "")
    {
        return "<aboutpanel title=\"" + name + "\" x=\"100\" y=\"50\" w=\"300\" h=\"200\" " + attributes +
               R"(><label title="AboutPanel_Content" x="0" y="0" w="300" h="200" bg-color="FF202020">
                    <label title=")" +
               name + R"(_Name" x="10" y="10" w="280" h="30" text-color="FFFFFFFF"/>
                    <label title=")" +
               name + R"(_Version" x="10" y="50" w="280" h="30" text-color="FFFFFFFF" )" + versionAttributes +
               R"(/>
                    <label title=")" +
               name + R"(_BuildArch" x="10" y="90" w="280" h="30" text-color="FFFFFFFF"/>
                    <label title=")" +
               name + R"(_BuildTime" x="10" y="130" w="280" h="30" text-color="FFFFFFFF"/>
                  </label></aboutpanel>)";
    }
    std::string TextOf(const std::string& name) { return Find(name)->GetText(); }
};

TEST_F(AboutPanelTest, ChildrenNamedAfterThePanelShowTheProductAndBuild)
{
    // Two names show that the text children follow the panel's title, while the content child
    // keeps its fixed one.
    for (const std::string& name : std::vector<std::string>{"AboutPanel", "Other"})
    {
        ASSERT_EQ(Build(Panel(name)), "") << name;
        ASSERT_NE(Find<AboutPanel>(name), nullptr);
        // The literals here and in the build time pattern must change together with the product
        // constants: 6366 is the last field of this version.
        EXPECT_EQ(TextOf(name + "_Version"), "1.7.4.6366");
        EXPECT_EQ(TextOf(name + "_Name"), "Morv V");
        // Holds when the tests run untranslated; a translated run reports "(Rosetta2)".
        EXPECT_EQ(TextOf(name + "_BuildArch"), "(x64)");
        const std::string time = TextOf(name + "_BuildTime");
        // The compiler pads a day below 10 with a space, as in "Jan  1 2000", so the first day
        // character may be a space or a digit.
        EXPECT_TRUE(std::regex_match(time, std::regex(R"(^\w{3} [ \d]\d \d{4}-\d\d:\d\d:\d\d_6366$)")))
            << time;
        // Built hidden: it waits to be opened.
        EXPECT_FALSE(Find(name)->isVisible());
    }
    Find<AboutPanel>("Other")->OpenComponent();
    // The build time changes with every build: the picture shows a fixed one.
    Find("Other_BuildTime")->SetText("Jan  1 2000-00:00:00_6366");
    SnapshotRoot("open");

    // A text given in the view wins.
    ASSERT_EQ(Build(Panel("AboutPanel", "", R"(text="Preview")")), "");
    // The preset text blocks the version alone; the name child has no text and is still filled.
    EXPECT_EQ(TextOf("AboutPanel_Version"), "Preview");
    EXPECT_EQ(TextOf("AboutPanel_Name"), "Morv V");
}

TEST_F(AboutPanelTest, AnyHeardClickClosesItWhateverCloseOnClickSays)
{
    // Switching the attribute off shows that closing comes from the panel's own click handler and
    // does not depend on that flag.
    ASSERT_EQ(Build(Panel("AboutPanel", R"(close-on-click="0")")), "");
    auto* panel = Find<AboutPanel>("AboutPanel");
    ASSERT_NE(panel->GetContent(), nullptr);
    // The name label must stay last: its click leaves the panel open, which gives the Escape check
    // below something to close.
    for (SmartComponent* clicked :
         {panel->GetContent(), &panel->GetTransparentPanel(), Find("AboutPanel_Name")})
    {
        // The clicks before the name label close the panel, so each round opens it again first.
        panel->OpenComponent();
        ASSERT_TRUE(panel->isVisible());
        Click(*clicked);
        // The name label is not listened to: its click stays with it.
        EXPECT_EQ(panel->isVisible(), clicked == Find("AboutPanel_Name")) << clicked->getName();
    }
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(panel->isVisible());
    // Opened again any number of times.
    panel->OpenComponent();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(AboutPanelTest, ContentMustBeADirectChildScrollableContentMayBeDeeper)
{
    // The group label puts both content children one level too deep for a direct lookup. The
    // scrollable one is still found because its lookup goes through descendants.
    ASSERT_EQ(Build(R"(<aboutpanel title="AboutPanel" x="0" y="0" w="200" h="100">
                         <label title="group" x="0" y="0" w="200" h="100">
                           <label title="AboutPanel_Content" x="0" y="0" w="200" h="50"/>
                           <label title="AboutPanel_ScrollableContent" x="0" y="50" w="200" h="50"/>
                         </label></aboutpanel>)"),
              "");
    auto* panel = Find<AboutPanel>("AboutPanel");
    EXPECT_EQ(panel->GetContent(), nullptr);
    EXPECT_EQ(panel->GetScrollableContent(), Find("AboutPanel_ScrollableContent"));
    panel->OpenComponent();
    // This click must come first: it leaves the panel open, so the next click can be seen to close
    // it.
    Click(*Find("AboutPanel_Content"));
    EXPECT_TRUE(panel->isVisible());
    Click(*Find("AboutPanel_ScrollableContent"));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AboutPanelTest, TheBuilderOpensTheAboutPanelOnlyWhenThatNameIsOne)
{
    // A panel is built hidden, so being visible afterwards proves that the builder opened it.
    ASSERT_EQ(Build(Panel("AboutPanel")), "");
    builder->OpenAboutBox();
    EXPECT_TRUE(Find("AboutPanel")->isVisible());

    // Another kind under that name stays as it is, and the log says why.
    for (const std::string& view :
         {std::string(R"(<label title="AboutPanel" x="0" y="0" w="10" h="10" hide="1"/>)"),
          std::string(R"(<label title="Other" x="0" y="0" w="10" h="10"/>)")})
    {
        // The first view has a hidden label under the wanted name, the second has no component of
        // that name. Both must give the same error.
        ASSERT_EQ(Build(view), "");
        ::Brenvik::testing::LogCapture log({"gui"}, kLogError);
        // The capture starts after the build and is new for each view, so the count of one belongs
        // to this call.
        builder->OpenAboutBox();
        EXPECT_EQ(log.Matching("[OpenAboutBox] No component called AboutPanel").size(), 1u) << view;
        // Find gives null for the second view, so visibility is checked for the hidden label of
        // the first.
        if (SmartComponent* label = Find("AboutPanel"))
            EXPECT_FALSE(label->isVisible());
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
