/*
 * Checks the ghost span twice: as numbers, through a probe view that records its DrawSpan calls,
 * and as pixels, through a real bar. Each test builds its slider from XML on parameter 3, sets the
 * ghost with SetValue, then paints and inspects the result.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithGhost.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A view that records the spans it is asked to draw.
class GhostProbeView : public ISlider
{
public:
    using ISlider::ISlider;
    void DrawSpan(juce::Graphics&, juce::Colour colour, juce::Colour, bool mirrored, float start,
                  float length) override
    {
        spans.push_back({colour, mirrored, start, length});
    }

    struct Span
    {
        juce::Colour colour;
        bool mirrored;
        float start;
        float length;
    };
    // Filled in call order and emptied by Paint before each painting.
    std::vector<Span> spans;
};

using GhostProbe = SliderOf<GhostProbeView, Ghost>;

class WithGhostTest : public ::testing::Test
{
protected:
    // The 0.4 is the parameter's value, from which the expected starts and lengths below follow.
    WithGhostTest() { builder.model.params[3] = {"Cutoff", {}, 0.4f, 0.0f, 0, {}}; }

    std::vector<GhostProbeView::Span> Paint(ISlider& slider)
    {
        // The reference cast throws if the slider was not built as a GhostProbe.
        auto& probe = dynamic_cast<GhostProbe&>(slider);
        probe.spans.clear();
        juce::Image image(juce::Image::ARGB, 100, 20, true);
        juce::Graphics g(image);
        probe.DrawBackground(g);
        return probe.spans;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
};

TEST_F(WithGhostTest, TheGhostSpansFromTheValueToTheGhostValue)
{
    auto slider = builder.BuildWith(&MakeSlider<GhostProbe>, R"(<slider param="p3" type="ghost"/>)");
    // No ghost until one is set.
    EXPECT_TRUE(Paint(*slider).empty());
    // Zero is a valid ghost, so a span must appear. It runs backwards from 0.4 to 0, hence the
    // length of -0.4.
    slider->SetValue(0.0);
    auto spans = Paint(*slider);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].colour, juce::Colour(0x3fffffffu));
    EXPECT_FALSE(spans[0].mirrored);
    EXPECT_FLOAT_EQ(spans[0].start, 0.4f);
    EXPECT_FLOAT_EQ(spans[0].length, -0.4f);

    // Reversing turns the value 0.4 into a start of 0.6 while the ghost stays at 0.9, which leaves
    // a length of 0.3.
    auto reversed = builder.BuildWith(
        &MakeSlider<GhostProbe>, R"(<slider param="p3" type="ghost" reverse="1" ghost-color="80ff0000"/>)");
    reversed->SetValue(0.9);
    spans = Paint(*reversed);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].colour, juce::Colour(0x80ff0000u));
    EXPECT_FLOAT_EQ(spans[0].start, 0.6f);
    EXPECT_FLOAT_EQ(spans[0].length, 0.3f);
}

TEST_F(WithGhostTest, ABarShowsTheGhostInItsColour)
{
    auto bar =
        builder.Build(R"(<softbar param="p3" type="ghost" horizontal="1" ghost-color="ffff0000"/>)", 100, 20);
    bar->SetValue(0.9);
    const juce::Image image = bar->createComponentSnapshot(bar->getLocalBounds());
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "bar"));
    // Between the value and the ghost, not beyond.
    EXPECT_EQ(image.getPixelAt(70, 10).getRed(), 255);
    // The bar is 100 pixels wide and the ghost is 0.9, so x = 97 lies past the end of the span
    // while x = 70 lies inside it.
    EXPECT_LT(image.getPixelAt(97, 10).getRed(), 200);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
