#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeShapeScreen.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/GrainShapeScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/TranceGateShapeScreen.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kShapeTestType = 70;
constexpr uint32_t kShapeTestParam = 71;
constexpr uint32_t kShapeTestCont = 72;

TEST(EnvelopeShapeValues, GrainAndGateShapesFollowTheirFormulas)
{
    const struct
    {
        bool grain;
        int32_t shape;
        float p;
        float t;
        float expected;
    } cases[] = {
        // Triangle peaking at the middle, and rectangles without ramps.
        {true, 0, 0.5f, 0.5f, 1.0f},
        {true, 0, 0.5f, 0.25f, 0.5f},
        {true, 0, 0.5f, 0.75f, 0.5f},
        {true, 1, 0.0f, 0.01f, 1.0f},
        {true, 1, 0.0f, 0.99f, 1.0f},
        {true, 2, 0.0f, 0.01f, 1.0f},
        {true, 1, 0.5f, 0.125f, 0.5f},
        {true, 2, 0.5f, 0.125f, 0.5f},
        {true, 3, 0.5f, 0.5f, 1.0f},
        {true, 4, 0.5f, 0.5f, 1.0f},
        {true, 5, 0.5f, 0.0f, 0.0f},
        {true, 5, 0.5f, 1.0f, 1.0f},
        {true, 6, 0.5f, 0.0f, 1.0f},
        {true, 7, 0.5f, 0.125f, 0.5f},
        {true, 7, 0.5f, 0.25f, 1.0f},
        {true, 8, 0.5f, 0.875f, 0.5f},
        {true, 9, 0.5f, 0.5f, 0.0f},
        // Gate shapes: a = 0.496 gives k = 0.056, a curve on the line 1 - t.
        {false, 0, 0.5f, 0.248f, 0.5f},
        {false, 1, 0.5f, 0.3f, 0.7f},
        {false, 2, 0.5f, 0.3f, 0.3f},
        {false, 3, 1.0f, 0.05f, 0.5f},
        {false, 3, 1.0f, 0.95f, 0.5f},
        {false, 3, 1.0f, 0.5f, 1.0f},
        {false, 5, 0.5f, 0.5f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const float value = c.grain ? GrainShapeScreen::Value(c.shape, c.p, c.t, 0.0f, 100.0f)
                                    : TranceGateShapeScreen::Value(c.shape, c.p, c.t, 0.0f, 100.0f);
        EXPECT_NEAR(value, c.expected, 0.01f)
            << (c.grain ? "grain " : "gate ") << c.shape << " p " << c.p << " t " << c.t;
    }
    // The gate is open for the first (0.1 + 0.75 p) of the usable width.
    EXPECT_EQ(TranceGateShapeScreen::Value(4, 0.0f, 0.0f, 9.9f, 100.0f), 1.0f);
    EXPECT_EQ(TranceGateShapeScreen::Value(4, 0.0f, 0.0f, 10.0f, 100.0f), 0.0f);
    EXPECT_EQ(TranceGateShapeScreen::Value(4, 1.0f, 0.0f, 84.0f, 100.0f), 1.0f);
    // The sinc's lobes go below the baseline.
    EXPECT_NEAR(GrainShapeScreen::Value(4, 1.0f, 0.65f, 0.0f, 100.0f), -0.2122f, 0.001f);
}

// A screen "shape" of 206 x 50 (usable width 200) over Type (4 items),
// Param and Cont, coloured by its fill (the red foreground is not its
// colour).
class EnvelopeShapeScreenTest : public ::testing::Test
{
protected:
    EnvelopeShapeScreenTest()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[kShapeTestType] = {"Type", {"a", "b", "c", "d"}, 0.0f, 0.0f, 0, {}};
        model.params[kShapeTestParam] = {"Param", {}, 0.0f, 0.0f, 0, {}};
        model.params[kShapeTestCont] = {"Cont", {}, 0.0f, 0.0f, 0, {}};
    }

    std::string Build(const std::string& element, const std::string& attributes = "")
    {
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><" + element +
                " title=\"shape\" x=\"0\" y=\"0\" w=\"206\" h=\"50\" bg-color=\"ff20e0a0\" "
                "fg-color=\"ffff0000\" " +
                attributes +
                "><multiple_params title=\"env-type\" param=\"Type\"/><multiple_params title=\"env-param\" "
                "param=\"Param\"/><multiple_params title=\"env-param-cont\" param=\"Cont\"/></" +
                element + "></components></rootnode>");
        screen = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        screen = dynamic_cast<EnvelopeShapeScreen*>(builder.FindComponent("shape"));
        model.calls.clear();
        return builder.GetLastError();
    }

    juce::MouseEvent At(int x, int y) const
    {
        return SliderTesting::SliderTestEvent(*screen, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys::leftButtonModifier, 1, {100.0f, 25.0f});
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    EnvelopeShapeScreen* screen = nullptr;
};

