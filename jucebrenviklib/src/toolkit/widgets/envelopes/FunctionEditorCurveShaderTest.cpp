#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ParamDataFunctionEditor.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WrapperLib::MessageThread;

// The expected pixels in both tests are worked out for this size. The plotted area is 400 by 200,
// inset by 20 on each side, so (0.75, 0.9) lands at x = 20 + 0.75 * 400 = 320 and y = 220 - 0.9 *
// 200 = 40.
constexpr int kCurveGLWidth = 440;
constexpr int kCurveGLHeight = 240;

// A stand-in curve shader: the line of "thickness" pixels through the
// batch's points in "color", a quarter of it under the line, nothing above.
const char* const kCurveGLVertex = "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }";
// The array holds 64 (x, y) pairs, hence at most 63 segments, and nb_segments counts points, so
// the loop stops one short of it. The first segment that spans the pixel's x gives the level; the
// x1 > x0 test avoids a division by zero on a vertical step. A pixel that no segment spans keeps
// level -1 and is discarded, which leaves the clear colour.
const char* const kCurveGLFragment = R"(
uniform float segments[128];
uniform int nb_segments;
uniform vec4 color;
uniform float thickness;
uniform int fill_under_curve;
void main()
{
    float x = gl_FragCoord.x;
    float y = gl_FragCoord.y;
    float level = -1.0;
    for (int i = 0; i < 63; ++i)
    {
        if (i + 1 >= nb_segments)
            break;
        float x0 = segments[2 * i];
        float x1 = segments[2 * i + 2];
        if (x >= x0 && x <= x1)
        {
            float t = x1 > x0 ? (x - x0) / (x1 - x0) : 0.0;
            level = mix(segments[2 * i + 1], segments[2 * i + 3], t);
            break;
        }
    }
    if (level < 0.0)
        discard;
    vec3 shown = vec3(0.0);
    if (abs(y - level) <= thickness)
        shown = color.rgb;
    else if (fill_under_curve == 1 && y < level)
        shown = color.rgb * 0.25;
    gl_FragColor = vec4(shown, 1.0);
}
)";

// Draws the editor's curve through the stand-in shader and reads the frame
// back. Render thread.
class CurveGLRenderer : public juce::OpenGLRenderer
{
public:
    explicit CurveGLRenderer(FunctionEditor& editor) : mEditor(editor) {}
    void newOpenGLContextCreated() override {}
    // The program is released here because deleting it needs the context, which is still alive
    // during this callback.
    void openGLContextClosing() override { mProgram.reset(); }
    void renderOpenGL() override
    {
        using namespace juce::gl;
        juce::OpenGLContext* context = juce::OpenGLContext::getCurrentContext();
        if (context == nullptr)
            return;
        // Built on the first frame, since compiling needs a current context and the constructor
        // runs on the message thread.
        if (mProgram == nullptr)
        {
            mProgram = std::make_unique<juce::OpenGLShaderProgram>(*context);
            const bool built = mProgram->addVertexShader(kCurveGLVertex) &&
                               mProgram->addFragmentShader(kCurveGLFragment) && mProgram->link();
            if (!built)
            {
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    mError = mProgram->getLastError().toStdString();
                }
                mFrames.Rendered();
                return;
            }
        }
        // Viewport and projection both use the editor's size, so one vertex unit is one pixel. The
        // fragment shader relies on this when it compares gl_FragCoord with the vertex positions.
        glViewport(0, 0, kCurveGLWidth, kCurveGLHeight);
        // The scissor box limits glClear too, so a leftover one would keep old pixels in the
        // frame.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The editor's vertices count y upwards.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, kCurveGLWidth, 0.0, kCurveGLHeight, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        mProgram->use();
        mEditor.CurveRenderer().Render(*mProgram);
        glUseProgram(0);

        const juce::Image image = testing::ReadBackOpenGLFrame(kCurveGLWidth, kCurveGLHeight);
        {
            // The frame is stored before Rendered() is called below, so a waiter that wakes up
            // finds it in place. The lock is released first, so that waiter is not held up by it.
            std::lock_guard<std::mutex> lock(mMutex);
            mFrame = image;
            mGlError = static_cast<int>(glGetError());
            ++mDrawn;
        }
        mFrames.Rendered();
    }

    // Waits up to 5 s for a second drawn frame (a failed shader ends the
    // wait at once); the last frame, with frames counting those drawn.
    juce::Image WaitForSecondFrame(int& frames, int& glError, std::string& error)
    {
        mFrames.WaitBeyond(1, {});
        // One lock covers all four reads, so the count, the errors and the picture belong to the
        // same moment. After a timeout the count may be below 2, and the caller has to check it.
        std::lock_guard<std::mutex> lock(mMutex);
        frames = mDrawn;
        glError = mGlError;
        error = mError;
        return mFrame;
    }

