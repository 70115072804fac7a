/*
 * Runs the store controller against a real SQLite file in a temporary folder, with a view that
 * records what it is told. StoreRig builds the controller, tests feed it packs through
 * UpdateCatalogue, and results are read back from the controller, from the recorded view or from
 * the file through a separate sqlite3 shell. Closing the store happens later on the message
 * thread, so the tests for it pump messages until it is done. The pack dates made by MakePack
 * decide the expected list orders.
 */
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/FakeBrowserView.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LogCapture;
using testing::PumpMessagesUntil;
using testing::RunSqliteShell;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

// Stands in for the store page. Both kinds of signal go into one list as "name=value", so a test
// can check their order and the last one sent; for the other calls the latest value or a count is
// kept.
class RecordingStoreView : public IStoreView
{
public:
    void EmitStoreSignal(const std::string& name, int32_t value) override
    {
        signals.push_back(name + "=" + std::to_string(value));
    }
    void EmitStoreTextSignal(const std::string& name, const std::string& text) override
    {
        signals.push_back(name + "=" + text);
    }
    void SetNoResults(bool none, const std::string& text) override
    {
        noResults = none;
        noResultsText = text;
    }
    void UpdateNewPackCounts() override { ++newPackCounts; }
    bool IsShowing() const override { return showing; }
    void SetResultRows(std::vector<StoreResultListRow> list) override
    {
        rows = std::move(list);
        ++rowUpdates;
    }
    std::vector<std::string> signals;
    bool noResults = false;
    std::string noResultsText;
    int newPackCounts = 0;
    bool showing = true;
    std::vector<StoreResultListRow> rows;
    int rowUpdates = 0;
};

// The price equals the base price, so a pack is no promotion until a test changes one of them. The
// date grows with the id up to 27: pack 1 is issued on 2 January 2020 and pack 5 on 6 January,
// which puts higher ids first in lists sorted newest first. A hash of 0 leaves the record marked
// as not hashed.
PackRecord MakePack(int32_t id, const std::string& name, int64_t hash = 0)
{
    PackRecord pack;
    pack.productId = id;
    pack.name = name;
    pack.price = "$10";
    pack.basePrice = "$10";
    pack.presetCount = 3;
    pack.hash = hash;
    pack.hashComputed = hash != 0;
    pack.issuedOn = PackDate{PackDate::kDay, 2020, 1, id % 28 + 1};
    return pack;
}

// The order of the members matters. They are destroyed from the last to the first, so the store
// goes while the view, the folder and the JUCE message system still exist.
struct StoreRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    std::string path = folder / "preset/db.db3";
    std::string working = folder / "tmp";
    RecordingStoreView view;
    std::unique_ptr<SoundStoreController> store;

    StoreRig()
    {
        // The folder of the database file has to exist before SQLite can create the file in it.
        std::filesystem::create_directories(folder / "preset");
        store = std::make_unique<SoundStoreController>(path, nullptr, std::vector<std::string>{"Morv V"},
                                                       SystemSqliteLibrary(), working);
        store->Initialize(false, false, false);
    }
    // Reads through the shell and not through the controller, so it sees what was really written
    // to the file. Columns are split by "|" and each row ends with a line break, which the
    // expected texts include.
    std::string Query(const std::string& sql) const { return RunSqliteShell(path, sql); }
    // Genre "A" with "A1", "A2"; "B" with "B1"; pack 1 in A1, pack 2 in B1.
    void AddGenres()
    {
        std::vector<PackRecord> records;
        // Pack 2 is dated one day after pack 1, so it comes first in a list sorted by date.
        records.push_back(MakePack(1, "One", 11));
        records.back().genres["A"] = {"A1", "A2"};
        records.push_back(MakePack(2, "Two", 22));
        records.back().genres["B"] = {"B1"};
        store->UpdateCatalogue(records);
    }
};

