/*
 * Runs the strip of active filter chips against a catalogue browser and checks that the strip, the
 * filter lists and the listing agree. A test builds the view, selects names in the browser's
 * lists, reads the chips that appear, then clicks a chip or presses a key and looks at the lists
 * again. Strip and browser work on one shared SearchFilters object, so a change on either side
 * shows on the other. The last test leaves the strip unconnected to see what it does without that
 * object's owner.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/ActiveFiltersComponent.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/core/PresetBrowser/SearchFilters.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/FilterListFixture.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ChipNames = std::vector<std::string>;

// U+E905 of the maker's icon font, or the stand-in sign without the font.
std::string CrossText()
{
    try
    {
        // The font is requested just to learn whether it can be had; the result is dropped, and a
        // CException selects the other sign.
        CSingleton<AFont>::GetInstance()->GetFont(std::string(FontFileNames::BrandFontFile));
        return "\xEE\xA4\x85";
    }
    catch (const CException&)
    {
        return "\xC3\x97";
    }
}

// Counts when a widget is told it has the keyboard.
struct FocusWatcher : DeclarativeUI::ISmartComponentListener
{
    FocusWatcher() : ISmartComponentListener("focus watcher") {}
    // The count is never reset, so a test compares it before and after a step.
    void onSmartComponentFocusGained(DeclarativeUI::SmartComponent*) override { ++gained; }
    int gained = 0;
};

// A browser view with its bank, type and style lists, the strip of active
// filters and the search bar, attached to the catalogue's browser.
class ActiveFiltersTest : public testing::FilterCatalogueFixture
{
protected:
    // stripAttributes is pasted as it stands before the closing "/>" of the strip's element, so a
    // caller passes complete name="value" pairs.
    void Attach(const std::string& stripAttributes = "")
    {
        root.setBounds(0, 0, 600, 300);
        ASSERT_EQ(
            Build(R"(<smartfilledcomponent title="List Packs Filter" x="0" y="0" w="600" h="20" item-h="20"/>
            <smartfilledcomponent title="Grid Types Filter" x="0" y="30" w="600" h="20" item-h="20"/>
            <smartfilledcomponent title="List Characteristics Styles Filter" x="0" y="60" w="600" h="20" item-h="20"/>
            <smartsearchbar title="searchbar" x="0" y="90" w="300" h="24"/>
            <activefilterscomponent title="Active Filters" x="0" y="130" w="400" h="30" item-h="30" padding="6"
                 text-color="ff000000" title-text-color="ffffffff" text-color-active="ffffcc00"
                 item-bg-color="ff3a3f4a" item-active-color="ff2266aa" cross="1" )" +
                  stripAttributes + "/>"),
            "");
        strip = Find<ActiveFiltersComponent>("Active Filters");
        ASSERT_NE(strip, nullptr);
        // Comes after Build, so that the lists, the search bar and the strip are already under
        // root when the browser receives it.
        browser->setBrowserComponent(&root);
        browser->SetBrowserOpen(true);
    }
    ChipNames Chips() const { return Shown(*strip); }
    // The chip is looked up anew on each call, because a selection or a removal may change which
    // button stands at an index; at() throws for an index past the last chip.
    EditableButton& Chip(size_t index) const { return *strip->GetItemButtons().at(index); }

    ActiveFiltersComponent* strip = nullptr;
};

TEST_F(ActiveFiltersTest, EachActiveFilterIsAChipWithACrossAndAClickRemovesIt)
{
    Attach();
    // The same object, not an equal copy: this is why a removal through a chip reaches the
    // browser's own filters.
    EXPECT_EQ(strip->GetSearchFilters(), &browser->GetSearchFilters());
    EXPECT_TRUE(Chips().empty());
    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    browser->FilterLists().Characteristics().SelectItem("Warm", {.notify = true, .refreshFilters = true});
    // The type comes before the characteristic, which the tests that click a chip by its index
    // rely on.
    ASSERT_EQ(Chips(), (ChipNames{"Bass", "Warm"}));
    for (size_t i = 0; i < 2; ++i)
    {
        EditableButton& chip = Chip(i);
        EXPECT_FALSE(chip.GetToggleState()) << i;
        Button* cross = chip.GetDeleteButton();
        ASSERT_NE(cross, nullptr) << i;
        EXPECT_EQ(cross->GetIconText(), CrossText());
        EXPECT_TRUE(cross->isVisible());
        // The cross takes no click of its own: it is the chip's.
        const juce::Point<int> onCross = cross->getBounds().getCentre();
        // The cross's bounds are in its parent's coordinates, so its centre can be passed to the
        // chip without conversion.
        EXPECT_EQ(chip.getComponentAt(onCross), &chip) << i;
    }
    // Taken while both chips stand; the click below removes one.
    const juce::Image snapshot = strip->createComponentSnapshot(strip->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(snapshot, "two-chips"));

    // Index 0 is "Bass". Its removal has to deselect the name in the type list too, otherwise the
    // list and the strip would disagree.
    Click(Chip(0));
    EXPECT_TRUE(browser->FilterLists().Types().GetSelection().empty());
    EXPECT_EQ(Chips(), ChipNames{"Warm"});
    // The listing follows the filter that is left, "Warm"; with none left it grows to 8 entries
    // further down.
    EXPECT_EQ(Listed(), (ChipNames{"soft", "sub"}));
    // Return on a focused chip is a click on it.
    ASSERT_TRUE(Chip(0).keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(browser->FilterLists().Characteristics().GetSelection().empty());
    EXPECT_TRUE(Chips().empty());
    EXPECT_EQ(Listed().size(), 8u);
}

// The last filter removed while a keyboard's walk stands in a subtype: the
// walk goes up to the subtype's parent; with filters left it stays.
TEST_F(ActiveFiltersTest, TheLastFilterRemovedTakesAKeyboardsWalkOutOfItsSubtype)
{
    Attach();
    PresetBrowsingTree& tree = browser->Hardware().Tree();
    // Builds the path Root, "Types", "Sub Bass", so that the subtype's parent is a known node to
    // compare with.
    PresetBrowsingNode& types =
        PresetBrowsingTree::AddNode(tree.Root(), "Types", kTypesNode, nullptr, nullptr);
    PresetBrowsingNode& subtype =
        PresetBrowsingTree::AddNode(types, "Sub Bass", kSubtypesNode, nullptr, nullptr);
    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    browser->FilterLists().Characteristics().SelectItem("Warm", {.notify = true, .refreshFilters = true});
    SearchFilters& filters = browser->GetSearchFilters();
    ASSERT_EQ(filters.GetFilters().size(), 2u);
    // A name that left its list's selection unseen: its chip goes alone.
    tree.SetCurrent(&subtype);
    // A silent clear leaves both filters in place, so "Bass" still stands at index 0 and "Warm" at
    // 1. Removing index 0 moves "Warm" down to 0, which is why the second removal uses 0 again.
    browser->FilterLists().Types().ClearSelection(false);
    filters.RemoveFilter(0, /*runAction=*/false);
    ASSERT_EQ(filters.GetFilters().size(), 1u);
    EXPECT_EQ(tree.Current(), &subtype);
    browser->FilterLists().Characteristics().ClearSelection(false);
    filters.RemoveFilter(0, /*runAction=*/false);
    EXPECT_TRUE(filters.GetFilters().empty());
    // No filter is left now, so the walk has moved from "Sub Bass" to "Types".
    EXPECT_EQ(tree.Current(), &types);
    // The user's road: a click on the last chip, whose action deselects it.
    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    ASSERT_EQ(Chips(), ChipNames{"Bass"});
    // The first half left the walk on "Types", so it has to be put back into the subtype before
    // the click can show anything.
    tree.SetCurrent(&subtype);
    Click(Chip(0));
    EXPECT_TRUE(filters.GetFilters().empty());
    EXPECT_EQ(tree.Current(), &types);
    tree.SetCurrent(nullptr);
}

