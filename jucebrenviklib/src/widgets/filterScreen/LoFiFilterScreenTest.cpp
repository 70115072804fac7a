/*
 * Builds a LoFiFilterScreen from XML on a fake parameter model and checks its Nyquist line, filter
 * curves, display modes, mouse edits and painted picture. A test first calls Build, which leaves
 * the found widget in screen, or null after a failed build. It then drives the screen through host
 * changes in model, through the SetDisplayMode slot or through mouse events. Results are read from
 * the screen's getters, from the values in model or from a snapshot.
 */
#include "jucebrenviklib/src/widgets/filterScreen/LoFiFilterScreen.h"

#include <chrono>
#include <cmath>
#include <string>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/widgets/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The tests address parameters by these ids while the XML names them by text; the fixture's
// constructor ties the two together.
constexpr uint32_t kLoFiRate = 170;
constexpr uint32_t kLoFiRateCont = 171;
constexpr uint32_t kLoFiJitter = 172;
constexpr uint32_t kLoFiPreOn = 173;
constexpr uint32_t kLoFiPreFreq = 174;
constexpr uint32_t kLoFiPostOn = 175;
constexpr uint32_t kLoFiPostFreq = 176;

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
            {kLoFiPostFreq, "PostFreq"},
        };
        // Every control starts at the normalised value 0.5, which the drag test relies on as its
        // starting point.
        for (const auto& [id, name] : params)
            model.params[id] = {name, {}, 0.5f, 0.0f, 0, {}};
        // A normalised value n stands for 200 + 43900 * n Hz, so tests invert this as (rate - 200)
        // / 43900.
        MappingTools::PotardMapping hz;
        hz.min = 200.0f;
        hz.max = 44100.0f;
        model.mappings[kLoFiRate] = hz;
    }

    // Returns the builder's last error, empty on success. Leaving out the jitter or the filter
    // parameters lets a test see which of them the screen insists on.
    std::string Build(bool withJitter = true, bool withFilters = true)
    {
        std::string params = R"(<multiple_params title="freq" param="Rate"/>
            <multiple_params title="freq-cont" param="RateCont"/>)";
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
                filter-curve-color="ff40a0ff">)" +
                params + "</filterscreen_lofi></components></rootnode>");
        // A test may build twice with the same root and builder, so the earlier widget, component
        // entries and error are dropped first. Otherwise the error of a failed first build could
        // be returned for a good second one.
        screen = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        screen = dynamic_cast<LoFiFilterScreen*>(builder.FindComponent("lofi"));
        return builder.GetLastError();
    }

    // The slot is looked up at each call, so it belongs to the screen of the latest Build. A
    // failed ASSERT_TRUE leaves only this helper, not the calling test, and any_cast throws if the
    // slot has another signature.
    void Mode(const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(screen->GetSlot("SetDisplayMode", info));
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }

    // The closing point equals the press position used by the drag test; a test that presses
    // elsewhere needs another one here.
    juce::MouseEvent Mouse(int x, int y) const
    {
        return SliderTesting::SliderTestEvent(*screen, static_cast<float>(x), static_cast<float>(y),
                                              juce::ModifierKeys::leftButtonModifier, 1, {150.0f, 50.0f});
    }

    // Declared first so that JUCE is initialised before the components below are constructed and
    // shut down after they are destroyed. The builder refers to root and model and therefore
    // follows them.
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
    // The model still holds PreOn at 0.5, but this element does not bind it.
    EXPECT_FALSE(screen->IsPreFilterOn());

    ASSERT_EQ(Build(), "");
    model.ChangeFromHost(kLoFiRate, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 22050.0f);
    // At the right edge of the 20 Hz to 22.05 kHz axis.
    EXPECT_NEAR(screen->NyquistX(), 299.0f, 0.01f);
    // Gives n = 1800 / 43900, about 0.041, hence a rate of 2000 Hz and a Nyquist frequency of half
    // that.
    model.ChangeFromHost(kLoFiRate, (2000.0f - 200.0f) / 43900.0f);
    EXPECT_FLOAT_EQ(screen->GetNyquistFrequency(), 1000.0f);
    // The axis is logarithmic over 299 px: 1000 Hz is 50 times the 20 Hz start, which puts the
    // line at about x = 167.
    EXPECT_NEAR(screen->NyquistX(), 299.0f * std::log10(50.0f) / std::log10(22050.0f / 20.0f), 0.01f);
    model.ChangeFromHost(kLoFiPreOn, 1.0f);
    model.ChangeFromHost(kLoFiPreFreq, 0.625f);
    EXPECT_TRUE(screen->IsPreFilterOn());
    // This and the check of -4 below fit octaves = 8 * n - 4: 0.625 gives 1, and 0 gives -4.
    EXPECT_FLOAT_EQ(screen->GetPreFilterOctaves(), 1.0f);
    model.ChangeFromHost(kLoFiPostFreq, 0.0f);
    EXPECT_FLOAT_EQ(screen->GetPostFilterOctaves(), -4.0f);
}

