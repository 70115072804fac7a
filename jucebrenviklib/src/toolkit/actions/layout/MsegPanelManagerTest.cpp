/*
 * Builds a small layout with a panel manager and checks which widgets are visible as the envelope
 * parameter moves, then checks the texts of refused declarations. Both tests go through
 * BuildManager, which varies the children of the manager and keeps the widgets and parameters the
 * same.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/MsegPanelManager.h"

#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class MsegPanelManagerTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    MsegPanelManagerTest()
    {
        // Sel at 1.0 stands on its second choice, so Mseg1 is the parameter that decides, and it
        // starts at 0.
        model.parameters[50] = {"Sel", 1.0f, {"None", "Mseg 1"}, {}};
        model.parameters[51] = {"Mseg1", 0.0f, {}, {}};
    }
    // Returns the error text of the build, which is empty when the layout was accepted.
    std::string BuildManager(const std::string& children)
    {
        return Build(
            R"(<label title="free" x="0" y="0" w="10" h="10"/><label title="curve" x="0" y="0" w="10" h="10"/>
                        <label title="presets" x="0" y="0" w="10" h="10"/>)",
            R"(<msegpanelmanager title="m" nb-envs="1" param="Sel"><multiple_params param="Mseg1"/>)" +
                children + "</msegpanelmanager>");
    }
};

TEST_F(MsegPanelManagerTest, PanelsFollowWhetherTheSelectedParameterIsAboveZero)
{
    // The lone preset is declared between the panels but takes index 0 of its own list, so it must
    // follow free and not curve.
    ASSERT_EQ(BuildManager(R"(<panel name="free"/><presets name="presets"/><panel name="curve"/>)"), "");
    EXPECT_TRUE(Widget("free").isVisible());
    EXPECT_TRUE(Widget("presets").isVisible());
    EXPECT_FALSE(Widget("curve").isVisible());
    // A value as small as 0.3 already counts as on, because the test is above zero and not a
    // midpoint.
    model.Set(51, 0.3f);
    EXPECT_FALSE(Widget("free").isVisible());
    EXPECT_FALSE(Widget("presets").isVisible());
    EXPECT_TRUE(Widget("curve").isVisible());
    EXPECT_TRUE(Get<MsegPanelManager>("m").GetCurrentState());
}

TEST_F(MsegPanelManagerTest, AThirdPanelOrPresetIsRefused)
{
    // The third name is an existing label, so it is the count that fails and not the lookup.
    EXPECT_NE(BuildManager(R"(<panel name="free"/><panel name="curve"/><panel name="presets"/>)")
                  .find("[Envelope Panel Manager] Trying to have more than 2 panels."),
              std::string::npos);
    EXPECT_NE(BuildManager(R"(<presets name="free"/><presets name="curve"/><presets name="presets"/>)")
                  .find("[Envelope Panel Manager] Trying to have more than 2 presets."),
              std::string::npos);
    EXPECT_NE(
        BuildManager(R"(<panel name="none"/>)").find("[Mseg Panel Manager] Component none does not exist."),
        std::string::npos);
    EXPECT_NE(BuildManager(R"(<panel/>)").find("[Mseg Panel Manager] panel without a name."),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
