#include "jucebrenviklib/src/toolkit/actions/layout/ComponentAnimator.h"

#include <gtest/gtest.h>

#include <string>

#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"

namespace Brenvik::JuceBrenvikLib
{
// Named: the unity build joins test files.
namespace ComponentAnimatorTests
{

using testing::CallSlot;

constexpr int64_t kMs = 1000000;

// A row L (200 x 40) of a (100 wide), h (30, hidden) and b (50), none of
// them where a row would put them.
constexpr const char* kRow = R"(<smartcomponent title="L" x="0" y="0" w="200" h="40">
      <smartcomponent title="a" x="40" y="0" w="100" h="40"/>
      <smartcomponent title="h" x="0" y="0" w="30" h="40" hide="1"/>
      <smartcomponent title="b" x="150" y="0" w="50" h="40"/></smartcomponent>)";

// The layout component keeps its width, so that its items can follow it.
constexpr const char* kRowAnimator =
    R"(<component-animator title="anim" component="L" horizontal="1" fixed-width="1">
      <smartcomponent title="a"/><smartcomponent title="h"/><smartcomponent title="b"/></component-animator>)";

class ComponentAnimatorTest : public testing::GroupActionFixture
{
protected:
    ComponentAnimator& A() { return Get<ComponentAnimator>("anim"); }
    std::string BuildAnimator(const std::string& components, const std::string& actions)
    {
        const std::string error = Build(components, actions);
        if (error.empty())
            A().SetClock([this] { return now; });
        return error;
    }
    void TickAfter(double ms)
    {
        now += static_cast<int64_t>(ms * static_cast<double>(kMs));
        A().timerCallback();
    }
    int X(const std::string& name) { return Widget(name).getX(); }

    int64_t now = 1000 * kMs;
};

TEST_F(ComponentAnimatorTest, AnimateMovesTheItemsEdgeToEdgeAndASecondCallSendsThemBack)
{
    ASSERT_EQ(BuildAnimator(kRow, kRowAnimator), "");
    EXPECT_EQ(A().GetDurationMs(), 500);
    // Nothing is placed until asked.
    EXPECT_EQ(X("a"), 40);
    EXPECT_EQ(X("b"), 150);
    EXPECT_FALSE(A().isTimerRunning());

    CallSlot(A(), "animate");
    EXPECT_TRUE(A().isTimerRunning());
    TickAfter(0);
    TickAfter(250);
    EXPECT_EQ(X("a"), 20);
    EXPECT_EQ(X("b"), 125);
    TickAfter(251);
    // The hidden item goes where the next shown one starts.
    EXPECT_EQ(X("a"), 0);
    EXPECT_EQ(X("h"), 100);
    EXPECT_EQ(X("b"), 100);
    EXPECT_TRUE(A().GetMoves().empty());
    EXPECT_FALSE(A().isTimerRunning());

    // Items keep their new places when the layout component is resized.
    Widget("L").setSize(400, 40);
    EXPECT_EQ(X("b"), 200);
    EXPECT_EQ(Widget("b").getWidth(), 100);
    Widget("L").setSize(200, 40);

    // Back from where it is: b moves out again and is called back half-way.
    Widget("b").setTopLeftPosition(180, 0);
    CallSlot(A(), "animate");
    TickAfter(0);
    TickAfter(200);
    EXPECT_EQ(X("b"), 148);
    CallSlot(A(), "animate");
    TickAfter(100);
    EXPECT_EQ(X("b"), 164);
    TickAfter(201);
    EXPECT_EQ(X("b"), 180);
    EXPECT_FALSE(A().isTimerRunning());
}

TEST_F(ComponentAnimatorTest, AnItemWithTogglePointsGoesToTheOtherOne)
{
    ASSERT_EQ(
        BuildAnimator(kRow, R"(<component-animator title="anim" component="L" horizontal="1" fixed-width="1">
        <smartcomponent title="a"/>
        <smartcomponent title="b" time-ms="200" nb-step="4" initial-pos-x="0.7" final-pos-x="100 / 200"/>
        </component-animator>)"),
        "");
    EXPECT_EQ(A().GetDurationMs(), 200);
    // b stands within 10 pixels of its initial point (140): it goes to 100.
    CallSlot(A(), "animate");
    TickAfter(0);
    TickAfter(100);
    EXPECT_EQ(X("b"), 120);
    TickAfter(101);
    EXPECT_EQ(X("b"), 100);
    // Arrived: the next call takes it back.
    CallSlot(A(), "animate");
    TickAfter(0);
    TickAfter(201);
    EXPECT_EQ(X("b"), 140);
}

