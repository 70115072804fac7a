// What a musician types into the editor in the test host, with real X key
// events: every kind of text field takes what is typed, and the browser's
// shortcuts answer, each after the host's window got the keyboard focus
// (as a window manager's activation gives it) and a click into the editor.
// ctest runs the suite on a bare display and under the openbox and fluxbox
// window managers, which hand the focus to the host's window at each click.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "HostStateArchive.h"
#include "HostWindowKeys.h"
#include "TestHome.h"
#include "Vst3Host.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace
{

using namespace Brenvik::Morv::testing;

// The browser's list at 100 %: where a row's name is drawn.
juce::Rectangle<int> RowName(int row)
{
    return {314, 170 + 26 * (row - 1), 180, 18};
}

juce::Point<int> RowCentre(int row)
{
    return {347, 179 + 26 * (row - 1)};
}

// Whether the frame draws a name in the row: some pixels bright as text.
bool RowShows(const juce::Image& frame, int row)
{
    return !BoundsWhere(RowName(row),
                        [&](int x, int y)
                        {
                            const juce::Colour pixel = frame.getPixelAt(x, y);
                            return pixel.getRed() + pixel.getGreen() + pixel.getBlue() > 3 * 150;
                        })
                .isEmpty();
}

// Waits for a frame in which the list shows a second row (or none, when
// second is false).
bool WaitForSecondRow(Brenvik::vst3host::Vst3Host& host, bool second);

bool SearchEdits(const juce::Image& frame)
{
    return EditBorderIn(frame, kSearchBorder);
}

// Waits for a frame of which holds (frame) is true; false when none came in
// time, and the last frame taken is written where a person can look at it.
template <typename Holds>
bool WaitForFrame(Brenvik::vst3host::Vst3Host& host, const std::string& name, Holds holds)
{
    juce::Image frame;
    const bool came = Brenvik::testing::WaitFor(
        [&]
        {
            frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
            return holds(frame);
        },
        kEditorPaintLimit);
    if (!came)
        WritePng(frame, "MorvEditorKeys-" + name + ".png");
    return came;
}

// Waits for what the plug-in keeps (a file, a database row) to hold;
// false when it did not in time, and the editor's last frame is written.
template <typename Holds>
bool WaitForKept(Brenvik::vst3host::Vst3Host& host, const std::string& name, Holds holds)
{
    if (Brenvik::testing::WaitFor(holds, kEditorPaintLimit))
        return true;
    WritePng(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false),
             "MorvEditorKeys-" + name + ".png");
    return false;
}

bool WaitForSecondRow(Brenvik::vst3host::Vst3Host& host, bool second)
{
    return WaitForFrame(host, second ? "rows" : "one-row",
                        [&](const juce::Image& frame)
                        { return RowShows(frame, 1) && RowShows(frame, 2) == second; });
}

