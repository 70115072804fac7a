/*
 * Builds a set of screens from XML on a simulated controller and checks what they send, store and
 * log. Most steps that touch screens or hardware run inside Run, and Messages is emptied
 * beforehand so that a count covers just the step under test. Slots are fetched by name and called
 * like the program's own, and timers are fired by calling timerCallback instead of waiting. A
 * small parameter screen with public state stands in for the abstract one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3Screen2L.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreenKinds.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::SlotOf;

// Two controls choosing among two parameters (and none).
class TwoControls : public DRV3ParamControlScreen
{
public:
    using DRV3ParamControlScreen::DRV3ParamControlScreen;
    // The state sits in public fields, so a test can select a control directly, without the range
    // checks and the refresh of SetActiveControl.
    int32_t GetActiveControl() const override { return static_cast<int32_t>(active); }
    size_t GetControlCount() const override { return 2; }
    void SelectControl(size_t control) override { active = control; }
    int32_t GetActiveParam(size_t control) const override { return params[control]; }
    // Two parameters plus the no-parameter value, so 0 to 2 are valid.
    size_t GetParamCount() const override { return 3; }
    void SelectParam(size_t control, size_t param) override { params[control] = static_cast<int32_t>(param); }
    bool HasNoActiveParam(size_t control) const override { return params[control] == 0; }
    std::string GetControlValueText(size_t control) const override { return texts[control]; }
    void SetControlValueText(size_t control, const std::string& value) override { texts[control] = value; }
    std::string_view GetParamName(size_t, int32_t param) const override
    {
        // Every value other than 1 gives the second name, 0 included.
        return param == 1 ? "Cutoff" : "Reso";
    }
    void UpdateScreenContent(bool display) override
    {
        // Counting the calls lets a test prove that a rejected slot call returned before
        // refreshing.
        ++updates;
        if (display)
            Display(false);
    }

    size_t active = 0;
    std::array<int32_t, 2> params{0, 0};
    std::array<std::string, 2> texts;
    int updates = 0;
};

class ScreensRig : public testing::Drv3Rig
{
public:
    ScreensRig()
    {
        Run(
            [&]
            {
                SysexScreenKinds& kinds = Hw().GetSysexScreenKinds();
                // The kind has to be registered before BuildScreens meets a two_controls element.
                kinds.RegisterComponent(
                    "two_controls",
                    [this](const XmlNode& element, const std::string& name, SysexShared& shared)
                    {
                        auto screen = std::make_unique<TwoControls>(name, Hw());
                        // The attributes are read here so that the declared colours are in place
                        // when OnBuildComplete copies them into the default lines.
                        screen->ReadTwoLineAttributes(element, shared);
                        return screen;
                    });
            });
        // The screens cover the branches of DisplayImpl: no icon, right only, left only with an
        // unknown right name, and both. The line breaks are written as character references
        // because XML turns a literal newline in an attribute into a space. The second line of
        // "Plain" starts with a break, so its first line is empty.
        EXPECT_TRUE(BuildScreens(R"(<drv3_browser title="Browser">
  <drv3_screen2l title="Plain" text-l1="abc&#10;def" text-l2="&#10;gone" color-l2="#FF0000FF"/>
  <drv3_screen2l title="Right" text-l1="R" icon-right="edit"/>
  <drv3_screen2l title="Left" text-l1="L" icon-left="settings" icon-right="bogus"/>
  <drv3_screen2l title="Both" text-l1="B" icon-left="delete" icon-right="edit"/>
  <drv3_browse_presets title="Browse"/>
  <drv3_browse_presets title="Swap" is-hotswap-slot="1" text-l2="Part 2"/>
  <two_controls title="Controls" text-l1="Edit" color-l1="#FF2AFF86"/>
</drv3_browser>)"));
    }

    std::string Drawn(DRV3Screen2L& screen)
    {
        // Messages left from earlier steps are dropped, or they would be counted with this draw.
        Messages();
        // Calling DisplayImpl directly bypasses Display and its refresh window, so the message is
        // there at once.
        Run([&] { screen.DisplayImpl(); });
        const std::vector<std::string> sent = Messages();
        // Zero or several messages give a text that matches no expected message, so the comparison
        // in the caller fails.
        return sent.size() == 1 ? sent[0] : std::string("not one message");
    }
    void ShowPreset(const std::string& name, int32_t instrument, int32_t part1, int32_t part2,
                    const std::string& type, const std::string& subtype, bool loaded)
    {
        JuceBrenvikLib::PresetData preset;
        preset.id.name = name;
        preset.id.instrumentId = instrument;
        // The part instruments matter for instrument 60, which gets mode 1; the others are shown
        // as single sounds.
        preset.id.mode = instrument == 60 ? 1 : 0;
        preset.id.instrumentPart1 = part1;
        preset.id.instrumentPart2 = part2;
        preset.id.type = type;
        preset.id.subtype = subtype;
        Run([&] { Hw().DisplayPreset(preset, {.loaded = loaded}); });
        // Whatever the change of preset made the screens send is discarded, so later counts start
        // from nothing.
        Messages();
    }
};

TEST(DRV3Screen2L, TheIconsChooseTheMessageAndLinesKeepTheirFirstLine)
{
    ScreensRig rig;
    const DRV3Line noLine{"", 0, false};
    auto& plain = rig.Find<DRV3Screen2L>("Plain");
    EXPECT_EQ(plain.line1.text, "abc");
    EXPECT_EQ(plain.line2.text, "");
    // The second line has no text but still carries its declared colour.
    EXPECT_EQ(rig.Drawn(plain), DRV3::TwoLineMsg({"abc", 0, false}, {"", 0xFF0000FFu, true}));
    EXPECT_EQ(rig.Drawn(rig.Find<DRV3Screen2L>("Right")), DRV3::TwoLineMsg({"R", 0, false}, noLine))
        << "a right icon alone is not shown";
    const std::string left = rig.Drawn(rig.Find<DRV3Screen2L>("Left"));
    EXPECT_EQ(left, DRV3::IconScreenMsg({"L", 0, false}, noLine, 66));
    // The length is given explicitly because the last byte is zero, which would otherwise end the
    // string early. The middle byte 0x42 is icon 66.
    EXPECT_EQ(left.substr(left.size() - 3), std::string("\x06\x42\x00", 3));
    auto& both = rig.Find<DRV3Screen2L>("Both");
    both.selectedIcon = 2;
    EXPECT_EQ(rig.Drawn(both), DRV3::TwoIconScreenMsg({"B", 0, false}, noLine, 70, 77, 2));
    plain.valueScreen = true;
    // "Plain" has no left icon, so valueScreen takes effect; only the leading byte is compared.
    EXPECT_EQ(rig.Drawn(plain)[0], DRV3::kValueScreenMsg);

    Brenvik::testing::LogCapture log({"controllers"}, kLogError);
    rig.Run(
        [&]
        {
            // The refresh window of earlier draws ends first.
            plain.timerCallback(SysexComponent::kRefreshTimer);
            rig.Messages();
            const auto setLine = SlotOf<void(const std::string&, int)>(plain, "SetLineText");
            // 256 is taken as a byte and becomes 0, so this writes the first line, cut at the
            // break.
            setLine("one\ntwo", 256);
            setLine("second", 1);
            // Index 2 changes neither line, but it is logged and still asks for a redraw.
            setLine("never", 2);
            plain.timerCallback(SysexComponent::kRefreshTimer);
        });
    EXPECT_EQ(plain.line1.text, "one");
    EXPECT_EQ(plain.line2.text, "second");
    EXPECT_EQ(log.Matching("Cannot change line text at index=2 on DRV3Screen2L Plain").size(), 1U);
    // Three redraws were requested. The first goes out at once, and the later two are merged into
    // one message when the refresh timer fires.
    EXPECT_EQ(rig.Messages().size(), 2U) << "at once, then once the refresh window ends";
}

TEST(DRV3Screen2L, TheBrowseScreenShowsThePresetItsIconsAndTheSplitHint)
{
    ScreensRig rig;
    auto& browse = rig.Find<DRV3BrowsePresetsScreen>("Browse");
    auto& swap = rig.Find<DRV3BrowsePresetsScreen>("Swap");
    EXPECT_TRUE(swap.hotswapSlot);
    EXPECT_FALSE(browse.hotswapSlot);

    // left and right are the icons expected on "Browse", swapRight the right one on "Swap", where
    // an empty right icon repeats the left.
    struct Case
    {
        int32_t instrument, part1, part2;
        std::string type, subtype;
        std::optional<uint16_t> left, right, swapRight;
        std::string line2;
    };
    // Instrument 3 has a single icon, so "Swap" shows 39 twice. Instrument 60 uses its parts 1 and
    // 96, giving 18 and 87, so nothing needs filling in. Instrument 0 has no icon, and there is
    // nothing to repeat.
    const std::vector<Case> cases{
        {3, 0, 0, "Pad", "Warm", 39, std::nullopt, 39, "Warm"},
        {2, 0, 0, "Keys", "", 42, std::nullopt, 42, "Keys"},
        {60, 1, 96, "", "", 18, 87, 87, ""},
        {0, 0, 0, "Bass", "", std::nullopt, std::nullopt, std::nullopt, "Bass"},
    };
    for (const Case& test : cases)
    {
        rig.ShowPreset("Warm Pad", test.instrument, test.part1, test.part2, test.type, test.subtype, true);
        rig.Run(
            [&]
            {
                browse.UpdateScreenContent(false);
                swap.UpdateScreenContent(false);
            });
        EXPECT_EQ(browse.leftIcon, test.left) << test.instrument;
        EXPECT_EQ(browse.rightIcon, test.right) << test.instrument;
        EXPECT_EQ(swap.rightIcon, test.swapRight) << test.instrument;
        EXPECT_EQ(browse.line2.text, test.line2) << test.instrument;
        // The slot's second line comes from the XML and must survive each change of preset.
        EXPECT_EQ(swap.line2.text, "Part 2");
    }

    // Unsaved edits of the loaded preset are marked; a browsed one is not.
    rig.Run([&] { rig.Hw().OnPresetModified(); });
    EXPECT_EQ(browse.line1.text, "Warm Pad*") << "the edit reaches the screens";
    // The name is rebuilt from the preset on each signal, so a second one must not add another
    // asterisk.
    rig.Run([&] { rig.Hw().GetControllerBrowser()->presetModified(); });
    EXPECT_EQ(browse.line1.text, "Warm Pad*");
    // The loaded preset is still modified here, but the one shown is only browsed, so the asterisk
    // has to go.
    rig.ShowPreset("Other", 3, 0, 0, "", "", false);
    rig.Run(
        [&]
        {
            // Ending the refresh windows first lets the next redraws go out at once; what these
            // callbacks send is then dropped. The two expected messages come from "Browse" and
            // "Swap".
            for (const auto& [name, component] : rig.Hw().GetSysexScreenTree().Shared()->components)
                component->timerCallback(SysexComponent::kRefreshTimer);
            rig.Messages();
            rig.Hw().GetControllerBrowser()->presetChanged();
            EXPECT_EQ(rig.Messages().size(), 2U) << "every browse screen redraws";
        });
    EXPECT_EQ(browse.line1.text, "Other");

    // The hint shows at once and goes 250 ms after the release.
    rig.Run(
        [&]
        {
            const auto split = SlotOf<void(int)>(browse, "DisplaySplitShortcut");
            split(1);
            EXPECT_EQ(browse.line2.text, "PRESS A KEY TO SET SPLIT POINT");
            split(0);
            EXPECT_TRUE(browse.isTimerRunning(DRV3Screen2L::kSplitHintTimer));
            // The release alone does not recompute the line; the old text stays until the timer
            // fires.
            EXPECT_EQ(browse.line2.text, "PRESS A KEY TO SET SPLIT POINT");
            split(1);
            EXPECT_FALSE(browse.isTimerRunning(DRV3Screen2L::kSplitHintTimer)) << "a new press cancels";
            split(0);
            browse.timerCallback(DRV3Screen2L::kSplitHintTimer);
            EXPECT_FALSE(browse.isTimerRunning(DRV3Screen2L::kSplitHintTimer));
            // "Other" has neither type nor subtype, so the line is empty once the hint goes.
            EXPECT_EQ(browse.line2.text, "");
            split(0);
            EXPECT_FALSE(browse.isTimerRunning(DRV3Screen2L::kSplitHintTimer)) << "not held: at once";

            const auto select = SlotOf<void(int)>(browse, "SetSelectedIcon");
            select(2);
            EXPECT_EQ(browse.selectedIcon, 2);
            // An out-of-range icon resets the selection to 0 rather than leaving it at 2.
            select(3);
            EXPECT_EQ(browse.selectedIcon, 0);
        });
}

TEST(DRV3Screen2L, WhileAPartIsBrowsedTheIconsPairTheBrowsedPresetWithTheLoadedPart)
{
    ScreensRig rig;
    auto& browse = rig.Find<DRV3BrowsePresetsScreen>("Browse");
    // This reference changes the current preset itself: a two-part sound with instruments 3 and
    // 96, whose icons are 39 and 87. The browsed preset has instrument 2, whose icon is 42.
    JuceBrenvikLib::PresetDataId& loaded = rig.controller.mPresetManager->GetCurrentPreset().id;
    loaded.instrumentId = 60;
    loaded.instrumentPart1 = 3;
    loaded.instrumentPart2 = 96;
    rig.ShowPreset("Browsed", 2, 0, 0, "", "", /*loaded=*/false);
    struct Case
    {
        int32_t mode;
        std::optional<uint16_t> left, right;
    };
    // Mode 0 shows the browsed preset alone. Mode 1 puts it in place of the first part, giving 42
    // and 87, and mode 2 in place of the second, giving 39 and 42.
    for (const Case& test : {Case{0, 42, std::nullopt}, Case{1, 42, 87}, Case{2, 39, 42}})
    {
        rig.Run(
            [&]
            {
                rig.BrowseForPart(test.mode);
                browse.UpdateScreenContent(false);
            });
        EXPECT_EQ(browse.leftIcon, test.left) << test.mode;
        EXPECT_EQ(browse.rightIcon, test.right) << test.mode;
    }
}

