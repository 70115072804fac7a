/*
 * Drives a LoFiFilterScreen built from XML text and checks its numbers, its reaction to input and
 * its pixels. A fixture holds a parameter model, a view builder and two published audio streams;
 * Build writes the XML, replaces the screen and runs one timer tick, so it must succeed before
 * anything dereferences the screen. Host changes then go through the model to the screen, audio
 * goes through the streams to the spectrum analysis, and results are read from getters or from a
 * snapshot laid on black. Time is a fixture value advanced by hand, so the idle delay is tested
 * without waiting.
 */
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/LoFiFilterScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/basics/fixtures/PublishedStream.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Ids key the model's tables and ChangeFromHost, while the XML binds by the names given in the
// fixture. The two meet only in model.params, so a new control needs an entry in both places.
constexpr uint32_t kLoFiRate = 170;
constexpr uint32_t kLoFiRateCont = 171;
constexpr uint32_t kLoFiJitter = 172;
constexpr uint32_t kLoFiPreOn = 173;
constexpr uint32_t kLoFiPreFreq = 174;
constexpr uint32_t kLoFiPostOn = 175;
constexpr uint32_t kLoFiPostFreq = 176;
constexpr uint32_t kLoFiRateBy = 177;
constexpr uint32_t kLoFiFactor = 178;
constexpr uint32_t kLoFiBits = 179;
constexpr uint32_t kLoFiOutput = 180;
constexpr uint32_t kLoFiInput = 181;

// A screen "lofi" of 300 x 100 over Rate (200 Hz to 44.1 kHz, linear), the
// other controls and two published streams at 44.1 kHz, from 20 Hz up.
class LoFiScreenTest : public ::testing::Test
{
protected:
    LoFiScreenTest()
    {
        root.setBounds(0, 0, 400, 300);
        const std::pair<uint32_t, const char*> params[] = {
            {kLoFiRate, "Rate"},         {kLoFiRateCont, "RateCont"}, {kLoFiJitter, "Jitter"},
            {kLoFiPreOn, "PreOn"},       {kLoFiPreFreq, "PreFreq"},   {kLoFiPostOn, "PostOn"},
            {kLoFiPostFreq, "PostFreq"}, {kLoFiFactor, "Factor"},     {kLoFiBits, "Bits"},
        };
        // Values are normalised to 0..1 and start in the middle. Tests rely on that 0.5: the drag
        // test counts from it, and the bit depth starts at 1.5 + 0.5 * 14.5 = 8.75 bits.
        for (const auto& [id, name] : params)
            model.params[id] = {name, {}, 0.5f, 0.0f, 0, {}};
        // The choices run from 0 (Factor) to 1 (Frequency), so the screen follows the Rate until a
        // test sets this to 0.
        model.params[kLoFiRateBy] = {"RateBy", {"Factor", "Frequency"}, 1.0f, 0.0f, 0, {}};
        model.params[kLoFiInput] = {"Input", {}, 0.0f, 0.0f, 8, input.Value(), true};
        model.params[kLoFiOutput] = {"Output", {}, 0.0f, 0.0f, 8, output.Value(), true};
        // Gives a parameter a plain range, so a test reaches a plain value v with (v - min) / (max
        // - min): 2000 Hz is 1800 / 43900. The filter frequencies get no range here; their 0..1
        // shows up on the screen as -4 to 4 octaves.
        const auto linear = [this](uint32_t id, float min, float max)
        {
            MappingTools::PotardMapping mapping;
            mapping.min = min;
            mapping.max = max;
            model.mappings[id] = mapping;
        };
        linear(kLoFiRate, 200.0f, 44100.0f);
        linear(kLoFiFactor, 1.0f, 80.0f);
        linear(kLoFiBits, 1.5f, 16.0f);
        // The idle delay runs on the test's own clock.
        now = std::chrono::steady_clock::now();
    }