bool Keys(const std::vector<std::string>& keys)
{
    std::vector<std::string> args{"key", "--delay", "60"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Xdotool(args);
}

bool Type(const std::string& text)
{
    return Xdotool({"type", "--delay", "60", text});
}

// The keyboard focus on the host's window, as a window manager's activation
// gives it (a click on the title bar, a switch between windows), then a
// click at a point of the editor: the editor takes the focus back. As with
// a person's click, which comes long after, the editor has read its loss of
// the focus before the click: else a click that a busy machine lets come
// first would find the editor still counting itself focused.
bool ClickAfterActivation(const Brenvik::vst3host::Vst3Host& host, const std::string& window,
                          juce::Point<int> at)
{
    if (!Xdotool({"windowfocus", "--sync", window}))
        return false;
    host.SettleRunLoop();
    return Click(window, at);
}

// A click into a text field (at the middle of its height) after the
// window's activation, the field's text, once the field shows its edit,
// selected by the keyboard and text typed over it.
bool TypeInto(Brenvik::vst3host::Vst3Host& host, const std::string& window, juce::Point<int> field,
              const std::string& text)
{
    const juce::Rectangle<int> topBorder(field.x - 100, field.y - 17, 200, 10);
    return ClickAfterActivation(host, window, field) &&
           WaitForFrame(host, "edit-" + text,
                        [&](const juce::Image& frame) { return EditBorderIn(frame, topBorder); }) &&
           Keys({"ctrl+a"}) && Type(text);
}

bool WaitForNoise(Brenvik::vst3host::Vst3Host& host, float value)
{
    return WaitForKept(host, "noise",
                       [&] { return std::abs(host.ControllerValue("Osc Noise") - value) < 0.01f; });
}

// Whether the plug-in's state names text (a preset's name, say).
bool StateHolds(const Brenvik::vst3host::Vst3Host& host, const std::string& text)
{
    return ComponentArchive(host.SaveState()).find(text) != std::string::npos;
}

bool WaitForFile(Brenvik::vst3host::Vst3Host& host, const std::filesystem::path& path)
{
    return WaitForKept(host, path.filename().string(), [&] { return std::filesystem::exists(path); });
}

// Two user presets of bank "My Sounds": "Aaa First" and "Zz Typed", the
// only one with the noise at 0.25, which a search of its name lists alone;
// the factory "Init" plays. The folder of the user's banks.
std::filesystem::path SaveTwoUserPresets(Brenvik::vst3host::Vst3Host& host)
{
    const std::filesystem::path first = host.SaveUserPreset("My Sounds", "Aaa First");
    host.SetParameter("Osc Noise", 0.25f);
    host.SaveUserPreset("My Sounds", "Zz Typed");
    host.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kEditorBundle, "Init"));
    return first.parent_path().parent_path();
}

// Types into the open browser's search and loads the one preset it finds.
void ExpectTheSearchFindsZzTyped(Brenvik::vst3host::Vst3Host& host, const std::string& window)
{
    ASSERT_TRUE(Type("zz typed"));
    ASSERT_TRUE(WaitForSecondRow(host, false)) << "the typed search lists more than one preset";
    ASSERT_TRUE(Click(window, RowCentre(1)));
    EXPECT_TRUE(WaitForNoise(host, 0.25f)) << "the search did not find the typed name";
}

// BROWSE, then a click into the search after the window's activation, as a
// person does before typing: the search shows its edit.
void OpenTheSearch(Brenvik::vst3host::Vst3Host& host, const std::string& window, juce::Image& frame)
{
    ASSERT_TRUE(Click(window, kBrowseButton));
    ASSERT_TRUE(WaitForChangeIn(host, frame, kListHeader)) << "BROWSE shows no list";
    ASSERT_TRUE(ClickAfterActivation(host, window, kSearchBox));
    ASSERT_TRUE(WaitForFrame(host, "search-click", SearchEdits)) << "the search box shows no editing";
}

// Waits for a frame in which the popups' colour covers area.
bool WaitForPopup(Brenvik::vst3host::Vst3Host& host, const std::string& name, juce::Rectangle<int> area)
{
    return WaitForFrame(host, name,
                        [&](const juce::Image& frame)
                        { return ColourShare(frame, area, juce::Colour(kPopupBody)) >= 0.8; });
}

// The save popup's NAME and BANK fields.
const juce::Point<int> kSaveName{645, 373};
const juce::Point<int> kSaveBank{630, 475};
// A tag's row and the rename popup's field.
const juce::Point<int> kRedTag{1054, 579};
const juce::Rectangle<int> kRenameBody{430, 440, 300, 10};
const juce::Point<int> kRenameField{600, 466};

