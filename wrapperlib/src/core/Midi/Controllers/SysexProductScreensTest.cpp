// The controller screens the product ships, built from its own resources.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SourceRoot.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3BrowseFiltersScreen.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexUIBuilder.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The third model on the fake port, with the product's resources.
class ProductScreensRig : public testing::Drv3Rig
{
public:
    // The resources folder belongs to a shared instance. The old value is read in the initialiser
    // list, before the body replaces it, so the destructor can put it back.
    ProductScreensRig() : mSavedResources(Resources::GetInstance()->GetResourcesFolder())
    {
        Resources::GetInstance()->SetResourcesFolder(std::string(Brenvik::testing::kSourceRoot) +
                                                     "/resources/");
    }
    // Restores the folder for tests that run later in the same process. Copying is disabled
    // because each copy would restore it again when destroyed.
    ~ProductScreensRig() { Resources::GetInstance()->SetResourcesFolder(mSavedResources); }
    ProductScreensRig(const ProductScreensRig&) = delete;
    ProductScreensRig& operator=(const ProductScreensRig&) = delete;

    // Looks a component up by its name in the built tree, so the screens must have been built
    // first. The reference belongs to that tree and must not be kept across a change of
    // controller.
    SysexComponent& Component(const std::string& name)
    {
        return *Hw().GetSysexScreenTree().Shared()->components.at(name);
    }

private:
    std::string mSavedResources;
};

// Writes two digits and a space for each byte and closes each message with a bar, so a failed
// comparison shows where messages begin and end. A message of the bytes 1, 0, 0, 0 becomes "01 00
// 00 00 | ".
std::string Hex(const std::vector<std::string>& messages)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::string& message : messages)
    {
        for (const char byte : message)
        {
            // The cast brings the byte into 0 to 255 before the shift, because plain char may be
            // signed. Byte 0xC2 gives 12 and then 2, written as C2.
            text += kDigits[(static_cast<unsigned char>(byte) >> 4) & 0xF];
            text += kDigits[static_cast<unsigned char>(byte) & 0xF];
            text += ' ';
        }
        text += "| ";
    }
    return text;
}

TEST(SysexProductScreens, TheShippedThirdModelDescriptionBuildsWithoutAnError)
{
    ProductScreensRig rig;
    // Declared before the build so that a warning given while the description is read is caught as
    // well.
    Brenvik::testing::LogCapture log({"controllers", "controllers ", "gui"}, kLogWarning);
    rig.Run(
        [&]
        {
            // A failing ASSERT leaves only the lambda, not the test: the code after rig.Run still
            // runs.
            ASSERT_TRUE(rig.Hw().BuildSysexBrowser("Dorvel mk3", true))
                << rig.Hw().GetSysexScreenTree().LastError();
            auto* browser = dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser());
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root()->name, "Dorvel mk3");
            EXPECT_EQ(browser->name, "Browser");
            std::vector<std::string> names;
            // The mark reflects each child's own flag, not its effective visibility. The names are
            // listed in the order of the children, so a reordered description fails here too.
            for (const auto& child : browser->children)
                names.push_back(child->name + (child->visible ? "" : " (hidden)"));
            EXPECT_EQ(names,
                      (std::vector<std::string>{
                          "Browse Presets", "Browse Part Presets (hidden)", "Browse Filters (hidden)",
                          "Keyboard Settings (hidden)", "Edit Preset (hidden)", "More Menu (hidden)",
                          "Playlists (hidden)", "Value Popup", "Split Popup", "Transpose Popup",
                          "Browsing Presets State", "Browsing Filters State", "Hotswap State",
                          "Remove Part 2 State", "Keyboard Settings State", "Edit Preset State", "Back"}));
            // One instrument: no instruments filter, its place blank.
            std::vector<uint64_t> places;
            // 99 marks a button without an index, which would stand out in the expected list. A
            // child that is not a SysexButton makes the reference cast throw.
            for (const auto& button : rig.Component("Browse Presets").children)
                places.push_back(dynamic_cast<const SysexButton&>(*button).index.value_or(99));
            EXPECT_EQ(places, (std::vector<uint64_t>{0, 2, 3, 4, 5, 6, 7}));

            // Browsing for a part shows the part's screen in place of the
            // preset screen, and back.
            browser->hotswappedSlotChanged(1);
            EXPECT_FALSE(rig.Component("Browse Presets").visible);
            EXPECT_TRUE(rig.Component("Browse Part Presets").visible);
            browser->hotswappedSlotChanged(0);
            EXPECT_TRUE(rig.Component("Browse Presets").visible);
            EXPECT_FALSE(rig.Component("Browse Part Presets").visible);
        });
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST(SysexProductScreens, ASoftConnectRedrawsTheShippedScreens)
{
    ProductScreensRig rig;
    // Chosen as the plug-in does: built, then the current preset shown.
    rig.Run(
        [&]
        {
            // Setting the name is enough to build the screens; there is no separate call to
            // BuildSysexBrowser here.
            rig.controller.GetHardwareControls().SetMidiControllerName("Dorvel mk3");
            ASSERT_NE(rig.Hw().GetControllerBrowser(), nullptr);
            // Plays the refresh timer by hand: a waiting send goes out now and the timer stops.
            // Otherwise the redraw asked for below could stay pending and be missing from the
            // messages.
            rig.Component("Browse Presets").timerCallback(SysexComponent::kRefreshTimer);
        });
    // The result is dropped on purpose, so that the messages read after the soft connect hold the
    // redraw alone.
    rig.Messages();
    rig.Run([&] { rig.Hw().GetParts().OnSoftConnect(); });
    const std::vector<std::string> messages = rig.Messages();
    // The eight display buttons cleared, then the preset screen: no preset
    // loaded, no type, no icons.
    EXPECT_EQ(Hex(messages), "01 00 00 00 | 02 00 00 00 | 03 00 00 00 | 04 00 00 00 | 05 00 00 00 | "
                             "06 00 00 00 | 07 00 00 00 | 08 00 00 00 | "
                             "0C 00 42 72 6F 77 73 65 20 74 6F 20 6C 6F 61 64 00 01 00 00 03 00 04 00 00 | ");
    // Compares the last message with the formatter's own output as well. The literal bytes above
    // and TwoLineMsg have to agree, so a change of the format shows up in this test.
    EXPECT_EQ(messages.back(), DRV3::TwoLineMsg({"Browse to load", 0, false}, {"", 0, false}));
}

