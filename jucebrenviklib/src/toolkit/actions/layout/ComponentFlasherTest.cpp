/*
 * Exercises the flasher through view markup and reads the result off two small panels. The fixture
 * builds the panels and the flasher in one call; a test then starts a flash, by slot or directly,
 * and steps it by calling the timer callback itself, so the outcome depends on a count of ticks
 * and not on elapsed time. Colours are read and written through the same bg-color attribute that
 * the flasher drives, which lets a test act as other code changing a colour in mid-flash. The last
 * test feeds in faulty elements and checks their error texts.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/ComponentFlasher.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/actions/GroupActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Panels "a" (black) and "b" (dark grey) with a flasher "f" of both.
class ComponentFlasherTest : public testing::GroupActionFixture
{
protected:
    // Returns the error text of the build, empty on success, so a test compares it with "" before
    // it touches the flasher. The attributes land inside the opening tag, the children between the
    // tags.
    std::string
    BuildFlasher(const std::string& attributes,
                 const std::string& children = R"(<smartcomponent title="a" flash-type="bg-color"/>
                                 <smartcomponent title="b" flash-type="bg-color" flash-color="0x80FF0000"/>)")
    {
        return Build(R"(<smartcomponent title="a" x="0" y="0" w="20" h="20" bg-color="0xFF000000"/>
                        <smartcomponent title="b" x="30" y="0" w="20" h="20" bg-color="0xFF202020"/>)",
                     R"(<component-flasher title="f" )" + attributes + ">" + children +
                         "</component-flasher>");
    }
    ComponentFlasher& Flasher() { return Get<ComponentFlasher>("f"); }
    juce::Colour Colour(const std::string& name)
    {
        DeclarativeUI::SmartComponent& widget = Widget(name);
        return static_cast<juce::Colour>(widget.GetAttributesMap().GetEntry("bg-color").getter(widget));
    }
    void SetColour(const std::string& name, juce::Colour colour)
    {
        DeclarativeUI::SmartComponent& widget = Widget(name);
        widget.GetAttributesMap().GetEntry("bg-color").setter(widget, DeclarativeUI::AttributeValue(colour));
    }
    // The red channel of a after each of count ticks.
    std::vector<int> RedAfterTicks(int count)
    {
        // Element 0 is the colour after the first tick; the colour set by the start of the flash
        // is not in the list.
        std::vector<int> reds;
        for (int i = 0; i < count; ++i)
        {
            Flasher().timerCallback();
            reds.push_back(Colour("a").getRed());
        }
        return reds;
    }
};

TEST_F(ComponentFlasherTest, ADefaultFlashJumpsToWhiteAndFadesBackOverTwentyTicks)
{
    ASSERT_EQ(BuildFlasher(""), "");
    testing::CallSlot(Flasher(), "FlashComponents");
    // With no fade-in ticks the full flash is reached inside the slot call, before any tick.
    EXPECT_EQ(Colour("a"), juce::Colour(0xFFFFFFFFu));
    // b flashes toward opaque red at 128/255.
    EXPECT_EQ(Colour("b"),
              juce::Colour(0xFF202020u).interpolatedWith(juce::Colour(0xFFFF0000u), 128.0f / 255.0f));
    EXPECT_TRUE(Flasher().isTimerRunning());
    // 20 ticks per second make 1000 / 20 = 50 ms.
    EXPECT_EQ(Flasher().getTimerInterval(), 50);

    const std::vector<int> reds = RedAfterTicks(20);
    // After tick n of 20, 1 - n/20 of the flash is left. Panel a rests on black, so its red is
    // that share of 255: 242 after the first tick, about 127 after the tenth.
    EXPECT_NEAR(reds[0], 255 * 19 / 20, 1);
    EXPECT_NEAR(reds[9], 255 / 2, 1);
    EXPECT_EQ(reds[19], 0);
    EXPECT_EQ(Colour("b"), juce::Colour(0xFF202020u));
    // Tick 20 paints the resting colour, but the timer stops and the entries go inactive on tick
    // 21.
    EXPECT_TRUE(Flasher().isTimerRunning());
    Flasher().timerCallback();
    EXPECT_FALSE(Flasher().isTimerRunning());
    // The map is ordered by component pointer, so the first entry may be either panel.
    EXPECT_FALSE(Flasher().GetEntries().begin()->second.active);
}

TEST_F(ComponentFlasherTest, FadeInHoldAndFadeOutTakeTheirTicks)
{
    // One tick lasts 50 ms at the default rate, so 100 gives two ticks to each phase.
    ASSERT_EQ(BuildFlasher(R"(fade-in="100" hold="100" fade-out="100")",
                           R"(<smartcomponent title="a" flash-type="bg-color"/>)"),
              "");
    testing::CallSlot(Flasher(), "FlashComponentsInt", 7);
    EXPECT_EQ(Colour("a").getRed(), 0);
    const std::vector<int> reds = RedAfterTicks(6);
    // Ticks 1 and 2 climb, 3 and 4 hold, 5 and 6 fall; a seventh stops the timer.
    const std::vector<int> expected{128, 255, 255, 255, 128, 0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(reds[i], expected[i], 1) << "tick " << i + 1;
    Flasher().timerCallback();
    EXPECT_FALSE(Flasher().isTimerRunning());

    // A short fade-out still takes one tick.
    ASSERT_EQ(BuildFlasher(R"(fade-out="10")"), "");
    // 10 is a fifth of a 50 ms tick and is raised to one whole tick.
    EXPECT_EQ(Flasher().mFadeOutTicks, 1u);
}

TEST_F(ComponentFlasherTest, AColourChangedMeanwhileStaysAndFinishRestoresTheRest)
{
    ASSERT_EQ(BuildFlasher(""), "");
    testing::CallSlot(Flasher(), "FlashComponents");
    Flasher().timerCallback();
    // This write bypasses the flasher. Its next tick finds a colour it did not set, so a leaves
    // the flash while b carries on.
    SetColour("a", juce::Colour(0xFF00FF00u));
    Flasher().timerCallback();
    EXPECT_EQ(Colour("a"), juce::Colour(0xFF00FF00u));
    EXPECT_NE(Colour("b"), juce::Colour(0xFF202020u));
    testing::CallSlot(Flasher(), "FinishFlash");
    EXPECT_FALSE(Flasher().isTimerRunning());
    EXPECT_EQ(Colour("a"), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(Colour("b"), juce::Colour(0xFF202020u));

    // One component alone, its own colour re-read; a component gone leaves.
    Flasher().FlashComponent(&Widget("a"));
    // The entry of a gives no flash colour, so the flasher's own white at full amount applies.
    EXPECT_EQ(Colour("a"), juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(Colour("b"), juce::Colour(0xFF202020u));
    root.DeleteChild(&Widget("b"));
    EXPECT_EQ(Flasher().GetEntries().size(), 1u);
    // Twenty fade ticks and the one that stops the timer. Ending on green rather than black shows
    // that the resting colour was read again when this flash started.
    RedAfterTicks(21);
    EXPECT_EQ(Colour("a"), juce::Colour(0xFF00FF00u));
}

TEST_F(ComponentFlasherTest, BadDeclarationsAreRefused)
{
    struct Case
    {
        std::string attributes;
        std::string children;
        std::string error;
    };
    // The second and third cases differ: "nothing" is no attribute of the component at all, while
    // "x" is one but holds no colour. The last two fail on the flasher's own attributes, without
    // any child.
    const Case cases[] = {
        {"", R"(<smartcomponent title="zz" flash-type="bg-color"/>)",
         "[ComponentFlasher] Unknown component zz"},
        {"", R"(<smartcomponent title="a" flash-type="nothing"/>)",
         "[ComponentFlasher] Unknown flash-type in component-flasher f: nothing"},
        {"", R"(<smartcomponent title="a" flash-type="x"/>)",
         "[ComponentFlasher] Attribute x for SmartComponent a is not a color or is read only"},
        {"", R"(<smartcomponent title="a"/>)", "Attribute (flash-type) required not defined"},
        {"", R"(<smartcomponent flash-type="bg-color"/>)", "Attribute (title) required not defined"},
        {R"(refresh-rate="0")", "", "refresh-rate of f must lie between 1 and 1000"},
        {R"(fade-out="-5")", "", "fade-out of f out of range"},
    };
    // Searches for the text as a part of the message, so whatever the builder puts around it does
    // not matter.
    for (const Case& c : cases)
        EXPECT_NE(BuildFlasher(c.attributes, c.children).find(c.error), std::string::npos) << c.error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
