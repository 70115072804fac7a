/*
 * Builds a browser with six screens from XML on a test rig and compares the exact bytes they send.
 * The tests drive the screens inside rig.Run, through their named slots, direct calls or
 * controller events, then read the messages collected since the last look. Reading also empties
 * the list, so each check covers only what came after the previous one. The last test sends a
 * split point through the hardware manager, to show that it finds its popup by itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3SettingsScreens.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::SlotOf;

// The messages contain zero bytes, at which a plain string literal would end when turned into a
// std::string. Building them from numbers keeps every byte.
std::string SettingsBytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int byte : bytes)
        out.push_back(static_cast<char>(byte));
    return out;
}

// Fills only the two fields every case needs; tests that depend on text, flag, amount or pressed
// set them afterwards.
ControllerEvent SettingsEvent(int32_t kind, int32_t number)
{
    ControllerEvent event;
    event.kind = kind;
    event.number = number;
    return event;
}

struct SettingsRig : testing::Drv3Rig
{
    SettingsRig()
    {
        EXPECT_TRUE(BuildScreens(R"(<drv3_browser title="Browser">
  <drv3_keyboard_settings title="Keys"/>
  <drv3_edit_preset title="Edit" color-l2="#FF2AFF86"/>
  <drv3_popup title="Value" event-type="param-value"/>
  <drv3_popup title="Split" event-type="split-point" text-l1="T"/>
  <drv3_popup title="Transp" event-type="transpose-event"/>
  <drv3_popup title="Plain" text-l1="A" text-l2="B" event-type="other"/>
</drv3_browser>)"));
        // Drops whatever was sent while the screens were built, so that the first check starts
        // from an empty list.
        Messages();
    }
    // What the screen sends now, after what waited.
    std::vector<std::string> Sent(SysexComponent& screen)
    {
        // Running the refresh timer by hand sends the waiting display at once, without real time
        // passing.
        Run([&] { screen.timerCallback(SysexComponent::kRefreshTimer); });
        return Messages();
    }
    void ShowTwoPartPreset()
    {
        JuceBrenvikLib::PresetData preset;
        preset.id.name = "Layers";
        // 60 is the instrument id that MidiControllerBrowser also takes for a two-part preset; the
        // parts hold instruments 2 and 3.
        preset.id.instrumentId = 60;
        preset.id.mode = 1;
        preset.id.instrumentPart1 = 2;
        preset.id.instrumentPart2 = 3;
        Run([&] { Hw().DisplayPreset(preset, {.loaded = true}); });
        Messages();
    }
};

TEST(DRV3SettingsScreens, TheKeyboardSettingsShowTheHeadingOrTheActiveParameter)
{
    SettingsRig rig;
    auto& keys = rig.Find<DRV3KeyboardSettingsScreen>("Keys");
    rig.Run([&] { keys.UpdateScreenContent(true); });
    // No preset with two parts is loaded yet, hence "EDITING PRESET". The icon byte 0x42 is 66,
    // the settings icon.
    EXPECT_EQ(rig.Sent(keys), std::vector<std::string>{SettingsBytes({16, 0}) + "KEYBOARD SETTINGS" +
                                                       SettingsBytes({0, 1, 0, 0, 3}) + "EDITING PRESET" +
                                                       SettingsBytes({0, 4, 0, 0, 6, 0x42, 0})});

    rig.ShowTwoPartPreset();
    // Controls count from 0 and the shown parts from 1, so control 1 reads part 2. The two-part
    // preset has to be shown first, or the line would stay "EDITING PRESET".
    rig.Run([&] { SlotOf<void(int)>(keys, "SetActiveControl")(1); });
    EXPECT_EQ(keys.line2.text, "EDITING PART 2");
    rig.Run(
        [&]
        {
            SlotOf<void(int)>(keys, "DisplaySplitShortcut")(1);
            EXPECT_EQ(keys.line2.text, "PRESS A KEY TO SET SPLIT POINT");
            SlotOf<void(int)>(keys, "DisplaySplitShortcut")(0);
            // The return to the part text is checked after the hint's timer has been run by hand
            // as well.
            keys.timerCallback(DRV3Screen2L::kSplitHintTimer);
            EXPECT_EQ(keys.line2.text, "EDITING PART 2");
        });
    // Empties the list, so the checks below do not see messages from the steps above.
    rig.Sent(keys);

    rig.Run(
        [&]
        {
            SlotOf<void(int)>(keys, "SetActiveControl")(0);
            SlotOf<void(int, int)>(keys, "SetControlActiveParam")(0, 3);
            // The last argument counts parameters from 0, while the active number keeps 0 for the
            // heading: 2 here belongs to active parameter 3, TRANSPOSE.
            SlotOf<void(const std::string&, int, int)>(keys, "SetParamValue")("+2", 0, 2);
        });
    // Only the last message matters; the steps before it may have sent some of their own.
    EXPECT_EQ(rig.Sent(keys).back(), SettingsBytes({14, 0}) + "+2" + SettingsBytes({0, 1, 0, 0, 3}) +
                                         "TRANSPOSE" + SettingsBytes({0, 4, 0, 0}));
    // The capture has to exist before the refused parameter number 5 is tried, since that call
    // logs the error counted below.
    Brenvik::testing::LogCapture log({"controllers"}, kLogError);
    rig.Run(
        [&]
        {
            // Another parameter's text, the same text again and a parameter
            // out of range change nothing.
            SlotOf<void(const std::string&, int, int)>(keys, "SetParamValue")("-5", 0, 0);
            SlotOf<void(const std::string&, int, int)>(keys, "SetParamValue")("+2", 0, 2);
            SlotOf<void(int, int)>(keys, "SetControlActiveParam")(0, 5);
            EXPECT_EQ(keys.GetActiveParam(0), 3);
            EXPECT_EQ(keys.GetControlValueText(0), "+2");
            // Control 2 does not exist on this screen, so the answer is the out-of-range number 5.
            EXPECT_EQ(keys.GetActiveParam(2), 5);
            // The back key goes on to the next component.
            ControllerEvent back = SettingsEvent(ControllerEvent::kBackButton, 0);
            back.pressed = true;
            EXPECT_FALSE(keys.HandleEvent(back));
        });
    EXPECT_EQ(log.Matching("Trying to set an active parameter that does not exists 5").size(), 1U);
    EXPECT_TRUE(rig.Sent(keys).empty());
}

TEST(DRV3SettingsScreens, TheEditPresetScreenEditsPartsAndMasterAndTheBackKeyLeavesIt)
{
    SettingsRig rig;
    auto& edit = rig.Find<DRV3EditPresetScreen>("Edit");
    rig.Run([&] { edit.UpdateScreenContent(true); });
    EXPECT_EQ(rig.Sent(edit), std::vector<std::string>{SettingsBytes({16, 0}) + "EDIT PRESET" +
                                                       SettingsBytes({0, 1, 0, 0, 3}) + "EDITING PART 1" +
                                                       SettingsBytes({0, 4, 0, 0, 6, 77, 0})});
    rig.Run(
        [&]
        {
            SlotOf<void(int)>(edit, "SetActiveControl")(2);
            EXPECT_EQ(edit.line2.text, "EDITING MASTER");
            SlotOf<void(int, int)>(edit, "SetControlActiveParam")(2, 3);
            SlotOf<void(const std::string&, int, int)>(edit, "SetParamValue")("-3 dB", 2, 2);
        });
    // The parameter name does take the XML colour. Each channel of 2A FF 86 is halved to fit seven
    // bits: 42 becomes 21 (0x15), 255 becomes 127 (0x7F) and 134 becomes 67 (0x43).
    EXPECT_EQ(rig.Sent(edit).back(), SettingsBytes({14, 0}) + "-3 dB" + SettingsBytes({0, 1, 0, 0, 3}) +
                                         "TREBLE" + SettingsBytes({0, 4, 1, 0, 5, 0x15, 0x7F, 0x43, 0}));
    rig.Run(
        [&]
        {
            // The text equals the stored one, so the setter returns before it asks for a display.
            edit.SetControlValueText(2, "-3 dB");
            EXPECT_EQ(edit.GetParamName(0, 2), "VOLUME");
            // A part has names for parameters 1 and 2 only, and control 3 is one past the master.
            EXPECT_EQ(edit.GetParamName(1, 3), "");
            EXPECT_EQ(edit.GetControlValueText(3), "");
            EXPECT_FALSE(edit.HasNoActiveParam(3));
        });
    EXPECT_TRUE(rig.Sent(edit).empty()) << "the same text again sends nothing";

    rig.Run(
        [&]
        {
            auto& browser = dynamic_cast<DRV3Browser&>(*rig.Hw().GetControllerBrowser());
            // The browser must be in the edit state first, so that the back key has a state to
            // leave.
            browser.EnterEditPresetState();
            ControllerEvent back = SettingsEvent(ControllerEvent::kBackButton, 0);
            back.pressed = true;
            EXPECT_TRUE(edit.HandleEvent(back));
            EXPECT_EQ(browser.GetState(), DRV3Browser::BrowsingPresets);
        });
}

TEST(DRV3SettingsScreens, PopupsShowOncePerEventOfTheirType)
{
    SettingsRig rig;
    auto& transpose = rig.Find<DRV3Popup>("Transp");
    auto& split = rig.Find<DRV3Popup>("Split");
    auto& value = rig.Find<DRV3Popup>("Value");
    auto& plain = rig.Find<DRV3Popup>("Plain");
    EXPECT_EQ(plain.eventType, DRV3Popup::NoEvents);
    EXPECT_TRUE(rig.Messages().empty()) << "nothing before a request";

    struct PartCase
    {
        int32_t amount;
        int marker;
    };
    // The markers are 83, 82 and 81 in hexadecimal, for an amount above, at and below zero.
    for (const PartCase& test : std::vector<PartCase>{{1, 0x53}, {0, 0x52}, {-3, 0x51}})
    {
        ControllerEvent event = SettingsEvent(ControllerEvent::kPartValueShown, 2);
        event.text = "+1";
        // A flag other than 0 selects the " - Transp" wording; 0 would give " - Oct".
        event.flag = 1;
        event.amount = test.amount;
        rig.Run([&] { EXPECT_TRUE(transpose.HandleEvent(event)); });
        // This popup has no colour in its XML, so the colour bytes come from the browser's slot
        // colour for part 2.
        EXPECT_EQ(rig.Messages(),
                  std::vector<std::string>{
                      SettingsBytes({27, 0}) + "Part 2 - Transp" + SettingsBytes({0, 1, 0, 0, 3}) + "+1" +
                      SettingsBytes({0, 4, 1, 0, 5, 0x15, 0x7F, 0x43, 0, 6, test.marker, 0})});
    }

    struct SplitCase
    {
        int32_t number;
        std::string line1;
        std::string line2;
    };
    // Adding 256 turns the split on without changing the key. Key 130 is beyond the MIDI range and
    // has no name, so only the prefix and its space remain.
    for (const SplitCase& test :
         std::vector<SplitCase>{{60 | 256, "T C3", "ON"}, {60, "T C3", "OFF"}, {130 | 256, "T ", "ON"}})
    {
        rig.Run(
            [&]
            { EXPECT_TRUE(split.HandleEvent(SettingsEvent(ControllerEvent::kSplitPoint, test.number))); });
        EXPECT_EQ(rig.Messages(), std::vector<std::string>{SettingsBytes({24, 0}) + test.line1 +
                                                           SettingsBytes({0, 1, 0, 0, 3}) + test.line2 +
                                                           SettingsBytes({0, 4, 0, 0})});
    }

    ControllerEvent shown = SettingsEvent(ControllerEvent::kParameterShown, 32);
    shown.name = "Cutoff";
    shown.text = "25%";
    rig.Run(
        [&]
        {
            // An event of another type is refused and sends nothing; the two messages expected
            // below both come from the later events.
            EXPECT_FALSE(value.HandleEvent(SettingsEvent(ControllerEvent::kSplitPoint, 60)));
            // Until a colour is set, the popup has the one of slot 0, taken at construction.
            EXPECT_EQ(value.paramValueColour, BlueColour);
            SlotOf<void(const std::string&)>(value, "SetParamValueColor")("ff2aff86");
            EXPECT_EQ(value.paramValueColour, 0xFF2AFF86u);
            EXPECT_TRUE(value.HandleEvent(shown));
            // Only pressed changes between the two events, which moves the first byte from 28 to
            // 29 and leaves the fields alike.
            shown.pressed = true;
            EXPECT_TRUE(value.HandleEvent(shown));
            SlotOf<void(const std::string&)>(value, "SetParamValueColor")("green");
            EXPECT_EQ(value.paramValueColour, 0x00FFFFFFu);
            SlotOf<void(const std::string&)>(value, "SetParamValueColor")(" 0x10");
            EXPECT_EQ(value.paramValueColour, 0x10u);
        });
    // The colour is still that of "ff2aff86", although two more were set before the messages are
    // read: a message is built when its event arrives.
    const std::string valueFields = SettingsBytes({0}) + "25%" + SettingsBytes({0, 1}) + "Cutoff" +
                                    SettingsBytes({0, 2, 32, 0, 3, 1, 0, 4, 0x15, 0x7F, 0x43, 0});
    EXPECT_EQ(rig.Messages(), (std::vector<std::string>{SettingsBytes({28}) + valueFields,
                                                        SettingsBytes({29}) + valueFields}));

    // The plain popup takes no events; each request sends it once.
    rig.Run(
        [&]
        {
            EXPECT_FALSE(plain.HandleEvent(SettingsEvent(ControllerEvent::kSplitPoint, 60)));
            SlotOf<void()>(plain, "DisplayPopup")();
            SlotOf<void()>(plain, "DisplayPopup")();
            // This plain display adds no third message, because no request came with it.
            plain.Display(false);
        });
    const std::string plainSent = SettingsBytes({24, 0, 'A', 0, 1, 0, 0, 3, 'B', 0, 4, 0, 0});
    EXPECT_EQ(rig.Messages(), (std::vector<std::string>{plainSent, plainSent}));
}

TEST(DRV3SettingsScreens, TheSplitPointReachesItsPopupThroughTheScreenTree)
{
    SettingsRig rig;
    for (const bool on : {true, false})
    {
        // Exactly one message per call shows that the popups of the other types stay silent.
        rig.Run([&] { rig.Hw().GetParts().DisplaySplitPoint(60, on); });
        EXPECT_EQ(rig.Messages(),
                  std::vector<std::string>{SettingsBytes({24, 0}) + "T C3" + SettingsBytes({0, 1, 0, 0, 3}) +
                                           (on ? "ON" : "OFF") + SettingsBytes({0, 4, 0, 0})});
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
