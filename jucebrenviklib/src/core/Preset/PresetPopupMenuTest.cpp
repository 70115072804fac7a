/*
 * Checks the preset chooser against a small rig of presets by comparing whole menus written out as
 * text. In that text "Name=5" is an item with its id, "Name>{...}" a sub-menu, " v" a tick and "-"
 * a separator. Because ids are part of the text, a change in build order fails these tests even
 * when the same presets are shown. The other tests cover the answer of a menu, the instrument used
 * for the queries, multi presets and the parsing of descriptions.
 */
#include "jucebrenviklib/src/core/Preset/PresetPopupMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using PresetMenuTesting::MenuRows;
using PresetMenuTesting::PresetMenuRig;
using PresetMenuTesting::RigPreset;

// Every item's id names the entry of the preset it shows.
void ExpectItemsMatchEntries(const juce::PopupMenu& menu, const PresetPopupMenu& chooser, size_t& items)
{
    // Walks sub-menus recursively and adds to the caller's count. A failed ASSERT returns from the
    // current level only, so the levels above go on checking their own items.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            ExpectItemsMatchEntries(*item.subMenu, chooser, items);
            continue;
        }
        if (item.isSeparator)
            continue;
        ++items;
        ASSERT_GE(item.itemID, 1) << item.text;
        ASSERT_LE(static_cast<size_t>(item.itemID), chooser.mEntries.size()) << item.text;
        EXPECT_EQ(chooser.mEntries[static_cast<size_t>(item.itemID - 1)].id.name, item.text.toStdString());
    }
}

TEST(PresetPopupMenuTest, PackLayoutListsPacksTypesAndTheFilterWithIdsMatchingEntries)
{
    PresetMenuRig rig;
    PresetPopupMenu chooser(&rig.manager, PresetPopupMenu::kAllMode, true);
    EXPECT_EQ(rig.manager.listeners.count(&chooser), 1u);
    EXPECT_EQ(chooser.BuildPopupMenu(PresetPopupMenu::kPackLayout), -1);

    const std::vector<std::string> rows = MenuRows(chooser.GetMenu());
    // Ids run on from bank to bank: 1 to 12 for All Packs, 13 to 20 for Bright, 21 to 26 for Dark
    // and 27 to 32 for Mine. The Filter section repeats the same four browser rows in each bank,
    // whatever the bank holds.
    const std::vector<std::string> expected{
        "All Packs>{All Presets> "
        "v{Alpha=1;Beta=2;Delta=3;Gamma=4;};-;Filter>{Alpha=5;Beta=6;Delta=7;Gamma=8;};-;"
        "Bass>{Delta=9;};Keys>{Alpha=10;Gamma=11;};Pad>{Beta=12;};}",
        "-",
        "Bright>{All Presets> v{Alpha=13;Beta=14;};-;Filter>{Alpha=15;Beta=16;Delta=17;Gamma=18;};-;"
        "Keys>{Alpha=19;};Pad>{Beta=20;};}",
        "Dark>{All Presets> v{Delta=21;};-;Filter>{Alpha=22;Beta=23;Delta=24;Gamma=25;};-;Bass>{Delta=26;};}",
        "-",
        "Mine>{All Presets> v{Gamma=27;};-;Filter>{Alpha=28;Beta=29;Delta=30;Gamma=31;};-;Keys>{Gamma=32;};}",
    };
    EXPECT_EQ(rows, expected);
    size_t items = 0;
    ExpectItemsMatchEntries(chooser.GetMenu(), chooser, items);
    // Equal numbers mean that no entry was left without an item, which holds here because every
    // preset of the rig has a name.
    EXPECT_EQ(items, chooser.mEntries.size());
    // The Filter section of the last pack: the browser's four results.
    EXPECT_EQ(chooser.mFilterEntryCount, 4);
    // Entries 0 to 26 come before Mine's Filter section, so entry 27, shown as id 28, is its first
    // row and carries child -1. Entry 26 is the Gamma under Mine's "All Presets".
    EXPECT_EQ(chooser.mEntryCountBeforeFilter, 27);
    EXPECT_EQ(chooser.mEntries[27].childIndex, -1);
    EXPECT_EQ(chooser.mEntries[26].childIndex, 0);

    // The type layout is the all-packs menu itself.
    chooser.BuildPopupMenu(PresetPopupMenu::kTypeLayout);
    // Rebuilding starts the ids at 1 again. The seven rows are All Presets, a separator, Filter, a
    // separator, and the types Bass, Keys and Pad.
    const std::vector<std::string> typeRows = MenuRows(chooser.GetMenu());
    ASSERT_EQ(typeRows.size(), 7u);
    EXPECT_EQ(typeRows[0], "All Presets> v{Alpha=1;Beta=2;Delta=3;Gamma=4;}");
    EXPECT_EQ(typeRows[6], "Pad>{Beta=12;}");

    // A new preset list drops the entries until the next build.
    chooser.OnPresetListChanged();
    EXPECT_TRUE(chooser.mEntries.empty());
}

