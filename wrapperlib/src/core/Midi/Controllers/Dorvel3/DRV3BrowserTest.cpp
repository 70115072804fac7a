/*
 * Drives the browser from its three sides, direct calls, named slots and the manager, and compares
 * what comes out: signals, log lines and the messages sent to the device. All but one test use
 * BrowserRig, which writes a small screen description, lets the manager build the browser from it
 * and starts the test with no messages waiting. Reading messages also takes them, so each check
 * sees only what was sent since the last read, and a test must discard setup traffic before the
 * step it measures. State, last sent colour and shown preset carry over between steps, so the
 * order of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/any.hpp>

#include "basictools/files/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreenKinds.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexUIBuilder.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::SlotOf;

// Records whether the preset display may refresh while each state is
// entered.
class ProbedBrowser : public DRV3Browser
{
public:
    using DRV3Browser::DRV3Browser;
    void OnEnterState(int64_t state) override
    {
        // Must be read before the base class handles the entry, while the change is still pending.
        // Once the change is over the answer is true in whatever state the browser is, and the
        // probe would record nothing useful.
        refreshAllowed.push_back(CanRefreshPresetDisplay());
        DRV3Browser::OnEnterState(state);
    }
    // One entry per state entered, in order. A refused or repeated SetState adds none, so the
    // entries line up with the real state changes.
    std::vector<bool> refreshAllowed;
};

// A screen that draws its text as a two-line message.
class TextScreen : public SysexComponent
{
public:
    using SysexComponent::SysexComponent;
    // With the description used by the rig this gives "Home" on the first line and an empty second
    // line. The soft connect test rebuilds the same message to recognise a redraw, so both places
    // must change together.
    void DisplayImpl() override { SendToParent(DRV3::TwoLineMsg({text, 0, false}, {"", 0, false})); }
};

// The rig with the third model's screens built from a description file by
// the manager.
class BrowserRig : public testing::Drv3Rig
{
public:
    // The argument is the element name of the tree's root in the description. The default picks
    // the probing subclass registered below; "drv3_browser" is not registered here, so it
    // exercises the kind the manager knows by itself.
    explicit BrowserRig(const std::string& browserKind = "probed_browser")
    {
        // The resources folder belongs to a process-wide singleton. It is saved here and put back
        // in the destructor, otherwise later tests would look for their files in this rig's
        // folder.
        mSavedResources = Resources::GetInstance()->GetResourcesFolder();
        Resources::GetInstance()->SetResourcesFolder(folder.Path());
        // The file name is the device name later given to BuildSysexBrowser plus "-generated.xml".
        // If the two drift apart, the build finds no description. The file has to exist before the
        // build runs.
        folder.Write("controllers/browser/Dorvel mk3-generated.xml",
                     "<rootnode><syxcomponents><" + browserKind +
                         " title=\"Browser\"><text_screen title=\"Home\" text=\"Home\"/></" + browserKind +
                         "></syxcomponents></rootnode>");
        // The lambda also makes the ASSERT macros usable: they return from the enclosing function
        // without a value, which a constructor does not allow. A failed ASSERT therefore ends only
        // this lambda, and the constructor itself still completes.
        Run(
            [&]
            {
                SysexScreenKinds& kinds = Hw().GetSysexScreenKinds();
                // Both kinds must be registered before the build, because the description names
                // them as elements and the tree is created from those names.
                kinds.RegisterComponent("probed_browser",
                                        [this](const XmlNode&, const std::string& name, SysexShared&)
                                        { return std::make_unique<ProbedBrowser>(name, Hw()); });
                kinds.RegisterComponent("text_screen",
                                        [](const XmlNode&, const std::string& name, SysexShared&)
                                        { return std::make_unique<TextScreen>(name); });
                ASSERT_TRUE(Hw().BuildSysexBrowser("Dorvel mk3", false));
                // The manager hands out the general browser type. The cast is also a check, since
                // it gives null when the description produced some other kind of browser.
                browser = dynamic_cast<DRV3Browser*>(Hw().GetControllerBrowser());
                ASSERT_NE(browser, nullptr);
                // Discards whatever building the tree sent, so a test's first read holds only its
                // own messages.
                Sent();
            });
    }
    // Runs before the base rig is torn down, so the singleton already points back to the old
    // folder when the rig's own members go.
    ~BrowserRig() { Resources::GetInstance()->SetResourcesFolder(mSavedResources); }
    // A copy would restore the resources folder a second time, and the browser factory registered
    // in the constructor holds this rig's address.
    BrowserRig(const BrowserRig&) = delete;
    BrowserRig& operator=(const BrowserRig&) = delete;

    // Only the global colours among them.
    std::vector<std::string> Colours()
    {
        std::vector<std::string> colours;
        for (const std::string& message : Messages())
        {
            // A global colour message starts with a zero byte, while the messages that hide a
            // display button start with the button number, 1 to 8. The first byte is therefore
            // enough to tell them apart. The empty check keeps the index valid.
            if (!message.empty() && message[0] == '\0')
                colours.push_back(message);
        }
        return colours;
    }
    // Shows a preset through the manager, as the preset browser would, and drops the messages this
    // causes. The mode alone does not make a sound two-part: mode 1 with parts 12 and 0 counts as
    // one part, with 12 and 14 as two.
    void ShowPreset(int32_t mode, int32_t part1, int32_t part2, bool loaded)
    {
        JuceBrenvikLib::PresetData preset;
        preset.id.name = "Shown";
        preset.id.instrumentId = 60;
        preset.id.mode = mode;
        preset.id.instrumentPart1 = part1;
        preset.id.instrumentPart2 = part2;
        Hw().DisplayPreset(preset, {.loaded = loaded});
        Sent();
    }

    // Borrowed from the manager, which keeps the browser in its screen tree. It stays null if the
    // build in the constructor failed.
    DRV3Browser* browser = nullptr;

private:
    std::string mSavedResources;
};

std::string Colour(uint32_t argb)
{
    return DRV3::GlobalColourMsg(argb);
}

TEST(DRV3Browser, StatesAreChangedOnceAndUnknownOnesRefused)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            DRV3Browser& browser = *rig.browser;
            Brenvik::testing::LogCapture log({"controllers", "controllers "}, kLogDebug);
            std::vector<int> changes;
            browser.stateChangedSignal.connect([&](int state) { changes.push_back(state); });
            EXPECT_EQ(browser.GetStateCount(), 6);
            EXPECT_EQ(browser.GetState(), 0);

            browser.EnterRemovePart2State();
            // Clearing the log here separates the two requests for state 3. The lines counted
            // below come from the repeated one, which is still logged but sends no second change
            // signal, so the list holds a single 3.
            log.Clear();
            browser.SetState(3, false);
            EXPECT_EQ(changes, std::vector<int>{3});
            EXPECT_EQ(log.Matching("Set state 3").size(), 1U);
            EXPECT_EQ(log.Matching("[SetState]").size(), 1U) << "with the source position";

            // The two values just outside the range 0 to 5. The request is logged as an unsigned
            // 64-bit number, so -1 appears as 18446744073709551615, which is also why one upper
            // limit refuses negative states too.
            for (const int64_t bad : {int64_t{6}, int64_t{-1}})
            {
                browser.SetState(bad, false);
                EXPECT_EQ(browser.GetState(), 3);
            }
            // The named slot takes an int, and its -1 is widened to 64 bits with the sign kept. It
            // ends in the same refusal as the direct call, which makes two log lines with the
            // large number.
            SlotOf<void(int)>(browser, "ChangeState")(-1);
            EXPECT_EQ(log.Matching("[DRV3Browser] Trying to set a state that does not exists. 6").size(), 1U);
            EXPECT_EQ(
                log.Matching("[DRV3Browser] Trying to set a state that does not exists. 18446744073709551615")
                    .size(),
                2U);
            EXPECT_EQ(changes, std::vector<int>{3});

            const auto category = SlotOf<void(int)>(browser, "SetCurrentFilterCategory");
            // 5 is the last category accepted; 6 and -2 are refused and leave the 5 in place.
            // Unlike states, the refused category is logged as a signed number.
            category(5);
            category(6);
            category(-2);
            EXPECT_EQ(browser.GetFilterCategory(), 5);
            EXPECT_EQ(
                log.Matching("[DRV3Browser] Trying to set a filter category that does not exists. 6").size(),
                1U);
            EXPECT_EQ(
                log.Matching("[DRV3Browser] Trying to set a filter category that does not exists. -2").size(),
                1U);
            // The category takes effect when filter browsing starts.
            browser.SetState(1, false);
            // The stored 5 reaches the manager only now. The manager has no handling for that
            // category and says so, yet filter browsing is on afterwards.
            EXPECT_EQ(log.Matching("OutputHWManager - Filter category not implemented : 5").size(), 1U);
            EXPECT_TRUE(rig.Hw().IsFilterBrowsing());
            browser.EnterBrowsingPresetsState();
            EXPECT_FALSE(rig.Hw().IsFilterBrowsing());
            // The refused requests left no trace: only the changes to 3, 1 and 0 were signalled.
            EXPECT_EQ(changes, (std::vector<int>{3, 1, 0}));
        });
}

TEST(DRV3Browser, TheGlobalColourFollowsTheStateAndIsSentOnlyWhenItChanges)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            DRV3Browser& browser = *rig.browser;
            browser.UpdateGlobalColor();
            EXPECT_EQ(rig.Colours(), std::vector<std::string>{Colour(WhiteColour)});
            // The length must be given, because the text begins with a zero byte and would
            // otherwise end there as an empty string. Each data byte stays below 0x80, as MIDI
            // requires inside a system exclusive message.
            EXPECT_EQ(DRV3::GlobalColourMsg(WhiteColour), std::string("\x00\x00\x7F\x7F\x7F\x00", 6));
            // White was the last colour sent, so the second call finds nothing new and sends
            // nothing.
            browser.UpdateGlobalColor();
            EXPECT_TRUE(rig.Colours().empty());

            struct Step
            {
                std::function<void()> act;
                std::vector<std::string> colours;
            };
            // Each step starts from the colour the step before left on the device, so the list
            // can't be reordered. Entering filter browsing sends nothing only because the one-part
            // keyboard settings step already left blue. Of the edit controls, 0 gives orange, 1
            // green and the unknown 7 blue.
            const std::vector<Step> steps{
                {[&] { browser.EnterEditPresetState(); }, {Colour(OrangeColour)}},
                {[&] { SlotOf<void(int)>(browser, "SetEditPresetControl")(1); }, {Colour(GreenColour)}},
                {[&] { SlotOf<void(int)>(browser, "SetEditPresetControl")(7); }, {Colour(BlueColour)}},
                {[&] { browser.EnterKeyboardSettingsState(); }, {Colour(OrangeColour)}},
                // A one-part sound: blue whatever the part.
                {[&] { SlotOf<void(int)>(browser, "SetKeyboardSettingsSlot")(0); }, {Colour(BlueColour)}},
                {[&] { browser.SetState(1, false); }, {}},
                // Back to browsing, the loaded one-part preset is shown: blue.
                {[&] { browser.EnterBrowsingPresetsState(); }, {Colour(WhiteColour), Colour(BlueColour)}},
            };
            for (size_t index = 0; index < steps.size(); ++index)
            {
                steps[index].act();
                // The expected list is exact: a colour sent twice, or an intermediate one the
                // device would flash, fails the step.
                EXPECT_EQ(rig.Colours(), steps[index].colours) << "step " << index;
            }
            EXPECT_EQ(browser.GetLastSentColour(), BlueColour);
        });
}

TEST(DRV3Browser, TheControlledPartSetsTheColourAndTellsTheScreens)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            DRV3Browser& browser = *rig.browser;
            Brenvik::testing::LogCapture log({"controllers "}, kLogError);
            std::vector<int> parts;
            std::vector<std::string> texts;
            browser.controlledSlotChanged.connect([&](int part) { parts.push_back(part); });
            // The screens get the colour as text: eight hex digits with alpha first, as in
            // "ff2aff86".
            browser.controlledSlotColorChanged.connect([&](const std::string& text)
                                                       { texts.push_back(text); });
            browser.UpdateGlobalColor();
            EXPECT_EQ(rig.Colours(), std::vector<std::string>{Colour(WhiteColour)});

            struct Case
            {
                bool twoParts;
                bool loaded;
                int32_t slot;
                uint32_t colour;
                int reported;
                std::string text;
            };
            // Each shown preset sets part 0 first (blue), the colour the
            // unknown part 5 leaves.
            const std::vector<Case> cases{
                {false, true, 2, BlueColour, 2, "ff00bcfa"},
                {true, true, 1, OrangeColour, 1, "ffff792f"},
                {true, true, 2, GreenColour, 2, "ff2aff86"},
                {true, true, 5, BlueColour, 5, "ff2aff86"},
                {true, true, 0, BlueColour, 0, "ff00bcfa"},
                // A browsed preset that is not the loaded one: white, part 0.
                {true, false, 2, WhiteColour, 0, "ff2aff86"},
            };
            for (const Case& test : cases)
            {
                rig.ShowPreset(1, 12, test.twoParts ? 14 : 0, test.loaded);
                // Showing the preset has already set part 0 and so fired both signals. Without
                // clearing here, the lists would hold those entries ahead of the ones from the
                // call under test.
                parts.clear();
                texts.clear();
                browser.SetControlledSlot(test.slot);
                rig.Sent();
                EXPECT_EQ(browser.GetLastSentColour(), test.colour) << test.slot;
                EXPECT_EQ(parts, std::vector<int>{test.reported}) << test.slot;
                EXPECT_EQ(texts, std::vector<std::string>{test.text}) << test.slot;
            }
            EXPECT_EQ(log.Matching("[DRV3Browser] Slot does not exist 5").size(), 1U);
            EXPECT_EQ(browser.GetSlotColor(1), OrangeColour);
            EXPECT_EQ(browser.GetSlotColor(2), GreenColour);
            // For a part outside 1 and 2, a negative one included, the colour is that of the whole
            // sound.
            EXPECT_EQ(browser.GetSlotColor(-3), BlueColour);

            // Keyboard settings of a two-part sound follow the part worked on.
            rig.ShowPreset(1, 12, 14, true);
            // The id passed is empty, yet the next step still gets the two-part orange. Whether
            // the sound has two parts is taken from the preset the manager holds, not from this
            // argument.
            browser.OnPresetInfoChanged({});
            browser.EnterKeyboardSettingsState();
            EXPECT_EQ(rig.Colours(), std::vector<std::string>{Colour(OrangeColour)});
            // This slot counts from 0, unlike the controlled part: 0 is the first part with
            // orange, 1 the second with green.
            SlotOf<void(int)>(browser, "SetKeyboardSettingsSlot")(1);
            EXPECT_EQ(rig.Colours(), std::vector<std::string>{Colour(GreenColour)});
            // The manager tells the browser of every preset it shows.
            JuceBrenvikLib::PresetData onePart;
            // Mode 1 with only the first part set, so it counts as a one-part sound. The colour
            // turns from green to blue although the keyboard settings still point at the second
            // part.
            onePart.id.mode = 1;
            onePart.id.instrumentId = 60;
            onePart.id.instrumentPart1 = 12;
            rig.Hw().DisplayPreset(onePart, {.loaded = true});
            EXPECT_EQ(rig.Colours(), std::vector<std::string>{Colour(BlueColour)});
        });
}

TEST(DRV3Browser, RemovingPartTwoSwallowsTheEncoderUntilItsRelease)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            DRV3Browser& browser = *rig.browser;
            SysexComponent& root = *rig.Hw().GetSysexScreenTree().Root();
            // Browsing for a part other than 0 is a state of its own, so this call alone moves the
            // browser to state 2.
            SlotOf<void(int)>(browser, "SetHotswappedSlot")(2);
            EXPECT_EQ(browser.GetState(), 2);
            browser.EnterRemovePart2State();
            EXPECT_EQ(browser.GetState(), 3);
            EXPECT_EQ(browser.GetSavedHotswapSlot(), 0);

            // One event object is reused to the end of the test. Fields set earlier stay set, so
            // the first click is a press because pressed is still true from the button.
            ControllerEvent event;
            event.kind = ControllerEvent::kButton;
            event.pressed = true;
            // Events enter at the root of the tree. A false result means no one consumed the
            // event; the prompt takes only the encoder.
            EXPECT_FALSE(SysexComponent::DispatchEvent(root, event)) << "buttons go on to the screens";
            event.kind = ControllerEvent::kEncoderTurn;
            event.number = 3;
            EXPECT_TRUE(SysexComponent::DispatchEvent(root, event));
            event.kind = ControllerEvent::kEncoderClick;
            // The press is consumed but does nothing yet. If the prompt closed on the press, the
            // release would arrive in the browsing state, where encoder events go on to the
            // screens, and act there a second time.
            EXPECT_TRUE(SysexComponent::DispatchEvent(root, event));
            EXPECT_TRUE(rig.presetBrowser->loads.empty());
            EXPECT_EQ(browser.GetState(), 3);
            event.pressed = false;
            EXPECT_TRUE(SysexComponent::DispatchEvent(root, event));
            using Load = testing::RecordingPresetBrowser::Load;
            // Exactly one load, for part 2 with an empty path: this is how the part is removed.
            // The prompt then returns to preset browsing.
            EXPECT_EQ(rig.presetBrowser->loads,
                      (std::vector<Load>{{JuceBrenvikLib::PresetLoadOrigin::kHardwarePart, 2, "",
                                          JuceBrenvikLib::PresetLoadFlags::kNone}}));
            EXPECT_EQ(browser.GetState(), 0);
            // Elsewhere the encoder browses presets.
            EXPECT_FALSE(SysexComponent::DispatchEvent(root, event));
            event.kind = ControllerEvent::kEncoderTurn;
            EXPECT_FALSE(SysexComponent::DispatchEvent(root, event));

            // Back from the prompt returns to browsing for the kept part.
            browser.SetState(2, false);
            browser.EnterRemovePart2State();
            EXPECT_TRUE(browser.UndoState());
            EXPECT_EQ(browser.GetState(), 2);
        });
}

TEST(DRV3Browser, SoftConnectHidesTheButtonsAndRedrawsTheTreeInAnyState)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            DRV3Browser& browser = *rig.browser;
            SysexComponent& root = *rig.Hw().GetSysexScreenTree().Root();
            std::vector<std::string> expected;
            // Button number followed by three zero bytes, for buttons 1 to 8. The braces build the
            // string from the characters themselves, so the zeros are kept. The buttons are hidden
            // first and the screen is drawn after, so the order is part of the expectation.
            for (int button = 1; button <= 8; ++button)
                expected.push_back(std::string{static_cast<char>(button), '\0', '\0', '\0'});
            expected.push_back(DRV3::TwoLineMsg({"Home", 0, false}, {"", 0, false}));
            SysexComponent& home = *rig.Hw().GetSysexScreenTree().Shared()->components.at("Home");
            // State 3 is in the list because its prompt swallows encoder input; the soft connect
            // event must get past it and redraw all the same.
            for (const int64_t state : {0, 3, 5})
            {
                browser.SetState(state, false);
                // The screen's refresh window of the last redraw ends.
                home.timerCallback(SysexComponent::kRefreshTimer);
                // Takes the messages of the state change and of the timer, so only the answer to
                // the connect event is compared.
                rig.Messages();
                ControllerEvent connect;
                connect.kind = ControllerEvent::kSoftConnect;
                EXPECT_TRUE(SysexComponent::DispatchEvent(root, connect));
                EXPECT_EQ(rig.Messages(), expected) << state;
            }
            // Outside a state change only a forced clear sends anything.
            browser.ClearDisplay(false);
            EXPECT_TRUE(rig.Messages().empty());
        });
}

TEST(DRV3Browser, ThePresetDisplayWaitsForStateChangesOtherThanHome)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            auto& browser = dynamic_cast<ProbedBrowser&>(*rig.browser);
            EXPECT_TRUE(browser.CanRefreshPresetDisplay());
            // The browser starts in 0, so each entry is a real change and gives one probe result.
            // Only the two entries into 0 allow the refresh: 4 no, 0 yes, 5 no, 2 no, 0 yes.
            for (const int64_t state : {4, 0, 5, 2, 0})
                browser.SetState(state, false);
            EXPECT_EQ(browser.refreshAllowed, (std::vector<bool>{false, true, false, false, true}));
            // The pending state is reset to 6, one past the last real state, when the change is
            // done. If it stayed set, the preset display would remain blocked.
            EXPECT_EQ(browser.GetPendingState(), DRV3Browser::kNoPendingState);
            EXPECT_TRUE(browser.CanRefreshPresetDisplay());
        });
}

TEST(DRV3Browser, ThePartThePresetBrowserBrowsesForSetsTheColour)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            DRV3Browser& browser = *rig.browser;
            browser.SetState(1, /*flag=*/false);
            rig.Sent();
            // Only the first entry names the pair type; the loop's list type is deduced from it
            // and the others convert to it. Part 0 comes last so that the return from green to
            // blue is seen as well.
            for (const auto& [mode, colour] : {std::pair{1, OrangeColour}, {2, GreenColour}, {0, BlueColour}})
            {
                rig.BrowseForPart(mode);
                browser.UpdateGlobalColor();
                EXPECT_EQ(browser.GetLastSentColour(), colour) << "filters, part " << mode;
            }
            browser.SetState(0, /*flag=*/false);
            rig.BrowseForPart(2);
            // Part 0 on its own would not give green. In preset browsing, the part being browsed
            // for takes precedence over the controlled part.
            browser.SetControlledSlot(0);
            EXPECT_EQ(browser.GetLastSentColour(), GreenColour) << "browsing for part 2";
        });
}

