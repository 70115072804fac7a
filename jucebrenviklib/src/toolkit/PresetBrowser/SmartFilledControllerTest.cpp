/*
 * Checks a filter list against a real database: rows become items, a selection becomes an SQL
 * condition on bound keys, clicks reach the browser, and navigation steps over hidden items. The
 * fixture's constructor inserts the rows and sets the controller up, and the tests then refresh
 * it, change the selection and read the result back. Two counting subclasses record what the
 * controller reports, one on the browser's side and one through a hook of the controller itself.
 */
#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/FilterListFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using FilterNames = std::vector<std::string>;

// Stands in for the browser and keeps each sender's pointer, so a test can check both how often it
// was told and by which controller.
class FilterChangeCounter : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void OnFiltersChanged(SmartFilledController* changed) override { notified.push_back(changed); }
    std::vector<SmartFilledController*> notified;
};

// Counts the hook's calls; the click test expects one only when a click drops names that were
// already selected.
class ReplacementCounter : public SmartFilledController
{
public:
    void OnSelectionReplaced() override { ++replaced; }
    int replaced = 0;
};

// The artist list over a real database file with three artists, one of
// them without presets, and a description of one.
class SmartFilledControllerTest : public testing::FilterListFixture<FilterChangeCounter>
{
protected:
    SmartFilledControllerTest()
    {
        // Keys have gaps and differ from list positions, so mixing up the two shows. Alice has no
        // preset, preset p4 points at artist 0, which no row holds, and 'bob' has a second
        // description under another table name.
        Sql("INSERT INTO Artists (key_id, name) VALUES (3, 'bob'), (7, 'O''Neil'), (9, 'Alice'), (11, "
            "'Bob');"
            "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
            "INSERT INTO Packs (key_id, name) VALUES (1, 'User');"
            "INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, file_path, "
            "time_last_save, artist) VALUES (1, 'p1', 51, 1, 1, '/a', '0', 3), (2, 'p2', 51, 1, 1, '/b', "
            "'0', 7),"
            " (3, 'p3', 51, 1, 1, '/c', '0', 11), (4, 'p4', 51, 1, 1, '/d', '0', 0);"
            "INSERT INTO Descriptions (key_id, table_display_name, name, description) VALUES "
            "(1, 'Artists', 'bob', 'Plays bass'), (2, 'Types', 'bob', 'Not this list');");
        artists.Setup(FilterListDescription("Artists", "artist", "Artists", "a"), browser.get());
    }
    // The inner join keeps only artists that some preset uses, so Alice and p4 give no item. The
    // where argument plays the part of the other filters' condition; prune drops selected names
    // that are no longer items.
    void Refresh(bool prune = false, SqlFragment where = {})
    {
        artists.RefreshItems(
            artists.BuildQuery(" JOIN Artists a ON pi.artist = a.key_id ", where, "a", "", {}), prune);
    }
    SqlFragment Condition()
    {
        // Both arguments start out filled: an empty selection must overwrite "stale" with an empty
        // text, while the joins must come back as they were.
        SqlFragment condition{"stale", {}};
        std::string joins = "j";
        artists.GetCondition(" OR ", condition, joins);
        EXPECT_EQ(joins, "j");
        return condition;
    }
    // The preset names that the condition keeps.
    FilterNames Matching(const SqlFragment& condition) const
    {
        // Needs a condition with text, as an empty one would leave WHERE directly before ORDER BY.
        // The values bind to the question marks in order.
        FilterNames names;
        browser->GetModel()->GetDatabase()->execute("SELECT name FROM Preset_Id pi WHERE " + condition.text +
                                                        " ORDER BY name",
                                                    condition.values, FirstColumnListRowCallback, &names);
        return names;
    }
    ReplacementCounter artists;
};