// The search, the information panel's name, a tag's name and the save
// popup's NAME and BANK, each typed into after a click as a person does;
// what was typed is read back from the files and the database.
TEST(MorvEditorKeysTest, TypedKeysReachEveryKindOfTextField)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    const std::filesystem::path banks = SaveTwoUserPresets(host);
    host.OpenEditor();
    juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);

    ASSERT_NO_FATAL_FAILURE(OpenTheSearch(host, window, frame));
    ExpectTheSearchFindsZzTyped(host, window);

    // The loaded preset's name in the information panel: Return renames it.
    ASSERT_TRUE(TypeInto(host, window, kInfoName, "Zz Renamed"));
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitForFile(host, banks / "My Sounds" / "Zz Renamed"))
        << "the information's name took no typing";

    // A tag's row renamed through its menu and the rename popup.
    ASSERT_FALSE(OpenMenu(host, {900, 500, 300, 200},
                          [&] {
                              return Move(window, kRedTag) && Xdotool({"click", "3"});
                          })
                     .isEmpty())
        << "no menu on the tag";
    ASSERT_TRUE(Keys({"Down", "Return"}));
    ASSERT_TRUE(WaitForPopup(host, "rename", kRenameBody)) << "no rename popup";
    ASSERT_TRUE(TypeInto(host, window, kRenameField, "Crimson"));
    ASSERT_TRUE(Keys({"Return"}));
    const std::string database = home.Path() + "/share/Brenvik/preset/db.db3";
    EXPECT_TRUE(WaitForKept(
        host, "tag",
        [&]
        {
            return Brenvik::testing::RunSqliteShell(
                       database, "SELECT display_name FROM Tags_V2 WHERE name = 'Red';") == "Crimson\n";
        }))
        << "the tag's new name did not arrive";

    // SAVE on a factory preset: the popup's NAME and BANK.
    host.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kEditorBundle, "Init"));
    ASSERT_TRUE(Click(window, kSaveButton));
    ASSERT_TRUE(WaitForPopup(host, "save", kSaveBody)) << "no save popup";
    ASSERT_TRUE(TypeInto(host, window, kSaveName, "Typed Name"));
    ASSERT_TRUE(TypeInto(host, window, kSaveBank, "Typed Bank"));
    ASSERT_TRUE(Click(window, kSaveConfirm));
    EXPECT_TRUE(WaitForFile(host, banks / "Typed Bank" / "Typed Name")) << "NAME or BANK took no typing";
    host.CloseEditor();
}

// The browser's shortcuts from the keyboard, the editor clicked once as a
// person does before typing: Ctrl+F opens the browser with its search
// edited, Alt+Ctrl+L shows every preset again, Alt+Ctrl+S saves the user
// preset the search loaded in place, Alt+Ctrl+2 lists the second type and
// Alt+Ctrl+8 (the main row's or the keypad's) the eighth, Alt+Ctrl+Shift+S
// opens Save As.
TEST(MorvEditorKeysTest, TheBrowsersShortcutsAnswerTheKeyboard)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    const std::filesystem::path typed = SaveTwoUserPresets(host) / "My Sounds" / "Zz Typed";
    host.OpenEditor();
    juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    // The header's empty stretch under the subtitle.
    ASSERT_TRUE(ClickAfterActivation(host, window, {290, 44}));

    ASSERT_TRUE(Keys({"ctrl+f"}));
    ASSERT_TRUE(WaitForFrame(host, "ctrl-f", SearchEdits))
        << "Ctrl+F opens no browser with its search edited";
    ExpectTheSearchFindsZzTyped(host, window);

    // Every preset again, the list shown where the one loaded is.
    ASSERT_TRUE(Keys({"ctrl+alt+l"}));
    EXPECT_TRUE(WaitForSecondRow(host, true)) << "Alt+Ctrl+L leaves the list narrowed";

    const std::string saved = Brenvik::testing::ReadWhole(typed.string());
    host.SetParameter("Osc Noise", 0.75f);
    ASSERT_TRUE(Keys({"ctrl+alt+s"}));
    EXPECT_TRUE(WaitForKept(host, "save-in-place",
                            [&] { return Brenvik::testing::ReadWhole(typed.string()) != saved; }))
        << "Alt+Ctrl+S did not save the user preset";

    // The types in the list's order: Bass, then Keys, whose first preset is
    // Bell Tines; the eighth, Sequence, from the main row's 8 and the
    // keypad's, starts with Random Steps.
    const struct
    {
        const char* key;
        const char* first;
    } types[] = {{"ctrl+alt+2", "Bell Tines"},
                 {"ctrl+alt+8", "Random Steps"},
                 {"ctrl+alt+2", "Bell Tines"},
                 {"ctrl+alt+KP_8", "Random Steps"}};
    for (const auto& type : types)
    {
        ASSERT_FALSE(StateHolds(host, type.first)) << type.key;
        frame = host.WaitForEditorFrame(kEditorPaintLimit);
        ASSERT_TRUE(Keys({type.key}));
        ASSERT_TRUE(WaitForChangeIn(host, frame, RowName(1))) << type.key << " leaves the list";
        ASSERT_TRUE(Click(window, RowCentre(1)));
        EXPECT_TRUE(WaitForKept(host, type.key, [&] { return StateHolds(host, type.first); }))
            << type.key << " did not list its type";
    }

    ASSERT_TRUE(Keys({"ctrl+alt+shift+s"}));
    EXPECT_TRUE(WaitForPopup(host, "save-as", kSaveBody)) << "Alt+Ctrl+Shift+S opens no Save As";
    ASSERT_TRUE(Keys({"Escape"}));
    host.CloseEditor();
}

