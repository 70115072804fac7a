/*
 * Drives buttons built from XML through their state changes and checks what can be observed from
 * outside: signals and their order, toggle state, colours, texts, effects and hit areas. Mouse
 * events go straight to the handlers, and slots are fetched by name with the signature given as
 * template argument. Each test builds its own widgets and finds them by title. Apart from the
 * accessibility test, which needs a real window, they run without putting the buttons on the
 * desktop.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

#include <cmath>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonTesting::ButtonSlot;
using ButtonTesting::ButtonSpy;
using Log = std::vector<std::string>;

using ButtonTest = ButtonTesting::ButtonFixture;

// Fixes the order that receivers may rely on: change signals first, then the signal for the new
// state, then the listener, and the status pair last.
TEST_F(ButtonTest, ChangeSignalsAndListenerComeBeforeStatusAndOnlyStatusRepeats)
{
    ASSERT_EQ(Build(R"(<button title="b" x="0" y="0" w="40" h="20"/>)"), "");
    auto* button = Find<Button>("b");
    ASSERT_NE(button, nullptr);
    // Records signals and listener calls as text; Take hands over what came in since the last
    // call, so each log below covers one step.
    ButtonSpy spy(*button);

    button->SetToggleState(true);
    EXPECT_EQ(spy.Take(), (Log{"ToggleStateChanged 1", "ToggleStateChangedInverted 0", "ToggleOn", "toggled",
                               "ToggleStatus 1", "ToggleStatusInverted 0"}));
    // Setting the state it already has must not look like a change: the listener stays quiet and
    // only the status pair is sent again.
    button->SetToggleState(true);
    EXPECT_EQ(spy.Take(), (Log{"ToggleStatus 1", "ToggleStatusInverted 0"}));
    button->SetToggleState(false);
    EXPECT_EQ(spy.Take(), (Log{"ToggleStateChanged 0", "ToggleStateChangedInverted 1", "ToggleOff", "toggled",
                               "ToggleStatus 0", "ToggleStatusInverted 1"}));

    // A second request for a signal keeps it: the connection made stays.
    SignalInfo info;
    button->mSignals.erase("ToggleOn");
    ASSERT_TRUE(button->GetSignal("ToggleOn", info));
    // ToggleOn must still show up in the log; if asking for it again had replaced the signal, the
    // spy's connection would have been lost.
    button->SetToggleState(true);
    EXPECT_EQ(spy.Take(), (Log{"ToggleStateChanged 1", "ToggleStateChangedInverted 0", "ToggleOn", "toggled",
                               "ToggleStatus 1", "ToggleStatusInverted 0"}));
}

TEST_F(ButtonTest, WhichClicksToggle)
{
    using Mods = juce::ModifierKeys;
    const Mods left = Mods::leftButtonModifier;
    const Mods right = Mods::rightButtonModifier;
    // Ctrl with the left button counts as a right click: the table expects right-click-only to
    // accept it and left-click-only to refuse it.
    const Mods ctrlLeft = Mods(Mods::leftButtonModifier | Mods::ctrlModifier);
    enum Step
    {
        kPress,
        kRelease,
        kReleaseOutside,
    };
    // One row is one button with its own sequence. The two lists are read with the same index, so
    // they need equal lengths.
    struct Case
    {
        const char* attributes;
        Mods mods;
        std::vector<Step> steps;
        // The state after each step.
        std::vector<bool> states;
    };
    // A plain button switches when released inside and ignores a release outside. A monostable one
    // is on from press to release, wherever the release happens, so it cannot stay stuck on.
    // Disabled buttons ignore clicks unless they are told to react to the mouse.
    const Case cases[] = {
        {"", left, {kPress, kRelease, kPress, kRelease}, {false, true, true, false}},
        {"", left, {kPress, kReleaseOutside}, {false, false}},
        {R"(monostable="1")", left, {kPress, kRelease}, {true, false}},
        {R"(monostable="1")", left, {kPress, kReleaseOutside}, {true, false}},
        {R"(monostable="1" istrigonmousedown="0")", left, {kPress, kRelease}, {false, false}},
        {R"(right-click-only="1")", left, {kPress, kRelease}, {false, false}},
        {R"(right-click-only="1")", right, {kPress, kRelease}, {false, true}},
        {R"(right-click-only="1")", ctrlLeft, {kPress, kRelease}, {false, true}},
        {R"(left-click-only="1")", right, {kPress, kRelease}, {false, false}},
        {R"(left-click-only="1")", ctrlLeft, {kPress, kRelease}, {false, false}},
        {R"(left-click-only="1")", left, {kPress, kRelease}, {false, true}},
        {R"(disable="1")", left, {kPress, kRelease}, {false, false}},
        {R"(disable="1" react-to-mouse-when-disabled="1")", left, {kPress, kRelease}, {false, true}},
        {R"(disable="1" monostable="1")", left, {kPress}, {false}},
    };
    std::string xml;
    // Each case gets a button of its own, titled by its index, so no state carries over from one
    // case to the next. They may lie on top of each other because the events are sent to them
    // directly.
    for (size_t i = 0; i < std::size(cases); ++i)
        xml += "<button title=\"b" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" " +
               cases[i].attributes + "/>";
    ASSERT_EQ(Build(xml), "");
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        auto* button = Find<Button>("b" + std::to_string(i));
        ASSERT_NE(button, nullptr);
        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            // A release outside uses x = 200, well beyond the width of 40.
            if (c.steps[s] == kPress)
                button->mouseDown(EventAt(*button, 5, 5, c.mods));
            else
                button->mouseUp(EventAt(*button, c.steps[s] == kRelease ? 5.0f : 200.0f, 5, c.mods));
            EXPECT_EQ(button->GetToggleState(), c.states[s]) << "case " << i << " step " << s;
        }
    }
}

// While the debug window listens, Option selects a toggle without switching
// it; while it is the selection, Shift moves it without switching it.
TEST_F(ButtonTest, TheDebugWindowsModifiersDoNotSwitchAToggle)
{
    using Mods = juce::ModifierKeys;
    const Mods alt(Mods::leftButtonModifier | Mods::altModifier);
    const Mods shift(Mods::leftButtonModifier | Mods::shiftModifier);
    ASSERT_EQ(Build(R"(<button title="b" x="0" y="0" w="40" h="20"/>)"), "");
    auto* button = Find<Button>("b");
    ASSERT_NE(button, nullptr);
    // Performs a complete click and returns the state after it, so every expectation below depends
    // on the clicks before it.
    const auto click = [&](Mods mods)
    {
        button->mouseDown(EventAt(*button, 5, 5, mods));
        button->mouseUp(EventAt(*button, 5, 5, mods));
        return button->GetToggleState();
    };
    DeclarativeUI::SetDebugFlag(*button, true);
    // The state runs: Option leaves it off, Shift switches it on while the button is not selected,
    // Shift leaves it on once it is selected, and a plain click switches it off.
    EXPECT_FALSE(click(alt));
    EXPECT_TRUE(click(shift));
    DeclarativeUI::SetDebugSelected(*button, true);
    EXPECT_TRUE(click(shift));
    EXPECT_FALSE(click(Mods::leftButtonModifier));
    DeclarativeUI::SetDebugFlag(*button, false);
    DeclarativeUI::SetDebugSelected(*button, false);
    // With both flags cleared, Option is an ordinary modifier again and the click switches the
    // button on.
    EXPECT_TRUE(click(alt));
}

TEST_F(ButtonTest, HitTestReadsTheStateImageAlphaOrTheFill)
{
    // Left half alpha 63, right half alpha 64; the on image is opaque.
    WritePicture("half.png", 20, 10,
                 [](juce::Image& image)
                 {
                     image.clear({0, 0, 10, 10}, juce::Colour(0x3F000000u));
                     image.clear({10, 0, 10, 10}, juce::Colour(0x40000000u));
                 });
    WritePicture("full.png", 20, 10,
                 [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); });
    ASSERT_EQ(Build(R"(<button title="img" x="0" y="0" w="40" h="20" img-off="half.png" img-on="full.png"/>
                       <button title="bare" x="0" y="0" w="40" h="20"/>
                       <button title="filled" x="0" y="0" w="40" h="20" bg-color="01000000"/>
                       <button title="all" x="0" y="0" w="40" h="20" alpha-hit-test="0"/>)"),
              "");
    Button& image = *Find<Button>("img");
    // The picture is half the button's size, so x 19 reads picture column 9 with alpha 63 and x 20
    // reads column 10 with alpha 64. The limit for a hit lies between the two.
    EXPECT_FALSE(image.hitTest(19, 10));
    EXPECT_TRUE(image.hitTest(20, 10));
    image.SetToggleState(true);
    // The same point now hits, because the test reads the picture of the current state.
    EXPECT_TRUE(image.hitTest(19, 10));
    // Without a picture the fill decides: none gives no hit, while even an alpha of 1 is enough.
    // Turning the alpha test off makes the empty button hit as well.
    EXPECT_FALSE(Find<Button>("bare")->hitTest(5, 5));
    EXPECT_TRUE(Find<Button>("filled")->hitTest(5, 5));
    EXPECT_TRUE(Find<Button>("all")->hitTest(5, 5));
}

TEST_F(ButtonTest, StateSlots)
{
    ASSERT_EQ(Build(R"(<button title="b" x="0" y="0" w="40" h="20"/>)"), "");
    Button& button = *Find<Button>("b");
    const auto middle = ButtonSlot<void(double)>(button, "ChangeToggleStateBasedOnMiddle");
    const auto reversed = ButtonSlot<void(int)>(button, "ChangeToggleStateReversed");
    const auto inverse = ButtonSlot<void()>(button, "InverseToggleState");
    const auto hover = ButtonSlot<void(int)>(button, "DisplayHoverImage");

    // The middle itself does not switch on; only a value above 0.5 does.
    middle(0.5);
    EXPECT_FALSE(button.GetToggleState());
    middle(0.5001);
    EXPECT_TRUE(button.GetToggleState());
    // Switches off first, so that the state seen afterwards is the work of the NaN, which counts
    // as above the middle.
    middle(0.0);
    middle(std::nan(""));
    EXPECT_TRUE(button.GetToggleState());
    // Zero means on for this slot and the 3 means off, the reverse of a plain state.
    reversed(3);
    EXPECT_FALSE(button.GetToggleState());
    reversed(0);
    EXPECT_TRUE(button.GetToggleState());
    inverse();
    EXPECT_FALSE(button.GetToggleState());

    hover(1);
    EXPECT_TRUE(button.IsHovered());
    // A negative value ends the hover just as it began, without a mouse.
    hover(-1);
    EXPECT_FALSE(button.IsHovered());
}

TEST_F(ButtonTest, ColourSlotsManageTheStateColours)
{
    ASSERT_EQ(
        Build(
            R"(<button title="b" x="0" y="0" w="40" h="20" text-color="FF102030" hover-color="FF00FF00"/>)"),
        "");
    Button& button = *Find<Button>("b");
    // Set while the button is off, the active colour is stored for later and the visible label
    // keeps its own.
    ButtonSlot<void(const std::string&)>(button, "SetTextColorActive")("44FFFFFF");
    EXPECT_EQ(button.GetStateTextColour(true), juce::Colour(0x44FFFFFFu));
    EXPECT_EQ(button.GetTextColour(), juce::Colour(0xFF102030u));
    button.SetToggleState(true);
    EXPECT_EQ(button.GetTextColour(), juce::Colour(0x44FFFFFFu));

    // The hover fill goes, and with it the repaint on mouse activity.
    const auto hoverFill = ButtonSlot<void(const std::string&)>(button, "SetBackgroundColorHover");
    hoverFill("FF334455");
    EXPECT_EQ(button.GetHoverDrawable().GetBackground().GetColour(), juce::Colour(0xFF334455u));
    EXPECT_TRUE(button.RepaintsOnMouseActivity());
    // Text that cannot be read as a colour removes the hover fill instead of keeping the previous
    // one. With no hover colour left to show, mouse activity no longer calls for a repaint.
    hoverFill("not a colour");
    EXPECT_FALSE(button.GetHoverDrawable().GetBackground().GetOwnColour().has_value());
    EXPECT_FALSE(button.RepaintsOnMouseActivity());

    // The button is still on here, so the active border colour shows at once.
    ButtonSlot<void(const std::string&)>(button, "SetBorderColorActive")("FFAA0000");
    EXPECT_EQ(button.GetBorder().GetColour(), juce::Colour(0xFFAA0000u));
    button.SetToggleState(false);
    EXPECT_EQ(button.GetTextColour(), juce::Colour(0xFF102030u));
}

TEST_F(ButtonTest, ColourSlotsWaitForTheirStateAndSpareADisabledHover)
{
    ASSERT_EQ(Build(R"(<button title="b" x="0" y="0" w="40" h="20" text="Go" text-color="FF102030"
                               bg-color="FF111111"/>)"),
              "");
    Button& button = *Find<Button>("b");
    const auto slot = [&button](const char* name, const char* colour)
    { ButtonSlot<void(const std::string&)>(button, name)(colour); };

    // A state colour shows only while the button is in that state.
    slot("SetBackgroundColorActive", "FF00AA00");
    EXPECT_EQ(button.GetBackground().GetColour(), juce::Colour(0xFF111111u));
    button.SetToggleState(true);
    EXPECT_EQ(button.GetBackground().GetColour(), juce::Colour(0xFF00AA00u));
    // Now the other way round: the off colour is set while the button is on and must wait until it
    // is switched off.
    slot("SetBackgroundColorInactive", "FFAA0000");
    EXPECT_EQ(button.GetBackground().GetColour(), juce::Colour(0xFF00AA00u));
    button.SetToggleState(false);
    EXPECT_EQ(button.GetBackground().GetColour(), juce::Colour(0xFFAA0000u));

    // Disabled and off: the label takes the off colour, the hover label stays.
    slot("SetTextColorHover", "FF00FF00");
    // Read after the hover colour was set and before disabling, so the comparison below shows what
    // the next slot call does to the hover label.
    const juce::Colour hoverBefore = button.GetHoverDrawable().GetTextColour();
    button.setEnabled(false);
    slot("SetTextColorActive", "FF0000FF");
    EXPECT_EQ(button.GetTextColour(), juce::Colour(0xFF102030u));
    EXPECT_EQ(button.GetHoverDrawable().GetTextColour(), hoverBefore);
    button.setEnabled(true);
    slot("SetTextColorInactive", "FF405060");
    // Enabled and off, the button shows the new off colour at once, while the hover label has the
    // hover colour and not this one.
    EXPECT_EQ(button.GetTextColour(), juce::Colour(0xFF405060u));
    EXPECT_EQ(button.GetHoverDrawable().GetTextColour(), juce::Colour(0xFF00FF00u));

    // The hover fill shows while hovered; unreadable or unset colours remove it.
    slot("SetBackgroundColorHover", "ff202020");
    EXPECT_TRUE(button.RepaintsOnMouseActivity());
    // Simulated hover lets the snapshot show the hover fill without a pointer over the button.
    button.SetSimulatedHover(true);
    const juce::Image hovered = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(hovered.getPixelAt(2, 2).getARGB(), 0xFF202020u);
    button.SetSimulatedHover(false);
    for (const char* removed : {"zz", "00ffffff"})
    {
        // The fill is set again in each round, so that the second call has something to remove.
        slot("SetBackgroundColorHover", "ff202020");
        slot("SetBackgroundColorHover", removed);
        EXPECT_FALSE(button.GetHoverDrawable().GetBackground().GetOwnColour().has_value()) << removed;
        EXPECT_FALSE(button.RepaintsOnMouseActivity()) << removed;
    }
}

TEST_F(ButtonTest, ActiveTextsSwapTheLabelOrTheGlyph)
{
    ASSERT_EQ(Build(R"(<button title="label" x="0" y="0" w="60" h="20" text="Off" text-active="On"/>
                       <icon-button title="icon" x="0" y="30" w="60" h="20" icon-text="a" text-active="b"/>
                       <icon-button title="empty" x="0" y="60" w="60" h="20" text-active="b"/>)"),
              "");
    Button& label = *Find<Button>("label");
    label.SetToggleState(true);
    EXPECT_EQ(label.GetText(), "On");
    label.SetToggleState(false);
    EXPECT_EQ(label.GetText(), "Off");
    // A new inactive text is shown at once while off.
    ButtonSlot<void(const std::string&)>(label, "SetTextInactive")("Idle");
    EXPECT_EQ(label.GetText(), "Idle");

    Button& icon = *Find<Button>("icon");
    icon.SetToggleState(true);
    // On a button with a glyph and no label the active text replaces the glyph, and the label must
    // stay empty.
    EXPECT_EQ(icon.GetIconText(), "b");
    EXPECT_EQ(icon.GetText(), "");
    icon.SetToggleState(false);
    EXPECT_EQ(icon.GetIconText(), "a");

    // The saved glyph was empty: switching off leaves no icon.
    Button& empty = *Find<Button>("empty");
    // This button starts without a glyph, so the active text has to turn the icon on first.
    empty.SetToggleState(true);
    EXPECT_TRUE(empty.IsIconEnabled());
    empty.SetToggleState(false);
    EXPECT_FALSE(empty.IsIconEnabled());
}

TEST_F(ButtonTest, EffectStatesFollowTheStateAndShownEffectsRenderAnew)
{
    // fx1 is hidden while off and shown while on; fx2 names no states and serves as the control
    // that switching must leave alone.
    ASSERT_EQ(Build(R"(<button title="b" x="10" y="10" w="40" h="20" fx1="drop-shadow" fx1-on="0"
                               fx1-on-state-on="1" fx2="drop-shadow"/>)"),
              "");
    Button& button = *Find<Button>("b");
    ASSERT_EQ(button.GetComponentFX().size(), 2u);
    IComponentFX& first = *button.GetComponentFX()[0];
    // fx2 keeps its default pair: shown in both states.
    button.SetToggleState(true);
    EXPECT_TRUE(first.IsActive());
    button.SetToggleState(false);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(button.GetComponentFX()[1]->IsActive());
}

TEST_F(ButtonTest, EnablementSwitchesTheForegroundUnlessStateImagesAreStored)
{
    // The two file names are the value of img-path followed by the state. No hover pictures are
    // written, which no-hover-img allows for.
    for (const char* name : {"plainOn.png", "plainOff.png"})
        WritePicture(name, 20, 10,
                     [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); });
    ASSERT_EQ(Build(R"(<button title="bare" x="0" y="0" w="40" h="20" disable-color="80FFFFFF"/>
                       <button title="img" x="0" y="0" w="40" h="20" img-path="plain" no-hover-img="1"
                               disable-color="80FFFFFF"/>)"),
              "");
    Button& bare = *Find<Button>("bare");
    bare.setEnabled(false);
    // Without state images the disable colour becomes the foreground, and enabling brings back the
    // transparent one from before.
    EXPECT_EQ(bare.GetForeground().GetColour(), juce::Colour(0x80FFFFFFu));
    bare.setEnabled(true);
    EXPECT_EQ(bare.GetForeground().GetColour(), juce::Colour(0x00000000u));

    Button& image = *Find<Button>("img");
    image.setEnabled(false);
    // With state images the foreground stays transparent, since painting already lays the disable
    // colour over the picture and would otherwise show it twice.
    EXPECT_EQ(image.GetForeground().GetColour(), juce::Colour(0x00000000u));
}

// Assistive software sees a button and presses it as the Return key would.
TEST_F(ButtonTest, AccessibilityPressActsAsReturnOnADesktopWindow)
{
    ASSERT_EQ(Build(R"(<button title="b" x="0" y="0" w="40" h="20"/>)"), "");
    auto* button = Find<Button>("b");
    ASSERT_NE(button, nullptr);
    // Installed before the window is created, so that X11 errors raised by it meet this handler.
    WrapperLib::InstallX11ErrorHandler();
    // JUCE hands out accessibility handlers only to components that belong to a native window, so
    // the root must be on the desktop before one is requested.
    root.addToDesktop(0);
    root.setVisible(true);

    juce::AccessibilityHandler* handler = button->getAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ(root.getAccessibilityHandler()->getRole(), juce::AccessibilityRole::unspecified);
    // invoke returns false when no such action is registered, so this also proves that the press
    // action exists. The second press shows that it toggles and does not merely switch on.
    ASSERT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_TRUE(button->GetToggleState());
    ASSERT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_FALSE(button->GetToggleState());
    root.removeFromDesktop();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