// A bank chosen in the bank list and on the sound banks' tiles is one
// chip: the tiles show their own choice.
TEST_F(ActiveFiltersTest, ABankChosenInBothBankListsIsOneChip)
{
    Attach();
    // The tiles get their choice silently and the list's selection is the one that notifies; both
    // now hold "User", yet one chip appears.
    browser->FilterLists().SoundBanks().SetSelectedItems({"User"}, /*notify=*/false);
    browser->FilterLists().Banks().SelectItem("User", {.notify = true, .refreshFilters = true});
    EXPECT_EQ(Chips(), ChipNames{"User"});
    browser->FilterLists().Banks().ClearSelection(false);
    // The clear above notifies nobody, so the filters are read again by hand. The tiles still hold
    // "User" at this point, and no chip comes from them.
    browser->GetSearchFilters().UpdateFromControllers();
    EXPECT_TRUE(Chips().empty());
}

TEST_F(ActiveFiltersTest, OfTwoChipsOfOneNameTheClickedOneGoes)
{
    // Gives preset 1 a characteristic with the same name as an existing type, so that text alone
    // can't tell the two chips apart.
    Sql("INSERT INTO Characteristics (key_id, name, type_key) VALUES (4, 'Bass', 1);"
        "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1, 4);");
    // The lists have to learn the new row before a test can select it.
    browser->UpdateSmartFilledControllers(false);
    Attach();
    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    browser->FilterLists().Characteristics().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    ASSERT_EQ(Chips(), (ChipNames{"Bass", "Bass"}));
    // Different positions show that these are two chips laid out side by side, not one counted
    // twice.
    ASSERT_NE(Chip(0).getPosition(), Chip(1).getPosition());
    // Index 1 is the characteristic, as types come first; the type of the same name has to stay
    // selected.
    Click(Chip(1));
    EXPECT_EQ(browser->FilterLists().Types().GetSelection(), (std::set<std::string>{"Bass"}));
    EXPECT_TRUE(browser->FilterLists().Characteristics().GetSelection().empty());
    EXPECT_EQ(Chips(), ChipNames{"Bass"});
}

