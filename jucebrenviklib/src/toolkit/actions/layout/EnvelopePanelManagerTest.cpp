/*
 * Drives the panel manager through a small view built from XML and checks which labels end up
 * visible. The fixture's constructor fills three model parameters, BuildManager wraps four labels
 * and one manager element around them, and Shown turns the visibility of the labels into a short
 * string. Tests then change parameters through the model and read that string again. The string
 * that building returns is empty on success and otherwise holds the error text, so faults are
 * checked by searching it.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/EnvelopePanelManager.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A selector (Sel: none, envelope 1, envelope 2) and two three-valued
// envelope parameters, over panels p0, p1 and p2.
class EnvelopePanelManagerTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    EnvelopePanelManagerTest()
    {
        // Three values over the range 0 to 1 put index 0 at 0.0, index 1 at 0.5 and index 2 at
        // 1.0. The selector so starts on "Env 2" and Env2 on "B".
        model.parameters[50] = {"Sel", 1.0f, {"None", "Env 1", "Env 2"}, {}};
        model.parameters[51] = {"Env1", 0.0f, {"A", "B", "C"}, {}};
        model.parameters[52] = {"Env2", 0.5f, {"A", "B", "C"}, {}};
    }
    // The attributes land inside the opening tag and the ">" is added after them, so a caller can
    // close that tag early and leave a child element open for this ">" to finish.
    std::string BuildManager(const std::string& attributes, const std::string& panels = kPanels)
    {
        return Build(
            R"(<label title="p0" x="0" y="0" w="10" h="10"/><label title="p1" x="0" y="0" w="10" h="10"/>
                        <label title="p2" x="0" y="0" w="10" h="10"/><label title="p3" x="0" y="0" w="10" h="10"/>)",
            "<envelopepanelmanager title=\"m\" " + attributes + ">" + panels + "</envelopepanelmanager>");
    }
    // One digit for each panel in the order p0, p1, p2: "010" means that p1 alone is visible.
    std::string Shown()
    {
        std::string shown;
        for (const char* name : {"p0", "p1", "p2"})
            shown += Widget(name).isVisible() ? '1' : '0';
        return shown;
    }

    static constexpr const char* kPanels = R"(<panel name="p0"/><panel name="p1"/><panel name="p2"/>)";
    // Ends without its last ">" on purpose: BuildManager supplies it.
    static constexpr const char* kTwoEnvelopes =
        R"(nb-env="2" param="Sel"><multiple_params param="Env1"/><multiple_params param="Env2"/)";
};

TEST_F(EnvelopePanelManagerTest, ThePanelOfTheSelectedEnvelopesValueShows)
{
    ASSERT_EQ(BuildManager(kTwoEnvelopes), "");
    // Built: envelope 2 is selected and decides once the view is loaded.
    EXPECT_EQ(Shown(), "010") << "envelope 2 is at B";

    // The selected envelope moves to index 2, so p2 replaces p1.
    model.Set(52, 1.0f);
    EXPECT_EQ(Shown(), "001");
    // Envelope 1 is not selected: its changes show nothing.
    model.Set(51, 0.5f);
    EXPECT_EQ(Shown(), "001");
    // Index 0 of the selector stands for no envelope, reported as -1, and the same index 0 then
    // picks p0.
    model.Set(50, 0.0f);
    EXPECT_EQ(Get<EnvelopePanelManager>("m").GetCurrentEnvelope(), -1);
    EXPECT_EQ(Shown(), "100") << "the selector itself decides";
    model.Set(52, 0.0f);
    EXPECT_EQ(Shown(), "100");
}

TEST_F(EnvelopePanelManagerTest, DeclarationsMustMatchTheirCounts)
{
    // The expected count is the selector plus nb-env envelopes: 2 + 1 = 3 in the first case, 0 + 1
    // = 1 in the second.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(nb-env="2" param="Sel")",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 3, actual : 1"},
        {R"(param="Sel"><multiple_params param="Env1"/)",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 1, actual : 2"},
    };
    for (const auto& [attributes, error] : cases)
        EXPECT_NE(BuildManager(attributes).find(error), std::string::npos) << attributes;
    // The label p3 exists, so this fails on the number of panels and not on an unknown component.
    EXPECT_NE(BuildManager(R"(param="Sel")", std::string(kPanels) + R"(<panel name="p3"/>)")
                  .find("[Envelope Panel Manager] Trying to have more than 3 panels."),
              std::string::npos);
    EXPECT_NE(BuildManager(R"(param="Sel")", R"(<panel name="zz"/>)")
                  .find("[Env Panel Manager] Component zz does not exist."),
              std::string::npos);
    // Without nb-env the selector is the only parameter.
    EXPECT_EQ(BuildManager(R"(param="Sel")"), "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
