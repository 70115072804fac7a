/*
 * Builds a tabbed group over labels from XML and checks which labels are visible as the tab and
 * sync parameters change. BuildGroup creates the view, Shown reads the visibility back as digits,
 * and error cases search the text that building returns.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/EnvelopeTabbedGroup.h"

#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Tab (three values) and Sync over panels t0, t1, t2 (free) and t3 (synced).
class EnvelopeTabbedGroupTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    EnvelopeTabbedGroupTest()
    {
        // The tab starts at index 2 and Sync lies above one half, so a synced group loads with t3
        // showing.
        model.parameters[60] = {"Tab", 1.0f, {"0", "1", "2"}, {}};
        model.parameters[61] = {"Sync", 0.7f, {}, {}};
    }
    std::string BuildGroup(const std::string& attributes, int panels = 4)
    {
        std::string components;
        std::string envelopes;
        // Five labels are built whatever the count, but only the first "panels" of them join the
        // group; the others keep the visibility they were built with.
        for (int i = 0; i < 5; ++i)
        {
            const std::string name = "t" + std::to_string(i);
            components += "<label title=\"" + name + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
            if (i < panels)
                envelopes += "<envelope component=\"" + name + "\"/>";
        }
        return Build(components,
                     "<env_tabbed_group title=\"g\" " + attributes + ">" + envelopes + "</env_tabbed_group>");
    }
    std::string Shown()
    {
        std::string shown;
        for (const char* name : {"t0", "t1", "t2", "t3"})
            shown += Widget(name).isVisible() ? '1' : '0';
        return shown;
    }
};

TEST_F(EnvelopeTabbedGroupTest, SyncedModeChoosesTheVariantOfTheThirdTab)
{
    // Five envelopes are declared and four are kept, so t4 is a label that the group never hides.
    ASSERT_EQ(BuildGroup(R"(param="Tab"><multiple_params param="Sync"/)", 5), "");
    EXPECT_EQ(Shown(), "0001");
    EXPECT_EQ(Get<EnvelopeTabbedGroup>("g").GetCurrentPanel(), 3);
    model.Set(61, 0.2f);
    EXPECT_EQ(Shown(), "0010");
    model.Set(60, 0.0f);
    EXPECT_EQ(Shown(), "1000");
    // The switch flips while tab 0 is current: the flag changes but no panel does.
    model.Set(61, 0.9f);
    EXPECT_EQ(Shown(), "1000") << "only tab 2 has variants";
    EXPECT_TRUE(Widget("t4").isVisible()) << "a fifth envelope is ignored";
}

TEST_F(EnvelopeTabbedGroupTest, WithoutSyncOneParameterPicksOfThreePanels)
{
    // With three envelopes the group controls t0 to t2. Tab index 2 shows t2, and t3 stays visible
    // as built, hence "0011".
    ASSERT_EQ(BuildGroup(R"(param="Tab" synced-param="false")", 3), "");
    EXPECT_EQ(Shown(), "0011") << "t3 is none of the group's";
    model.Set(60, 0.0f);
    EXPECT_EQ(Shown(), "1001");

    // synced-param is absent and defaults to true, so two parameters are expected and one is
    // found.
    EXPECT_NE(BuildGroup(R"(param="Tab")")
                  .find("[Envelope tabbed group] Wrong number of parameters, expected : 2, "
                        "actual : 1"),
              std::string::npos);
    EXPECT_NE(BuildGroup(R"(param="Tab" synced-param="maybe")").find("synced-param"), std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