    // Builds the screen with the required parameters but those left out.
    std::string Build(const std::vector<std::string>& leftOut = {}, bool withFilters = true,
                      const std::string& more = {}, const std::string& attributes = {})
    {
        std::string params;
        const std::pair<const char*, const char*> required[] = {{"audio-input", "Input"},
                                                                {"audio-output", "Output"},
                                                                {"freq", "Rate"},
                                                                {"freq-cont", "RateCont"},
                                                                {"jitter", "Jitter"}};
        for (const auto& [title, param] : required)
            if (std::find(leftOut.begin(), leftOut.end(), title) == leftOut.end())
                params += std::string("<multiple_params title=\"") + title + "\" param=\"" + param + "\"/>";
        // Extra parameter elements follow the required ones as raw XML, so a test can bind the
        // optional controls without a flag for each.
        params += more;
        if (withFilters)
            params += R"(<multiple_params title="pre-filter-on" param="PreOn"/>
                <multiple_params title="pre-filter-freq" param="PreFreq"/>
                <multiple_params title="post-filter-on" param="PostOn"/>
                <multiple_params title="post-filter-freq" param="PostFreq"/>)";
        // The caller's attributes are appended to the same start tag, so they must not repeat one
        // given here: a duplicate attribute is not well-formed XML. Labels are off and the grid is
        // dark (0x30 of 0xff, about 0.19 in brightness), which keeps both under the 0.4 that the
        // line search below looks for.
        const std::string main = folder.Write(
            "main.xml",
            R"(<rootnode syntax_version="2"><components><filterscreen_lofi title="lofi" x="0" y="0"
                w="300" h="100" bg-color="ff202428" nyquist-color="ffffffff" nyquist-thickness="2"
                filter-curve-color="ff40a0ff" min-frequency="20" display-frequency-labels="0"
                display-amplitude-labels="0" grid-color="ff303030" bold-lines-highlight-color="ff303030" )" +
                attributes + ">" + params + "</filterscreen_lofi></components></rootnode>");
        // A test may build several times. Dropping the earlier components and error first means
        // that "lofi" is found only if this build made it, and that an old message is not returned
        // as a new one.
        screen = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        screen = dynamic_cast<LoFiFilterScreen*>(builder.FindComponent("lofi"));
        // Stays null after a failed build, which the test of the missing parameters expects.
        if (screen != nullptr)
        {
            // The lambda reads the fixture's time at each call, so advancing it later moves the
            // screen's clock too.
            screen->SetClock([this] { return now; });
            // The first tick finds the spectrum's points.
            screen->timerCallback();
        }
        // An empty string means that the build succeeded.
        return builder.GetLastError();
    }

    // Gives 65536 samples, about 1.5 s at 44.1 kHz, with a peak of 0.5, which leaves room to add
    // further tones below full scale.
    static std::vector<float> Tone(float hz)
    {
        std::vector<float> samples(4 * 16384);
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = 0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * hz * static_cast<float>(k) /
                                         44100.0f);
        return samples;
    }

    // Both streams, a fifth of a second at a time as their rings hold it,
    // pulled after each.
    void Feed(const std::vector<float>& in, const std::vector<float>& out)
    {
        for (size_t done = 0; done < in.size() && done < out.size();)
        {
            // Push may take less than it is offered, so the loop advances by what the input took.
            // The output gets the same count, which keeps the two streams aligned, and the pull
            // comes before the next block is pushed.
            const size_t n = input.Push(in.data() + done, std::min(in.size(), out.size()) - done);
            output.Push(out.data() + done, n);
            done += n;
            screen->UpdateSpectrum();
        }
    }

    // Reaches the mode through the named slot, so the slot's registration is tested as well. The
    // any_cast needs exactly this std::function type and throws on another. A failed ASSERT leaves
    // only this helper, not the calling test.
    void Mode(const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(screen->GetSlot("SetDisplayMode", info));
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }

    // Coordinates are relative to the screen. Every event carries (150, 50) as well, the point
    // where the drag test presses, so a test that presses elsewhere would need another value here.
    juce::MouseEvent Mouse(int x, int y) const
    {
        return SliderTesting::SliderTestEvent(*screen, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys::leftButtonModifier, 1, {150.0f, 50.0f});
    }

    // Declared first so that JUCE is initialised before the components below are constructed and
    // shut down after they are destroyed.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    testing::PublishedStream input{44100.0f};
    testing::PublishedStream output{44100.0f};
    std::chrono::steady_clock::time_point now;
    // Does not own the screen; it is valid until the next Build.
    LoFiFilterScreen* screen = nullptr;
};

