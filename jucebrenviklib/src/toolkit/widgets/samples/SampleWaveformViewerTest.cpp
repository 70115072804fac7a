#include "jucebrenviklib/src/toolkit/widgets/samples/SampleWaveformViewer.h"

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/fixtures/SampleMemoryRig.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class SampleWaveformViewerTest : public ::testing::Test, public fixture::SampleMemoryRig
{
protected:
    std::unique_ptr<SampleWaveformViewer> Build(int width, const std::string& colours = "")
    {
        const XmlFixtures::Fragment fragment("<samplewaveformviewer param=\"S1\" " + colours + "/>");
        auto viewer = std::unique_ptr<SampleWaveformViewer>(
            SampleWaveformViewer::Create(fragment.Node(), "wave", shared));
        viewer->setBounds(0, 0, width, 80);
        testing::ConnectSignal<void(double, double)>(
            *viewer, "ZoomChanged",
            [this](double w, double s) { signals.push_back("zoom " + Text(w) + " " + Text(s)); });
        testing::ConnectSignal<void(double)>(*viewer, "LengthChanged",
                                             [this](double s) { signals.push_back("length " + Text(s)); });
        testing::ConnectSignal<void(int)>(
            *viewer, "SampleLength", [this](int f) { signals.push_back("frames " + std::to_string(f)); });
        testing::ConnectSignal<void(double, double)>(
            *viewer, "SampleLengthAndSR",
            [this](double f, double r) { signals.push_back("frames+rate " + Text(f) + " " + Text(r)); });
        testing::ConnectSignal<void(int)>(*viewer, "EmptySample",
                                          [this](int e) { signals.push_back("empty " + std::to_string(e)); });
        testing::ConnectSignal<void()>(*viewer, "ClickOnEmptyWaveform",
                                       [this] { signals.push_back("click"); });
        return viewer;
    }
    // The parameter changes; the load timer fires.
    void Show(SampleWaveformViewer& viewer, const std::string& path)
    {
        generator.params[1].data.assign(path.begin(), path.end());
        viewer.ParamChanged(1);
        viewer.timerCallback(0);
    }
    static std::string Text(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::string> signals;
};

TEST_F(SampleWaveformViewerTest, LoadsTheNamedFileOnceAndAnnouncesIt)
{
    auto viewer = Build(400);
    const std::string mono = Ramp("mono.wav", 1, 44100, 44100);
    Show(*viewer, mono);
    EXPECT_EQ(signals, (std::vector<std::string>{"empty 0", "zoom 1 0", "length 1", "frames 44100",
                                                 "frames+rate 44100 44100", "zoom 1 0"}));
    EXPECT_EQ(viewer->GetSamples().size(), 44100u);
    const auto columns = viewer->GetDisplay();
    EXPECT_FALSE(columns->points);
    EXPECT_EQ(columns->upper.size(), 399u);
    // The ramp's columns: maximum drawn upwards (negated), never past 1.
    EXPECT_LE(columns->upper[0], columns->lower[0]);

    // 220.5 visible frames over 400 pixels: one point a frame.
    testing::CallSlot(*viewer, "NewZoom", 0.005, 0.5);
    const auto points = viewer->GetDisplay();
    ASSERT_TRUE(points->points);
    ASSERT_GT(points->polyline.size(), 2u);
    EXPECT_NEAR(points->polyline[2].x - points->polyline[1].x, 400.0 / 220.5, 1e-3);
    EXPECT_GT(points->polyline.back().x, 400.0f);
    // At most one frame: a flat line.
    testing::CallSlot(*viewer, "NewZoom", 0.00001, 0.5);
    EXPECT_EQ(viewer->GetDisplay()->polyline, (std::vector<juce::Point<float>>{{0, 0}, {400, 0}}));

    // The same path again reads nothing.
    signals.clear();
    Show(*viewer, mono);
    EXPECT_EQ(signals, (std::vector<std::string>{"empty 0"}));
    signals.clear();
    Show(*viewer, "");
    viewer->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5, 5}, {}, 0, 0, 0,
                                       0, 0, viewer.get(), viewer.get(), juce::Time(), {5, 5}, juce::Time(),
                                       1, false));
    EXPECT_EQ(signals, (std::vector<std::string>{"empty 1", "click"}));
    EXPECT_TRUE(viewer->GetSamples().empty());
}

