#include "jucebrenviklib/src/toolkit/widgets/envelopes/LfoShapeScreen.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kLfoTestShape = 40;
constexpr uint32_t kLfoTestSymmetry = 41;
constexpr uint32_t kLfoTestShapeEdit = 42;
constexpr uint32_t kLfoTestSymmetryEdit = 43;
constexpr uint32_t kLfoTestUnipolar = 44;
constexpr uint32_t kLfoTestPhase = 45;
constexpr uint32_t kLfoTestSetting = 46;
constexpr uint32_t kLfoTestSmooth = 47;
constexpr uint32_t kLfoTestFade = 49;
constexpr uint32_t kLfoTestPhaseFeedback = 50;
constexpr uint32_t kLfoTestValueFeedback = 51;

// An LFO screen "lfo" of 200 x 100 over every role of a recording model.
class LfoShapeScreenTest : public ::testing::Test
{
protected:
    LfoShapeScreenTest()
    {
        root.setBounds(0, 0, 400, 300);
        const std::vector<std::pair<uint32_t, const char*>> roles = {
            {kLfoTestShape, "Shape"},         {kLfoTestSymmetry, "Symmetry"},
            {kLfoTestShapeEdit, "ShapeEdit"}, {kLfoTestSymmetryEdit, "SymEdit"},
            {kLfoTestUnipolar, "Uni"},        {kLfoTestPhase, "Phase"},
            {kLfoTestSmooth, "Smooth"},       {48, "KeyTrack"},
            {kLfoTestFade, "Fade"},           {kLfoTestPhaseFeedback, "PhFb"},
            {kLfoTestValueFeedback, "ValFb"}};
        for (const auto& [id, name] : roles)
            model.params[id] = {name, {}, 0.0f, 0.0f, 0, {}};
        model.params[kLfoTestSymmetry].value = 0.5f;
        model.params[kLfoTestSmooth].defaultValue = 0.25f;
        model.params[kLfoTestFade].value = 0.4f;
        model.params[kLfoTestSetting] = {"Setting", {"Smooth", "KeyTrack", "Fade"}, 0.0f, 0.0f, 0, {}};
    }

    std::string
    Build(const std::string& attributes = "",
          const std::string& roles = "Shape:Shape Symmetry:Symmetry ShapeEdit:ShapeEdit "
                                     "SymmetryEdit:SymEdit Unipolar:Uni Phase:Phase Setting:Setting "
                                     "Smooth:Smooth KeyTrack:KeyTrack Fade:Fade PhaseFeedback:PhFb "
                                     "ValueFeedback:ValFb")
    {
        std::string children;
        size_t start = 0;
        while (start < roles.size())
        {
            size_t end = roles.find(' ', start);
            if (end == std::string::npos)
                end = roles.size();
            const std::string word = roles.substr(start, end - start);
            const size_t colon = word.find(':');
            children += "<multiple_params title=\"" + word.substr(0, colon) + "\" param=\"" +
                        word.substr(colon + 1) + "\"/>";
            start = end + 1;
        }
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><lfoscreen title=\"lfo\" x=\"0\" y=\"0\" "
                        "w=\"200\" h=\"100\" fg-color=\"ff40c0ff\" border-color=\"ff808080\" " +
                            attributes + ">" + children + "</lfoscreen></components></rootnode>");
        screen = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        screen = dynamic_cast<LfoShapeScreen*>(builder.FindComponent("lfo"));
        model.calls.clear();
        return builder.GetLastError();
    }

    // The curve after the host set each parameter.
    const std::vector<float>& CurveAfter(const std::vector<std::pair<uint32_t, float>>& changes)
    {
        for (const auto& [id, value] : changes)
            model.ChangeFromHost(id, value);
        screen->RebuildCurveIfDirty();
        return screen->GetCurve();
    }

    juce::MouseEvent At(int x, int y) const
    {
        return SliderTesting::SliderTestEvent(*screen, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys::leftButtonModifier, 1, {100.0f, 50.0f});
    }

    juce::Image Snapshot() const
    {
        return screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    LfoShapeScreen* screen = nullptr;
};

