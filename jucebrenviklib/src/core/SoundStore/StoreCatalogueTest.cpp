/*
 * Follows the catalogue from its JSON text to the store's lists: first the parser alone, with
 * good, faulty and oversized documents, then a whole store controller fed by a local HTTP server,
 * with failed fetches and retries. The controller tests share one rig and pump the message loop
 * until an expected state appears. They judge the outcome by the store's lists, the captured log,
 * queries on the database file and the number of requests served. A log capture starts just before
 * the steps whose lines are counted.
 */
#include "jucebrenviklib/src/core/SoundStore/StoreCatalogue.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/SoundStore/PackDownloadService.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/LocalHttpServer.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::LocalHttpServer;
using testing::LogCapture;
using testing::PumpMessagesUntil;
using testing::RunSqliteShell;
using testing::SystemSqliteLibrary;
using testing::TempFolder;

// The first pack fills nearly every field and adds an unknown key, which must do no harm; the
// second has little beyond id and name. The first is owned and the second free, so the store test
// can expect them in different lists.
const char* const kCatalogue = R"({"packs": [
  {"product_id": 7, "name": "Glass Keys", "price": "$9", "base_price": "$19", "is_free": false,
   "is_currently_free": true, "discount": "-50%", "preset_count": 2, "icons_folder": "glass",
   "baseline": "Bright keys", "sound_designer": "Ann", "description": "Keys of glass",
   "issued_on": "2026-05-01", "owned": true, "parents": [{"product_id": 3, "name": "Bundle"}],
   "genres": {"Keys": ["Electric", "Bell"]}, "presets": ["Lead", "Pad"], "preview_presets": ["Lead"],
   "demo_songs": [{"title": "Demo", "url": "http://127.0.0.1/demo.ogg"}], "future_field": 1},
  {"product_id": 8, "name": "Deep Bass", "is_free": true}
]})";