TEST(DRV3Browser, BackAtHomeTheModifiedMarkIsReadAgain)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            PresetManager& presets = *rig.controller.mPresetManager;
            presets.SetCurrentPresetModified(true);
            // The mark is read on entering state 0, and asking for the current state changes
            // nothing. The detour through another state is what triggers the reading.
            rig.browser->SetState(4, /*flag=*/false);
            rig.browser->SetState(0, /*flag=*/false);
            EXPECT_TRUE(rig.Hw().IsPresetModified()) << "an edit is marked";
            // Saved meanwhile: nothing was loaded, yet the mark goes.
            rig.browser->SetState(5, /*flag=*/false);
            // Changed while the browser is away from home, so the manager still holds the old mark
            // until state 0 is entered again.
            presets.SetCurrentPresetModified(false);
            rig.browser->SetState(0, /*flag=*/false);
            EXPECT_FALSE(rig.Hw().IsPresetModified());
        });
}

TEST(DRV3Browser, AMissingPresetBrowserFailsOnlyTheStepsThatNeedIt)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            DRV3Browser& browser = *rig.browser;
            // Detached from the preset manager first, and then the rig's own pointer is cleared,
            // so that neither leads to the preset browser any more.
            rig.controller.mPresetManager->SetBrowserController(nullptr);
            rig.presetBrowser = nullptr;
            // Sends white now and drops it, so the blue checked further down can only come from
            // the change to filter browsing.
            browser.UpdateGlobalColor();
            rig.Sent();
            Brenvik::testing::LogCapture log({"controllers "}, kLogError);
            browser.SetState(1, false);
            EXPECT_EQ(browser.GetState(), 1);
            // The change runs to its end although a step in it failed. A pending state left behind
            // would keep the preset display from refreshing.
            EXPECT_EQ(browser.GetPendingState(), DRV3Browser::kNoPendingState);
            EXPECT_EQ(rig.Colours(), std::vector<std::string>{Colour(BlueColour)})
                << "the colour still follows";
            browser.EnterBrowsingPresetsState();
            EXPECT_EQ(browser.GetState(), 0);
            // One error for entering filter browsing and one for returning to preset browsing,
            // since both steps need the preset browser.
            EXPECT_EQ(log.Matching("The preset Browser Controller hasn't been created yet").size(), 2U);

            browser.EnterRemovePart2State();
            ControllerEvent release;
            release.kind = ControllerEvent::kEncoderClick;
            // Handed straight to the browser, not through the tree. The release is consumed and
            // closes the prompt even though the part can't be loaded.
            EXPECT_TRUE(browser.HandleEvent(release));
            EXPECT_EQ(browser.GetState(), 0) << "the prompt closes";
        });
}