TEST(PresetPopupMenuTest, TheSelectionTicksItsPackAndItsItems)
{
    PresetMenuRig rig;
    PresetPopupMenu chooser(&rig.manager, PresetPopupMenu::kAllMode, true);
    // Ticks are worked out while the menu is built, so the selection has to be set before the
    // build.
    chooser.mSelectedPreset = rig.Find("Gamma");
    chooser.mShowFilter = false;
    chooser.BuildPopupMenu(PresetPopupMenu::kPackLayout);
    const std::vector<std::string> rows = MenuRows(chooser.GetMenu());
    ASSERT_EQ(rows.size(), 6u);
    // Without a Filter section the separators do not pile up.
    EXPECT_EQ(rows[0], "All Packs>{All Presets> v{Alpha=1;Beta=2;Delta=3;Gamma=4 v;};-;"
                       "Bass>{Delta=5;};Keys>{Alpha=6;Gamma=7 v;};Pad>{Beta=8;};}");
    EXPECT_EQ(rows[2].substr(0, 8), "Bright>{");
    // A user bank of that name is ticked; the factory banks are not.
    EXPECT_EQ(rows[5], "Mine> v{All Presets> v{Gamma=15 v;};-;Keys>{Gamma=16 v;};}");
    EXPECT_EQ(chooser.mFilterEntryCount, 0);
}

TEST(PresetPopupMenuTest, AChosenIdBecomesTheSelectionAndOthersAreRefused)
{
    PresetMenuRig rig;
    PresetPopupMenu chooser(&rig.manager, PresetPopupMenu::kAllMode, true);
    chooser.BuildPopupMenu(PresetPopupMenu::kPackLayout);
    // The ids in the cases below rely on the full pack layout with its Filter sections; another
    // layout or mShowFilter set to false would move them.
    const auto count = static_cast<int32_t>(chooser.mEntries.size());
    struct Case
    {
        int32_t result;
        int32_t expected;
        std::string name;
        int32_t child;
    };
    const std::vector<Case> cases{
        {0, 0, "", 0},         // dismissed
        {-1, -1, "", 0},       // passed on as it is
        {count + 1, 0, "", 0}, // no such entry
        {10, 10, "Alpha", 0},  // Keys of All Packs
        {17, 17, "Delta", -1}, // the Filter section of Bright
    };
    for (const Case& c : cases)
    {
        // The selection is reset for each case, so the empty name expected for a refused id shows
        // that ApplyMenuResult left it alone.
        chooser.mSelectedPreset = {};
        chooser.mSelectedChildIndex = 0;
        // A fresh capture for each case keeps the counts of matching lines to this one call.
        Brenvik::testing::LogCapture log({"gui"});
        EXPECT_EQ(chooser.ApplyMenuResult(c.result), c.expected) << c.result;
        EXPECT_EQ(chooser.mSelectedPreset.name, c.name) << c.result;
        EXPECT_EQ(chooser.mSelectedChildIndex, c.child) << c.result;
        if (c.result == count + 1)
        {
            EXPECT_EQ(
                log.Matching("could not find the preset from index " + std::to_string(count + 1)).size(), 1u);
        }
        if (c.expected > 0)
        {
            EXPECT_EQ(log.Matching("presetselected on popupmenu : Name [ " + c.name + " ] - Pack [ ").size(),
                      1u);
        }
    }
}

TEST(PresetPopupMenuTest, WithoutABrowserNothingOpensAndUnknownLayoutsBuildNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // A plain manager has no browser controller to give, so the build fails at its first request
    // for one.
    IPresetManager bare;
    PresetPopupMenu chooser(&bare, PresetPopupMenu::kAllMode, true);
    try
    {
        chooser.BuildPopupMenu(PresetPopupMenu::kPackLayout);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
    // ShowPopupMenu builds before it opens anything, so the exception gets out and the callback is
    // not called.
    bool called = false;
    EXPECT_THROW(chooser.ShowPopupMenu(PresetPopupMenu::kTypeLayout, [&](int32_t) { called = true; }),
                 std::runtime_error);

    PresetMenuRig rig;
    PresetPopupMenu other(&rig.manager, PresetPopupMenu::kAllMode, true);
    // Layout 7 is neither of the two known ones: the build still returns -1, and the empty menu
    // makes ShowPopupMenu return false.
    EXPECT_EQ(other.BuildPopupMenu(7), -1);
    EXPECT_EQ(other.GetMenu().getNumItems(), 0);
    EXPECT_FALSE(other.ShowPopupMenu(7, [&](int32_t) { called = true; }));
    EXPECT_FALSE(called);
    // The call reports whether there was a menu to dismiss, so false confirms that none had been
    // opened.
    EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), false);
}