TEST_F(LoFiScreenTest, RequiredParametersAndValues)
{
    for (const char* missing : {"audio-input", "audio-output", "freq", "freq-cont", "jitter"})
    {
        // One parameter is left out at a time, so the message must name exactly that one.
        EXPECT_NE(Build({missing}).find(std::string(missing) + " param not defined"), std::string::npos)
            << missing;
        EXPECT_EQ(screen, nullptr);
    }
    // The filters are optional: an effect without them shows the line only.
    ASSERT_EQ(Build({}, false), "");
    EXPECT_FALSE(screen->IsPreFilterOn());

    ASSERT_EQ(Build(), "");
    ASSERT_TRUE(screen->HasPoints());
    model.ChangeFromHost(kLoFiRate, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 22050.0f);
    // At the right edge of the 20 Hz to 22.047 kHz axis, or just beyond.
    EXPECT_NEAR(screen->NyquistX(), 299.0f, 0.5f);
    // 2000 Hz as a normalised value; half of it, 1000 Hz, is the Nyquist frequency.
    model.ChangeFromHost(kLoFiRate, (2000.0f - 200.0f) / 43900.0f);
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 1000.0f);
    // The axis is logarithmic over 300 columns, numbered 0 to 299. 1000 Hz is 50 times the 20 Hz
    // at the left: 1.699 of 3.042 decades, or about column 167.
    EXPECT_NEAR(screen->NyquistX(), 299.0f * std::log10(50.0f) / std::log10(22047.0f / 20.0f), 0.5f);
    model.ChangeFromHost(kLoFiPreOn, 1.0f);
    // The range is eight octaves centred on 0: 0.625 * 8 - 4 = 1, and 0 below gives -4.
    model.ChangeFromHost(kLoFiPreFreq, 0.625f);
    EXPECT_TRUE(screen->IsPreFilterOn());
    EXPECT_FLOAT_EQ(screen->GetPreFilterOctaves(), 1.0f);
    model.ChangeFromHost(kLoFiPostFreq, 0.0f);
    EXPECT_FLOAT_EQ(screen->GetPostFilterOctaves(), -4.0f);
}

// The line's and the curves' colours show their disabled variants on a
// disabled screen, and keep their own colour without one.
TEST_F(LoFiScreenTest, ColoursTakeTheirStateVariants)
{
    // The line gets only a disabled variant and the curves only a hover variant, so disabling the
    // screen must change the first colour and leave the second.
    ASSERT_EQ(Build({}, true, {}, R"(disable-nyquist-color="ff808080" hover-filter-curve-color="ffff0000")"),
              "");
    EXPECT_EQ(screen->GetNyquistColour(), juce::Colour(0xffffffffu));
    EXPECT_EQ(screen->GetFilterCurveColour(), juce::Colour(0xff40a0ffu));
    screen->setEnabled(false);
    EXPECT_EQ(screen->GetNyquistColour(), juce::Colour(0xff808080u));
    EXPECT_EQ(screen->GetFilterCurveColour(), juce::Colour(0xff40a0ffu));
    const juce::Image image =
        testing::OnBlack(screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f));
    // The 2-pixel line covers at least one column in full.
    const int x = static_cast<int>(screen->NyquistX());
    bool grey = false;
    // The line's x can fall between pixels, where edge columns are blended with the background.
    // Only a fully covered column has the exact grey, so the neighbours are searched too.
    for (int dx = -2; dx <= 2; ++dx)
        grey = grey || image.getPixelAt(x + dx, 50) == juce::Colour(0xff808080u);
    EXPECT_TRUE(grey);

    ASSERT_EQ(Build(), "");
    screen->setEnabled(false);
    EXPECT_EQ(screen->GetNyquistColour(), juce::Colour(0xffffffffu));
}