TEST(StoreCatalogueTest, PacksKeepTheirFieldsAndBadEntriesOrFieldsAreLeftOut)
{
    std::optional<std::vector<PackRecord>> packs = ParseStoreCatalogue(kCatalogue);
    ASSERT_TRUE(packs.has_value());
    ASSERT_EQ(packs->size(), 2u);
    // A reference into packs, so it may be used only until packs is assigned anew further down.
    const PackRecord& keys = (*packs)[0];
    EXPECT_EQ(keys.productId, 7);
    EXPECT_EQ(keys.name, "Glass Keys");
    EXPECT_EQ(keys.price, "$9");
    EXPECT_EQ(keys.basePrice, "$19");
    EXPECT_TRUE(keys.isCurrentlyFree);
    EXPECT_EQ(keys.discount, "-50%");
    EXPECT_EQ(keys.presetCount, 2);
    EXPECT_EQ(keys.iconsFolder, "glass");
    EXPECT_EQ(keys.soundDesigner, "Ann");
    EXPECT_TRUE(keys.owned);
    EXPECT_EQ(PackDateToText(keys.issuedOn), "2026-05-01");
    EXPECT_EQ(keys.parents, (std::vector<PackParent>{{3, "Bundle"}}));
    // Subgenres are held as a set, so their order in the document is lost, while presets below
    // must keep theirs.
    EXPECT_EQ(keys.genres.at("Keys"), (std::set<std::string>{"Bell", "Electric"}));
    EXPECT_EQ(keys.presets, (std::vector<std::string>{"Lead", "Pad"}));
    EXPECT_EQ(keys.previewPresets, std::vector<std::string>{"Lead"});
    ASSERT_EQ(keys.demoSongs.size(), 1u);
    EXPECT_EQ(keys.demoSongs[0].url, "http://127.0.0.1/demo.ogg");
    EXPECT_TRUE(keys.hashComputed);
    EXPECT_TRUE((*packs)[1].isFree);
    EXPECT_NE((*packs)[1].hash, keys.hash);

    // The same entry hashes alike; a changed one does not.
    const std::string one = R"({"packs": [{"product_id": 8, "name": "Deep Bass", "is_free": true}]})";
    // Here the entry stands alone and above it was second of two: the hash depends on the entry,
    // not on its neighbours or position.
    EXPECT_EQ(ParseStoreCatalogue(one)->at(0).hash, (*packs)[1].hash);
    EXPECT_NE(ParseStoreCatalogue(R"({"packs": [{"product_id": 8, "name": "Deep Bass"}]})")->at(0).hash,
              (*packs)[1].hash);

    LogCapture log({"soundstore"});
    // The first entry is usable but has eight bad fields, among them a well-formed date that does
    // not exist. 4294967297 is 2^32 + 1, which would turn into the valid id 1 if it were cut to 32
    // bits.
    packs = ParseStoreCatalogue(R"({"packs": [
      {"product_id": 1, "name": "Fine", "price": 5, "preset_count": -1, "issued_on": "2026-02-30",
       "genres": {"Keys": "Bell"}, "parents": [{"name": "No id"}], "presets": ["A", 2],
       "demo_songs": [{"title": "No address"}], "owned": "yes"},
      {"product_id": 0, "name": "Zero"}, {"product_id": 2, "name": "../Up"}, {"name": "No id"},
      {"product_id": 4294967297, "name": "Too large"}, 12,
      {"product_id": 1, "name": "Same id"}, {"product_id": 3, "name": "Fine"}]})");
    ASSERT_TRUE(packs.has_value());
    ASSERT_EQ(packs->size(), 1u);
    const PackRecord& fine = (*packs)[0];
    EXPECT_EQ(fine.name, "Fine");
    EXPECT_EQ(fine.price, "");
    EXPECT_EQ(fine.presetCount, 0);
    EXPECT_EQ(fine.issuedOn.kind, PackDate::kNotADate);
    EXPECT_TRUE(fine.genres.empty());
    EXPECT_TRUE(fine.parents.empty());
    // One wrong element drops the whole list: the valid "A" goes along with the 2.
    EXPECT_TRUE(fine.presets.empty());
    EXPECT_TRUE(fine.demoSongs.empty());
    EXPECT_FALSE(fine.owned);
    for (const char* field :
         {"price", "preset_count", "issued_on", "genres", "parents", "presets", "demo_songs", "owned"})
    {
        EXPECT_EQ(log.Matching(std::string("the field '") + field + "' of the pack Fine").size(), 1u)
            << field;
    }
    // These are id 0, the name "../Up", the entry without an id, the id that is too large and the
    // bare 12.
    EXPECT_EQ(log.Matching("has no usable product id or name").size(), 5u);
    // One repeats the id 1, the other the name "Fine" under a new id.
    EXPECT_EQ(log.Matching("repeats the pack").size(), 2u);
}

// A catalogue of count packs of one field each.
std::string ManyPacks(size_t count)
{
    // Both ids and names are distinct, so no entry is dropped as a repeat and the count alone
    // decides. A count of 2 gives packs 1 and 2, named P1 and P2.
    std::string text = "{\"packs\": [";
    for (size_t id = 1; id <= count; ++id)
        text += (id > 1 ? "," : "") + std::string("{\"product_id\": ") + std::to_string(id) +
                ", \"name\": \"P" + std::to_string(id) + "\"}";
    return text + "]}";
}