// The host releases the store while another program (a sqlite3 shell)
// holds the preset database: the population that waits for the file is
// stopped rather than waited for, so the host's call returns.
TEST(SoundStoreControllerTest, ReleasingTheStoreStopsAPopulationWaitingForTheDatabase)
{
    StoreRig rig;
    // The rig has already opened this file, so the session locks an existing database, and a
    // second controller is then started on it.
    testing::SqliteShellSession other(rig.path);
    other.Run("BEGIN EXCLUSIVE;");
    auto store = std::make_unique<SoundStoreController>(rig.path, nullptr, std::vector<std::string>{"Morv V"},
                                                        SystemSqliteLibrary(), rig.working);
    store->Initialize(/*checkDatabase=*/true, /*asynchronous=*/true, /*migrateFavorites=*/false);
    store->Population().Follow();
    // The release is tested only once the population reports that it is waiting; an earlier
    // release could end before the lock mattered.
    ASSERT_TRUE(::Brenvik::testing::WaitFor(
        [&store]
        {
            const auto progress = store->Population().GetProgress();
            return store->Population().IsRunning() && progress.has_value() && progress->waiting;
        }));

    // Should the release wait for the file, the holder lets it go at the
    // bound, so that the test ends.
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    bool freedAtTheBound = false;
    std::thread holder(
        [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Returns false only if the bound passes with done still unset, that is, while the
            // release is still blocked.
            if (!released.wait_for(lock, ::Brenvik::testing::kHangBound, [&done] { return done; }))
            {
                freedAtTheBound = true;
                other.Run("COMMIT;");
            }
        });
    // The call under test. It runs on this thread, so if it blocks, only the holder thread can
    // free it.
    store.reset();
    {
        // Set under the mutex, so the holder cannot miss the change between testing the flag and
        // going to sleep.
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    released.notify_all();
    // Joined before the flag is read, so that read needs no lock.
    holder.join();
    EXPECT_FALSE(freedAtTheBound) << "the release waited for the database";
    // On the expected path the exclusive transaction is still open and ends here.
    other.Run("COMMIT;");
}

TEST(SoundStoreControllerTest, TheFirstShowMakesTheWorkingFolderAndAsksForTheCatalogueOnce)
{
    StoreRig rig;
    int requests = 0;
    rig.store->SetCatalogueRequest([&requests] { ++requests; });
    rig.store->SetStoreView(&rig.view);
    // The second show finds the store visible already and must not ask for the catalogue again.
    rig.store->SetStoreVisible(true);
    rig.store->SetStoreVisible(true);
    EXPECT_EQ(requests, 1);
    const std::string temporary = rig.store->GetTemporaryDirectoryPath();
    // The temporary folder lies directly in the working folder under a name of its own.
    EXPECT_EQ(std::filesystem::path(temporary).parent_path().string(), rig.working);
    EXPECT_EQ(std::filesystem::path(temporary).filename().string().size(), 19u);
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
    // An empty catalogue shows the store's empty indication.
    EXPECT_NE(std::find(rig.view.signals.begin(), rig.view.signals.end(), "StoreInitializing=1"),
              rig.view.signals.end());

    // Hiding closes the store state a moment later; a show in between keeps it.
    rig.store->SetSearchText("abc");
    rig.store->SetStoreVisible(false);
    rig.store->SetStoreVisible(true);
    EXPECT_EQ(rig.store->GetStoreSearchText(), "abc");
    rig.store->SetStoreVisible(false);
    // The close runs from a timer, which fires only while messages are pumped.
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return !rig.store->IsStoreVisible(); }))
        << "the store never closed";
    // Closing drops the search text, which tells a real close from the cancelled one above.
    EXPECT_EQ(rig.store->GetStoreSearchText(), "");

    // Content below the temporary folder makes sure that the release removes a whole tree and not
    // just an empty folder.
    std::filesystem::create_directories(temporary + "/Pack/Presets");
    rig.store.reset();
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

