#include "jucebrenviklib/src/toolkit/widgets/filterScreen/LoFiFilterScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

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

// A screen "lofi" of 300 x 100 over Rate (200 Hz to 44.1 kHz, linear) and
// the other controls.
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
        for (const auto& [id, name] : params)
            model.params[id] = {name, {}, 0.5f, 0.0f, 0, {}};
        model.params[kLoFiRateBy] = {"RateBy", {"Factor", "Frequency"}, 1.0f, 0.0f, 0, {}};
        model.params[kLoFiOutput] = {"Output", {}, 0.0f, 0.0f, 8, {}};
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
    }

    std::string Build(bool withJitter = true, bool withFilters = true, const std::string& more = {},
                      const std::string& attributes = {})
    {
        std::string params = R"(<multiple_params title="freq" param="Rate"/>
            <multiple_params title="freq-cont" param="RateCont"/>)" +
                             more;
        if (withJitter)
            params += R"(<multiple_params title="jitter" param="Jitter"/>)";
        if (withFilters)
            params += R"(<multiple_params title="pre-filter-on" param="PreOn"/>
                <multiple_params title="pre-filter-freq" param="PreFreq"/>
                <multiple_params title="post-filter-on" param="PostOn"/>
                <multiple_params title="post-filter-freq" param="PostFreq"/>)";
        const std::string main = folder.Write(
            "main.xml",
            R"(<rootnode syntax_version="2"><components><filterscreen_lofi title="lofi" x="0" y="0"
                w="300" h="100" bg-color="ff202428" nyquist-color="ffffffff" nyquist-thickness="2"
                filter-curve-color="ff40a0ff" )" +
                attributes + ">" + params + "</filterscreen_lofi></components></rootnode>");
        screen = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        screen = dynamic_cast<LoFiFilterScreen*>(builder.FindComponent("lofi"));
        return builder.GetLastError();
    }

    void Mode(const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(screen->GetSlot("SetDisplayMode", info));
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }

    juce::MouseEvent Mouse(int x, int y) const
    {
        return SliderTesting::SliderTestEvent(*screen, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys::leftButtonModifier, 1, {150.0f, 50.0f});
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    LoFiFilterScreen* screen = nullptr;
};

TEST_F(LoFiScreenTest, RequiredParametersAndValues)
{
    EXPECT_NE(Build(false).find("jitter param not defined"), std::string::npos);
    EXPECT_EQ(screen, nullptr);
    // The filters are optional: an effect without them shows the line only.
    ASSERT_EQ(Build(true, false), "");
    EXPECT_FALSE(screen->IsPreFilterOn());

    ASSERT_EQ(Build(), "");
    model.ChangeFromHost(kLoFiRate, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 22050.0f);
    // At the right edge of the 20 Hz to 22.05 kHz axis.
    EXPECT_NEAR(screen->NyquistX(), 299.0f, 0.01f);
    model.ChangeFromHost(kLoFiRate, (2000.0f - 200.0f) / 43900.0f);
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 1000.0f);
    EXPECT_NEAR(screen->NyquistX(), 299.0f * std::log10(50.0f) / std::log10(22050.0f / 20.0f), 0.01f);
    model.ChangeFromHost(kLoFiPreOn, 1.0f);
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
    ASSERT_EQ(
        Build(true, true, {}, R"(disable-nyquist-color="ff808080" hover-filter-curve-color="ffff0000")"), "");
    EXPECT_EQ(screen->GetNyquistColour(), juce::Colour(0xffffffffu));
    EXPECT_EQ(screen->GetFilterCurveColour(), juce::Colour(0xff40a0ffu));
    screen->setEnabled(false);
    EXPECT_EQ(screen->GetNyquistColour(), juce::Colour(0xff808080u));
    EXPECT_EQ(screen->GetFilterCurveColour(), juce::Colour(0xff40a0ffu));
    const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    // The 2-pixel line covers at least one column in full.
    const int x = static_cast<int>(screen->NyquistX() * 300.0f / 299.0f);
    bool grey = false;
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
    std::vector<float> curve = screen->FilterCurve(0.0f);
    ASSERT_EQ(curve.size(), 300u);
    const auto column = static_cast<size_t>(std::lround(screen->NyquistX()));
    EXPECT_NEAR(curve[column], 45.0f, 1.5f);
    EXPECT_NEAR(curve[0], 90.0f, 0.01f);
    EXPECT_LT(curve[299], 0.0f);
    // Four octaves over 22.05 kHz is clamped to the axis' top.
    model.ChangeFromHost(kLoFiRate, 1.0f);
    curve = screen->FilterCurve(4.0f);
    const float top = std::log10(0.5f) * 1.6666667f * 90.0f + 90.0f;
    EXPECT_NEAR(curve[299], top, 0.1f);
}

TEST_F(LoFiScreenTest, DisplayModeAndIdleTimeout)
{
    ASSERT_EQ(Build(), "");
    Mode("pre-filter");
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPreFilter);
    Mode("nonsense");
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPreFilter);
    Mode("idle");
    const auto start = std::chrono::steady_clock::now();
    screen->Tick(start + std::chrono::milliseconds(100));
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPreFilter);
    // A new mode before the timeout leaves it running.
    Mode("post-filter");
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPostFilter);
    screen->Tick(start + std::chrono::milliseconds(301));
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kIdle);
}