TEST(StoreCatalogueTest, DocumentsThatAreNoCatalogueAreRefused)
{
    LogCapture log({"soundstore"});
    // The padded case is a valid empty catalogue followed by blanks, so nothing but its size can
    // get it refused. The last case is one pack over the limit.
    const std::string cases[] = {
        "",
        "{\"packs\": [",
        "[]",
        "{\"packs\": {}}",
        "{\"pack\": []}",
        "{\"packs\": [{\"name\": \"No id\"}]}",
        "{\"packs\": []}" + std::string(static_cast<size_t>(kMaximumCatalogueBytes), ' '),
        // Within the size bound, but its tree would take a hundred times it.
        "{\"packs\": [], \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
        ManyPacks(kMaximumCataloguePacks + 1),
    };
    for (const std::string& text : cases)
    {
        // Some cases are very long, so a failure prints just their first 40 characters.
        EXPECT_FALSE(ParseStoreCatalogue(text).has_value()) << text.substr(0, 40);
    }
    // One line each, and one for the entry left out.
    EXPECT_EQ(log.Matching("Store catalogue:").size(), std::size(cases) + 1);
    EXPECT_EQ(log.Matching("nests more than 32 levels deep").size(), 1u);
    EXPECT_EQ(log.Matching("lists 5001 packs, more than 5000").size(), 1u);
    // The limit itself is still accepted: 5000 packs pass where 5001 were refused.
    EXPECT_EQ(ParseStoreCatalogue(ManyPacks(kMaximumCataloguePacks))->size(), kMaximumCataloguePacks);
    // An empty list is a catalogue without packs.
    const std::optional<std::vector<PackRecord>> none = ParseStoreCatalogue("{\"packs\": []}");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

// The order of the members matters, as they are destroyed in reverse: the store goes first, while
// the server, the folder and JUCE's message system still exist. path is built from folder and must
// follow it.
struct CatalogueRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder folder;
    std::string path = folder / "preset/db.db3";
    LocalHttpServer server;
    std::unique_ptr<SoundStoreController> store;

    CatalogueRig()
    {
        // SQLite creates a missing database file but not the folder around it.
        std::filesystem::create_directories(folder / "preset");
        store = std::make_unique<SoundStoreController>(path, nullptr, std::vector<std::string>{"Morv V"},
                                                       SystemSqliteLibrary(), folder / "tmp");
        store->Initialize(false, false, false);
        // Must precede the first show, which starts the fetch, so that the request goes to the
        // local server.
        store->UseDownloadService(server.BaseUrl());
    }
    std::string Query(const std::string& sql) const { return RunSqliteShell(path, sql); }
    // A text picture of the packs and their presets, taken before and after a step to show that
    // nothing changed. The fixed row order makes two pictures comparable.
    std::string Tables() const
    {
        return Query("SELECT product_id, name, price, hash FROM Purchasable_Packs ORDER BY product_id;"
                     "SELECT product_id, name FROM Purchasable_Packs_Presets ORDER BY product_id, name");
    }
};

TEST(StoreCatalogueTest, TheServedCatalogueFillsTheStoreAtItsFirstShow)
{
    CatalogueRig rig;
    rig.server.Set("/catalogue.json", {kCatalogue});
    rig.store->SetStoreVisible(true);
    // The fetch finishes after SetStoreVisible has returned, so the test pumps messages until both
    // packs are listed.
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return rig.store->GetBankList().GetItems().size() == 2; }));
    EXPECT_EQ(rig.store->GetLibraryList().GetItems(), std::vector<std::string>{"Glass Keys"});
    EXPECT_EQ(rig.store->GetFreeList().GetItems(), std::vector<std::string>{"Deep Bass"});
    EXPECT_EQ(rig.store->GetPresetPackShortInfo("Glass Keys").price, "$9");
    EXPECT_EQ(rig.Query("SELECT name FROM SubGenres ORDER BY name"), "Bell\nElectric\n");
    EXPECT_EQ(rig.server.Requests(), 1);

    // Shown again, the store asks no more.
    rig.store->SetStoreVisible(false);
    rig.store->SetStoreVisible(true);
    EXPECT_EQ(rig.server.Requests(), 1);
}