TEST(DRV3Screen2L, TheEncoderStepsPresetsAndItsReleaseConfirms)
{
    ScreensRig rig;
    // The part's slot first: the other screen leaves its delayed load running.
    for (const std::string title : {"Swap", "Browse"})
    {
        SCOPED_TRACE(title);
        auto& screen = rig.Find<DRV3BrowsePresetsScreen>(title);
        rig.ShowPreset("Warm Pad", 51, 0, 0, "Pad", "", true);
        rig.Run(
            [&]
            {
                OutputHWManager& hw = rig.Hw();
                ControllerEvent event;
                event.kind = ControllerEvent::kEncoderTurn;
                event.number = -2;
                EXPECT_TRUE(screen.HandleEvent(event));
                // The browser's highlighted entry (none here) replaces the
                // loaded preset on the display, without a delayed load.
                EXPECT_EQ(hw.GetDisplayedPreset().id.name, "");
                EXPECT_FALSE(hw.IsTimerRunning(OutputHWManager::kLoadBrowsedTimer));

                // The flag is set by hand because validating clears it, which makes an immediate
                // load visible.
                rig.presetBrowser->Hardware().validateHeld = true;
                event.kind = ControllerEvent::kEncoderClick;
                event.pressed = true;
                EXPECT_TRUE(screen.HandleEvent(event));
                EXPECT_TRUE(rig.presetBrowser->Hardware().validateHeld) << "the push does nothing";
                event.pressed = false;
                EXPECT_TRUE(screen.HandleEvent(event));
                if (screen.hotswapSlot)
                {
                    EXPECT_FALSE(rig.presetBrowser->Hardware().validateHeld)
                        << "the release validates at once";
                    EXPECT_FALSE(hw.IsTimerRunning(OutputHWManager::kLoadBrowsedTimer));
                }
                else
                {
                    // The flag is untouched and the timer runs, so this release has only scheduled
                    // the load.
                    EXPECT_TRUE(rig.presetBrowser->Hardware().validateHeld);
                    EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kLoadBrowsedTimer))
                        << "the release loads once the cursor rests";
                }
                event.kind = ControllerEvent::kBackButton;
                // Browsing screens leave the back key unhandled, whether pressed or released.
                EXPECT_FALSE(screen.HandleEvent(event));
            });
    }
}

