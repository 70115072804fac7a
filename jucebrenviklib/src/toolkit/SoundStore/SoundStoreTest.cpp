/*
 * Runs the store's real controller and its built views together and checks what passes between
 * them. Except for the one on creation errors, each test writes a small view description to disk,
 * lets a UIBuilder build it, then finds the components by title. From there a test either calls
 * the controller and reads the components, or calls the view and reads the recorded signals, the
 * list selection or the texts. The fixture holds the shared state: the preset manager that keeps
 * the controller alive, a raw pointer to that controller, and the log of heard signals. Catalogue
 * packs come from memory while presets come from a SQLite file, and the two meet through product
 * ids and pack names. Views have to be destroyed before the controller, which the fixture's
 * TearDown takes care of.
 */
#include "jucebrenviklib/src/toolkit/SoundStore/SoundStore.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/SearchFilters.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/BrowserViewFixture.h"
#include "jucebrenviklib/src/toolkit/SoundStore/PackInfoViewer.h"
#include "jucebrenviklib/src/toolkit/SoundStore/PurchasablePacksFilter.h"
#include "jucebrenviklib/src/toolkit/SoundStore/StoreResultList.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// BuildView puts these in front of every view. PackInfoViewer::Create needs them: with no
// constants at all it throws on STORE_FONT, as the end of the first test shows.
constexpr const char* kConstants = R"(<constants>
    <string name="STORE_FONT" value="Inter-Regular.ttf"/><string name="STORE_BOLD_FONT" value="Inter-Bold.ttf"/>
    <color name="STORE_TEXT_COLOR" value="#b0b4bc"/><color name="STORE_BRIGHT_TEXT_COLOR" value="#ffffff"/>
  </constants>)";

// The titles are lookup keys, for the tests' Find calls and for the code that binds the view, so
// renaming one here breaks the tests that use it. The "Template" children of the banks list are
// patterns for the controls each tile gets; those controls are then found under the tile's name
// plus a suffix such as " action". The three new-pack indicators sit beside the soundstore
// element, not inside it, and only two of them have a "_Count" child. The download test also
// searches this text for the closing pack-info-viewer tag, which must therefore stay unique.
constexpr const char* kStoreView = R"(
  <soundstore title="Sound Store" bg-color="#15171b" x="0" y="0" w="800" h="400">
    <label title="Store Home Page" x="0" y="0" w="10" h="10"/>
    <purchasablepacksfilter title="Sound Banks List" item-h="56" elem-by-row="1" notification-color="#e0503c"
        text-color="#ffffff" x="0" y="20" w="390" h="176">
      <button title="Sound Banks List Action Template" text="Owned" text-color="#ffffff" bg-color="#3a3f48"
          x="300" y="6" w="80" h="20"/>
      <button title="Sound Banks List Download Template" text="Get" text-color="#ffffff" bg-color="#2f6fd0"
          x="300" y="30" w="80" h="20"/>
      <label title="Sound Banks List Downloaded Template" text="In library" text-color="#9fd08a"
          x="300" y="30" w="80" h="20"/>
      <circularstatusbar title="Sound Banks List Status Bar Template" radius="8" thickness="2"
          fg-color="#2f6fd0" x="360" y="30" w="20" h="20"/>
    </purchasablepacksfilter>
    <pack-info-viewer title="Pack Info Viewer" x="400" y="0" w="400" h="200">
      <label title="Pack Info Name" text="" text-color="#ffffff" text-justify="l" x="10" y="10" w="300" h="24"/>
      <label title="Pack Info Baseline" text="" text-color="#ffffff" text-justify="l" x="10" y="36" w="300" h="20"/>
      <label title="Pack Info Price" text="" x="10" y="60" w="40" h="20"/>
      <label title="Pack Info Count" text="" text-color="#ffffff" text-justify="l" x="10" y="60" w="120" h="20"/>
      <label title="Pack Info Instruments" text="" text-color="#ffffff" text-justify="l" x="10" y="84" w="300" h="20"/>
      <button title="Pack Action Button" text="Install" text-color="#ffffff" bg-color="#3a3f48"
          x="10" y="150" w="120" h="30"/>
      <label title="Pack Action Busy" x="10" y="150" w="120" h="30"/>
    </pack-info-viewer>
    <storeresultlistheader title="Store PRL Header" font="Inter" font-title="Inter" fontsize="12" fontsize-title="12"
        scrollbar-width="6" row-height="22" padding-x="0.01" text-color="#dde0e5" title-color="#eef0f3"
        header-color="#8a9099" bar-color="#2c3038" bg-hover-color="#2a2e35" bg-active-color="#e0a040"
        text-hover-color="#eef0f3" text-active-color="#0c0d10" text-color-grey="#8a9099"
        x="0" y="200" w="800" h="24"/>
    <storeresultlist title="Store PRL Body" font="Inter" font-title="Inter" fontsize="12" fontsize-title="12"
        scrollbar-width="6" row-height="22" padding-x="0.01" text-color="#dde0e5" title-color="#eef0f3"
        header-color="#8a9099" bar-color="#2c3038" bg-hover-color="#2a2e35" bg-active-color="#e0a040"
        text-hover-color="#eef0f3" text-active-color="#0c0d10" text-color-grey="#8a9099"
        x="0" y="224" w="800" h="120"/>
    <label title="Sound Store Comments Container" x="0" y="350" w="800" h="40">
      <label title="Sound Store Preset Comments" text="" x="0" y="0" w="800" h="40"/>
    </label>
  </soundstore>
  <label title="Toolbar_New_Packs" x="0" y="0" w="20" h="20">
    <label title="Toolbar_New_Packs_Count" text="" x="0" y="0" w="20" h="20"/>
  </label>
  <label title="Store_New_Free_Packs" x="0" y="0" w="20" h="20">
    <label title="Store_New_Free_Packs_Count" text="" x="0" y="0" w="20" h="20"/>
  </label>
  <label title="Left_Panel_SoundStore_New_Packs" text="new" x="0" y="0" w="20" h="20"/>)";