TEST(DRV3Browser, TheDescriptionBuildsTheBrowserByItsElementName)
{
    BrowserRig rig("drv3_browser");
    rig.Run(
        [&]
        {
            const DRV3Browser& built = *rig.browser;
            // Compares the exact type. The cast in the rig would also accept a subclass such as
            // the probing one.
            EXPECT_EQ(typeid(built), typeid(DRV3Browser));
            EXPECT_EQ(rig.browser->name, "Browser");
            JuceBrenvikLib::SignalInfo info;
            // Slots are looked up by text at run time, so a renamed or forgotten one compiles
            // without complaint and shows only here.
            for (const char* slot :
                 {"SetKeyboardSettingsSlot", "SetEditPresetControl", "SetCurrentFilterCategory",
                  "SplitShortcutPressed", "PartShortcutPressed", "EnterEditPresetState",
                  "EnterKeyboardSettingsState", "ChangeState", "UndoState"})
            {
                EXPECT_TRUE(rig.browser->GetSlot(slot, info)) << slot;
            }
            SlotOf<void()>(*rig.browser, "EnterEditPresetState")();
            EXPECT_EQ(rig.browser->GetState(), 5);
            SlotOf<void()>(*rig.browser, "EnterKeyboardSettingsState")();
            EXPECT_EQ(rig.browser->GetState(), 4);
        });
}

