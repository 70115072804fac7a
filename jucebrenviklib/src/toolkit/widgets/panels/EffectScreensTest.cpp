/*
 * Checks the two effect screens by building them from XML, moving their parameters as a host
 * would, and comparing the resulting geometry and pixels. The fixture holds the model, the root
 * component and the builder that the tests share. A test calls Build first, finds its screen by
 * title, and then changes values through the model. Expected numbers are worked out by hand from
 * the drawing formulas, while whole pictures are compared with approved ones.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/EffectScreens.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/SilentOpenGLCalls.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kEffectDrive = 190;
constexpr uint32_t kEffectSize = 191;
constexpr uint32_t kEffectDecay = 192;

// Member order matters: JUCE is initialised before the root component is constructed and shut down
// after it is destroyed, and the builder comes last because it is constructed from root and model.
class EffectScreenTest : public ::testing::Test
{
protected:
    EffectScreenTest()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[kEffectDrive] = {"Drive", {}, 0.0f, 0.0f, 0, {}};
        model.params[kEffectSize] = {"Size", {}, 0.0f, 0.0f, 0, {}};
        model.params[kEffectDecay] = {"Decay", {}, 0.0f, 0.0f, 0, {}};
    }

    // Builds the given elements as a whole view and returns the builder's last error, which is
    // empty on success. Recorded children, components and the error are cleared first, so that a
    // second Build in the same test doesn't see entries of the first.
    std::string Build(const std::string& components)
    {
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              components + "</components></rootnode>");
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        return builder.GetLastError();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
};

TEST_F(EffectScreenTest, DistortionCurveFollowsTheDrive)
{
    // Covers both clamps, points on the table and points between: 0.55 lies halfway from 2.6 to
    // 3.0, and 0.95 halfway from 5.45 to 6.0.
    const std::pair<float, float> gains[] = {{-0.5f, 1.0f},   {0.0f, 1.0f}, {0.1f, 1.2f}, {0.55f, 2.8f},
                                             {0.95f, 5.725f}, {1.0f, 6.0f}, {3.0f, 6.0f}};
    for (const auto& [drive, gain] : gains)
        EXPECT_NEAR(DistortionScreen::GainOfDrive(drive), gain, 1e-5f) << drive;

    ASSERT_EQ(Build(R"(<distortion-screen title="d" x="0" y="0" w="200" h="103" fg-color="ffffa040"
        bg-color="ff303030" param="Drive"/>)"),
              "");
    auto* screen = dynamic_cast<DistortionScreen*>(builder.FindComponent("d"));
    ASSERT_NE(screen, nullptr);
    // Drive 0: tanh(x), from -0.7616 at the left to +0.7616 at the right.
    const float half = (103 - 3) * 0.5f;
    EXPECT_NEAR(screen->CurveY(0, 200, 103), 1.7616f * half + 3.0f, 1e-3f);
    // The middle column has input 0 and tanh(0) is 0, so y is 50 + 3 = 53 whatever the gain.
    EXPECT_NEAR(screen->CurveY(100, 200, 103), half + 3.0f, 1e-4f);
    // The new value must have reached the screen by the time this call returns, as the next line
    // reads it back.
    model.ChangeFromHost(kEffectDrive, 0.55f);
    EXPECT_FLOAT_EQ(screen->GetDrive(), 0.55f);
    // Three quarters across: input 0.5, output tanh(1.4).
    EXPECT_NEAR(screen->CurveY(150, 200, 103), (1.0f - std::tanh(1.4f)) * half + 3.0f, 1e-3f);

    const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "distortion-drive55"));
    // The quadrants in the background colour, the axes left clear.
    EXPECT_EQ(image.getPixelAt(20, 90).getRed(), 0x30);
    // Column 100 lies in the vertical gap from 98.5 to 101.5, and row 51 of the next check in the
    // horizontal gap from 50 to 53. Both points are clear of the curve.
    EXPECT_EQ(image.getPixelAt(100, 95).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(20, 51).getAlpha(), 0);

    // Without a bound parameter the build has to report an error.
    EXPECT_NE(Build(R"(<distortion-screen title="d" x="0" y="0" w="20" h="10"/>)"), "");
}

// The curve and the axes cross widen with the editor's scale under OpenGL;
// in software painting they keep their 3 pixels.
TEST_F(EffectScreenTest, DistortionLineFollowsTheOpenGLScale)
{
    ASSERT_EQ(Build(R"(<distortion-screen title="d" x="0" y="0" w="200" h="100" param="Drive"/>)"), "");
    auto* screen = dynamic_cast<DistortionScreen*>(builder.FindComponent("d"));
    ASSERT_NE(screen, nullptr);
    DeclarativeUI::RenderContext context;
    // A scale alone must change nothing: the thickness follows it only once the context also has
    // OpenGL calls.
    context.uiScale = 1.5f;
    screen->SetRenderContext(&context);
    // The thickness is worked out during layout, so a resize is needed to trigger it. The size
    // differs from the previous one each time, because JUCE doesn't report a resize to the same
    // size.
    screen->setSize(300, 150);
    EXPECT_FLOAT_EQ(screen->GetLineThickness(), 3.0f);
    DeclarativeUI::testing::SilentOpenGLCalls gl;
    context.openGL = &gl;
    screen->setSize(200, 100);
    EXPECT_FLOAT_EQ(screen->GetLineThickness(), 4.5f);
    // 4.5 is cut to 4 before it is taken from the height, giving 48, and the middle then lies at
    // 48 + 4.5 = 52.5.
    const float half = (100 - 4) * 0.5f;
    EXPECT_NEAR(screen->CurveY(100, 200, 100), half + 4.5f, 1e-4f);
    // The context and its OpenGL calls are locals of this test, so the screen lets go of them
    // before they are destroyed.
    screen->SetRenderContext(nullptr);
}

TEST_F(EffectScreenTest, ReverbOutlineFollowsSizeAndFill)
{
    ASSERT_EQ(Build(R"(<reverb-screen title="r" x="0" y="0" w="100" h="60" color="ff40c0ff">
        <multiple_params param="Size"/><multiple_params param="Decay"/></reverb-screen>)"),
              "");
    auto* screen = dynamic_cast<ReverbScreen*>(builder.FindComponent("r"));
    ASSERT_NE(screen, nullptr);
    // Its listeners hear of a click as the press lands.
    EXPECT_TRUE(screen->GetClickOnMouseDown());
    // Expected values for a 100 by 60 screen. In the second case the scale is 0.5: the room is 50
    // by 30 at 25, 15, and the back's x of 34.5 is cut to 34. In the first, alpha 127.5 rounds up
    // to 128.
    const struct
    {
        float size;
        float fill;
        juce::Rectangle<int> front;
        juce::Rectangle<int> back;
        int alpha;
    } cases[] = {
        {1.0f, 1.0f, {0, 6, 90, 54}, {19, 0, 81, 48}, 128},
        {0.0f, 0.0f, {25, 18, 45, 27}, {34, 15, 40, 24}, 0},
        {0.5f, 0.4f, {12, 11, 68, 41}, {25, 7, 61, 36}, 51},
    };
    for (const auto& c : cases)
    {
        model.ChangeFromHost(kEffectSize, c.size);
        model.ChangeFromHost(kEffectDecay, c.fill);
        const ReverbScreen::Outline outline = screen->ComputeOutline();
        EXPECT_EQ(outline.front, c.front) << c.size;
        EXPECT_EQ(outline.back, c.back) << c.size;
        EXPECT_EQ(outline.fillAlpha, c.alpha) << c.size;
    }
    // At size 0.7 the room starts around x 7 and y 4, so the corner pixel checked below lies
    // outside it and must stay transparent.
    model.ChangeFromHost(kEffectSize, 0.7f);
    model.ChangeFromHost(kEffectDecay, 0.6f);
    const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "reverb-room"));
    EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0);

    // One parameter is not enough: the screen is not built.
    EXPECT_NE(
        Build(R"(<reverb-screen title="r" x="0" y="0" w="100" h="60" param="Size"/>)").find("two parameters"),
        std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