// Builds a catalogue entry in which the id serves as product id and as hash, so entries with
// different ids differ in both. Tests can therefore address a pack by the number they created it
// with.
PackRecord MakeStorePack(int32_t id, const std::string& name, int32_t presets)
{
    PackRecord pack;
    pack.productId = id;
    pack.name = name;
    pack.presetCount = presets;
    pack.hash = id;
    pack.hashComputed = true;
    // The day stays between 1 and 28 for any id that is not negative, so the date is valid however
    // many packs a test makes. Id 3 gives 3 January, id 28 gives 28 % 28 + 1 = 1, and id 150 gives
    // 150 % 28 + 1 = 11.
    pack.issuedOn = PackDate{PackDate::kDay, 2020, 1, id % 28 + 1};
    return pack;
}

// Sets up a store controller over a database in the test's own folder and offers helpers to build
// a view, fill the database, fill the catalogue and record signals. The base fixture supplies the
// folder, the root component and the builder. SetUp builds no view, so a test can add packs before
// or after it calls BuildView.
class SoundStoreTest : public testing::DialogViewTest
{
protected:
    SoundStoreTest() : DialogViewTest(800, 400) {}

    void SetUp() override
    {
        // The database path handed to the controller lies in this folder, so the folder has to
        // exist before the controller is created and initialized.
        fs::create_directories(folder / "preset");
        auto controller = std::make_unique<SoundStoreController>(
            folder / "preset/db.db3", nullptr, std::vector<std::string>{"Morv V"},
            Brenvik::testing::SystemSqliteLibrary(), folder / "tmp");
        controller->Initialize(false, false, false);
        // The raw pointer has to be taken before the move, because the unique_ptr is null
        // afterwards. From then on the manager keeps the controller alive and the tests reach it
        // through this pointer.
        store = controller.get();
        manager.SetBrowserController(std::move(controller));
    }
    // C++ destroys a derived class's members before those of its base. Without this step the
    // manager, and the controller with it, would go first, while the base fixture's root and
    // builder still held views bound to that controller.
    void TearDown() override
    {
        // The views go before the controller they are bound to.
        root.ClearRecordedChildren();
        builder.reset();
    }
    // Builds the given components under the root and returns the builder's last error, which is
    // empty on success; tests compare it with "" before they look anything up. It may be called
    // again in the same test. The earlier view is then destroyed, so pointers found in it must not
    // be used any more, and signal connections made to it are gone.
    std::string BuildView(const std::string& components = kStoreView)
    {
        // The old components go while their builder still exists, the same order as in TearDown.
        // The assignment below then destroys the old builder.
        root.ClearRecordedChildren();
        builder = std::make_unique<DeclarativeUI::UIBuilder>(&manager, nullptr, &root, 0);
        // The constants come before the components in the document. Each call writes main.xml
        // under the same name, so the file describes the view built last.
        builder->BuildUI(folder.Write("main.xml", std::string("<rootnode syntax_version=\"2\">") +
                                                      kConstants + "<components>" + components +
                                                      "</components></rootnode>"));
        return builder->GetLastError();
    }
    // "Pack 1" (key 50) in the database, with presets (name, comment) of an
    // instrument at "/presets/<lower-case name>.mvp", then more SQL.
    void StorePackOne(const std::vector<std::pair<std::string, std::string>>& presets,
                      int32_t instrument = SoundStoreController::kInstrumentId, const std::string& more = "")
    {
        // The database key 50 differs on purpose from the catalogue's product id 1 for the same
        // pack. The name "Pack 1" is shared with MakeStorePack(1, ...), and tests that need the
        // presets listed under product id 1 add that link in the extra SQL. A preset named "Alpha"
        // gets the path '/presets/alpha.mvp'.
        std::string sql = "INSERT INTO Packs(key_id, name, factory) VALUES(50, 'Pack 1', 1);";
        for (const auto& [name, comment] : presets)
            sql += "INSERT INTO Preset_Id(name, instrument_key, sound_designer, pack, file_path, "
                   "time_last_save, "
                   "comment) VALUES('" +
                   name + "', " + std::to_string(instrument) + ", 0, 50, '/presets/" +
                   juce::String(name).toLowerCase().toStdString() + ".mvp', '0', '" + comment + "');";
        // The extra SQL runs after the inserts, in the same script. Statements such as "SELECT
        // key_id, 1 FROM Preset_Id" or an UPDATE of Preset_Id rely on that order to find the new
        // presets.
        Brenvik::testing::RunSqliteShell(folder / "preset/db.db3", sql + more);
    }
    // Records every emission of the store's signals, in order.
    void Listen(SoundStore& view)
    {
        // GetSignal hands the signal out as a pointer inside a boost::any, and any_cast throws
        // unless the type matches exactly. That is why the signals are grouped by signature: those
        // without an argument here, then those with an int, then the one with a text. A signal
        // with another signature needs a group of its own. Capturing the name by value is enough,
        // since it points to a string literal.
        for (const char* name : {"ClosePackPage", "CloseStore", "ShowPackPage", "OpenStore"})
        {
            SignalInfo info;
            // A failed ASSERT in a helper only returns from the helper. The test itself would go
            // on with fewer signals connected, and its comparison with the heard list would then
            // fail too.
            ASSERT_TRUE(view.GetSignal(name, info)) << name;
            boost::any_cast<boost::signals2::signal<void()>*>(info.object)
                ->connect([this, name] { heard.push_back(name); });
        }
        // The value is logged with the name, so ShowNoResults emitted with 1 is recorded as
        // "ShowNoResults=1". Tests can then check both the order and the arguments by comparing
        // one list of strings.
        for (const char* name : {"ShowNoResults", "PackDownloading"})
        {
            SignalInfo info;
            ASSERT_TRUE(view.GetSignal(name, info)) << name;
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
                ->connect([this, name](int value)
                          { heard.push_back(name + std::string("=") + std::to_string(value)); });
        }
        SignalInfo info;
        ASSERT_TRUE(view.GetSignal("NoResultsMessage", info));
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
            ->connect([this](const std::string& text) { heard.push_back("NoResultsMessage=" + text); });
    }
    // Gives the controller a catalogue of packs "Pack 1" to "Pack <count>" whose product ids equal
    // their numbers. The preset counts run 1, 2, 0, 1, 2, 0 and so on, so a catalogue of three or
    // more also holds a pack without presets. No presets are written to the database; StorePackOne
    // does that for "Pack 1".
    void AddPacks(int count)
    {
        std::vector<PackRecord> records;
        for (int id = 1; id <= count; ++id)
            records.push_back(MakeStorePack(id, "Pack " + std::to_string(id), id % 3));
        store->UpdateCatalogue(records);
    }