// Downloaded presets are stored under the working folder's canonical path:
// a working folder reached through a link still shows them.
TEST(SoundStoreControllerTest, TheStoreShowsDownloadedPresetsUnderTheCanonicalWorkingFolder)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    std::filesystem::create_directories(folder / "preset");
    std::filesystem::create_directories(folder / "real");
    // The controller gets the path through the link, while the expected condition has to name the
    // real folder.
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    RecordingStoreView view;
    SoundStoreController store(folder / "preset/db.db3", nullptr, std::vector<std::string>{"Morv V"},
                               SystemSqliteLibrary(), folder / "link/tmp");
    store.Initialize(/*checkDatabase=*/false, /*asynchronous=*/false, /*migrateFavorites=*/false);
    SqlValues values;
    // Before the first show there is no temporary folder to let through, so the condition is the
    // plain one.
    EXPECT_EQ(store.GetHiddenPresetCondition(values), "(pi.hide_in_browser = 0)");
    store.SetStoreView(&view);
    store.SetStoreVisible(true);
    const std::string canonical =
        std::filesystem::weakly_canonical(store.GetTemporaryDirectoryPath()).string() + "/";
    // Guards the test itself: if the link were not resolved, the comparison below would prove
    // nothing.
    ASSERT_EQ(canonical.rfind(std::filesystem::canonical(folder / "real").string(), 0), 0u);
    EXPECT_NE(store.GetHiddenPresetCondition(values).find("substr(pi.file_path"), std::string::npos);
    ASSERT_EQ(values.size(), 2u);
    // The bound folder ends in a slash, so a sibling folder whose name merely starts the same does
    // not match.
    EXPECT_EQ(values[1], SqlValue(canonical));
}

// Another list mode in the browser leaves the store's packs: the store
// closes as a hide closes it. The same mode again leaves it open.
// A pack's download is a store operation until it ends, well or not.
TEST(SoundStoreControllerTest, APacksDownloadRunsUntilItEnds)
{
    StoreRig rig;
    // Asked through the base class, the way code that knows only the preset browser would ask.
    const PresetBrowserController& browser = *rig.store;
    EXPECT_FALSE(browser.IsStoreOperationRunning());
    rig.store->SetPackDownloading(3, /*downloading=*/true);
    EXPECT_TRUE(browser.IsStoreOperationRunning());
    // A failed download has to clear the running mark as well, or the operation would seem to run
    // on for good.
    rig.store->DownloadPackContent(3, /*success=*/false, "");
    EXPECT_FALSE(browser.IsStoreOperationRunning());
}

TEST(SoundStoreControllerTest, AnotherListModeClosesTheStore)
{
    StoreRig rig;
    rig.store->SetStoreView(&rig.view);
    rig.store->SetStoreVisible(true);
    rig.store->SetSearchText("abc");
    // This is the mode the browser is already in, so no close is scheduled.
    rig.store->SetPresetListMode(kListAllPresets, /*clearFilters=*/false);
    EXPECT_FALSE(rig.store->IsTimerRunning(SoundStoreController::kCloseTimer));
    // A real change of mode starts the delayed close, so the messages have to be pumped before the
    // store is gone.
    rig.store->SetPresetListMode(kListFavourites, /*clearFilters=*/false);
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return !rig.store->IsStoreVisible(); }))
        << "the store never closed";
    EXPECT_EQ(rig.store->GetStoreSearchText(), "");
}

TEST(SoundStoreControllerTest, AWorkingFolderNeverMadeIsNotRemoved)
{
    StoreRig rig;
    LogCapture log({"exit"});
    // Made by the test and not by the controller, as the store was never shown. The controller may
    // remove only what it made itself.
    std::filesystem::create_directories(rig.working);
    rig.store.reset();
    EXPECT_TRUE(std::filesystem::is_directory(rig.working));
    // No removal was tried, so the captured channel stays silent.
    EXPECT_TRUE(log.Lines().empty());
}

