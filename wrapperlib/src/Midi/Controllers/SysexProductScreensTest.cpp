// The controller screens the product ships, built from its own resources.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SourceRoot.h"
#include "wrapperlib/src/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/Midi/Controllers/SysexComponent.h"
#include "wrapperlib/src/Midi/Controllers/SysexScreen.h"
#include "wrapperlib/src/Midi/Controllers/SysexShared.h"
#include "wrapperlib/src/Midi/Controllers/SysexUIBuilder.h"
#include "wrapperlib/src/Midi/OutputHWManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The third model on the fake port, with the product's resources.
class ProductScreensRig : public testing::Drv3Rig
{
public:
    // The folder belongs to a process-wide singleton, so the old one is saved in the initialiser
    // before the body replaces it. The base rig is constructed before either step and therefore
    // still sees the previous folder.
    ProductScreensRig() : mSavedResources(Resources::GetInstance()->GetResourcesFolder())
    {
        Resources::GetInstance()->SetResourcesFolder(std::string(Brenvik::testing::kSourceRoot) +
                                                     "/resources/");
    }
    // Puts the saved folder back so that later tests in the same process are not run on the
    // product's resources. This body runs before the base rig is destroyed.
    ~ProductScreensRig() { Resources::GetInstance()->SetResourcesFolder(mSavedResources); }
    ProductScreensRig(const ProductScreensRig&) = delete;
    ProductScreensRig& operator=(const ProductScreensRig&) = delete;

    // Looks a component up by its exact name. The screens have to be built first: at() throws
    // std::out_of_range for a name that is not there, which fails the test instead of returning a
    // null.
    SysexComponent& Component(const std::string& name)
    {
        return *Hw().GetSysexScreenTree().Shared()->components.at(name);
    }

private:
    std::string mSavedResources;
};

