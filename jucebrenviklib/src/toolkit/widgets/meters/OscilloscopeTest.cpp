/*
 * Checks the scopes, their trigger and window arithmetic, and the sample ring that feeds them. The
 * plain tests call static functions or the ring directly on small hand-made values. The fixture
 * tests build a scope from XML against a fake parameter model, publish a stream handle through one
 * parameter and note frequencies through another, write samples as the audio side would, then call
 * Tick with a clock value they advance themselves. That order matters: a tick can only show what
 * was bound and written before it. Tests that need a showing window skip when no display is set.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/Oscilloscope.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/OpenGLOscilloscope.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/NamedParamBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kScopeStream = 1;
constexpr uint32_t kScopeNotes = 2;
constexpr uint32_t kScopeLevel = 3;
constexpr float kScopeRate = 44100.0f;
// In nanoseconds, the unit Tick takes.
constexpr int64_t kScopeSecond = 1000000000;

// A 200 x 100 scope over a stream of the engine host at 44100 Hz, with
// room for 16 note frequencies.
class OscilloscopeTest : public ::testing::Test
{
protected:
    // Leaves the stream parameter as eight zero bytes, which is handle 0 and names no stream, so a
    // scope built now starts unbound. The notes parameter holds 64 bytes, which is 16 floats.
    // Setting the rate gives the ring its storage, so it comes before any write.
    OscilloscopeTest()
    {
        root.setBounds(0, 0, 200, 100);
        model.params[kScopeStream] = {"Stream", {}, 0.0f, 0.0f, 8, std::vector<uint8_t>(8, 0)};
        model.params[kScopeNotes] = {"Notes", {}, 0.0f, 0.0f, 64, std::vector<uint8_t>(64, 0)};
        model.params[kScopeLevel] = {"Level", {}, 0.0f, 0.0f, 0, {}};
        stream->SetRate(kScopeRate);
    }
    ~OscilloscopeTest() override
    {
        // The destructor body runs while all members still live, so the root leaves the desktop
        // and drops its recorded children before the builder, the root itself and finally the JUCE
        // initialiser are destroyed.
        if (root.isOnDesktop())
            root.removeFromDesktop();
        root.ClearRecordedChildren();
    }

    // Wraps one element in a minimal document and returns the builder's error text; the tests take
    // an empty string as success.
    std::string Build(const std::string& element)
    {
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              element + "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }
    // The extra text lands inside the opening tag, so it must be written as attributes. A build
    // error is only recorded, as ASSERT macros need a function returning void; a missing scope
    // throws, because there would be nothing to refer to.
    Oscilloscope& BuildScope(const std::string& extra = "")
    {
        EXPECT_EQ(
            Build(R"(<oscilloscope title="scope" x="0" y="0" w="200" h="100" bg-color="FF101418" )" + extra +
                  R"(><multiple_params param="Stream"/><multiple_params param="Notes"/></oscilloscope>)"),
            "");
        auto* scope = dynamic_cast<Oscilloscope*>(builder.FindComponent("scope"));
        if (scope == nullptr)
            throw std::runtime_error("no scope");
        return *scope;
    }
    // The stream parameter names the stream, as the engine host sets it.
    void PublishStream()
    {
        const uint64_t handle = AudioHistoryStreams::Publish(stream);
        // Brings the block back to 8 bytes whatever a test left in it. The handle must be in place
        // before ChangeFromHost, since the scope reads the block in answer to that notice.
        model.params[kScopeStream].data.assign(8, 0);
        std::memcpy(model.params[kScopeStream].data.data(), &handle, sizeof(handle));
        model.ChangeFromHost(kScopeStream, 0.0f);
    }
    // Takes at most 16 frequencies, the room in the 64-byte block. Unused places are zero, which
    // FitWindow ignores.
    void SetNotes(const std::vector<float>& frequencies)
    {
        std::vector<float> padded(16, 0.0f);
        std::copy(frequencies.begin(), frequencies.end(), padded.begin());
        std::memcpy(model.params[kScopeNotes].data.data(), padded.data(), 64);
        model.ChangeFromHost(kScopeNotes, 0.0f);
    }
    // The audio side writes count samples of a sine of frequency, from phase.
    void WriteSine(float frequency, size_t count, size_t& phase, float amplitude = 0.5f)
    {
        // The phase counts samples and is passed by reference, so successive blocks join without a
        // jump that could look like a crossing. The whole block must fit in the ring; a failed
        // assertion here ends only this helper, not the calling test.
        std::vector<float> block(count);
        for (size_t i = 0; i < count; ++i, ++phase)
            block[i] = amplitude * std::sin(2.0f * juce::MathConstants<float>::pi * frequency *
                                            static_cast<float>(phase) / kScopeRate);
        ASSERT_EQ(stream->Write(block.data(), nullptr, count), count);
    }
    // Returns false without a display, and the callers then skip. It runs before the scope is
    // built, so the scope joins a root that is already showing.
    bool Show()
    {
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
            return false;
        WrapperLib::InstallX11ErrorHandler();
        root.setVisible(true);
        root.addToDesktop(0);
        return root.isShowing();
    }

    // Members are built in this order and destroyed in reverse: JUCE must be up before any
    // component exists and outlive them all, and the builder refers to the root and the model
    // above it.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::testing::FakeControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::testing::NamedParamBuilder builder{
        root, model, {{"Stream", kScopeStream}, {"Notes", kScopeNotes}, {"Level", kScopeLevel}}};
    // The fixture owns the stream while a scope holds only a weak pointer, so resetting this one
    // ends the stream.
    std::shared_ptr<AudioHistoryBuffer> stream = std::make_shared<AudioHistoryBuffer>();
};

TEST(OscilloscopeWindowTest, TheWindowHoldsWholePeriodsOfTheSoundingNotes)
{
    struct Case
    {
        std::vector<float> frequencies;
        float seconds;
        int32_t samples;
    };
    // One 440 Hz period is 2.27 ms, or 100.2 samples, cut to 100. At 100 and 200 Hz, 10 ms holds
    // one and two periods. A 10 Hz period of 100 ms is capped at 80 ms, giving 3528 samples. The
    // last case shows that order and entries of zero or below do not change the result.
    const Case cases[] = {
        {{440.0f}, 1.0f / 440.0f, 100},
        {{100.0f, 200.0f}, 0.01f, 441},
        {{100.0f, 150.0f}, 0.07f, 3087},
        {{10.0f}, 0.08f, 3528},
        {{150.0f, 0.0f, -3.0f, 100.0f}, 0.07f, 3087},
    };
    for (const Case& c : cases)
    {
        const std::optional<float> window = Oscilloscope::FitWindow(c.frequencies);
        ASSERT_TRUE(window) << c.frequencies.size();
        EXPECT_NEAR(*window, c.seconds, 1e-6f) << c.frequencies.front();
        // The cast cuts rather than rounds, so a window a hair under 441 samples would give 440.
        // This makes the check stricter than the tolerance above it.
        EXPECT_EQ(static_cast<int32_t>(*window * kScopeRate), c.samples) << c.frequencies.front();
    }
    EXPECT_FALSE(Oscilloscope::FitWindow({}));
    // Infinity is greater than zero, so a test for positive values alone would let it through; NaN
    // fails every ordered comparison.
    EXPECT_FALSE(Oscilloscope::FitWindow({0.0f, -1.0f, std::nanf(""), INFINITY}));
}

TEST(OscilloscopeWindowTest, TheTriggerFindsTheCrossingOfTheSignalsMiddle)
{
    const auto sine = [](float low, float high)
    {
        std::vector<float> s(200);
        // Maps the sine's -1..1 onto low..high. Starting at phase 1, it falls through its middle
        // near index 21 and rises through it near index 53, so a search in the wrong direction
        // finds a different place.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = low + (high - low) * 0.5f * (1.0f + std::sin(0.1f * static_cast<float>(i) + 1.0f));
        return s;
    };
    struct Case
    {
        float low;
        float high;
        float level;
    };
    for (const Case& c : {Case{-0.5f, 0.5f, 0.0f}, Case{0.2f, 0.6f, 0.4f}, Case{-0.6f, -0.2f, -0.4f},
                          Case{-0.0005f, 0.0009f, 0.0f}})
    {
        const std::vector<float> s = sine(c.low, c.high);
        const float level = Oscilloscope::TriggerLevel(s);
        // In the last case the middle of the range is 0.0002, yet 0 is expected; the tolerance is
        // small enough to tell the two apart.
        EXPECT_NEAR(level, c.level, 1e-4f) << c.low;
        const float at = Oscilloscope::FindTrigger(s, 0, level);
        const auto g = static_cast<size_t>(at);
        // Stops here if the crossing has no right neighbour, since the checks below read s[g + 1].
        ASSERT_LT(g + 1, s.size());
        if (level >= 0.0f)
            EXPECT_TRUE(s[g] < level && level <= s[g + 1]) << c.low << " rises through the level";
        else
            EXPECT_TRUE(s[g] > level && level >= s[g + 1]) << c.low << " falls through the level";
    }

    // Between two samples: the linear position of the crossing.
    std::vector<float> falling(20, -0.6f);
    // This makes an earlier crossing between 0 and 1, which a search from 5 must pass over. From
    // -0.3 to -0.5 the level -0.4 lies halfway, hence 10.5.
    falling[0] = -0.2f;
    falling[10] = -0.3f;
    falling[11] = -0.5f;
    EXPECT_FLOAT_EQ(Oscilloscope::FindTrigger(falling, 5, -0.4f), 10.5f);
    std::vector<float> rising(20, 0.6f);
    rising[0] = 0.2f;
    rising[10] = 0.3f;
    rising[11] = 0.5f;
    EXPECT_FLOAT_EQ(Oscilloscope::FindTrigger(rising, 5, 0.4f), 10.5f);
    // No crossing after the search start: index 0 is tried, else the start.
    EXPECT_FLOAT_EQ(Oscilloscope::FindTrigger({0.1f, 0.5f, 0.6f, 0.6f}, 2, 0.3f), 0.5f);
    EXPECT_FLOAT_EQ(Oscilloscope::FindTrigger({0.6f, 0.6f, 0.6f}, 0, 0.3f), 0.0f);
    EXPECT_FLOAT_EQ(Oscilloscope::FindTrigger({}, 0, 0.0f), 0.0f);
    // The interpolator passes through its middle taps.
    EXPECT_FLOAT_EQ(Oscilloscope::Interpolate(0.1f, 0.2f, 0.7f, 0.3f, 0.0f), 0.2f);
    // The value at x = 1 is the next segment's value at x = 0, so neighbouring segments meet
    // without a step.
    EXPECT_FLOAT_EQ(Oscilloscope::Interpolate(0.1f, 0.2f, 0.7f, 0.3f, 1.0f), 0.7f);
}

TEST(AudioHistoryBufferTest, ValuesCrossInOrderAndAFullRingKeepsOneSlotFree)
{
    AudioHistoryBuffer ring;
    ring.SetRate(40.0f); // 9 slots
    ASSERT_EQ(ring.mCapacity, 9u);
    const float first[6] = {1, 2, 3, 4, 5, 6};
    const float second[6] = {3, 4, 5, 6, 7, 8};
    // Two channels are stored as their mean: 1 and 3 give 2, 2 and 4 give 3, up to 7. With a null
    // second channel the first is stored alone.
    EXPECT_EQ(ring.Write(first, second, 6), 6u);
    std::vector<float> out;
    EXPECT_EQ(ring.Read(out, 4), 4u);
    EXPECT_EQ(out, (std::vector<float>{2, 3, 4, 5}));
    // Wrapping past the end, up to one free slot.
    EXPECT_EQ(ring.Write(first, nullptr, 6), 6u);
    // Two values were left and six came in, which fills the 8 usable slots of 9. The full ring
    // takes nothing and keeps the old values.
    EXPECT_EQ(ring.Write(first, nullptr, 6), 0u);
    EXPECT_EQ(ring.Available(), 8u);
    out.clear();
    // Asking for more than is held returns what there is, oldest first, across the wrap.
    EXPECT_EQ(ring.Read(out, 100), 8u);
    EXPECT_EQ(out, (std::vector<float>{6, 7, 1, 2, 3, 4, 5, 6}));
    // While the storage is being swapped the audio side drops its block.
    ASSERT_TRUE(ring.TryLock());
    // Write returns at once instead of waiting for the lock, so the audio thread is not held up.
    EXPECT_EQ(ring.Write(first, nullptr, 6), 0u);
    ring.Unlock();
    EXPECT_EQ(ring.Write(first, nullptr, 3), 3u);
    ring.Discard();
    EXPECT_EQ(ring.Available(), 0u);
    // The ring is empty and unlocked here, so the null input alone is why nothing is taken.
    EXPECT_EQ(ring.Write(nullptr, nullptr, 3), 0u);
}

// Publishing does not keep a stream alive: once its last owner lets go, the same handle finds
// nothing. Handle 0 is kept for "no stream", which is also what publishing null returns.
TEST(AudioHistoryBufferTest, AHandleNamesALiveStreamOnly)
{
    auto stream = std::make_shared<AudioHistoryBuffer>();
    const uint64_t handle = AudioHistoryStreams::Publish(stream);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(AudioHistoryStreams::Find(handle), stream);
    EXPECT_EQ(AudioHistoryStreams::Find(handle + 1000), nullptr);
    EXPECT_EQ(AudioHistoryStreams::Find(0), nullptr);
    EXPECT_EQ(AudioHistoryStreams::Publish(nullptr), 0u);
    stream.reset();
    EXPECT_EQ(AudioHistoryStreams::Find(handle), nullptr);
}

TEST_F(OscilloscopeTest, BadParametersAreBuildErrors)
{
    // A data size of zero marks the parameter as holding no data. The constructor throws on this,
    // and the test reads the message back as the build error.
    model.params[kScopeNotes].dataSize = 0;
    EXPECT_NE(Build(R"(<oscilloscope title="scope" x="0" y="0" w="20" h="20"><multiple_params param="Stream"/>
                      <multiple_params param="Notes"/></oscilloscope>)")
                  .find("[Oscilloscope] Paremeter used for frequencies data is not a data."),
              std::string::npos);
    // A single param attribute supplies one parameter where two are needed.
    EXPECT_NE(Build(R"(<oscilloscope title="lone" x="0" y="0" w="20" h="20" param="Stream"/>)")
                  .find("lone: an oscilloscope needs a stream and a frequencies parameter"),
              std::string::npos);
}

TEST_F(OscilloscopeTest, AStreamIsBoundOnlyThroughALiveHandle)
{
    Oscilloscope& scope = BuildScope(R"(zoom="2.5")");
    EXPECT_FLOAT_EQ(scope.GetZoom(), 2.5f);
    EXPECT_FLOAT_EQ(scope.GetWindowSeconds(), 0.02f);
    // With all notes zero no window fits, so the default holds: 0.02 s at 44100 Hz is 882 samples.
    // The zero notes still count among the 16 frequencies, and the trace has one value per pixel
    // of the 200 wide scope.
    EXPECT_EQ(scope.GetWindowSamples(), 882);
    EXPECT_EQ(scope.GetFrequencies().size(), 16u);
    EXPECT_EQ(scope.GetDisplayValues().size(), 200u);
    // A block naming no stream, a short block and a forged handle bind nothing.
    for (const std::vector<uint8_t>& block :
         {std::vector<uint8_t>(8, 0), std::vector<uint8_t>(4, 1), std::vector<uint8_t>(8, 0xEE)})
    {
        model.params[kScopeStream].data = block;
        model.ChangeFromHost(kScopeStream, 0.0f);
        EXPECT_FALSE(scope.IsBound());
    }
    PublishStream();
    EXPECT_TRUE(scope.IsBound());
    EXPECT_FLOAT_EQ(scope.GetSampleRate(), kScopeRate);
    // The engine host dropping its stream unbinds the scope at the next tick.
    stream.reset();
    // The parameter still carries the old handle, but it now names a dead stream, so a new attempt
    // to bind finds nothing.
    scope.Tick(Oscilloscope::Now() + kScopeSecond);
    EXPECT_FALSE(scope.IsBound());
}

TEST_F(OscilloscopeTest, ASineIsShownFromARisingZeroCrossingOverItsPeriod)
{
    if (!Show())
        GTEST_SKIP() << "no display";
    Oscilloscope& scope = BuildScope();
    PublishStream();
    SetNotes({440.0f});
    // Starts partway through a period, so the trace begins at zero only if the trigger really
    // finds the crossing.
    size_t phase = 37;
    int64_t now = Oscilloscope::Now();
    for (int tick = 0; tick < 4; ++tick)
    {
        // 882 samples are 20 ms at 44100 Hz, matching the clock step and the scope's own tick.
        WriteSine(440.0f, 882, phase);
        now += 20000000;
        scope.Tick(now);
    }
    EXPECT_EQ(scope.GetWindowSamples(), 100);
    EXPECT_GE(scope.GetRedrawCount(), 1u);
    // The trace starts at the crossing and climbs a quarter period later.
    const std::vector<float>& shown = scope.GetDisplayValues();
    // 200 columns show 100 samples, half a sample each. Column 50 is sample 25, a quarter period
    // in, at the crest; column 150 is sample 75, at the trough.
    EXPECT_NEAR(shown[0], 0.0f, 0.02f);
    EXPECT_NEAR(shown[50], 0.5f, 0.02f);
    EXPECT_NEAR(shown[150], -0.5f, 0.02f);

    const juce::Image picture = scope.createComponentSnapshot(scope.getLocalBounds(), true, 1.0f);
    testing::WriteSnapshotPng(picture, (testing::detail::BuildFolder() / "oscilloscope-sine.png").string());
    // The trace's colour at the top of its arch, none far from the curve.
    const auto isTrace = [&](int x, int y)
    { return picture.getPixelAt(x, y).getGreen() > 150 && picture.getPixelAt(x, y).getRed() < 100; };
    // An amplitude of 0.5 in a height of 100 puts the crest at row 25, inside the rows searched.
    // Row 75 is its mirror image, where an upside-down trace would show.
    bool crest = false;
    for (int y = 20; y < 30; ++y)
        crest = crest || isTrace(50, y);
    EXPECT_TRUE(crest);
    EXPECT_FALSE(isTrace(50, 75));

    // Silence twice: the second silent tick does not redraw, until shown again.
    for (int tick = 0; tick < 8; ++tick)
    {
        const std::vector<float> quiet(882, 0.0f);
        stream->Write(quiet.data(), nullptr, quiet.size());
        now += 20000000;
        scope.Tick(now);
    }
    // Taken after eight silent ticks, once the sine has given way to silence. With the next one
    // that makes nine, below kQuietAfterTicks, so the scope is not yet resting.
    const uint64_t redraws = scope.GetRedrawCount();
    const std::vector<float> quiet(882, 0.0f);
    stream->Write(quiet.data(), nullptr, quiet.size());
    now += 20000000;
    scope.Tick(now);
    EXPECT_EQ(scope.GetRedrawCount(), redraws);
    // Being shown again must cause exactly one redraw, although the signal is still silent.
    scope.ShowingChanged(true);
    stream->Write(quiet.data(), nullptr, quiet.size());
    now += 20000000;
    scope.Tick(now);
    EXPECT_EQ(scope.GetRedrawCount(), redraws + 1);
}

TEST_F(OscilloscopeTest, TwoNotesGiveTheFittingWindowAndTheInfoLinesShowIt)
{
    if (!Show())
        GTEST_SKIP() << "no display";
    Oscilloscope& scope = BuildScope();
    PublishStream();
    SetNotes({100.0f, 150.0f});
    size_t phase = 0;
    int64_t now = Oscilloscope::Now();
    // 8000 samples cover the 3087 sample window more than twice, leaving room to search for a
    // trigger.
    WriteSine(100.0f, 8000, phase);
    now += 200000000;
    scope.Tick(now);
    EXPECT_NEAR(scope.GetWindowSeconds(), 0.07f, 1e-6f);
    EXPECT_EQ(scope.GetWindowSamples(), 3087);
    // A note above the sample rate keeps a window of one sample.
    SetNotes({90000.0f});
    scope.Tick(now + 20000000);
    // 44100 / 90000 is 0.49 samples, which would be cut to 0; the window is held at 1. No samples
    // were written for this tick: the new notes alone change the window.
    EXPECT_EQ(scope.GetWindowSamples(), 1);

    SetNotes({100.0f, 150.0f});
    scope.Tick(now + 40000000);
    const juce::Image picture = scope.createComponentSnapshot(scope.getLocalBounds(), true, 1.0f);
    testing::WriteSnapshotPng(picture, (testing::detail::BuildFolder() / "oscilloscope-info.png").string(),
                              2);
    // The grey info text on the dark ground, in the box of its two lines.
    int grey = 0;
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 150; ++x)
        {
            const juce::Colour c = picture.getPixelAt(x, y);
            // Counts pixels that are fairly bright with red and blue close together. The trace has
            // a red of 33 and the ground 16, so neither passes the first test.
            grey += c.getRed() > 90 && std::abs(c.getRed() - c.getBlue()) < 20 ? 1 : 0;
        }
    EXPECT_GT(grey, 100);
}

TEST(OpenGLOscilloscopeLinesTest, AFlatTraceGivesACoreGlowAndHazeAroundTheCentre)
{
    const std::vector<float> flat(30, 0.0f);
    const OpenGLOscilloscope::GlowLines lines = OpenGLOscilloscope::BuildGlowLines(flat, 1.0f, 30, 21, 1.0f);
    // 30 columns give 29 trace points. The centre is half the height in whole pixels, 21 / 2 = 10,
    // and larger y lies higher, so the top lines have the greater values.
    ASSERT_EQ(lines.trace.size(), 29u);
    for (size_t k = 1; k < lines.trace.size(); ++k)
    {
        EXPECT_FLOAT_EQ(lines.trace[k].y, 10.0f);
        EXPECT_FLOAT_EQ(lines.coreTop[k].y, 13.4f);
        EXPECT_FLOAT_EQ(lines.coreBottom[k].y, 6.6f);
        EXPECT_FLOAT_EQ(lines.glowTop[k].y, 11.0f);
        EXPECT_FLOAT_EQ(lines.glowBottom[k].y, 9.0f);
    }
    // One haze point per two columns (30 / 15), the ends included.
    EXPECT_EQ(lines.hazeTop.size(), 16u);
    EXPECT_EQ(lines.hazeTop.size(), lines.hazeCentre.size());
    EXPECT_FLOAT_EQ(lines.hazeTop.back().x, 29.0f);
    EXPECT_FLOAT_EQ(lines.hazeTop.back().y, 13.0f);
    EXPECT_FLOAT_EQ(lines.hazeBottom[3].y, 7.0f);
    // The core's half-thickness follows the UI scale down to 1.5 pixels.
    EXPECT_FLOAT_EQ(OpenGLOscilloscope::BuildGlowLines(flat, 1.0f, 30, 21, 0.25f).coreTop[1].y, 11.5f);
}

TEST(OpenGLOscilloscopeLinesTest, TheBandsFollowTheTraceItsZoomAndItsSlope)
{
    std::vector<float> ramp(40);
    // 0.01 per sample times the half-height of 50 is 0.5 pixels a column, the slope used below. At
    // column 20 the trace is 10 pixels above the centre, or 20 at zoom 2.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.01f * static_cast<float>(i);
    const auto one = OpenGLOscilloscope::BuildGlowLines(ramp, 1.0f, 40, 100, 1.0f);
    const auto two = OpenGLOscilloscope::BuildGlowLines(ramp, 2.0f, 40, 100, 1.0f);
    EXPECT_FLOAT_EQ(one.trace[20].y, 0.2f * 50.0f + 50.0f);
    EXPECT_FLOAT_EQ(two.trace[20].y - 50.0f, 2.0f * (one.trace[20].y - 50.0f));
    // The glow is moved straight up by a tenth of the half-height, whatever the zoom or slope.
    EXPECT_FLOAT_EQ(two.glowTop[20].y, two.trace[20].y + 5.0f);
    // A slope of 0.5 pixels a column moves the core sideways by L m / sqrt(1 + m^2).
    const float m = 0.5f;
    // The core is offset at right angles to the trace, so its thickness stays 3.4 on a slope: here
    // about 1.52 pixels to the left and 3.04 up.
    EXPECT_NEAR(one.coreTop[20].x, 20.0f - 3.4f * m / std::sqrt(1.0f + m * m), 1e-4f);
    EXPECT_NEAR(one.coreTop[20].y, one.trace[20].y + 3.4f / std::sqrt(1.0f + m * m), 1e-4f);
    // Narrow widgets: under 3 columns only the haze has two points; from 3
    // to 14 columns it takes every column.
    const auto narrow = OpenGLOscilloscope::BuildGlowLines({}, 1.0f, 2, 20, 1.0f);
    // An empty trace is drawn as zeros, so the haze still lies 3 pixels from the centre at 10.
    EXPECT_EQ(narrow.trace.size(), 1u);
    ASSERT_EQ(narrow.hazeTop.size(), 2u);
    EXPECT_FLOAT_EQ(narrow.hazeTop[1].y, 13.0f);
    // 10 / 15 is 0 in whole numbers, so the step is held at 1 and columns 0 to 9 give ten points.
    EXPECT_EQ(
        OpenGLOscilloscope::BuildGlowLines(std::vector<float>(10, 0.0f), 1.0f, 10, 20, 1.0f).hazeTop.size(),
        10u);
}

TEST_F(OscilloscopeTest, TheOpenGLFormDrawsNoTraceInSoftware)
{
    ASSERT_EQ(Build(R"(<opengl_oscilloscope title="gl" x="0" y="0" w="60" h="40" bg-color="FF101418">
                       <multiple_params param="Stream"/><multiple_params param="Notes"/></opengl_oscilloscope>)"),
              "");
    auto* scope = dynamic_cast<OpenGLOscilloscope*>(builder.FindComponent("gl"));
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->IsRenderedWithOpenGL());
    // Without a context the render does nothing.
    scope->RenderOpenGLContent();
    // A software image lets the pixels be read back without a context. The ground is opaque, so
    // its colour must come back exactly, and one differing pixel ends the test.
    juce::Image picture(juce::Image::ARGB, 60, 40, true, juce::SoftwareImageType());
    juce::Graphics g(picture);
    scope->DrawBackground(g);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(picture.getPixelAt(x, y).getARGB(), 0xFF101418u) << x << "," << y;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