TEST_F(SmartFilledControllerTest, ItemsComeFromTheDatabaseSortedWithAllInFrontAndReachTheViews)
{
    // The 'Types' row also describes a 'bob', so a lookup that ignored the table name could return
    // the wrong text here.
    EXPECT_EQ(artists.GetDescriptions(), (std::map<std::string, std::string>{{"bob", "Plays bass"}}));
    SimpleFilledComponent& view = View("artists");
    // Adding the same view twice or a null pointer must still leave one entry.
    artists.AddComponent(&view);
    artists.AddComponent(&view);
    artists.AddComponent(nullptr);
    EXPECT_EQ(artists.GetComponents().size(), 1u);

    Refresh();
    // Case-insensitive and stable: bob (key 3) stays before Bob (key 11).
    EXPECT_EQ(artists.GetItems(), (FilterNames{"bob", "Bob", "O'Neil"}));
    EXPECT_EQ(Shown(view), artists.GetItems());
    // A std::set sorts by bytes, with capitals before small letters, hence an order different from
    // the items'.
    EXPECT_EQ(artists.GetAvailable(), (std::set<std::string>{"Bob", "O'Neil", "bob"}));

    artists.SetAllItem(true, false);
    Refresh();
    EXPECT_EQ(artists.GetItems(), (FilterNames{"All", "bob", "Bob", "O'Neil"}));
    EXPECT_EQ(Shown(view).front(), "All");

    // The other filters' condition reaches the query as bound values.
    Refresh(false, {" WHERE pi.name IN (?, ?)", {std::string("p1"), std::string("p2")}});
    // p1 belongs to key 3 and p2 to key 7; Bob, key 11, is only used by p3 and drops out.
    EXPECT_EQ(artists.GetItems(), (FilterNames{"All", "bob", "O'Neil"}));

    // A failing statement leaves only the "All" item.
    artists.RefreshItems({"SELECT nothing FROM Missing", {}}, false);
    EXPECT_EQ(artists.GetItems(), (FilterNames{"All"}));
    EXPECT_EQ(Shown(view), (FilterNames{"All"}));

    artists.DetachComponents();
    EXPECT_TRUE(artists.GetComponents().empty());
}

TEST_F(SmartFilledControllerTest, TheSelectionBecomesAConditionOnBoundKeys)
{
    Refresh();
    EXPECT_EQ(Condition().text, "");

    artists.SetSelectedItems({"bob", "O'Neil"}, false);
    const SqlFragment condition = Condition();
    EXPECT_EQ(condition.text, "(artist=? OR artist=?)");
    // The selection set sorts "O'Neil" before "bob", yet the keys are expected as 3, 7, so the
    // values do not follow the set's order. Bob with key 11 is missing because names match by
    // exact case.
    EXPECT_EQ(condition.values, (SqlValues{int64_t{3}, int64_t{7}}));
    EXPECT_EQ(Matching(condition), (FilterNames{"p1", "p2"}));

    // Names that find no key add nothing, whatever they hold.
    for (const char* name : {"All", "", "x') OR 1=1 --", "BOB "})
    {
        // The "All" item is not switched on yet, so here "All" is looked up like any other name
        // and finds nothing.
        artists.SetSelectedItems({name}, false);
        EXPECT_EQ(Condition().text, "") << name;
    }
    // Selecting "All" with the item shown means no filter at all.
    artists.SetAllItem(true, false);
    // "All" wins over names selected with it, so bob is dropped too.
    artists.SetSelectedItems({"All", "bob"}, false);
    EXPECT_TRUE(artists.GetSelection().empty());
}

TEST_F(SmartFilledControllerTest, AFixedConditionNarrowsItemsAndKeys)
{
    FilterListDescription setup("Artists", "artist", "Artists", "a");
    // With kind 1 the item list leaves out the row whose key is 7, O'Neil, while the key lookup
    // accepts only that row. Of the two names selected below, Bob's key 11 is therefore left out
    // and 7 remains.
    setup.conditionColumn = "key_id";
    setup.conditionValue = "7";
    setup.conditionKind = 1;
    artists.Setup(setup, browser.get());
    Refresh();
    EXPECT_EQ(artists.GetItems(), (FilterNames{"bob", "Bob"}));
    artists.SetSelectedItems({"O'Neil", "Bob"}, false);
    // The key lookup always asks for the fixed value itself.
    EXPECT_EQ(Condition().values, (SqlValues{int64_t{7}}));
}