TEST_F(ComponentAnimatorTest, WithATabbedGroupALeavingItemStaysUntilTheMoveEnds)
{
    const std::string pages = R"(<smartcomponent title="L" x="0" y="0" w="120" h="30">
        <smartcomponent title="p0" x="0" y="0" w="40" h="30"/>
        <smartcomponent title="p1" x="40" y="0" w="40" h="30"/>
        <smartcomponent title="c" x="80" y="0" w="40" h="30"/></smartcomponent>
      <button title="t0" x="0" y="40" w="20" h="20"/><button title="t1" x="30" y="40" w="20" h="20"/>)";
    const std::string actions = R"(<tabbed_group title="G"><controller control="t0" component="p0"/>
        <controller control="t1" component="p1"/></tabbed_group>
      <component-animator title="anim" component="L" horizontal="1" tabbed-group="G">
        <smartcomponent title="p0"/><smartcomponent title="p1"/><smartcomponent title="c"/></component-animator>)";
    ASSERT_EQ(BuildAnimator(pages, actions), "");
    // Fitting the layout component to its items scales none of them.
    EXPECT_EQ(Widget("c").getWidth(), 40);
    Click("t0");
    CallSlot(A(), "animate");
    TickAfter(0);
    TickAfter(501);
    EXPECT_EQ(X("c"), 40);
    EXPECT_FALSE(Visible("p1"));

    Click("t1");
    EXPECT_TRUE(Visible("p0"));
    EXPECT_TRUE(Visible("p1"));
    CallSlot(A(), "animate");
    TickAfter(0);
    TickAfter(250);
    EXPECT_TRUE(Visible("p0"));
    TickAfter(251);
    EXPECT_FALSE(Visible("p0"));
    EXPECT_EQ(X("p1"), 0);
    EXPECT_EQ(X("c"), 40);

    // A call that moves nothing lets the page go at once.
    Click("t0");
    Click("t1");
    EXPECT_TRUE(Visible("p0"));
    CallSlot(A(), "animate");
    EXPECT_TRUE(A().GetMoves().empty());
    EXPECT_FALSE(Visible("p0"));
}

TEST_F(ComponentAnimatorTest, AnItemDeletedDuringAMoveIsForgotten)
{
    ASSERT_EQ(BuildAnimator(kRow, kRowAnimator), "");
    CallSlot(A(), "animate");
    TickAfter(0);
    Widget("L").DeleteChild(&Widget("b"));
    TickAfter(100);
    TickAfter(500);
    EXPECT_TRUE(A().GetItems().empty());
    EXPECT_FALSE(A().isTimerRunning());
    CallSlot(A(), "animate");
}

TEST_F(ComponentAnimatorTest, TheDeclarationIsCheckedWhenTheViewIsBuilt)
{
    const std::string start = R"(<component-animator title="anim" component="L" horizontal="1">)";
    const struct
    {
        std::string items;
        std::string error;
        int duration;
    } cases[] = {
        {R"(<smartcomponent title="a"/><smartcomponent title="b" time-ms="300" nb-step="2"/>)", "", 300},
        // All three attributes, on an item of the layout, or nothing.
        {R"(<smartcomponent title="a"/><smartcomponent title="b" time-ms="300"/>)", "", 500},
        {R"(<smartcomponent title="a"/><smartcomponent time-ms="300" nb-step="2"/>)",
         "Attribute (title) required not defined", 0},
        {R"(<smartcomponent title="a" time-ms="0" nb-step="2"/>)",
         "[ComponentAnimator] anim: time-ms must be above 0, not 0", 0},
        {R"(<smartcomponent title="a"/><group/>)", "[ComponentAnimator] Unknown node group", 0},
        {R"(<smartcomponent title="a"/><frame/>)", "[LAYOUT] Unknown node frame", 0},
        {R"(<smartcomponent title="a" time-ms="100" nb-step="2" final-pos-x="1 +"/>)", "1 +", 0},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(kRow, start + c.items + "</component-animator>");
        if (c.error.empty())
        {
            ASSERT_EQ(error, "") << c.items;
            EXPECT_EQ(A().GetDurationMs(), c.duration) << c.items;
        }
        else
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.items << ": " << error;
        }
    }
}

} // namespace ComponentAnimatorTests
} // namespace Brenvik::JuceBrenvikLib
