/*
 * Builds toggle switches and checks the bounds of the knob that GetKnob gives, together with the
 * pixels drawn, off and on. The expected numbers are those of a 40 x 20 button.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithToggleSwitch.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WithToggleSwitchTest = ButtonTesting::IButtonFixture;

TEST_F(WithToggleSwitchTest, TheKnobSlidesFromLeftToRight)
{
    IButton* button = BuildButton(R"(type="toggle-switch" param="Switch" bg-color="FF303030"
                                     switch-w="20" switch-h="20" switch-bg-color="FFE0E0E0"
                                     switch-active-bg-color="FF20C020")");
    ASSERT_NE(button, nullptr);
    auto& feature = dynamic_cast<WithToggleSwitch&>(*button);
    // A 20 x 20 knob fills the height, so the margin is min((40 - 20) / 2, (20 - 20) / 2) = 0 and
    // the left side means x = 0.
    EXPECT_EQ(feature.GetKnob().GetBounds(), juce::Rectangle<float>(0.0f, 0.0f, 20.0f, 20.0f));
    const juce::Image off = button->createComponentSnapshot(button->getLocalBounds());
    // The two points are the centres of the left and right halves: the knob covers one, the
    // button's background shows at the other.
    EXPECT_EQ(off.getPixelAt(10, 10), juce::Colour(0xffe0e0e0u));
    EXPECT_EQ(off.getPixelAt(30, 10), juce::Colour(0xff303030u));
    EXPECT_TRUE(testing::MatchesApprovedPicture(off, "IButton_switch_off"));

    Click(*button);
    // At the right side x = 40 - 20 - 0 = 20. The size is unchanged although the attributes give
    // it for the off knob alone.
    EXPECT_EQ(feature.GetKnob().GetBounds(), juce::Rectangle<float>(20.0f, 0.0f, 20.0f, 20.0f));
    const juce::Image on = button->createComponentSnapshot(button->getLocalBounds());
    // The same two points again, with their roles exchanged.
    EXPECT_EQ(on.getPixelAt(30, 10), juce::Colour(0xff20c020u));
    EXPECT_EQ(on.getPixelAt(10, 10), juce::Colour(0xff303030u));
    EXPECT_TRUE(testing::MatchesApprovedPicture(on, "IButton_switch_on"));
}

TEST_F(WithToggleSwitchTest, PositionsAndMargins)
{
    // A 10 x 10 knob in 40 x 20 keeps a margin of 5 to its nearer edges.
    struct Case
    {
        const char* position;
        juce::Rectangle<float> bounds;
    };
    // Right gives x = 40 - 10 - 5 = 25. Bottom gives y = 20 - 10 - 5 = 5, the same place as top,
    // since the height leaves no room beyond the two margins. "0" names no side and gets no
    // margin.
    const Case cases[] = {{"l", {5, 5, 10, 10}},
                          {"r", {25, 5, 10, 10}},
                          {"t", {5, 5, 10, 10}},
                          {"b", {5, 5, 10, 10}},
                          {"0", {0, 0, 10, 10}}};
    for (const Case& c : cases)
    {
        IButton* button =
            BuildButton(std::string(R"(type="toggle-switch" switch-w="10" switch-h="10" switch-pos=")") +
                        c.position + "\"");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(dynamic_cast<WithToggleSwitch&>(*button).GetKnob().GetBounds(), c.bounds) << c.position;
        Reset();
    }
    // Two sides at once are refused, and the error names the XML element rather than the
    // attribute.
    const std::string error = BuildError(R"(type="toggle-switch" switch-pos="lr")");
    EXPECT_NE(error.find("Bad corner flag for drawable ibutton"), std::string::npos) << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