// The browser listing the favourites, or no longer listing them, tells the
// screens; other list changes do not.
TEST(DRV3Browser, TheScreensHearWhenTheFavouritesAreListed)
{
    testing::Drv3Rig rig;
    ASSERT_TRUE(rig.BuildScreens(R"(<drv3_browser title="Browser"/>)"));
    rig.Run(
        [&]
        {
            std::vector<int> heard;
            // Disconnects at the end of the lambda. The recorder refers to a local vector, while
            // the browser lives on until the rig is destroyed.
            const boost::signals2::scoped_connection connection =
                rig.Hw().GetControllerBrowser()->likedModeChanged.connect([&heard](int on)
                                                                          { heard.push_back(on); });
            // Entering the favourites gives 1 and the tag list after it gives 0. The last two
            // modes go from one list without favourites to another and are not reported.
            for (const int32_t mode : {JuceBrenvikLib::kListFavourites, JuceBrenvikLib::kListTag,
                                       JuceBrenvikLib::kListAllPresets, JuceBrenvikLib::kListUserPresets})
                rig.presetBrowser->SetPresetListMode(mode, /*clearFilters=*/false);
            EXPECT_EQ(heard, (std::vector<int>{1, 0}));
        });
}

// The named signals of the browser as "name(value)", in the order sent.
std::shared_ptr<std::vector<std::string>> RecordSignals(DRV3Browser& browser)
{
    // Shared, because the connections made here are never cut: each recorder holds its own share,
    // so the list stays valid even if a signal fires after the test body has dropped it.
    auto seen = std::make_shared<std::vector<std::string>>();
    browser.presetChanged.connect([seen] { seen->push_back("preset changed"); });
    for (const char* name :
         {"LikeChanged", "IsCurrentPresetHighlighted", "PresetMultiChanged", "ControlledSlotChanged",
          "ShowSlotControls", "HotswappedSlotChanged", "LikedModeChanged"})
    {
        JuceBrenvikLib::SignalInfo info;
        EXPECT_TRUE(browser.GetSignal(name, info)) << name;
        // The signal comes as a pointer inside a boost::any, and the cast must name its exact type
        // or it throws. That is why the signals with an int and those with a text need separate
        // loops.
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([seen, name](int v)
                      { seen->push_back(std::string(name) + "(" + std::to_string(v) + ")"); });
    }
    for (const char* name : {"LoadedPresetName", "SetTextForAddOrReplaceSlot", "SetTextAddPartButton"})
    {
        JuceBrenvikLib::SignalInfo info;
        EXPECT_TRUE(browser.GetSignal(name, info)) << name;
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
            ->connect([seen, name](const std::string& v)
                      { seen->push_back(std::string(name) + "(" + v + ")"); });
    }
    return seen;
}

