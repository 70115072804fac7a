#include "jucebrenviklib/src/toolkit/widgets/meters/ParamEQEditor.h"

#include <cmath>
#include <limits>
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

constexpr uint32_t kPeqFirst = 400;
constexpr double kPeqPi = 3.14159265358979323846;

double PeqDb(double linear)
{
    return 20.0 * std::log10(linear);
}

TEST(ParamEqCurveTest, TablesAxisLabelsAndTheirInverse)
{
    const struct
    {
        float v;
        float hz;
    } frequencies[] = {
        {0.0f, 20.0f}, {0.1f, 130.105f}, {0.25f, 490.7435f}, {0.5f, 2018.0f}, {1.0f, 20000.0f}};
    for (const auto& f : frequencies)
    {
        EXPECT_NEAR(ParamEqCurve::TableFrequency(f.v, 12, 20000), f.hz, 0.01f) << f.v;
        EXPECT_NEAR(ParamEqCurve::NormalisedFrequency(f.hz, 12, 20000), f.v, 1e-4f) << f.hz;
    }
    // A 50 Hz to 5 kHz axis runs over the table from 130 Hz to 3.2 kHz and
    // gives 5 kHz at 1.
    EXPECT_NEAR(ParamEqCurve::TableFrequency(0.0f, 50, 5000), 130.105f, 0.01f);
    EXPECT_NEAR(ParamEqCurve::TableFrequency(0.99999f, 50, 5000), 3242.058f, 0.1f);
    EXPECT_FLOAT_EQ(ParamEqCurve::TableFrequency(1.0f, 50, 5000), 5000.0f);
    // 0 gives -20 dB, 0.5 gives 0 dB, 1 gives +20 dB; Q runs 1 to 20.
    EXPECT_FLOAT_EQ(ParamEqCurve::GainDb(0.0f), -20.0f);
    EXPECT_FLOAT_EQ(ParamEqCurve::GainDb(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(ParamEqCurve::GainDb(1.0f), 20.0f);
    EXPECT_NEAR(ParamEqCurve::GainDb(0.25f), 20.0f * std::log10(0.55f), 1e-4f);
    EXPECT_FLOAT_EQ(ParamEqCurve::QOf(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ParamEqCurve::QOf(0.5f), 6.0f);
    EXPECT_FLOAT_EQ(ParamEqCurve::QOf(1.0f), 20.0f);
    EXPECT_NEAR(ParamEqCurve::QScale(1666), 0.950f, 0.001f);
    // A display range maps the table's 20 Hz to 20 kHz linearly into it.
    EXPECT_NEAR(ParamEqCurve::IntoRange(10010.0f, 100.0f, 10000.0f), 5050.0f, 0.5f);
    EXPECT_NEAR(ParamEqCurve::OutOfRange(5050.0f, 100.0f, 10000.0f), 10010.0f, 0.5f);

    const std::pair<double, const char*> labels[] = {{12.0, "12"},
                                                     {142.27, "142.2"},
                                                     {1685.9, "1.6K"},
                                                     {20000.0, "20K"},
                                                     {-15.0, "-15"},
                                                     {-40.0, "-40"},
                                                     {12.0 * std::cbrt(1666.0), "142.2"}};
    for (const auto& [value, text] : labels)
        EXPECT_EQ(ParamEqCurve::FormatAxisValue(value), text) << value;
}

TEST(ParamEqCurveTest, SectionsGiveTheTextbookGainsAtTheirCorners)
{
    ParamEqCurve curve;
    curve.SetBandCount(1);
    const auto at = [&curve](ParamEqCurve::Kind kind, float hz, float dB, float q, double where)
    {
        curve.SetBand(0, kind, hz, dB, q, true);
        return PeqDb(curve.GetMagnitude(where));
    };
    const double nyquist = ParamEqCurve::kSampleRate / 2.0;
    for (const float dB : {20.0f, 6.0f, -12.0f})
    {
        const double v = std::pow(10.0, std::abs(dB) / 20.0);
        // The shelves' prototype at its corner: |H|^2 = (V^2 + 1) / 2 of a
        // boost, its reciprocal for a cut; the full gain at its own end.
        const double corner = (dB > 0 ? 1.0 : -1.0) * 10.0 * std::log10((v * v + 1.0) / 2.0);
        EXPECT_NEAR(at(ParamEqCurve::kLowShelf, 500.0f, dB, 1.0f, 500.0), corner, 1e-3) << dB;
        EXPECT_NEAR(at(ParamEqCurve::kLowShelf, 500.0f, dB, 1.0f, 0.0), dB, 1e-3) << dB;
        EXPECT_NEAR(at(ParamEqCurve::kLowShelf, 500.0f, dB, 1.0f, nyquist), 0.0, 1e-3) << dB;
        EXPECT_NEAR(at(ParamEqCurve::kHighShelf, 3000.0f, dB, 1.0f, 3000.0), corner, 1e-3) << dB;
        EXPECT_NEAR(at(ParamEqCurve::kHighShelf, 3000.0f, dB, 1.0f, nyquist), dB, 1e-3) << dB;
        EXPECT_NEAR(at(ParamEqCurve::kHighShelf, 3000.0f, dB, 1.0f, 0.0), 0.0, 1e-3) << dB;
        // The bell reaches its gain at the centre and none at the ends.
        EXPECT_NEAR(at(ParamEqCurve::kBell, 1000.0f, dB, 2.0f, 1000.0), dB, 1e-3) << dB;
        EXPECT_NEAR(at(ParamEqCurve::kBell, 1000.0f, dB, 2.0f, 0.0), 0.0, 1e-3) << dB;
    }
    // The bell's width: where |1 - W^2| = W / Q, W = sqrt(1 + 1/(4Q^2)) +
    // 1/(2Q) above the centre (warped by the bilinear transform), the
    // prototype gives |H|^2 = (1 + V^2) / 2.
    const double q = 2.0;
    const double k = std::tan(kPeqPi * 1000.0 / ParamEqCurve::kSampleRate);
    const double upper = k * (std::sqrt(1.0 + 1.0 / (4.0 * q * q)) + 1.0 / (2.0 * q));
    const double edge = std::atan(upper) * ParamEqCurve::kSampleRate / kPeqPi;
    EXPECT_NEAR(at(ParamEqCurve::kBell, 1000.0f, 12.0f, 2.0f, edge), 10.0 * std::log10((1.0 + 15.8489) / 2.0),
                1e-2);
    // 0 dB is flat, and an inactive band counts as 1.
    EXPECT_NEAR(at(ParamEqCurve::kBell, 1000.0f, 0.0f, 2.0f, 1000.0), 0.0, 1e-9);
    curve.SetBand(0, ParamEqCurve::kBell, 1000.0f, 12.0f, 2.0f, false);
    EXPECT_DOUBLE_EQ(curve.GetMagnitude(1000.0), 1.0);
}

// An editor "peq" of 300 x 150 over the nineteen parameters P0 to P18 at
// their neutral values: gains and Qs 0.5, switches on, frequencies spread.
class ParamEQTest : public ::testing::Test
{
protected:
    ParamEQTest()
    {
        root.setBounds(0, 0, 300, 150);
        for (uint32_t i = 0; i < 19; ++i)
            model.params[kPeqFirst + i] = {"P" + std::to_string(i), {}, 0.5f, 0.0f, 0, {}};
        for (const uint32_t toggle : {2u, 6u, 10u, 14u, 17u})
            model.params[kPeqFirst + toggle].value = 1.0f;
        const std::pair<uint32_t, float> freqs[] = {{0, 0.1f}, {3, 0.3f}, {7, 0.5f}, {11, 0.7f}, {15, 0.9f}};
        for (const auto& [position, value] : freqs)
            model.params[kPeqFirst + position].value = value;
        model.params[kPeqFirst + 18] = {"P18", {"0", "1", "2", "3", "4"}, 0.0f, 0.0f, 0, {}};
    }

    std::string Build(const std::string& attributes = "", int count = 19)
    {
        std::string params;
        for (int i = 0; i < count; ++i)
            params += "<multiple_params param=\"P" + std::to_string(i) + "\"/>";
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><param-eq title=\"peq\" x=\"0\" "
                        "y=\"0\" w=\"300\" h=\"150\" color=\"ff50d0a0\" bg-color=\"ff182028\" " +
                            attributes + ">" + params + "</param-eq></components></rootnode>");
        eq = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        eq = dynamic_cast<ParamEQ*>(builder.FindComponent("peq"));
        model.calls.clear();
        return builder.GetLastError();
    }

    float Value(uint32_t position) { return model.params[kPeqFirst + position].value; }
    void Host(uint32_t position, float value) { model.ChangeFromHost(kPeqFirst + position, value); }

    juce::Point<int> Centre(size_t band) const
    {
        const juce::Rectangle<int> bounds = eq->GetPoint(band).getBounds();
        return {bounds.getX() + bounds.getWidth() / 2, bounds.getY() + bounds.getWidth() / 2};
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    ParamEQ* eq = nullptr;
};

TEST_F(ParamEQTest, BuildChecksTheListAndTheGrid)
{
    const struct
    {
        std::string attributes;
        int count;
        const char* error;
    } cases[] = {
        {"", 17, "param-eq peq: 18 parameters are needed, 17 given"},
        {"freq-lines=\"0\"", 19, "mNumGridLines must be greater than 0."},
        {"dB-lines=\"0\"", 19, "dB-lines must not be 0 with the grid drawn"},
        {"pin-image=\"nowhere.png\"", 19, "Can't find image nowhere.png for param-eq"},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(c.attributes, c.count);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(eq, nullptr) << c.error;
    }
    // A negative count of dB lines builds the editor and draws no dB grid:
    // the +15 dB row stays the background's.
    const auto rowDrawn = [this]
    {
        const juce::Image image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
        const auto row = static_cast<int>(std::floor(eq->GetGeometry().Row(15.0f)));
        int drawn = 0;
        for (int x = 10; x < 60; ++x)
            drawn += image.getPixelAt(x, row).getARGB() != 0xff182028u ? 1 : 0;
        return drawn;
    };
    ASSERT_EQ(Build("dB-lines=\"2\""), "");
    EXPECT_GT(rowDrawn(), 10);
    ASSERT_EQ(Build("dB-lines=\"-2\""), "");
    EXPECT_EQ(rowDrawn(), 0);
    // Without the grid no dB spacing is needed; 18 parameters select nothing.
    ASSERT_EQ(Build("dB-lines=\"0\" draw-grid=\"0\"", 18), "");
    EXPECT_EQ(eq->getNumChildComponents(), 5);
    // Listeners (a group selector, the view's actions) hear of a click on the
    // press, before a drag begins.
    EXPECT_TRUE(eq->GetClickOnMouseDown());
}

TEST_F(ParamEQTest, TheResponseFollowsTheBandsFromTheirParameters)
{
    ASSERT_EQ(Build(), "");
    // All gains at 0 dB: a straight line at the middle of the plot.
    const juce::Rectangle<float> flat = eq->GetCurve().GetCurvePath().getBounds();
    EXPECT_FLOAT_EQ(flat.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ(flat.getY(), 150.0f - 149.0f / 2.0f);
    EXPECT_FLOAT_EQ(eq->GetMagnitude(1000.0f), 1.0f);

    // Bell 1 at +20 dB on 661.677 Hz reaches it at its centre; Q 0 is Q 1.
    Host(4, 1.0f);
    Host(5, 0.0f);
    EXPECT_NEAR(PeqDb(eq->GetMagnitude(661.677f)), 20.0, 1e-3);
    Host(4, 0.5f);
    // The low shelf cut to -20 dB at 130.105 Hz: the corner reads
    // -10 log10((100 + 1) / 2), the bottom end -20 dB.
    Host(1, 0.0f);
    EXPECT_NEAR(PeqDb(eq->GetMagnitude(130.105f)), -10.0 * std::log10(101.0 / 2.0), 1e-3);
    EXPECT_NEAR(PeqDb(eq->GetMagnitude(1.0f)), -20.0, 0.01);
    // Switched off, the band drops out of the curve and hides its point,
    // which still follows its values.
    Host(2, 0.0f);
    EXPECT_FLOAT_EQ(eq->GetMagnitude(130.105f), 1.0f);
    EXPECT_FALSE(eq->GetPoint(0).isVisible());
    EXPECT_EQ(Centre(0).y, 150);
    // The high shelf alone boosted: the whole curve is computed and rises
    // at the right.
    Host(2, 1.0f);
    Host(1, 0.5f);
    Host(16, 1.0f);
    const juce::Rectangle<float> shelf = eq->GetCurve().GetCurvePath().getBounds();
    EXPECT_LT(shelf.getY(), 40.0f);
    EXPECT_NEAR(shelf.getBottom(), 75.5f, 0.5f);
    // Where the point of a quarter gain sits: three quarters down the plot,
    // while the curve's dip (about -5.2 dB) stays near the middle.
    Host(16, 0.5f);
    Host(8, 0.25f);
    EXPECT_EQ(Centre(2).y, static_cast<int>(0.75f * 149.0f) + 1);
    EXPECT_NEAR(PeqDb(eq->GetMagnitude(2018.0f)), 20.0 * std::log10(0.55), 1e-3);
    // A value that is no number reads as 0.
    Host(8, std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(PeqDb(eq->GetMagnitude(2018.0f)), -20.0, 1e-3);
    EXPECT_TRUE(eq->GetCurve().GetCurvePath().getBounds().isFinite());
}

TEST_F(ParamEQTest, AParameterRangeMapsTheTableIntoIt)
{
    MappingTools::PotardMapping hz;
    hz.min = 100.0f;
    hz.max = 10000.0f;
    model.mappings[kPeqFirst + 3] = hz;
    ASSERT_EQ(Build(), "");
    // 0.3 is 661.677 Hz on the table, 100 + 9900 * (641.677 / 19980) here.
    const float hzAt = 100.0f + 9900.0f * (661.677f - 20.0f) / 19980.0f;
    EXPECT_NEAR(Centre(1).x, eq->GetGeometry().Column(hzAt), 1);
    Host(4, 1.0f);
    EXPECT_NEAR(PeqDb(eq->GetMagnitude(hzAt)), 20.0, 0.01);
}

// The pointer as the toolkit delivers it in a window on the X display.
TEST_F(ParamEQTest, PointerEditsFrequencyGainQAndSelection)
{
    ASSERT_EQ(Build(), "");
    testing::PointerWindow window(root);
    ASSERT_TRUE(window.IsOpen());
    const auto send = [&window](juce::Point<int> at, juce::ModifierKeys mods, juce::int64 step = 50)
    { window.Send(at, mods, step); };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys none;

    // A press selects the band: b * 0.25 written to the selected band.
    const juce::Point<int> start = Centre(2);
    send(start, none);
    send(start, left);
    EXPECT_TRUE(eq->GetPoint(2).IsSelected());
    EXPECT_FLOAT_EQ(Value(18), 0.5f);
    // A drag writes the frequency and gain of the place: the point follows.
    const juce::Point<int> target = start + juce::Point<int>(-40, -37);
    send(target, left);
    send(target, none);
    EXPECT_NEAR(Value(8), 1.0f - 37.0f / 149.0f, 1e-5f);
    const float hz = 12.0f * std::pow(1666.0f, static_cast<float>(target.x) / 299.0f);
    EXPECT_NEAR(Value(7), ParamEqCurve::NormalisedFrequency(hz, 12, 20000), 1e-5f);
    EXPECT_NEAR(Centre(2).x, target.x, 1);
    EXPECT_NEAR(Centre(2).y, target.y, 1);
    EXPECT_FLOAT_EQ(Value(9), 0.5f);

    // A right-button drag up by the plot's height raises Q by 1, clamped;
    // frequency and gain stay.
    const float freq = Value(7);
    const float gain = Value(8);
    send(target, none, 600);
    send(target, right);
    send(target + juce::Point<int>(0, -149), right);
    send(target + juce::Point<int>(0, -149), none);
    EXPECT_FLOAT_EQ(Value(9), 1.0f);
    EXPECT_FLOAT_EQ(Value(7), freq);
    EXPECT_FLOAT_EQ(Value(8), gain);
    // The same drag on a shelf changes nothing.
    const std::vector<float> before{Value(0), Value(1), Value(2)};
    const juce::Point<int> shelf = Centre(0);
    send(shelf, none, 600);
    send(shelf, right);
    send(shelf + juce::Point<int>(30, -60), right);
    send(shelf + juce::Point<int>(30, -60), none);
    EXPECT_EQ((std::vector<float>{Value(0), Value(1), Value(2)}), before);
    EXPECT_FLOAT_EQ(Value(18), 0.0f);

    // A double click resets the bell's gain to 0 dB.
    const juce::Point<int> bell = Centre(2);
    send(bell, none, 600);
    send(bell, left);
    send(bell, none);
    send(bell, left);
    send(bell, none);
    EXPECT_FLOAT_EQ(Value(8), 0.5f);
    EXPECT_FLOAT_EQ(Value(7), freq);
}

TEST_F(ParamEQTest, TheGridLabelsAndTheGlowingCurveShow)
{
    Host(4, 0.9f);
    Host(16, 0.2f);
    ASSERT_EQ(Build("freq-lines=\"3\" draw-glow=\"1\""), "");
    const juce::Image image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "param-eq-grid"));
    // The interior frequency lines, dashed, at 142.2 Hz and 1.6 kHz.
    const int x = eq->GetGeometry().Column(12.0f * std::cbrt(1666.0f));
    int drawn = 0;
    for (int y = 2; y < 40; ++y)
    {
        drawn += image.getPixelAt(x, y).getGreen() > 0x20 + 8 ? 1 : 0;
        // One sharp column over the background, but for the +15 dB line.
        if (y != static_cast<int>(std::floor(eq->GetGeometry().Row(15.0f))))
        {
            EXPECT_EQ(image.getPixelAt(x - 1, y).getARGB(), 0xff182028u) << y;
        }
    }
    // Five drawn, two left out.
    EXPECT_NEAR(drawn, 38 * 5 / 7, 2);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