TEST(StoreCatalogueTest, AMissingBadOrOversizedCatalogueLeavesTheStoredOne)
{
    CatalogueRig rig;
    std::vector<PackRecord> stored;
    // Only the first of the two packs is stored, giving the failed updates below something to
    // leave alone.
    stored.push_back(std::move(ParseStoreCatalogue(kCatalogue)->at(0)));
    rig.store->UpdateCatalogue(stored);
    const std::string before = rig.Tables();
    // Without this check, two equally empty pictures would pass the comparisons below.
    ASSERT_NE(before.find("Glass Keys"), std::string::npos);

    LogCapture log({"soundstore"});
    // Nothing served at first: the answer is 404.
    rig.store->SetStoreVisible(true);
    ASSERT_TRUE(PumpMessagesUntil([&log] { return !log.Matching("Store catalogue: not updated").empty(); }));
    EXPECT_EQ(log.Matching("Store catalogue: cannot fetch").size(), 1u);
    EXPECT_EQ(rig.Tables(), before);
    EXPECT_EQ(rig.store->GetBankList().GetItems(), std::vector<std::string>{"Glass Keys"});

    // A separate service returns the fetched result directly, and the test hands it to the store
    // itself, so these cases need no waiting.
    PackDownloadService service(rig.server.BaseUrl(), {}, {});
    // In turn: a document cut off in the middle, one whose only pack has its id as a string, and
    // one a single byte over the size limit.
    const std::string cases[] = {
        "{\"packs\": [{\"product_id\": 9, \"name\": \"Cut",
        "{\"packs\": [{\"product_id\": \"9\", \"name\": \"Bad id\"}]}",
        std::string(static_cast<size_t>(kMaximumCatalogueBytes) + 1, ' '),
    };
    for (const std::string& body : cases)
    {
        rig.server.Set("/catalogue.json", {body});
        std::optional<std::vector<PackRecord>> packs = service.FetchCatalogue();
        EXPECT_FALSE(packs.has_value()) << body.substr(0, 40);
        rig.store->ApplyFetchedCatalogue(std::move(packs));
        EXPECT_EQ(rig.Tables(), before) << body.substr(0, 40);
    }
}

// A fetch that fails is asked again on its own, a few times, then at the
// next show: a store opened offline fills once the network is back.
TEST(StoreCatalogueTest, AFailedFetchIsAskedAgainAFewTimesThenAtTheNextShow)
{
    CatalogueRig rig;
    // Two delays allow two retries after a failed fetch; they are small to keep the test short.
    rig.store->SetCatalogueRetryDelays({30, 30});
    LogCapture log({"soundstore"});
    // The count runs on through the whole test: 3 after the first show, 4 after the second one's
    // first attempt.
    const auto failures = [&log] { return log.Matching("Store catalogue: not updated").size(); };

    // Nothing served: the first fetch and both retries fail, and no more
    // are asked.
    rig.store->SetStoreVisible(true);
    ASSERT_TRUE(PumpMessagesUntil([&] { return failures() == 3; }));
    EXPECT_FALSE(rig.store->IsTimerRunning(SoundStoreController::kCatalogueRetryTimer));
    EXPECT_EQ(rig.server.Requests(), 3);
    EXPECT_TRUE(rig.store->GetBankList().GetItems().empty());

    // Shown again: asked anew; it fails once more, then a retry finds it.
    rig.store->SetStoreVisible(false);
    rig.store->SetStoreVisible(true);
    // The catalogue is served only after this fourth failure, so it must be a retry that finds it,
    // not the fetch made by the show.
    ASSERT_TRUE(PumpMessagesUntil([&] { return failures() == 4; }));
    rig.server.Set("/catalogue.json", {kCatalogue});
    ASSERT_TRUE(PumpMessagesUntil([&rig] { return rig.store->GetBankList().GetItems().size() == 2; }));
    // Three requests from the first show, then one that failed and one that succeeded.
    EXPECT_EQ(rig.server.Requests(), 5);
    EXPECT_FALSE(rig.store->IsTimerRunning(SoundStoreController::kCatalogueRetryTimer));

    // Once fetched, a show asks no more.
    rig.store->SetStoreVisible(false);
    rig.store->SetStoreVisible(true);
    EXPECT_EQ(rig.server.Requests(), 5);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
