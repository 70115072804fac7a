/*
 * Drives a PresetBrowserController over a catalogue database that the fixture fills, and checks
 * its filter lists with plain components in place of the real browser view. A test builds a view,
 * hands it to setBrowserComponent, opens the browser, then selects items or sets a search text and
 * reads back rows, selections and available names. The controller finds its lists by component
 * name, so the names given in BuildBrowserView are part of what is tested. Some tests change the
 * database through SQL after the controller has read it, and then have to call an update before
 * the lists can follow.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/FilterListFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Names = std::vector<std::string>;

// The browser's view: its filter lists by the names the controller looks
// for, the instruments list in a panel of its own.
class BrowserListsTest : public testing::FilterCatalogueFixture
{
protected:
    // The panel is added without being made visible. BuildBrowserView shows it later, so that a
    // test can tell when the controller has hidden it.
    BrowserListsTest() { view.addChildComponent(instrumentsPanel); }
    void BuildBrowserView(const std::string& without = {})
    {
        // The instruments list is a child of instrumentsPanel, so this loop does not detach it. It
        // leaves its panel when clear() destroys it, because a JUCE component removes itself from
        // its parent in its destructor.
        for (auto& list : lists)
            view.removeChildComponent(list.get());
        lists.clear();
        for (const char* name : {"List Packs Filter", "Grid Types Filter", "List Subtypes Filter",
                                 "List Characteristics Styles Filter", "Grid Characteristics Genres Filter",
                                 "Home Banks Filter", "Home Instruments Filter"})
        {
            // This compares text, since without is a std::string. The default empty string equals
            // none of the names, so by default the whole set of lists is built.
            if (name == without)
                continue;
            lists.push_back(std::make_unique<SimpleFilledComponent>(name));
            lists.back()->setName(name);
            lists.back()->setBounds(0, 0, 300, 20);
            (name == std::string("Home Instruments Filter") ? instrumentsPanel : view)
                .addChildComponent(*lists.back());
        }
        // Set visible on each build, so the later check that the panel is hidden can pass only if
        // attaching the view hid it.
        instrumentsPanel.setVisible(true);
    }
    SimpleFilledComponent& Named(const std::string& name)
    {
        // The search goes through the owned lists and not through the view's children, so it also
        // finds the instruments list in its separate panel. An unknown name throws, which fails
        // the test at once with that name as the message.
        for (auto& list : lists)
            if (list->getName() == juce::String(name))
                return *list;
        throw std::out_of_range(name);
    }

    juce::Component view;
    juce::Component instrumentsPanel;
    std::vector<std::unique_ptr<SimpleFilledComponent>> lists;
};

TEST_F(BrowserListsTest, TheListsAreSetUpWithTheirTables)
{
    // The order is that of All(), which other tests here walk by position. Two of the lists carry
    // the display name "Banks", so a display name alone does not identify a list.
    const Names expected{"Types",           "Subtypes", "Styles", "Instruments",
                         "Sound Designers", "Artists",  "Banks",  "Banks"};
    Names names;
    for (SmartFilledController* list : browser->FilterLists().All())
        names.push_back(list->GetDisplayName());
    EXPECT_EQ(names, expected);
    // An empty table gives an empty list, and not one with a placeholder entry: there are no
    // artists until a test inserts some.
    EXPECT_EQ(browser->FilterLists().Artists().GetItems(), Names{});
    EXPECT_EQ(browser->FilterLists().Banks().GetItems(), Names{"User"});
    // This product has no variations to offer as instruments.
    EXPECT_FALSE(browser->FilterLists().Variations().enabled);
}

TEST_F(BrowserListsTest, ListsStayUnreadUntilInitialisationCompletes)
{
    // A second controller on the same database file, so that the steps of its start can be watched
    // one by one. The fixture's browser has finished its own start and serves as the reference.
    PresetBrowserController fresh(path, nullptr, Names{"Morv V"}, ::Brenvik::testing::SystemSqliteLibrary());
    fresh.Initialize(false, false, false);
    // Even an explicit request to update reads nothing at this point. Types stays empty until
    // CompleteInitialization, after which it equals the reference list; the last check rules out
    // that both are merely empty.
    fresh.UpdateSmartFilledControllers(true);
    EXPECT_EQ(fresh.FilterLists().Types().GetItems(), Names{});
    fresh.CompleteInitialization();
    EXPECT_EQ(fresh.FilterLists().Types().GetItems(), browser->FilterLists().Types().GetItems());
    EXPECT_FALSE(fresh.FilterLists().Types().GetItems().empty());
}

TEST_F(BrowserListsTest, TheBrowserViewAttachesItsListsByName)
{
    EXPECT_THROW(browser->setBrowserComponent(nullptr), std::runtime_error);
    // Each mandatory list is left out in turn. Either prefix would satisfy the controller, so the
    // error names both: without "List Packs Filter" it mentions "List Packs Filter" and "Grid
    // Packs Filter".
    for (const std::string missing : {"List Packs Filter", "Grid Types Filter"})
    {
        SCOPED_TRACE(missing);
        BuildBrowserView(missing);
        try
        {
            browser->setBrowserComponent(&view);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            const std::string kind = missing == "List Packs Filter" ? "Packs" : "Types";
            EXPECT_EQ(std::string(error.what()), "SmartFilledComponent named \"List " + kind +
                                                     " Filter\" or \"Grid " + kind + " Filter\" not found");
        }
        // A refused view leaves nothing half attached. In the second pass the packs list does
        // exist and could have been bound before the types list was found to be absent, yet Banks
        // holds no component.
        EXPECT_TRUE(browser->FilterLists().Banks().GetComponents().empty());
        EXPECT_EQ(browser->GetBrowserComponent(), nullptr);
    }

    BuildBrowserView();
    browser->setBrowserComponent(&view);
    EXPECT_EQ(browser->GetBrowserComponent(), &view);
    EXPECT_EQ(browser->FilterLists().Banks().GetComponents(),
              std::vector<FilterListView*>{&Named("List Packs Filter")});
    EXPECT_EQ(browser->FilterLists().Types().GetComponents(),
              std::vector<FilterListView*>{&Named("Grid Types Filter")});
    // The expected order is the list's own and not alphabetical: Piano comes before Electric
    // Piano.
    EXPECT_EQ(Shown(Named("Grid Types Filter")), (Names{"Bass", "Keys", "Piano", "Electric Piano", "Organ"}));
    EXPECT_EQ(Shown(Named("List Characteristics Styles Filter")), (Names{"Dark", "Warm"}));
    EXPECT_EQ(Shown(Named("Grid Characteristics Genres Filter")), (Names{"Lo'Fi"}));
    // Nothing to choose among subtypes before a type is chosen.
    EXPECT_TRUE(Shown(Named("List Subtypes Filter")).empty());
    // A single user bank is still a choice on the home page.
    EXPECT_EQ(Shown(Named("Home Banks Filter")), (Names{"User"}));
    // BuildBrowserView had made the panel visible, so attaching the view hid it. This goes with
    // the Variations list being disabled for this product.
    EXPECT_FALSE(instrumentsPanel.isVisible());
}

TEST_F(BrowserListsTest, AFilterClickRefiltersAndNarrowsTheOtherLists)
{
    BuildBrowserView();
    browser->setBrowserComponent(&view);
    browser->SetBrowserOpen(true);
    EXPECT_EQ(browser->GetRows().size(), 8u);

    // With notify and refreshFilters both set, one call stands for a user's click: the rows are
    // filtered again and the other lists are narrowed. Of the eight presets the two of type Bass
    // remain.
    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    Names listed;
    for (const PresetListEntry& row : browser->GetRows())
        listed.push_back(row.id.name);
    // Sorted here so that the check depends on which presets are listed and not on the order of
    // the rows.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Names{"soft", "sub"}));
    EXPECT_EQ(browser->FilterLists().Characteristics().GetAvailable(),
              (std::set<std::string>{"Dark", "Warm"}));
    EXPECT_EQ(Shown(Named("List Subtypes Filter")), (Names{"Soft Bass", "Sub Bass"}));

    // With a search text as well.
    browser->ListState().SetSearchText("SO");
    // Setting the search text on the list state does not refilter by itself, so the refilter is
    // asked for here. "SO" matches "soft" whatever the case but not "sub", which leaves one row,
    // and Characteristics shrinks from Dark and Warm to Warm alone.
    browser->FilterPresetList({.refilter = true, .revealCurrent = true});
    ASSERT_EQ(browser->GetRows().size(), 1u);
    EXPECT_EQ(browser->GetRows()[0].id.name, "soft");
    EXPECT_EQ(browser->FilterLists().Characteristics().GetAvailable(), (std::set<std::string>{"Warm"}));

    // Closing keeps the choice for the next opening; the views are let go.
    browser->SetBrowserOpen(false);
    EXPECT_EQ(browser->GetBrowserComponent(), nullptr);
    for (SmartFilledController* list : browser->FilterLists().All())
        EXPECT_TRUE(list->GetComponents().empty()) << list->GetDisplayName();
    EXPECT_EQ(browser->FilterLists().Types().GetSelection(), (std::set<std::string>{"Bass"}));

    // Clearing works with the browser closed and no view attached: the selection goes and the
    // eight rows return.
    browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
    EXPECT_TRUE(browser->FilterLists().Types().GetSelection().empty());
    EXPECT_EQ(browser->GetRows().size(), 8u);
}

TEST_F(BrowserListsTest, ASearchTextNeverDropsTheItemsOrAChosenFilter)
{
    BuildBrowserView();
    browser->setBrowserComponent(&view);
    browser->SetBrowserOpen(true);
    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    // Kept from before the search, to show that a text matching none of the Bass presets changes
    // neither the items on offer nor the filter that is set.
    const Names items = browser->FilterLists().Types().GetItems();
    // No bass preset matches the text.
    browser->ListState().SetSearchText("pluck");
    browser->UpdateSmartFilledControllers(true);
    EXPECT_EQ(browser->FilterLists().Types().GetSelection(), (std::set<std::string>{"Bass"}));
    EXPECT_EQ(browser->FilterLists().Types().GetItems(), items);
    ASSERT_EQ(browser->GetSearchFilters().GetFilters().size(), 1u);
    EXPECT_EQ(browser->GetSearchFilters().GetFilters()[0].name, "Bass");
    EXPECT_TRUE(browser->GetRows().empty());
}

// A chosen name that no preset has any more under the other lists' choices
// is deselected at the next update; the choices that still match stay.
TEST_F(BrowserListsTest, AChoiceLeftWithoutPresetsUnderTheOtherChoicesIsDeselected)
{
    Sql("INSERT INTO Packs (key_id, name, factory) VALUES (2, 'Second', 0);");
    BuildBrowserView();
    browser->setBrowserComponent(&view);
    browser->SetBrowserOpen(true);
    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    browser->FilterLists().Banks().SelectItem("User", {.notify = true, .refreshFilters = true});
    ASSERT_EQ(browser->GetSearchFilters().GetFilters().size(), 2u);
    // Both bass presets lie in the bank User, so the second filter takes no row away. The two rows
    // also show that each choice has a match before the data changes underneath.
    ASSERT_EQ(browser->GetRows().size(), 2u);

    // The bass presets move to the other bank behind the browser.
    Sql("UPDATE Preset_Id SET pack = 2 WHERE type_v2 = 1;");
    // Bass and User now have no preset in common. Bass is deselected while User stays, and the
    // rows are filtered again with User alone: eight presets less the two that moved make six.
    browser->UpdateSmartFilledControllers(true);
    EXPECT_TRUE(browser->FilterLists().Types().GetSelection().empty());
    EXPECT_EQ(browser->FilterLists().Banks().GetSelection(), (std::set<std::string>{"User"}));
    ASSERT_EQ(browser->GetSearchFilters().GetFilters().size(), 1u);
    EXPECT_EQ(browser->GetSearchFilters().GetFilters()[0].name, "User");
    EXPECT_EQ(browser->GetRows().size(), 6u);
}

TEST_F(BrowserListsTest, AListsOwnChoiceLeavesItsOtherItemsAvailable)
{
    // Two designers, each with an artist of their own, and a bank each.
    Sql("INSERT INTO Packs (key_id, name, factory) VALUES (2, 'Second', 0);"
        "INSERT INTO Sound_Designers (key_id, name) VALUES (2, 'Bo');"
        "INSERT INTO Artists (key_id, name) VALUES (1, 'Cy'), (2, 'Di');"
        "UPDATE Preset_Id SET artist = 1;"
        "UPDATE Preset_Id SET sound_designer = 2, artist = 2, pack = 2 WHERE name IN ('organ', 'piano');");
    // The SQL above went past the controller, so the lists have to read their tables again before
    // the new designer, artists and bank can be selected.
    browser->UpdateSmartFilledControllers(false);
    BuildBrowserView();
    browser->setBrowserComponent(&view);
    browser->SetBrowserOpen(true);
    using Available = std::set<std::string>;

    browser->FilterLists().Types().SelectItem("Bass", {.notify = true, .refreshFilters = true});
    // A list's own choice is left out when its availability is worked out; otherwise choosing Bass
    // would leave only Bass and a user could not switch type. Pluck is available as well although
    // the grid below does not show it, so availability and shown items are checked apart.
    EXPECT_EQ(browser->FilterLists().Types().GetAvailable(),
              (Available{"Bass", "Electric Piano", "Keys", "Organ", "Piano", "Pluck"}));
    EXPECT_EQ(Shown(Named("Grid Types Filter")), (Names{"Bass", "Keys", "Piano", "Electric Piano", "Organ"}));
    // The other lists follow the choice.
    EXPECT_EQ(browser->FilterLists().Designers().GetAvailable(), Available{"Ann"});
    EXPECT_EQ(browser->FilterLists().Banks().GetAvailable(), Available{"User"});
    browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);

    // A designer narrows the artists exactly as an artist narrows the
    // designers.
    browser->FilterLists().Designers().SelectItem("Bo", {.notify = true, .refreshFilters = true});
    // Only organ and piano belong to Bo, and both have the artist Di, so Cy drops out. Designers
    // still offers Ann and Bo, since its own choice does not count against it.
    EXPECT_EQ(browser->FilterLists().Artists().GetAvailable(), Available{"Di"});
    EXPECT_EQ(browser->FilterLists().Designers().GetAvailable(), (Available{"Ann", "Bo"}));
    browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
    browser->FilterLists().Artists().SelectItem("Di", {.notify = true, .refreshFilters = true});
    EXPECT_EQ(browser->FilterLists().Designers().GetAvailable(), Available{"Bo"});
    EXPECT_EQ(browser->FilterLists().Artists().GetAvailable(), (Available{"Cy", "Di"}));

    // A bank keeps the other bank to switch to.
    browser->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
    browser->FilterLists().Banks().SelectItem("Second", {.notify = true, .refreshFilters = true});
    EXPECT_EQ(browser->FilterLists().Banks().GetAvailable(), (Available{"Second", "User"}));
    // Organ and piano are the two presets moved to Second, so their types are what the bank
    // leaves.
    EXPECT_EQ(browser->FilterLists().Types().GetAvailable(), (Available{"Organ", "Piano"}));
}

TEST_F(BrowserListsTest, ListsReadFromTheResultRowsOfferWhatTheirOwnStatementsWould)
{
    struct Case
    {
        const char* type;
        const char* characteristic;
        const char* search;
        int32_t mode;
    };
    // The cases cover no filter, one filter, two together, a text that matches, the user presets
    // only, and a text that should match nothing. The apostrophe in Lo'Fi makes sure that a name
    // with a quote character works on both ways of reading.
    const Case cases[] = {
        {"", "", "", kListAllPresets},         {"Bass", "", "", kListAllPresets},
        {"", "Warm", "", kListAllPresets},     {"Keys", "Lo'Fi", "", kListAllPresets},
        {"", "", "o", kListAllPresets},        {"", "", "", kListUserPresets},
        {"Organ", "", "zzz", kListAllPresets},
    };
    for (const Case& c : cases)
    {
        // The state is shared by all cases, so each one clears the filters and then sets its
        // search text and list mode anew. Refiltering is held back here and in the SelectItem
        // calls below, leaving the FilterPresetList call further down to apply the whole case.
        browser->ClearFilters(/*refilter=*/false, /*soundBanks=*/false);
        if (*c.type != 0)
            browser->FilterLists().Types().SelectItem(c.type, {});
        if (*c.characteristic != 0)
            browser->FilterLists().Characteristics().SelectItem(c.characteristic, {});
        browser->OnSearchTextChanged(c.search);
        browser->ListState().GetListOptions().listMode = c.mode;
        browser->FilterPresetList({.refilter = true, .revealCurrent = true});
        std::vector<std::set<std::string>> fromRows;
        for (SmartFilledController* list : browser->FilterLists().All())
            fromRows.push_back(list->GetAvailable());
        // Equal sets would also pass if both ways found nothing, so the unfiltered case proves
        // that names were collected. Index 0 is Types, the first list in All().
        if (&c == &cases[0])
        {
            EXPECT_EQ(fromRows[0].count("Bass"), 1u);
        }
        // Called on its own, every list runs its statement.
        browser->UpdateSmartFilledMatchingNames();
        // Both walks go through All() in the same order, so position i stands for the same list in
        // each.
        size_t i = 0;
        for (SmartFilledController* list : browser->FilterLists().All())
            EXPECT_EQ(fromRows[i++], list->GetAvailable())
                << list->GetDisplayName() << " " << c.type << " " << c.characteristic << " " << c.search;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