TEST_F(LfoShapeScreenTest, CurveFollowsShapeSymmetryAndPhase)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(screen, nullptr);
    // (shape, symmetry, phase) -> expected values at columns.
    struct Case
    {
        float shape;
        float symmetry;
        float phase;
        std::vector<std::pair<size_t, float>> expected;
    };
    const std::vector<Case> cases = {
        // Sine lined up to start at its zero crossing, rising.
        {0.0f, 0.5f, 0.0f, {{0, 0.0f}, {50, 1.0f}, {100, 0.0f}, {150, -1.0f}}},
        // A quarter of phase rotates 50 of 200 columns to the left.
        {0.0f, 0.5f, 0.25f, {{0, 1.0f}, {50, 0.0f}, {100, -1.0f}}},
        // Triangle at shape 1 of 3, shifted like the sine.
        {1.0f / 3.0f, 0.5f, 0.0f, {{0, 0.0f}, {25, 0.5f}, {50, 1.0f}, {150, -1.0f}}},
        // Square, and halfway to sample and hold: the mean of the square and
        // the first and last held levels (0.55 and -0.25).
        {2.0f / 3.0f, 0.5f, 0.0f, {{10, 1.0f}, {90, 1.0f}, {110, -1.0f}, {190, -1.0f}}},
        {2.5f / 3.0f, 0.5f, 0.0f, {{10, 0.775f}, {190, -0.625f}}},
        // Symmetry 0 reads only the second half of the square, 1 only the first.
        {2.0f / 3.0f, 0.0f, 0.0f, {{2, -1.0f}, {60, -1.0f}, {120, -1.0f}, {190, -1.0f}}},
        {2.0f / 3.0f, 1.0f, 0.0f, {{0, 1.0f}, {60, 1.0f}, {120, 1.0f}, {190, 1.0f}}},
        // Symmetry 0.25: the rise to the peak takes a quarter of the cycle
        // (the alignment shrinks with it), the fall the rest.
        {0.0f, 0.25f, 0.0f, {{0, 0.0f}, {25, 1.0f}, {125, -0.5f}, {175, -1.0f}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<float>& curve =
            CurveAfter({{kLfoTestShape, c.shape}, {kLfoTestSymmetry, c.symmetry}, {kLfoTestPhase, c.phase}});
        ASSERT_EQ(curve.size(), 200u);
        for (const auto& [column, value] : c.expected)
            EXPECT_NEAR(curve[column], value, 0.04f) << "shape " << c.shape << " symmetry " << c.symmetry
                                                     << " phase " << c.phase << " column " << column;
    }
    // The vertices span 10 % to 90 % of the height and end in 128 zeros.
    CurveAfter({{kLfoTestShape, 2.0f / 3.0f}, {kLfoTestSymmetry, 0.5f}, {kLfoTestPhase, 0.0f}});
    const std::vector<float>& vertices = screen->GetVertices();
    ASSERT_EQ(vertices.size(), 2u * 200u + 128u);
    EXPECT_EQ(screen->GetPointCount(), 200);
    EXPECT_FLOAT_EQ(vertices[2 * 10 + 1], 90.0f);
    EXPECT_FLOAT_EQ(vertices[2 * 190 + 1], 10.0f);
    EXPECT_EQ(vertices[2 * 199], 199.0f);
    EXPECT_EQ(vertices.back(), 0.0f);
}

TEST_F(LfoShapeScreenTest, SampleAndHoldWeightDecidesWhetherTheCurveIsDrawn)
{
    const struct
    {
        const char* attributes;
        float shape;
        float weight;
        bool drawn;
    } cases[] = {
        {"", 2.0f / 3.0f, 0.0f, true},
        {"", 2.5f / 3.0f, 0.5f, true},
        {"", 1.0f, 1.0f, true},
        {"draw-snh=\"0\"", 2.5f / 3.0f, 0.5f, true},
        {"draw-snh=\"0\"", 1.0f, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Build(c.attributes), "");
        CurveAfter({{kLfoTestShape, c.shape}});
        EXPECT_FLOAT_EQ(screen->GetSampleAndHoldWeight(), c.weight) << c.attributes << " " << c.shape;
        EXPECT_EQ(screen->DrawsCurve(), c.drawn) << c.attributes << " " << c.shape;
    }
}

// The random shapes as they play, over four cycles: sample and hold holds
// one level a cycle, four of them, none of them the square's full swing;
// smooth random glides from each level towards the next without a jump,
// and ends its picture where it starts.
TEST_F(LfoShapeScreenTest, TheRandomShapesAreDrawnAsTheyPlay)
{
    std::vector<float> held;
    float largestStep = 0.0f;
    float previous = LfoShapeScreen::WaveformValue(LfoShapeScreen::kSmoothRandom, 0.0f);
    for (int j = 0; j <= 400; ++j)
    {
        const float p = static_cast<float>(j) / 400.0f;
        const float level = LfoShapeScreen::WaveformValue(LfoShapeScreen::kSampleAndHold, p);
        if (held.empty() || held.back() != level)
            held.push_back(level);
        const float smooth = LfoShapeScreen::WaveformValue(LfoShapeScreen::kSmoothRandom, p);
        largestStep = std::max(largestStep, std::abs(smooth - previous));
        previous = smooth;
    }
    ASSERT_EQ(held.size(), 4u);
    for (const float level : held)
        EXPECT_LT(std::abs(level), 1.0f);
    EXPECT_LT(largestStep, 0.1f) << "smooth random jumps";
    EXPECT_NEAR(LfoShapeScreen::WaveformValue(LfoShapeScreen::kSmoothRandom, 0.0f),
                LfoShapeScreen::WaveformValue(LfoShapeScreen::kSmoothRandom, 1.0f), 0.02f);
    // Near each cycle's end it has nearly reached that cycle's level.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(LfoShapeScreen::WaveformValue(LfoShapeScreen::kSmoothRandom, (k + 0.99f) / 4.0f), held[k],
                    0.05f)
            << k;
    EXPECT_EQ(LfoShapeScreen::ParseWaveforms("screen", "Square,SmoothRandom"),
              (std::vector<int32_t>{LfoShapeScreen::kSquare, LfoShapeScreen::kSmoothRandom}));
}