// Every preset shown tells the screens, in order, what they show: the
// browsed preset until it is loaded, then the loaded one.
TEST(DRV3Browser, AShownPresetReachesTheScreensThroughTheBrowsersSignals)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            JuceBrenvikLib::PresetDataId& loaded = rig.controller.mPresetManager->GetCurrentPreset().id;
            loaded.name = "Loaded";
            loaded.instrumentId = 60;
            loaded.mode = 1;
            loaded.instrumentPart1 = 3;
            loaded.instrumentPart2 = 4;
            // The preset shown later leaves this flag unset, so LikeChanged(1) can only come from
            // the loaded preset in the manager.
            loaded.isFavorite = true;
            const std::shared_ptr<std::vector<std::string>> seen = RecordSignals(*rig.browser);

            rig.ShowPreset(0, 0, 0, /*loaded=*/false);
            // The shown preset is called "Shown", but the name signal carries "Loaded": it follows
            // the loaded preset even while another one is browsed.
            EXPECT_EQ(*seen, (std::vector<std::string>{"preset changed", "LikeChanged(0)",
                                                       "IsCurrentPresetHighlighted(1)",
                                                       "LoadedPresetName(Loaded)", "PresetMultiChanged(0)",
                                                       "ControlledSlotChanged(0)", "ShowSlotControls(0)"}));
            seen->clear();
            rig.ShowPreset(1, 3, 4, /*loaded=*/true);
            EXPECT_EQ(*seen, (std::vector<std::string>{"preset changed", "LikeChanged(1)",
                                                       "IsCurrentPresetHighlighted(0)",
                                                       "LoadedPresetName(Loaded)", "PresetMultiChanged(1)",
                                                       "ControlledSlotChanged(0)", "ShowSlotControls(1)"}));

            // Asked to, the display returns to preset browsing.
            rig.browser->SetState(DRV3Browser::BrowsingFilters, /*flag=*/false);
            // Cleared after entering filter browsing, so that the first entry checked below
            // belongs to the display call.
            seen->clear();
            rig.Hw().DisplayCurrentPreset(true);
            EXPECT_EQ(rig.browser->GetState(), DRV3Browser::BrowsingPresets);
            ASSERT_FALSE(seen->empty());
            EXPECT_EQ(seen->front(), "preset changed");
        });
}