    // Keeps the controller alive after SetUp. It must outlive the views, so TearDown destroys them
    // before this member goes.
    WrapperLib::PresetManager manager{nullptr};
    // Does not own the controller; valid from SetUp until the manager is destroyed.
    SoundStoreController* store = nullptr;
    // Filled by the connections made in Listen and never cleared, so a test that compares the
    // whole list sees everything emitted since it called Listen.
    std::vector<std::string> heard;
};

// Checks the messages of both factory functions when the controller is null, and that a missing
// constant is reported as such when the controller is there.
TEST_F(SoundStoreTest, TheViewsNeedTheStoreController)
{
    WrapperLib::PresetManager plain{nullptr};
    DeclarativeUI::SShared shared;
    // Each case is a callable, so a single try block serves both. The second one fills in the
    // constants first: PackInfoViewer::Create would otherwise complain about STORE_FONT and never
    // get to the controller check. The delete only matters if a Create call wrongly succeeds.
    for (const auto& [create, message] :
         std::vector<std::pair<std::function<void()>, std::string>>{
             {[&] { delete SoundStore::Create(nullptr, "Sound Store", shared, nullptr); },
              "Can't use the SoundStore if there's no SoundStoreController !"},
             {[&]
              {
                  shared.mStringConstants = {{"STORE_FONT", "a"}, {"STORE_BOLD_FONT", "b"}};
                  shared.mColourConstants = {{"STORE_TEXT_COLOR", juce::Colours::grey},
                                             {"STORE_BRIGHT_TEXT_COLOR", juce::Colours::white}};
                  delete PackInfoViewer::Create(nullptr, "Pack Info Viewer", shared, nullptr);
              },
              "Can't use PackInfoViewer if there's no SoundStoreController !"},
         })
    {
        try
        {
            create();
            // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the
            // loop go on to the next case.
            ADD_FAILURE() << message;
        }
        catch (const CException& error)
        {
            // A result of 0 from find means that the error text begins with the message. Whatever
            // the exception appends after it is accepted.
            EXPECT_EQ(std::string(error.what()).find(message), 0u) << error.what();
        }
    }
    // A missing string constant comes first.
    DeclarativeUI::SShared bare;
    try
    {
        delete PackInfoViewer::Create(nullptr, "Pack Info Viewer", bare, store);
        ADD_FAILURE();
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).find("String constant is missing : STORE_FONT"), 0u);
    }
}

// Follows the binding between view and controller through a first build, a rebuild and the removal
// of the view.
TEST_F(SoundStoreTest, TheBuiltViewBindsOnceAndTheEscapeKeyClosesThePackPageThenTheStore)
{
    ASSERT_EQ(BuildView(), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(store->GetStoreView(), view);
    EXPECT_NE(view->GetPackInfoViewer(), nullptr);
    EXPECT_NE(view->GetResultList(), nullptr);
    ASSERT_EQ(store->GetBankList().GetComponents().size(), 1u);
    Listen(*view);
    // Looks the store up by its name in the builder. Both signals are expected from a single call,
    // in this order, although no pack page was opened before: leaving the page is announced
    // whether or not it is showing.
    CloseSoundStore(*builder);
    EXPECT_EQ(heard, (std::vector<std::string>{"ClosePackPage", "CloseStore"}));

    // A rebuilt editor binds again; the old lists are forgotten.
    ASSERT_EQ(BuildView(), "");
    auto* again = Find<SoundStore>("Sound Store");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(store->GetStoreView(), again);
    // The count would be 2 if the banks list of the first view were still registered, and the
    // controller would then hold a pointer to a destroyed component.
    EXPECT_EQ(store->GetBankList().GetComponents().size(), 1u);
    // Destroys the view while the controller lives on. The store view pointer has to be null and
    // the bank list has to have no components afterwards, or later controller updates would reach
    // deleted objects.
    root.ClearRecordedChildren();
    EXPECT_EQ(store->GetStoreView(), nullptr);
    EXPECT_TRUE(store->GetBankList().GetComponents().empty());
}

TEST_F(SoundStoreTest, NewPackCountersShowTheirCountOrHide)
{
    ASSERT_EQ(BuildView(), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    // More than 99 packs are needed to get the shortened "99+" instead of the number itself.
    AddPacks(150);
    auto* toolbar = Find("Toolbar_New_Packs");
    auto* free = Find("Store_New_Free_Packs");
    auto* left = Find("Left_Panel_SoundStore_New_Packs");
    ASSERT_TRUE(toolbar != nullptr && free != nullptr && left != nullptr);
    // The count label is the indicator's child named after it, so "Toolbar_New_Packs" leads to
    // "Toolbar_New_Packs_Count". The left panel's indicator has no such child and must not be
    // passed in here.
    const auto countOf = [](SmartComponent* indicator)
    { return indicator->GetChild(indicator->getName().toStdString() + "_Count", false)->GetText(); };

    // Marks the packs as new, so the toolbar has 150 to count. The text of a counter is updated
    // even when it hides, which is why the free packs' label can be read as "0" while its
    // indicator is invisible.
    store->SetPacksNewFlag(1);
    EXPECT_EQ(countOf(toolbar), "99+");
    EXPECT_TRUE(toolbar->isVisible());
    // No pack is free: that counter hides.
    EXPECT_EQ(countOf(free), "0");
    EXPECT_FALSE(free->isVisible());
    // An indicator without a count keeps its look.
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(left->GetText(), "new");

    // With nothing new any more the toolbar's count drops from "99+" to "0" and the indicator
    // hides. The left panel's one stays visible, because its look does not depend on a count.
    store->SetPacksNewFlag(0);
    EXPECT_EQ(countOf(toolbar), "0");
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_TRUE(left->isVisible());
}

TEST_F(SoundStoreTest, ASearchWithoutResultsSaysSoAndTheNextOneClearsIt)
{
    ASSERT_EQ(BuildView(), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    AddPacks(3);
    Listen(*view);
    view->SetNoResults(true, "abc");
    view->SetNoResults(false, "abc");
    // The flag comes before the message in both calls. When there are results the message is
    // empty, even though the search text "abc" is passed again; the text is used only for the "No
    // results" sentence.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"ShowNoResults=1", "NoResultsMessage=No results found for \"abc\"",
                                        "ShowNoResults=0", "NoResultsMessage="}));
}

