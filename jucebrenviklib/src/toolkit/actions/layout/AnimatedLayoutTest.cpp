/*
 * Checks the layout's timing, its sizes, its page changes, its declaration and its log lines. Each
 * test builds components and actions from XML text, then changes a widget, clicks a button or
 * calls a slot to start a pass. Time comes from the fixture's now, which BuildAnimated installs as
 * the layout's clock, and TickAfter advances it and calls timerCallback directly. Positions can
 * therefore be compared with exact numbers.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/AnimatedLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/layout/ComponentAnimator.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::CallSlot;

// One millisecond in the nanoseconds that the layout's clock counts.
constexpr int64_t kMs = 1000000;

// A row L of a (20 wide) and b (30 wide), 40 high.
constexpr const char* kRow = R"(<smartcomponent title="L" x="0" y="0" w="50" h="40">
      <smartcomponent title="a" x="0" y="0" w="20" h="40"/>
      <smartcomponent title="b" x="20" y="0" w="30" h="40"/></smartcomponent>)";

// A row L of a (20), two pages p0 and p1 (40 each) and c (20), with the tab
// buttons t0 and t1.
constexpr const char* kPagedRow = R"(<smartcomponent title="L" x="0" y="0" w="120" h="30">
      <smartcomponent title="a" x="0" y="0" w="20" h="30"/>
      <smartcomponent title="p0" x="0" y="0" w="40" h="30"/>
      <smartcomponent title="p1" x="0" y="0" w="40" h="30"/>
      <smartcomponent title="c" x="0" y="0" w="20" h="30"/></smartcomponent>
    <button title="t0" x="0" y="40" w="20" h="20"/><button title="t1" x="30" y="40" w="20" h="20"/>)";

// The group G, whose buttons t0 and t1 choose p0 or p1, and a row tied to it. The argument becomes
// the last child of the row, c by default.
std::string PagedLayout(const std::string& last = R"(<smartcomponent title="c"/>)")
{
    return R"(<tabbed_group title="G"><controller control="t0" component="p0"/>
      <controller control="t1" component="p1"/></tabbed_group>
    <animated-layout title="lay" component="L" horizontal="1" tabbed-group="G">
      <smartcomponent title="a"/><smartcomponent title="p0"/><smartcomponent title="p1"/>)" +
           last + "</animated-layout>";
}

class AnimatedLayoutTest : public testing::GroupActionFixture
{
protected:
    // Looked up on each call, since a test may build more than once.
    AnimatedLayout& L() { return Get<AnimatedLayout>("lay"); }
    std::string BuildAnimated(const std::string& components, const std::string& actions)
    {
        const std::string error = Build(components, actions);
        // After a failed build there may be no "lay" to fetch, so the clock is set only on
        // success.
        if (error.empty())
            L().SetClock([this] { return now; });
        return error;
    }
    // A tick after ms more milliseconds.
    void TickAfter(double ms)
    {
        // Takes a double so that a test can step by less than a millisecond: 0.6 becomes 600000
        // ns.
        now += static_cast<int64_t>(ms * static_cast<double>(kMs));
        L().timerCallback();
    }
    int X(const std::string& name) { return Widget(name).getX(); }

    // Must not start at 0, because a move whose lastTick is 0 counts as not ticked yet.
    int64_t now = 1000 * kMs;
};

TEST_F(AnimatedLayoutTest, ItemsMoveByElapsedTimeAndTheLayoutShrinksAtTheEnd)
{
    ASSERT_EQ(BuildAnimated(kRow, R"(<animated-layout title="lay" component="L" horizontal="1">
                                       <smartcomponent title="a"/><smartcomponent title="b"/></animated-layout>)"),
              "");
    // No item gives a time-ms, so the default holds.
    EXPECT_EQ(L().GetDurationMs(), 500);
    EXPECT_EQ(X("b"), 20);

    // a grows by 100: L grows at once, b slides from 20 to 120.
    Widget("a").setSize(120, 40);
    // a of 120 and b of 30 make 150. Growth does not wait for the move.
    EXPECT_EQ(Widget("L").getWidth(), 150);
    ASSERT_FALSE(L().GetMoves().empty());
    EXPECT_TRUE(L().isTimerRunning());
    // This first tick only starts the move's count; without it the next step would add no time.
    TickAfter(0);
    EXPECT_EQ(X("b"), 20);
    // Under a millisecond adds nothing.
    TickAfter(0.6);
    EXPECT_EQ(X("b"), 20);
    // 100 of 500 ms: 20 + 100 x 100 / 500 = 40.
    TickAfter(100);
    EXPECT_EQ(X("b"), 40);
    // 499 ms gives 119.8, truncated to 119.
    TickAfter(399);
    EXPECT_EQ(X("b"), 119);
    // 501 ms is past the duration, so b rests at 120 and the move ends. At exactly 500 ms it would
    // be at 120 with its move still listed.
    TickAfter(2);
    EXPECT_EQ(X("b"), 120);
    EXPECT_TRUE(L().GetMoves().empty());
    EXPECT_FALSE(L().isTimerRunning());

    // a shrinks back: L keeps its width until b's move ends.
    Widget("a").setSize(20, 40);
    EXPECT_EQ(Widget("L").getWidth(), 150);
    // 20 + 30, stored until the move ends.
    EXPECT_EQ(L().GetPendingWidth(), 50);
    TickAfter(0);
    // Halfway back: 120 - 100 x 250 / 500 = 70.
    TickAfter(250);
    EXPECT_EQ(X("b"), 70);
    EXPECT_EQ(Widget("L").getWidth(), 150);
    // 501 ms in all, which ends the move and lets L shrink.
    TickAfter(251);
    EXPECT_EQ(X("b"), 20);
    EXPECT_EQ(Widget("L").getWidth(), 50);
    EXPECT_EQ(L().GetPendingWidth(), -1);

    // The first item jumps to its place.
    Widget("a").setTopLeftPosition(30, 0);
    // The first item is placed without a move, and b is already at 20, so nothing is queued.
    CallSlot(L(), "resizelayout");
    EXPECT_EQ(X("a"), 0);
    EXPECT_TRUE(L().GetMoves().empty());
}

TEST_F(AnimatedLayoutTest, ALeavingPageStaysOnScreenUntilTheMovesEnd)
{
    ASSERT_EQ(BuildAnimated(kPagedRow, PagedLayout()), "");
    EXPECT_EQ(X("p0"), 20);
    // p1 is hidden and takes no room, so c follows p0 at 20 + 40.
    EXPECT_EQ(X("c"), 60);
    EXPECT_FALSE(Visible("p1"));

    Click("t1");
    // p0 is asked to hide but stays while p1 and c slide into place.
    EXPECT_TRUE(Visible("p0"));
    // The two flags differ here on purpose: the request is already recorded, while the change on
    // screen waits for the moves.
    EXPECT_FALSE(Widget("p0").GetRequestedVisible());
    EXPECT_TRUE(Visible("p1"));
    EXPECT_FALSE(L().GetMoves().empty());
    TickAfter(0);
    // One tick past the duration ends all the moves at once, and only then is p0 hidden.
    TickAfter(501);
    EXPECT_FALSE(Visible("p0"));
    EXPECT_EQ(X("p1"), 20);
    EXPECT_EQ(X("c"), 60);

    // A pass that moves nothing hides the page and shrinks L at once.
    ASSERT_EQ(BuildAnimated(kPagedRow, PagedLayout("")), "");
    // a and p0 fill 60. L came down from 120 during the build, since the first layout does not
    // wait to shrink.
    EXPECT_EQ(Widget("L").getWidth(), 60);
    CallSlot(Get<TabbedGroup>("G"), "HidePage", 0);
    EXPECT_TRUE(Visible("p0"));
    // With p0 asked to hide, only a takes room, so L is to be 20 wide. p1 is hidden and is placed
    // without a move, so no tick is needed: the pass itself settles the size and the flag.
    CallSlot(L(), "resizelayout");
    EXPECT_TRUE(L().GetMoves().empty());
    EXPECT_FALSE(Visible("p0"));
    EXPECT_EQ(Widget("L").getWidth(), 20);
}

TEST_F(AnimatedLayoutTest, TheDeclarationGivesTheDurationAndRefusesWhatCannotMove)
{
    const std::string start =
        R"(<animated-layout title="lay" component="L" horizontal="1"><smartcomponent title="a"/>)";
    // error is looked for as part of the message, and duration is compared only when error is
    // empty, so the 0 in the refused rows is never used. A time-ms of "soon" reads as 0 and is
    // refused with the same message as 0 itself.
    const struct
    {
        std::string actions;
        std::string error;
        int duration;
    } cases[] = {
        {start + R"(<smartcomponent title="b" time-ms="300" nb-step="6"/></animated-layout>)", "", 300},
        // All three attributes, on an item of the layout, or nothing.
        {start + R"(<smartcomponent title="b" time-ms="300"/></animated-layout>)", "", 500},
        {start + R"(<smartcomponent title="b"/><smartcomponent title="L" time-ms="300" nb-step="2"/>)"
                 R"(</animated-layout>)",
         "The layout child component L has not been found", 0},
        {start + R"(<smartcomponent title="b" time-ms="0" nb-step="6"/></animated-layout>)",
         "[LAYOUT] lay: time-ms must be above 0, not 0", 0},
        {start + R"(<smartcomponent title="b" time-ms="soon" nb-step="6"/></animated-layout>)",
         "[LAYOUT] lay: time-ms must be above 0, not 0", 0},
        {start + R"(<group/></animated-layout>)", "[LAYOUT] Unknown node group", 0},
    };
    for (const auto& c : cases)
    {
        // The plain Build is enough, since these cases never tick.
        const std::string error = Build(kRow, c.actions);
        if (c.error.empty())
        {
            ASSERT_EQ(error, "") << c.actions;
            EXPECT_EQ(L().GetDurationMs(), c.duration) << c.actions;
        }
        else
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// The lines the layout and animation actions log, each with its level and
// the pass it names.
TEST_F(AnimatedLayoutTest, TracesNameTheirLevelAndTheirPass)
{
    // A column L of a (20 high) and b (30 high), 40 wide.
    const std::string column = R"(<smartcomponent title="L" x="0" y="0" w="40" h="50">
      <smartcomponent title="a" x="0" y="0" w="40" h="20"/>
      <smartcomponent title="b" x="0" y="20" w="40" h="30"/></smartcomponent>)";
    const std::string items = R"(<smartcomponent title="a"/><smartcomponent title="b"/>)";
    struct Case
    {
        std::string components;
        std::string actions;
        // Run only after the case's own build, so the widgets it looks up exist by then.
        std::function<void()> cause;
        std::string line;
    };
    // The expected 150 is the sum along the main axis: 120 + 30 for the row and the column, 100 +
    // 50 for the animator. It appears on b's line, as the total grows with each item.
    const std::vector<Case> cases = {
        {kRow, R"(<animated-layout title="lay" component="L" horizontal="1">)" + items + "</animated-layout>",
         [this] { Widget("a").setSize(120, 40); },
         "| info    | AnimatedLayout.cpp:@ [ResizeLayout] update width of layout 150 by adding component b"},
        {column,
         R"(<animated-layout title="lay" component="L" horizontal="0">)" + items + "</animated-layout>",
         [this] { Widget("a").setSize(40, 120); },
         "| info    | AnimatedLayout.cpp:@ [ResizeLayout] update height of layout 150 by adding component b"},
        {R"(<smartcomponent title="L" x="0" y="0" w="200" h="40">
           <smartcomponent title="a" x="40" y="0" w="100" h="40"/>
           <smartcomponent title="b" x="150" y="0" w="50" h="40"/></smartcomponent>)",
         R"(<component-animator title="anim" component="L" horizontal="1" fixed-width="1">)" + items +
             "</component-animator>",
         [this] { CallSlot(Get<ComponentAnimator>("anim"), "animate"); },
         "| info    | ComponentAnimator.cpp:@ [AnimateLayout] update width of layout 150 by adding component "
         "b"},
        {R"(<smartcomponent title="p" x="0" y="0" w="40" h="20" hide="1"/>)",
         R"(<animation title="an" component="p" time-ms="100" nb-step="3" type="show" trig-even-on-first-time="1"/>)",
         [this] { Widget("p").setVisible(true); }, "| notice  | I'm visible 1 :p for animation an"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(Build(c.components, c.actions), "");
        // Opened after the build, so the lines of the first layout are not counted. The debug
        // level lets the info traces through.
        Brenvik::testing::LogCapture log({"gui"}, kLogDebug);
        c.cause();
        // Exactly one line: a second pass from the same cause would fail here as well as a missing
        // one.
        EXPECT_EQ(log.MatchingPlaced(c.line).size(), 1u);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
