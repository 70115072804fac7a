/*
 * Clicks step buttons bound to the "Mode" parameter, held in model.params[5], and checks where the
 * value lands, what is written at press and release, and which set-ups are refused. The first and
 * last tests run tables of attribute strings, building a button for each row and resetting the
 * fixture after it. The middle one compares the full sequence of recorded calls.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithParamIncrement.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WithParamIncrementTest = ButtonTesting::IButtonFixture;
using Lines = std::vector<std::string>;

// "Mode" has 4 items: item i is the value i / 3.
TEST_F(WithParamIncrementTest, StepsWrapsAndSkips)
{
    // from and to are item indices; the loop divides them by 3 to get parameter values.
    struct Case
    {
        const char* attributes;
        int from;
        int to;
    };
    // The last two rows pass increments not below the item count: 5 % 4 = 1 moves 0 to 1, and 4 %
    // 4 = 0 leaves item 2 in place. With item 0 skipped and no wrap, item 1 is the lowest allowed,
    // so a downward step from it stays there.
    const Case cases[] = {
        {"", 3, 0},
        {R"(wrap="0")", 3, 3},
        {R"(increment="-1")", 0, 3},
        {R"(increment="-1" wrap="0")", 0, 0},
        {R"(skip-values="1,2")", 0, 3},
        {R"(skip-values="1,2" increment="-1" wrap="0")", 3, 0},
        {R"(skip-values="0" increment="-1" wrap="0")", 1, 1},
        {R"(increment="5")", 0, 1},
        {R"(increment="4")", 2, 2},
    };
    for (const Case& c : cases)
    {
        model.params[5].value = static_cast<float>(c.from) / 3.0f;
        IButton* button = BuildButton(std::string(R"(type="increment" param="Mode" )") + c.attributes);
        ASSERT_NE(button, nullptr) << c.attributes;
        Click(*button);
        EXPECT_FLOAT_EQ(model.params[5].value, static_cast<float>(c.to) / 3.0f) << c.attributes;
        // The click ends with the button off again, whatever the step did.
        EXPECT_FALSE(button->GetToggleState());
        Reset();
    }
}

TEST_F(WithParamIncrementTest, PressRewritesReleaseStepsAndEchoesNeverSwitch)
{
    // Starts on item 1, so a press that stepped too early would show at once as 2/3.
    model.params[5].value = 1.0f / 3.0f;
    IButton* button = BuildButton(R"(type="increment" param="Mode" monostable="0" text="+" bg-color="FF303030"
                                     text-color="FFFFFFFF" active-bg-color="FF505050")");
    ASSERT_NE(button, nullptr);
    // The feature wins over monostable="0" in the attributes.
    EXPECT_TRUE(button->IsMonostable());
    Press(*button);
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_TRUE(testing::MatchesApprovedPicture(button->createComponentSnapshot(button->getLocalBounds()),
                                                "increment"));
    Release(*button);
    // Each write is framed by begin and end and comes before the toggle notifications. The press
    // writes the unchanged 0.333333, and the release writes 0.666667, item 2.
    EXPECT_EQ(Calls(), (Lines{"hook 5", "begin 5", "set 5=0.333333 n", "end 5", "ToggleStateChanged 1",
                              "ToggledOn", "toggled", "begin 5", "set 5=0.666667 n", "end 5",
                              "ToggleStateChanged 0", "ToggledOff", "toggled"}));

    // A host change moves the parameter to its last item, yet the button stays off because
    // GetStateFromParam answers with the toggle state it already has.
    model.ChangeFromHost(5, 1.0f);
    EXPECT_FALSE(button->GetToggleState());

    // Triggered on press: the press steps, the release rewrites.
    Reset();
    // From 0, the press writes 1/3. A second step on release would give 2/3, which the last check
    // rules out.
    model.params[5].value = 0.0f;
    button = BuildButton(R"(type="increment" param="Mode" trig-on-mouse-down="1")");
    ASSERT_NE(button, nullptr);
    Press(*button);
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f / 3.0f);
    Release(*button);
    EXPECT_FLOAT_EQ(model.params[5].value, 1.0f / 3.0f);
}

TEST_F(WithParamIncrementTest, RefusesWhatCannotStep)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // The buttons are named "b" in the messages. With 4 items the highest valid index is 3, so 4
    // is the first value refused.
    const Case cases[] = {
        {"", "[WithParamIncrement] b doesn't control any parameter."},
        {R"(param="Switch")", "[WithParamIncrement] b doesn't control a discrete parameter."},
        {R"(param="Mode" skip-values="0,1,2,3")",
         "[WithParamIncrement] b: all its values are skipped, wtf bro ?"},
        {R"(param="Mode" skip-values="4")",
         "[WithParamIncrement] b: invalid skipped value 4. Parameter only has 4 discrete values."},
        {R"(param="Mode" skip-values="1-2")",
         "[WithParamIncrement] b: invalid skipped value -1. Parameter only has 4 discrete values."},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildError(std::string(R"(type="increment" )") + c.attributes);
        // The text is looked for anywhere in the error, so wording around it does not matter.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.attributes << ": " << error;
        Reset();
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