TEST_F(LoFiScreenTest, FilterCurvesSitAroundTheNyquistLine)
{
    ASSERT_EQ(Build(), "");
    model.ChangeFromHost(kLoFiRate, (2000.0f - 200.0f) / 43900.0f);
    // Offset 0: -3 dB (45 % of the height) at the Nyquist frequency, 0 dB
    // (90 %) far below it.
    std::vector<juce::Point<float>> curve = screen->BuildFilterCurve(0.0f);
    ASSERT_EQ(curve.size(), 300u);
    // Rounding to a whole column shifts the point by up to half a column. The curve falls about 3
    // pixels per column here, hence the tolerance of 1.5 pixels.
    const auto column = static_cast<size_t>(std::lround(screen->NyquistX()));
    EXPECT_EQ(curve[column].x, static_cast<float>(column));
    EXPECT_NEAR(curve[column].y, 45.0f, 1.5f);
    EXPECT_NEAR(curve[0].y, 90.0f, 0.01f);
    // The curve is not clamped at the bottom: 22 kHz is about 4.5 octaves above the cutoff, some
    // 54 dB down at 12 dB per octave, and 90 pixels stand for only 6 dB.
    EXPECT_LT(curve[299].y, 0.0f);
    // Four octaves below: the -3 dB point at 62.5 Hz.
    curve = screen->BuildFilterCurve(-4.0f);
    // 1000 Hz / 2^4 = 62.5 Hz, which lies near column 49.
    const auto low =
        static_cast<size_t>(std::lround(299.0f * std::log10(62.5f / 20.0f) / std::log10(22047.0f / 20.0f)));
    EXPECT_NEAR(curve[low].y, 45.0f, 2.0f);
    // Four octaves over 22.05 kHz is clamped to the axis' top.
    model.ChangeFromHost(kLoFiRate, 1.0f);
    curve = screen->BuildFilterCurve(4.0f);
    // The cutoff then sits on the last point, where half the power is -3.01 dB. 10 / 6 = 1.6667
    // turns log10 of the power into units of 6 dB, each 90 pixels high, which gives about 44.8.
    const float top = std::log10(0.5f) * 1.6666667f * 90.0f + 90.0f;
    EXPECT_NEAR(curve[299].y, top, 0.1f);
}

// "idle" ends at the first timer tick 300 ms after it, by the clock the
// timer reads; a mode chosen meanwhile leaves it running.
TEST_F(LoFiScreenTest, DisplayModeAndIdleTimeout)
{
    ASSERT_EQ(Build(), "");
    Mode("pre-filter");
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPreFilter);
    // An unknown name is ignored and keeps the current mode.
    Mode("nonsense");
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPreFilter);
    // Starts the delay only; the curve stays forward until a tick finds that 300 ms have passed.
    Mode("idle");
    now += std::chrono::milliseconds(100);
    screen->timerCallback();
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPreFilter);
    Mode("post-filter");
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPostFilter);
    // 100 + 199 = 299 ms since "idle". Choosing "post-filter" neither cancelled nor restarted the
    // delay, and the one millisecond added below shows that exactly 300 ms is enough.
    now += std::chrono::milliseconds(199);
    screen->timerCallback();
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPostFilter) << "299 ms after idle";
    now += std::chrono::milliseconds(1);
    screen->timerCallback();
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kIdle);
}

