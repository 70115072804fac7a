/*
 * Checks the waveform widgets from the numbers up to the pixels. The first test calls the column
 * reduction directly on plain buffers. The others build viewers from an XML fragment through one
 * fixture, put samples into the slots of a shared memory, and then look at the signals the viewer
 * sent, the geometry it built or a snapshot of it. The fixture logs signals as text in one list,
 * so a test clears that list before the step it wants to check, and both the order and the values
 * of the signals count.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleViewer.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/fixtures/SampleMemoryRig.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::CallSlot;
using testing::ConnectSignal;

SampleBuffer MonoOf(std::vector<float> values, float rate = 1000.0f)
{
    SampleBuffer sample;
    sample.nbChannels = 1;
    sample.sampleRate = rate;
    // The count has to be taken before the move below, which leaves values without its contents.
    sample.nbFrames = static_cast<int64_t>(values.size());
    sample.left = std::move(values);
    return sample;
}

// Frame k holds level * sin(2 * pi * cycles * k / frames), so the last frame stops one step short
// of closing the final cycle. With 1000 frames and 5 cycles a cycle is 200 frames and its crest is
// at frame 50.
std::vector<float> Sine(size_t frames, double cycles, float level)
{
    std::vector<float> values(frames);
    for (size_t k = 0; k < frames; ++k)
        values[k] =
            level * static_cast<float>(std::sin(2.0 * M_PI * cycles * static_cast<double>(k) / frames));
    return values;
}

TEST(SampleReductionTest, ColumnsTakeMinAndMaxOrInterpolate)
{
    std::vector<float> values(1000);
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = std::sin(static_cast<float>(k) * 0.37f);
    const SampleBuffer sample = MonoOf(values);

    // 1000 frames over 100 columns is 10 frames a column, so column 57 must hold the extremes of
    // frames 570 to 579. A mono buffer leaves the second channel's points empty.
    const SamplePoints full = ReduceSampleToColumns(&sample, 0.0, 1.0, 100);
    ASSERT_EQ(full[0].size(), 100u);
    EXPECT_TRUE(full[1].empty());
    for (size_t c : {size_t{0}, size_t{57}, size_t{99}})
    {
        const auto begin = values.begin() + static_cast<long>(c * 10);
        EXPECT_EQ(full[0][c].x, static_cast<float>(c));
        EXPECT_EQ(full[0][c].min, *std::min_element(begin, begin + 10)) << c;
        EXPECT_EQ(full[0][c].max, *std::max_element(begin, begin + 10)) << c;
    }

    // 20 frames over 100 columns: step 0.2, a point on each frame is exact.
    const SamplePoints zoomed = ReduceSampleToColumns(&sample, 0.5, 0.52, 100);
    ASSERT_EQ(zoomed[0].size(), 100u);
    // With less than one frame per column there is no range to reduce: a column holds one
    // interpolated value, stored as both min and max. Column 5 is 5 * 0.2 = 1 frame after frame
    // 500.
    for (size_t c = 0; c < 100; ++c)
        EXPECT_EQ(zoomed[0][c].min, zoomed[0][c].max);
    EXPECT_FLOAT_EQ(zoomed[0][0].min, values[500]);
    EXPECT_FLOAT_EQ(zoomed[0][5].min, values[501]);
    // Past the last frame the interpolation reads zeros.
    const SamplePoints end = ReduceSampleToColumns(&sample, 0.99, 1.01, 100);
    EXPECT_NEAR(end[0].back().min, 0.0f, 0.5f);

    // No sample, no width or an empty window: no points, never inf or NaN.
    EXPECT_TRUE(ReduceSampleToColumns(nullptr, 0.0, 1.0, 100)[0].empty());
    EXPECT_TRUE(ReduceSampleToColumns(&sample, 0.0, 1.0, 0)[0].empty());
    EXPECT_TRUE(ReduceSampleToColumns(&sample, 0.5, 0.5, 100)[0].empty());
    // A window past the end keeps the last frame's values.
    const SamplePoints past = ReduceSampleToColumns(&sample, 0.9, 2.0, 50);
    // The window runs from frame 900 to 2000, which is 22 frames a column. Column 5 already starts
    // at frame 1010, past the last frame, 999, and must still give finite values.
    for (const SamplePoint& point : past[0])
    {
        EXPECT_TRUE(std::isfinite(point.min));
        EXPECT_TRUE(std::isfinite(point.max));
    }
}

class SampleViewerTest : public ::testing::Test, public fixture::SampleMemoryRig
{
protected:
    SampleViewerTest()
    {
        shared.mSampleMemories.push_back(Create<MultiSampleMemory>(
            "multi_sample_memory",
            Slots({{"S1", "sample-path-1"}, {"S2", "sample-path-2"}, {"S3", "sample-path-3"}})));
        // A plain pointer into the shared list, which keeps the ownership. It is good only as long
        // as the list holds the memory.
        memory = shared.mSampleMemories.back().get();
    }

    // Creates the viewer from XML, gives it its size and then connects the four signals, so
    // whatever is sent during creation or layout is not in the log. The caller owns the viewer.
    // The handlers write to the fixture's list, so the viewer must not outlive the fixture.
    template <typename Viewer>
    std::unique_ptr<Viewer> Build(const std::string& attributes, int width, int height)
    {
        const XmlFixtures::Fragment fragment("<v memory-index=\"3\" " + attributes + "/>");
        auto viewer = std::unique_ptr<Viewer>(Viewer::Create(fragment.Node(), "viewer", shared));
        viewer->setBounds(0, 0, width, height);
        viewer->UpdateChildrenBounds();
        ConnectSignal<void(double, double)>(*viewer, "ZoomChanged",
                                            [this](double w, double s)
                                            { signals.push_back("zoom " + Text(w) + " " + Text(s)); });
        ConnectSignal<void(double)>(*viewer, "LengthChanged",
                                    [this](double s) { signals.push_back("length " + Text(s)); });
        ConnectSignal<void(int)>(*viewer, "SampleLength",
                                 [this](int frames)
                                 { signals.push_back("frames " + std::to_string(frames)); });
        ConnectSignal<void(double, double)>(*viewer, "SampleLengthAndSR",
                                            [this](double f, double r)
                                            { signals.push_back("frames+rate " + Text(f) + " " + Text(r)); });
        return viewer;
    }
    // %g drops trailing zeros and keeps six significant digits, so 4800.0 is logged as "4800" and
    // 4800 / 48000 as "0.1".
    static std::string Text(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }
    // The picture goes to the build folder to be looked at; the tests check pixels of the image
    // itself and do not read the file back.
    static void WritePicture(const juce::Image& image, const char* name)
    {
        testing::WriteSnapshotPng(image, (testing::detail::BuildFolder() / name).string(), 2);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    MultiSampleMemory* memory = nullptr;
    std::vector<std::string> signals;
};

TEST_F(SampleViewerTest, FollowsItsSlotAndAnnouncesTheSample)
{
    EXPECT_NE(XmlFixtures::ErrorOf([&] { Build<SampleViewer>("", 100, 50); }).find("listen-slot"),
              std::string::npos);
    auto viewer = Build<SampleViewer>("listen-slot=\"0\"", 100, 50);
    ASSERT_EQ(viewer->memory, memory);
    // View XML connects the memory's signals by its title; it has no slots.
    EXPECT_EQ(shared.GetSignals("mem"), memory);
    // rfind with position 0 can match only at the start of the text, so the result 0 means the
    // message begins with these words.
    EXPECT_EQ(XmlFixtures::ErrorOf([&] { shared.GetSlots("mem"); })
                  .rfind("'mem' not found in components and actions.", 0),
              0u);

    SetPath(*memory, 1, Ramp("a.wav", 1, 4800));
    EXPECT_EQ(signals,
              (std::vector<std::string>{"zoom 1 0", "length 0.1", "frames 4800", "frames+rate 4800 48000"}));

    // Slot 2 holds nothing yet: no length in seconds.
    signals.clear();
    // The viewer counts slots from 0 and SetPath from 1. After ListenSlot 2 the viewer follows the
    // memory's slot 3, which is why b.wav in slot 1 stays silent and c.wav in slot 3 sends all
    // four signals.
    CallSlot(*viewer, "ListenSlot", 2);
    EXPECT_EQ(signals, (std::vector<std::string>{"zoom 1 0", "frames 0", "frames+rate 0 1"}));
    signals.clear();
    SetPath(*memory, 1, Ramp("b.wav", 1, 480));
    EXPECT_TRUE(signals.empty());
    SetPath(*memory, 3, Ramp("c.wav", 2, 960));
    EXPECT_EQ(signals.size(), 4u);

    // "NewZoom" follows without echoing.
    signals.clear();
    CallSlot(*viewer, "NewZoom", 0.5, 0.25);
    EXPECT_EQ(viewer->GetZoomStart(), 0.25);
    EXPECT_EQ(viewer->GetZoomEnd(), 0.75);
    EXPECT_TRUE(signals.empty());

    CallSlot(*viewer, "SetCurveColor", std::string("FF00FF00"));
    EXPECT_EQ(viewer->GetResolvedCurveColour(), juce::Colour(0xFF00FF00u));
    CallSlot(*viewer, "SetCurveColor", std::string("zz"));
    // Text that is no colour resolves to white with alpha 0, not to the green set before.
    EXPECT_EQ(viewer->GetResolvedCurveColour(), juce::Colour(0x00FFFFFFu));

    // The memory going first leaves the viewer without one.
    shared.mSampleMemories.clear();
    // clear() does not reset the fixture's own pointer, so nothing after this line may read
    // through it.
    EXPECT_EQ(viewer->memory, nullptr);
    CallSlot(*viewer, "ListenSlot", 1);
    EXPECT_EQ(viewer->GetGeometry()->polygons.size(), 0u);
}

TEST_F(SampleViewerTest, OutlineBandsAreNeverThinnerThanFourPixels)
{
    auto viewer = Build<SampleViewer>("listen-slot=\"0\"", 80, 50);
    SetPath(*memory, 1, Samples("silence.wav", std::vector<float>(800, 0.0f), 1));
    const auto geometry = viewer->GetGeometry();
    ASSERT_EQ(geometry->polygons.size(), 1u);
    const std::vector<float>& outline = geometry->polygons[0];
    // 80 columns give 160 points of x and y. The first 80 run left to right along one edge and the
    // rest come back along the other, so points i and 159 - i share a column. For silence the
    // edges lie at 25, half the height, and 4 pixels above it at 21.
    ASSERT_EQ(outline.size(), 80u * 4);
    for (size_t i = 0; i < 80; ++i)
    {
        EXPECT_FLOAT_EQ(outline[2 * i + 1], 25.0f) << i;
        EXPECT_FLOAT_EQ(outline[2 * (159 - i) + 1], 21.0f) << i;
        EXPECT_EQ(outline[2 * i], outline[2 * (159 - i)]);
    }
    // Stereo: two outlines over the same centre line.
    SetPath(*memory, 1, Ramp("stereo.wav", 2, 4800));
    EXPECT_EQ(viewer->GetGeometry()->polygons.size(), 2u);
}

TEST_F(SampleViewerTest, BarsCoverTenColumnsEachAndRoundTheirEnds)
{
    auto viewer = Build<DiscreteSampleViewer>("listen-slot=\"0\"", 100, 60);
    SetPath(*memory, 1, Samples("full.wav", Sine(1000, 5.0, 1.0f), 1));
    // No corner radius: a square of 4 vertices, 4 triangles a bar.
    EXPECT_EQ(viewer->GetTemplate().size(), 8u);
    const auto geometry = viewer->GetGeometry();
    // 100 columns make 10 bars, each of 4 triangles with 3 vertices and 2 coordinates: 240 floats.
    ASSERT_EQ(geometry->triangles.size(), 10u * 4 * 3 * 2);
    // Full-scale columns span the draw height: (60 - 6) / 2 and a half bar.
    float low = 1e9f;
    float high = -1e9f;
    for (size_t i = 1; i < geometry->triangles.size(); i += 2)
    {
        low = std::min(low, geometry->triangles[i]);
        high = std::max(high, geometry->triangles[i]);
    }
    // The reach from the centre is 27 + 3 = 30 pixels, so around a centre at 30 the bars touch 0
    // and 60.
    EXPECT_NEAR(low, 0.0f, 0.1f);
    EXPECT_NEAR(high, 60.0f, 0.1f);

    // A radius of 10 on bars 6 wide is cut to just under 3: half circles.
    const std::vector<float> rounded = DiscreteSampleViewer::MakeBarTemplate(6.0f, 10.0f);
    // Each of the 4 corners becomes an arc of 3 steps, thus 4 points, or 32 floats in all. The x
    // values run from 0 to the bar's width, while the y values lie around 0.
    EXPECT_EQ(rounded.size(), 2u * 4 * (3 + 1));
    for (size_t i = 0; i < rounded.size(); i += 2)
    {
        EXPECT_GE(rounded[i], -1e-4f);
        EXPECT_LE(rounded[i], 6.0001f);
        EXPECT_LE(std::abs(rounded[i + 1]), 3.0001f);
    }

    const XmlFixtures::Fragment bad("<v memory-index=\"3\" listen-slot=\"0\" bar-width=\"0\"/>");
    // The delete matters only if Create accepts the zero width: the viewer is then freed and the
    // empty error text fails the check.
    EXPECT_NE(XmlFixtures::ErrorOf([&] { delete DiscreteSampleViewer::Create(bad.Node(), "bars", shared); }),
              "");
}

TEST_F(SampleViewerTest, SnapshotsShowTheWaveformInTheCurveColour)
{
    auto outline = Build<SampleViewer>("listen-slot=\"0\" curve-color=\"FF40C0FF\"", 300, 80);
    auto bars = Build<DiscreteSampleViewer>("listen-slot=\"0\" curve-color=\"FFFFA040\"", 300, 80);
    std::vector<float> stereo;
    // Samples takes interleaved frames, so the two channels are pushed in turn, the second at 0.3
    // of the first.
    for (float v : Sine(4800, 6.0, 0.8f))
    {
        stereo.push_back(v);
        stereo.push_back(v * 0.3f);
    }
    SetPath(*memory, 1, Samples("stereo.wav", stereo, 2));
    for (auto* viewer : std::initializer_list<ISampleViewer*>{outline.get(), bars.get()})
    {
        const juce::Image picture = viewer->CreateSnapshot();
        ASSERT_TRUE(picture.isValid());
        WritePicture(picture, viewer == outline.get() ? "sampleviewer.png" : "discretesampleviewer.png");
        // Six cycles over 300 pixels are 50 pixels each. Pixel 150 is therefore a zero crossing,
        // where only the centre is covered, and the first crest is near x = 12.5, which is why
        // column 12 is probed above and below the centre at y = 40.
        const juce::Colour curve = viewer->GetResolvedCurveColour();
        // The centre line is drawn, the corners are empty.
        EXPECT_EQ(picture.getPixelAt(150, 40).getARGB(), curve.getARGB());
        EXPECT_EQ(picture.getPixelAt(1, 1).getAlpha(), 0);
        // The crest of the first cycle reaches up, its trough down.
        EXPECT_GT(picture.getPixelAt(12, 14).getAlpha(), 0);
        EXPECT_EQ(picture.getPixelAt(12, 72).getAlpha(), 0);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