// A type, a bank, a genre and the product's instrument.
constexpr const char* kProductCatalogue =
    "INSERT OR IGNORE INTO Variations (key_id, name, display_name, instrument_id) VALUES (1, 'Morv', "
    "'Morv V', 51);"
    "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
    "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass');"
    "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1);"
    "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Genres');"
    "INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Warm', 1);"
    "INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, type_v2, subtype_v2, "
    "file_path, time_last_save, mode) VALUES (1, 'a', 51, 1, 1, 1, 0, '/a', '0', 0);"
    "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1, 1);"
    "UPDATE Preset_Id SET instrument_variation_key_id = 1;";

// A plain substring search over the raw messages, one message at a time, so text split across two
// of them is not found. std::string carries its length, so a pattern with zero bytes in it is
// searched whole. An empty text is found in the first message, if there is one.
bool AnyMessageHolds(const std::vector<std::string>& messages, const std::string& text)
{
    for (const std::string& message : messages)
    {
        if (message.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

TEST(SysexProductScreens, ADisplayButtonOpensItsScreenAndTheBackKeyReturns)
{
    struct Case
    {
        int32_t button;
        int32_t state;
        std::string screen;
        // Text the opened screen sends.
        std::string shows;
        // The filter category it opens, none elsewhere.
        int32_t category;
    };
    const int32_t none = OutputHWManager::kNoFilterCategory;
    // The first row reads: button 0 leads to state 1, shows Browse Filters, sends a text with
    // "Bass" and opens category 0. Button 7 opens the More Menu while the state stays 0, which is
    // why the test checks the visible screens besides the state.
    const std::vector<Case> cases{
        {0, 1, "Browse Filters", "Bass", 0},           {2, 1, "Browse Filters", "Warm", 1},
        {3, 1, "Browse Filters", "Factory", 2},        {5, 4, "Keyboard Settings", "KEYBOARD SETTINGS", none},
        {6, 5, "Edit Preset", "EDITING PART 1", none}, {7, 0, "More Menu", "ADD PART 2", none},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE("button " + std::to_string(test.button));
        // A new rig for each case, so no filter, state or waiting send carries over from the
        // previous button.
        ProductScreensRig rig;
        if (test.category != none)
        {
            // The filter cases need entries to list, such as the type "Bass" that the first one
            // looks for. The data is in place before the browser is built.
            rig.UseCatalogue(kProductCatalogue);
        }
        Brenvik::testing::LogCapture log({"controllers", "controllers ", "gui"}, kLogWarning);
        DRV3Browser* browser = nullptr;
        rig.Run(
            [&]
            {
                ASSERT_TRUE(rig.Hw().BuildSysexBrowser("Dorvel mk3", true))
                    << rig.Hw().GetSysexScreenTree().LastError();
                browser = dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser());
            });
        // Repeated at test level because a failed ASSERT in the lambda above would only end the
        // lambda and leave browser null.
        ASSERT_NE(browser, nullptr);
        // Discards what the build sent, so the messages checked below come from the button.
        rig.Messages();

        // The key as the plug-in controller hands it over: press, release.
        rig.Run(
            [&]
            {
                rig.Hw().GetParts().HandleScreenButton(test.button, /*pressed=*/true);
                rig.Hw().GetParts().HandleScreenButton(test.button, /*pressed=*/false);
            });
        // Taken before the checks and before the back key, so it holds what opening the screen
        // sent.
        std::vector<std::string> messages = rig.Messages();
        rig.Run(
            [&]
            {
                EXPECT_EQ(browser->GetState(), test.state);
                // For the screens that are not filters this expects kNoFilterCategory, so opening
                // one of them must not select a category.
                EXPECT_EQ(rig.Hw().GetCurrentFilterCategoryIndex(), test.category);
                EXPECT_TRUE(rig.Component(test.screen).visible);
                EXPECT_FALSE(rig.Component("Browse Presets").visible);
            });
        if (!test.shows.empty())
        {
            EXPECT_TRUE(AnyMessageHolds(messages, test.shows)) << Hex(messages);
        }
        // The preset screen's buttons are blanked with it.
        EXPECT_TRUE(AnyMessageHolds(messages, std::string("\x01\x00\x00\x00", 4))) << Hex(messages);

        ControllerEvent back;
        back.kind = ControllerEvent::kBackButton;
        rig.Run(
            [&]
            {
                back.pressed = true;
                // Starts at the browser, which is asked first, with its visible children after it.
                // Press and release are separate events and both are delivered, as with a real
                // key.
                SysexComponent::DispatchEvent(*browser, back);
                back.pressed = false;
                SysexComponent::DispatchEvent(*browser, back);
                EXPECT_EQ(browser->GetState(), 0);
                EXPECT_FALSE(rig.Component(test.screen).visible);
                EXPECT_TRUE(rig.Component("Browse Presets").visible);
            });
        // Replaces the earlier messages with those sent since the back key, so a text sent before
        // it cannot satisfy the checks below.
        messages = rig.Messages();
        // The preset screen and its buttons are drawn again.
        EXPECT_TRUE(AnyMessageHolds(messages, "Browse to load")) << Hex(messages);
        EXPECT_TRUE(AnyMessageHolds(messages, "MORE")) << Hex(messages);
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    }
}

// The filter screen as the keyboard drives it: display buttons, encoder
// turns and clicks, back key presses, over the real preset browser.
class FilterWalk
{
public:
    // The catalogue is filled before the browser is built. ASSERT cannot be used directly in a
    // constructor since it returns, but it can inside the lambda; if it fails there, browser stays
    // null.
    FilterWalk()
    {
        rig.UseCatalogue(testing::kFilterLevelsCatalogue);
        rig.Run(
            [&]
            {
                ASSERT_TRUE(rig.Hw().BuildSysexBrowser("Dorvel mk3", true));
                browser = dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser());
            });
        rig.Messages();
    }
    // Takes the button's place on the display, counted from 0. Places 0, 2 and 3 open the types,
    // the characteristics and the banks; place 1 is blank with this catalogue.
    void Button(int32_t button)
    {
        rig.Run(
            [&]
            {
                rig.Hw().GetParts().HandleScreenButton(button, /*pressed=*/true);
                rig.Hw().GetParts().HandleScreenButton(button, /*pressed=*/false);
            });
    }
    // Moves the cursor by steps rows: one step takes the subtypes of Bass from "Deep" to "Rubber".
    void Turn(int32_t steps)
    {
        rig.Run([&] { rig.Hw().HandleHardwareBrowse(steps, 0.0f); });
    }
    // Sends press and release together, so one call stands for one complete click on the row under
    // the cursor.
    void Click()
    {
        rig.Run(
            [&]
            {
                rig.Hw().HandleHardwareBrowseClick(true);
                rig.Hw().HandleHardwareBrowseClick(false);
            });
    }
    // Sends the back key through the component tree rather than through the hardware calls used by
    // the other steps.
    void Back()
    {
        rig.Run(
            [&]
            {
                ControllerEvent back;
                back.kind = ControllerEvent::kBackButton;
                back.pressed = true;
                SysexComponent::DispatchEvent(*browser, back);
                back.pressed = false;
                SysexComponent::DispatchEvent(*browser, back);
            });
    }
    // What the keyboard shows: the filter list's title and the row under
    // its cursor, or "presets" on the preset screen.
    std::string Shown()
    {
        std::string shown;
        rig.Run(
            [&]
            {
                auto& screen = dynamic_cast<DRV3BrowseFiltersScreen&>(rig.Component("Browse Filters"));
                // State and screen visibility must agree for either answer. When they do not, or
                // when the filter list is empty, the text becomes "state" with the number, which
                // matches no expected value and tells the reader where the walk ended. Rows are
                // checked for being non-empty before the cursor is used as an index.
                if (browser->GetState() == DRV3Browser::BrowsingPresets &&
                    rig.Component("Browse Presets").visible && !screen.visible)
                    shown = "presets";
                else if (browser->GetState() == DRV3Browser::BrowsingFilters && screen.visible &&
                         !screen.model.rows.empty())
                    shown = screen.model.title + ": " + screen.model.rows[screen.model.cursor].text;
                else
                    shown = "state " + std::to_string(browser->GetState());
            });
        return shown;
    }

    ProductScreensRig rig;
    // Not owned: it points into the tree held by the rig, so it is valid only while that tree
    // stands.
    DRV3Browser* browser = nullptr;
};

TEST(SysexProductScreens, TheBackKeyClimbsTheFilterLevelsToThePresets)
{
    FilterWalk walk;
    Brenvik::testing::LogCapture log({"controllers", "controllers ", "gui"}, kLogWarning);
    walk.Button(0);
    EXPECT_EQ(walk.Shown(), "TYPES: Bass");
    // A type with subtypes lists them; back returns to the types with the
    // cursor on that type, and back again to the presets.
    walk.Click();
    EXPECT_EQ(walk.Shown(), "Bass: Deep");
    // Moves off the first subtype, so the step back has to find the cursor of the upper level
    // again and not just keep the current row.
    walk.Turn(1);
    EXPECT_EQ(walk.Shown(), "Bass: Rubber");
    walk.Back();
    EXPECT_EQ(walk.Shown(), "TYPES: Bass");
    walk.Back();
    EXPECT_EQ(walk.Shown(), "presets");
    // Every category's own list returns to the presets at once.
    for (const int32_t button : {0, 2, 3})
    {
        walk.Button(button);
        // Shows that the button did open a list; without it, a button that does nothing would pass
        // the check after Back.
        EXPECT_NE(walk.Shown(), "presets") << button;
        walk.Back();
        EXPECT_EQ(walk.Shown(), "presets") << button;
    }
    // With Shift held back leaves from any level, and leaving releases it.
    walk.Button(0);
    // Goes down to the subtypes first. From there a plain back would lead to the types, so
    // reaching the presets in one step is the effect of Shift.
    walk.Click();
    EXPECT_EQ(walk.Shown(), "Bass: Deep");
    walk.rig.Run([&] { walk.rig.presetBrowser->Hardware().shiftHeld = true; });
    walk.Back();
    EXPECT_EQ(walk.Shown(), "presets");
    walk.rig.Run([&] { EXPECT_FALSE(walk.rig.presetBrowser->Hardware().shiftHeld); });
    // The instruments filter's place does nothing.
    walk.Button(1);
    EXPECT_EQ(walk.Shown(), "presets");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST(SysexProductScreens, AChosenValueFiltersThePresetsAndItsCursorComesBack)
{
    FilterWalk walk;
    // Refers to an object of the rig inside walk, so it must not be used after walk is gone.
    JuceBrenvikLib::PresetBrowserController& presets = *walk.rig.presetBrowser;
    // Listens to one channel more than the other tests here. The messages about presets that could
    // not be loaded are expected, and each is counted and then cleared.
    Brenvik::testing::LogCapture log({"controllers", "controllers ", "gui", "preset"}, kLogWarning);
    // A bank has nothing under it: choosing it shows the presets it holds.
    walk.Button(3);
    EXPECT_EQ(walk.Shown(), "BANKS: Mine");
    walk.Turn(1);
    EXPECT_EQ(walk.Shown(), "BANKS: Factory");
    // Banks have no second level, so the click both sets the selection and leaves the filter
    // screen. Afterwards the tree has no current list.
    walk.Click();
    EXPECT_EQ(walk.Shown(), "presets");
    walk.rig.Run(
        [&]
        {
            EXPECT_EQ(presets.FilterLists().Banks().GetSelection(), (std::set<std::string>{"Factory"}));
            EXPECT_EQ(presets.Hardware().Tree().Current(), nullptr);
        });
    // Its first preset is loaded (here a file that is not there).
    EXPECT_EQ(log.Matching("not loaded: /a").size(), 1U);
    log.Clear();
    // Another list, then the banks again: the cursor is on the chosen bank.
    walk.Button(0);
    // Opening the types in between makes sure the cursor on Factory is found again from the
    // selection and is not just left over from the last list shown.
    EXPECT_EQ(walk.Shown(), "TYPES: Bass");
    walk.Back();
    walk.Button(3);
    EXPECT_EQ(walk.Shown(), "BANKS: Factory");
    walk.rig.Run(
        [&]
        {
            ASSERT_NE(presets.Hardware().Tree().Current(), nullptr);
            // Rows are counted from 0: Mine is row 0 and Factory is row 1.
            EXPECT_EQ(presets.Hardware().Tree().Current()->highlighted, 1);
        });
    walk.Back();
    // A type with one subtype is that subtype: chosen, the presets show.
    walk.Button(0);
    walk.Turn(1);
    EXPECT_EQ(walk.Shown(), "TYPES: Keys");
    // Unlike Bass, which has the subtypes Deep and Rubber and opens a second list, Keys goes
    // straight to the presets. The selection then holds the type's own name.
    walk.Click();
    EXPECT_EQ(walk.Shown(), "presets");
    walk.rig.Run(
        [&] { EXPECT_EQ(presets.FilterLists().Types().GetSelection(), (std::set<std::string>{"Keys"})); });
    EXPECT_EQ(log.Matching("not loaded: /c").size(), 1U);
    log.Clear();
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST(SysexProductScreens, ThePopupsAndTheLikeButtonFollowTheBrowser)
{
    ProductScreensRig rig;
    Brenvik::testing::LogCapture log({"controllers", "controllers ", "gui"}, kLogWarning);
    DRV3Browser* browser = nullptr;
    rig.Run(
        [&]
        {
            ASSERT_TRUE(rig.Hw().BuildSysexBrowser("Dorvel mk3", true));
            // Kept outside the lambda because the later call to rig.Run needs the same browser.
            browser = dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser());
        });
    ASSERT_NE(browser, nullptr);
    rig.Messages();
    rig.Run(
        [&]
        {
            // Part 2's transpose changed from the keyboard, shown once by the
            // transpose popup.
            rig.Hw().GetParts().ShowPartTransposeOrOctave(2, "+1", /*transpose=*/true, 1);

            // The liked state shows on the like button without liking again.
            browser->likeChanged(1);
            // The call must only bring the button's state into line with the preset.
            EXPECT_TRUE(rig.Find<SysexButton>("Like Button").toggled);
        });
    const std::vector<std::string> messages = rig.Messages();
    // An ASSERT, because front() in the next check must not be called on an empty list.
    ASSERT_FALSE(messages.empty());
    // Looks at the first message only, so the popup's message has to come before anything the like
    // button sends. The cast makes the comparison independent of whether char is signed.
    EXPECT_EQ(static_cast<uint8_t>(messages.front()[0]), 27);
    EXPECT_TRUE(AnyMessageHolds(messages, "Part 2 - Transp")) << Hex(messages);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST(SysexProductScreens, ChoosingTheControllerBuildsItsScreens)
{
    ProductScreensRig rig;
    rig.Run(
        [&]
        {
            // Choosing the name builds the tree and the browser as a side effect, under the same
            // root name that BuildSysexBrowser gives in the first test.
            rig.controller.GetHardwareControls().SetMidiControllerName("Dorvel mk3");
            ASSERT_NE(rig.Hw().GetSysexScreenTree().Root(), nullptr);
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root()->name, "Dorvel mk3");
            EXPECT_NE(dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser()), nullptr);

            // A controller without screens of its own leaves none.
            rig.controller.GetHardwareControls().SetMidiControllerName("Generic keyboard");
            // The earlier tree is gone at this point, so pointers to its root, browser or
            // components must not be used after the change of name.
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root(), nullptr);
            EXPECT_EQ(rig.Hw().GetControllerBrowser(), nullptr);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