TEST_F(LfoShapeScreenTest, SmoothingRoundsTheSquareAndTheSettingPicksWhatCounts)
{
    ASSERT_EQ(Build(), "");
    const std::vector<float> sharp = CurveAfter({{kLfoTestShape, 2.0f / 3.0f}});
    EXPECT_FLOAT_EQ(sharp[0], 1.0f);
    // Smoothing over a tenth of a cycle: the curve starts from 0 and rises.
    const std::vector<float> smooth = CurveAfter({{kLfoTestSmooth, 0.2f}});
    EXPECT_FLOAT_EQ(screen->GetEffectiveSmooth(), 0.2f);
    EXPECT_LT(smooth[0], 0.1f);
    EXPECT_GT(smooth[0], 0.0f);
    EXPECT_LT(smooth[10], smooth[40]);
    EXPECT_GT(smooth[99], 0.9f);
    EXPECT_LT(smooth[199], -0.9f);

    // Setting "Fade": the smoothing falls back to its default, the fade
    // takes its parameter's current value; smooth changes are then ignored.
    model.ChangeFromHost(kLfoTestSetting, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetEffectiveSmooth(), 0.25f);
    EXPECT_FLOAT_EQ(screen->GetEffectiveFade(), 0.4f);
    model.ChangeFromHost(kLfoTestSmooth, 0.9f);
    EXPECT_FLOAT_EQ(screen->GetEffectiveSmooth(), 0.25f);
    model.ChangeFromHost(kLfoTestFade, 0.7f);
    EXPECT_FLOAT_EQ(screen->GetEffectiveFade(), 0.7f);
}