TEST(PresetPopupMenuTest, TheEditedInstrumentDecidesTheQueries)
{
    PresetMenuRig rig;
    PresetPopupMenu chooser(&rig.manager, PresetPopupMenu::kAllMode, true);
    struct Case
    {
        int32_t instrument;
        int32_t child;
        int32_t childInstrument;
        int32_t expectedInstrument;
        PresetModeFilter expectedModeFilter;
    };
    const std::vector<Case> cases{
        {0, 0, 0, 105, PresetModeFilter::kBoth},  // no instrument: any
        {51, 0, 0, 51, PresetModeFilter::kBoth},  // this product
        {26, 0, 0, 26, PresetModeFilter::kMulti}, // multi presets only
        {60, 2, 51, 51, PresetModeFilter::kBoth}, // the player's second part
        {60, 3, 51, 60, PresetModeFilter::kBoth}, // no such part: the player's own
        {60, 0, 51, 60, PresetModeFilter::kBoth}, // no part edited
    };
    for (const Case& c : cases)
    {
        // This is a reference to the manager's own preset, so the changes below are what the
        // chooser reads at its next build.
        PresetData& current = rig.manager.GetCurrentPreset();
        current.id.instrumentId = c.instrument;
        // Two children exist and the second one has the instrument of the case. Child 2 therefore
        // finds it, and child 3 lies past the end.
        current.children.assign(2, PresetDataId{});
        current.children[1].instrumentId = c.childInstrument;
        rig.manager.currentChild = c.child;
        // An unknown layout is enough here, since the instrument and the mode filter are settled
        // before the layout is looked at.
        chooser.BuildPopupMenu(7);
        EXPECT_EQ(chooser.mInstrumentId, c.expectedInstrument) << c.instrument << " " << c.child;
        EXPECT_EQ(chooser.GetModeFilter(), c.expectedModeFilter) << c.instrument << " " << c.child;
    }
}

TEST(PresetPopupMenuTest, MultiPresetsAreListedByTheirChildrenOnlyInSingleMode)
{
    // The last value of a preset is its mode; the 1 makes Layer the multi preset.
    PresetMenuRig rig(
        {{"Bright", "Alpha", true, "Keys", "Piano", 0}, {"Bright", "Layer", true, "Keys", "Piano", 1}});
    struct Case
    {
        int32_t mode;
        bool displayChildren;
        std::string keys;
    };
    // Instrument 51 has no parts: its multi preset's sub-menu is empty.
    const std::vector<Case> cases{
        {PresetPopupMenu::kAllMode, true, "Keys>{Alpha=3;Layer=4;}"},
        {PresetPopupMenu::kMultiMode, false, "Keys>{Alpha=3;Layer=4;}"},
        {PresetPopupMenu::kSingleMode, false, "Keys>{Alpha=2;}"},
        {PresetPopupMenu::kSingleMode, true, "Keys>{Alpha=2;Layer>{};}"},
    };
    for (const Case& c : cases)
    {
        PresetPopupMenu chooser(&rig.manager, c.mode, c.displayChildren);
        chooser.mShowFilter = false;
        chooser.BuildPopupMenu(PresetPopupMenu::kTypeLayout);
        const std::vector<std::string> rows = MenuRows(chooser.GetMenu());
        ASSERT_FALSE(rows.empty());
        // With the Filter off and a single type in the rig, the last row is the Keys sub-menu.
        EXPECT_EQ(rows.back(), c.keys) << c.mode << c.displayChildren;
    }
}

TEST(PresetPopupMenuTest, DescriptionsBecomeCharacteristicMenus)
{
    juce::ScopedJuceInitialiser_GUI juce;
    IPresetManager bare;
    PresetPopupMenu chooser(&bare, PresetPopupMenu::kAllMode, true);
    // Writes each menu as its name, a colon and its values, each followed by a comma. BuildMenu
    // parses text and asks no browser, so the plain manager is enough.
    const auto describe = [&](const std::string& description)
    {
        chooser.BuildMenu(true, description, false);
        std::string text;
        for (const CharacteristicMenu& menu : chooser.GetCharacteristicMenus())
        {
            text += menu.name + ":";
            for (const std::string& value : menu.values)
                text += value + ",";
            text += " ";
        }
        return text;
    };
    // A lists its own values after the brackets, so the defaults after the bar go to E alone.
    EXPECT_EQ(describe("A[B+C[D;E|F;G"), "A:B+C,D, E:F,G, ");
    // An empty first section is dropped: the defaults become the menus.
    EXPECT_EQ(describe("|X;Y"), "X: Y: ");
    EXPECT_EQ(describe(""), "");
    // The flags come from the last call, whose empty description ended the parsing early but not
    // before they were stored.
    EXPECT_TRUE(chooser.IsShowSubtypes());
    EXPECT_FALSE(chooser.IsPreserveTypeOrder());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