// Before the editor is rebuilt the store's lists let go of their views and
// keep their items.
TEST(SoundStoreControllerTest, AResetOfTheBrowsingStateFreesTheListsOfTheirViews)
{
    StoreRig rig;
    rig.AddGenres();
    // The four pack lists and the two genre filters, which together are the lists the store adds
    // to the browser.
    SmartFilledController* lists[] = {&rig.store->GetPromotionsList(), &rig.store->GetBankList(),
                                      &rig.store->GetLibraryList(),    &rig.store->GetFreeList(),
                                      &rig.store->GetGenreFilter(),    &rig.store->GetSubgenreFilter()};
    testing::FakeFilterListView view("List");
    for (SmartFilledController* list : lists)
        list->AddComponent(&view);
    // Taken before the reset, to show that detaching the views does not empty the list.
    const std::vector<std::string> genres = rig.store->GetGenreFilter().GetItems();
    rig.store->ResetBrowsingState();
    for (SmartFilledController* list : lists)
        EXPECT_TRUE(list->GetComponents().empty());
    EXPECT_EQ(rig.store->GetGenreFilter().GetItems(), genres);
}

// A focused pack is scrolled into view in every view of its list; the genre
// lists keep the base behaviour of scrolling their first view.
TEST(SoundStoreControllerTest, AFocusedPackScrollsIntoEveryViewOfItsList)
{
    // Notes each index it is asked to scroll to, in order.
    struct ScrollingView : testing::FakeFilterListView
    {
        using FakeFilterListView::FakeFilterListView;
        void ScrollToIndex(size_t index) override { scrolled.push_back(index); }
        std::vector<size_t> scrolled;
    };
    StoreRig rig;
    ScrollingView first("First");
    ScrollingView second("Second");
    for (SmartFilledController* list : std::initializer_list<SmartFilledController*>{
             &rig.store->GetBankList(), &rig.store->GetGenreFilter()})
    {
        // The same two views serve both lists, so the first list's record must not leak into the
        // second check.
        first.scrolled.clear();
        second.scrolled.clear();
        list->AddComponent(&first);
        list->AddComponent(&second);
        list->SetHighlightedIndex(2);
        // Taking the highlight away must not scroll: the expected record holds the 2 and no
        // further entry.
        list->SetHighlightedIndex(-1);
        const bool packs = list == &rig.store->GetBankList();
        EXPECT_EQ(first.scrolled, std::vector<size_t>{2});
        EXPECT_EQ(second.scrolled, packs ? std::vector<size_t>{2} : std::vector<size_t>{});
        // The views are destroyed before the rig, so a list that kept them would be left with
        // dangling pointers.
        list->DetachComponents();
    }
}

