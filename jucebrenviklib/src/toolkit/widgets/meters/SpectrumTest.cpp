/*
 * Exercises the spectrum widget from the outside: each test builds one from an XML view, binds it
 * to published sample streams and checks the analysis, grid, slots, repaint area or picture that
 * results. The usual order is Build, then Point to hand over a stream's handle, then Feed to push
 * samples and run the updates that a timer would otherwise trigger. Build replaces the widget, so
 * the binding and references into the old analysis end there, while the streams and their sample
 * rates last for the whole test.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "basictools/testing/AllocationCounter.h"
#include "jucebrenviklib/src/model/basics/fixtures/PublishedStream.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/SilentOpenGLCalls.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kSpStreamA = 120;
constexpr uint32_t kSpStreamB = 121;
constexpr uint32_t kSpPlain = 122;

std::vector<float> SpSine(float hz, float amplitude, float rate, size_t count)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / rate);
    return samples;
}

// A spectrum "sp" of 1000 x 200 over the stream parameters Out (and Out2),
// whose values are the handles of published streams.
class SpectrumTest : public ::testing::Test
{
protected:
    SpectrumTest()
    {
        root.setBounds(0, 0, 1000, 300);
        // The stream parameters differ from Level in the fifth and the last field; a spectrum
        // built on Level is refused as not being stream data.
        model.params[kSpStreamA] = {"Out", {}, 0.0f, 0.0f, 8, {}, true};
        model.params[kSpStreamB] = {"Out2", {}, 0.0f, 0.0f, 8, {}, true};
        model.params[kSpPlain] = {"Level", {}, 0.0f, 0.0f, 0, {}, false};
    }

    // Returns the builder's error, empty on success, and leaves spectrum null when no spectrum
    // named "sp" came out. The old pointer, components and error are cleared first, so that
    // neither a stale widget nor an earlier message can pass for the result of this build.
    std::string Build(const std::string& attributes, const std::string& param = "param=\"Out\"",
                      const std::string& children = "")
    {
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><spectrum title=\"sp\" x=\"0\" "
                        "y=\"0\" w=\"1000\" h=\"200\" " +
                            param + " " + attributes + ">" + children +
                            "</spectrum></components></rootnode>");
        spectrum = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        spectrum = dynamic_cast<Spectrum*>(builder.FindComponent("sp"));
        return builder.GetLastError();
    }

    // Writes the handle into the parameter's bytes and announces the change. A size below 8 cuts
    // the handle short, which lets a test offer data too small to hold one; a larger size is
    // padded with zeros.
    void Point(uint32_t id, uint64_t handle, size_t size = sizeof(uint64_t))
    {
        std::vector<uint8_t>& data = model.params[id].data;
        data.assign(size, 0);
        std::memcpy(data.data(), &handle, std::min(size, sizeof(handle)));
        model.ChangeFromHost(id, 0.0f);
    }

    // Push may take fewer samples than offered, so updates alternate with pushes to make room for
    // the rest. The spectrum must already be pointed at this owner, or the loop could not end once
    // the ring is full.
    void Feed(testing::PublishedStream& owner, const std::vector<float>& samples)
    {
        for (size_t done = 0; done < samples.size();)
        {
            const size_t n = owner.Push(samples.data() + done, samples.size() - done);
            done += n;
            spectrum->UpdateSpectrum();
        }
    }

    // The point with the largest level, and that level.
    std::pair<size_t, float> Peak(size_t stream = 0) const
    {
        // Needs a stream whose points are set up, since the largest element of an empty vector
        // cannot be read. Among equal levels the lowest point wins.
        const std::vector<float>& db = spectrum->Analysis().levelsDb[stream];
        const auto top = std::max_element(db.begin(), db.end());
        return {static_cast<size_t>(top - db.begin()), *top};
    }

    // Signature must be given by the caller and match the slot exactly, because any_cast throws
    // for any other std::function type. The assertion leaves just this helper, so the calling test
    // runs on after a failure.
    template <typename Signature, typename... Args> void Slot(const std::string& name, Args... args)
    {
        SignalInfo info;
        ASSERT_TRUE(spectrum->GetSlot(name, info));
        boost::any_cast<std::function<Signature>>(info.object)(args...);
    }

    // Declared first so that JUCE is up before the components are constructed and goes down after
    // they are destroyed. The builder refers to root and model and therefore follows them.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    testing::PublishedStream ownerA;
    testing::PublishedStream ownerB;
    Spectrum* spectrum = nullptr;
};

TEST_F(SpectrumTest, BadElementsAreRefusedWithTheirMessages)
{
    const struct
    {
        const char* attributes;
        const char* param;
        const char* message;
    } cases[] = {
        {"", "", "sp: Stream parameter ID is mandatory."},
        {"", "param=\"Level\"", "param must be a stream data."},
        {"alpha-mapping-order=\"0\"", "param=\"Out\"", "sp: Exponential mapping can't have 0 order"},
        {"overlap-factor=\"2\" hop-size-ms=\"10\"", "param=\"Out\"",
         "sp: hop-size and overlap-factor are exclusive."},
        {"window-size-samples=\"1000\"", "param=\"Out\"", "window-size-samples must be a power of two."},
        {"window-size-samples=\"0\"", "param=\"Out\"", "window-size-samples must be a power of two."},
        {"window-size-samples=\"2\"", "param=\"Out\"", "must be between 4 and 131072."},
        {"window-size-samples=\"262144\"", "param=\"Out\"", "must be between 4 and 131072."},
        {"db-lines-interval=\"0\"", "param=\"Out\"", "db-lines-interval has value: 0. Should be > 0 "},
        {"time-avg-ms=\"0\"", "param=\"Out\"", "time-avg-ms has value"},
        {"frequency-axis=\"octave\"", "param=\"Out\"", "frequency-axis has unknown value: octave."},
        {"display-mode=\"bars\"", "param=\"Out\"", "display-mode has unknown value: bars."},
    };
    // Messages are matched as substrings. For the window size, 0 fails as no power of two, while 2
    // and 262144 are powers of two just outside the bounds of 4 and 131072.
    for (const auto& c : cases)
    {
        EXPECT_NE(Build(c.attributes, c.param).find(c.message), std::string::npos) << c.attributes << c.param;
        EXPECT_EQ(spectrum, nullptr);
    }
}

TEST_F(SpectrumTest, SinesReadTheirLevelAtTheirFrequency)
{
    ASSERT_EQ(Build("window-size-samples=\"4096\" min-frequency=\"20\" max-frequency=\"20000\""), "");
    Point(kSpStreamA, ownerA.Handle());
    EXPECT_FLOAT_EQ(spectrum->Analysis().sampleRate, 48000.0f);
    ASSERT_EQ(spectrum->Analysis().pointCount, 1000u);
    const struct
    {
        float hz;
        float amplitude;
        float dB;
        float tolerance;
    } cases[] = {
        // On a bin (85 and 427 of 11.72 Hz): the level itself.
        {996.09375f, 1.0f, 0.0f, 0.05f},
        {5003.90625f, 0.1f, -20.0f, 0.05f},
        // Between bins the Hann window loses up to 1.42 dB.
        {1000.0f, 1.0f, 0.0f, 1.45f},
        {205.0f, 0.5f, -6.02f, 1.45f},
    };
    // The expected levels are 20 * log10 of the amplitude: 0.1 gives -20 dB and 0.5 gives -6.02
    // dB. Each case builds anew, so that no smoothed level of the previous sine is left over.
    for (const auto& c : cases)
    {
        Build("window-size-samples=\"4096\" min-frequency=\"20\" max-frequency=\"20000\"");
        Point(kSpStreamA, ownerA.Handle());
        Feed(ownerA, SpSine(c.hz, c.amplitude, 48000.0f, 4 * 4096));
        const auto [column, level] = Peak();
        // Within a point or, where points are narrower, within a bin.
        EXPECT_NEAR(spectrum->Analysis().pointFrequencies[column], c.hz,
                    std::max(c.hz * 0.01f, spectrum->Analysis().binWidth))
            << c.hz;
        EXPECT_NEAR(level, c.dB, c.tolerance) << c.hz;
        // Falling between bins can only lower the reading, so the upper limit stays tight even
        // where the tolerance below is 1.45 dB.
        EXPECT_LE(level, c.dB + 0.05f) << c.hz;
        EXPECT_TRUE(spectrum->Analysis().hasData[0]);
        // Far from the sine the window's leakage is deep down.
        EXPECT_LT(spectrum->Analysis().levelsDb[0][column > 500 ? 100 : 900], c.dB - 60.0f) << c.hz;
    }
}

TEST_F(SpectrumTest, SilenceDecaysAndHiddenStreamsKeepTheirLevels)
{
    ASSERT_EQ(Build("window-size-samples=\"1024\""), "");
    Point(kSpStreamA, ownerA.Handle());
    Feed(ownerA, SpSine(1000.0f, 1.0f, 48000.0f, 4096));
    const float loud = Peak().second;
    const std::vector<float> silence(1024, 0.0f);
    Feed(ownerA, silence);
    EXPECT_LT(Peak().second, loud);
    EXPECT_TRUE(spectrum->Analysis().hasData[0]);
    // The count bounds the wait, so that levels which never die away fail the test instead of
    // hanging it.
    for (int i = 0; i < 400 && spectrum->Analysis().hasData[0]; ++i)
        Feed(ownerA, silence);
    EXPECT_FALSE(spectrum->Analysis().hasData[0]);

    Feed(ownerA, SpSine(1000.0f, 1.0f, 48000.0f, 4096));
    const std::vector<float> before = spectrum->Analysis().levelsDb[0];
    // Slots number the streams from 1, so this hides stream 0. Its levels must then stay as they
    // were, yet its samples must still be taken out of the ring, which the check on Readable
    // covers.
    Slot<void(int, int)>("DisplaySpectrum", 1, 0);
    Feed(ownerA, silence);
    EXPECT_EQ(spectrum->Analysis().levelsDb[0], before);
    EXPECT_EQ(ownerA.Readable(), 0u);
    Slot<void(int, int)>("DisplaySpectrum", 5, 1); // no such stream
    Slot<void(int, int)>("DisplaySpectrum", 1, 1);
    // Showing the stream again clears the smoothed levels, so the sine from before it was hidden
    // cannot reappear.
    EXPECT_EQ(spectrum->Analysis().smoothedLevels[0][500], 0.0f);
}

TEST_F(SpectrumTest, TheSetUpFollowsTheAttributesAndTheRate)
{
    // The default hop is half the window. Otherwise 10 ms at 48 kHz makes 480 samples, and a
    // factor of 4 makes 16384 / 4 = 4096; a factor of 0.5 is held to one whole window and a hop of
    // 0 ms to one sample. A window that follows the rate doubles at 96 kHz. Frequency limits
    // outside 1 to 22050 Hz are pulled in, and at 44.1 kHz the top stays just below half the rate.
    const struct
    {
        const char* attributes;
        float rate;
        size_t window;
        size_t hop;
        float top;
    } cases[] = {
        {"", 48000.0f, 16384, 8192, 22050.0f},
        {"", 44100.0f, 16384, 8192, 22047.0f},
        {"hop-size-ms=\"10\"", 48000.0f, 16384, 480, 22050.0f},
        {"overlap-factor=\"4\"", 48000.0f, 16384, 4096, 22050.0f},
        {"overlap-factor=\"0.5\"", 48000.0f, 16384, 16384, 22050.0f},
        {"hop-size-ms=\"0\"", 48000.0f, 16384, 1, 22050.0f},
        {"window-size-follows-sample-rate=\"1\"", 96000.0f, 32768, 16384, 22050.0f},
        {"window-size-follows-sample-rate=\"1\"", 48000.0f, 16384, 8192, 22050.0f},
        {"max-frequency=\"30000\" min-frequency=\"0.5\"", 48000.0f, 16384, 8192, 22050.0f},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Build(c.attributes), "") << c.attributes;
        // Set before Point, so that the set-up made on binding already sees this rate. It outlasts
        // the loop, which is why the last check sets 48 kHz again.
        ownerA.SetSampleRate(c.rate);
        Point(kSpStreamA, ownerA.Handle());
        const SpectrumAnalysis& a = spectrum->Analysis();
        EXPECT_EQ(a.windowSize, c.window) << c.attributes;
        EXPECT_EQ(a.hop, c.hop) << c.attributes;
        EXPECT_FLOAT_EQ(a.HighFrequency(), c.top) << c.attributes;
        EXPECT_FLOAT_EQ(a.LowFrequency(), 1.0f) << c.attributes;
        EXPECT_NEAR(a.pointFrequencies.back(), c.top, 1.0f) << c.attributes;
    }
    ASSERT_EQ(Build(""), "");
    ownerA.SetSampleRate(48000.0f);
    Point(kSpStreamA, ownerA.Handle());
    // A hop of 8192 samples lasts about 171 ms at 48 kHz, well over the 70 ms of averaging, which
    // puts the coefficient close to 1.
    EXPECT_NEAR(spectrum->Analysis().smoothingCoefficient, 0.9953f, 0.0005f);
}

TEST_F(SpectrumTest, TheGridHasItsLinesAndLabels)
{
    ASSERT_EQ(Build(""), "");
    ownerA.SetSampleRate(44100.0f);
    Point(kSpStreamA, ownerA.Handle());
    const SpectrumAnalysis& a = spectrum->Analysis();
    EXPECT_EQ(a.frequencyLabels, (std::vector<std::string>{"100Hz", "1kHz", "10kHz"}));
    ASSERT_EQ(a.thinLineX.size(), 28u);
    // 10 Hz is one decade above 1 Hz: a quarter of the 4.34 decades shown.
    EXPECT_NEAR(a.thinLineX[0], 999.0f / FastLog10(22047.0f), 2.0f);
    // 80 Hz lies about 22 points left of the 100 Hz line and makes way for its label; 70 Hz, about
    // 36 points away, keeps its full height.
    EXPECT_EQ(a.thinLineShortened[7], 1.0f); // 80 Hz
    EXPECT_EQ(a.thinLineShortened[6], 0.0f);
    std::vector<int> expected;
    for (int v = -12; v > -160; v -= 12)
        expected.push_back(v);
    expected.insert(expected.begin(), 0);
    EXPECT_EQ(spectrum->GetDbLineValues(), expected);

    ASSERT_EQ(Build("frequency-axis=\"lin\""), "");
    Point(kSpStreamA, ownerA.Handle());
    const SpectrumAnalysis& lin = spectrum->Analysis();
    // Lines stand at each kHz from 1 to 22, and the four multiples of 5 kHz are bold, which leaves
    // 18 thin ones.
    EXPECT_EQ(lin.thinLineX.size(), 18u);
    EXPECT_EQ(lin.frequencyLabels, (std::vector<std::string>{"5kHz", "10kHz", "15kHz", "20kHz"}));
    EXPECT_NEAR(lin.boldLineX[1], (10000.0f - 1.0f) * 1000.0f / 22046.0f, 0.01f);

    ASSERT_EQ(Build("min-frequency=\"500\""), "");
    Point(kSpStreamA, ownerA.Handle());
    EXPECT_TRUE(spectrum->Analysis().thinLineX.empty());

    ASSERT_EQ(Build("db-auto-scale=\"1\""), "");
    // No level has arrived yet, so the grid uses its stand-by range of -220 to -180 dB, whose top
    // is a multiple of 12 and becomes the first line.
    EXPECT_EQ(spectrum->GetDbLineValues().front(), -180);
}

TEST_F(SpectrumTest, OnlyLiveStreamsAreFollowed)
{
    ASSERT_EQ(Build(""), "");
    Point(kSpStreamA, ownerA.Handle() + 1000);
    EXPECT_EQ(spectrum->GetStream(0), nullptr) << "a handle no one published";
    // Four bytes cannot hold a handle, so the parameter counts as unbound and the timer stays off.
    Point(kSpStreamA, ownerA.Handle(), 4);
    EXPECT_EQ(spectrum->GetStream(0), nullptr);
    EXPECT_FALSE(spectrum->isTimerRunning());
    Point(kSpStreamA, ownerA.Handle());
    EXPECT_EQ(spectrum->GetStream(0), ownerA.Stream());
    EXPECT_TRUE(spectrum->isTimerRunning());
    // A stream its owner drops is no longer read.
    {
        testing::PublishedStream brief;
        Point(kSpStreamA, brief.Handle());
        EXPECT_EQ(spectrum->GetStream(0), brief.Stream());
    }
    // The owner is gone by now; the update must notice this, report no analysed window and let go
    // of the stream.
    EXPECT_FALSE(spectrum->UpdateSpectrum());
    EXPECT_EQ(spectrum->GetStream(0), nullptr);
}

TEST_F(SpectrumTest, ColourSlotsParseHexadecimal)
{
    ASSERT_EQ(Build("spectrum-color-1=\"ff102030\" spectrum-color-2=\"ff405060\"", "",
                    "<multiple_params param=\"Out\"/><multiple_params param=\"Out2\"/>"),
              "");
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->GetColours(), (std::vector<uint32_t>{0xff102030u, 0xff405060u}));
    Slot<void(const std::string&, int)>("SetSpectrumColorForIndex", std::string("0x80ff0000"), 2);
    EXPECT_EQ(spectrum->GetColours()[1], 0x80ff0000u);
    Slot<void(const std::string&, int)>("SetSpectrumOutlineColorForIndex", std::string("ff00ff00"), 1);
    EXPECT_EQ(spectrum->GetOutlineColours()[0], 0xff00ff00u);
    // There are two streams, so index 3 must change nothing and add no entry. The next call has no
    // index and sets both streams, and its unreadable text gives transparent white.
    Slot<void(const std::string&, int)>("SetSpectrumColorForIndex", std::string("ff00ff00"), 3);
    Slot<void(const std::string&)>("SetSpectrumColor", std::string("zz"));
    EXPECT_EQ(spectrum->GetColours(), (std::vector<uint32_t>{0x00FFFFFFu, 0x00FFFFFFu}));
    Slot<void(int, int)>("SetdBScale", -90, 6);
    EXPECT_FLOAT_EQ(spectrum->GetMinDb(), -90.0f);
    EXPECT_FLOAT_EQ(spectrum->GetMaxDb(), 6.0f);
}

// A tick that analysed a window: under OpenGL only the amplitude labels'
// strip is repainted (the frame brings the curves along), and nothing but an
// OpenGL frame when no label can change; painted in software, everything.
TEST_F(SpectrumTest, ATickRepaintsOnlyWhatChanged)
{
    // An empty area stands for no repaint. The 42 pixels are three label heights of 14, the width
    // DrawLabels gives the amplitude labels.
    const struct
    {
        const char* attributes;
        bool openGL;
        std::optional<juce::Rectangle<int>> area;
    } cases[] = {
        {"", true, juce::Rectangle<int>(0, 0, 42, 200)},
        {"display-mode=\"gradient\"", true, std::nullopt},
        {"display-amplitude-labels=\"false\"", true, std::nullopt},
        {"", false, juce::Rectangle<int>(0, 0, 1000, 200)},
    };
    DeclarativeUI::testing::SilentOpenGLCalls gl;
    for (const auto& c : cases)
    {
        ASSERT_EQ(Build(c.attributes), "") << c.attributes;
        DeclarativeUI::RenderContext context;
        context.openGL = c.openGL ? &gl : nullptr;
        spectrum->SetRenderContext(&context);
        EXPECT_EQ(spectrum->AreaToRepaintAfterUpdate(), c.area) << c.attributes << " " << c.openGL;
        // The context lives for one pass of the loop, so the spectrum must drop its pointer before
        // the context is destroyed.
        spectrum->SetRenderContext(nullptr);
    }
}

TEST_F(SpectrumTest, AnalysingAllocatesNothing)
{
    ASSERT_EQ(Build("window-size-samples=\"32768\""), "");
    Point(kSpStreamA, ownerA.Handle());
    const std::vector<float> sine = SpSine(440.0f, 0.5f, 48000.0f, 40000);
    // A window takes several pulls of the fifth of a second the ring holds.
    bool updated = false;
    ::Brenvik::testing::StartCountingAllocations();
    for (size_t done = 0; done < sine.size();)
    {
        done += ownerA.Push(sine.data() + done, sine.size() - done);
        // The update stands first, because once updated is true the short circuit would otherwise
        // skip it and the ring would no longer be emptied.
        updated = spectrum->UpdateSpectrum() || updated;
    }
    // Counting stops ahead of the expectations, which may allocate themselves. That updated is
    // true shows a window really was analysed, without which a count of 0 would prove nothing.
    const long allocations = ::Brenvik::testing::StopCountingAllocations();
    EXPECT_TRUE(updated);
    EXPECT_EQ(allocations, 0);
}

TEST_F(SpectrumTest, ModesDrawTheirPictures)
{
    const char* modes[] = {"curve", "plain-curve-outlined", "gradient", "plain-curve", "curve-gradient"};
    for (const char* mode : modes)
    {
        ASSERT_EQ(Build(std::string("window-size-samples=\"4096\" min-db=\"-100\" max-db=\"6\" "
                                    "spectrum-outline-color=\"ffffffff\" spectrum-color=\"ff3080c0\" "
                                    "fill-pretty-alpha=\"1\" display-mode=\"") +
                        mode + "\""),
                  "");
        Point(kSpStreamA, ownerA.Handle());
        std::vector<float> mix = SpSine(1000.0f, 0.5f, 48000.0f, 4 * 4096);
        const std::vector<float> high = SpSine(8000.0f, 0.05f, 48000.0f, mix.size());
        // The added noise is computed from the index and not drawn at random, so that each run
        // gives the same picture to compare.
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += high[i] + 0.001f * std::sin(static_cast<float>(i * i % 977));
        Feed(ownerA, mix);
        EXPECT_TRUE(testing::MatchesApprovedPicture(
            testing::OnBlack(spectrum->createComponentSnapshot(spectrum->getLocalBounds(), true, 1.0f)),
            std::string("spectrum-") + mode))
            << mode;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