TEST(DRV3Screen2L, ParameterScreensSelectControlsAndParametersWithinRange)
{
    ScreensRig rig;
    auto& screen = rig.Find<TwoControls>("Controls");
    EXPECT_EQ(screen.defaultLine1.colour, 0xFF2AFF86u);
    EXPECT_TRUE(screen.defaultLine1.hasColour);
    EXPECT_FALSE(screen.defaultLine2.hasColour);
    Brenvik::testing::LogCapture log({"controllers"}, kLogError);
    rig.Run(
        [&]
        {
            const auto control = SlotOf<void(int)>(screen, "SetActiveControl");
            const auto param = SlotOf<void(int, int)>(screen, "SetControlActiveParam");
            const auto value = SlotOf<void(const std::string&, int, int)>(screen, "SetParamValue");
            control(1);
            control(2);
            // Both 2 and -1 are refused, so control 1 stays active and two errors are logged.
            control(-1);
            EXPECT_EQ(screen.active, 1U);
            // 2 is the highest accepted value; the next two calls fail on the parameter and on the
            // control.
            param(1, 2);
            param(1, 3);
            param(2, 1);
            EXPECT_EQ(screen.params, (std::array<int32_t, 2>{0, 2}));
            // One refresh comes from selecting control 1 and one from setting its parameter; the
            // refused calls add none.
            EXPECT_EQ(screen.updates, 2);
            // Control 1 has active parameter 2. Param 0 stands for 1 and is ignored, param 1
            // stands for 2 and is stored, and control 7 is dropped without a log entry.
            value("ignored", 1, 0);
            value("12 st", 1, 1);
            value("far", 7, 1);
            EXPECT_EQ(screen.texts[1], "12 st");
            EXPECT_EQ(screen.texts[0], "");
        });
    EXPECT_EQ(log.Matching("[SYXML] DRV3 Param Control Screen Controls - Trying to update the active control "
                           "with a non existing value ")
                  .size(),
              2U);
    EXPECT_EQ(log.Matching("Trying to set an active parameter that does not exists 3 for control 1").size(),
              1U);
    EXPECT_EQ(log.Matching("Trying to set an active parameter that does not exists 1 for control 2").size(),
              1U);

    rig.Run(
        [&]
        {
            auto& browser = dynamic_cast<DRV3Browser&>(*rig.Hw().GetControllerBrowser());
            // The browser has to leave the browsing state first, or the return to it by the back
            // key could not be seen.
            browser.EnterEditPresetState();
            ControllerEvent event;
            event.kind = ControllerEvent::kEncoderTurn;
            screen.active = 0;
            EXPECT_TRUE(screen.HandleEvent(event)) << "no parameter: the encoder does nothing";
            // Control 1 still has parameter 2 active, so the turn is no longer swallowed and is
            // reported as unhandled.
            screen.active = 1;
            EXPECT_FALSE(screen.HandleEvent(event));
            event.kind = ControllerEvent::kBackButton;
            event.pressed = true;
            // With backReturns off, the key is left unhandled and the browser keeps its state of
            // 5; switched on, the same event brings it to 0.
            screen.backReturns = false;
            EXPECT_FALSE(screen.HandleEvent(event));
            EXPECT_EQ(browser.GetState(), 5);
            screen.backReturns = true;
            EXPECT_TRUE(screen.HandleEvent(event));
            EXPECT_EQ(browser.GetState(), 0);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