TEST_F(ActiveFiltersTest, TheTrailingChipShowsOnlyAfterFiltersAndOnlySignals)
{
    Attach(R"(last-element="1" last-element-name="Clear")");
    // With no filter the strip still counts its trailing chip, but keeps it hidden.
    ASSERT_EQ(strip->GetCount(), 1u);
    EXPECT_FALSE(Chip(0).isVisible());
    int clicked = 0;
    // Declared after the counter it refers to, so the connection is cut before the counter goes
    // out of scope.
    boost::signals2::scoped_connection watch =
        ButtonTesting::ButtonSignal<void()>(*strip, "LastAdditionalElementClicked")
            .connect([&clicked] { ++clicked; });
    browser->FilterLists().Types().SelectItem("Keys", {.notify = true, .refreshFilters = true});
    ASSERT_EQ(Chips(), (ChipNames{"Keys", "Clear"}));
    EXPECT_TRUE(Chip(1).isVisible());
    EXPECT_EQ(Chip(1).GetDeleteButton(), nullptr);
    Click(Chip(1));
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(Chip(1).GetToggleState());
    // The click raised the signal and left the filter alone: clearing is up to whoever listens.
    EXPECT_EQ(browser->FilterLists().Types().GetSelection(), (std::set<std::string>{"Keys"}));
}

// A chip that showed a filter with its cross and then trails the strip
// (a filter before it went) loses its cross.
TEST_F(ActiveFiltersTest, TheTrailingChipNeverKeepsACross)
{
    Attach(R"(last-element="1" last-element-name="Clear")");
    FilterTypesController& types = browser->FilterLists().Types();
    types.SelectItem("Keys", {.notify = true, .refreshFilters = true});
    // keepOthers adds "Bass" beside "Keys" instead of replacing it: two filters and the trailing
    // chip make 3.
    types.SelectItem("Bass", {.keepOthers = true, .notify = true, .refreshFilters = true});
    ASSERT_EQ(Chips().size(), 3u);
    ASSERT_NE(Chip(1).GetDeleteButton(), nullptr);
    // Selecting a selected name again with keepOthers takes it out, so the count falls from 3 to 2
    // and index 1, a filter with a cross until now, becomes "Clear".
    types.SelectItem("Bass", {.keepOthers = true, .notify = true, .refreshFilters = true});
    ASSERT_EQ(Chips().size(), 2u);
    EXPECT_EQ(Chip(1).GetFullText(), "Clear");
    EXPECT_EQ(Chip(1).GetDeleteButton(), nullptr);
    EXPECT_NE(Chip(0).GetDeleteButton(), nullptr);
}

