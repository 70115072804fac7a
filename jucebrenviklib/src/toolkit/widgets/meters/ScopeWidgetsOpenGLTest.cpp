/*
 * Puts OpenGL widgets on a 200 x 120 stage, reads a rendered frame back and checks a few of its
 * pixels. The tests share one path: parameters go into a fake model, the widget is built on the
 * message thread and shown, its bounds and data are set on that thread, and the test thread then
 * waits for a frame. Stream parameters carry their source in 8 bytes of data, so a widget finds
 * its audio through the model. Pixels are compared by loose channel thresholds, not exact colours,
 * and a display without OpenGL skips the test. The later tests build a stage of their own and look
 * at the OpenGL pass without the painted labels.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/model/basics/fixtures/PublishedStream.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvFollowerVisualizer.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/LoFiFilterScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/CircularBandsViewer.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/EQSpectrum.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/FeedbackTracer.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/OpenGLOscilloscope.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Spectrum.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WrapperLib::MessageThread;

// The expected positions below are worked out for this size: the middle at (100, 60), the last
// column 199, and 120 rows that make one row equal 1 dB on the -120 to 0 dB axes. Changing either
// number means reworking literals such as 55, 72, 96 and the sample columns.
constexpr int kScopeGLWidth = 200;
constexpr int kScopeGLHeight = 120;

// Opt-in, as the other OpenGL tests.
class ScopeWidgetsOpenGLRenderTest : public testing::OpenGLOptInTest
{
protected:
    void SetUp() override
    {
        // A skip raised in the base SetUp ends only that function, so this one must ask IsSkipped
        // itself before it goes on.
        testing::OpenGLOptInTest::SetUp();
        if (IsSkipped())
            return;
        // Eight zero bytes stand in the place of a stream handle: the oscilloscope gets a
        // parameter of the right size but no published stream, which is what gives the flat trace.
        model.params[1] = {"Stream", {}, 0.0f, 0.0f, 8, std::vector<uint8_t>(8, 0)};
        model.params[2] = {"Notes", {}, 0.0f, 0.0f, 64, std::vector<uint8_t>(64, 0)};
        for (uint32_t j = 0; j < 4; ++j)
            model.params[10 + j] = {"Band" + std::to_string(j), {}, 1.0f, 0.0f, 0, {}};
    }

    // Shows widget over the whole root; false when the display has no OpenGL.
    bool Show(DeclarativeUI::SmartComponent* widget)
    {
        // Kept as a plain pointer for NextFrame. It is set even when the stage then reports no
        // OpenGL, and the tests return before using it in that case.
        shown = widget;
        return stage.Show(widget, kScopeGLWidth, kScopeGLHeight);
    }

    // Declared before the stage, so it is destroyed after it: the widgets are given the address of
    // this model and the stage they are shown on goes first.
    DeclarativeUI::testing::FakeControllerGenerator model;
    testing::ReadBackStage stage;
    DeclarativeUI::SmartComponent* shown = nullptr;
};

TEST_F(ScopeWidgetsOpenGLRenderTest, AFlatTraceIsATealLineAtHalfHeight)
{
    OpenGLOscilloscope* scope = nullptr;
    // The widget is made on the message thread while the test thread waits. The capture by
    // reference and the use of scope right after depend on CallSync returning only once the lambda
    // has run.
    MessageThread::CallSync([&] { scope = new OpenGLOscilloscope("gl scope", &model, 1, 2); });
    if (!Show(scope))
        GTEST_SKIP() << "the X display offers no OpenGL";
    MessageThread::CallSync([&] { scope->UpdateChildrenBounds(); });
    // Asked for outside CallSync, which leaves the message thread free while the test thread waits
    // for the render. An invalid image means that the wait ran out.
    const juce::Image frame = stage.root->NextFrame(*shown);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    // Written before the colour checks, so the picture is there to look at when one of them fails.
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-scope.png").string(), 2);
    const juce::Colour core = frame.getPixelAt(100, kScopeGLHeight / 2);
    // Teal is tested as strong green, a good share of blue and little red. The red limit is what
    // tells the line from a white or grey one.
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
            // Ids 10 to 13 are the four bands that SetUp puts at 1, the full value, so the ring
            // has the same radius all round and one point on it is enough to test. The colour is
            // opaque red in ARGB order.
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
    EXPECT_GT(onCurve.getRed(), 150) << onCurve.toString();
    // Green and blue play no part here: with a red curve, the red channel alone separates ring,
    // faint inside and dark corner.
    EXPECT_LT(frame.getPixelAt(2, 2).getRed(), 60);
    // Inside, the gradient's faint red.
    EXPECT_GT(frame.getPixelAt(100, 60).getRed(), frame.getPixelAt(2, 2).getRed());
}

TEST_F(ScopeWidgetsOpenGLRenderTest, TheEnvelopeFollowerDrawsItsBandAndItsThresholdLine)
{
    // Holds the buffers for the whole test, so they are still alive while the widget draws from
    // the handles published for them.
    std::vector<std::shared_ptr<AudioHistoryBuffer>> sources;
    for (uint32_t id : {20u, 21u})
    {
        sources.push_back(std::make_shared<AudioHistoryBuffer>());
        // The rate is set before the buffer is published, so nobody who finds it by its handle
        // sees it without one.
        sources.back()->SetRate(1000.0f);
        const uint64_t handle = AudioHistoryStreams::Publish(sources.back());
        model.params[id] = {"S" + std::to_string(id), {}, 0.0f, 0.0f, 8, std::vector<uint8_t>(8, 0)};
        // The handle travels as the raw 8 bytes of the parameter's data, in the machine's own byte
        // order. The vector must therefore already have its 8 bytes, as the line above gives it.
        std::memcpy(model.params[id].data.data(), &handle, 8);
    }
    // 0 dB: the line at the top.
    model.params[22] = {"Threshold", {}, 0.0f, 0.0f, 0, {}};
    EnvFollowerVisualizer* env = nullptr;
    // The list is positional: the two stream ids come first and the threshold's id last.
    MessageThread::CallSync([&] { env = new EnvFollowerVisualizer("env", &model, {20, 21, 22}); });
    if (!Show(env))
        GTEST_SKIP() << "the X display offers no OpenGL";
    MessageThread::CallSync(
        [&]
        {
            // Both calls share one trip to the message thread, so no other message is handled
            // between the sizing and the loading step.
            env->UpdateChildrenBounds();
            env->UpdateAfterChildrenLoading();
        });
    const juce::Image frame = stage.root->NextFrame(*shown);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-env-follower.png").string(),
                              2);
    // Row 0 is the very top of the frame and row 119 the very bottom. The two ends of the level
    // axis are tested at the outermost rows, so a shift of the drawing by a row or two shows up
    // here.
    EXPECT_GT(frame.getPixelAt(100, 0).getBlue(), 200) << "the white threshold line";
    // The silent follower output is a curve along the bottom.
    const juce::Colour band = frame.getPixelAt(150, kScopeGLHeight - 1);
    EXPECT_GT(band.getRed(), 120) << band.toString();
    // The middle row must stay dark, which shows that the band lies along the bottom and does not
    // fill the height.
    EXPECT_LT(frame.getPixelAt(100, kScopeGLHeight / 2).getRed(), 80);
}

TEST_F(ScopeWidgetsOpenGLRenderTest, TheFeedbackShaderDrawsAFlatHistoryAsALine)
{
    // Registered before the tracer is built, so the resource files can be found by the time it
    // first needs them. The path goes to the shared Resources instance, not to this test's
    // objects.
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
            // 200 equal values, one for each column of the frame, so the line should cross column
            // 100 whatever part of the history is drawn there. At 0.75 it belongs near row 30 of
            // 120.
            tracer->Append(std::vector<float>(200, 0.75f));
        });
    const juce::Image frame = stage.root->NextFrame(*shown);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-feedback.png").string(), 2);
    // Counts the bright rows of one column. The count shows that a line exists but not where; the
    // check on row 115 below it rules out a column lit all the way down.
    int lit = 0;
    for (int y = 0; y < kScopeGLHeight; ++y)
        lit += frame.getPixelAt(100, y).getRed() > 150 ? 1 : 0;
    EXPECT_GE(lit, 1);
    EXPECT_LT(frame.getPixelAt(100, kScopeGLHeight - 5).getRed(), 80);
}

// The rows of column x whose red passes 150: the curve's pixels there.
std::vector<int> RedRows(const juce::Image& frame, int x)
{
    // Rows are collected from the top down, so the list is sorted and its middle element is the
    // centre of a thick curve. The green limit keeps yellow points and white lines out. The list
    // is empty when the column holds no curve, and callers that index it must check that first.
    std::vector<int> rows;
    for (int y = 0; y < frame.getHeight(); ++y)
        if (frame.getPixelAt(x, y).getRed() > 150 && frame.getPixelAt(x, y).getGreen() < 100)
            rows.push_back(y);
    return rows;
}

// A 1 kHz sine from an engine stream, pulled by the spectrum's timer, is
// drawn in the OpenGL pass over the grid: the curve at its level (hanging
// from the top when flipped), the green dB and thin lines, the blue
// labelled lines; the outlined mode fills below its curve.
TEST_F(ScopeWidgetsOpenGLRenderTest, TheSpectrumDrawsItsGridAndCurveInTheOpenGLPass)
{
    const struct
    {
        const char* mode;
        bool flip;
    } cases[] = {{"curve", false}, {"plain-curve-outlined", true}};
    // Stream, model entry, widget and stage are made anew for each case, so nothing analysed for
    // one mode can show in the next. A skip inside the loop leaves the whole test.
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mode);
        testing::PublishedStream owner;
        // The parameter has to be in the model before BindByName, because the XML refers to it by
        // the name "Out".
        model.params[40] = {"Out", {}, 0.0f, 0.0f, 8, owner.Value(), true};
        const XmlFixtures::Fragment xml(
            std::string(R"(<spectrum param="Out" window-size-samples="1024" time-avg-ms="1" min-db="-120" )"
                        R"(max-db="0" db-lines-interval="30" spectrum-color="ffff0000" )"
                        R"(spectrum-outline-color="ffff0000" grid-color="ff00c000" )"
                        R"(bold-lines-highlight-color="ff0000ff" display-frequency-labels="false" )"
                        R"(display-amplitude-labels="false" pull-period-ms="0" display-mode=")") +
            test.mode + "\" flip-curve=\"" + (test.flip ? "true" : "false") + "\"/>");
        Spectrum* spectrum = nullptr;
        DeclarativeUI::SShared shared;
        DeclarativeUI::testing::BindByName(shared, model);
        MessageThread::CallSync([&] { spectrum = Spectrum::Create(xml.Node(), "sp", shared); });
        // Declared after the stream, the XML and the bindings, so it is taken down before them.
        testing::ReadBackStage stage;
        // The labels are painted: only the OpenGL pass is looked at.
        stage.openGLAlone = true;
        // openGLAlone is set before this call, so the first frame shown already leaves out the
        // painted layer.
        if (!stage.Show(spectrum, kScopeGLWidth, kScopeGLHeight))
            GTEST_SKIP() << "the X display offers no OpenGL";
        float level = 0.0f;
        float boldX = 0.0f;
        float thinX = 0.0f;
        MessageThread::CallSync(
            [&]
            {
                spectrum->UpdateChildrenBounds();
                spectrum->UpdateAfterChildrenLoading();
                // 4096 samples are four windows of 1024. At 48 kHz a 1 kHz sine repeats every 48
                // samples, so the analysis window is filled many times over.
                std::vector<float> sine(4096);
                for (size_t i = 0; i < sine.size(); ++i)
                    sine[i] = std::sin(6.2831853f * 1000.0f * static_cast<float>(i) / 48000.0f);
                owner.Push(sine.data(), sine.size());
                // Called by hand in the same lambda as the push. The analysis read on the next
                // lines therefore comes from this sine and does not depend on when a timer fires.
                spectrum->timerCallback();
                const std::vector<float>& db = spectrum->Analysis().levelsDb[0];
                // The level is taken from the analysis instead of being assumed, so the test
                // checks that the drawing agrees with the data and not how the window scales a
                // sine.
                level = *std::max_element(db.begin(), db.end());
                // Checked access: a grid without lines throws here and cannot hand on a made-up
                // position.
                boldX = spectrum->Analysis().boldLineX.at(0);
                thinX = spectrum->Analysis().thinLineX.at(0);
            });
        // Silence sits far below this, so a stream that was not read stops the test here and not
        // with a puzzling pixel error. It also puts the expected curve in the upper half of the
        // range.
        ASSERT_GT(level, -60.0f) << "the sine was not analysed";
        const juce::Image frame = stage.root->NextFrame(*spectrum);
        ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
        testing::WriteSnapshotPng(
            frame,
            (testing::detail::BuildFolder() / ("opengl-spectrum-" + std::string(test.mode) + ".png"))
                .string(),
            2);
        // 1 kHz on the log axis from 1 Hz to 22.05 kHz.
        const int peakX = static_cast<int>(std::lround(std::log10(1000.0) / std::log10(22050.0) * 199.0));
        // 120 dB over 120 rows is one row per dB. A level of -6 dB gives a height of 114: row 6
        // for the upright curve, row 114 for the one hanging from the top.
        const float height = (level + 120.0f) * static_cast<float>(kScopeGLHeight) / 120.0f;
        const int peakRow =
            static_cast<int>(test.flip ? height : static_cast<float>(kScopeGLHeight) - height);
        bool curveAtPeak = false;
        // Two columns either side allow for the peak falling between pixels, and 4 rows of
        // tolerance are 4 dB on this axis.
        for (int x = peakX - 2; x <= peakX + 2; ++x)
            for (const int row : RedRows(frame, x))
                curveAtPeak = curveAtPeak || std::abs(row - peakRow) <= 4;
        EXPECT_TRUE(curveAtPeak) << "no curve near row " << peakRow << " at column " << peakX;
        // The row is chosen away from the curve's resting edge. Quiet frequencies lie at the
        // bottom when upright, so row 10 is clear; flipped, they and the fill lie at the top, so
        // row 110 is used.
        const juce::Colour bold = frame.getPixelAt(static_cast<int>(boldX) + 1, test.flip ? 110 : 10);
        EXPECT_GT(bold.getBlue(), 200) << bold.toString();
        // The line is one pixel wide from its x: the pixel at x or the next.
        const int thinRow = test.flip ? 110 : 10;
        EXPECT_GT(std::max(frame.getPixelAt(static_cast<int>(thinX), thinRow).getGreen(),
                           frame.getPixelAt(static_cast<int>(thinX) + 1, thinRow).getGreen()),
                  150);
        if (test.flip)
        {
            // Halfway between the top edge and the curve, for example row 57 for a peak at row
            // 114, which the outline alone would leave dark.
            EXPECT_GT(frame.getPixelAt(peakX, peakRow / 2).getRed(), 150)
                << "the fill above the hanging curve";
        }
    }
}

// The crusher's screen draws in the OpenGL pass over the spectra of its two
// streams: the input's tone (blue) and the output's alias (red) each at its
// own frequency, the post-filter's curve (green) and the Nyquist line
// (white) at the reduced rate's half.
TEST_F(ScopeWidgetsOpenGLRenderTest, TheLoFiScreenDrawsItsLinesOverBothSpectraInTheOpenGLPass)
{
    SliderTesting::DiscreteGestureControllerGenerator lofiModel;
    testing::PublishedStream input;
    testing::PublishedStream output;
    lofiModel.params[40] = {"In", {}, 0.0f, 0.0f, 8, input.Value(), true};
    lofiModel.params[41] = {"Out", {}, 0.0f, 0.0f, 8, output.Value(), true};
    const char* const controls[] = {"Rate", "RateCont", "Jitter", "PostOn", "PostFreq"};
    // Ids 42 to 46 follow the order of the names, so 42 is Rate and 45 is PostOn, the switch that
    // the next statement turns on.
    for (uint32_t k = 0; k < 5; ++k)
        lofiModel.params[42 + k] = {controls[k], {}, 0.5f, 0.0f, 0, {}};
    lofiModel.params[45].value = 1.0f;
    // A rate of 8 kHz.
    lofiModel.mappings[42].min = 0.0f;
    // Rate stands at 0.5, and 0 + 0.5 * 16000 is 8000 Hz. Half of that is the 4000 Hz expected
    // from GetNyquistFrequency below.
    lofiModel.mappings[42].max = 16000.0f;
    const XmlFixtures::Fragment xml(
        R"(<filterscreen_lofi window-size-samples="1024" time-avg-ms="1" min-db="-120" max-db="0"
            min-frequency="20" grid-color="00000000" bold-lines-highlight-color="00000000"
            display-frequency-labels="false" display-amplitude-labels="false" pull-period-ms="0"
            spectrum-color-1="ff0000ff" spectrum-color-2="ffff0000" spectrum-curve-thickness="2"
            nyquist-color="ffffffff" nyquist-thickness="2" filter-curve-color="ff00ff00">
            <multiple_params title="audio-input" param="In"/>
            <multiple_params title="audio-output" param="Out"/>
            <multiple_params title="freq" param="Rate"/>
            <multiple_params title="freq-cont" param="RateCont"/>
            <multiple_params title="jitter" param="Jitter"/>
            <multiple_params title="post-filter-on" param="PostOn"/>
            <multiple_params title="post-filter-freq" param="PostFreq"/>
        </filterscreen_lofi>)");
    LoFiFilterScreen* screen = nullptr;
    DeclarativeUI::SShared shared;
    DeclarativeUI::testing::BindByName(shared, lofiModel);
    MessageThread::CallSync([&] { screen = LoFiFilterScreen::Create(xml.Node(), "lofi", shared); });
    ASSERT_NE(screen, nullptr);
    testing::ReadBackStage stage;
    stage.openGLAlone = true;
    if (!stage.Show(screen, kScopeGLWidth, kScopeGLHeight))
        GTEST_SKIP() << "the X display offers no OpenGL";
    float nyquistX = 0.0f;
    MessageThread::CallSync(
        [&]
        {
            screen->UpdateChildrenBounds();
            screen->UpdateAfterChildrenLoading();
            const auto tone = [](float hz)
            {
                std::vector<float> samples(4096);
                // Half amplitude, about -6 dB, which leaves the peaks some room below the 0 dB top
                // edge.
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / 48000.0f);
                return samples;
            };
            const std::vector<float> in = tone(500.0f);
            // 6 kHz lies above the 4 kHz half rate, so the second tone stands to the right of the
            // white line and the first to its left.
            const std::vector<float> out = tone(6000.0f);
            input.Push(in.data(), in.size());
            output.Push(out.data(), out.size());
            screen->timerCallback();
            // Read on the message thread after the pull, so it belongs to the same state as the
            // curves in the frame.
            nyquistX = screen->NyquistX();
        });
    ASSERT_TRUE(screen->HasPoints());
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 4000.0f);
    const juce::Image frame = stage.root->NextFrame(*screen);
    ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
    testing::WriteSnapshotPng(frame, (testing::detail::BuildFolder() / "opengl-lofi.png").string(), 2);
    // With the axis starting at 20 Hz, 500 Hz falls on column 91 and 6 kHz on column 162, far
    // enough apart for the 5-column searches not to meet.
    const auto column = [](float hz)
    { return static_cast<int>(std::lround(199.0 * std::log10(hz / 20.0) / std::log10(22050.0 / 20.0))); };
    // Each tone stands high in its own stream's colour only.
    const auto highest = [&](int x, auto&& is)
    {
        // Starts at the frame height, one past the last row. A colour that is absent thus returns
        // 120, which passes the "greater than 60" checks and fails the "less than 30" ones.
        int top = kScopeGLHeight;
        for (int dx = -2; dx <= 2; ++dx)
            for (int y = 0; y < kScopeGLHeight; ++y)
                if (is(frame.getPixelAt(x + dx, y)))
                    top = std::min(top, y);
        return top;
    };
    // Each test limits the other stream's colour, so neither the white line nor a blend of red and
    // blue counts for either tone.
    const auto blue = [](juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 100; };
    const auto red = [](juce::Colour c)
    { return c.getRed() > 150 && c.getBlue() < 100 && c.getGreen() < 100; };
    // Rows read as dB here: above row 30 is louder than -30 dB, below row 60 is quieter than -60
    // dB. The gap between them separates a real tone from leakage of the other.
    EXPECT_LT(highest(column(500.0f), blue), 30) << "the input's tone";
    EXPECT_LT(highest(column(6000.0f), red), 30) << "the output's tone";
    EXPECT_GT(highest(column(6000.0f), blue), 60) << "the input has no 6 kHz";
    EXPECT_GT(highest(column(500.0f), red), 60) << "the output has no 500 Hz";
    // The post filter's curve at 0 dB (90 % of the height) well below it.
    bool green = false;
    // 90 % of 120 is 108 rows up, so row 12, with 4 rows allowed each way. Column 5 is near the
    // left edge, far from both tones.
    for (int y = 8; y <= 16; ++y)
        green = green || frame.getPixelAt(5, y).getGreen() > 150;
    EXPECT_TRUE(green);
    const juce::Colour line = frame.getPixelAt(static_cast<int>(std::lround(nyquistX)), kScopeGLHeight / 2);
    EXPECT_GT(std::min({line.getRed(), line.getGreen(), line.getBlue()}), 200) << line.toString();
}

// The equaliser's computed curve, its band points and the high-pass to
// low-pass shape are drawn in the OpenGL pass.
TEST_F(ScopeWidgetsOpenGLRenderTest, TheEqualiserDrawsItsCurvesAndPointsInTheOpenGLPass)
{
    SliderTesting::DiscreteGestureControllerGenerator eqModel;
    testing::PublishedStream owner;
    eqModel.params[1] = {"Out", {}, 0.0f, 0.0f, 8, owner.Value(), true};
    const char* const names[] = {"LF", "LG", "LC", "BF", "BG", "BQ", "HF", "HG", "HC", "HPF", "LPF"};
    for (uint32_t k = 0; k < 11; ++k)
        eqModel.params[10 + k] = {names[k], {}, 0.5f, 0.5f, 0, {}};
    // These are the five frequencies, LF, BF, HF, HPF and LPF; the loop after this one takes the
    // three gains. The curve and Q parameters keep their default mapping.
    for (const uint32_t id : {10u, 13u, 16u, 19u, 20u})
    {
        eqModel.mappings[id].min = 20.0f;
        eqModel.mappings[id].max = 20000.0f;
    }
    for (const uint32_t id : {11u, 14u, 17u})
    {
        eqModel.mappings[id].min = -12.0f;
        // All gains stand at 0.5, the middle of -12 to 12, which is 0 dB. The summed curve is
        // therefore flat, and its height can be tested in one column.
        eqModel.mappings[id].max = 12.0f;
    }
    // The high-pass at 5 kHz, the low-pass at 15 kHz (linear mappings).
    eqModel.params[19].value = (5000.0f - 20.0f) / 19980.0f;
    // Inverts the mapping: (15000 - 20) / 19980 is about 0.75, and the high-pass above comes to
    // about 0.25.
    eqModel.params[20].value = (15000.0f - 20.0f) / 19980.0f;
    const std::string common =
        R"(filter-color="ffff0000" filter-control-points-color="ffffff00" )"
        R"(display-frequency-labels="false" display-amplitude-labels="false" )"
        R"(nb-spectrum-streams="1" display-vertical-lines="false" grid-color="00000000" pull-period-ms="0" )"
        R"(frequency-axis="lin" )";
    const struct
    {
        const char* what;
        std::string element;
    } cases[] = {
        {"force-eq", R"(<eq_spectrum filter-curve-type="force-eq" )" + common +
                         R"(><multiple_params title="Spectrum Stream 1" param="Out"/>)"
                         R"(<multiple_params title="Low Shelf Frequency" param="LF"/>)"
                         R"(<multiple_params title="Low Shelf Gain" param="LG"/>)"
                         R"(<multiple_params title="Low Shelf Curve" param="LC"/>)"
                         R"(<multiple_params title="Bell Frequency" param="BF"/>)"
                         R"(<multiple_params title="Bell Gain" param="BG"/>)"
                         R"(<multiple_params title="Bell Q" param="BQ"/>)"
                         R"(<multiple_params title="High Shelf Frequency" param="HF"/>)"
                         R"(<multiple_params title="High Shelf Gain" param="HG"/>)"
                         R"(<multiple_params title="High Shelf Curve" param="HC"/></eq_spectrum>)"},
        {"simple-hp-lp", R"(<eq_spectrum filter-curve-type="simple-hp-lp" padding-ratio="0.1" )" + common +
                             R"(><multiple_params title="Spectrum Stream 1" param="Out"/>)"
                             R"(<multiple_params title="High Pass Frequency" param="HPF"/>)"
                             R"(<multiple_params title="Low Pass Frequency" param="LPF"/></eq_spectrum>)"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        const XmlFixtures::Fragment xml(test.element);
        EQSpectrum* eq = nullptr;
        DeclarativeUI::SShared shared;
        DeclarativeUI::testing::BindByName(shared, eqModel);
        MessageThread::CallSync([&] { eq = EQSpectrum::Create(xml.Node(), "eq", shared); });
        ASSERT_NE(eq, nullptr);
        testing::ReadBackStage stage;
        // The labels are painted: only the OpenGL pass is looked at.
        stage.openGLAlone = true;
        if (!stage.Show(eq, kScopeGLWidth, kScopeGLHeight))
            GTEST_SKIP() << "the X display offers no OpenGL";
        std::vector<juce::Point<float>> bands;
        MessageThread::CallSync(
            [&]
            {
                eq->UpdateChildrenBounds();
                eq->UpdateAfterChildrenLoading();
                eq->timerCallback();
                // One control point per band of the shape: low shelf, bell and high shelf in the
                // first case, high-pass and low-pass in the second.
                for (int32_t band = 0; band < (eq->GetCurveType() == EQSpectrum::ForceEq ? 3 : 2); ++band)
                    bands.push_back(eq->GetControlPointPosition(band));
            });
        const juce::Image frame = stage.root->NextFrame(*eq);
        ASSERT_TRUE(frame.isValid()) << "no frame rendered within 5 s";
        testing::WriteSnapshotPng(
            frame,
            (testing::detail::BuildFolder() / ("opengl-eq-" + std::string(test.what) + ".png")).string(), 2);
        // Control points count y upwards from the bottom while image rows count downwards. A point
        // at height 72 is on row 48.
        const auto screen = [&](juce::Point<float> p)
        { return juce::Point<int>(static_cast<int>(p.x), kScopeGLHeight - static_cast<int>(p.y)); };
        // Each point's outer ring, above its centre, in the points' yellow.
        for (const juce::Point<float>& band : bands)
        {
            // The ring is looked for 14 rows above the centre, so a centre on row 48 is tested on
            // rows 33 to 35. The extra row each way absorbs rounding and smoothing.
            const juce::Point<int> top = screen(band) - juce::Point<int>(0, 14);
            bool ring = false;
            for (int dy = -1; dy <= 1; ++dy)
            {
                const juce::Colour c = frame.getPixelAt(top.x, top.y + dy);
                // Yellow needs red and green high with blue low; the red curve fails on green, so
                // it cannot pass for a ring.
                ring = ring || (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 100);
            }
            EXPECT_TRUE(ring) << "no ring above " << top.x << "," << top.y + 14;
        }
        if (eq->GetCurveType() == EQSpectrum::ForceEq)
        {
            // 0 dB from -30 to 20 dB: three fifths up, left of every point.
            const std::vector<int> rows = RedRows(frame, 4);
            // Must stop the test here, since the next line indexes the list.
            ASSERT_FALSE(rows.empty()) << "no filter curve";
            // 30 of the 50 dB is 0.6 of 120, or 72 rows up, which is row 48. The middle of the red
            // rows stands for the centre of the line whatever its thickness.
            EXPECT_NEAR(rows[rows.size() / 2], kScopeGLHeight - 72, 3);
        }
        else
        {
            // The flat top between the two points, at 0.8 of the height.
            const int middle = (screen(bands[0]).x + screen(bands[1]).x) / 2;
            const std::vector<int> rows = RedRows(frame, middle);
            ASSERT_FALSE(rows.empty()) << "no shape";
            // 0.8 of 120 is 96 rows up, which is row 24.
            EXPECT_NEAR(rows[rows.size() / 2], kScopeGLHeight - 96, 3);
        }
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