// A refresh shows the loaded preset and returns to preset browsing, except
// while Shift is held: the filter item stepped then stays.
TEST(DRV3Browser, ARefreshLeavesTheDisplayAloneWhileShiftIsHeld)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            rig.browser->SetState(DRV3Browser::BrowsingFilters, /*flag=*/false);
            const std::shared_ptr<std::vector<std::string>> seen = RecordSignals(*rig.browser);
            rig.presetBrowser->Hardware().shiftHeld = true;
            rig.Hw().RefreshBrowserDisplay(true);
            // Empty means that nothing at all was shown, not only that the state stayed. The
            // forced flag does not override Shift.
            EXPECT_TRUE(seen->empty());
            EXPECT_EQ(rig.browser->GetState(), DRV3Browser::BrowsingFilters);
            rig.presetBrowser->Hardware().shiftHeld = false;
            rig.Hw().RefreshBrowserDisplay(true);
            EXPECT_FALSE(seen->empty());
            EXPECT_EQ(rig.browser->GetState(), DRV3Browser::BrowsingPresets);
        });
}

// A forced refresh (a rebuilt tree, the lock switched on) sends the global
// colour again although the device was last sent the same; an unforced one
// sends it only when it changed.
TEST(DRV3Browser, AForcedRefreshResendsTheGlobalColour)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            // Settles the colour first. The next unforced refresh then has nothing to send, and
            // the forced one repeats the same colour exactly once.
            rig.Hw().RefreshBrowserDisplay(false);
            rig.Sent();
            rig.Hw().RefreshBrowserDisplay(false);
            EXPECT_TRUE(rig.Colours().empty());
            rig.Hw().RefreshBrowserDisplay(true);
            EXPECT_EQ(rig.Colours(), std::vector<std::string>{Colour(rig.browser->GetLastSentColour())});
            EXPECT_EQ(rig.browser->GetLastSentColour(), BlueColour);
            EXPECT_EQ(DRV3::GlobalColourMsg(BlueColour), std::string("\x00\x00\x01\x5D\x7C\x00", 6));
        });
}

