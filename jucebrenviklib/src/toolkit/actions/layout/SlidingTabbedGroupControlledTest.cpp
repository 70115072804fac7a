/*
 * Checks the sliding group tick by tick: positions, visible pages, lit buttons and the signals
 * sent. The tests build a view from XML, move the parameter as a host would or click a button, and
 * then run the steps by hand. Most slides last 300 ms, which makes 6 steps and a seventh tick to
 * come to rest. Other cases cover the direction, styles, redirects, very short slides, parameter
 * items without a page and the motion blur.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/SlidingTabbedGroupControlled.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/BlurableComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Log = std::vector<std::string>;

// Three 100 x 50 pages at rest in a frame, and a fourth page for the
// four-page groups.
constexpr const char* kSlidingPages = R"(
    <button title="b0" x="0" y="200" w="40" h="20"/><button title="b1" x="40" y="200" w="40" h="20"/>
    <button title="b2" x="80" y="200" w="40" h="20"/><button title="b3" x="120" y="200" w="40" h="20"/>
    <panel title="frame" x="20" y="20" w="100" h="50" bg-color="ff202020">
      <panel title="p0" x="0" y="0" w="100" h="50" bg-color="ffd04040"/>
      <panel title="p1" x="0" y="0" w="100" h="50" bg-color="ff40b040"/>
      <panel title="p2" x="0" y="0" w="100" h="50" bg-color="ff4060e0"/>
      <panel title="p3" x="0" y="0" w="100" h="50" bg-color="ffe0c040"/>
    </panel>)";

// Page n gets button "b" + n and component "p" + n, so a page number in a test stands for all
// three.
std::string SlidingGroup(const std::string& attributes, const std::string& param = "Page3", int pages = 3)
{
    std::string group =
        "<sliding_tabbed_group title=\"G\" " + attributes + "><default param=\"" + param + "\"/>";
    for (int i = 0; i < pages; ++i)
    {
        const std::string n = std::to_string(i);
        group += "<controller control=\"b" + n + "\" component=\"p" + n + "\"/>";
    }
    return group + "</sliding_tabbed_group>";
}

class SlidingTabbedGroupTest : public testing::GroupActionFixture
{
protected:
    SlidingTabbedGroupControlled& G() { return Get<SlidingTabbedGroupControlled>("G"); }
    // Runs the steps directly instead of waiting for the 50 ms timer, which makes the number of
    // steps exact. The timer itself is only asked whether it is running.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            G().AnimateStep();
    }
    juce::Point<int> At(const std::string& name) { return Widget(name).getPosition(); }
    // One character for each page in order, so "101" means that pages 0 and 2 are visible.
    std::string Shown(int pages = 3)
    {
        std::string shown;
        for (int i = 0; i < pages; ++i)
            shown += Visible("p" + std::to_string(i)) ? '1' : '0';
        return shown;
    }
    // The same form for the buttons that are on, to be compared with the page the slide goes to.
    std::string Lit(int pages = 3)
    {
        std::string lit;
        for (int i = 0; i < pages; ++i)
            lit += On("b" + std::to_string(i)) ? '1' : '0';
        return lit;
    }
};

TEST_F(SlidingTabbedGroupTest, AChangedPageSlidesOutWhileTheNewOneSlidesIn)
{
    // "no-change-after-init" does not stop a sliding group.
    ASSERT_EQ(Build(kSlidingPages,
                    SlidingGroup(R"(time-ms="300" horizontal-sliding="1" no-change-after-init="1")")),
              "");
    // 300 ms at 50 ms a step.
    EXPECT_EQ(G().GetSteps(), 6);
    // Recording starts after the build, so the lists hold only what the slides send.
    Record(G(), {"SwitchVisible", "ChangeFinishedForComponent", "ChangeFinished"});

    model.ChangeFromHost(10, 1.0f);
    ASSERT_TRUE(G().isTimerRunning());
    EXPECT_FALSE(G().IsBackwards());
    // Before the first tick the new page is still hidden, as it has not been moved to its edge
    // yet.
    EXPECT_EQ(Shown(), "100");
    // The buttons name the page sliding in, though the host moved it.
    EXPECT_EQ(Lit(), "001");

    // Forward: page 0 leaves to the left, page 2 enters from the right.
    Tick();
    // One step of six covers 16.67 of 100 pixels. The offset 83.33 is cut to 83 for the new page,
    // and the old one lies 100 pixels to its left, at -17.
    EXPECT_EQ(At("p0"), juce::Point<int>(-17, 0));
    EXPECT_EQ(At("p2"), juce::Point<int>(83, 0));
    EXPECT_EQ(Shown(), "101");
    Tick(2);
    EXPECT_EQ(At("p0"), juce::Point<int>(-50, 0));
    EXPECT_EQ(At("p2"), juce::Point<int>(50, 0));
    EXPECT_TRUE(TakeSignals().empty());

    // The sixth step hides the old page and names the new one; coming to rest and the last signal
    // take one tick more.
    Tick(3);
    EXPECT_EQ(Shown(), "001");
    EXPECT_EQ(TakeSignals(), (Log{"SwitchVisible(2)", "ChangeFinishedForComponent(2)"}));
    Tick();
    EXPECT_EQ(At("p2"), juce::Point<int>(0, 0));
    EXPECT_EQ(TakeSignals(), (Log{"ChangeFinished()"}));
    EXPECT_FALSE(G().isTimerRunning());
    EXPECT_EQ(G().GetFromIndex(), 2);

    // A click slides back the other way.
    Click("b1");
    // Page 1 lies below page 2 and the order is not circular, so the slide is reversed and the new
    // page comes from the left.
    EXPECT_TRUE(G().IsBackwards());
    EXPECT_EQ(Shown(), "001");
    Tick(3);
    EXPECT_EQ(At("p2"), juce::Point<int>(50, 0));
    EXPECT_EQ(At("p1"), juce::Point<int>(-50, 0));
    // Seven ticks in all, as for the first slide: the last one puts page 1 at rest.
    Tick(4);
    EXPECT_EQ(Shown(), "010");
    EXPECT_EQ(At("p1"), juce::Point<int>(0, 0));
}

TEST_F(SlidingTabbedGroupTest, CircularOrderTakesTheShorterWayRound)
{
    const struct
    {
        bool circular;
        int pages;
        float start;
        float end;
        bool backwards;
    } cases[] = {
        {false, 3, 0.0f, 1.0f, false},       // 0 -> 2
        {true, 3, 0.0f, 1.0f, true},         // 0 -> 2 through 1 is longer
        {true, 4, 0.0f, 2.0f / 3.0f, false}, // 0 -> 2 of 4: a tie goes forward
        {false, 3, 1.0f, 0.0f, true},        // 2 -> 0
        {true, 3, 1.0f, 0.0f, false},        // 2 -> 0 round the top
    };
    for (const auto& c : cases)
    {
        const std::string param = c.pages == 4 ? "Page4" : "Page3";
        const uint32_t id = c.pages == 4 ? 13 : 10;
        // The starting value is set before the build, so the first synchronisation places the
        // group on that page without a slide. The end value then makes the only slide of the case:
        // 2/3 of a four-item parameter is item 2.
        model.params[id].value = c.start;
        const std::string circular = c.circular ? R"(circular-order="1")" : "";
        // The value 2 for "horizontal-sliding" shows that a number other than 0 turns it on.
        ASSERT_EQ(Build(kSlidingPages,
                        SlidingGroup(circular + R"( time-ms="300" horizontal-sliding="2")", param, c.pages)),
                  "");
        // Read before the change, as the end of a slide moves this index to the target.
        const int from = G().GetFromIndex();
        model.ChangeFromHost(id, c.end);
        const int target = G().GetTargetIndex();
        const std::string label = std::to_string(from) + "->" + std::to_string(target) + " of " +
                                  std::to_string(c.pages) + (c.circular ? " circular" : "");
        EXPECT_EQ(G().IsBackwards(), c.backwards) << label;
        // One step is enough to tell the direction: backwards the old page is at 16 and the new
        // one at -84, forwards they are at -17 and 83.
        Tick();
        // Backwards, the showing page leaves to the right.
        const std::string fromPage = "p" + std::to_string(from);
        EXPECT_EQ(At(fromPage).x > 0, c.backwards) << label;
        EXPECT_EQ(At("p" + std::to_string(target)).x > 0, !c.backwards) << label;
    }
}

TEST_F(SlidingTabbedGroupTest, AStyleGivesTheSlideAndItsCurve)
{
    // The style and the constant stand beside the components and actions in the view, so the whole
    // view is written out here and given to a new builder.
    const std::string main =
        folder.Write("main.xml", std::string(R"(<rootnode syntax_version="2"><predefined-styles>
            <predefined-style title="slide" time-ms="${T} * 2" easing="InQuad"/></predefined-styles>
            <constants><double name="T" value="100"/></constants><components>)") +
                                     kSlidingPages + "</components><actions>" +
                                     SlidingGroup(R"(predefined-style="slide")") + "</actions></rootnode>");
    builder = std::make_unique<SliderTesting::ModelViewBuilder>(root, model);
    builder->BuildUI(main);
    ASSERT_EQ(builder->GetLastError(), "");
    // The constant gives 100 x 2 = 200 ms, hence 4 steps.
    EXPECT_EQ(G().GetSteps(), 4);
    EXPECT_EQ(G().GetEasing(), Easing::InQuad);
    EXPECT_FALSE(G().IsHorizontal());

    // Vertical: InQuad(2/4) = 0.25 of the 50 pixels.
    model.ChangeFromHost(10, 0.5f);
    Tick(2);
    // The offset is 50 - 12.5 = 37.5, cut to 37, and the old page lies 50 pixels above it at -13.
    EXPECT_EQ(At("p0"), juce::Point<int>(0, -13));
    EXPECT_EQ(At("p1"), juce::Point<int>(0, 37));
}

TEST_F(SlidingTabbedGroupTest, AChangeDuringASlideRedirectsIt)
{
    ASSERT_EQ(Build(kSlidingPages, SlidingGroup(R"(time-ms="300" horizontal-sliding="1")")), "");
    model.ChangeFromHost(10, 0.5f);
    Tick(2);
    EXPECT_EQ(Shown(), "110");

    // Page 1, half in, becomes the page showing; page 0 goes at once.
    model.ChangeFromHost(10, 1.0f);
    EXPECT_EQ(Shown(), "010");
    // The redirect starts from the page that was coming in, not from page 0 where the first slide
    // began.
    EXPECT_EQ(G().GetFromIndex(), 1);
    EXPECT_EQ(G().GetTargetIndex(), 2);
    Record(G(), {"SwitchVisible", "ChangeFinished"});
    // The step count starts again at the redirect. Had it gone on from 2, SwitchVisible would have
    // come with the fourth of these ticks.
    Tick(5);
    EXPECT_TRUE(TakeSignals().empty());
    Tick();
    EXPECT_EQ(TakeSignals(), (Log{"SwitchVisible(2)"}));
    Tick();
    EXPECT_EQ(TakeSignals(), (Log{"ChangeFinished()"}));
    EXPECT_EQ(Shown(), "001");
    EXPECT_EQ(At("p2"), juce::Point<int>(0, 0));

    // Back to the page already sliding in: the slide goes on.
    model.ChangeFromHost(10, 0.0f);
    Tick();
    // The same value again must not restart the slide. One tick before and six after make the
    // seven a slide needs; a restart would leave the timer running here.
    model.ChangeFromHost(10, 0.0f);
    EXPECT_EQ(G().GetTargetIndex(), 0);
    Tick(6);
    EXPECT_FALSE(G().isTimerRunning());
    EXPECT_EQ(Shown(), "100");
}

// Both cases have no moving step at all, so the new page must be shown and the old one hidden by
// the closing steps alone.
TEST_F(SlidingTabbedGroupTest, ShortSlidesStillEndOnTheNewPage)
{
    const struct
    {
        const char* attributes;
        int ticks;
        // 40 ms makes 0 steps, so the first tick is already past the end and SwitchVisible is left
        // out. Without "time-ms" there is 1 step: the first tick sends SwitchVisible and the
        // second finishes.
        Log signals;
    } cases[] = {
        // Under one step: the first tick ends it.
        {R"(time-ms="40")", 1, {"ChangeFinished()"}},
        {"", 2, {"SwitchVisible(2)", "ChangeFinished()"}},
    };
    for (const auto& c : cases)
    {
        // The previous case left the parameter at 1, where no slide to page 2 could start.
        model.params[10].value = 0.0f;
        ASSERT_EQ(Build(kSlidingPages, SlidingGroup(c.attributes)), "");
        Record(G(), {"SwitchVisible", "ChangeFinished"});
        model.ChangeFromHost(10, 1.0f);
        Tick(c.ticks);
        EXPECT_FALSE(G().isTimerRunning()) << c.attributes;
        EXPECT_EQ(TakeSignals(), c.signals) << c.attributes;
        EXPECT_EQ(Shown(), "001") << c.attributes;
        EXPECT_EQ(At("p2"), juce::Point<int>(0, 0)) << c.attributes;
    }
}

TEST_F(SlidingTabbedGroupTest, TheFirstSynchronisationPlacesThePagesWithoutASlide)
{
    // Set before the build, so the group meets page 2 as its first value.
    model.params[10].value = 1.0f;
    ASSERT_EQ(Build(kSlidingPages, SlidingGroup(R"(time-ms="300")")), "");
    EXPECT_EQ(Shown(), "001");
    EXPECT_EQ(Lit(), "001");
    EXPECT_FALSE(G().isTimerRunning());
    // The group must count page 2 as the one showing, or the next slide would leave from page 0.
    EXPECT_EQ(G().GetFromIndex(), 2);
}

TEST_F(SlidingTabbedGroupTest, ItemsBeyondThePagesStopTheSlideAtRest)
{
    // A four-item parameter over three pages, without the strict check.
    ASSERT_EQ(Build(kSlidingPages, SlidingGroup(R"(time-ms="300" horizontal-sliding="1")", "Page4")), "");
    // One third of a four-item parameter is item 1, the last but one of the three pages.
    model.ChangeFromHost(13, 1.0f / 3.0f);
    Tick(2);
    // Capturing starts just before the bad value, so the single match belongs to that change.
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    model.ChangeFromHost(13, 1.0f);
    EXPECT_EQ(log.Matching("parameter item 3 has no page").size(), 1u);
    // The value alone does not stop the slide; the next tick notices the missing target and
    // abandons it. Page 1 stays, because the redirect had already made it the page showing.
    Tick();
    EXPECT_FALSE(G().isTimerRunning());
    EXPECT_EQ(Shown(), "010");
    EXPECT_EQ(At("p1"), juce::Point<int>(0, 0));
    // A page it has slides again.
    model.ChangeFromHost(13, 0.0f);
    // The group is still usable afterwards: from page 1 it slides to page 0.
    EXPECT_TRUE(G().isTimerRunning());
}

TEST_F(SlidingTabbedGroupTest, APageOfTwoComponentsIsRefused)
{
    // The page "p0,p3" is refused while the view is loading, and Build returns the message.
    const std::string error = Build(kSlidingPages, R"(<sliding_tabbed_group title="G"><default param="Page3"/>
              <controller control="b0" component="p0,p3"/><controller control="b1" component="p1"/>
              <controller control="b2" component="p2"/></sliding_tabbed_group>)");
    EXPECT_NE(
        error.find("SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:G"),
        std::string::npos)
        << error;
}

TEST_F(SlidingTabbedGroupTest, BlurablePagesBlurWithTheSpeedOfTheSlide)
{
    // The blurable components are 160 wide and the panels inside them 120; the blur is measured on
    // the former, as they are the pages.
    const std::string pages = R"(
        <button title="b0" x="0" y="200" w="40" h="20"/><button title="b1" x="40" y="200" w="40" h="20"/>
        <panel title="frame" x="20" y="20" w="160" h="60" bg-color="ff202020">
          <blurable-component title="p0" x="0" y="0" w="160" h="60">
            <panel title="c0" x="20" y="10" w="120" h="40" bg-color="ffd04040"/></blurable-component>
          <blurable-component title="p1" x="0" y="0" w="160" h="60">
            <panel title="c1" x="20" y="10" w="120" h="40" bg-color="ff4060e0"/></blurable-component>
        </panel>)";
    ASSERT_EQ(Build(pages, R"(<sliding_tabbed_group title="G" time-ms="300" horizontal-sliding="1">
                                <default param="Toggle"/><controller control="b0" component="p0"/>
                                <controller control="b1" component="p1"/></sliding_tabbed_group>)"),
              "");
    auto& p0 = dynamic_cast<BlurableComponent&>(Widget("p0"));
    auto& p1 = dynamic_cast<BlurableComponent&>(Widget("p1"));
    model.ChangeFromHost(11, 1.0f);
    // The second tick is used because the speed is the difference between two steps, here 2/6 -
    // 1/6.
    Tick(2);
    // A sixth of the way at this step: 160 x 1/6 x 0.04.
    for (BlurableComponent* page : {&p0, &p1})
    {
        EXPECT_EQ(page->GetMode(), BlurableComponent::kHorizontal);
        // About 1.07 on both pages, since they move at the same speed and have the same width.
        EXPECT_NEAR(page->GetBlurSize(), 160.0f / 6.0f * 0.04f, 1e-4f);
    }
    Tick();
    testing::SaveSnapshot(root.createComponentSnapshot(Widget("frame").getBounds().expanded(10)),
                          "mid_slide");
    // These bring the count to 6, the step that ends the blur on both pages before the slide comes
    // to rest.
    Tick(3);
    EXPECT_EQ(p0.GetMode(), BlurableComponent::kNoBlur);
    EXPECT_EQ(p1.GetMode(), BlurableComponent::kNoBlur);
    // The seventh tick finishes the slide with only the new page visible.
    Tick();
    EXPECT_TRUE(p1.isVisible());
    EXPECT_FALSE(p0.isVisible());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