TEST_F(ActiveFiltersTest, EveryChipIsRefreshedAsSelectedThenSwitchedOff)
{
    Attach(R"(not-matching="obscure")");
    browser->FilterLists().Types().SelectItem("Keys", {.notify = true, .refreshFilters = true});
    ASSERT_EQ(Chips(), ChipNames{"Keys"});
    // This is the item-active-color given in Attach. The chip keeps the selected look although its
    // toggle state is off, as the next line checks.
    EXPECT_EQ(Chip(0).GetBackground().GetColour().getARGB(), 0xFF2266AAu);
    EXPECT_FALSE(Chip(0).GetToggleState());
}

// The keyboard's walk runs on a display of its own: another test's window on
// a shared one may take the keyboard meanwhile.
class ActiveFiltersFocusTest : public ActiveFiltersTest
{
};

TEST_F(ActiveFiltersFocusTest, TheArrowsAtTheEndsHandTheKeyboardToTheSearchBar)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keyboard focus needs a window on an X display";
    WrapperLib::InstallX11ErrorHandler();
    Attach();
    // JUCE gives the keyboard to components that are showing in a window, so root needs one of its
    // own here.
    root.addToDesktop(0);
    root.setVisible(true);
    auto* bar = Find<SmartSearchBar>("searchbar");
    ASSERT_NE(bar, nullptr);
    FocusWatcher watcher;
    bar->AddListener(&watcher);
    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    browser->FilterLists().Characteristics().SelectItem("Warm", {.notify = true, .refreshFilters = true});
    browser->FilterLists().Characteristics().SelectItem("Dark", {.notify = true, .refreshFilters = true});
    ASSERT_EQ(Chips().size(), 3u);

    // Three chips have the indexes 0 to 2: left on 0 and right on 2 have no neighbour to go to and
    // leave the strip, while both arrows on 1 stay inside it.
    const struct
    {
        size_t focused;
        int key;
        bool leaves;
    } cases[] = {
        {0, juce::KeyPress::leftKey, true},
        {2, juce::KeyPress::rightKey, true},
        {1, juce::KeyPress::leftKey, false},
        {1, juce::KeyPress::rightKey, false},
    };
    for (const auto& c : cases)
    {
        // The strip is told directly which chip has the focus, so each case starts from a known
        // index whatever the case before did.
        strip->OnItemFocusGained(&Chip(c.focused));
        EXPECT_TRUE(Chip(c.focused).IsHovered());
        const int before = watcher.gained;
        // The key counts as handled whether the focus leaves the strip or moves within it.
        EXPECT_TRUE(strip->keyPressed(juce::KeyPress(c.key)));
        EXPECT_EQ(watcher.gained - before, c.leaves ? 1 : 0) << c.focused << " " << c.key;
        strip->OnItemFocusLost(&Chip(c.focused));
        EXPECT_FALSE(Chip(c.focused).IsHovered());
    }
    // Left on the second chip moves to the first.
    strip->OnItemFocusGained(&Chip(1));
    strip->keyPressed(juce::KeyPress(juce::KeyPress::leftKey));
    EXPECT_EQ(strip->GetFocusedIndex(), 0u);
    EXPECT_TRUE(strip->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    // With true, focus held by a child of the search bar counts as well.
    EXPECT_TRUE(bar->hasKeyboardFocus(true));
    // The watcher is a local, so it is taken off the bar while it still exists.
    bar->RemoveListener(&watcher);
    root.removeFromDesktop();
}

TEST_F(ActiveFiltersTest, AnUnattachedStripRemovesNothing)
{
    // Built without setBrowserComponent, so no browser ever gives this strip its filters; the item
    // is put in by hand.
    ASSERT_EQ(
        Build(R"(<activefilterscomponent title="loose" x="0" y="0" w="300" h="30" item-h="30" cross="1"/>)"),
        "");
    auto* loose = Find<ActiveFiltersComponent>("loose");
    ASSERT_NE(loose, nullptr);
    loose->SetItems({"Bass"}, {.clear = true});
    Click(*loose->GetItemButtons()[0]);
    EXPECT_EQ(Shown(*loose), ChipNames{"Bass"});
    loose->OnItemFocusGained(loose->GetItemButtons()[0].get());
    // Without filters behind it the strip doesn't mark a focused chip, yet it still reports Tab as
    // handled.
    EXPECT_FALSE(loose->GetItemButtons()[0]->IsHovered());
    EXPECT_TRUE(loose->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