TEST(SoundStoreControllerTest, PackListQueriesKeepToTheInstrumentAndTheirKind)
{
    StoreRig rig;
    SoundStoreController& store = *rig.store;
    // Without a search or filters the query holds just the joins, the instrument and the order by
    // date.
    const SqlFragment query = store.GetBankList().BuildQuery("", {}, "pp", "", {});
    EXPECT_EQ(
        query.text,
        "SELECT DISTINCT pp.name  FROM Purchasable_Packs pp LEFT JOIN Purchasable_Packs_SubGenres ppg ON "
        "ppg.product_id = pp.product_id LEFT JOIN Subgenres sg ON sg.key_id = ppg.subgenre_id LEFT JOIN "
        "Genres g "
        "ON g.key_id = sg.genre_id  WHERE  pp.instrument_id = ? ORDER BY date(pp.issued_on) DESC");
    EXPECT_EQ(query.values, SqlValues{std::string("51")});

    std::vector<PackRecord> records;
    // The dates run from 2 January for Plain to 6 January for Cheaper, so the full list reads from
    // Cheaper back to Plain.
    records.push_back(MakePack(1, "Plain", 1));
    records.push_back(MakePack(2, "Owned", 2));
    records.back().owned = true;
    records.push_back(MakePack(3, "Free", 3));
    records.back().isFree = true;
    records.push_back(MakePack(4, "Offer", 4));
    // There are two ways to be a promotion: a discount text, as here, or a price below the base
    // price, as for Cheaper at $5 against $10.
    records.back().discount = "-50%";
    records.push_back(MakePack(5, "Cheaper", 5));
    records.back().price = "$5";
    store.UpdateCatalogue(records);
    // Adds a pack of another instrument straight into the table. The count of 6 is the five of the
    // catalogue plus this one.
    EXPECT_EQ(
        rig.Query(
            "INSERT INTO Purchasable_Packs (product_id, instrument_id, name, baseline, description) VALUES "
            "(9, 9, 'Elsewhere', '', '');"
            "SELECT COUNT(*) FROM Purchasable_Packs"),
        "6\n");

    // The foreign pack is in none of the expected lists, although its product id is still known to
    // each of them.
    const struct
    {
        PurchasablePacksController* list;
        std::vector<std::string> items;
    } cases[] = {
        {&store.GetBankList(), {"Cheaper", "Offer", "Free", "Owned", "Plain"}},
        {&store.GetLibraryList(), {"Owned"}},
        {&store.GetFreeList(), {"Free"}},
        {&store.GetPromotionsList(), {"Cheaper", "Offer"}},
    };
    for (const auto& [list, items] : cases)
    {
        list->RefreshItems(list->BuildQuery("", {}, "pp", "", {}), false);
        EXPECT_EQ(list->GetItems(), items) << list->GetKind();
        // Every pack of the table has its product id, listed or not.
        EXPECT_EQ(list->GetProductIds().size(), 6u);
    }
    // A kind of no list appends nothing.
    store.GetFreeList().SetKind(4);
    store.GetFreeList().RefreshItems(store.GetFreeList().BuildQuery("", {}, "pp", "", {}), false);
    // With no condition for its kind, the free list shows all five packs of the instrument.
    EXPECT_EQ(store.GetFreeList().GetItems().size(), 5u);
}

TEST(SoundStoreControllerTest, GenreConditionsStandForTheSelectedSubgenres)
{
    StoreRig rig;
    rig.AddGenres();
    SoundStoreController& store = *rig.store;
    // The shell's answer ends with a line break, which is why LeadingNumber takes the number out
    // of it below.
    const std::string keyA = rig.Query("SELECT key_id FROM Genres WHERE name = 'A'");
    const std::string keyB = rig.Query("SELECT key_id FROM Genres WHERE name = 'B'");
    const std::string keyA1 = rig.Query("SELECT key_id FROM SubGenres WHERE name = 'A1'");
    ASSERT_FALSE(keyA.empty());

    FilterGenresController& genres = store.GetGenreFilter();
    FilterSubgenresController& subgenres = store.GetSubgenreFilter();
    // A has a selected sub-genre and B has none, which gives the two forms of condition in one
    // query.
    genres.SetSelectedItems({"A", "B"}, false);
    subgenres.SetSelectedItems({"A1"}, false);
    SqlFragment condition;
    std::string joins;
    genres.GetCondition(" OR ", condition, joins);
    // B stands for itself through its genre id. A is replaced by its sub-genre A1, since asking
    // for the whole of A would bring A2 back in.
    EXPECT_EQ(condition.text, "(sg.genre_id=? OR ppg.subgenre_id=?)");
    EXPECT_EQ(condition.values, (SqlValues{LeadingNumber(keyB.c_str()), LeadingNumber(keyA1.c_str())}));
    EXPECT_EQ(joins, "");
    // The sub-genres of both selected genres are shown, including those not selected.
    EXPECT_EQ(subgenres.GetShownItems(), (std::vector<std::string>{"A1", "A2", "B1"}));

    // With its genre deselected a selected sub-genre still shows its genre's.
    genres.SetSelectedItems({"B"}, false);
    // Picking B while it is the selected genre deselects it, so B1 disappears from the shown items
    // and A1 keeps its own genre's list alive.
    genres.SelectItem("B", {});
    EXPECT_EQ(subgenres.GetShownItems(), (std::vector<std::string>{"A1", "A2"}));
    // Another genre picked in single selection drops the sub-genres.
    genres.SetSelectedItems({"A"}, false);
    // Here A is selected and B replaces it, so A1 no longer belongs to the chosen genre.
    genres.SelectItem("B", {});
    EXPECT_EQ(genres.GetSelection(), std::set<std::string>{"B"});
    EXPECT_TRUE(subgenres.GetSelection().empty());

    // The bank list narrowed by the genre condition.
    store.GetBankList().RefreshItems(
        store.GetBankList().BuildQuery("", {" WHERE " + condition.text, condition.values}, "pp", "", {}),
        false);
    // Pack One matches through A1 and pack Two through genre B. Two comes first because it is a
    // day newer.
    EXPECT_EQ(store.GetBankList().GetItems(), (std::vector<std::string>{"Two", "One"}));
}