TEST_F(LfoShapeScreenTest, AttributesAndRolesAreCheckedWhileBuilding)
{
    const struct
    {
        const char* attributes;
        const char* error;
    } cases[] = {
        {"waveforms=\"Sine, Saw\"", "lfo: waveforms: ' Saw' not found."},
        {"waveforms=\"Sine,Cosine\"", "lfo: waveforms: 'Cosine' not found."},
        {"waveforms=\",\"", "lfo: waveforms: no waveform given."},
        {"feedback-type=\"Point\"", "[LfoShapeScreen] Unknown feedback type Point"},
    };
    for (const auto& c : cases)
    {
        EXPECT_NE(Build(c.attributes).find(c.error), std::string::npos) << c.attributes;
        EXPECT_EQ(screen, nullptr) << c.attributes;
    }
    ASSERT_EQ(Build("waveforms=\"Saw,,Ramp,\" feedback-type=\"vertical-bar\""), "");
    EXPECT_EQ(screen->GetWaveforms(), (std::vector<int32_t>{LfoShapeScreen::kSaw, LfoShapeScreen::kRamp}));
    EXPECT_EQ(screen->GetFeedbackType(), LfoShapeScreen::kVerticalBar);
    // Unknown role names are ignored; an absent feedback type keeps the point.
    ASSERT_EQ(Build("", "Shape:Shape Colour:Phase"), "");
    EXPECT_EQ(screen->GetRoleParamId(LfoShapeScreen::kShape), static_cast<int32_t>(kLfoTestShape));
    EXPECT_EQ(screen->GetRoleParamId(LfoShapeScreen::kPhase), -1);
    EXPECT_EQ(screen->GetFeedbackType(), LfoShapeScreen::kPoint);

    EXPECT_THROW(LfoShapeScreen("many", &model, std::vector<uint32_t>(13, kLfoTestShape), {}), CException);
}

TEST_F(LfoShapeScreenTest, DragsPickAnAxisAndWriteTheEditParameters)
{
    ASSERT_EQ(Build(), "");
    model.params[kLfoTestShapeEdit].value = 0.5f;
    model.params[kLfoTestSymmetryEdit].value = 0.5f;
    screen->RebuildCurveIfDirty();
    screen->mouseDown(At(100, 50));
    // Under 16 pixels nothing is chosen or written.
    screen->mouseDrag(At(100, 35));
    EXPECT_TRUE(model.calls.empty());
    // 16 pixels up choose the vertical axis and write the value back as it is;
    // 60 more raise it by a tenth.
    screen->mouseDrag(At(100, 34));
    screen->mouseDrag(At(100, -26));
    EXPECT_NEAR(model.params[kLfoTestShapeEdit].value, 0.6f, 1e-5f);
    // The edits' echoes leave the picture alone.
    EXPECT_FALSE(screen->IsCurveDirty());
    // A sideways move wins the axis only clearly: by two pixels more.
    screen->mouseDrag(At(102, -25));
    EXPECT_NEAR(model.params[kLfoTestShapeEdit].value, 0.6f - 1.0f / 600.0f, 1e-5f);
    screen->mouseDrag(At(130, -25));
    EXPECT_NEAR(model.params[kLfoTestSymmetryEdit].value, 0.5f + 28.0f / 600.0f, 1e-5f);
    screen->mouseUp(At(130, -25));
    // Values stay within 0 to 1.
    screen->mouseDown(At(100, 50));
    screen->mouseDrag(At(100, 500));
    screen->mouseDrag(At(100, 1500));
    EXPECT_EQ(model.params[kLfoTestShapeEdit].value, 0.0f);
    screen->mouseUp(At(100, 1500));

    // A disabled screen ignores the mouse.
    model.calls.clear();
    screen->setEnabled(false);
    screen->mouseDown(At(100, 50));
    screen->mouseDrag(At(100, 0));
    screen->mouseDrag(At(100, -40));
    EXPECT_TRUE(model.calls.empty());
}