TEST_F(EnvelopeShapeScreenTest, ShapeOrderIsReadAndChecked)
{
    const struct
    {
        const char* element;
        const char* order;
        const char* error;
    } cases[] = {
        {"grainshapescreen", "0,1,2,3,4,5,6,7,8,0",
         "[GrainShapeScreen] grainshapescreen should declare at most 9 shape indexes separated by ',' in the "
         "shape-order attribute"},
        {"trancegateshapescreen", "0,1,2,3,4,0",
         "[TranceGateShapeScreen] TranceGateShapeScreen should declare at most 5 shape indexes separated by "
         "',' in "
         "the shape-order attribute"},
        {"grainshapescreen", ",", "at most 9 shape indexes"},
    };
    for (const auto& c : cases)
    {
        EXPECT_NE(Build(c.element, std::string("shape-order=\"") + c.order + "\"").find(c.error),
                  std::string::npos)
            << c.order;
        EXPECT_EQ(screen, nullptr) << c.order;
    }
    ASSERT_EQ(Build("trancegateshapescreen"), "");
    EXPECT_EQ(screen->GetShapeOrder(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Entries that are no number become shape 0; the env-type index picks an
    // entry, bounded to the order.
    ASSERT_EQ(Build("trancegateshapescreen", "shape-order=\"3,1,x\""), "");
    EXPECT_EQ(screen->GetShapeOrder(), (std::vector<int32_t>{3, 1, 0}));
    const std::pair<float, int32_t> picks[] = {{0.0f, 3}, {1.0f / 3.0f, 1}, {2.0f / 3.0f, 0}, {1.0f, 0}};
    for (const auto& [value, shape] : picks)
    {
        model.ChangeFromHost(kShapeTestType, value);
        EXPECT_EQ(screen->GetShape(), shape) << value;
    }
}

TEST_F(EnvelopeShapeScreenTest, PlacementAndSamplesFollowTheShape)
{
    ASSERT_EQ(Build("grainshapescreen"), "");
    EXPECT_FLOAT_EQ(screen->GetMargin(), 3.0f);
    EXPECT_FLOAT_EQ(screen->GetUsableWidth(), 200.0f);
    EXPECT_FLOAT_EQ(screen->GetBaseline(), 5.0f);
    EXPECT_FLOAT_EQ(screen->GetSpan(), 40.0f);
    model.ChangeFromHost(kShapeTestParam, 0.5f);
    EXPECT_TRUE(screen->IsDirty());
    screen->RebuildIfDirty();
    const std::vector<juce::Point<float>>& samples = screen->GetSamples();
    ASSERT_EQ(samples.size(), 207u);
    // Outside the margins the shape rests on the baseline; it peaks mid-way.
    EXPECT_FLOAT_EQ(samples[1].y, 5.0f);
    EXPECT_NEAR(samples[103].y, 45.0f, 0.1f);
    EXPECT_NEAR(samples[53].y, 25.0f, 0.2f);
    // The windowed sinc (entry 4 of the default order) sits higher.
    model.params[kShapeTestType].items = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
    model.ChangeFromHost(kShapeTestType, 4.5f / 9.0f);
    EXPECT_EQ(screen->GetShape(), 4);
    EXPECT_FLOAT_EQ(screen->GetBaseline(), 10.0f);
    EXPECT_FLOAT_EQ(screen->GetSpan(), 35.0f);

    const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "grain-sinc"));
    // The outline's peak in the colour, the fill fading out towards the baseline.
    EXPECT_EQ(image.getPixelAt(103, 5).getGreen(), 0xe0);
    EXPECT_GT(image.getPixelAt(103, 15).getAlpha(), image.getPixelAt(103, 35).getAlpha());
}

TEST_F(EnvelopeShapeScreenTest, VerticalDragMovesTheContinuousParameter)
{
    ASSERT_EQ(Build("trancegateshapescreen"), "");
    screen->mouseDown(At(100, 25));
    screen->mouseDrag(At(100, -275));
    EXPECT_NEAR(model.params[kShapeTestCont].value, 0.5f, 1e-5f);
    screen->mouseDrag(At(140, -575));
    EXPECT_NEAR(model.params[kShapeTestCont].value, 1.0f, 1e-5f);
    // Written without notification, and held at the top.
    ASSERT_FALSE(model.calls.empty());
    EXPECT_EQ(model.calls.back().find(" n"), std::string::npos);
    screen->mouseDrag(At(140, -700));
    EXPECT_EQ(model.params[kShapeTestCont].value, 1.0f);
    screen->mouseDrag(At(140, 2000));
    EXPECT_EQ(model.params[kShapeTestCont].value, 0.0f);
    screen->mouseUp(At(140, 2000));
}

// Opt-in, as the other OpenGL tests.
class EnvelopeShapeScreenOpenGLRenderTest : public testing::OpenGLOptInTest
{
};

// In the view's OpenGL pass a gate's falling ramp is drawn as its outline
// with the fill fading below it, nothing above.
TEST_F(EnvelopeShapeScreenOpenGLRenderTest, TheOpenGLPassDrawsTheOutlineOverItsFadingFill)
{
    DeclarativeUI::testing::FakeControllerGenerator model;
    EnvelopeShapeScreen* screen = nullptr;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            screen = new TranceGateShapeScreen("gate", &model, {}, {}, {0});
            screen->GetBackground().SetColour(juce::Colours::lime);
        });
    testing::ReadBackStage stage;
    stage.openGLAlone = true;
    constexpr int kWidth = 200;
    constexpr int kHeight = 100;
    if (!stage.Show(screen, kWidth, kHeight))
        GTEST_SKIP() << "the X display offers no OpenGL";
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            screen->UpdateAfterChildrenLoading();
            screen->UpdateChildrenBounds();
            juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
            juce::Graphics g(image);
            screen->DrawBackground(g);
        });
    const juce::Image frame = stage.root->NextFrame(*screen);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    // The triangle peaks at once and falls to the baseline: halfway across
    // it is at half the span, the row 100 - (10 + 40).
    int top = -1;
    for (int y = 0; y < kHeight && top < 0; ++y)
        if (frame.getPixelAt(100, y).getGreen() > 200)
            top = y;
    EXPECT_NEAR(top, 49, 3);
    const int fill = frame.getPixelAt(100, 70).getGreen();
    EXPECT_GT(fill, 10) << "the fill under the outline";
    EXPECT_LT(fill, 120) << "the fill under the outline";
    EXPECT_EQ(frame.getPixelAt(100, 30).getGreen(), 0) << "above the outline";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