// A preset converted to two parts holds presets as its parts: one of them
// shown again under the preset's own name is the loaded sound, not a
// browsed one.
TEST(DRV3Browser, APartOfAConvertedPresetShownAgainIsNotHighlighted)
{
    struct Case
    {
        const char* what;
        bool converted;
        const char* shownName;
        int32_t shownInstrument;
        const char* highlighted;
    };
    const std::vector<Case> cases = {
        {"its first part under its name", true, "Duo", 3, "IsCurrentPresetHighlighted(0)"},
        {"its second part under its name", true, "Duo", 4, "IsCurrentPresetHighlighted(0)"},
        {"not converted", false, "Duo", 3, "IsCurrentPresetHighlighted(1)"},
        {"another preset", true, "Other", 3, "IsCurrentPresetHighlighted(1)"},
    };
    BrowserRig rig;
    rig.Run(
        [&]
        {
            JuceBrenvikLib::PresetData& loaded = rig.controller.mPresetManager->GetCurrentPreset();
            loaded.id.name = "Duo";
            // The parts lie in pack "Keys", so the shown preset never equals the loaded one by its
            // own id. It can match only through one of the children added below.
            loaded.id.pack = "Multis";
            loaded.id.instrumentId = 60;
            loaded.id.mode = 1;
            loaded.id.instrumentPart1 = 3;
            loaded.id.instrumentPart2 = 4;
            for (const int32_t instrument : {3, 4})
            {
                JuceBrenvikLib::PresetDataId part;
                part.name = "Duo";
                part.pack = "Keys";
                part.instrumentId = instrument;
                loaded.children.push_back(part);
            }
            const std::shared_ptr<std::vector<std::string>> seen = RecordSignals(*rig.browser);
            for (const Case& c : cases)
            {
                // Written in both directions, because the cases share one loaded preset: the third
                // must clear what the second set, and the fourth needs it again.
                loaded.id.transientFlags[JuceBrenvikLib::PresetDataId::kConvertedToMultiFlag] =
                    c.converted ? 1 : 0;
                JuceBrenvikLib::PresetData shown;
                shown.id.name = c.shownName;
                shown.id.pack = "Keys";
                shown.id.instrumentId = c.shownInstrument;
                seen->clear();
                rig.Hw().DisplayPreset(shown, {});
                ASSERT_GE(seen->size(), 3U) << c.what;
                // Position 2 is the highlight signal, after "preset changed" and the like signal.
                // The size check above keeps the index valid.
                EXPECT_EQ((*seen)[2], c.highlighted) << c.what;
            }
        });
}