TEST_F(SmartFilledControllerTest, ClicksReplaceOrExtendTheSelectionAndTellTheBrowser)
{
    Refresh();
    artists.SelectItem("bob", {.notify = true, .refreshFilters = true});
    artists.SelectItem("Bob", {.notify = true, .refreshFilters = true});
    EXPECT_EQ(artists.GetSelection(), (std::set<std::string>{"Bob"}));
    // The first click met an empty selection, so only the second one replaced anything.
    EXPECT_EQ(artists.replaced, 1);
    artists.SelectItem("O'Neil", {.keepOthers = true, .refreshFilters = true});
    EXPECT_EQ(artists.GetSelection(), (std::set<std::string>{"Bob", "O'Neil"}));
    EXPECT_EQ(artists.replaced, 1);
    // Clicking a name that is already selected takes it out and keeps the others.
    artists.SelectItem("Bob", {.notify = true, .refreshFilters = true});
    EXPECT_EQ(artists.GetSelection(), (std::set<std::string>{"O'Neil"}));
    // Three of the four clicks asked for notification; the one with keepOthers did not.
    EXPECT_EQ(browser->notified, (std::vector<SmartFilledController*>(3, &artists)));

    // Clearing an empty selection tells nobody.
    artists.ClearSelection(true);
    artists.ClearSelection(true);
    // The first clearing adds one to the three notifications before it.
    EXPECT_EQ(browser->notified.size(), 4u);

    // A selected name that is gone stays until a pruning refresh.
    artists.SetSelectedItems({"Bob", "Ghost"}, false);
    Refresh();
    EXPECT_EQ(artists.GetSelection().count("Ghost"), 1u);
    Refresh(true);
    EXPECT_EQ(artists.GetSelection(), (std::set<std::string>{"Bob"}));
    // Neither setting the selection without notification nor pruning it tells the browser.
    EXPECT_EQ(browser->notified.size(), 4u);

    // The keyboard highlight picks an item; out of range does nothing.
    artists.SetHighlightedIndex(0);
    artists.SelectHighlightedItem();
    EXPECT_EQ(artists.GetSelection(), (std::set<std::string>{"bob"}));
    artists.SetHighlightedIndex(7);
    artists.SelectHighlightedItem();
    EXPECT_EQ(artists.GetSelection(), (std::set<std::string>{"bob"}));
    // Three items give indexes 0 to 2, so 7 yields an empty name. The search by name below is
    // exact about case.
    EXPECT_EQ(artists.GetItemAt(7), "");
    EXPECT_EQ(artists.IndexOfItem("O'Neil"), 2);
    EXPECT_EQ(artists.IndexOfItem("o'neil"), -1);
}

TEST_F(SmartFilledControllerTest, NavigationSkipsHiddenItemsAndWrapsOnRequest)
{
    artists.RefreshItems({"SELECT name FROM (SELECT 'a' AS name UNION ALL SELECT 'b' UNION ALL SELECT 'c' "
                          "UNION ALL SELECT 'd' UNION ALL SELECT 'e')",
                          {}},
                         false);
    // The items a to e have indexes 0 to 4; making only b and e available leaves 1 and 4 visible.
    artists.SetAvailableItems({"b", "e"});
    EXPECT_EQ(artists.GetVisibleItemIndexes(), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(artists.GetAvailableItemIndexes(), (std::vector<int32_t>{1, 4}));
    struct Step
    {
        int32_t current, step;
        bool unit, wrap;
        int32_t expected;
    };
    // From 1 a step forward lands on 4, past the hidden 2 and 3. At 4 it stays, or goes round to 1
    // with wrapping. A zero step returns even the hidden 2, and stepping back from 0 finds nothing
    // visible and stays.
    for (const Step& s :
         {Step{1, 1, false, false, 4}, Step{4, 1, false, false, 4}, Step{4, 1, false, true, 1},
          Step{4, -1, false, false, 1}, Step{1, -1, false, true, 4}, Step{1, 5, true, false, 4},
          Step{2, 0, false, false, 2}, Step{0, -1, false, false, 0}})
    {
        artists.wrapNavigation = s.wrap;
        EXPECT_EQ(artists.GetNextVisibleIndex(s.current, s.step, s.unit), s.expected)
            << s.current << " " << s.step << " " << s.wrap;
    }

    // Collapsed, only the selected names stay visible.
    SimpleFilledComponent& view = View("artists");
    artists.AddComponent(&view);
    artists.SetDisplayMode(false);
    EXPECT_FALSE(view.isVisible());
    // "c" is not among the available names, yet the collapsed list shows it because it is
    // selected.
    artists.SetSelectedItems({"c"}, false);
    artists.SetDisplayMode(false);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(artists.GetVisibleItems(), (FilterNames{"c"}));
    // A disabled view is left as it is, unless it reacts while disabled.
    view.setEnabled(false);
    artists.SetSelectedItems({}, /*notify=*/false);
    artists.SetDisplayMode(false);
    EXPECT_TRUE(view.isVisible());
    view.SetReactToMouseWhenDisabled(true);
    artists.SetDisplayMode(false);
    EXPECT_FALSE(view.isVisible());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
