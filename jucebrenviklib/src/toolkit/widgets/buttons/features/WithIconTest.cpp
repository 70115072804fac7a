/*
 * Checks, on buttons built from attribute strings, where an automatically placed icon lands beside
 * its text and which colour it takes. Both tests reach the icon by casting the button to WithIcon,
 * and call UpdateBeforePaint before they read bounds or colours. Reset comes before a further
 * build within a test, and pointers from the earlier build are not used after it.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithIcon.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WithIconTest = ButtonTesting::IButtonFixture;

TEST_F(WithIconTest, AutoPositionLeavesTheScaledPaddingBetweenTextAndIcon)
{
    IButton* button = BuildButton(R"(type="icon" text="Play" icon-text="X" icon-auto-position="r"
                                     icon-auto-position-padding="10" bg-color="FF303030" text-color="FFFFFFFF")",
                                  200, 40);
    ASSERT_NE(button, nullptr);
    auto& feature = dynamic_cast<WithIcon&>(*button);
    DeclarativeUI::RenderContext context;
    // At scale 2 the padding of 10 becomes 10 * 2 = 20 pixels, the gap expected below between the
    // text's right edge and the icon's left edge.
    context.uiScale = 2.0f;
    button->SetRenderContext(&context);
    button->UpdateBeforePaint();
    const juce::Rectangle<float> icon = feature.GetIcon().GetBounds();
    const juce::Rectangle<float> text = button->GetCurrentDrawable().GetTextPart().GetBounds();
    EXPECT_GT(text.getWidth(), 0.0f);
    EXPECT_GT(icon.getWidth(), 0.0f);
    EXPECT_NEAR(icon.getX() - text.getRight(), 20.0f, 0.01f);
    // The pair is centred.
    EXPECT_NEAR(text.getX(), 200.0f - icon.getRight(), 0.01f);
    // The context is a local variable; detaching it leaves the button no pointer to it once the
    // test returns. The snapshot that follows is taken without it.
    button->SetRenderContext(nullptr);
    EXPECT_TRUE(
        testing::MatchesApprovedPicture(button->createComponentSnapshot(button->getLocalBounds()), "icon"));

    // Both spellings are expected to end in the same message, which quotes '1' even when the
    // attribute said "a".
    for (const char* position : {"a", "1"})
    {
        Reset();
        const std::string error =
            BuildError(std::string(R"(type="icon" icon-auto-position=")") + position + "\"");
        EXPECT_NE(
            error.find("[WithIcon] Cannot use '1' as a valid icon-auto-position. Must either be 't', 'b', "
                       "'l' or 'r'."),
            std::string::npos)
            << error;
    }
}

TEST_F(WithIconTest, TheIconTakesTheTextColourOfTheCurrentLook)
{
    IButton* button = BuildButton(R"(type="icon" text="Play" icon-text="X" text-color="FF00FF00"
                                     hover-text-color="FFFF0000" active-text-color="FF0000FF")");
    ASSERT_NE(button, nullptr);
    auto& feature = dynamic_cast<WithIcon&>(*button);
    // Updates first, so the colour read belongs to the state set just before the call.
    const auto iconColour = [&]
    {
        button->UpdateBeforePaint();
        return feature.GetIcon().GetColour();
    };
    EXPECT_EQ(iconColour(), juce::Colour(0xff00ff00u));
    button->SetSimulatedHover(true);
    EXPECT_EQ(iconColour(), juce::Colour(0xffff0000u));
    // Hover is cleared before the toggle, so the on state alone decides the next colour.
    button->SetSimulatedHover(false);
    button->SetToggleState(true);
    EXPECT_EQ(iconColour(), juce::Colour(0xff0000ffu));

    Reset();
    // With icon-linked-text-colors off, the icon takes icon-text-color and the green of the text
    // no longer reaches it.
    button = BuildButton(R"(type="icon" icon-text="X" text-color="FF00FF00" icon-linked-text-colors="0"
                            icon-text-color="FF123456")");
    ASSERT_NE(button, nullptr);
    button->UpdateBeforePaint();
    EXPECT_EQ(dynamic_cast<WithIcon&>(*button).GetIcon().GetColour(), juce::Colour(0xff123456u));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