// A name of letters the name boxes do not take (a script's save, an
// import) is found by typing it into the search, each letter by its key
// symbol as X delivers a keyboard layout's.
TEST(MorvEditorKeysTest, TheSearchFindsANameOfAnyScriptTyped)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    const std::string name = "\xC3\x9Cn\xC3\xAF \xE5\x90\x8D\xE5\x89\x8D";
    host.SaveUserPreset("My Sounds", "Aaa First");
    host.SetParameter("Osc Noise", 0.25f);
    ASSERT_FALSE(host.SaveUserPreset("My Sounds", name).empty());
    host.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kEditorBundle, "Init"));
    host.OpenEditor();
    juce::Image frame = host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);

    ASSERT_NO_FATAL_FAILURE(OpenTheSearch(host, window, frame));
    // Each letter on a key of the map, a capital by Shift.
    const KeyboardLetters letters(name);
    ASSERT_EQ(letters.WhyNot(), "");
    ASSERT_TRUE(Type(name));
    ASSERT_TRUE(WaitForSecondRow(host, false)) << "the typed search lists more than one preset";
    WritePng(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false),
             "MorvEditorKeys-search-typed.png");
    ASSERT_TRUE(Click(window, RowCentre(1)));
    EXPECT_TRUE(WaitForNoise(host, 0.25f)) << "the search did not find the typed name";
    host.CloseEditor();
}

// Keys the editor does not use reach the host's window, as the host's
// shortcuts need (Ctrl+S saves a session, the space bar rolls); the editor's
// own (Ctrl+F) and what is typed into a text field stay in the editor: the
// next key the host's window receives after them is the one pressed next.
TEST(MorvEditorKeysTest, KeysTheEditorDoesNotUseReachTheHostsWindow)
{
    if (!Xdotool({"--version"}))
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    TestHome home;
    Brenvik::vst3host::Vst3Host host(kEditorBundle);
    host.OpenEditor();
    host.WaitForEditorFrame(kEditorPaintLimit);
    const std::string window = std::to_string(host.EditorWindow());
    ASSERT_EQ(host.EditorBounds().getWidth(), 1200);
    HostWindowKeys received(host.EditorWindow());
    ASSERT_TRUE(ClickAfterActivation(host, window, {290, 44}));

    struct Case
    {
        std::vector<std::string> keys;
        std::string symbol;
        bool ctrl;
    };
    const std::vector<Case> cases{
        {{"ctrl+s"}, "s", true},
        {{"space"}, "space", false},
        {{"F5"}, "F5", false},
        {{"ctrl+f", "F6"}, "F6", false},
        // Into the search Ctrl+F left edited.
        {{"a", "b", "space", "F7"}, "F7", false},
    };
    for (const Case& pressed : cases)
    {
        const std::string named = pressed.keys.front();
        ASSERT_TRUE(Keys(pressed.keys));
        const std::optional<ReceivedKey> key = received.Next(kEditorPaintLimit);
        ASSERT_TRUE(key.has_value()) << named << ": the host's window received no key";
        EXPECT_EQ(key->symbol, pressed.symbol) << named;
        EXPECT_EQ(key->ctrl, pressed.ctrl) << named;
    }
    EXPECT_TRUE(SearchEdits(host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false)))
        << "Ctrl+F opened no search to type into";
    host.CloseEditor();
}

} // namespace