TEST_F(SoundStoreTest, ThePackPageShowsTheCurrentPackWithItsCountAndAction)
{
    ASSERT_EQ(BuildView(), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    PackInfoViewer* page = view->GetPackInfoViewer();
    ASSERT_NE(page, nullptr);
    auto* count = Find("Pack Info Count");
    auto* price = Find("Pack Info Price");
    Button* action = page->GetActionButton();
    ASSERT_TRUE(count != nullptr && price != nullptr && action != nullptr);

    // Zero takes the singular like one does, so only counts above one read "Sounds". The plural
    // case comes between the two singular ones, so the label has to change on every pass and
    // cannot pass with a leftover text.
    const struct
    {
        int32_t presets;
        const char* text;
    } counts[] = {{1, "1 Sound"}, {12, "12 Sounds"}, {0, "0 Sound"}};
    for (const auto& c : counts)
    {
        PackRecord pack = MakeStorePack(7, "Dusty Keys", c.presets);
        pack.baseline = "Tape-worn pianos";
        // Only the names are shown, in the order given and joined with a comma and a space; the
        // numbers beside them do not appear on the page.
        pack.parents = {{12, "Morv V"}, {40, "Other"}};
        page->SetPackInfo(pack);
        EXPECT_EQ(count->GetText(), c.text);
        EXPECT_EQ(price->GetText(), "");
        // The view description places both labels at x = 10, so this gap is made by the page when
        // it shows a pack. It is 8 units scaled and then cut to whole pixels: 8 at scale 1, 12 at
        // scale 1.5, and 10 at scale 1.3, where the product is 10.4.
        EXPECT_EQ(count->getX(), price->getX() + static_cast<int>(8.0f * page->GetScale()));
        EXPECT_EQ(Find("Pack Info Instruments")->GetText(), "Morv V, Other");
    }
    // The order of the three statuses matters. The last one leaves the button's text alone, so
    // "Installed" can be expected there only because the installed status was set just before it.
    page->UpdateActionButton(kTileStatusNotInstalled);
    EXPECT_EQ(action->GetText(), "Install");
    EXPECT_TRUE(action->isEnabled());
    page->UpdateActionButton(kTileStatusInstalled);
    EXPECT_EQ(action->GetText(), "Installed");
    EXPECT_FALSE(action->isEnabled());
    // Any other status leaves the text and enables the button.
    page->UpdateActionButton(kTileStatusBusy);
    EXPECT_EQ(action->GetText(), "Installed");
    EXPECT_TRUE(action->isEnabled());
    // The busy component stays hidden even though the status just set is the busy one.
    EXPECT_FALSE(Find("Pack Action Busy")->isVisible());
    SnapshotRoot("sound-store");
}

TEST_F(SoundStoreTest, TheResultListReadsItsRowsAndClicksShowThePresetComment)
{
    ASSERT_EQ(BuildView(), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    StoreResultList* list = view->GetResultList();
    ASSERT_NE(list, nullptr);
    std::vector<StoreResultListRow> rows;
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        rows.push_back({name, "Dusty Keys", "Keys", "Ann", "Morv V", "", 0});
    view->SetResultRows(rows);
    ASSERT_EQ(list->GetRowCount(), 3);
    // The nearest invalid rows on either side of the valid range 0 to 2. They give empty text and
    // cannot be clicked.
    for (const int row : {3, -1})
    {
        EXPECT_EQ(list->GetCellText(row, 0), "");
        EXPECT_FALSE(list->IsRowClickable(row));
    }
    // The columns do not follow the order of the row's fields. For the row {"Beta", "Dusty Keys",
    // "Keys", "Ann", "Morv V"} they read Beta, Ann, Morv V, Keys, Dusty Keys, so the second field
    // comes out in the last filled column. Column 5 has no text.
    EXPECT_EQ(list->GetCellText(1, 0), "Beta");
    EXPECT_EQ(list->GetCellText(1, 1), "Ann");
    EXPECT_EQ(list->GetCellText(1, 2), "Morv V");
    EXPECT_EQ(list->GetCellText(1, 3), "Keys");
    EXPECT_EQ(list->GetCellText(1, 4), "Dusty Keys");
    EXPECT_EQ(list->GetCellText(1, 5), "");
    EXPECT_FALSE(list->IsDeleteKeyEnabled());

    view->SelectPresetByName("Gamma");
    EXPECT_EQ(list->GetSelection(), std::vector<int>{2});
    // A name that no row has leaves the selection where it was and does not clear it.
    view->SelectPresetByName("Nothing");
    EXPECT_EQ(list->GetSelection(), std::vector<int>{2});

    // Emptied rows forget the hovered row and the selection.
    view->SetResultRows({});
    EXPECT_EQ(list->GetHoveredRow(), -1);
    EXPECT_TRUE(list->GetSelection().empty());
    // A pack page shown anew hides the comment.
    view->RefreshPackPage();
    EXPECT_FALSE(Find("Sound Store Comments Container")->isVisible());
}

// The pack page's bar follows the current pack's download, and the end of
// that download selects the page's first preset again, but not while one of
// the store's other pages is on screen.
TEST_F(SoundStoreTest, TheCurrentPacksDownloadDrivesThePageBarAndReselectsItsFirstPreset)
{
    std::string xml = kStoreView;
    const std::string pageEnd = "</pack-info-viewer>";
    // The bar must be a child of the pack page, so it is inserted just before that element's
    // closing tag. The shared description has no such bar, which keeps it out of the other tests.
    xml.insert(xml.find(pageEnd), R"(<statusbar title="Pack Status Bar" x="10" y="120" w="200" h="12"/>)");
    ASSERT_EQ(BuildView(xml), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    IStatusBar* bar = view->GetPackInfoViewer()->GetStatusBar();
    StoreResultList* list = view->GetResultList();
    ASSERT_TRUE(bar != nullptr && list != nullptr);
    AddPacks(2);
    store->RefreshPacks(true);
    // GetCurrentPack returns a reference, so the current pack is set directly, without choosing a
    // tile and without the page changes that a choice brings. The product id 2 is what the
    // progress calls below are matched against.
    store->GetCurrentPack() = MakeStorePack(2, "Pack 2", 2);

    // Starting a download does not yet put the bar in progress; the first progress value does.
    store->SetPackDownloading(2, /*downloading=*/true);
    EXPECT_FALSE(bar->IsInProgress());
    store->NotifyPackProgress(2, 0.25f);
    EXPECT_TRUE(bar->IsInProgress());
    EXPECT_DOUBLE_EQ(bar->GetOwnProgress().load(), 0.25);
    // Another pack's progress leaves the page's bar alone.
    store->NotifyPackProgress(1, 0.75f);
    EXPECT_DOUBLE_EQ(bar->GetOwnProgress().load(), 0.25);
    // A value that is not a number ends the progress display. It is a signal of its own, distinct
    // from a fraction between 0 and 1.
    store->NotifyPackProgress(2, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(bar->IsInProgress());

    // Runs the same download twice. With the home page on screen the user's selection of row 1
    // stays; with it hidden the pack page counts as shown and row 0 is selected when the download
    // ends.
    for (const bool onPage : {false, true})
    {
        SCOPED_TRACE(onPage ? "on the pack page" : "on the home page");
        Find("Store Home Page")->setVisible(!onPage);
        view->SetResultRows({{"Alpha", "Pack 2", "Keys", "Ann", "Morv V", "", 0},
                             {"Beta", "Pack 2", "Keys", "Ann", "Morv V", "", 0}});
        // Row 1 is selected beforehand so that a jump to the first row can be told from no change
        // at all.
        list->SetSelection({1}, /*scrollTo=*/true);
        store->SetPackDownloading(2, /*downloading=*/true);
        store->DownloadPackContent(2, /*success=*/true, "");
        EXPECT_FALSE(bar->IsInProgress());
        EXPECT_EQ(list->GetSelection(), std::vector<int>{onPage ? 0 : 1});
    }
}

// The browser beside the store waits while the open store downloads a
// pack; a failed download or a closed store lets it browse again.
TEST_F(SoundStoreTest, BrowsingWaitsWhileTheOpenStoreDownloadsAPack)
{
    ASSERT_EQ(BuildView(std::string(kStoreView) +
                        R"(<presetbrowser title="Preset Browser" x="0" y="0" w="800" h="400">
                             <smartfilledcomponent title="List Packs Filter" x="0" y="0" w="200" h="20" item-h="20"/>
                             <smartfilledcomponent title="Grid Types Filter" x="0" y="20" w="200" h="20" item-h="20"/>
                             <presetbrowserresultlist title="PRL Body" x="0" y="0" w="800" h="400" )" +
                        testing::kResultListStyle + "/></presetbrowser>" + testing::kMessagePopup),
              "");
    const auto* browser = Find<PresetBrowser>("Preset Browser");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_TRUE(browser != nullptr && view != nullptr);
    AddPacks(2);
    EXPECT_TRUE(browser->IsBrowsingAllowed());
    store->SetPackDownloading(2, /*downloading=*/true);
    EXPECT_FALSE(browser->IsBrowsingAllowed());
    // The end of a download is reported here with success false, and it lifts the wait just as
    // well.
    store->DownloadPackContent(2, /*success=*/false, "");
    EXPECT_TRUE(browser->IsBrowsingAllowed());
    store->SetPackDownloading(1, /*downloading=*/true);
    EXPECT_FALSE(browser->IsBrowsingAllowed());
    // Pack 1 is still marked as downloading at this point. Releasing the view is enough to let the
    // browser go on.
    store->ReleaseStoreView(view);
    EXPECT_TRUE(browser->IsBrowsingAllowed());
}

// Choosing a pack, or the same pack again, shows its page with its first
// preset selected.
TEST_F(SoundStoreTest, AChosenPackShowsItsPageWithItsFirstPresetSelected)
{
    ASSERT_EQ(BuildView(), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    StoreResultList* list = view->GetResultList();
    ASSERT_NE(list, nullptr);
    AddPacks(1);
    // The extra SQL ties both presets to product id 1, the id AddPacks gives "Pack 1", and gives
    // them a variation and a visible state. OR IGNORE skips the variation row if it would break a
    // uniqueness rule of the table.
    StorePackOne({{"Alpha", "Warm and worn"}, {"Beta", ""}}, SoundStoreController::kInstrumentId,
                 "INSERT INTO Preset_ProductIds(preset_key, product_id) SELECT key_id, 1 FROM Preset_Id;"
                 "INSERT OR IGNORE INTO Variations (key_id, name, variation_idx, instrument_id) "
                 "VALUES (77, 'Plain', 0, 1);"
                 "UPDATE Preset_Id SET instrument_variation_key_id = 77, hide_in_browser = 0;");
    store->SetStoreVisible(true);
    // The notification carries the choice from the bank list to the controller, which fills the
    // result list and has the first row selected; the comment text follows that selection.
    store->GetBankList().SelectItem("Pack 1", {.notify = true});
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{0});
    EXPECT_EQ(Find("Sound Store Preset Comments")->GetText(), "Warm and worn");
    // The same pack told again only refreshes its page.
    list->SetSelection({1}, /*scrollTo=*/true);
    // Stands for the same pack being reported again. The selection was moved to row 1 just before,
    // so finding row 0 selected shows that the page really was refreshed.
    store->OnFiltersChanged(&store->GetBankList());
    EXPECT_EQ(list->GetSelection(), std::vector<int>{0});
    // The previous and next keys step from the row the user clicked.
    list->SetSelection({1}, /*scrollTo=*/true);
    // The selection was changed in the list itself, not through the controller. Stepping back from
    // row 1 gives row 0, and stepping on gives row 1 again, whose preset "Beta" has an empty
    // comment.
    store->SelectPrevious(true);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{0});
    store->SelectNext(true);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{1});
    EXPECT_EQ(Find("Sound Store Preset Comments")->GetText(), "");
}

// A store preset picked among the search results opens the store on its
// pack's page with that preset selected; a picked store pack opens its page.
TEST_F(SoundStoreTest, ASearchResultsStorePickShowsItsPackAndPreset)
{
    ASSERT_EQ(BuildView(), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    StoreResultList* list = view->GetResultList();
    ASSERT_NE(list, nullptr);
    AddPacks(2);
    // The row in Purchasable_Packs_Presets is what leads from the preset name "Beta" to product id
    // 1, and so to "Pack 1". "Gamma" has no such row, which makes it the case without an effect.
    StorePackOne({{"Alpha", "Warm and worn"}, {"Beta", "Bright"}}, SoundStoreController::kInstrumentId,
                 "INSERT INTO Preset_ProductIds(preset_key, product_id) SELECT key_id, 1 FROM Preset_Id;"
                 "INSERT OR IGNORE INTO Variations (key_id, name, variation_idx, instrument_id) "
                 "VALUES (77, 'Plain', 0, 1);"
                 "UPDATE Preset_Id SET instrument_variation_key_id = 77, hide_in_browser = 0;"
                 "INSERT INTO Purchasable_Packs_Presets(product_id, name) VALUES(1, 'Beta');");
    store->SetStoreVisible(true);
    // Listening starts only after the store was made visible, so the log holds just what the picks
    // cause.
    Listen(*view);
    SearchFilters& filters = store->GetSearchFilters();
    filters.ApplyFilter(filters.MakeFilter(SearchFilters::kStorePreset, "Beta"));
    EXPECT_EQ(store->GetCurrentPack().name, "Pack 1");
    ASSERT_EQ(list->GetRowCount(), 2);
    // Row 1 is "Beta". A pack that is merely chosen gets row 0, so this shows that the picked
    // preset was selected by name.
    EXPECT_EQ(list->GetSelection(), std::vector<int>{1});
    EXPECT_EQ(Find("Sound Store Preset Comments")->GetText(), "Bright");
    // A preset no pack lists changes nothing.
    filters.ApplyFilter(filters.MakeFilter(SearchFilters::kStorePreset, "Gamma"));
    EXPECT_EQ(list->GetSelection(), std::vector<int>{1});
    filters.ApplyFilter(filters.MakeFilter(SearchFilters::kStoreBank, "Pack 2"));
    EXPECT_EQ(store->GetCurrentPack().name, "Pack 2");
    // One emission for the preset "Beta" and one for the bank "Pack 2"; the unknown preset adds
    // none. Other signals may be in the log as well, hence the count.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "OpenStore"), 2);
}

// Closing the store empties its search field, which says it is empty.
TEST_F(SoundStoreTest, ClosingTheStoreEmptiesItsSearchField)
{
    ASSERT_EQ(BuildView(std::string(kStoreView) +
                        R"(<smartsearchbar title="SearchBar SoundStore" x="0" y="0" w="200" h="24"/>)"),
              "");
    auto* view = Find<SoundStore>("Sound Store");
    auto* bar = Find<SmartSearchBar>("SearchBar SoundStore");
    ASSERT_TRUE(view != nullptr && bar != nullptr);
    store->SetStoreVisible(true);
    bar->SetText("keys");
    // The text is set on both sides, the field and the controller, so there is something to empty
    // on each when the store closes.
    store->SetSearchText("keys");
    std::vector<int> empty;
    SignalInfo info;
    ASSERT_TRUE(bar->GetSignal("IsEmpty", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&empty](int value) { empty.push_back(value); });
    store->SetStoreVisible(false);
    // Closing finishes through the message queue, so the test has to pump messages before it looks
    // at the field.
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil([this] { return !store->IsStoreVisible(); }));
    EXPECT_EQ(bar->GetText(), "");
    // Exactly one emission, with 1 for empty. The refresh timer must not be left running either,
    // or emptying the field would still lead to a delayed search.
    EXPECT_EQ(empty, std::vector<int>{1});
    EXPECT_FALSE(bar->isTimerRunning(SmartSearchBar::kRefreshTimer));
}

TEST_F(SoundStoreTest, TilesShowTheirPackAndControlsThatFollowItsStatus)
{
    ASSERT_EQ(BuildView(), "");
    auto* tiles = Find<PurchasablePacksFilter>("Sound Banks List");
    ASSERT_NE(tiles, nullptr);
    // Pack 1 is installed: its descriptor is in the library and its presets
    // in the database.
    store->SetPresetLibraryFolder(folder / "library");
    fs::create_directories(folder / "library");
    std::vector<PackRecord> records;
    for (int id = 1; id <= 3; ++id)
        records.push_back(MakeStorePack(id, "Pack " + std::to_string(id), 12));
    // records[1] is the pack with product id 2, which the status and download calls further down
    // address. Its apostrophe is there for the search at the end of the test.
    records[1].name = "Rosa's Keys";
    records[1].baseline = "Tape-worn pianos";
    store->UpdateCatalogue(records);
    folder.Write("library/Pack 1.json", R"({"version": "1"})");
    StorePackOne({{"Alpha", "Warm and worn"}});
    // Comes after the catalogue, the descriptor and the database rows are in place, since the
    // tiles take their state from all three.
    store->RefreshPacks(true);
    ASSERT_EQ(tiles->GetCount(), 3u);

    EditableButton* installed = tiles->FindTile("Pack 1");
    EditableButton* keys = tiles->FindTile("Rosa's Keys");
    ASSERT_TRUE(installed != nullptr && keys != nullptr);
    const auto part = [&](EditableButton* tile, const std::string& name)
    { return tiles->GetTilePart(*tile, name); };
    // The controls are named after their tile, so the action of "Pack 1" is "Pack 1 action". The
    // other parts go by fixed names that are the same in every tile.
    const auto control = [&](EditableButton* tile, const std::string& suffix)
    { return part(tile, tile->getName().toStdString() + suffix); };
    EXPECT_EQ(part(keys, PurchasablePacksFilter::kName)->GetText(), "Rosa's Keys");
    EXPECT_EQ(part(keys, PurchasablePacksFilter::kCount)->GetText(), "12 presets");
    EXPECT_EQ(part(keys, PurchasablePacksFilter::kBaseline)->GetText(), "Tape-worn pianos");
    EXPECT_EQ(control(installed, " action")->GetText(), "Installed");
    EXPECT_FALSE(control(installed, " action")->isEnabled());
    EXPECT_FALSE(control(installed, " download")->isVisible());
    EXPECT_TRUE(control(installed, " downloaded")->isVisible());
    EXPECT_EQ(control(keys, " action")->GetText(), "Owned");
    EXPECT_TRUE(control(keys, " download")->isVisible());
    EXPECT_FALSE(control(keys, " downloaded")->isVisible());
    SnapshotRoot("sound-store-tiles");

    // No tile shows a price, and the preset count starts at the left of the
    // price line.
    for (EditableButton* tile : {installed, keys})
    {
        ASSERT_NE(part(tile, PurchasablePacksFilter::kPrice1), nullptr);
        ASSERT_NE(part(tile, PurchasablePacksFilter::kPriceDelimiter), nullptr);
        EXPECT_EQ(part(tile, PurchasablePacksFilter::kPrice1)->GetText(), "");
        EXPECT_EQ(part(tile, PurchasablePacksFilter::kPrice2)->GetText(), "");
        // The colour is written as alpha, red, green, blue. An alpha of 00 makes the line fully
        // transparent, so nothing is struck through.
        EXPECT_EQ(part(tile, PurchasablePacksFilter::kPriceStrikethrough)->GetBackground().GetColour(),
                  juce::Colour(0x00FFFFFFu));
        EXPECT_EQ(part(tile, PurchasablePacksFilter::kCount)->getX(),
                  part(tile, PurchasablePacksFilter::kPrice1)->getX());
    }

    // A download's progress shows on the pack's ring, which is hidden again
    // at 0.
    auto* ring = dynamic_cast<CircularStatusBar*>(control(keys, " progress"));
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isVisible());
    // The radius comes from the status bar template in the view description, which shows that the
    // tile's ring takes over the template's attributes.
    EXPECT_EQ(ring->GetArcRadius(), 8.0f);
    tiles->SetItemProgress("Rosa's Keys", 0.25f);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_DOUBLE_EQ(ring->GetDrawnValue(), 0.25);
    tiles->SetItemProgress("Rosa's Keys", 0.0f);
    EXPECT_FALSE(ring->isVisible());

    // Placing a tile again makes no second set of controls.
    tiles->UpdateLayout();
    int actions = 0;
    // Counts the children by the end of their name. A layout pass that added controls again would
    // give 2 here.
    for (int i = 0; i < installed->getNumChildComponents(); ++i)
        actions += installed->getChildComponent(i)->getName().endsWith(" action") ? 1 : 0;
    EXPECT_EQ(actions, 1);

    // Installed, but its files are gone: the tile says it is syncing.
    fs::remove(folder / "library/Pack 1.json");
    // UpdateItem takes an index, so the tile's position is searched for by comparing pointers. The
    // presets are still in the database; only the descriptor was removed.
    for (size_t index = 0; index < tiles->GetCount(); ++index)
    {
        if (tiles->GetItemButtons()[index].get() == installed)
        {
            tiles->UpdateItem(index);
        }
    }
    EXPECT_EQ(control(tiles->FindTile("Pack 1"), " action")->GetText(), "Syncing...");

    // The store's status and download changes reach the tiles.
    store->SetPackTileStatus(2, kTileStatusContentMissing);
    EXPECT_EQ(control(keys, " action")->GetText(), "Syncing...");
    auto* download = dynamic_cast<Button*>(control(keys, " download"));
    ASSERT_NE(download, nullptr);
    // While its pack downloads, the button is toggled on and disabled, so it cannot be pressed a
    // second time; both are undone when the download stops.
    store->SetPackDownloading(2, /*downloading=*/true);
    EXPECT_TRUE(download->GetToggleState());
    EXPECT_FALSE(download->isEnabled());
    store->SetPackDownloading(2, false);
    EXPECT_FALSE(download->GetToggleState());
    EXPECT_TRUE(download->isEnabled());

    // A search text with an apostrophe finds the pack that has it, and "_"
    // is no wildcard.
    tiles->FilterBanks("a's");
    ASSERT_EQ(tiles->GetCount(), 1u);
    EXPECT_EQ(tiles->GetItemButtons()[0]->GetText(), "Rosa's Keys");
    // In an SQL LIKE pattern "_" stands for any single character and would match all three names.
    // Taken literally it matches none of them.
    tiles->FilterBanks("_");
    EXPECT_EQ(tiles->GetCount(), 0u);
}