TEST_F(LoFiScreenTest, DraggingEditsRateAndJitter)
{
    ASSERT_EQ(Build(), "");
    screen->mouseDown(Mouse(150, 50));
    screen->mouseDrag(Mouse(160, 53)); // dead zone
    EXPECT_FLOAT_EQ(model.params[kLoFiRateCont].value, 0.5f);
    EXPECT_FLOAT_EQ(model.params[kLoFiJitter].value, 0.5f);
    screen->mouseDrag(Mouse(170, 50)); // locks horizontal
    screen->mouseDrag(Mouse(200, 50));
    EXPECT_NEAR(model.params[kLoFiRateCont].value, 0.54f, 1e-5f);
    screen->mouseDrag(Mouse(200, 20));
    EXPECT_NEAR(model.params[kLoFiJitter].value, 0.54f, 1e-5f);
    screen->mouseUp(Mouse(200, 20));
}

// The line stands at the rate the crusher runs at: the "Rate" with "Rate
// By" on frequency, the reference rate divided by the factor otherwise; a
// second line stands at the level of the noise of its bits.
TEST_F(LoFiScreenTest, TheLinesFollowTheReducedRateAndTheBits)
{
    ASSERT_EQ(Build(true, false,
                    R"(<multiple_params title="rate-by" param="RateBy"/>
                       <multiple_params title="downsample" param="Factor"/>
                       <multiple_params title="bit-depth" param="Bits"/>)"),
              "");
    model.ChangeFromHost(kLoFiRate, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 22050.0f);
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
        model.ChangeFromHost(kLoFiRateBy, c.rateBy);
        EXPECT_NEAR(screen->GetNyquistFrequency(), c.nyquist, 0.5f) << c.rateBy << " " << c.factor;
    }

    // 16 bits at -98 dB, near the bottom; 1.5 bits at -10.8 dB, near the top.
    const auto lineY = [&]
    {
        const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(20, y).getBrightness() > 0.4f)
                return y;
        return -1;
    };
    // The screen spans -108 to 0 dB over its 100 pixels: 8.75 bits lie at
    // -54.4 dB, half way down.
    EXPECT_NEAR(lineY(), 100.0f - (108.0f - 54.43f) / 108.0f * 100.0f, 1.5f);
    model.ChangeFromHost(kLoFiBits, 1.0f);
    EXPECT_NEAR(*screen->GetNoiseFloorDb(), -98.08f, 0.01f);
    const int deep = lineY();
    model.ChangeFromHost(kLoFiBits, 0.0f);
    EXPECT_NEAR(*screen->GetNoiseFloorDb(), -10.79f, 0.01f);
    const int shallow = lineY();
    EXPECT_NEAR(deep, 100.0f - (108.0f - 98.08f) / 108.0f * 100.0f, 1.5f);
    EXPECT_NEAR(shallow, 100.0f - (108.0f - 10.79f) / 108.0f * 100.0f, 1.5f);
}

// The output stream's spectrum is drawn under the lines while it sounds,
// and fades out once it is silent.
TEST_F(LoFiScreenTest, TheOutputsSpectrumIsDrawnWhileItSounds)
{
    auto stream = std::make_shared<AudioHistoryBuffer>();
    stream->SetRate(48000.0f);
    const uint64_t handle = AudioHistoryStreams::Publish(stream);
    model.params[kLoFiOutput].data.assign(reinterpret_cast<const uint8_t*>(&handle),
                                          reinterpret_cast<const uint8_t*>(&handle) + sizeof(handle));
    ASSERT_EQ(Build(true, false, R"(<multiple_params title="audio-output" param="Output"/>)"), "");
    ASSERT_TRUE(screen->IsStreamBound());
    EXPECT_FALSE(screen->PullStream()) << "nothing sounded yet";

    std::vector<float> tone(6000);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = 0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * 1000.0f * static_cast<float>(k) /
                                  48000.0f);
    ASSERT_EQ(stream->Write(tone.data(), nullptr, tone.size()), tone.size());
    EXPECT_TRUE(screen->PullStream());
    const SpectrumAnalysis& spectrum = screen->GetSpectrum();
    ASSERT_EQ(spectrum.levelsDb.front().size(), 300u);
    const auto loudest = static_cast<size_t>(
        std::max_element(spectrum.levelsDb.front().begin(), spectrum.levelsDb.front().end()) -
        spectrum.levelsDb.front().begin());
    EXPECT_NEAR(spectrum.pointFrequencies[loudest], 1000.0f, 60.0f);
    const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    const auto filled = [&](size_t column)
    {
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            rows += image.getPixelAt(static_cast<int>(column), y) != juce::Colour(0xff202428u) ? 1 : 0;
        return rows;
    };
    EXPECT_GT(filled(loudest), 40) << "the tone stands out";
    EXPECT_GT(filled(loudest), filled(loudest / 2) + 20);

    // Silence fades: then nothing new is drawn.
    const std::vector<float> silence(6000, 0.0f);
    bool faded = false;
    for (int look = 0; look < 200 && !faded; ++look)
    {
        stream->Write(silence.data(), nullptr, silence.size());
        faded = !screen->PullStream() && !spectrum.hasData.front();
    }
    EXPECT_TRUE(faded);
}

TEST_F(LoFiScreenTest, Picture)
{
    ASSERT_EQ(Build(), "");
    model.ChangeFromHost(kLoFiRate, (8000.0f - 200.0f) / 43900.0f);
    model.ChangeFromHost(kLoFiPreOn, 1.0f);
    model.ChangeFromHost(kLoFiPostOn, 1.0f);
    model.ChangeFromHost(kLoFiPreFreq, 0.5f);
    model.ChangeFromHost(kLoFiPostFreq, 0.375f);
    Mode("post-filter");
    const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "lofi-filters"));
    const auto x = static_cast<int>(std::lround(screen->NyquistX()));
    EXPECT_EQ(image.getPixelAt(x, 50).getRed(), 0xff);
    EXPECT_EQ(image.getPixelAt(x, 50).getGreen(), 0xff);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