private:
    // Not owned; the editor must stay alive until the context is detached.
    FunctionEditor& mEditor;
    std::unique_ptr<juce::OpenGLShaderProgram> mProgram;
    // Guards mFrame, mDrawn, mGlError and mError, which the render thread writes and the test
    // thread reads. mProgram needs no lock, as only the render callbacks touch it.
    std::mutex mMutex;
    juce::Image mFrame;
    int mDrawn = 0;
    testing::OpenGLFrameCounter mFrames;
    int mGlError = 0;
    std::string mError;
};

// Opt-in, as the other OpenGL tests. The points (0, 0) and (0.75, 0.9),
// straight, as the data parameter holds them: the pixels (20, 220) and
// (320, 40) of the editor.
class FunctionCurveOpenGLRenderTest : public testing::OpenGLOptInTest
{
protected:
    FunctionCurveOpenGLRenderTest()
    {
        // The buffer starts with the number of points, and the records follow from byte 4 with
        // three floats each: x, y and the bend, where 0.5 is straight. The rest stays zero.
        std::vector<uint8_t> value(ParamDataFunctionEditor::kBufferBytes, 0);
        const float records[] = {0.0f, 0.0f, 0.5f, 0.75f, 0.9f, 0.5f};
        value[0] = 2;
        std::memcpy(&value[4], records, sizeof(records));
        model.params[1] = EnvelopeTesting::EnvelopeParam("Fn Data", 0.0f);
        model.params[1].dataSize = value.size();
        model.params[1].data = value;
        shared.mGenerator = &model;
        // Only "Fn Data" resolves, to the id 1 under which the model holds it above. Other names
        // get kNoParamId.
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&) -> uint32_t
        { return name == "Fn Data" ? 1 : IViewControlled::kNoParamId; };
    }

    static constexpr const char* kCurveEditorXml =
        R"(<paramdata-functioneditor curve-color="ffff0000" point-size="40">)"
        R"(<multiple_params param="Fn Data" title="function-data"/></paramdata-functioneditor>)";
    EnvelopeTesting::EnvelopeTestModel model;
    DeclarativeUI::SShared shared;
};

