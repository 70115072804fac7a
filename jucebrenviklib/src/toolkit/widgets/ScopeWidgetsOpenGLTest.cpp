/*
 * Renders four scope widgets through OpenGL in a 200 x 120 root and checks single pixels of the
 * frame read back. Each test builds its widget on the message thread over a shared fake model,
 * hands it to the fixture, sets it up on the message thread, then takes the next frame. The
 * widgets find their data by parameter id, so the ids given to a constructor must match those
 * filled in the model. Pixel checks are loose bounds on a channel, not exact colours.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/CircularBandsViewer.h"
#include "jucebrenviklib/src/toolkit/widgets/EnvFollowerVisualizer.h"
#include "jucebrenviklib/src/toolkit/widgets/FeedbackTracer.h"
#include "jucebrenviklib/src/toolkit/widgets/OpenGLOscilloscope.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WrapperLib::MessageThread;

constexpr int kScopeGLWidth = 200;
constexpr int kScopeGLHeight = 120;

// Opt-in, as the other OpenGL tests.
class ScopeWidgetsOpenGLRenderTest : public testing::OpenGLOptInTest
{
protected:
    void SetUp() override
    {
        // The base decides whether the test runs at all. A skip raised there returns only from the
        // base function, hence the check that follows.
        testing::OpenGLOptInTest::SetUp();
        if (IsSkipped())
            return;
        // The number before each byte vector equals its length, 8 and 64. Ids 1 and 2 go to the
        // oscilloscope, 10 to 13 to the bands.
        model.params[1] = {"Stream", {}, 0.0f, 0.0f, 8, std::vector<uint8_t>(8, 0)};
        model.params[2] = {"Notes", {}, 0.0f, 0.0f, 64, std::vector<uint8_t>(64, 0)};
        for (uint32_t j = 0; j < 4; ++j)
            model.params[10 + j] = {"Band" + std::to_string(j), {}, 1.0f, 0.0f, 0, {}};
    }

    // Shows widget over the whole root; false when the display has no OpenGL.
    bool Show(DeclarativeUI::SmartComponent* widget)
    {
        shown = widget;
        return stage.Show(widget, kScopeGLWidth, kScopeGLHeight);
    }

    // Declared before stage and so destroyed after it: the widgets handed to stage were built with
    // this model's address.
    DeclarativeUI::testing::FakeControllerGenerator model;
    testing::ReadBackStage stage;
    DeclarativeUI::SmartComponent* shown = nullptr;
};

TEST_F(ScopeWidgetsOpenGLRenderTest, AFlatTraceIsATealLineAtHalfHeight)
{
    OpenGLOscilloscope* scope = nullptr;
    // The pointer is read right after this call, which therefore has to have finished by then.
    MessageThread::CallSync([&] { scope = new OpenGLOscilloscope("gl scope", &model, 1, 2); });
    if (!Show(scope))
        GTEST_SKIP() << "the X display offers no OpenGL";
    MessageThread::CallSync([&] { scope->UpdateChildrenBounds(); });
    const juce::Image frame = stage.root->NextFrame(*shown);
    // An assert, not an expect: the pixel reads below make sense only on a valid frame.
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-scope.png").string(), 2);
    // Column 100 is the middle of 200 and row 60 the middle of 120.
    const juce::Colour core = frame.getPixelAt(100, kScopeGLHeight / 2);
    EXPECT_GT(core.getGreen(), 200);
    EXPECT_GT(core.getBlue(), 150);
    EXPECT_LT(core.getRed(), 120);
    // Far from the line the haze is gone.
    EXPECT_LT(frame.getPixelAt(100, 5).getGreen(), 60);
}

TEST_F(ScopeWidgetsOpenGLRenderTest, FullBandsDrawAnOpaqueRingAroundTheCentre)
{
    CircularBandsViewer* bands = nullptr;
    MessageThread::CallSync(
        [&] {
            // The colour is opaque red in ARGB order, which is why the checks below look at the
            // red channel.
            bands = new CircularBandsViewer("bands", &model, {10, 11, 12, 13}, 0xFFFF0000u);
        });
    if (!Show(bands))
        GTEST_SKIP() << "the X display offers no OpenGL";
    MessageThread::CallSync([&] { bands->UpdateChildrenBounds(); });
    const juce::Image frame = stage.root->NextFrame(*shown);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-bands.png").string(), 2);
    // Radius 0.46 of 120 around (100, 60): the curve is red there; the
    // corners stay dark.
    const juce::Colour onCurve = frame.getPixelAt(100, 60 - 55);
    // 0.46 * 120 is 55.2, taken as 55, so this pixel is at row 60 - 55 = 5.
    EXPECT_GT(onCurve.getRed(), 150) << onCurve.toString();
    EXPECT_LT(frame.getPixelAt(2, 2).getRed(), 60);
    // Inside, the gradient's faint red.
    EXPECT_GT(frame.getPixelAt(100, 60).getRed(), frame.getPixelAt(2, 2).getRed());
}

TEST_F(ScopeWidgetsOpenGLRenderTest, TheEnvelopeFollowerDrawsItsBandAndItsThresholdLine)
{
    // Holds a reference to each buffer until the test ends, beyond the frame that is read back.
    std::vector<std::shared_ptr<AudioHistoryBuffer>> sources;
    for (uint32_t id : {20u, 21u})
    {
        sources.push_back(std::make_shared<AudioHistoryBuffer>());
        sources.back()->SetRate(1000.0f);
        const uint64_t handle = AudioHistoryStreams::Publish(sources.back());
        model.params[id] = {"S" + std::to_string(id), {}, 0.0f, 0.0f, 8, std::vector<uint8_t>(8, 0)};
        // The 64-bit handle travels as the raw bytes of the parameter's data. The vector must
        // already hold its 8 bytes, so the parameter is set before the copy.
        std::memcpy(model.params[id].data.data(), &handle, 8);
    }
    // 0 dB: the line at the top.
    model.params[22] = {"Threshold", {}, 0.0f, 0.0f, 0, {}};
    EnvFollowerVisualizer* env = nullptr;
    MessageThread::CallSync([&] { env = new EnvFollowerVisualizer("env", &model, {20, 21, 22}); });
    if (!Show(env))
        GTEST_SKIP() << "the X display offers no OpenGL";
    MessageThread::CallSync(
        [&]
        {
            env->UpdateChildrenBounds();
            env->UpdateAfterChildrenLoading();
        });
    const juce::Image frame = stage.root->NextFrame(*shown);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-env-follower.png").string(),
                              2);
    // Row 0 is the top edge, where 0 dB falls.
    EXPECT_GT(frame.getPixelAt(100, 0).getBlue(), 200) << "the white threshold line";
    // The silent follower output is a curve along the bottom.
    const juce::Colour band = frame.getPixelAt(150, kScopeGLHeight - 1);
    EXPECT_GT(band.getRed(), 120) << band.toString();
    // Halfway up stays dark, so the band seen on the last row, 119, does not fill the view.
    EXPECT_LT(frame.getPixelAt(100, kScopeGLHeight / 2).getRed(), 80);
}

TEST_F(ScopeWidgetsOpenGLRenderTest, TheFeedbackShaderDrawsAFlatHistoryAsALine)
{
    // Registered before the tracer is built, so that the folder is already known when the widget
    // is set up.
    Resources::GetInstance()->AddNewResourcesPath(std::string(Brenvik::testing::kSourceRoot) + "/resources");
    model.params[30] = {"Feed", {}, 0.0f, 0.0f, 64, std::vector<uint8_t>(64, 0)};
    FeedbackTracer* tracer = nullptr;
    MessageThread::CallSync([&] { tracer = new FeedbackTracer("feed", &model, 30); });
    if (!Show(tracer))
        GTEST_SKIP() << "the X display offers no OpenGL";
    // A full history at 0.75 of the unipolar range: three quarters up.
    MessageThread::CallSync(
        [&]
        {
            tracer->UpdateAfterChildrenLoading();
            // 200 equal values, as many as the root has columns.
            tracer->Append(std::vector<float>(200, 0.75f));
        });
    const juce::Image frame = stage.root->NextFrame(*shown);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-feedback.png").string(), 2);
    // Counts the bright pixels down column 100, so the check does not depend on the exact row of
    // the line. The dark pixel at row 115 then rules out a column lit from top to bottom.
    int lit = 0;
    for (int y = 0; y < kScopeGLHeight; ++y)
        lit += frame.getPixelAt(100, y).getRed() > 150 ? 1 : 0;
    EXPECT_GE(lit, 1);
    EXPECT_LT(frame.getPixelAt(100, kScopeGLHeight - 5).getRed(), 80);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