TEST_F(LfoShapeScreenTest, PictureShowsTheCurveAxisMarkerAndFade)
{
    ASSERT_EQ(Build("draw-glow=\"0\""), "");
    CurveAfter({{kLfoTestShape, 1.0f / 3.0f}});
    // Phase feedback 0.1 with phase 0.3 draws the marker at 80 % of the width.
    model.ChangeFromHost(kLfoTestPhase, 0.3f);
    model.ChangeFromHost(kLfoTestPhaseFeedback, 0.1f);
    EXPECT_FLOAT_EQ(screen->GetFeedbackX(), 160.0f);
    model.ChangeFromHost(kLfoTestPhase, 0.0f);
    model.ChangeFromHost(kLfoTestPhaseFeedback, 0.25f);
    const juce::Image image = Snapshot();
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "triangle"));
    // The triangle peaks at column 50 (90 % up), the marker sits on it, the
    // axis crosses the middle, and the picture leaves its background clear.
    EXPECT_EQ(image.getPixelAt(50, 10).getRed(), 0x40);
    EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 0xff);
    EXPECT_NEAR(image.getPixelAt(25, 50).getRed(), 0x80, 2);
    EXPECT_EQ(image.getPixelAt(100, 5).getAlpha(), 0);
    EXPECT_NEAR(screen->GetFeedbackPointY(), 90.0f, 1e-3f);

    // The fade overlay covers what lies right of its ramp.
    SignalInfo info;
    ASSERT_TRUE(screen->GetSlot("DisplayFadeCurve", info));
    boost::any_cast<std::function<void()>>(info.object)();
    model.ChangeFromHost(kLfoTestSetting, 1.0f);
    EXPECT_TRUE(screen->IsFadeCurveShown());
    const juce::Image faded = Snapshot();
    EXPECT_EQ(faded.getPixelAt(190, 5), juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(faded.getPixelAt(10, 5).getAlpha(), 0);
    ASSERT_TRUE(screen->GetSlot("HideFadeCurve", info));
    boost::any_cast<std::function<void()>>(info.object)();
    EXPECT_FALSE(screen->IsFadeCurveShown());
}

// Disabled, itself or through its parent, the screen draws its curve in its
// disable colour unless that is transparent.
TEST_F(LfoShapeScreenTest, ADisabledScreenDrawsTheCurveInItsDisableColour)
{
    struct Case
    {
        const char* attributes;
        bool disabled;
        bool parentDisabled;
        juce::uint32 curve;
    };
    const Case cases[] = {
        {R"(disable-color="ff00ff00")", false, false, 0xff40c0ffu},
        {R"(disable-color="ff00ff00")", true, false, 0xff00ff00u},
        {R"(disable-color="ff00ff00")", false, true, 0xff00ff00u},
        {R"(disable-color="0000ff00" disable-fg-color="ffff0000")", true, false, 0xff40c0ffu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + (c.disabled ? " disabled" : "") +
                     (c.parentDisabled ? " parent disabled" : ""));
        ASSERT_EQ(Build(std::string("draw-glow=\"0\" ") + c.attributes), "");
        CurveAfter({{kLfoTestShape, 1.0f / 3.0f}});
        screen->setEnabled(!c.disabled);
        root.setEnabled(!c.parentDisabled);
        // The triangle's peak at column 50.
        EXPECT_EQ(Snapshot().getPixelAt(50, 10).getARGB(), c.curve);
        screen->PublishFrame();
        EXPECT_EQ(screen->TakeFrame().curveColour.getARGB(), c.curve);
        root.setEnabled(true);
    }
}