TEST_F(FunctionCurveOpenGLRenderTest, TheCurveBatchesReachTheShaderWithTheirUniforms)
{
    std::unique_ptr<XmlFixtures::Fragment> xml;
    std::unique_ptr<ParamDataFunctionEditor> editor;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<CurveGLRenderer> renderer;
    juce::OpenGLContext context;
    MessageThread::CallSync(
        [&]
        {
            WrapperLib::InstallX11ErrorHandler();
            xml = std::make_unique<XmlFixtures::Fragment>(kCurveEditorXml);
            editor = std::make_unique<ParamDataFunctionEditor>(xml->Node(), "fn", shared);
            editor->setBounds(0, 0, kCurveGLWidth, kCurveGLHeight);
            editor->UpdateAfterChildrenLoading();
            editor->UpdateChildrenBounds();
            // Published before the context is attached, so the first rendered frame already has
            // vertices to draw.
            editor->PublishCurveFrame();
            renderer = std::make_unique<CurveGLRenderer>(*editor);
            window = std::make_unique<juce::Component>();
            window->setBounds(0, 0, kCurveGLWidth, kCurveGLHeight);
            window->addToDesktop(0);
            window->setVisible(true);
            // The renderer has to be set before attachTo, which starts the rendering. Continuous
            // repainting supplies the second frame that the wait below needs, as nothing else here
            // asks for a repaint.
            context.setRenderer(renderer.get());
            context.setContinuousRepainting(true);
            context.attachTo(*window);
        });

    juce::Image frame;
    int frames = 0;
    int glError = 0;
    std::string error;
    // Waiting on the test thread leaves the message thread free to show the window and serve the
    // context.
    frame = renderer->WaitForSecondFrame(frames, glError, error);
    MessageThread::CallSync(
        [&]
        {
            // Detaching ends the rendering, so after it the editor and the renderer can be
            // destroyed.
            context.detach();
            window.reset();
        });
    if (frames < 2)
    {
        MessageThread::CallSync([&] { editor.reset(); });
        GTEST_SKIP() << "the X display offers no OpenGL " << error;
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(glError, 0);
    ASSERT_GT(editor->GetVertexCount(), 1);
    // The line from (20, 220) to (320, 40), filled below: the points, the
    // colour, the thickness and the fill reached the shader.
    const juce::Colour fill(0xFF3F0000u);
    // x = 170 is halfway between 20 and 320, so the line is halfway between 220 and 40, at 130.
    EXPECT_EQ(frame.getPixelAt(170, 130), juce::Colours::red);
    EXPECT_EQ(frame.getPixelAt(170, 60), juce::Colours::black) << "above the line";
    // A quarter of 255 is 63.75, close to 0x3F = 63; the tolerance of 2 absorbs the rounding.
    EXPECT_NEAR(frame.getPixelAt(170, 200).getRed(), fill.getRed(), 2) << "the fill";
    EXPECT_EQ(frame.getPixelAt(5, 120), juce::Colours::black) << "left of the first point";
    EXPECT_TRUE(testing::MatchesApprovedPicture(frame, "curve"));
    MessageThread::CallSync([&] { editor.reset(); });
}

// The editor in the view's OpenGL pass, through the plug-in's own curve
// program: the line and its fill where the points put them, nothing above,
// and the rubber band over it.
TEST_F(FunctionCurveOpenGLRenderTest, TheViewsOpenGLPassDrawsTheCurveThroughItsProgram)
{
    Resources::GetInstance()->AddNewResourcesPath(std::string(Brenvik::testing::kSourceRoot) + "/resources");
    const XmlFixtures::Fragment xml(kCurveEditorXml);
    ParamDataFunctionEditor* editor = nullptr;
    MessageThread::CallSync([&] { editor = new ParamDataFunctionEditor(xml.Node(), "fn", shared); });
    testing::ReadBackStage stage;
    stage.openGLAlone = true;
    if (!stage.Show(editor, kCurveGLWidth, kCurveGLHeight))
        GTEST_SKIP() << "the X display offers no OpenGL";
    // The image painted here is thrown away. What counts is the state these calls leave in the
    // editor for the OpenGL pass, so paint() runs again after each change that the next frame has
    // to show.
    const auto paint = [&]
    {
        MessageThread::CallSync(
            [&]
            {
                editor->UpdateChildrenBounds();
                juce::Image image(juce::Image::ARGB, kCurveGLWidth, kCurveGLHeight, true);
                juce::Graphics g(image);
                editor->DrawBackground(g);
            });
    };
    MessageThread::CallSync([&] { editor->UpdateAfterChildrenLoading(); });
    paint();
    const juce::Image frame = stage.root->NextFrame(*editor);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-function-curve.png").string(),
                              2);
    // On the line at x = 170 the curve runs at y = 130.
    const juce::Colour onLine = frame.getPixelAt(170, 130);
    EXPECT_GT(onLine.getRed(), 200);
    EXPECT_LT(onLine.getGreen(), 60);
    EXPECT_GT(frame.getPixelAt(170, 190).getRed(), 20) << "the fill under the line";
    EXPECT_LT(frame.getPixelAt(170, 190).getRed(), onLine.getRed()) << "the fill under the line";
    EXPECT_EQ(frame.getPixelAt(170, 60).getRed(), 0) << "above the line";

    MessageThread::CallSync(
        [&]
        {
            const juce::ModifierKeys cmd(juce::ModifierKeys::commandModifier);
            // The drag from (150, 20) to (190, 50) gives a band centred on (170, 35). The curve is
            // at y = 130 there and is pure red, so green at that pixel can only come from the
            // band; half-alpha white over black gives about 127.
            const juce::Point<float> down(150.0f, 20.0f);
            editor->mouseDown(EnvelopeTesting::MouseAt(*editor, 150, 20, cmd, down));
            editor->mouseDrag(EnvelopeTesting::MouseAt(*editor, 190, 50, cmd, down));
        });
    paint();
    const juce::Image banded = stage.root->NextFrame(*editor);
    ASSERT_TRUE(banded.isValid()) << "no frame rendered within 5 s";
    EXPECT_GT(banded.getPixelAt(170, 35).getGreen(), 100) << "the rubber band, white at half alpha";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