TEST(SoundStoreControllerTest, PackConditionsNeedASelectionWhileTheStoreShows)
{
    StoreRig rig;
    rig.AddGenres();
    rig.store->UpdateCatalogue(
        []
        {
            std::vector<PackRecord> records;
            records.push_back(MakePack(1, "One", 11));
            records.push_back(MakePack(7, "Rock'n'Roll", 77));
            return records;
        }());
    PurchasablePacksController& banks = rig.store->GetBankList();
    SqlFragment condition;
    std::string joins;
    // While the store is hidden the pack list must not narrow the ordinary browser, so it gives no
    // condition.
    banks.GetCondition(" OR ", condition, joins);
    EXPECT_EQ(condition.text, "");
    rig.store->SetStoreView(&rig.view);
    rig.store->SetStoreVisible(true);
    banks.GetCondition(" OR ", condition, joins);
    // With the store showing and no pack chosen, the condition matches no row, so the page lists
    // no presets instead of the whole database.
    EXPECT_EQ(condition.text, "1=0");

    // One name with quotes that is in the catalogue and one that is not. The unknown name is
    // dropped and the other becomes its product id.
    banks.SetSelectedItems({"Rock'n'Roll", "Gone"}, false);
    banks.GetCondition(" OR ", condition, joins);
    EXPECT_EQ(condition.text, "(prod_ids.product_id=?)");
    EXPECT_EQ(condition.values, SqlValues{int64_t{7}});
    // The product ids live in a table of their own, so the condition works only together with this
    // join.
    EXPECT_EQ(joins, " LEFT OUTER JOIN Preset_ProductIds prod_ids ON pi.key_id = prod_ids.preset_key ");

    // GetCondition replaces the condition it is given, but the joins have to be emptied here, or
    // the earlier one would still be there.
    joins.clear();
    banks.SetSelectedItems({"Gone"}, false);
    banks.GetCondition(" OR ", condition, joins);
    // With no known name left there is no id to ask for, so neither a condition nor a join is
    // added.
    EXPECT_EQ(condition.text, "");
    EXPECT_EQ(joins, "");
}