// However long the file, all of it is shown and announced.
TEST_F(SampleWaveformViewerTest, ALongFileIsReadWhole)
{
    auto viewer = Build(400);
    // Eleven minutes at 1 kHz.
    Show(*viewer, Ramp("long.wav", 1, 660000, 1000));
    EXPECT_EQ(viewer->GetSamples().size(), 660000u);
    EXPECT_EQ(signals, (std::vector<std::string>{"empty 0", "zoom 1 0", "length 660", "frames 660000",
                                                 "frames+rate 660000 1000", "zoom 1 0"}));
}

// Zoomed in to a few samples, the glow is a band along every segment of the
// line, fading out g pixels above and below it.
TEST_F(SampleWaveformViewerTest, ThePolylineGlowsAlongEachSegment)
{
    // Only the glow has a colour: the wave and centre line are transparent.
    auto viewer = Build(400, "glow-color=\"FFFF0000\"");
    // 20 samples over 400 pixels: a point every 20 pixels, at y = 40 - 0.5 x 32.
    Show(*viewer, Samples("flat.wav", std::vector<float>(20, 0.5f), 1));
    ASSERT_TRUE(viewer->GetDisplay()->points);
    const juce::Image picture = viewer->CreateSnapshot();
    ASSERT_TRUE(picture.isValid());
    // Halfway between two points, 2 of the g = 4 pixels off the line: about
    // half of the band's 51.
    for (const int y : {24 - 2, 24 + 2})
    {
        const juce::Colour glow = picture.getPixelAt(30, y);
        EXPECT_GT(glow.getRed(), 0) << y;
        EXPECT_NEAR(glow.getAlpha(), 25, 8) << y;
    }
    // Past the band, nothing.
    EXPECT_EQ(picture.getPixelAt(30, 24 + 6).getAlpha(), 0);
}

TEST_F(SampleWaveformViewerTest, StereoShowsTheSecondChannelAndBadFilesShowNothing)
{
    auto viewer = Build(200);
    Show(*viewer, Samples("stereo.wav", {0.1f, -0.5f, 0.2f, -0.25f, 0.3f, 0.75f}, 2));
    EXPECT_EQ(viewer->GetSamples(), (std::vector<float>{-0.5f, -0.25f, 0.75f}));

    ::Brenvik::testing::LogCapture log({"internal"});
    const std::string fifo = link.Folder() / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {fifo, Ramp("quad.wav", 4, 100), fixture::WriteHostile(link.Folder(), fixture::kHostileCases[0])})
    {
        SCOPED_TRACE(path);
        Show(*viewer, path);
        EXPECT_TRUE(viewer->GetSamples().empty());
        EXPECT_EQ(log.Matching("Failed to read file " + path).size(), 1u);
    }
}

TEST_F(SampleWaveformViewerTest, NewFilesAppearWithASpring)
{
    auto viewer = Build(300, "curve-color=\"FF60E0A0\" glow-color=\"FF60E0A0\"");
    std::vector<float> sine(4800);
    for (size_t k = 0; k < sine.size(); ++k)
        sine[k] = 0.9f * static_cast<float>(std::sin(2.0 * M_PI * 5.0 * static_cast<double>(k) / 4800.0));
    Show(*viewer, Samples("sine.wav", sine, 1));
    viewer->timerCallback(1);
    EXPECT_FLOAT_EQ(viewer->GetAmplitude(), 0.0f);
    for (int tick = 2; tick <= 11; ++tick)
        viewer->timerCallback(1);
    EXPECT_EQ(viewer->GetAmplitude(), 1.0f);

    const juce::Image picture = viewer->CreateSnapshot();
    ASSERT_TRUE(picture.isValid());
    testing::WriteSnapshotPng(picture, (testing::detail::BuildFolder() / "samplewaveformviewer.png").string(),
                              2);
    // The first crest (a fifth of a cycle in) is drawn 0.9 x 0.4 x 80 above the centre.
    EXPECT_GT(picture.getPixelAt(15, 40 - 29).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(15, 75).getAlpha(), 0);
}

// OpenGL line widths count frame-buffer pixels: the waveform is two of the
// view's units wide on any screen, however the editor is scaled.
TEST_F(SampleWaveformViewerTest, TheOpenGLLineIsTwoUnitsOfTheFrameBuffer)
{
    auto viewer = Build(100);
    EXPECT_EQ(viewer->GetOpenGLLineWidth(), 2.0f);
    DeclarativeUI::RenderContext context;
    context.uiScale = 0.5f;
    context.pixelScale = 3.0f;
    viewer->SetRenderContext(&context);
    EXPECT_EQ(viewer->GetOpenGLLineWidth(), 6.0f);
    viewer->SetRenderContext(nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
