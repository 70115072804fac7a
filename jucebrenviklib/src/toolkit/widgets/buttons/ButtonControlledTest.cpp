/*
 * Drives ButtonControlled through XML built by the fixture and a model of parameters that records
 * the calls made on it. Clicks and direct mouse events test the way from button to parameter;
 * ChangeFromHost tests the way back. In these tests index 4 of the model is "Switch", a continuous
 * parameter, and index 5 is "Mode", which has 4 discrete values. The fade is stepped by calling
 * the timer's callback directly, so no test waits for real time.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonControlledTest = ButtonTesting::ButtonFixture;

TEST_F(ButtonControlledTest, ClicksWriteTheStateValueAndTheParameterSwitchesTheButton)
{
    ASSERT_EQ(Build(R"(<buttoncontrolled title="plain" x="0" y="0" w="40" h="20" param="Switch"/>
                       <buttoncontrolled title="inverted" x="0" y="30" w="40" h="20" param="Switch" invert="1"/>)"),
              "");
    auto* plain = Find<ButtonControlled>("plain");
    auto* inverted = Find<ButtonControlled>("inverted");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(inverted, nullptr);
    // Both buttons share one parameter at 0: the plain one starts off, the inverted one on.
    EXPECT_FALSE(plain->GetToggleState());
    EXPECT_TRUE(inverted->GetToggleState());

    model.calls.clear();
    Click(*plain);
    EXPECT_TRUE(plain->GetToggleState());
    EXPECT_EQ(model.params[4].value, 1.0f);
    // The exact list also proves that one click gives one edit gesture: SendValue running again
    // finds the parameter at 1 already and writes nothing.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hook 4", "begin 4", "set 4=1 n", "end 4"}));
    Click(*plain);
    EXPECT_FALSE(plain->GetToggleState());
    EXPECT_EQ(model.params[4].value, 0.0f);

    // Any value above 0 of a continuous parameter is on.
    model.ChangeFromHost(4, 0.3f);
    EXPECT_TRUE(plain->GetToggleState());
    model.ChangeFromHost(4, 1.0f);
    EXPECT_FALSE(inverted->GetToggleState());
    // Lights the inverted button, whose lit state stands for offValue, so the parameter goes from
    // 1 to 0.
    Click(*inverted);
    EXPECT_TRUE(inverted->GetToggleState());
    EXPECT_EQ(model.params[4].value, 0.0f);
}

// An icon needs either the icon element or is-icon="1". The third button has neither, so its
// icon-text is ignored and stays empty.
TEST_F(ButtonControlledTest, IconAndSwitchBlocksAreReadLikeAPlainButtons)
{
    ASSERT_EQ(Build(R"(<icon-buttoncontrolled title="icon" x="0" y="0" w="40" h="20" param="Switch"
                                              icon-text="A"/>
                       <buttoncontrolled title="flagged" x="0" y="30" w="40" h="20" param="Switch" is-icon="1"
                                         icon-text="B" switch="1" switch-w="12"/>
                       <buttoncontrolled title="plain" x="0" y="60" w="40" h="20" param="Switch"
                                         icon-text="C"/>)"),
              "");
    const struct
    {
        const char* name;
        bool icon;
        const char* text;
        bool switched;
    } cases[] = {{"icon", true, "A", false}, {"flagged", true, "B", true}, {"plain", false, "", false}};
    for (const auto& c : cases)
    {
        auto* button = Find<ButtonControlled>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->IsIconEnabled(), c.icon) << c.name;
        EXPECT_EQ(button->GetIconText(), c.text) << c.name;
        EXPECT_EQ(button->GetSwitch().enabled, c.switched) << c.name;
    }
    EXPECT_EQ(Find<ButtonControlled>("flagged")->GetSwitch().width, 12.0f);
}

// Covers the conversion from item number to normalised value, the way back from value to item, and
// the messages for attributes that cannot be used.
TEST_F(ButtonControlledTest, DiscreteStateValuesAndTheirErrors)
{
    ASSERT_EQ(Build(R"(<buttoncontrolled title="b" x="0" y="0" w="40" h="20" param="Mode"
                                         state-on-discrete-value="2"/>
                       <buttoncontrolled title="one" x="0" y="0" w="40" h="20" param="Single"
                                         state-on-discrete-value="0" state-off-value="0.25"/>)"),
              "");
    auto* button = Find<ButtonControlled>("b");
    ASSERT_NE(button, nullptr);
    // Item 2 of 4 lies at 2 / (4 - 1).
    EXPECT_FLOAT_EQ(button->onValue, 2.0f / 3.0f);
    // A parameter with a single value has no range to divide, so item 0 is 0. The plain off value
    // is taken as written.
    EXPECT_EQ(Find<ButtonControlled>("one")->onValue, 0.0f);
    EXPECT_EQ(Find<ButtonControlled>("one")->offValue, 0.25f);
    struct Item
    {
        float value;
        bool on;
    };
    // Times 4 and cut off, these values give items 2, 2, 3 and 1; only item 2 lights the button.
    // Without a reset time it goes off immediately, so each step can be checked at once.
    for (const Item item : {Item{0.5f, true}, Item{0.74f, true}, Item{0.75f, false}, Item{0.3f, false}})
    {
        model.ChangeFromHost(5, item.value);
        EXPECT_EQ(button->GetToggleState(), item.on) << item.value;
    }
    // The last value, 0.3, left the button off, so this click turns it on and writes the exact
    // position of item 2.
    Click(*button);
    EXPECT_FLOAT_EQ(model.params[5].value, 2.0f / 3.0f);

    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // The first two sit just outside the valid items 0 to 3. The two messages for a non-discrete
    // parameter differ before the parameter's name, a full stop for the on value and a space for
    // the off value, and both forms are fixed here.
    const Case cases[] = {
        {R"(param="Mode" state-on-discrete-value="4")",
         "buttoncontrolled x: using state-on-discrete-value=\"4\" but param has 4 discrete values."},
        {R"(param="Mode" state-off-discrete-value="-1")",
         "buttoncontrolled x: using state-off-discrete-value=\"-1\" but param has 4 discrete values."},
        {R"(param="Mode" state-on-value="1" state-on-discrete-value="1")",
         "buttoncontrolled x: state-on-value and state-on-discrete-value are exclusive."},
        {R"(param="Switch" state-on-discrete-value="1")",
         "buttoncontrolled x: can't use state-on-discrete-value with non-discrete parameter.Switch"},
        {R"(param="Switch" state-off-discrete-value="1")",
         "buttoncontrolled x: can't use state-off-discrete-value with non-discrete parameter Switch"},
        {R"(param="Switch" automatic-reset-ms="fast")",
         "buttoncontrolled x: automatic-reset-ms=\"fast\" is not a decimal integer."},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(
            std::string(R"(<buttoncontrolled title="x" x="0" y="0" w="9" h="9" )") + c.attributes + "/>");
        // Searches for the message inside the error, so text around it does not matter.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// 500 ms make 50 ticks, each lowering the alpha by 0.02. The button stays on in the meantime,
// although the parameter is already at 0.
TEST_F(ButtonControlledTest, AutomaticResetFadesTheButtonOut)
{
    ASSERT_EQ(Build(R"(<buttoncontrolled title="b" x="0" y="0" w="40" h="20" param="Switch"
                                         automatic-reset-ms="500"/>)"),
              "");
    auto* button = Find<ButtonControlled>("b");
    ASSERT_NE(button, nullptr);
    ButtonTimerReset& timer = button->GetResetTimer();
    model.ChangeFromHost(4, 1.0f);
    ASSERT_TRUE(button->GetToggleState());

    model.ChangeFromHost(4, 0.0f);
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_TRUE(timer.isTimerRunning());
    // The first interval is the smaller of the reset time and 10 ms.
    EXPECT_EQ(timer.getTimerInterval(), 10);
    int ticks = 0;
    // The limit of 100 keeps a fade that never ends from hanging the test.
    while (button->GetToggleState() && ticks < 100)
    {
        timer.timerCallback();
        ++ticks;
    }
    // Off once the alpha drops under one half: after 26 ticks of about 10 ms.
    EXPECT_EQ(ticks, 26);
    EXPECT_FALSE(timer.isTimerRunning());
    // The alpha is restored when the button goes off; otherwise the unlit button would stay half
    // transparent.
    EXPECT_EQ(button->getAlpha(), 1.0f);

    // Going on during a fade keeps the alpha reached; the next fade starts at 1.
    model.ChangeFromHost(4, 1.0f);
    model.ChangeFromHost(4, 0.0f);
    // Five of 50 ticks bring the alpha to about 0.9, well before the switch at one half.
    for (int i = 0; i < 5; ++i)
        timer.timerCallback();
    const float reached = button->getAlpha();
    EXPECT_LT(reached, 1.0f);
    model.ChangeFromHost(4, 1.0f);
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_FALSE(timer.isTimerRunning());
    EXPECT_EQ(button->getAlpha(), reached);
    // Starting a fade sets the alpha to 1 before the first tick, so no callback is needed here.
    model.ChangeFromHost(4, 0.0f);
    EXPECT_EQ(button->getAlpha(), 1.0f);
}

TEST_F(ButtonControlledTest, MidiOnlyReportsAndAConsumedPressDoesNothing)
{
    ASSERT_EQ(Build(R"(<buttoncontrolled title="midi" x="0" y="0" w="40" h="20" param="Switch" midi-only="1"/>
                       <buttoncontrolled title="b" x="0" y="30" w="40" h="20" param="Switch"/>)"),
              "");
    auto* midi = Find<ButtonControlled>("midi");
    auto* button = Find<ButtonControlled>("b");
    std::vector<std::pair<int, float>> reported;
    SignalOf<void(int, float)>(*midi, "ParameterValueChangedWithParamId")
        .connect([&](int id, float value) { reported.emplace_back(id, value); });

    Click(*midi);
    EXPECT_TRUE(midi->GetToggleState());
    EXPECT_EQ(model.params[4].value, 0.0f);
    EXPECT_FALSE(reported.empty());
    // Only the last report is checked. The parameter stays at 0 and never matches the state, so
    // every SendValue during the click reports again.
    EXPECT_EQ(reported.back(), std::make_pair(4, 1.0f));
    // The state value equals the parameter's: nothing to report.
    reported.clear();
    // Set directly in the model, without notifying the button, so that only the comparison in
    // SendValue is tested.
    model.params[4].value = 1.0f;
    midi->SendValue();
    EXPECT_TRUE(reported.empty());

    // From here the model's hook takes each press. The right button shows up as "popup" in the
    // recorded call.
    model.takePress = true;
    model.calls.clear();
    model.params[4].value = 0.0f;
    button->mouseDown(Event(*button, juce::ModifierKeys::rightButtonModifier));
    button->mouseUp(Event(*button));
    EXPECT_FALSE(button->GetToggleState());
    // No begin, set or end follows: the press stopped at the hook, and the release was skipped
    // because of mHandledAtMouseDown.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hook 4 popup"}));
}

TEST_F(ButtonControlledTest, LearnOverlayTintsTheButton)
{
    ASSERT_EQ(Build(R"(<buttoncontrolled title="b" x="0" y="0" w="40" h="20" param="Switch"
                                         bg-color="FF202020"/>)"),
              "");
    auto* button = Find<ButtonControlled>("b");
    ASSERT_NE(button, nullptr);
    // Renders the button afresh on each call and returns the pixel in the middle of its 40 by 20
    // area.
    const auto centre = [&]
    {
        const juce::Image snapshot = button->createComponentSnapshot(button->getLocalBounds(), true, 1.0f);
        return snapshot.getPixelAt(20, 10);
    };
    EXPECT_EQ(centre(), juce::Colour(0xff202020u));

    BasicMidiAssignmentManager manager;
    MidiAssignable& learn = button->GetMidiAssignable(-1);
    learn.SetManager(&manager);
    learn.SetLearnModeOn(true);
    const juce::Colour unassigned =
        juce::Colour(0xff202020u).overlaidWith(juce::Colours::blueviolet.withAlpha(0.5f));
    // In learn mode a parameter without an assignment is tinted blue violet at half strength, one
    // with an assignment red.
    EXPECT_EQ(centre(), unassigned);
    learn.SetAssignment(3, 0);
    const juce::Colour assigned = centre();
    const juce::Colour red = juce::Colour(0xff202020u).overlaidWith(juce::Colours::red.withAlpha(0.5f));
    // Blending rounds by one step.
    EXPECT_NEAR(assigned.getRed(), red.getRed(), 1);
    EXPECT_NEAR(assigned.getGreen(), red.getGreen(), 1);
    EXPECT_NEAR(assigned.getBlue(), red.getBlue(), 1);
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(
        button->createComponentSnapshot(button->getLocalBounds(), true, 4.0f), "learn"));

    // No overlay on a disabled button, unless it still takes the mouse (and
    // so can still be learned).
    button->setEnabled(false);
    // Only a difference is asked for, so the test does not depend on how a disabled button itself
    // is drawn.
    EXPECT_NE(centre(), assigned);
    button->SetReactToMouseWhenDisabled(true);
    EXPECT_EQ(centre(), assigned);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