// A browser item to show reaches the filter screens as it is.
TEST(DRV3Browser, ABrowserItemReachesTheFilterScreens)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            std::vector<std::string> items;
            rig.browser->filterInfo.connect([&](const BrowserItemText& item)
                                            { items.push_back(item.category + "/" + item.name); });
            // The first text is the item's name and the second its category; the recorder joins
            // them the other way round, category first.
            rig.Hw().DisplayBrowserItem({"Bass", "Types", "", false});
            EXPECT_EQ(items, std::vector<std::string>{"Types/Bass"});
        });
}

// The screens hear when the browser starts or stops listing the liked
// presets only.
TEST(DRV3Browser, TheLikedListModeReachesTheScreens)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            const std::shared_ptr<std::vector<std::string>> seen = RecordSignals(*rig.browser);
            rig.presetBrowser->SetPresetListMode(JuceBrenvikLib::kListFavourites, /*clearFilters=*/false);
            // The repeated request for the same list must not be reported a second time, hence a
            // single 1 in the result.
            rig.presetBrowser->SetPresetListMode(JuceBrenvikLib::kListFavourites, /*clearFilters=*/false);
            rig.presetBrowser->SetPresetListMode(JuceBrenvikLib::kListAllPresets, /*clearFilters=*/false);
            EXPECT_EQ(*seen, (std::vector<std::string>{"LikedModeChanged(1)", "LikedModeChanged(0)"}));
        });
}

// A part to add opens the part screen with its caption and enters the
// part state; part 0 goes back to the loaded preset.
TEST(DRV3Browser, APartToAddOpensThePartScreen)
{
    BrowserRig rig;
    rig.Run(
        [&]
        {
            const std::shared_ptr<std::vector<std::string>> seen = RecordSignals(*rig.browser);
            rig.Hw().GetParts().SelectPartToLoad(2);
            EXPECT_EQ(*seen, (std::vector<std::string>{"HotswappedSlotChanged(2)",
                                                       "SetTextForAddOrReplaceSlot(Adding Part 0)"}));
            EXPECT_EQ(rig.browser->GetState(), DRV3Browser::Hotswap);

            seen->clear();
            rig.Hw().GetParts().SelectPartToLoad(0);
            ASSERT_FALSE(seen->empty());
            // Only the first signal is compared, since going back to the loaded preset sends
            // further ones after it.
            EXPECT_EQ(seen->front(), "HotswappedSlotChanged(0)");
            EXPECT_EQ(rig.browser->GetState(), DRV3Browser::BrowsingPresets);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