TEST_F(LfoShapeScreenTest, UnipolarMovesTheAxisToTheBottom)
{
    ASSERT_EQ(Build("line-thickness=\"2\""), "");
    model.ChangeFromHost(kLfoTestUnipolar, 1.0f);
    EXPECT_TRUE(screen->IsUnipolar());
    const juce::Image image = Snapshot();
    // 3 pixels below the 10 % line (row 90 from the top), 2 thick: rows 92
    // and 93; the middle holds the fill, no axis.
    EXPECT_NEAR(image.getPixelAt(5, 92).getRed(), 0x80, 2);
    EXPECT_NEAR(image.getPixelAt(5, 93).getRed(), 0x80, 2);
    EXPECT_GT(std::abs(image.getPixelAt(5, 50).getRed() - 0x80), 8);
}

TEST_F(LfoShapeScreenTest, ZeroWidthScreenHasNoCurve)
{
    ASSERT_EQ(Build(), "");
    screen->setSize(0, 100);
    screen->RebuildCurveIfDirty();
    EXPECT_TRUE(screen->GetCurve().empty());
    EXPECT_EQ(screen->GetPointCount(), 0);
    model.ChangeFromHost(kLfoTestPhaseFeedback, 0.5f);
    EXPECT_NO_THROW(screen->createComponentSnapshot({0, 0, 1, 1}, true, 1.0f));
}

// Opt-in, as the other OpenGL tests.
class LfoShapeScreenOpenGLRenderTest : public testing::OpenGLOptInTest
{
};

// In the view's OpenGL pass the sine cycle goes through the curve program,
// lined up with the other waveforms: from the centre up to its peak at the
// 90 % line a quarter in, down to its trough at the 10 % line three
// quarters in, nothing above the peak; the fade ramp covers the right.
TEST_F(LfoShapeScreenOpenGLRenderTest, TheOpenGLPassDrawsTheCycleAndTheFadeRamp)
{
    Resources::GetInstance()->AddNewResourcesPath(std::string(Brenvik::testing::kSourceRoot) + "/resources");
    DeclarativeUI::testing::FakeControllerGenerator model;
    model.params[1] = {"Shape", {}, 0.0f, 0.0f, 0, {}};
    LfoShapeScreen* screen = nullptr;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            screen = new LfoShapeScreen("lfo", &model, {1}, {"Shape"});
            static_cast<ADrawable&>(*screen).GetForeground().SetColour(juce::Colours::red);
        });
    testing::ReadBackStage stage;
    stage.openGLAlone = true;
    constexpr int kWidth = 200;
    constexpr int kHeight = 120;
    if (!stage.Show(screen, kWidth, kHeight))
        GTEST_SKIP() << "the X display offers no OpenGL";
    const auto frameAfter = [&](const std::function<void()>& change)
    {
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                change();
                screen->UpdateChildrenBounds();
                juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
                juce::Graphics g(image);
                screen->DrawBackground(g);
            });
        return stage.root->NextFrame(*screen);
    };
    const juce::Image frame = frameAfter([] {});
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-lfo-screen.png").string(), 2);
    const auto reddest = [&frame](int x)
    {
        int best = -1;
        for (int y = 0; y < kHeight; ++y)
            if (frame.getPixelAt(x, y).getRed() > 200 && (best < 0 || y < best))
                best = y;
        return best;
    };
    // Rows from the top: the peak at 120 - 108, the trough at 120 - 12.
    EXPECT_NEAR(reddest(50), 12, 3);
    EXPECT_NEAR(reddest(150), 108, 3);
    EXPECT_LT(frame.getPixelAt(50, 1).getRed(), 40) << "above the peak and its glow";

    const juce::Image faded = frameAfter([&] { screen->SetFadeCurveShown(true); });
    ASSERT_TRUE(faded.isValid()) << "no frame rendered within 5 s";
    EXPECT_GT(faded.getPixelAt(190, 5).getGreen(), 200) << "the white ramp over the right";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
