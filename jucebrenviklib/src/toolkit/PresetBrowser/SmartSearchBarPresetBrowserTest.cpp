/*
 * Drives the preset browser's search field in a panel built from XML over the fixture's database.
 * Text put in the bar turns into chips once Refresh fires the refresh timer by hand; a chosen chip
 * becomes a filter, which the tests read back from the controller through rig.browser, from the
 * row list and from the signals Recorded collects. Build has to succeed before Bar or Dialog is
 * used, as both look their component up in the built view. Tests which send keys through Press or
 * Type also need ShowWindow, and skip themselves when it returns false.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBarPresetBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/ActiveFiltersComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SearchResultDialog.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/BrowserViewFixture.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Names = std::vector<std::string>;
using ButtonTesting::ButtonSignal;

// With zones, each section's result component is nested in a zone component; without them the
// results sit directly under the dialog, which is the layout the refusal test needs.
std::string SearchDialogXml(bool withZones)
{
    // Later expectations repeat these values: the height of 30 is one row of chips, ff3060a0 fills
    // the chip that has the keyboard, ffa0a0a0 is the text of a chip not yet in force and ffffcc00
    // that of one whose filter is active.
    std::string xml = R"(<search-result-dialog title="SearchResultDialog" x="200" y="24" w="400" h="30"
        bg-color="ff101010" text-color="ffc0c0c0" hover-color="ff3060a0" item-bg-color="ff202020"
        item-text-color="ffa0a0a0" item-text-color-active="ffffcc00">)";
    for (const char* kind : SearchResultDialog::kSectionNames)
    {
        const std::string result = std::string(R"(<smartcomponent title=")") + kind +
                                   R"( Filter Result" x="4" y="3" w="392" h="24"/>)";
        // The conditional covers the whole concatenation, so a section adds either the zone with
        // the result inside it or the bare result, never both.
        xml += withZones ? std::string(R"(<smartcomponent title=")") + kind +
                               R"( Filter Zone" x="0" y="0" w="400" h="30">)" + result + "</smartcomponent>"
                         : result;
    }
    return xml + "</search-result-dialog>";
}

// The browser panel with the search bar, its dialog and the active-filters
// strip, over the rig's real database, in a window for the keyboard.
class PresetSearchTest : public testing::BrowserViewFixture
{
protected:
    // Runs before the base fixture is torn down, so a root that was put in a window leaves the
    // desktop while it is still whole. For tests that never showed a window the call does nothing.
    ~PresetSearchTest() override { root.removeFromDesktop(); }

    // Returns the error text of the build; an empty string means success, which is why tests
    // assert that it equals "".
    std::string Build(bool withZones = true)
    {
        // The bar stands at x 200, y 0 and is 400 wide and 24 high, so a dialog opened right under
        // it starts at (200, 24) with width 400. The bounds checked in the tests come from this.
        return BuildView(R"(
            <presetbrowser title="Preset Browser" x="0" y="0" w="1000" h="600">
              <smartsearchbarpresetbrowser title="searchbar" x="200" y="0" w="400" h="24"/>
              <activefilterscomponent title="Active Filters" x="620" y="0" w="300" h="24" item-h="20"/>
              <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="200" h="200" item-h="20"/>
              <smartfilledcomponent title="Grid Types Filter" x="0" y="220" w="200" h="200" item-h="20"/>
              <presetbrowserresultlistheader title="PRL Header" x="200" y="40" w="800" h="30" )" +
                         testing::kResultListStyle + R"(>
                <button title="PRL Header Favorites Button" x="0" y="4" w="20" h="20" toggle="1"/>
                <button title="PRL Header Featured Button" x="0" y="4" w="20" h="20" toggle="1"/>
              </presetbrowserresultlistheader>
              <presetbrowserresultlist title="PRL Body" x="200" y="80" w="800" h="480" )" +
                         testing::kResultListStyle + "/>" + SearchDialogXml(withZones) + "</presetbrowser>" +
                         testing::kMessagePopup);
    }
    // Looked up by title on each call, so no pointer to a bar of an earlier build is kept. Needs a
    // successful Build first.
    SmartSearchBarPresetBrowser& Bar()
    {
        return *dynamic_cast<SmartSearchBarPresetBrowser*>(builder.FindComponent("searchbar"));
    }
    // Goes through the bar rather than the builder, so a test that uses it also relies on the bar
    // having found its dialog.
    SearchResultDialog& Dialog() { return *Bar().GetResultDialog(); }
    // "Category:name" of every chip, in placement order.
    Names Chips()
    {
        // A chip for the type Pad reads "Type:Pad", so equal names in different categories stay
        // apart in the comparisons.
        Names names;
        for (const SearchResultComponent* chip : Dialog().GetChips())
            names.push_back(std::string(SearchFilters::GetDisplayName(chip->GetFilter().category)) + ":" +
                            chip->GetFilter().name);
        return names;
    }
    // Presets of more types than a row shows.
    void AddLeadTypes()
    {
        // Six names share the start "Ld" and two the start "Wwww", which gives one search with too
        // many matches for a row and one whose matches are too wide for it.
        std::string sql;
        const char* names[] = {"Ld A", "Ld B", "Ld C",           "Ld D",
                               "Ld E", "Ld F", "Wwww Lead Long", "Wwww Lead Loud"};
        for (int i = 0; i < 8; ++i)
        {
            // One key serves both inserts, so the preset's type_v2 points at the type added just
            // before it. For i = 0 that is type 100 "Ld A" with preset "lead100" at "/lead100";
            // the last key is 107.
            const std::string key = std::to_string(100 + i);
            sql += "INSERT INTO Types_V2 (key_id, name) VALUES (" + key + ", '" + names[i] +
                   "');INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, type_v2, "
                   "file_path, time_last_save) VALUES (" +
                   key + ", 'lead" + key + "', 51, 1, 1, " + key + ", '/lead" + key + "', '0');";
        }
        ::Brenvik::testing::RunSqliteShell(rig.root + "/db.db3", sql);
    }
    // False means there is no usable window; the caller then has to skip, because Press goes
    // through the window's peer.
    bool ShowWindow() { return testing::ShowInWindow(root); }
    // A key as the window receives it: to the focused component and up.
    void Press(const juce::KeyPress& key) { root.getPeer()->handleKeyPress(key); }
    // Sends each byte as its own key press, so the text has to be plain ASCII. The editor must
    // already hold the keyboard. The suggestions do not follow from typing alone: Refresh has to
    // be called after it.
    void Type(const std::string& text)
    {
        for (const char c : text)
            Press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
        // The editor tells its listeners later, from the message loop.
        static_cast<juce::TextEditor::Listener&>(Bar()).textEditorTextChanged(Bar().GetEditor());
    }
    // Calls the timer's callback directly, so no test waits for the delay or needs a running
    // message loop.
    void Refresh() { Bar().timerCallback(SmartSearchBar::kRefreshTimer); }
    // Sorted, so that expectations depend on which presets pass the filters and not on the order
    // of the list.
    Names Listed()
    {
        Names names;
        for (const PresetListEntry& row : rig.browser->GetRows())
            names.push_back(row.id.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The bar's signals, in order.
    Names Recorded()
    {
        // The first call makes the connections, so a test calls it once before the action it wants
        // to observe; what the bar emitted earlier is not seen. Each later call hands over what
        // has arrived since the one before. The connections belong to the bar that exists at that
        // first call.
        if (connections.empty())
        {
            // Integer signals are noted with their value, as in "IsEmpty 1", and the void ones
            // below by name alone. The lambdas copy the pointer to a string literal, which stays
            // valid after the loop ends.
            for (const char* name : {"FilterValidated", "IsEmpty"})
                connections.emplace_back(
                    ButtonSignal<void(int)>(Bar(), name)
                        .connect([this, name](int value)
                                 { signals.push_back(name + (" " + std::to_string(value))); }));
            for (const char* name : {"FilterValidatedVoid", "DeleteKeyPressed"})
                connections.emplace_back(
                    ButtonSignal<void()>(Bar(), name).connect([this, name] { signals.push_back(name); }));
        }
        return TakeSignals();
    }
};

// Calls ShowResults directly, without the bar's text or timer, so the cases check only matching,
// the layout in rows and the dialog's size.
TEST_F(PresetSearchTest, TheDialogShowsTheMatchingTypesSubtypesAndBanksAsChips)
{
    AddLeadTypes();
    ASSERT_EQ(Build(), "");
    // The dialog floats over the whole view; its rows show their zones.
    EXPECT_EQ(Dialog().getParentComponent(), &root);
    for (const char* kind : SearchResultDialog::kSectionNames)
        EXPECT_EQ(builder.FindComponent(std::string(kind) + " Filter Result")->GetBackground().GetOwnColour(),
                  std::optional<juce::Colour>(juce::Colours::transparentWhite))
            << kind;
    // Here rows counts the sections with at least one chip. "ba" matches Bass among the types and
    // Sub Bass among the subtypes, which makes 2 rows. The cases also show that a match may lie
    // inside a name and that case is ignored: "LD " finds "Ld A".
    const struct
    {
        const char* text;
        Names chips;
        int rows;
    } cases[] = {
        {"ba", {"Type:Bass", "Subtype:Sub Bass"}, 2},
        {"I", {"Subtype:Piano", "Subtype:Choir", "Bank:Bright", "Bank:Mine"}, 2},
        // Six types match, a row takes three.
        {"LD ", {"Type:Ld A", "Type:Ld B", "Type:Ld C"}, 1},
        // A chip that would overflow its row is left out.
        {"wwww", {"Type:Wwww Lead Long"}, 1},
        {"dark", {"Bank:Dark"}, 1},
        {"zzz", {}, 0},
        // LIKE's wildcards and a quote are matched as themselves.
        {"_", {}, 0},
        {"%", {}, 0},
        {"'", {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Dialog().ShowResults(c.text, 200, 24, 400);
        Names chips = Chips();
        Names expected = c.chips;
        // The database's order within a row is its own.
        const auto byCategory = [](const std::string& a, const std::string& b) { return a < b; };
        // Both lists are sorted the same way, so the comparison checks which chips are present and
        // leaves their placement open.
        std::sort(chips.begin(), chips.end(), byCategory);
        std::sort(expected.begin(), expected.end(), byCategory);
        EXPECT_EQ(chips, expected);
        // With no match the dialog has to be closed as well as hidden; its bounds are then not
        // checked.
        EXPECT_EQ(Dialog().IsOpen(), c.rows > 0);
        EXPECT_EQ(Dialog().isVisible(), c.rows > 0);
        if (c.rows > 0)
        {
            // The height follows the rows shown: 2 rows give 60, 1 row gives 30. Position and
            // width are those passed to ShowResults.
            EXPECT_EQ(Dialog().getBounds(), juce::Rectangle<int>(200, 24, 400, 30 * c.rows));
            EXPECT_EQ(Dialog().shownZones, c.rows);
        }
    }
}

TEST_F(PresetSearchTest, ADialogWithoutItsZonesOrOfAnotherKindIsRefused)
{
    // The second Build(false) is evaluated only if the expectation fails, to print the error, so a
    // passing test builds this view once.
    EXPECT_NE(Build(false).find("SearchResultDialog not all mandatory Zones component have been found."),
              std::string::npos)
        << Build(false);
    // Empties what the first build recorded, so that the next one does not meet the earlier dialog
    // under the same name.
    root.ClearRecordedChildren();
    builder.GetShared().mComponents.clear();
    // A component with the dialog's title exists here but is a plain smartcomponent, so the lookup
    // by name succeeds and the type check is what reports the error.
    const std::string error =
        BuildView(R"(<smartsearchbarpresetbrowser title="searchbar" x="200" y="0" w="400" h="24"/>
                     <smartcomponent title="SearchResultDialog" x="0" y="0" w="10" h="10"/>)");
    EXPECT_NE(error.find("Mandatory component SearchResultDialog has wrong type."), std::string::npos)
        << error;
    // The type error has to arrive without the bar's own class prefix.
    EXPECT_EQ(error.find("[SmartSearchBarPresetBrowser]"), std::string::npos) << error;
}

TEST_F(PresetSearchTest, AClickedChipBecomesAFilterAndTheTextIsEmptied)
{
    ASSERT_EQ(Build(), "");
    // Typed in: the suggestions are for a text being edited.
    Bar().SetEditMode(true);
    Bar().SetText("pa");
    Refresh();
    // Connects only now, after the text was set and refreshed, so the signals of entering "pa" are
    // not part of the list checked after the click.
    Recorded();
    ASSERT_EQ(Chips(), Names{"Type:Pad"});
    SearchResultComponent& chip = *Dialog().GetChips()[0];
    EXPECT_EQ(chip.getName().toStdString(), "Type Pad Filter Result");
    // The handler is created directly because this test shows no window, and JUCE's
    // getAccessibilityHandler gives null for a component outside one.
    EXPECT_EQ(chip.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ(chip.GetChipTextColour(), juce::Colour(0xffa0a0a0));
    // A single click at (5, 5) without a drag, handed straight to the chip, so neither a window
    // nor a real mouse is involved.
    chip.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 1.0f,
                                    0.0f, 0.0f, 0.0f, 0.0f, &chip, &chip, juce::Time::getCurrentTime(),
                                    {5.0f, 5.0f}, juce::Time::getCurrentTime(), 1, false));
    // FilterValidated is a pulse, 1 and then 0, followed by its void counterpart. IsEmpty 1 comes
    // last, which shows that the text is emptied after the filter has been announced.
    EXPECT_EQ(Recorded(),
              (Names{"FilterValidated 1", "FilterValidated 0", "FilterValidatedVoid", "IsEmpty 1"}));
    EXPECT_EQ(rig.browser->FilterLists().Types().GetSelection(), std::set<std::string>{"Pad"});
    ASSERT_EQ(rig.browser->GetSearchFilters().GetFilters().size(), 1u);
    EXPECT_EQ(rig.browser->GetSearchFilters().GetFilters()[0].category, SearchFilters::kType);
    EXPECT_EQ(Bar().GetText(), "");
    EXPECT_FALSE(Dialog().IsOpen());
    EXPECT_EQ(Listed(), Names{"Beta"});
    // The filtered list's first row is picked as a click picks it: its preset loads.
    EXPECT_EQ(rig.browser->GetModel()->currentPresetIndex, 0);
    EXPECT_EQ(rig.browser->GetModel()->currentPresetId.name, "Beta");
    auto* strip = dynamic_cast<ActiveFiltersComponent*>(builder.FindComponent("Active Filters"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetCount(), 1u);

    // A chip of a filter in force shows it, and choosing it again keeps it.
    Bar().SetText("pa");
    Refresh();
    ASSERT_EQ(Chips(), Names{"Type:Pad"});
    EXPECT_EQ(Dialog().GetChips()[0]->GetChipTextColour(), juce::Colour(0xffffcc00));
    // Choosing the chip again must not work as a toggle: the selection still holds Pad afterwards.
    Dialog().ApplyChip(*Dialog().GetChips()[0]);
    EXPECT_EQ(rig.browser->FilterLists().Types().GetSelection(), std::set<std::string>{"Pad"});
    // Each name is followed by a comma and a space, the last one too. The editor title adds a
    // space of its own, hence the two spaces after "Pad," in the string expected below.
    EXPECT_EQ(Bar().GetActiveFiltersText(), "Currently 1 Active filters : Pad, ");
    Bar().UpdateEditorTitle();
    EXPECT_EQ(
        Bar().GetEditor().getTitle().toStdString(),
        "Search editor, Currently 1 Active filters : Pad,  Type in to search presets then press Enter to "
        "apply filter, use arrow keys to select filters or tab to exit the editor. ");
}

// Needs a real window, as the chip's live accessibility handler is used here and not one created
// for the test.
TEST_F(PresetSearchTest, AssistiveSoftwarePressesAChipAsAButton)
{
    ASSERT_EQ(Build(), "");
    if (!ShowWindow())
        GTEST_SKIP() << "accessibility handlers need a window on an X display";
    Bar().SetEditMode(true);
    Bar().SetText("pa");
    Refresh();
    ASSERT_EQ(Chips(), Names{"Type:Pad"});
    juce::AccessibilityHandler* handler = Dialog().GetChips()[0]->getAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ(handler->getTitle().toStdString(), Dialog().GetChips()[0]->getTitle().toStdString());
    // The press reaches the chip as Return, which makes it a filter.
    ASSERT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_EQ(rig.browser->FilterLists().Types().GetSelection(), std::set<std::string>{"Pad"});
    EXPECT_EQ(Bar().GetText(), "");
}

// One long walk in which each step starts from the focus and text the previous one left, so the
// order of the blocks matters. The text stays "a" until the Bank chip is applied.
TEST_F(PresetSearchTest, TheKeyboardMovesFromTheTextThroughTheChipsAndAppliesOne)
{
    ASSERT_EQ(Build(), "");
    if (!ShowWindow())
        GTEST_SKIP() << "the keyboard needs a window on an X display";
    Recorded();
    Bar().StartEditing();
    ASSERT_TRUE(Bar().GetEditor().hasKeyboardFocus(false));
    Type("a");
    EXPECT_EQ(Bar().GetText(), "a");
    // Typing only starts the refresh timer; the dialog opens when that timer fires.
    EXPECT_FALSE(Dialog().IsOpen());
    Refresh();
    ASSERT_TRUE(Dialog().IsOpen());
    // "a" matches types, subtypes and banks, so three rows of 30 give a height of 90.
    EXPECT_EQ(Dialog().getBounds(), juce::Rectangle<int>(200, 24, 400, 90));

    // Up stays; Down selects the first chip, then the first of the next row.
    Press(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_FALSE(Dialog().IsSelectionActive());
    Press(juce::KeyPress(juce::KeyPress::downKey));
    ASSERT_TRUE(Dialog().IsSelectionActive());
    EXPECT_EQ(Dialog().GetSelectedIndex(), 0u);
    EXPECT_TRUE(Dialog().GetChips()[0]->hasKeyboardFocus(false));
    EXPECT_EQ(Dialog().GetChips()[0]->GetFill(), juce::Colour(0xff3060a0));
    // Moves along the row to index 1. The later Up from the subtype row lands on index 0, so
    // changing rows selects the first chip of the new row and does not remember the column.
    Press(juce::KeyPress(juce::KeyPress::rightKey));
    EXPECT_EQ(Dialog().GetSelectedIndex(), 1u);
    Press(juce::KeyPress(juce::KeyPress::downKey));
    const size_t subtype = Dialog().GetSelectedIndex();
    EXPECT_EQ(Dialog().GetChips()[subtype]->GetFilter().category, SearchFilters::kSubtype);
    // Up goes back to the row above, and from the first row to the text.
    Press(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(Dialog().GetSelectedIndex(), 0u);
    Press(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_FALSE(Dialog().IsSelectionActive());
    EXPECT_TRUE(Bar().GetEditor().hasKeyboardFocus(false));

    // Escape closes the dialog and keeps the keyboard in the text.
    Refresh();
    ASSERT_TRUE(Dialog().IsOpen());
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(Dialog().IsOpen());
    EXPECT_TRUE(Bar().GetEditor().hasKeyboardFocus(false));

    // Enter on the Bank chip: the bank becomes the filter.
    Refresh();
    // Three presses go from the text to the first type, then the first subtype, then the first
    // bank, which for "a" is Dark.
    Press(juce::KeyPress(juce::KeyPress::downKey));
    Press(juce::KeyPress(juce::KeyPress::downKey));
    Press(juce::KeyPress(juce::KeyPress::downKey));
    const SearchResultComponent* selected = Dialog().GetChips()[Dialog().GetSelectedIndex()];
    ASSERT_EQ(selected->GetFilter().name, "Dark");
    // Drops what typing and moving about have emitted, so that the next list holds only what
    // Return causes.
    Recorded();
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(Recorded(),
              (Names{"FilterValidated 1", "FilterValidated 0", "FilterValidatedVoid", "IsEmpty 1"}));
    EXPECT_EQ(rig.browser->FilterLists().Banks().GetSelection(), std::set<std::string>{"Dark"});
    EXPECT_EQ(Listed(), Names{"Delta"});

    // From the empty text, Left reaches the active filter's chip.
    Bar().StartEditing();
    // Applying the chip emptied the text, so the caret has nowhere to go to the left and the key
    // moves on to the strip.
    Press(juce::KeyPress(juce::KeyPress::leftKey));
    auto* strip = dynamic_cast<ActiveFiltersComponent*>(builder.FindComponent("Active Filters"));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetCount(), 1u);
    EXPECT_TRUE(strip->GetItemButtons()[0]->hasKeyboardFocus(false));
}

// Refresh is not called after typing here, so the dialog has no chip to select and Return acts on
// the text itself.
TEST_F(PresetSearchTest, ReturnWithoutAChipKeepsTheNameSearch)
{
    ASSERT_EQ(Build(), "");
    if (!ShowWindow())
        GTEST_SKIP() << "the keyboard needs a window on an X display";
    Recorded();
    Bar().StartEditing();
    Type("mm");
    // Down with nothing shown moves nothing.
    Press(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(Bar().GetText(), "mm");
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    // The editor tells of Return from the message loop as well.
    static_cast<juce::TextEditor::Listener&>(Bar()).textEditorReturnKeyPressed(Bar().GetEditor());
    // Return only starts this timer; the validation signals are emitted when it fires, which the
    // next line does by hand.
    EXPECT_TRUE(Bar().isTimerRunning(SmartSearchBar::kValidationTimer));
    Bar().timerCallback(SmartSearchBar::kValidationTimer);
    Names signals = Recorded();
    // The IsEmpty signals that typing emits are taken out, since only the validation is of
    // interest. The prefix test matches them with either value, and the others keep their order.
    signals.erase(std::remove_if(signals.begin(), signals.end(),
                                 [](const std::string& s) { return s.rfind("IsEmpty", 0) == 0; }),
                  signals.end());
    EXPECT_EQ(signals, (Names{"FilterValidated 1", "FilterValidated 0", "FilterValidatedVoid"}));
    EXPECT_TRUE(rig.browser->FilterLists().Types().GetSelection().empty());

    // Outside the text, Delete asks for the chips to go.
    Bar().StartEditing();
    // Tab hands the keyboard from the editor to the component named "searchbar". Delete pressed
    // there is no longer a text edit, so it can stand for removing filters.
    Press(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_FALSE(Bar().GetEditor().hasKeyboardFocus(false));
    ASSERT_NE(juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent()->getName().toStdString(), "searchbar");
    Press(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(Recorded(), Names{"DeleteKeyPressed"});
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