TEST(SoundStoreControllerTest, TheCatalogueMergesByProductIdAndHash)
{
    StoreRig rig;
    SoundStoreController& store = *rig.store;
    LogCapture log({"soundstore", "database"});
    std::vector<PackRecord> records;
    records.push_back(MakePack(1, "It's Bass", 11));
    // Given out of order on purpose: the column keeps this order, while ReadCurrentPack returns
    // the parents by ascending id.
    records.back().parents = {{12, "Bass"}, {7, "Arp"}};
    records.back().genres["Electronic"] = {"House"};
    // The repeated name must end up as a single preview row, which the count below checks.
    records.back().previewPresets = {"P1", "P1"};
    records.back().presets = {"P1", "P2"};
    records.back().demoSongs = {{"Song", "song.mp3", "A song", "https://example.org/song"}};
    records.back().issuedOn = PackDate{PackDate::kDay, 2021, 3, 4};
    records.push_back(MakePack(2, "Keys", 22));
    // A genre without sub-genres cannot be linked to the pack, which is logged while the pack
    // itself is still added.
    records.back().genres["Jazz"] = {};
    store.UpdateCatalogue(records);
    EXPECT_EQ(log.Matching("Add packs 1 2").size(), 1u);
    EXPECT_EQ(log.Matching("No subgenre found for the genre Jazz").size(), 1u);
    // Pack 2 keeps the date from MakePack, day 2 % 28 + 1 = 3, and has an empty parents column.
    EXPECT_EQ(rig.Query("SELECT name, is_new, issued_on, parents FROM Purchasable_Packs ORDER BY product_id"),
              "It's Bass|1|2021-03-04|12,Bass;7,Arp\nKeys|1|2020-01-03|\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Purchasable_Packs_Preview"), "1\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Purchasable_Packs_Presets"), "2\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Purchasable_Packs_DemoSongs"), "1\n");

    ASSERT_TRUE(store.ReadCurrentPack(1));
    EXPECT_EQ(store.GetCurrentPack().name, "It's Bass");
    EXPECT_EQ(store.GetCurrentPack().parents, (std::vector<PackParent>{{7, "Arp"}, {12, "Bass"}}));
    EXPECT_EQ(store.GetCurrentPack().issuedOn, (PackDate{PackDate::kDay, 2021, 3, 4}));

    // The same hashed records again rewrite nothing.
    rig.Query("UPDATE Purchasable_Packs SET is_new = 0");
    store.UpdateCatalogue(records);
    EXPECT_TRUE(log.Matching("Update packs").empty());
    // The log still holds the line of the first call, so one match means that nothing was added
    // again.
    EXPECT_EQ(log.Matching("Add packs").size(), 1u);

    // A changed hash rewrites the pack and its genres, keeping is_new.
    records[0].hash = 99;
    records[0].genres = {{"Electronic", {"Techno"}}};
    records[0].demoSongs.clear();
    store.UpdateCatalogue(records);
    EXPECT_EQ(log.Matching("Update packs 1").size(), 1u);
    // House is gone, so the old links were replaced and not added to.
    EXPECT_EQ(
        rig.Query("SELECT sg.name FROM Purchasable_Packs_SubGenres ppg JOIN SubGenres sg ON sg.key_id = "
                  "ppg.subgenre_id WHERE ppg.product_id = 1"),
        "Techno\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Purchasable_Packs_DemoSongs"), "0\n");
    // The new hash is stored while the cleared flag survives the rewrite.
    EXPECT_EQ(rig.Query("SELECT is_new, hash FROM Purchasable_Packs WHERE product_id = 1"), "0|99\n");

    // A stored text that is no date, the schema's unset date among them,
    // keeps the date read before.
    for (const std::string text : {"not-a-date", "not-a-date-time"})
    {
        // Set again for each text, so that the check shows this date being kept and not one left
        // by the round before.
        store.GetCurrentPack().issuedOn = PackDate{PackDate::kDay, 2021, 3, 4};
        rig.Query("UPDATE Purchasable_Packs SET issued_on = '" + text + "' WHERE product_id = 1");
        ASSERT_TRUE(store.ReadCurrentPack(1));
        EXPECT_EQ(store.GetCurrentPack().issuedOn, (PackDate{PackDate::kDay, 2021, 3, 4})) << text;
        // Each text is logged once, and the read as a whole still succeeds.
        EXPECT_EQ(
            log.Matching("Invalid value for the field 'issued_on' of the pack 1: " + text + " is not a date.")
                .size(),
            1u);
    }

    // An empty list deletes the instrument's packs and their rows.
    store.UpdateCatalogue({});
    EXPECT_EQ(log.Matching("Delete packs 1 2").size(), 1u);
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Purchasable_Packs"), "0\n");
    EXPECT_EQ(rig.Query("SELECT COUNT(*) FROM Purchasable_Packs_Presets"), "0\n");
}

