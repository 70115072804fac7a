#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedParamEQ.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/PointerWindowTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kLegacyFirst = 500;

// The "param-eq" element of 320 x 160 over L0 to L13 (gains and Qs 0.5,
// switches on), built for the product given.
class DeprecatedParamEQTest : public ::testing::Test
{
protected:
    DeprecatedParamEQTest()
    {
        root.setBounds(0, 0, 320, 160);
        for (uint32_t i = 0; i < 14; ++i)
            model.params[kLegacyFirst + i] = {"L" + std::to_string(i), {}, 0.5f, 0.0f, 0, {}};
        for (const uint32_t toggle : {2u, 6u, 10u, 13u})
            model.params[kLegacyFirst + toggle].value = 1.0f;
        const std::pair<uint32_t, float> freqs[] = {{0, 0.15f}, {3, 0.4f}, {7, 0.6f}, {11, 0.85f}};
        for (const auto& [position, value] : freqs)
            model.params[kLegacyFirst + position].value = value;
    }

    std::string Build(const std::string& attributes = "", const std::string& product = "Keldra V",
                      int count = 14)
    {
        std::string params;
        for (int i = 0; i < count; ++i)
            params += "<multiple_params param=\"L" + std::to_string(i) + "\"/>";
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><param-eq title=\"peq\" x=\"0\" y=\"0\" "
            "w=\"320\" h=\"160\" color=\"ffe0c060\" fg-color=\"ff6080ff\" bg-color=\"ff141820\" " +
                attributes + ">" + params + "</param-eq></components></rootnode>");
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main, product);
        component = builder.FindComponent("peq");
        eq = dynamic_cast<DeprecatedParamEQ*>(component);
        model.calls.clear();
        return builder.GetLastError();
    }

    float Value(uint32_t position) { return model.params[kLegacyFirst + position].value; }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    juce::Component* component = nullptr;
    DeprecatedParamEQ* eq = nullptr;
};

TEST_F(DeprecatedParamEQTest, TheLegacyProductGetsTheFourBandFormWithItsAxis)
{
    // Every other product builds the five-band editor from the same element.
    ASSERT_EQ(Build("", "Morv V", 19), "");
    EXPECT_NE(dynamic_cast<ParamEQ*>(component), nullptr);
    ASSERT_EQ(Build(), "");
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->getNumChildComponents(), 0);
    const ParamEqCurve::Geometry& geo = eq->GetGeometry();
    EXPECT_EQ((std::vector<int>{geo.marginLeft, geo.marginBottom, geo.marginRight, geo.marginTop}),
              (std::vector<int>{35, 14, 10, 5}));
    EXPECT_EQ(geo.gainRange, 40);
    EXPECT_TRUE(eq->GetClickOnMouseDown());
    ASSERT_EQ(Build("draw-grid=\"0\""), "");
    EXPECT_EQ((std::vector<int>{eq->GetGeometry().marginLeft, eq->GetGeometry().marginBottom,
                                eq->GetGeometry().marginRight, eq->GetGeometry().marginTop}),
              (std::vector<int>{0, 0, 1, 1}));

    const struct
    {
        std::string attributes;
        int count;
        const char* error;
    } cases[] = {
        {"max-freq=\"5000\"", 14, "One of the attributes (freq-min or freq-max) is not defined"},
        {"min-freq=\"50\"", 14, "One of the attributes (freq-min or freq-max) is not defined"},
        {"min-freq=\"0\" max-freq=\"5000\"", 14, "must be at least twice min-freq"},
        {"min-freq=\"5000\" max-freq=\"50\"", 14, "must be at least twice min-freq"},
        {"freq-lines=\"0\"", 14, "freq-lines and dB-lines must be at least 1"},
        {"", 13, "param-eq peq: 14 parameters are needed, 13 given"},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(c.attributes, "Keldra V", c.count);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(component, nullptr) << c.error;
    }

    // A 50 Hz to 5 kHz axis: R = 100; the band ranges come from attributes.
    ASSERT_EQ(Build("min-freq=\"50\" max-freq=\"5000\" min2=\"200\" max2=\"2000\""), "");
    EXPECT_EQ(eq->GetGeometry().Ratio(), 100);
    EXPECT_NEAR(eq->FrequencyToX(1, 0.0f), eq->GetGeometry().Column(130.105f), 0.5f);
    EXPECT_NEAR(eq->FrequencyToX(4, 1.0f), eq->GetGeometry().Column(5000.0f), 0.5f);
    // The range takes the table's 20 Hz to 20 kHz, of which this axis only
    // reaches 5 kHz.
    EXPECT_NEAR(eq->FrequencyToX(2, 1.0f),
                eq->GetGeometry().Column(200.0f + 1800.0f * (5000.0f - 20.0f) / 19980.0f), 0.5f);
    for (const float x : {130.0f, 150.0f, 170.0f})
        EXPECT_NEAR(eq->FrequencyToX(2, eq->XToNormalisedFrequency(2, x)), x, 1.0f) << x;
}

