/*
 * Builds single "ibutton" elements from attribute strings and drives them by mouse, slot and
 * host-side parameter changes. Parameter calls, signals and listener notifications land in one
 * list, model.calls, so comparing that list checks their order as well as their presence.
 * BuildButton empties the list before it returns, so a test sees what happens after the build.
 * Reset removes the built components but leaves the parameter values as they are, so a later
 * button in the same test starts from what the earlier one wrote.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using IButtonTest = ButtonTesting::IButtonFixture;
using Lines = std::vector<std::string>;

TEST_F(IButtonTest, BoundClickWritesOnReleaseInAGestureThenSignals)
{
    IButton* button = BuildButton(R"(param="Switch")");
    ASSERT_NE(button, nullptr);
    Press(*button);
    // The press reaches the controller's hook and nothing more: no gesture is opened and the state
    // is unchanged until the release.
    EXPECT_EQ(Calls(), (Lines{"hook 4"}));
    Release(*button);
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_EQ(Calls(), (Lines{"hook 4", "begin 4", "set 4=1 n", "end 4", "ToggleStateChanged 1", "ToggledOn",
                              "toggled"}));

    // The same state again does nothing at all.
    model.calls.clear();
    // An unchanged state must return before the gesture as well as before the signals; otherwise a
    // begin and end pair would show up here.
    button->SetToggleState(true);
    EXPECT_EQ(Calls(), Lines{});

    // A slot acts like a click.
    SignalInfo slot;
    ASSERT_TRUE(button->GetSlot("SetToggleState", slot));
    // The cast needs the exact stored type, std::function<void(int)>, and throws on any other. No
    // "hook 4" is recorded this time, because the hook belongs to the mouse press and not to the
    // state change.
    boost::any_cast<std::function<void(int)>>(slot.object)(0);
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_EQ(Calls(),
              (Lines{"begin 4", "set 4=0 n", "end 4", "ToggleStateChanged 0", "ToggledOff", "toggled"}));
}

// Five has items 0 to 4 spread over 0 to 1, so item 2 is written as 2 / 4 = 0.5 and item 4 as 1.0.
// Without value attributes, on writes 1.0.
TEST_F(IButtonTest, ValuesWrittenForOnFollowTheAttributes)
{
    struct Case
    {
        const char* attributes;
        // The parameter's value when the button is built. It must read as off for that row, since
        // the click is expected to turn the button on.
        float before;
        uint32_t id;
        float written;
    };
    const Case cases[] = {
        {R"(param="Switch")", 0.0f, 4, 1.0f},
        // Inverted: off while the parameter holds the active value; on writes
        // the inactive value.
        {R"(param="Switch" invert="1")", 1.0f, 4, 0.0f},
        {R"(param="Switch" active-value="0.25" inactive-value="0.75")", 0.75f, 4, 0.25f},
        {R"(param="Five")", 0.0f, 7, 1.0f},
        {R"(param="Five" active-discrete-value="2")", 0.0f, 7, 0.5f},
        {R"(param="Five" active-discrete-value="2" inactive-discrete-value="4")", 1.0f, 7, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Set before the build because the button takes its first state from the parameter. In the
        // inverted row 1.0 therefore gives off, and the click writes 0.0.
        model.params[c.id].value = c.before;
        IButton* button = BuildButton(c.attributes);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->GetToggleState()) << c.attributes;
        Click(*button);
        EXPECT_TRUE(button->GetToggleState()) << c.attributes;
        // Exact comparison works because 0, 0.25, 0.5 and 1 have exact float representations.
        EXPECT_EQ(model.params[c.id].value, c.written) << c.attributes;
        Reset();
    }
}

TEST_F(IButtonTest, TheParameterSwitchesTheButtonWithoutWritingBack)
{
    IButton* plain = BuildButton(R"(param="Five")");
    ASSERT_NE(plain, nullptr);
    // Not the active value: off, and nothing is written.
    model.ChangeFromHost(7, 0.5f);
    // 0.5 is item 2, while the default active value 1.0 is item 4. The button was off already, so
    // no signal fires either.
    EXPECT_FALSE(plain->GetToggleState());
    EXPECT_EQ(Calls(), Lines{});
    model.ChangeFromHost(7, 1.0f);
    EXPECT_TRUE(plain->GetToggleState());
    EXPECT_EQ(Calls(), (Lines{"ToggleStateChanged 1", "ToggledOn", "toggled"}));
    Reset();

    IButton* middle = BuildButton(R"(param="Five" active-discrete-value="2")");
    ASSERT_NE(middle, nullptr);
    // The item decides, not the exact float an echo brings back.
    for (const float value : {0.5f, 0.49999f, 0.55f})
    {
        // 0.49999 * 4 = 1.99996 and 0.55 * 4 = 2.2 both come nearest to item 2, so the button
        // stays on. The 0.25 further down is item 1 and turns it off.
        model.ChangeFromHost(7, value);
        EXPECT_TRUE(middle->GetToggleState()) << value;
    }
    model.ChangeFromHost(7, 0.25f);
    EXPECT_FALSE(middle->GetToggleState());
    // rfind from position 0 can match at the start alone, so this tests for the prefix "set" of a
    // parameter write.
    for (const std::string& call : Calls())
        EXPECT_EQ(call.rfind("set", 0), std::string::npos) << call;
}

TEST_F(IButtonTest, PressModes)
{
    // Monostable holds the on state for as long as the mouse is down: the press writes 1 and the
    // release writes 0.
    IButton* monostable = BuildButton(R"(param="Switch" monostable="1" trig-on-mouse-down="1")");
    ASSERT_NE(monostable, nullptr);
    Press(*monostable);
    EXPECT_TRUE(monostable->GetToggleState());
    EXPECT_EQ(model.params[4].value, 1.0f);
    Release(*monostable);
    EXPECT_FALSE(monostable->GetToggleState());
    EXPECT_EQ(model.params[4].value, 0.0f);
    Reset();

    // The monostable release left the parameter at 0, so this button starts off. Its release must
    // not toggle a second time after the press has done so.
    IButton* onPress = BuildButton(R"(param="Switch" trig-on-mouse-down="1")");
    ASSERT_NE(onPress, nullptr);
    Press(*onPress);
    EXPECT_TRUE(onPress->GetToggleState());
    Release(*onPress);
    EXPECT_TRUE(onPress->GetToggleState());
    Reset();

    // Unbound: toggles on release and writes nothing.
    IButton* unbound = BuildButton("");
    ASSERT_NE(unbound, nullptr);
    EXPECT_FALSE(unbound->IsBound());
    Press(*unbound);
    EXPECT_FALSE(unbound->GetToggleState());
    Release(*unbound);
    EXPECT_TRUE(unbound->GetToggleState());
    EXPECT_EQ(Calls(), (Lines{"ToggleStateChanged 1", "ToggledOn", "toggled"}));
}

TEST_F(IButtonTest, APressTheControllerTakesAndDisabledButtonsAreIgnored)
{
    IButton* button = BuildButton(R"(param="Switch")");
    ASSERT_NE(button, nullptr);
    model.takePress = true;
    Press(*button, juce::ModifierKeys::rightButtonModifier);
    // The controller claimed the press, so the release that follows must not count as a click,
    // even though it arrives without the popup modifier.
    Release(*button);
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_EQ(Calls(), (Lines{"hook 4 popup"}));
    model.takePress = false;

    model.calls.clear();
    button->setEnabled(false);
    Click(*button);
    EXPECT_FALSE(button->GetToggleState());
    // A blocked button does not even pass the press to the controller's hook.
    EXPECT_EQ(Calls(), Lines{});
    button->SetReactToMouseWhenDisabled(true);
    Click(*button);
    EXPECT_TRUE(button->GetToggleState());
}

TEST_F(IButtonTest, BadValuesAndImagesAreRefused)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // The equality check runs on the resulting values, so it also catches Single, where no value
    // attribute is given, and two equal discrete items.
    const Case cases[] = {
        {R"(param="Switch" active-value="0.5" inactive-value="0.5")",
         "[IButton] b: active-value and inactive-value cannot be the same."},
        {R"(param="Single")", "[IButton] b: active-value and inactive-value cannot be the same."},
        {R"(param="Mode" active-discrete-value="0" inactive-discrete-value="0")",
         "[IButton] b: active-value and inactive-value cannot be the same."},
        {R"(active-bg-image="missing.png")", "Can't find image missing.png for component b"},
    };
    for (const Case& c : cases)
    {
        // BuildError is used directly because BuildButton expects an empty error and would fail
        // the test.
        const std::string error = BuildError(c.attributes);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.attributes << ": " << error;
        Reset();
    }
}

TEST_F(IButtonTest, ActiveLookAndLoadSignals)
{
    IButton* button = BuildButton(R"(param="Switch" bg-color="FF202020" active-bg-color="FF00C000"
                                     hover-active-bg-color="FF0000C0")");
    ASSERT_NE(button, nullptr);
    const auto centre = [&]
    { return button->createComponentSnapshot(button->getLocalBounds()).getPixelAt(20, 10); };
    EXPECT_EQ(centre(), juce::Colour(0xff202020u));
    EXPECT_TRUE(
        testing::MatchesApprovedPicture(button->createComponentSnapshot(button->getLocalBounds()), "off"));
    model.ChangeFromHost(4, 1.0f);
    EXPECT_EQ(centre(), juce::Colour(0xff00c000u));
    EXPECT_TRUE(
        testing::MatchesApprovedPicture(button->createComponentSnapshot(button->getLocalBounds()), "on"));
    button->SetSimulatedHover(true);
    EXPECT_EQ(centre(), juce::Colour(0xff0000c0u));
    // Hover has to end first, or the learn tint would lie over the hover colour instead of the
    // active one.
    button->SetSimulatedHover(false);

    // MIDI learn tints the whole button.
    BasicMidiAssignmentManager manager;
    button->GetMidiAssignable(-1).SetManager(&manager);
    button->GetMidiAssignable(-1).SetLearnModeOn(true);
    // Half of blueviolet (8A2BE2) over 00C000 gives a red of about 69 and a blue of about 113. The
    // checks allow a difference of 1 for rounding in the drawing.
    const juce::Colour learn =
        juce::Colour(0xff00c000u).overlaidWith(juce::Colours::blueviolet.withAlpha(0.5f));
    EXPECT_NEAR(centre().getRed(), learn.getRed(), 1);
    EXPECT_NEAR(centre().getBlue(), learn.getBlue(), 1);
    button->GetMidiAssignable(-1).SetLearnModeOn(false);

    // The loaded editor hears the state once, without a write.
    model.calls.clear();
    button->InitAfterAllGUILoaded(builder.GetShared());
    // There is no "toggled" entry: loading fires the state signals but does not notify the
    // listeners, unlike a real change.
    EXPECT_EQ(Calls(), (Lines{"ToggleStateChanged 1", "ToggledOn"}));
}

TEST_F(IButtonTest, EffectsFollowTheStateTheyAreConfiguredFor)
{
    IButton* button = BuildButton(R"(param="Switch" fx1="drop-shadow" fx2="inner-shadow" active-fx2-on="0")");
    ASSERT_NE(button, nullptr);
    ComponentFXStack& effects = button->GetComponentFX();
    ASSERT_EQ(effects.size(), 2u);
    const auto active = [&]
    {
        // A click changes the state but the effect flags are switched just before painting, so the
        // test makes that call itself.
        button->UpdateBeforePaint();
        return std::vector<bool>{effects[0]->IsActive(), effects[1]->IsActive()};
    };
    EXPECT_EQ(active(), (std::vector<bool>{true, true}));
    Click(*button);
    // The attribute turns off the second effect for the on state alone; the first has no such
    // attribute and stays active in both.
    EXPECT_EQ(active(), (std::vector<bool>{true, false}));
    Click(*button);
    EXPECT_EQ(active(), (std::vector<bool>{true, true}));
}

TEST_F(IButtonTest, AlphaHitTestUsesTheActiveImage)
{
    // Left half opaque, right half transparent.
    juce::Image picture(juce::Image::ARGB, 20, 10, true);
    picture.clear({0, 0, 10, 10}, juce::Colours::white);
    const juce::File file = juce::File(juce::String(folder.Path())).getChildFile("half.png");
    {
        // The inner scope closes the stream, so the picture is completely on disk before the build
        // loads it.
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    IButton* button = BuildButton(R"(param="Switch" alpha-hit-test="1" active-bg-image="half.png"
                                     bg-color="FF000000")");
    ASSERT_NE(button, nullptr);
    // While off, the active image plays no part, so a point in the right half still hits.
    EXPECT_TRUE(button->hitTest(30, 10));
    model.ChangeFromHost(4, 1.0f);
    EXPECT_TRUE(button->hitTest(5, 10));
    // The opaque background colour does not count here; the transparent pixel of the active image
    // decides.
    EXPECT_FALSE(button->hitTest(30, 10));

    // Without an active image the whole rectangle reacts.
    Reset();
    // The parameter still holds 1.0, so this button starts on. The picture is now its ordinary
    // background, whose transparent half does not limit the hit area.
    button = BuildButton(R"(param="Switch" alpha-hit-test="1" bg-image="half.png")");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->hitTest(30, 10));
    // The process-wide cache must not keep the picture past the toolkit.
    Reset();
    BrenvikImageManager::DestroyInstance();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