// Renders messages as readable text, so that a failed comparison shows the bytes. Each byte
// becomes two digits and a space and each message ends with a bar: the bytes 1, 0, 0, 0 give "01
// 00 00 00 | ". No messages give an empty string.
std::string Hex(const std::vector<std::string>& messages)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::string& message : messages)
    {
        for (const char byte : message)
        {
            // The high half goes first, and the mask keeps the index within the sixteen digits:
            // 0x6F gives 6, then F.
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
    // Created before the build so that warnings raised while the description is read are caught as
    // well.
    Brenvik::testing::LogCapture log({"controllers", "controllers ", "gui"}, kLogWarning);
    rig.Run(
        [&]
        {
            // A failed ASSERT inside the lambda leaves only the lambda; the test itself goes on
            // after Run.
            ASSERT_TRUE(rig.Hw().BuildSysexBrowser("Dorvel mk3", true))
                << rig.Hw().GetSysexScreenTree().LastError();
            auto* browser = dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser());
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root()->name, "Dorvel mk3");
            EXPECT_EQ(browser->name, "Browser");
            // Marking hidden children in the name lets one comparison check the set of children,
            // their order and their initial visibility.
            std::vector<std::string> names;
            for (const auto& child : browser->children)
                names.push_back(child->name + (child->visible ? "" : " (hidden)"));
            EXPECT_EQ(names,
                      (std::vector<std::string>{
                          "Browse Presets", "Browse Part Presets (hidden)", "Browse Filters (hidden)",
                          "Keyboard Settings (hidden)", "Edit Preset (hidden)", "More Menu (hidden)",
                          "Playlists (hidden)", "Value Popup", "Split Popup", "Transpose Popup",
                          "Browsing Presets State", "Browsing Filters State", "Hotswap State",
                          "Remove Part 2 State", "Keyboard Settings State", "Edit Preset State", "Back"}));
            EXPECT_EQ(rig.Component("Browse Presets").children.size(), 8U);

            // Browsing for a part shows the part's screen in place of the
            // preset screen, and back.
            browser->hotswappedSlotChanged(1);
            EXPECT_FALSE(rig.Component("Browse Presets").visible);
            EXPECT_TRUE(rig.Component("Browse Part Presets").visible);
            browser->hotswappedSlotChanged(0);
            EXPECT_TRUE(rig.Component("Browse Presets").visible);
            EXPECT_FALSE(rig.Component("Browse Part Presets").visible);
        });
    // The streamed part is evaluated only when the expectation fails, and then there is at least
    // one line, so front() is never called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST(SysexProductScreens, ASoftConnectRedrawsTheShippedScreens)
{
    ProductScreensRig rig;
    // Chosen as the plug-in does: built, then the current preset shown.
    rig.Run(
        [&]
        {
            rig.controller.SetMidiControllerName("Dorvel mk3");
            ASSERT_NE(rig.Hw().GetControllerBrowser(), nullptr);
            // The refresh callback is called directly, so the test does not depend on a timer
            // firing.
            rig.Component("Browse Presets").timerCallback(SysexComponent::kRefreshTimer);
        });
    // Takes out what the build and the refresh sent, so that the comparison below sees only the
    // messages of the soft connect.
    rig.Messages();
    rig.Run([&] { rig.Hw().OnSoftConnect(); });
    const std::vector<std::string> messages = rig.Messages();
    // The eight display buttons cleared, then the preset screen: no preset
    // loaded, no type, no icons.
    EXPECT_EQ(Hex(messages), "01 00 00 00 | 02 00 00 00 | 03 00 00 00 | 04 00 00 00 | 05 00 00 00 | "
                             "06 00 00 00 | 07 00 00 00 | 08 00 00 00 | "
                             "0C 00 42 72 6F 77 73 65 20 74 6F 20 6C 6F 61 64 00 01 00 00 03 00 04 00 00 | ");
    // The last message is also compared with the formatter's result, which ties the literal bytes
    // above to the two-line format: a title and an empty second line.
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

// Searches the raw bytes of each message. The text is a std::string with its own length, so it may
// contain zero bytes, as the four-byte search for 1, 0, 0, 0 below does. An empty text is found in
// any message, so callers skip the check for it.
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
        // The browser state expected after the key. The More Menu row expects 0, the same value as
        // after going back, so for that row only the visibility checks prove that the screen
        // opened.
        int32_t state;
        std::string screen;
        // Text the opened screen sends.
        std::string shows;
        // The filter category it opens, none elsewhere.
        int32_t category;
        // Whether the back key returns to the preset screen: a filter list
        // steps back through the preset browser's levels first.
        bool backReturns;
    };
    // Serves twice: it marks the rows that need no catalogue, and it is the category index
    // expected while no filter list is open.
    const int32_t none = OutputHWManager::kNoFilterCategory;
    const std::vector<Case> cases{
        {0, 1, "Browse Filters", "Bass", 0, false},
        {2, 1, "Browse Filters", "", 1, false},
        {3, 1, "Browse Filters", "", 2, false},
        {5, 4, "Keyboard Settings", "KEYBOARD SETTINGS", none, true},
        {6, 5, "Edit Preset", "EDITING PART 1", none, true},
        {7, 0, "More Menu", "ADD PART 2", none, true},
    };
    // Each row gets a rig of its own, so a screen left open by one button cannot influence the
    // next row.
    for (const Case& test : cases)
    {
        SCOPED_TRACE("button " + std::to_string(test.button));
        ProductScreensRig rig;
        // Only the filter lists need database rows; the text "Bass" expected for the first button
        // is the type inserted by the catalogue. It is loaded before the screens are built.
        if (test.category != none)
        {
            rig.UseCatalogue(kProductCatalogue);
        }
        Brenvik::testing::LogCapture log({"controllers", "controllers ", "gui"}, kLogWarning);
        // Filled in by the lambda through its reference capture and read after Run returns, so Run
        // must have finished the lambda by then.
        DRV3Browser* browser = nullptr;
        rig.Run(
            [&]
            {
                ASSERT_TRUE(rig.Hw().BuildSysexBrowser("Dorvel mk3", true))
                    << rig.Hw().GetSysexScreenTree().LastError();
                browser = dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser());
            });
        // Checked again outside the lambda, because a failed ASSERT in there would not stop the
        // test before the pointer is used below.
        ASSERT_NE(browser, nullptr);
        // Drops the messages of the build, or the text checks below could be met by the initial
        // drawing.
        rig.Messages();

        // The key as the plug-in controller hands it over: press, release.
        rig.Run(
            [&]
            {
                rig.Hw().HandleScreenButton(test.button, true);
                rig.Hw().HandleScreenButton(test.button, false);
            });
        std::vector<std::string> messages = rig.Messages();
        rig.Run(
            [&]
            {
                EXPECT_EQ(browser->GetState(), test.state);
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

        if (!test.backReturns)
        {
            // The log is checked here too, since the continue skips the check at the end of the
            // loop.
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
            continue;
        }
        ControllerEvent back;
        back.kind = ControllerEvent::kBackButton;
        rig.Run(
            [&]
            {
                // One event object is sent twice, as press and then as release; the state is read
                // only after both.
                back.pressed = true;
                SysexComponent::DispatchEvent(*browser, back);
                back.pressed = false;
                SysexComponent::DispatchEvent(*browser, back);
                EXPECT_EQ(browser->GetState(), 0);
                EXPECT_FALSE(rig.Component(test.screen).visible);
                EXPECT_TRUE(rig.Component("Browse Presets").visible);
            });
        // Replaces the messages of the opening, so the checks below see only what the back key
        // caused.
        messages = rig.Messages();
        // The preset screen and its buttons are drawn again.
        EXPECT_TRUE(AnyMessageHolds(messages, "Browse to load")) << Hex(messages);
        EXPECT_TRUE(AnyMessageHolds(messages, "MORE")) << Hex(messages);
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    }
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
            browser = dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser());
        });
    ASSERT_NE(browser, nullptr);
    rig.Messages();
    rig.Run(
        [&]
        {
            // Part 2's transpose, shown once by the transpose popup.
            ControllerEvent transpose;
            transpose.kind = ControllerEvent::kPartValueShown;
            transpose.number = 2;
            transpose.text = "+1";
            transpose.flag = 1;
            transpose.amount = 1;
            EXPECT_TRUE(SysexComponent::DispatchEvent(*browser, transpose));

            // The liked state shows on the like button without liking again.
            browser->likeChanged(1);
            EXPECT_TRUE(rig.Find<SysexButton>("Like Button").toggled);
        });
    const std::vector<std::string> messages = rig.Messages();
    // Stops the test here when nothing was sent, as front() below needs at least one message.
    ASSERT_FALSE(messages.empty());
    // Only the first message's leading byte is compared, so another message sent ahead of it fails
    // the test. The text check that follows accepts any position and matches only the start of the
    // popup's title.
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
            // The test never calls the build itself: setting the name has to be enough to create
            // the tree and its browser.
            rig.controller.SetMidiControllerName("Dorvel mk3");
            ASSERT_NE(rig.Hw().GetSysexScreenTree().Root(), nullptr);
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root()->name, "Dorvel mk3");
            EXPECT_NE(dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser()), nullptr);

            // A controller without screens of its own leaves none.
            rig.controller.SetMidiControllerName("Generic keyboard");
            // Both must be null after the change, so neither the tree nor the browser of the
            // previous controller stays reachable.
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root(), nullptr);
            EXPECT_EQ(rig.Hw().GetControllerBrowser(), nullptr);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