TEST_F(DeprecatedParamEQTest, TheResponseAndItsLabelsDraw)
{
    model.params[kLegacyFirst + 4].value = 0.95f;
    model.params[kLegacyFirst + 12].value = 0.2f;
    ASSERT_EQ(Build(), "");
    // Bell 2 at 0.95 of the gain table (+19.3 dB) reaches it at its centre.
    const float centre = ParamEqCurve::TableFrequency(0.4f, 12, 20000);
    EXPECT_NEAR(20.0f * std::log10(eq->GetMagnitude(centre)), ParamEqCurve::GainDb(0.95f), 0.01f);
    const juce::Image image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "legacy-param-eq"));
    // The 0 dB line is drawn in the colour, the others at half its alpha;
    // labels -40 db to 40 db stand in the left column.
    const int zero = static_cast<int>(std::floor(eq->GetGeometry().Row(0.0f)));
    const int upper = static_cast<int>(std::floor(eq->GetGeometry().Row(20.0f)));
    // Right of the bell, where the cut shelf takes the curve below the
    // 0 dB line, under the faint middle of the fill.
    EXPECT_NEAR(image.getPixelAt(300, zero).getRed(), 0xe0, 12);
    EXPECT_NEAR(image.getPixelAt(300, zero).getGreen(), 0xc0, 12);
    EXPECT_NEAR(image.getPixelAt(40, upper).getAlpha(), 0x80, 2);
    for (const float dB : {-40.0f, -20.0f, 0.0f, 20.0f, 40.0f})
    {
        const int row = static_cast<int>(std::floor(eq->GetGeometry().Row(dB)));
        int text = 0;
        for (int y = row - 4; y < row + 4; ++y)
            for (int x = 0; x < 31; ++x)
                text += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT(text, 10) << dB;
    }
}

// The pointer as the toolkit delivers it in a window on the X display.
TEST_F(DeprecatedParamEQTest, AMarkerDragIsOneEditOfItsBand)
{
    ASSERT_EQ(Build(), "");
    testing::PointerWindow window(root);
    ASSERT_TRUE(window.IsOpen());
    const auto send = [&window](juce::Point<float> at, juce::ModifierKeys mods)
    { window.Send(at, mods, 600); };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys none;
    const float plotH = eq->GetGeometry().PlotHeight();

    // Six pixels off the marker misses it (a squared reach of 3 * 10).
    const juce::Point<float> marker = eq->MarkerCentre(2);
    send(marker + juce::Point<float>(6.0f, 0.0f), none);
    send(marker + juce::Point<float>(6.0f, 0.0f), left);
    send(marker + juce::Point<float>(6.0f, 0.0f), none);
    EXPECT_TRUE(model.Gestures().empty());

    // On it: the band's frequency, gain and Q are edited between one begin
    // and one end, and the band follows the pointer.
    send(marker, left);
    const juce::Point<float> target = marker + juce::Point<float>(-25.0f, -30.0f);
    send(target, left);
    send(target, none);
    const std::vector<std::string> gestures = model.Gestures();
    ASSERT_GE(gestures.size(), 6u);
    EXPECT_EQ((std::vector<std::string>(gestures.begin(), gestures.begin() + 3)),
              (std::vector<std::string>{"begin 503", "begin 504", "begin 505"}));
    EXPECT_EQ((std::vector<std::string>(gestures.end() - 3, gestures.end())),
              (std::vector<std::string>{"end 503", "end 504", "end 505"}));
    EXPECT_NEAR(Value(4), (5.0f - static_cast<float>(juce::roundToInt(target.y))) / plotH + 1.0f, 1e-5f);
    EXPECT_NEAR(eq->MarkerCentre(2).x, static_cast<float>(juce::roundToInt(target.x)), 1.0f);
    EXPECT_FLOAT_EQ(Value(5), 0.5f);
    EXPECT_EQ(eq->GetDraggedBand(), -1);

    // A right-button drag upwards raises the bell's Q by the dragged share
    // of the plot; on a shelf it changes nothing but still brackets.
    model.calls.clear();
    const juce::Point<float> bell = eq->MarkerCentre(2);
    send(bell, right);
    send(bell + juce::Point<float>(0.0f, -plotH / 4.0f), right);
    send(bell + juce::Point<float>(0.0f, -plotH / 4.0f), none);
    EXPECT_NEAR(Value(5), 0.5f + std::lround(plotH / 4.0f) / plotH, 1e-5f);
    model.calls.clear();
    const std::vector<float> shelf{Value(0), Value(1)};
    const juce::Point<float> low = eq->MarkerCentre(1);
    send(low, right);
    send(low + juce::Point<float>(0.0f, -40.0f), right);
    send(low + juce::Point<float>(0.0f, -40.0f), none);
    EXPECT_EQ((std::vector<float>{Value(0), Value(1)}), shelf);
    const std::vector<std::string> bracket = model.Gestures();
    ASSERT_GE(bracket.size(), 4u);
    EXPECT_EQ(bracket.front(), "begin 500");
    EXPECT_EQ(bracket.back(), "end 501");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