TEST_F(LoFiScreenTest, DraggingEditsRateAndJitter)
{
    ASSERT_EQ(Build(), "");
    screen->mouseDown(Mouse(150, 50));
    // Moves of 10 pixels across and 3 down are too small to choose an axis, so both values must
    // still be at their start.
    screen->mouseDrag(Mouse(160, 53)); // dead zone
    EXPECT_FLOAT_EQ(model.params[kLoFiRateCont].value, 0.5f);
    EXPECT_FLOAT_EQ(model.params[kLoFiJitter].value, 0.5f);
    screen->mouseDrag(Mouse(170, 50)); // locks horizontal
    screen->mouseDrag(Mouse(200, 50));
    EXPECT_NEAR(model.params[kLoFiRateCont].value, 0.54f, 1e-5f);
    // Straight up by 30 pixels within the same gesture: y shrinks upwards, yet the jitter rises,
    // by 0.04.
    screen->mouseDrag(Mouse(200, 20));
    EXPECT_NEAR(model.params[kLoFiJitter].value, 0.54f, 1e-5f);
    screen->mouseUp(Mouse(200, 20));
}

// The line stands at the rate the crusher runs at: the "Rate" with "Rate
// By" on frequency, the reference rate divided by the factor otherwise; a
// second line stands at the level of the noise of its bits.
TEST_F(LoFiScreenTest, TheLinesFollowTheReducedRateAndTheBits)
{
    // Built without the filters, so no curve can be taken for the noise line. The range of 108 dB
    // over 100 pixels fixes where a level must appear.
    ASSERT_EQ(Build({}, false,
                    R"(<multiple_params title="rate-by" param="RateBy"/>
                       <multiple_params title="downsample" param="Factor"/>
                       <multiple_params title="bit-depth" param="Bits"/>)",
                    R"(min-db="-108" max-db="0")"),
              "");
    model.ChangeFromHost(kLoFiRate, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 22050.0f);
    // Factor is normalised over 1 to 80: 0 means 1, leaving 44100 / 2 = 22050 Hz, and 9/79 means
    // 10, giving 4410 / 2 = 2205 Hz. The last case keeps factor 10 but goes by frequency, so the
    // factor must have no effect.
    struct Case
    {
        float rateBy;
        float rate;
        float factor;
        float nyquist;
    } cases[] = {
        {1.0f, (2000.0f - 200.0f) / 43900.0f, 0.0f, 1000.0f},
        // By factor, the rate knob moves nothing.
        {0.0f, (2000.0f - 200.0f) / 43900.0f, 0.0f, 22050.0f},
        {0.0f, 0.1f, 9.0f / 79.0f, 2205.0f},
        {1.0f, 1.0f, 9.0f / 79.0f, 22050.0f},
    };
    for (const Case& c : cases)
    {
        model.ChangeFromHost(kLoFiRate, c.rate);
        model.ChangeFromHost(kLoFiFactor, c.factor);
        // Set last, so switching the source must by itself recompute the line from values that
        // arrived earlier.
        model.ChangeFromHost(kLoFiRateBy, c.rateBy);
        EXPECT_NEAR(screen->GetNyquistFrequency(), c.nyquist, 0.5f) << c.rateBy << " " << c.factor;
    }

    // 16 bits at -98 dB, near the bottom; 1.5 bits at -10.8 dB, near the top.
    const auto lineY = [&]
    {
        const juce::Image image =
            testing::OnBlack(screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f));
        // Scans column 20 from the top for the first bright pixel. The last case above left the
        // Nyquist line at the right edge and no audio has been fed, so only the noise line can
        // match; -1 means none was found.
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(20, y).getBrightness() > 0.4f)
                return y;
        return -1;
    };
    // The screen spans -108 to 0 dB over its 100 pixels: 8.75 bits lie at
    // -54.4 dB, half way down.
    EXPECT_NEAR(lineY(), 100.0f - (108.0f - 54.43f) / 108.0f * 100.0f, 1.5f);
    model.ChangeFromHost(kLoFiBits, 1.0f);
    // The level is -(6.02 * bits + 1.76) dB: 16 bits give -98.08 and 1.5 bits give -10.79.
    EXPECT_NEAR(*screen->GetNoiseFloorDb(), -98.08f, 0.01f);
    // Taken before the next change, because each call draws the current state. The two lines
    // should lie near rows 91 and 10.
    const int deep = lineY();
    model.ChangeFromHost(kLoFiBits, 0.0f);
    EXPECT_NEAR(*screen->GetNoiseFloorDb(), -10.79f, 0.01f);
    const int shallow = lineY();
    EXPECT_NEAR(deep, 100.0f - (108.0f - 98.08f) / 108.0f * 100.0f, 1.5f);
    EXPECT_NEAR(shallow, 100.0f - (108.0f - 10.79f) / 108.0f * 100.0f, 1.5f);
}

