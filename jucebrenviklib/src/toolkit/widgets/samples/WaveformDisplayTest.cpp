/*
 * Tests the waveform display at three levels: the raw column values, the state that parameter
 * changes leave behind, and the painted pixels. The fixture binds a 120 by 60 display to two model
 * parameters, and the tests drive it through host changes and then read its getters or a snapshot.
 * The value table needs no fixture, since ComputeValues is static.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/WaveformDisplay.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kShapeParam = 10;
constexpr uint32_t kPhaseParam = 11;

class WaveformDisplayTest : public ButtonTesting::ButtonFixture
{
protected:
    // The display member is constructed before this body runs, so it exists before the model has
    // these two entries. The bounds must come before UpdateAfterChildrenLoading, which takes 60 as
    // the reference height.
    WaveformDisplayTest()
    {
        model.params[kShapeParam] = {"Shape", {}, 0.0f, 0.0f, 0, {}};
        model.params[kPhaseParam] = {"Start", {}, 0.0f, 0.0f, 0, {}};
        display.setBounds(0, 0, 120, 60);
        display.UpdateAfterChildrenLoading();
    }

    // At scale 1 a snapshot pixel has the same coordinates as the component, so the tests can work
    // out rows from the drawing formula.
    juce::Image Snapshot() { return display.createComponentSnapshot(display.getLocalBounds(), true, 1.0f); }

    // ParamChanged matches the titles given here; the model's own names, "Shape" and "Start", play
    // no part in it.
    WaveformDisplay display{"wave", &model, {kShapeParam, kPhaseParam}, {"WaveForm", "Phase"}};
};

TEST(WaveformDisplayValuesTest, ShapesFollowTheirFormulas)
{
    struct Case
    {
        int32_t shape;
        bool centered;
        float phase;
        std::vector<float> values;
    };
    // Four columns sample the period at 0, 0.25, 0.5 and 0.75 plus the phase. The uncentred
    // triangle starts half a period on, so e is 0.5 and 3 - 4 * 0.5 gives 1. The last two rows lie
    // just outside the shape range on either side.
    const Case cases[] = {
        {WaveformDisplay::kSine, true, 0.0f, {0.0f, 1.0f, 0.0f, -1.0f}},
        {WaveformDisplay::kSine, false, 0.0f, {0.0f, -1.0f, 0.0f, 1.0f}},
        {WaveformDisplay::kSine, true, 0.25f, {1.0f, 0.0f, -1.0f, 0.0f}},
        {WaveformDisplay::kTriangle, true, 0.0f, {-1.0f, 0.0f, 1.0f, 0.0f}},
        {WaveformDisplay::kTriangle, false, 0.0f, {1.0f, 0.0f, -1.0f, 0.0f}},
        {WaveformDisplay::kRisingSaw, true, 0.0f, {0.0f, 0.5f, -1.0f, -0.5f}},
        {WaveformDisplay::kRisingSaw, false, 0.0f, {-1.0f, -0.5f, 0.0f, 0.5f}},
        {WaveformDisplay::kFallingSaw, true, 0.0f, {0.0f, -0.5f, 1.0f, 0.5f}},
        {WaveformDisplay::kSquare, true, 0.0f, {1.0f, 1.0f, -1.0f, -1.0f}},
        {WaveformDisplay::kSquare, false, 0.0f, {-1.0f, -1.0f, 1.0f, 1.0f}},
        {5, true, 0.0f, {}},
        {-1, true, 0.0f, {}},
    };
    for (const Case& test : cases)
    {
        const std::vector<float> values =
            WaveformDisplay::ComputeValues(test.shape, 4, test.phase, test.centered);
        // Stops the test on a size mismatch, so the loop below can't read past the expected
        // values.
        ASSERT_EQ(values.size(), test.values.size()) << test.shape;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], test.values[i], 1e-5f) << test.shape << " " << test.centered << " " << i;
    }
    EXPECT_TRUE(WaveformDisplay::ComputeValues(WaveformDisplay::kSine, 0, 0.0f, true).empty());
}

TEST_F(WaveformDisplayTest, ParametersPickTheShapeAndPhase)
{
    // Values are multiplied by 4 and truncated: 0.74 gives 2 and 0.25 gives exactly 1. Sine comes
    // after other shapes, so its index 0 can't be just the initial value.
    const std::pair<float, int32_t> shapes[] = {
        {1.0f, WaveformDisplay::kSquare},
        {0.74f, WaveformDisplay::kRisingSaw},
        {0.25f, WaveformDisplay::kTriangle},
        {0.0f, WaveformDisplay::kSine},
        {std::nanf(""), -1},
    };
    for (const auto& [value, index] : shapes)
    {
        model.ChangeFromHost(kShapeParam, value);
        EXPECT_EQ(display.GetWaveformIndex(), index) << value;
    }
    model.ChangeFromHost(kPhaseParam, 0.25f);
    EXPECT_FLOAT_EQ(display.GetPhase(), 0.25f);

    // The sine a quarter on peaks in the first column, near the bottom.
    model.ChangeFromHost(kShapeParam, 0.0f);
    // With phase 0.25 the first column is sin of a quarter turn, 1, which is drawn on row 55 of
    // 60. Row 5 is where -1 would be, so it stays clear at the left edge.
    const juce::Image sine = Snapshot();
    EXPECT_GT(sine.getPixelAt(1, 60 - 5).getRed(), 0x40);
    EXPECT_EQ(sine.getPixelAt(1, 5).getAlpha(), 0);
}

TEST_F(WaveformDisplayTest, DrawsTheSquareAndTheSawWithAxes)
{
    model.ChangeFromHost(kShapeParam, 1.0f);
    const juce::Image square = Snapshot();
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(square, "square"));
    // The middle axis where the wave leaves it.
    EXPECT_EQ(square.getPixelAt(30, 30).getARGB(), 0xFF000000u);
    model.ChangeFromHost(kShapeParam, 0.74f);
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(Snapshot(), "rising-saw"));
}

TEST_F(WaveformDisplayTest, StrokeAndGlowFollowTheHeight)
{
    EXPECT_FLOAT_EQ(display.GetStrokeThickness(), 6.0f);
    EXPECT_FLOAT_EQ(display.GetGlowSize(), 32.0f);
    // Twice the reference height of 60 gives a scale of 2, which doubles both sizes.
    display.setSize(120, 120);
    EXPECT_FLOAT_EQ(display.GetStrokeThickness(), 12.0f);
    EXPECT_FLOAT_EQ(display.GetGlowSize(), 64.0f);
    // No width: no middle axis and no wave.
    display.setSize(0, 60);
    // A component without width has no area to snapshot, so DrawBackground is called directly on a
    // canvas of its own, wide enough to show stray drawing beside column 0.
    juce::Image canvas(juce::Image::ARGB, 4, 60, true, juce::SoftwareImageType());
    {
        juce::Graphics g(canvas);
        display.DrawBackground(g);
    }
    // Only the centre line, at x 0.
    for (int y = 0; y < 60; ++y)
        EXPECT_EQ(canvas.getPixelAt(2, y).getAlpha(), 0) << y;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