TEST(SoundStoreControllerTest, DatesReadAsTheCatalogueWritesThem)
{
    // Day 29 of February is a date in 2020, a leap year, and none in 2021. The special values read
    // as dates of their own kind, while an empty or short text gives no date at all.
    const struct
    {
        const char* text;
        std::optional<PackDate> date;
    } cases[] = {
        {"2021-03-04", PackDate{PackDate::kDay, 2021, 3, 4}},
        {"2021/Mar/04", PackDate{PackDate::kDay, 2021, 3, 4}},
        {"2020.february.29", PackDate{PackDate::kDay, 2020, 2, 29}},
        {"2021-02-29", std::nullopt},
        {"+infinity", PackDate{PackDate::kPositiveInfinity}},
        {"not-a-date-time", PackDate{}},
        {"21-3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(PackDateFromText(text), date) << text;
    EXPECT_EQ(PackDateToText(PackDate{PackDate::kDay, 987 + 1033, 1, 2}), "2020-01-02");
    EXPECT_EQ(PackDateToText(PackDate{}), "not-a-date-time");
}

TEST(SoundStoreControllerTest, SearchesRankThePacksAndSayWhenNothingMatches)
{
    StoreRig rig;
    SoundStoreController& store = *rig.store;
    std::vector<PackRecord> records;
    // The three packs match the search in different places: Heirs through a parent, the second
    // through its own name and Drums through its description.
    records.push_back(MakePack(1, "Heirs", 1));
    records.back().parents = {{3, "Rock'n'Roll"}};
    records.push_back(MakePack(2, "Rock'n'Roll Kit", 2));
    records.push_back(MakePack(3, "Drums", 3));
    records.back().description = "Pure rock'n'roll";
    store.UpdateCatalogue(records);
    store.SetStoreView(&rig.view);
    store.SetStoreVisible(true);
    EXPECT_EQ(store.GetShortInfos().size(), 3u);
    EXPECT_EQ(store.GetPresetPackShortInfo("Drums").productId, 3);

    // Written in capitals, to show that case does not matter, and with quotes, which must not
    // break the query.
    store.SetSearchText("ROCK'N'ROLL");
    store.RefreshPacks(false);
    // A match in the name ranks before one in the description, and that before one in a parent. By
    // date alone Drums would lead.
    EXPECT_EQ(store.GetBankList().GetItems(),
              (std::vector<std::string>{"Rock'n'Roll Kit", "Drums", "Heirs"}));
    // No pack is owned, so the library stays empty even though the search has matches.
    EXPECT_EQ(store.GetLibraryList().GetItems(), std::vector<std::string>{});
    EXPECT_EQ(rig.view.signals.back(), "CollectionTitle=SEARCH RESULTS");
    EXPECT_FALSE(rig.view.noResults);

    store.SetSearchText("abc");
    store.RefreshPacks(false);
    // The text of the failed search is handed to the view along with the flag.
    EXPECT_TRUE(rig.view.noResults);
    EXPECT_EQ(rig.view.noResultsText, "abc");

    LogCapture log({"database"});
    // An unknown name gives a blank record with product id 0 and a log line.
    EXPECT_EQ(store.GetPresetPackShortInfo("Nobody").productId, 0);
    EXPECT_EQ(log.Matching("No short info found for the preset pack Nobody").size(), 1u);
    // Without a selected pack the pack page lists nothing.
    EXPECT_TRUE(rig.view.rows.empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