// Stream 1 is the effect's input, stream 2 its output: each is analysed
// from its own stream.
TEST_F(LoFiScreenTest, TheInputIsStreamOneAndTheOutputStreamTwo)
{
    ASSERT_EQ(Build(), "");
    // Streams are numbered from 1 in the XML but indexed from 0 here.
    EXPECT_EQ(screen->GetStream(0), input.Stream());
    EXPECT_EQ(screen->GetStream(1), output.Stream());
    Feed(Tone(1000.0f), Tone(5000.0f));
    const SpectrumAnalysis& spectrum = screen->Analysis();
    ASSERT_EQ(spectrum.levelsDb.size(), 2u);
    for (const auto& [stream, hz] : {std::pair<size_t, float>{0, 1000.0f}, {1, 5000.0f}})
    {
        const std::vector<float>& levels = spectrum.levelsDb[stream];
        ASSERT_EQ(levels.size(), 300u);
        const auto loudest =
            static_cast<size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
        // Neighbouring columns are about 2.4 % apart in frequency, so 6 % allows two columns of
        // error, yet the tones are far enough apart for swapped streams to fail.
        EXPECT_NEAR(spectrum.pointFrequencies[loudest], hz, hz * 0.06f) << "stream " << stream + 1;
    }
}

TEST_F(LoFiScreenTest, Picture)
{
    ASSERT_EQ(Build({}, true, {},
                    R"(display-mode="plain-curve-outlined" window-size-samples="4096" min-db="-120" max-db="0"
                       spectrum-color-1="00000000" spectrum-outline-color-1="fff0f0f8"
                       spectrum-color-2="486ce8fd" spectrum-outline-color-2="ff6ce8fd"
                       spectrum-curve-thickness="1")"),
              "");
    // 8000 Hz puts the Nyquist line at 4000 Hz. The pre-filter at 0.5 sits on it (0 octaves), the
    // post-filter at 0.375 one octave below, at 2000 Hz.
    model.ChangeFromHost(kLoFiRate, (8000.0f - 200.0f) / 43900.0f);
    model.ChangeFromHost(kLoFiPreOn, 1.0f);
    model.ChangeFromHost(kLoFiPostOn, 1.0f);
    model.ChangeFromHost(kLoFiPreFreq, 0.5f);
    model.ChangeFromHost(kLoFiPostFreq, 0.375f);
    Mode("post-filter");
    // The input tones at 1 and 6 kHz; the output the first, the second
    // filtered away, and an alias at 3 kHz.
    std::vector<float> heard = Tone(1000.0f);
    std::vector<float> crushed = heard;
    const std::vector<float> high = Tone(6000.0f);
    const std::vector<float> alias = Tone(3000.0f);
    for (size_t k = 0; k < crushed.size(); ++k)
    {
        // The 6 kHz tone goes into the input only and the 3 kHz tone into the output only, so the
        // two spectra differ in the picture.
        heard[k] += 0.3f * high[k];
        crushed[k] += 0.1f * alias[k];
    }
    Feed(heard, crushed);
    const juce::Image image =
        testing::OnBlack(screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f));
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "lofi-filters"));
    const auto x = static_cast<int>(std::lround(screen->NyquistX()));
    // Red and green tell the white line from the curve colour ff40a0ff, whose blue is 0xff as well
    // and would prove nothing.
    EXPECT_EQ(image.getPixelAt(x, 50).getRed(), 0xff);
    EXPECT_EQ(image.getPixelAt(x, 50).getGreen(), 0xff);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
