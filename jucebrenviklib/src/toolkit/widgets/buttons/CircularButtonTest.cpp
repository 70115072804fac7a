/*
 * Checks the circular button by building it from XML, clicking it and comparing the model's
 * parameter with the expected item. The parameter value is put straight into the model before a
 * click, which works because the button reads it anew at each step. Further tests change the
 * skipped items through the slot, provoke the creation errors and separate press from release. The
 * parameter "Mode" has four items, so its values are multiples of one third.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/CircularButton.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using CircularButtonTest = ButtonTesting::ButtonFixture;

TEST_F(CircularButtonTest, ClicksStepThroughTheItems)
{
    struct Case
    {
        const char* attributes;
        uint32_t param;
        int32_t from;
        int32_t to;
    };
    // Each row gives the attributes, the parameter, the starting item and the expected item. A
    // step of 9 from item 1 of 4 gives 10 % 4 = 2, and a step of -9 gives -8 % 4 = 0. The
    // unwrapped row that skips item 3 still ends on 3, because the search can't move past the end.
    const Case cases[] = {
        {"", 5, 3, 0},
        {"", 5, 1, 2},
        {R"(step="-1")", 5, 0, 3},
        {R"(wrap="0" step="2")", 7, 4, 4},
        {R"(values-skipped="1,2")", 5, 0, 3},
        {R"(values-skipped="1,2" step="-1")", 5, 3, 0},
        {R"(wrap="0" values-skipped="3")", 5, 2, 3},
        {R"(step="9")", 5, 1, 2},
        {R"(step="-9")", 5, 1, 0},
        {"", 6, 0, 0},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // A title of its own for each case, so that Find returns the button just built.
        const std::string name = "c" + std::to_string(index++);
        const std::string param = c.param == 5 ? "Mode" : c.param == 6 ? "Single" : "Five";
        ASSERT_EQ(Build("<circularbutton title=\"" + name + "\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" param=\"" +
                        param + "\" " + c.attributes + "/>"),
                  "");
        auto* button = Find<CircularButton>(name);
        ASSERT_NE(button, nullptr) << name;
        const int32_t count = static_cast<int32_t>(model.params[c.param].items.size());
        // Mirrors the conversion in StepValue, including the value 0 for a single item.
        const auto valueOf = [count](int32_t item)
        { return count == 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1); };
        model.params[c.param].value = valueOf(c.from);
        // Cleared after building, so that only the calls caused by the click are counted.
        model.calls.clear();
        Click(*button);
        EXPECT_FLOAT_EQ(model.params[c.param].value, valueOf(c.to)) << c.attributes << " from " << c.from;
        // Written even when it did not move.
        EXPECT_EQ(Calls().size(), 4u) << c.attributes;
        EXPECT_FALSE(button->GetToggleState());
    }
}

TEST_F(CircularButtonTest, SkippedItemsFromTheSlotAndCreationLimits)
{
    ASSERT_EQ(
        Build(R"(<circularbutton title="c" x="0" y="0" w="20" h="20" param="Mode" values-skipped="0,0,1"/>)"),
        "");
    auto* button = Find<CircularButton>("c");
    ASSERT_NE(button, nullptr);
    // The list "0,0,1" names item 0 twice, and the set keeps it once.
    EXPECT_EQ(button->GetSkippedValues().size(), 2u);

    SignalInfo slot;
    ASSERT_TRUE(button->GetSlot("SetValueSkipped", slot));
    const auto setSkipped = boost::any_cast<std::function<void(int, int)>>(slot.object);
    // Items 0 and 1 are skipped since creation, so adding 2 leaves only item 3. From item 0 the
    // search passes 1 and 2 and writes 3 / 3 = 1.
    setSkipped(2, 1);
    model.params[5].value = 0.0f;
    Click(*button);
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f);
    // With the set emptied again, a click goes from item 1 straight to item 2, which was skipped a
    // moment ago.
    setSkipped(2, 0);
    setSkipped(0, 0);
    setSkipped(1, 0);
    model.params[5].value = 1.0f / 3.0f;
    Click(*button);
    EXPECT_FLOAT_EQ(model.params[5].value, 2.0f / 3.0f);

    // Every item skipped through the slot: the search still ends.
    for (int item = 0; item < 4; ++item)
        setSkipped(item, 1);
    // Nothing is asserted about the value here; the test passes this point if the click returns.
    Click(*button);

    const char* rejected = "[CircularButton] You should not skip as many values as the number of discrete "
                           "values of the parameter "
                           "controlled";
    // The second case skips nothing and still gets the message, because a count of 0 or less is
    // not greater than the size of an empty set.
    for (const char* attributes : {R"(param="Mode" values-skipped="0,1,2,3")", R"(param="Switch")"})
    {
        const std::string error =
            Build(std::string(R"(<circularbutton title="x" x="0" y="0" w="9" h="9" )") + attributes + "/>");
        EXPECT_NE(error.find(rejected), std::string::npos) << error;
    }
    // One good piece doesn't rescue the list: "1" parses, "x" stops the build, and the message
    // quotes the piece that failed.
    const std::string error =
        Build(R"(<circularbutton title="x" x="0" y="0" w="9" h="9" param="Mode" values-skipped="1,x"/>)");
    EXPECT_NE(error.find("values-skipped holds \"x\""), std::string::npos) << error;
}

TEST_F(CircularButtonTest, SkipSlotAddsOnlyForOneAndRemovesForAnythingElse)
{
    ASSERT_EQ(Build(R"(<circularbutton title="c" x="0" y="0" w="20" h="20" param="Five"/>)"), "");
    auto* button = Find<CircularButton>("c");
    ASSERT_NE(button, nullptr);
    SignalInfo slot;
    ASSERT_TRUE(button->GetSlot("SetValueSkipped", slot));
    const auto setSkipped = boost::any_cast<std::function<void(int, int)>>(slot.object);
    setSkipped(3, 1);
    // Adding the same item again must leave a single entry.
    setSkipped(3, 1);
    EXPECT_EQ(button->GetSkippedValues(), (std::unordered_set<int32_t>{3}));
    setSkipped(3, 0);
    EXPECT_TRUE(button->GetSkippedValues().empty());
    setSkipped(3, 1);
    // A flag of 2 removes item 3, and -1 on item 4, which was not in the set, does nothing.
    setSkipped(3, 2);
    setSkipped(4, -1);
    EXPECT_TRUE(button->GetSkippedValues().empty());
}

TEST_F(CircularButtonTest, PressShowsOnAndTriggersWhereAsked)
{
    ASSERT_EQ(Build(R"(<circularbutton title="up" x="0" y="0" w="20" h="20" param="Mode"/>
                       <circularbutton title="down" x="0" y="0" w="20" h="20" param="Mode" istrigonmousedown="1"/>)"),
              "");
    for (const char* name : {"up", "down"})
    {
        auto* button = Find<CircularButton>(name);
        ASSERT_NE(button, nullptr);
        // With the trigger at the press the value must have moved before mouseUp; otherwise it
        // must still be 0 at that point.
        const bool onPress = std::string(name) == "down";
        model.params[5].value = 0.0f;
        button->mouseDown(Event(*button, juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE(button->GetToggleState());
        EXPECT_FLOAT_EQ(model.params[5].value, onPress ? 1.0f / 3.0f : 0.0f) << name;
        button->mouseUp(Event(*button));
        EXPECT_FALSE(button->GetToggleState());
        // Both buttons end on the same item, which shows that the release adds no second step to
        // the one that triggers at the press.
        EXPECT_FLOAT_EQ(model.params[5].value, 1.0f / 3.0f) << name;
    }
    // The debug window's Option-click selects the button: it steps nothing.
    auto* button = Find<CircularButton>("up");
    // The value is still 1/3 from the loop above, so any step taken by this click would show.
    DeclarativeUI::SetDebugFlag(*button, /*on=*/true);
    button->mouseDown(
        Event(*button, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    button->mouseUp(Event(*button, juce::ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f / 3.0f);
    DeclarativeUI::SetDebugFlag(*button, /*on=*/false);

    // The model's hook now takes the press, so neither half of the click may step the value or
    // leave the button on.
    model.takePress = true;
    Click(*button);
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f / 3.0f);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