TEST_F(SoundStoreTest, AClickedPresetRowShowsItsCommentAndHoveringShowsOthers)
{
    ASSERT_EQ(BuildView(), "");
    auto* view = Find<SoundStore>("Sound Store");
    ASSERT_NE(view, nullptr);
    // The pack has only "Alpha" in the database. The second row's path leads to no preset, so its
    // comment is empty.
    StorePackOne({{"Alpha", "Warm and worn"}}, /*instrument=*/1);
    view->SetResultRows({{"Alpha", "Pack 1", "Keys", "Ann", "Morv V", "/presets/alpha.mvp", 1},
                         {"Beta", "Pack 1", "Keys", "Ann", "Morv V", "/presets/beta.mvp", 2}});
    auto* comments = Find("Sound Store Preset Comments");
    auto* container = Find("Sound Store Comments Container");
    // A double click changes nothing.
    view->OnRowClicked(0, 0);
    EXPECT_EQ(comments->GetText(), "");
    // The view's callbacks are called directly here, so the list does not select the row by
    // itself. The selection is needed later, when leaving the list goes back to the selected row's
    // comment.
    view->GetResultList()->SetSelection({0}, false);
    view->OnRowClicked(0, 1);
    EXPECT_EQ(comments->GetText(), "Warm and worn");
    EXPECT_TRUE(container->isVisible());
    // Without a comment to show, the whole container hides, not just the text.
    view->OnRowHovered(1);
    EXPECT_EQ(comments->GetText(), "");
    EXPECT_FALSE(container->isVisible());
    // Leaving the list shows the selected row's comment again.
    view->OnRowHovered(-1);
    EXPECT_EQ(comments->GetText(), "Warm and worn");
}

