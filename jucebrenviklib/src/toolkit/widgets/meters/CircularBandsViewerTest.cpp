/*
 * Checks the band viewer in two ways. The fixture builds it from XML against a fake model, to
 * cover the band count, the binding errors and the copied levels. The plain test calls the static
 * geometry functions directly and compares them with values worked out by hand, so it needs
 * neither a view nor an OpenGL context.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/CircularBandsViewer.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/NamedParamBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kBandsPi = juce::MathConstants<float>::pi;

class CircularBandsViewerTest : public ::testing::Test
{
protected:
    CircularBandsViewerTest()
    {
        root.setBounds(0, 0, 300, 200);
        // Ids 20 to 29 stand for P0 to P9 and must agree with the name map handed to builder
        // below.
        for (uint32_t k = 0; k < 10; ++k)
            model.params[20 + k] = {"P" + std::to_string(k), {}, 0.0f, 0.0f, 0, {}};
    }
    // The body runs before any member is destroyed, so the children go while builder, model and
    // juce still exist.
    ~CircularBandsViewerTest() override { root.ClearRecordedChildren(); }

    // An element with bands "Band0" ... bound to P0 ...
    std::string Build(const std::string& attributes, size_t bands)
    {
        // The number of bindings is separate from the nb-bands attribute, which lets a test ask
        // for more bands than it binds.
        std::string params;
        for (size_t j = 0; j < bands; ++j)
            params += "<multiple_params param=\"P" + std::to_string(j) + "\" title=\"Band" +
                      std::to_string(j) + "\"/>";
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><circular-bands-view "
                        "title=\"bands\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" " +
                            attributes + ">" + params + "</circular-bands-view></components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }
    CircularBandsViewer* Viewer()
    {
        return dynamic_cast<CircularBandsViewer*>(builder.FindComponent("bands"));
    }

    // Declared first, so JUCE is up before the components are made and goes down after them.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::testing::FakeControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::testing::NamedParamBuilder builder{root, model,
                                                      []
                                                      {
                                                          std::map<std::string, uint32_t> ids;
                                                          for (uint32_t k = 0; k < 10; ++k)
                                                              ids["P" + std::to_string(k)] = 20 + k;
                                                          return ids;
                                                      }()};
};

TEST_F(CircularBandsViewerTest, TheBandCountIsCheckedAndTruncated)
{
    ASSERT_EQ(Build(R"(nb-bands="4.9" curve-color="FF00FF00")", 4), "");
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(Viewer()->GetBandCount(), 4u);
    EXPECT_EQ(Viewer()->GetCurveColour(), 0xFF00FF00u);
    EXPECT_TRUE(Viewer()->IsRenderedWithOpenGL());
    // A parameter change takes every level, clamped.
    model.params[22].value = 1.5f;
    // Id 22 is P2, bound to Band2, so the third level takes 1.5 clamped to 1 while the others read
    // 0.
    model.ChangeFromHost(22, 1.5f);
    EXPECT_EQ(Viewer()->GetLevels(), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
    // Without a context the render keeps the change pending and draws nothing.
    Viewer()->RenderOpenGLContent();
    root.ClearRecordedChildren();

    // Three bands miss the minimum, and without the attribute the count is 0. 3e38 is held at 1024
    // and fails because only four bands are bound. With six bands and five bindings, Band5 is the
    // first one without a parameter.
    EXPECT_NE(Build(R"(nb-bands="3")", 3).find("bands: You must have at least 4 bands"), std::string::npos);
    EXPECT_NE(Build("", 4).find("bands: You must have at least 4 bands"), std::string::npos);
    EXPECT_NE(Build(R"(nb-bands="3e38")", 4), "");
    EXPECT_NE(Build(R"(nb-bands="6")", 5).find("bands: no parameter for Band5"), std::string::npos);
}

TEST(CircularBandsOutlineTest, BandsPointTheirWayAndTheCurveFollowsTheLevels)
{
    const std::vector<float> angles = CircularBandsViewer::BandAngles(8);
    for (size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(angles[j], kBandsPi / 8.0f + static_cast<float>(j) * kBandsPi / 4.0f, 1e-6f);

    // Equal levels give a circle of radius (0.425 v + 0.035) min(W, H).
    struct Case
    {
        float level;
        float radius;
        float intensity;
    };
    // The smaller side is 100, so level 0.5 gives radius 24.75 and intensity (0.5 - 1)^3 + 1 =
    // 0.875.
    for (const Case& c : {Case{0.0f, 0.035f * 100.0f, 0.0f}, Case{1.0f, 0.46f * 100.0f, 1.0f},
                          Case{0.5f, (0.2125f + 0.035f) * 100.0f, 0.875f}})
    {
        const CircularBandsViewer::Outline outline =
            CircularBandsViewer::BuildOutline(std::vector<float>(8, c.level), angles, 200.0f, 100.0f, 1.0f);
        // 20 points a segment and the closing one: 160 pieces of four
        // strip vertices.
        ASSERT_EQ(outline.vertices.size(), 160u * 4u * 2u);
        EXPECT_NEAR(outline.intensity, c.intensity, 1e-6f);
        // Each pair of strip vertices lies one line thickness (2) apart,
        // astride the circle.
        for (size_t v = 0; v + 3 < outline.vertices.size(); v += 4)
        {
            // Four floats are two vertices on opposite sides of the line, so the mean of their
            // distances from the centre (100, 50) cancels the thickness.
            const float r1 = std::hypot(outline.vertices[v] - 100.0f, outline.vertices[v + 1] - 50.0f);
            const float r2 = std::hypot(outline.vertices[v + 2] - 100.0f, outline.vertices[v + 3] - 50.0f);
            // The tolerance leaves room for the Bezier and its flattening: about 0.12 at radius
            // 3.5 and 0.97 at radius 46.
            EXPECT_NEAR((r1 + r2) / 2.0f, c.radius, 0.02f * c.radius + 0.05f) << c.level;
        }
    }
    EXPECT_FLOAT_EQ(CircularBandsViewer::Ease(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(CircularBandsViewer::Ease(1.0f), 1.0f);
    // 2 * 0.875 - 2 = -0.25, so the upper branch gives about 0.992.
    EXPECT_NEAR(CircularBandsViewer::Ease(0.875f), 0.5f * std::pow(-0.25f, 3.0f) + 1.0f, 1e-6f);
    EXPECT_TRUE(CircularBandsViewer::BuildOutline({}, {}, 10.0f, 10.0f, 1.0f).vertices.empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
