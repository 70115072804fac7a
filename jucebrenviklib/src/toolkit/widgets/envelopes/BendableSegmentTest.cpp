/*
 * Checks the handle through simulated mouse events and painted images. A recording owner supplies
 * the point heights and the curvature limit, answers drags by calling BendFromDrag, and logs its
 * other callbacks as strings. The tests compare the resulting curvature with closed formulas, the
 * log with an expected sequence, and single pixels with computed colours.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BendableSegment.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using EnvelopeTesting::MouseAt;

// Two points at the heights the test sets; drags bend through BendFromDrag
// as the editors do.
class RecordingSegmentOwner : public DeclarativeUI::SmartComponent, public BendableSegment::Owner
{
public:
    RecordingSegmentOwner() : SmartComponent("owner") { setSize(200, 100); }

    int32_t GetPointPixelY(int32_t index) override { return index == 0 ? startY : endY; }
    void CurvatureChanged(int32_t index) override { calls.push_back("changed " + std::to_string(index)); }
    void CurvatureReset(int32_t index, float curvature) override
    {
        calls.push_back("reset " + std::to_string(index) + " " + std::to_string(curvature));
    }
    void RefreshSegment(int32_t index) override { calls.push_back("refresh " + std::to_string(index)); }
    void SegmentEditFinished(int32_t index, bool done) override
    {
        calls.push_back("finished " + std::to_string(index) + " " + std::to_string(done));
    }
    float GetMaxCurvature() override { return maximum; }
    void SegmentDragged(BendableSegment& segment, int32_t index, juce::Point<int>,
                        const juce::MouseEvent& e) override
    {
        // The offset from the press is rounded just as mouseDown rounds its starting value, so
        // both count from the same origin.
        BendableSegment::BendFromDrag(segment, std::round(e.position.y - e.mouseDownPosition.y),
                                      e.mods.isCtrlDown());
        CurvatureChanged(index);
    }
    void SegmentPressed(BendableSegment&, int32_t index, juce::Point<int>, const juce::MouseEvent&) override
    {
        calls.push_back("pressed " + std::to_string(index));
    }

    // Pixel heights grow downwards, so 80 to 20 is a segment that rises on screen; there an upward
    // drag lowers the curvature.
    int32_t startY = 80;
    int32_t endY = 20;
    float maximum = 10.0f;
    std::vector<std::string> calls;
};

class BendableSegmentTest : public ::testing::Test
{
protected:
    // Declared before the owner so that JUCE is initialised before the first component exists and
    // shut down after the last one is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingSegmentOwner owner;
};

TEST_F(BendableSegmentTest, AVerticalDragBendsOnALogarithmicScale)
{
    const struct
    {
        bool falling;
        bool fine;
        float start;
        // The drag goes from y = 19 to 9, 10 pixels up: a step of 10 / 50 = 0.2, or 10 / 500 =
        // 0.02 when fine. A falling segment flips its sign.
        float expected;
    } cases[] = {
        {false, false, 0.0f, std::exp(-0.2f) - 1.0f},
        {true, false, 0.0f, std::exp(0.2f) - 1.0f},
        {false, true, 0.0f, std::exp(-0.02f) - 1.0f},
        {true, true, 0.0f, std::exp(0.02f) - 1.0f},
        // From a bent segment |c| moves by the same logarithmic step.
        {true, false, 1.0f, 2.0f * std::exp(0.2f) - 1.0f},
        {true, false, -1.0f, -(2.0f * std::exp(-0.2f) - 1.0f)},
    };
    for (const auto& c : cases)
    {
        owner.startY = c.falling ? 20 : 80;
        owner.endY = c.falling ? 80 : 20;
        BendableSegment segment("s", &owner, 0);
        segment.SetCurvature(c.start);
        segment.mouseDown(MouseAt(segment, 13, 19, {}, {13, 19}));
        const juce::ModifierKeys mods = c.fine ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys();
        segment.mouseDrag(MouseAt(segment, 13, 9, mods, {13, 19}));
        EXPECT_NEAR(segment.GetCurvature(), c.expected, 1e-5f) << c.falling << c.fine << c.start;
        segment.mouseUp(MouseAt(segment, 13, 9, mods, {13, 19}));
    }
}

TEST_F(BendableSegmentTest, BendingStopsAtTheOwnersMaximumAndADoubleClickStraightens)
{
    owner.maximum = 2.0f;
    BendableSegment segment("s", &owner, 0);
    EXPECT_EQ(segment.getBounds(), juce::Rectangle<int>(0, 0, 26, 38));
    segment.mouseDown(MouseAt(segment, 13, 19, {}, {13, 19}));
    // Each 50 pixel step is one logarithmic unit. The first event does not move; the next gives
    // exp(-1) - 1 = -0.632, and the one after would give -3.44 and is held at -2.
    for (int y = 19; y > -2000; y -= 50)
        segment.mouseDrag(MouseAt(segment, 13, static_cast<float>(y), {}, {13, 19}));
    EXPECT_FLOAT_EQ(segment.GetCurvature(), -2.0f);
    // The first event still lies 19 pixels further up and stays at the limit. The steps down then
    // give -0.104, 0.594 and 3.33, held at 2, so the long overshoot above costs no extra travel on
    // the way back.
    for (int y = -2000; y < 2000; y += 50)
        segment.mouseDrag(MouseAt(segment, 13, static_cast<float>(y), {}, {13, 19}));
    EXPECT_FLOAT_EQ(segment.GetCurvature(), 2.0f);
    // The drags have logged a "changed 0" each; clearing them leaves just the double click's calls
    // to compare.
    owner.calls.clear();
    segment.mouseDoubleClick(MouseAt(segment, 13, 19, {}, {13, 19}, 2));
    EXPECT_FLOAT_EQ(segment.GetCurvature(), 0.0f);
    // The order matters too: the owner takes the new value, then refreshes, then learns that the
    // edit is finished. std::to_string writes a float with six decimals and true as 1.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"reset 0 0.000000", "refresh 0", "finished 0 1"}));
}

TEST_F(BendableSegmentTest, PaintsALightDiscBetweenTwoArrows)
{
    BendableSegment segment("s", &owner, 0);
    segment.SetColour(juce::Colour(0xFF0070E0u));
    juce::Image image = EnvelopeTesting::Paint(segment);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "BendableSegment"));
    // The disc at the centre is the colour lightened by 2/7.
    const juce::Colour centre = image.getPixelAt(13, 19);
    // Red 0 becomes 255 - 255 * 5/7 = 72.86, cut to 72; blue 224 becomes 255 - 31 * 5/7 = 232.86,
    // cut to 232.
    EXPECT_EQ(centre.getRed(), 72);
    EXPECT_EQ(centre.getBlue(), 232);
    // The arrows point up and down, in the colour itself.
    EXPECT_EQ(image.getPixelAt(13, 28), juce::Colour(0xFF0070E0u));
    // Both sample points lie well inside an arrow, away from its smoothed edges, so the colour can
    // be compared exactly.
    EXPECT_EQ(image.getPixelAt(13, 9), juce::Colour(0xFF0070E0u));
    // The disc spans x = 9.25 to 16.75, so this point beside it must stay transparent.
    EXPECT_EQ(image.getPixelAt(3, 19).getAlpha(), 0);
    // With arrows on hover only, an unhovered handle shows the disc alone.
    segment.SetArrowsOnHoverOnly(true);
    image = EnvelopeTesting::Paint(segment);
    EXPECT_EQ(image.getPixelAt(13, 28).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(13, 19).getAlpha(), 0xFF);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