// The preset browser's home page previews the store's packs; the editor
// may destroy the browser view before the store view.
TEST_F(SoundStoreTest, TheBrowsersHomePagePreviewsThePacksAndMayCloseFirst)
{
    // The catalogue is filled before the view is built, so the lists have to pick up packs that
    // are already there.
    AddPacks(2);
    ASSERT_EQ(BuildView(R"(<presetbrowser title="Preset Browser" x="0" y="0" w="800" h="400">
        <smartfilledcomponent title="Home Store Preview Banks List" x="0" y="0" w="200" h="200" item-h="20"/>
        <smartfilledcomponent title="List Packs Filter" x="0" y="200" w="100" h="100" item-h="20"/>
        <smartfilledcomponent title="Grid Types Filter" x="100" y="200" w="100" h="100" item-h="20"/>
        <presetbrowserresultlist title="PRL Body" font="Inter" font-title="Inter" fontsize="12"
            fontsize-title="12" scrollbar-width="6" row-height="22" padding-x="0.01" text-color="#dde0e5"
            title-color="#eef0f3" header-color="#8a9099" bar-color="#2c3038" bg-hover-color="#2a2e35"
            bg-active-color="#e0a040" text-hover-color="#eef0f3" text-active-color="#0c0d10"
            text-color-grey="#8a9099" x="200" y="80" w="600" h="300"/>
      </presetbrowser>)" +
                        std::string(kStoreView) + testing::kMessagePopup),
              "");
    auto* home = Find<SmartFilledComponent>("Home Store Preview Banks List");
    ASSERT_NE(home, nullptr);
    store->SetStoreVisible(true);
    EXPECT_EQ(home->GetItemNames().size(), 2U);
    EXPECT_EQ(home->GetItemNames(), store->GetBankList().GetItems());

    // Destroys one of the two components registered with the bank list. The count of 1 shows that
    // it was taken off the list, and the catalogue update and refresh that follow must reach only
    // the store's own tiles.
    root.DeleteChild(Find("Preset Browser"));
    EXPECT_EQ(store->GetBankList().GetComponents().size(), 1U);
    AddPacks(3);
    store->RefreshPacks(true);
    // The store closes while it is shown: its packs are no longer new.
    root.ClearRecordedChildren();
    EXPECT_EQ(store->GetStoreView(), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