TEST_F(LoFiScreenTest, FilterCurvesSitAroundTheNyquistLine)
{
    ASSERT_EQ(Build(), "");
    model.ChangeFromHost(kLoFiRate, (2000.0f - 200.0f) / 43900.0f);
    // Offset 0: -3 dB (45 % of the height) at the Nyquist frequency, 0 dB
    // (90 %) far below it.
    std::vector<float> curve = screen->FilterCurve(0.0f);
    // One height per pixel column, measured upwards from the bottom edge.
    ASSERT_EQ(curve.size(), 300u);
    const auto column = static_cast<size_t>(std::lround(screen->NyquistX()));
    // The line's position is rounded to a whole column, hence the wide tolerance.
    EXPECT_NEAR(curve[column], 45.0f, 1.5f);
    EXPECT_NEAR(curve[0], 90.0f, 0.01f);
    // Far above the cutoff the curve runs below the bottom edge; it is not clamped to 0.
    EXPECT_LT(curve[299], 0.0f);
    // Four octaves over 22.05 kHz is clamped to the axis' top.
    model.ChangeFromHost(kLoFiRate, 1.0f);
    curve = screen->FilterCurve(4.0f);
    // Half power is about -3.01 dB; at 15 px per dB that is 45.15 px below the 0 dB height of 90,
    // so about 44.85.
    const float top = std::log10(0.5f) * 1.6666667f * 90.0f + 90.0f;
    EXPECT_NEAR(curve[299], top, 0.1f);
}

TEST_F(LoFiScreenTest, DisplayModeAndIdleTimeout)
{
    ASSERT_EQ(Build(), "");
    Mode("pre-filter");
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPreFilter);
    Mode("nonsense");
    // An unknown word leaves the current mode in place.
    EXPECT_EQ(screen->GetDisplayMode(), LoFiFilterScreen::kPreFilter);
    Mode("idle");
    // Tick is given the time, so the timeout is tested without sleeping. Idle has not taken effect
    // after 100 ms but has after 301 ms.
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
    // The 30 px from x = 170 to 200 add 0.04, and the edit lands in RateCont, not in Rate.
    EXPECT_NEAR(model.params[kLoFiRateCont].value, 0.54f, 1e-5f);
    screen->mouseDrag(Mouse(200, 20));
    // Moving 30 px up adds the same 0.04 to the jitter, even though the drag began along x.
    EXPECT_NEAR(model.params[kLoFiJitter].value, 0.54f, 1e-5f);
    screen->mouseUp(Mouse(200, 20));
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
    // At scale 1 image pixels match component coordinates, so NyquistX can index the image below.
    const juce::Image image = screen->createComponentSnapshot(screen->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "lofi-filters"));
    const auto x = static_cast<int>(std::lround(screen->NyquistX()));
    // Red and green tell the white line from the filter curve, whose colour has 40 and a0 there;
    // blue is ff in both.
    EXPECT_EQ(image.getPixelAt(x, 50).getRed(), 0xff);
    EXPECT_EQ(image.getPixelAt(x, 50).getGreen(), 0xff);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
