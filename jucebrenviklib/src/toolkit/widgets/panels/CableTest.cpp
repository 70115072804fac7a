/*
 * Exercises the simulated patch cable: a chain of 40 nodes between two fixed plugs, moved by Step
 * and drawn by a separate style component. Step takes an absolute time in milliseconds and moves
 * the nodes only; UpdatePath then turns them into the drawn path and the component's bounds, so
 * tests of the picture call both in that order. Tests pass their own Physics by pointer and change
 * its finger and gravity fields between steps to isolate one force at a time. Stroke passes and
 * the colour ramp are checked on the style alone.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/Cable.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Largest node speed, used to tell whether the whole cable has come to rest; one moving node is
// enough to keep it up.
double MaxSpeed(const Cable& cable)
{
    double speed = 0.0;
    for (const CableNode& node : cable.GetNodes())
        speed = std::max(speed, std::hypot(node.vx, node.vy));
    return speed;
}

TEST(CableTest, ResetLaysTheNodesOnTheLineBetweenFixedPlugs)
{
    const Physics physics;
    // Forty nodes leave 39 gaps, so a length of 390 puts them exactly 10 apart.
    Cable cable("cable", &physics, 0, 0, 390, 0);
    const std::vector<CableNode>& nodes = cable.GetNodes();
    ASSERT_EQ(nodes.size(), 40u);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_NEAR(nodes[i].x, 10.0 * static_cast<double>(i), 1e-9) << i;
        EXPECT_EQ(nodes[i].y, 0.0) << i;
        EXPECT_EQ(nodes[i].movable, i != 0 && i != 39) << i;
        EXPECT_EQ(nodes[i].inverseMass, 100.0);
    }
    // Both flags start true so that the check fails unless the style really turns them off. Clicks
    // have to pass through the cable to what lies under it.
    bool self = true;
    bool children = true;
    cable.GetStyle().getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST(CableTest, StepsRunOneSubStepPerTenMillisecondsFromOneToAHundred)
{
    const Physics physics;
    // From rest one sub-step moves the middle by 0.01 x (5 + 4.8): two
    // velocity passes under gravity, the second damped.
    Cable once("once", &physics, 0, 0, 390, 0);
    // Five milliseconds is less than one sub-step, yet one is still run.
    once.Step(5);
    EXPECT_NEAR(once.GetNodes()[20].y, 0.098, 1e-12);

    Cable late("late", &physics, 0, 0, 390, 0);
    Cable later("later", &physics, 0, 0, 390, 0);
    Cable ticks("ticks", &physics, 0, 0, 390, 0);
    // By elapsed time these two calls would need 200 and 6000 sub-steps; both are cut to 100,
    // which is what the loop below runs one at a time.
    late.Step(2000);
    later.Step(60000);
    for (int64_t now = 10; now <= 1000; now += 10)
        ticks.Step(now);
    for (size_t i = 0; i < 40; ++i)
    {
        // Exact equality is intended: the same sub-steps in the same order give the same bits,
        // however they are split among calls.
        EXPECT_EQ(late.GetNodes()[i].y, ticks.GetNodes()[i].y) << i;
        EXPECT_EQ(later.GetNodes()[i].y, ticks.GetNodes()[i].y) << i;
    }
}

TEST(CableTest, CableSagsAndComesToRestBetweenStillPlugs)
{
    const Physics physics;
    Cable cable("cable", &physics, 100, 100, 490, 100);
    // Each call reaches the limit of 100 sub-steps, so the cable gets 3000 of them to settle.
    for (int64_t now = 1000; now <= 30000; now += 1000)
        cable.Step(now);
    const std::vector<CableNode>& nodes = cable.GetNodes();
    EXPECT_EQ(nodes.front().x, 100.0);
    EXPECT_EQ(nodes.front().y, 100.0);
    EXPECT_EQ(nodes.back().x, 490.0);
    EXPECT_EQ(nodes.back().y, 100.0);
    // y grows downwards, so a larger value means the cable hangs lower.
    EXPECT_GT(nodes[20].y, 110.0);
    // The lowest point is in the middle, and both halves match.
    for (size_t i = 1; i < 20; ++i)
    {
        EXPECT_LT(nodes[i].y, nodes[i + 1].y + 1e-9) << i;
        // Nodes 19 and 20 are the middle pair, and node i mirrors node 39 - i.
        EXPECT_NEAR(nodes[i].y, nodes[39 - i].y, 1e-6) << i;
    }
    EXPECT_LT(MaxSpeed(cable), 1e-3);
}

TEST(CableTest, CableThatBlowsUpFallsBackToTheLineBetweenItsPlugs)
{
    Physics physics;
    // A spring this strong drives the node positions out of control within the first call.
    physics.springStrength = 1e300;
    Cable cable("cable", &physics, 10, 20, 400, 20);
    cable.Step(2000);
    const std::vector<CableNode>& nodes = cable.GetNodes();
    EXPECT_EQ(nodes.front().x, 10.0);
    EXPECT_EQ(nodes.back().x, 400.0);
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].y, 20.0) << i;
    EXPECT_TRUE(cable.NeedsPathUpdate());
    cable.UpdatePath();
    // The box is the line grown by 10 on each side: x from 0 to 410 and y from 10 to 30.
    EXPECT_EQ(cable.GetStyle().getBounds(), juce::Rectangle<int>(0, 10, 410, 20));
}

TEST(CableTest, FingerPushesNodesWithinItsRadiusOnly)
{
    Physics physics;
    // Without gravity the finger is the only thing that can move a straight cable.
    physics.gravity = 0.0;
    // Radius 20 x sqrt(20) ~ 89 for the inner nodes of this cable.
    physics.fingerX = 200.0;
    physics.fingerY = 50.0;
    Cable cable("cable", &physics, 0, 0, 390, 0);
    cable.Step(5);
    const std::vector<CableNode>& nodes = cable.GetNodes();
    // The finger is 50 below node 20, which sits at x = 200, so the push is straight up and x
    // stays put.
    EXPECT_LT(nodes[20].y, 0.0);
    EXPECT_NEAR(nodes[20].x, 200.0, 1e-9);
    // Left of the finger pushed left, right of it pushed right.
    EXPECT_LT(nodes[18].x, 180.0);
    EXPECT_GT(nodes[22].x, 220.0);
    // Node 5 is about 158 from the finger, well outside the radius.
    EXPECT_EQ(nodes[5].y, 0.0);
    EXPECT_NEAR(nodes[5].x, 50.0, 1e-12);

    // With the finger inactive, the same position pushes nothing.
    physics.fingerActive = false;
    Cable idle("idle", &physics, 0, 0, 390, 0);
    idle.Step(5);
    EXPECT_EQ(idle.GetNodes()[20].y, 0.0);
}

TEST(CableTest, HoveredCableFadesAfterAWhileUnlessHeld)
{
    Physics physics;
    // An inactive finger does not push but its position still counts as hovering. With gravity off
    // as well, the cable stays on its line under the finger.
    physics.fingerActive = false;
    physics.gravity = 0.0;
    physics.fingerX = 195.0;
    physics.fingerY = 0.0;
    Cable cable("cable", &physics, 0, 0, 390, 0);
    Cable held("held", &physics, 0, 0, 390, 0);
    held.SetHeld(true);

    cable.Step(100);
    EXPECT_FLOAT_EQ(cable.GetStyle().getAlpha(), 1.0f);
    // The fade has begun by 400 and then drops 0.1 for every 25 ms, stopping at 0.2; the repeated
    // last value checks that floor.
    const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.2f};
    int64_t now = 400;
    for (const float alpha : expected)
    {
        cable.Step(now);
        held.Step(now);
        EXPECT_NEAR(cable.GetStyle().getAlpha(), alpha, 0.01f) << now;
        now += 25;
    }
    EXPECT_FLOAT_EQ(held.GetStyle().getAlpha(), 1.0f);

    // Away from the middle, or near a plug, it comes back to 0.8.
    physics.fingerX = 5.0;
    // Recovery rises by the same 0.1 a step but ends at 0.8, not at the 1.0 the cable started
    // with.
    for (const float alpha : {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.8f})
    {
        cable.Step(now);
        EXPECT_NEAR(cable.GetStyle().getAlpha(), alpha, 0.01f) << now;
        now += 25;
    }
}

TEST(CableTest, PathIsRebuiltOnlyWhenTheNodesMovedEnough)
{
    const Physics physics;
    Cable cable("cable", &physics, 20, 20, 210, 40);
    EXPECT_TRUE(cable.NeedsPathUpdate());
    cable.UpdatePath();
    EXPECT_FALSE(cable.NeedsPathUpdate());
    EXPECT_EQ(cable.GetStyle().getBounds(), juce::Rectangle<int>(10, 10, 210, 40));
    // Both ends shift 2 to the right, enough to ask for a new path but not for a new box.
    cable.Reset(22, 20, 212, 40);
    EXPECT_TRUE(cable.NeedsPathUpdate());
    cable.UpdatePath();
    // Within 5 pixels the component keeps its box.
    EXPECT_EQ(cable.GetStyle().getBounds(), juce::Rectangle<int>(10, 10, 210, 40));
    // The path is in the component's coordinates: with the box still at x = 10, the plug at 22
    // lies at 12.
    EXPECT_EQ(cable.GetStyle().GetPath().getBounds(), juce::Rectangle<float>(12, 10, 190, 20));
}

TEST(CableTest, StrokesRunFromTheDarkRimToTheLightCore)
{
    const std::vector<CableStyle::StrokePass> five = CableStyle::GetStrokePasses(5);
    ASSERT_EQ(five.size(), 3u);
    EXPECT_EQ(five[0].rampIndex, 0u);
    // The middle pass sits two thirds of the way along the ramp, not halfway.
    EXPECT_EQ(five[1].rampIndex, 170u);
    EXPECT_EQ(five[2].rampIndex, 255u);

    const std::vector<CableStyle::StrokePass> twelve = CableStyle::GetStrokePasses(12);
    const uint32_t indexes[] = {0, 51, 102, 153, 204, 255};
    ASSERT_EQ(twelve.size(), 6u);
    // Six passes divide the ramp into five steps of 51, while the width shrinks by one pixel a
    // pass from 8 to 3.
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(twelve[k].rampIndex, indexes[k]) << k;
        EXPECT_NEAR(twelve[k].width, 8.0f - static_cast<float>(k), 1e-5f) << k;
    }
    // Two pixels: 0 / 0 reads as the lightest.
    ASSERT_EQ(CableStyle::GetStrokePasses(2).size(), 1u);
    EXPECT_EQ(CableStyle::GetStrokePasses(2)[0].rampIndex, 255u);

    CableStyle style("style");
    // The bounds are set first so that a SetWidth that resized the component would show; it sets
    // the stroke thickness only.
    style.setBounds(1, 2, 30, 40);
    style.SetWidth(12);
    EXPECT_EQ(style.GetThickness(), 12);
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(1, 2, 30, 40));
}

TEST(CableTest, RampGoesFromHalfBrightnessToBrighterAndPaler)
{
    CableStyle style("style");
    const juce::Colour colour(0xff3060a0u);
    style.SetColours(colour);
    const juce::Colour dark(style.GetColourRamp()[0]);
    const juce::Colour light(style.GetColourRamp()[255]);
    EXPECT_EQ(dark.getAlpha(), 255);
    EXPECT_EQ(light.getAlpha(), 255);
    EXPECT_NEAR(dark.getBrightness(), colour.getBrightness() * 0.5f, 0.01f);
    EXPECT_GT(light.getBrightness(), colour.getBrightness());
    EXPECT_LT(light.getSaturation(), colour.getSaturation());
    // Blue is the strongest channel of this colour, so it shows the ramp's direction best. Equal
    // neighbours are allowed because 8-bit values can repeat.
    for (size_t i = 1; i < 256; ++i)
        EXPECT_GE(juce::Colour(style.GetColourRamp()[i]).getBlue(),
                  juce::Colour(style.GetColourRamp()[i - 1]).getBlue())
            << i;
}

TEST(CableTest, HangingCableIsDrawnAsATube)
{
    const Physics physics;
    juce::Component board;
    board.setBounds(0, 0, 240, 140);
    Cable cable("cable", &physics, 20, 30, 220, 30);
    cable.SetColours(juce::Colour(0xffd04020u));
    cable.GetStyle().SetWidth(8);
    board.addAndMakeVisible(cable.GetStyle());
    for (int64_t now = 1000; now <= 20000; now += 1000)
        cable.Step(now);
    // The steps moved only the nodes, so the path has to be rebuilt before the picture is taken.
    ASSERT_TRUE(cable.NeedsPathUpdate());
    cable.UpdatePath();
    const juce::Image picture = board.createComponentSnapshot(board.getLocalBounds(), true, 1.0f);
    // The middle hangs lowest and its core is lighter than its rim.
    const int middle = static_cast<int>(cable.GetNodes()[20].y + 0.5);
    // The plugs are at y = 30, so this asks for a sag of more than 30.
    EXPECT_GT(middle, 60);
    const juce::Colour core = picture.getPixelAt(120, middle);
    // The tube is 8 thick, so 3 below its centre is still inside it but near the edge.
    const juce::Colour rim = picture.getPixelAt(120, middle + 3);
    EXPECT_EQ(core.getAlpha(), 255);
    EXPECT_GT(core.getBrightness(), rim.getBrightness());
    EXPECT_EQ(picture.getPixelAt(120, 20).getAlpha(), 0);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "HangingCable"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
