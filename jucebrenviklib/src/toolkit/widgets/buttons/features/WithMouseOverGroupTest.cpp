/*
 * Drives a button's mouse group by hand, with enter and exit events for the button and a nested
 * child, and checks that the hover survives the move between them. The group's listener is also an
 * AsyncUpdater, so the test sends events and then forces the pending update instead of running a
 * message loop.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithMouseOverGroup.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WithMouseOverGroupTest = ButtonTesting::IButtonFixture;

TEST_F(WithMouseOverGroupTest, HoverLastsWhileThePointerIsOverTheButtonOrItsChildren)
{
    ASSERT_EQ(Build(R"(<ibutton title="b" x="0" y="0" w="40" h="20" type="mousegroup"
                                  bg-color="FF303030" hover-bg-color="FF6060A0">
                         <smartcomponent title="child" x="5" y="5" w="10" h="10"/>
                       </ibutton>)"),
              "");
    auto* button = Find<IButton>("b");
    auto* child = Find<DeclarativeUI::SmartComponent>("child");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(child, nullptr);
    auto* listener = dynamic_cast<WithMouseOverGroup&>(*button).GetMouseOverListener();
    ASSERT_NE(listener, nullptr);
    juce::MouseListener& mouse = listener->GetGroupMouseListener();
    // The group decides once the message loop runs.
    auto& settle = dynamic_cast<juce::AsyncUpdater&>(mouse);

    mouse.mouseEnter(Event(*button));
    settle.handleUpdateNowIfNeeded();
    EXPECT_TRUE(button->IsHovered());
    // No update is forced between this exit and the enter that follows, so the group decides once
    // for both, with the pointer already on the child.
    mouse.mouseExit(Event(*button));
    mouse.mouseEnter(Event(*child));
    settle.handleUpdateNowIfNeeded();
    EXPECT_TRUE(button->IsHovered());
    const juce::Image hovered = button->createComponentSnapshot(button->getLocalBounds());
    // The child starts at (5, 5), so pixel (2, 2) shows the button's own hover-bg-color.
    EXPECT_EQ(hovered.getPixelAt(2, 2), juce::Colour(0xff6060a0u));
    EXPECT_TRUE(testing::MatchesApprovedPicture(hovered, "IButton_mousegroup"));
    // An exit with no enter after it is what ends the hover.
    mouse.mouseExit(Event(*child));
    settle.handleUpdateNowIfNeeded();
    EXPECT_FALSE(button->IsHovered());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
