/*
 * Loads the store's pack catalogue from the database into a map keyed by pack name and answers the
 * store's questions from it. RefreshPacks is the hub: it rebuilds the map, works out each pack's
 * tile status, then requeries the pack lists and the preset list under the current search and
 * genre choice. The row readers are callbacks that get their target container through an untyped
 * context pointer, so each one must be paired with a query of the matching column order. While the
 * map is being rebuilt mRefreshing is up, and the name and product lookups return empty answers.
 * Install checks join the map's preset counts with descriptor files on disk, and may delete a
 * descriptor that the database does not back up.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

// The store's reading of its catalogue: short infos, tile statuses, the
// pack lists under the search and the genres, and the pack page's presets.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The context must point to the short info map. A row with a null in any of the eleven columns is
// dropped whole, and of two rows with the same name the first one stays.
void ReadShortInfoRow(void* context, const StatementRow& row)
{
    if (row.Count() < 11)
        return;
    for (int column = 0; column < 11; ++column)
        if (row.IsNull(column))
            return;
    auto& infos = *static_cast<std::unordered_map<std::string, PackShortInfo>*>(context);
    const std::string name = row.String(0);
    if (infos.count(name) != 0)
        return;
    PackShortInfo info;
    info.name = name;
    info.price = row.String(1);
    info.basePrice = row.String(2);
    info.isFree = row.IsOne(3);
    info.isCurrentlyFree = row.IsOne(4);
    info.presetCount = static_cast<int32_t>(row.Number(5));
    info.iconsFolder = row.String(6);
    info.productId = static_cast<int32_t>(row.Number(7));
    info.baseline = row.String(8);
    info.discount = row.String(9);
    info.isNew = row.IsOne(10);
    infos.emplace(name, std::move(info));
}

// Takes the count from column 0 and the pack name from column 1. It only fills entries that
// already exist, so it has to run after the catalogue rows were read; names outside the map are
// ignored.
void ReadInstalledCountRow(void* context, const StatementRow& row)
{
    if (row.Count() < 2 || row.IsNull(1))
        return;
    auto& infos = *static_cast<std::unordered_map<std::string, PackShortInfo>*>(context);
    const auto found = infos.find(row.String(1));
    if (found != infos.end())
        found->second.installedPresetCount = static_cast<int32_t>(row.Number(0));
}

// Columns are picked by position, so a change to the select list of the preset query must be
// carried over to these indexes. Rows shorter than 17 columns are skipped.
void ReadStorePresetRow(void* context, const StatementRow& row)
{
    if (row.Count() < 17)
        return;
    StoreResultListRow entry;
    entry.presetName = row.String(1);
    entry.typeName = row.String(2);
    entry.packName = row.String(3);
    entry.presetKey = row.Number(4);
    entry.filePath = row.String(5);
    entry.soundDesigner = row.String(6);
    entry.instrumentName = GetInstrumentName(static_cast<int32_t>(row.Number(11)), false);
    static_cast<std::vector<StoreResultListRow>*>(context)->push_back(std::move(entry));
}

void ReadStoreTextList(void* context, const StatementRow& row)
{
    if (row.Count() >= 1 && !row.IsNull(0))
        static_cast<std::vector<std::string>*>(context)->push_back(row.String(0));
}

// "%text%" lower-cased: "%" and "_" keep their LIKE meaning.
std::string LikePattern(const std::string& text)
{
    std::string lower;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 would give where char is signed.
    for (const char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "%" + lower + "%";
}

// Joins conditions one at a time: the first gets " WHERE ", later ones " AND ", and an empty one
// adds nothing. Text and values grow together, which keeps the placeholders and their values in
// the same order.
void AppendStoreCondition(SqlFragment& to, const SqlFragment& condition)
{
    if (condition.text.empty())
        return;
    to.text += (to.text.empty() ? " WHERE " : " AND ") + condition.text;
    to.values.insert(to.values.end(), condition.values.begin(), condition.values.end());
}

} // namespace

// Runs in stages with early exits. The map, the tile statuses and the bank list are renewed on
// each call; the other lists only after initialisation, with a filled database, and when the view
// is showing or force is set.
void SoundStoreController::RefreshPacks(bool force)
{
    Database* database = GetStoreDatabase();
    mRefreshing = true;
    // Clearing comes first because the row reader keeps existing entries: old prices and names
    // would otherwise survive the refresh.
    mShortInfos.clear();
    const SqlValues instrument{static_cast<int64_t>(kInstrumentId)};
    if (database != nullptr)
    {
        // The count only sizes the map ahead of the inserts; if it stays 0 the rows are still
        // read.
        uint64_t count = 0;
        database->execute("SELECT COUNT(*) FROM `Purchasable_Packs` WHERE instrument_id = ?", instrument,
                          SingleUnsignedRowCallback, &count);
        mShortInfos.reserve(static_cast<size_t>(count));
        database->executeRows(
            "SELECT name, price, base_price, is_free, is_currently_free, preset_count, icons_folder, "
            "product_id, baseline, discount, is_new FROM Purchasable_Packs WHERE instrument_id = ?",
            instrument, ReadShortInfoRow, &mShortInfos);
        // Has one row per factory pack that has presets in the database. A pack without any yields
        // no row and keeps the count its entry started with.
        database->executeRows(
            "SELECT COUNT(preset.key_id), pack.name FROM Preset_Id preset INNER JOIN Packs pack ON "
            "pack.key_id = preset.pack INNER JOIN Purchasable_Packs pp ON pp.name = pack.name WHERE "
            "pack.factory = 1 GROUP BY preset.pack",
            {}, ReadInstalledCountRow, &mShortInfos);
    }
    // Must drop before the loop below: UpdatePackStatus looks names up through GetPackName, which
    // returns an empty name while the flag is up, and an empty name counts as not installed.
    mRefreshing = false;
    for (auto& [name, info] : mShortInfos)
    {
        // Needs the preset counts read above, since IsPackInstalled tests them. The result lands
        // in mTileStatuses and is then copied into the short info.
        UpdatePackStatus(info.productId);
        const auto status = mTileStatuses.find(info.productId);
        if (status != mTileStatuses.end())
            info.tileStatus = status->second;
    }

    bool viewShowing = false;
    if (mStoreView != nullptr)
    {
        mStoreView->EmitStoreSignal("StoreInitializing", IsDatabasePopulating() ? 1 : 0);
        viewShowing = mStoreView->IsShowing();
    }
    const bool searching = !mStoreSearchText.empty();
    const bool genreFiltering =
        !mGenreFilter.GetSelection().empty() || !mSubgenreFilter.GetSelection().empty();
    // Sorting by the match rank first puts a hit in the name (1) ahead of one in the description
    // (4).
    const std::string orderPrefix = searching ? " search_found ASC" : "";
    for (PurchasablePacksController* list : {&mBankList, &mLibraryList, &mFreeList})
        list->SetOrderPrefix(orderPrefix);

    SqlFragment searchCondition;
    std::string searchSelect;
    if (searching)
    {
        // The CASE has no ELSE, so a pack that matches nowhere gets NULL and is filtered out,
        // while ranks 1 to 5 count as true. A text found only in the sound designer gives 3 and
        // keeps the pack.
        searchCondition.text = " WHERE search_found ";
        // Five placeholders, matched by the five copies of the pattern in the prefix below; adding
        // a searched column means changing both.
        searchSelect = ", CASE WHEN LOWER(pp.name) LIKE ? THEN 1 WHEN LOWER(pp.baseline) LIKE ? THEN 2 WHEN "
                       "LOWER(pp.sound_designer) LIKE ? THEN 3 WHEN LOWER(pp.description) LIKE ? THEN 4 WHEN "
                       "LOWER(pp.parents) LIKE ? THEN 5 END search_found ";
    }
    // The search column comes before every condition in the statements: its
    // values go first, through the prefix.
    const SqlFragment prefix{"", searching ? SqlValues(5, LikePattern(mStoreSearchText)) : SqlValues()};

    std::string joins;
    SqlFragment genreCondition;
    mGenreFilter.GetCondition(" OR ", genreCondition, joins);
    // Starting from the search condition makes the genre condition follow with " AND ", so a bank
    // must satisfy both. Without a search the genre condition opens the WHERE itself.
    SqlFragment bankCondition = searchCondition;
    AppendStoreCondition(bankCondition, genreCondition);

    mBankList.RefreshItems(mBankList.BuildQuery("", bankCondition, "pp", searchSelect, prefix), false);
    if (!mInitialised)
    {
        if (mStoreView != nullptr)
            mStoreView->UpdateNewPackCounts();
        return;
    }
    // While the database fills, the promotions and the collection are hidden and the remaining
    // lists keep their items.
    if (IsDatabasePopulating())
    {
        if (mStoreView != nullptr)
        {
            mStoreView->EmitStoreSignal("ShowPromos", 0);
            mStoreView->EmitStoreSignal("ShowCollection", 0);
            mStoreView->EmitStoreTextSignal("CollectionTitle", "LATEST BANKS");
        }
        return;
    }
    if (viewShowing || force)
    {
        mPromotionsList.RefreshItems(
            mPromotionsList.BuildQuery("", bankCondition, "pp", searchSelect, prefix), true);
        // From here on only the search applies, not the genre choice: picking a genre narrows
        // banks and promotions but leaves the libraries, the free packs and the genre lists
        // themselves unfiltered.
        mLibraryList.RefreshItems(mLibraryList.BuildQuery("", searchCondition, "pp", searchSelect, prefix),
                                  true);
        mFreeList.RefreshItems(mFreeList.BuildQuery("", searchCondition, "pp", searchSelect, prefix), true);
        mGenreFilter.RefreshItems(mGenreFilter.BuildQuery("", searchCondition, "g", searchSelect, prefix),
                                  true);
        mSubgenreFilter.RefreshItems(
            mSubgenreFilter.BuildQuery("", searchCondition, "sg", searchSelect, prefix), true);
        if (mStoreView != nullptr)
        {
            const bool banks = !mBankList.GetItems().empty();
            mStoreView->EmitStoreSignal(
                "ShowPromos", !searching && !genreFiltering && !mPromotionsList.GetItems().empty() ? 1 : 0);
            // A search without hits hides the collection, but a genre choice without hits still
            // shows it, empty. With neither, it shows only if there are banks.
            mStoreView->EmitStoreSignal(
                "ShowCollection", (searching && banks) || (!searching && (genreFiltering || banks)) ? 1 : 0);
            mStoreView->EmitStoreTextSignal("CollectionTitle", searching ? "SEARCH RESULTS" : "LATEST BANKS");
            mStoreView->SetNoResults(searching && !banks, mStoreSearchText);
        }
    }
    // Reached with a hidden view too, so the preset rows follow the refresh regardless of the
    // view.
    RefreshStorePresetList();
}

// Product id 0 is never taken for the current pack. An id the map does not know resolves to an
// empty name and ends up as not installed. The check may remove a stale descriptor on the way.
void SoundStoreController::UpdatePackStatus(int32_t productId)
{
    if (productId != 0 && productId == mCurrentPack.productId)
    {
        // The current pack's status follows its state.
        RefreshCurrentPackStatus();
        return;
    }
    SetPackTileStatus(productId, IsPackInstalled(GetPackName(productId)) ? kTileStatusInstalled
                                                                         : kTileStatusNotInstalled);
}

// Appends to values only when the returned text has placeholders, so both fallbacks leave values
// untouched.
std::string SoundStoreController::GetHiddenPresetCondition(SqlValues& values) const
{
    const std::string& temporary = mTemporaryDirectory.GetPath();
    if (!mStoreVisible || temporary.empty())
        return "(pi.hide_in_browser = 0)";
    // Downloaded presets are stored under the folder's canonical path.
    std::string canonical;
    // An unresolvable path must not stop the preset list: the error is logged and only the hidden
    // flag decides.
    try
    {
        canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(temporary)).string();
    }
    catch (const std::filesystem::filesystem_error& error)
    {
        BRENVIK_LOG("soundstore", kLogError,
                    "SoundStoreController: temporary directory error: ", error.what());
        return "(pi.hide_in_browser = 0)";
    }
    // A plain prefix comparison: the path's "%" and "_" are no wildcards.
    const std::string prefix = canonical + "/";
    values.emplace_back(static_cast<int64_t>(prefix.size()));
    // The trailing slash keeps sibling folders out: for /tmp/dl the prefix is /tmp/dl/ with length
    // 8, which /tmp/dl2/a.x does not match.
    values.emplace_back(prefix);
    // The outer brackets matter, because the caller joins this with " AND ", which binds tighter
    // than OR.
    return "(pi.hide_in_browser = 0 OR substr(pi.file_path, 1, ?) = ?)";
}

// While the database fills, the old rows stay; without a selection or a database they are cleared.
void SoundStoreController::RefreshStorePresetList()
{
    if (IsDatabasePopulating())
        return;
    Database* database = GetStoreDatabase();
    if (mSelectionList == nullptr || mSelectionList->GetSelection().empty() || database == nullptr)
    {
        SetResultRows({});
        return;
    }
    std::string joins;
    SqlFragment condition;
    mSelectionList->GetCondition(" OR ", condition, joins);
    SqlFragment where;
    AppendStoreCondition(where, condition);
    SqlFragment hidden;
    hidden.text = GetHiddenPresetCondition(hidden.values);
    AppendStoreCondition(where, hidden);
    // Column names cannot be bound as values, so they come from this fixed table. mSortColumn must
    // be 0 to 3; 1 sorts by sd.name.
    static const char* const kSortColumns[] = {"pi.name", "sd.name", "i.name", "t.name"};
    const std::string order =
        std::string(" ORDER BY ") + kSortColumns[mSortColumn] + (mSortAscending ? " ASC" : " DESC");
    // Only the values of the WHERE part are bound, so the head and the joins must not bring
    // placeholders of their own.
    const std::string statement = PresetQueryHead() + kPresetQueryFrom + PresetListJoins(kInstrumentId) +
                                  " LEFT OUTER JOIN Booleans is_allowed ON is_allowed.value = 1 " + joins +
                                  where.text + order;
    std::vector<StoreResultListRow> rows;
    database->executeRows(statement, where.values, ReadStorePresetRow, &rows);
    SetResultRows(std::move(rows));
}

// Refreshes first so the search below sees current banks, then opens the store and selects the
// pack in the first list that holds it; a pack in both banks and promotions is selected among the
// banks. If no list holds it, for instance because the search filters it out, the store opens
// without a new selection.
void SoundStoreController::HandlePackEvent(const std::string& packName)
{
    if (mStoreView == nullptr)
        return;
    RefreshPacks(false);
    mStoreView->EmitStoreSignal("OpenStore", 1);
    for (PurchasablePacksController* list : {&mBankList, &mLibraryList, &mPromotionsList, &mFreeList})
    {
        const std::vector<std::string>& items = list->GetItems();
        if (std::find(items.begin(), items.end(), packName) != items.end())
        {
            list->SetSelectedItems({packName}, true);
            return;
        }
    }
}

// Any pick other than a pack treats the name as a preset's and looks up the pack that contains it;
// an unknown preset does nothing.
void SoundStoreController::ShowInStore(StorePick pick, const std::string& name)
{
    if (pick == StorePick::kPack)
    {
        HandlePackEvent(name);
        return;
    }
    std::string pack;
    if (Database* database = GetStoreDatabase())
        database->execute("SELECT pp.name FROM Purchasable_Packs pp INNER JOIN Purchasable_Packs_Presets ppp "
                          "WHERE ppp.name = ? AND pp.product_id = ppp.product_id",
                          {name}, SingleTextRowCallback, &pack);
    if (pack.empty())
        return;
    HandlePackEvent(pack);
    // The preset is selected only after its pack has been. The view is tested again because
    // HandlePackEvent returns quietly without one.
    if (mStoreView != nullptr)
        mStoreView->SelectPresetByName(name);
}

// Writes the flag to every pack of the table, whatever its instrument. The isNew values in the
// short infos stay as they were until the next RefreshPacks.
void SoundStoreController::SetPacksNewFlag(int32_t value)
{
    if (Database* database = GetStoreDatabase())
        database->execute("UPDATE `Purchasable_Packs` SET is_new=?", {static_cast<int64_t>(value)});
    if (mStoreView != nullptr)
        mStoreView->UpdateNewPackCounts();
}

// Returns a copy, so the caller's info outlives the next refresh. A default info stands for both
// an unknown pack and a refresh in progress.
PackShortInfo SoundStoreController::GetPresetPackShortInfo(const std::string& name) const
{
    if (mRefreshing)
    {
        BRENVIK_LOG("database", kLogWarning, "GetPresetPackShortInfo during update for pack ", name);
        return {};
    }
    const auto found = mShortInfos.find(name);
    if (found == mShortInfos.end())
    {
        BRENVIK_LOG("database", kLogWarning, "No short info found for the preset pack ", name);
        return {};
    }
    return found->second;
}

std::vector<std::string> SoundStoreController::GetSubgenresOfGenre(const std::string& genre)
{
    std::vector<std::string> names;
    if (Database* database = GetStoreDatabase())
        database->executeRows(
            "SELECT Subgenres.name FROM Subgenres JOIN Genres ON Genres.key_id=Subgenres.genre_id "
            "WHERE Genres.name=?",
            {genre}, ReadStoreTextList, &names);
    return names;
}

std::optional<std::string> SoundStoreController::GetGenreOfSubgenre(const std::string& subgenre)
{
    std::vector<std::string> names;
    if (Database* database = GetStoreDatabase())
        database->executeRows(
            "SELECT Genres.name FROM Genres JOIN Subgenres ON Genres.key_id=Subgenres.genre_id "
            "WHERE Subgenres.name=?",
            {subgenre}, ReadStoreTextList, &names);
    // If the subgenre name exists under several genres, the last row read decides. An empty genre
    // name counts as none.
    if (names.empty() || names.back().empty())
        return std::nullopt;
    return names.back();
}

// Stores the code, carries a change over to the current pack's state and tells the view only about
// real changes. During a refresh the code is stored silently.
void SoundStoreController::SetPackTileStatus(int32_t productId, int32_t code)
{
    // A product seen for the first time starts at 0 here, so a first code of 0 is no change and
    // sends nothing.
    int32_t& stored = mTileStatuses[productId];
    const int32_t old = stored;
    stored = code;
    const bool current = productId != 0 && productId == mCurrentPack.productId && old != code;
    if (current)
        mCurrentPack.state = code;
    if (mStoreView != nullptr && !mRefreshing && (current || old != code))
        mStoreView->PackTileStatusChanged(GetPackName(productId), code, current);
}

std::string SoundStoreController::GetPackName(int32_t productId) const
{
    if (mRefreshing)
    {
        BRENVIK_LOG("database", kLogWarning, "GetPackName called during update for productid ", productId);
        return {};
    }
    // The map is keyed by name, so finding a product id means walking through it.
    for (const auto& [name, info] : mShortInfos)
        if (info.productId == productId)
            return name;
    BRENVIK_LOG("soundstore", kLogError, "[GetPackName] Cannot find pack ", productId);
    return {};
}

// Returns -1 for an unknown pack or during a refresh, which keeps failure apart from the product
// id 0.
int32_t SoundStoreController::GetPackProductId(const std::string& name) const
{
    if (mRefreshing)
    {
        BRENVIK_LOG("database", kLogWarning, "GetPackProductId during update for pack ", name);
        return -1;
    }
    const auto found = mShortInfos.find(name);
    if (found == mShortInfos.end())
    {
        BRENVIK_LOG("soundstore", kLogError, "[GetPackProductId] Cannot find pack ", name);
        return -1;
    }
    return found->second.productId;
}

std::string SoundStoreController::GetPresetLibraryFolder() const
{
    return mPresetLibraryFolder.empty() ? Folders().GetPresetsRoot() : mPresetLibraryFolder;
}

// Installed means that the descriptor is a regular file and that the map counts at least one
// preset of the pack. Despite being const, a failed check can delete the descriptor.
bool SoundStoreController::IsPackInstalled(const std::string& name) const
{
    // The name becomes a file name, so one with a slash would point outside the library folder or
    // into a subfolder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    std::error_code error;
    const std::filesystem::path descriptor =
        std::filesystem::path(GetPresetLibraryFolder()) / (name + ".json");
    // symlink_status does not follow links, so a dangling link still counts as present and goes on
    // to the cleanup. If the status cannot be read, the pack is reported as not installed and
    // nothing is deleted.
    if (!std::filesystem::exists(std::filesystem::symlink_status(descriptor, error)))
        return false;
    const auto found = mShortInfos.find(name);
    if (found != mShortInfos.end() && found->second.installedPresetCount != 0 &&
        std::filesystem::is_regular_file(descriptor, error))
        return true;
    // A half-finished installation is retried rather than trusted.
    ForgetStaleDescriptor(name);
    return false;
}

// Returns true only if something was really removed; any doubt leaves the descriptor in place.
bool SoundStoreController::ForgetStaleDescriptor(const std::string& name) const
{
    // Only once the database is known to hold none of the pack's presets:
    // counts read while it fills, or before the catalogue knows the pack,
    // say nothing of what is installed.
    if (mRefreshing || IsDatabasePopulating() || mShortInfos.count(name) == 0)
        return false;
    Database* database = GetStoreDatabase();
    if (database == nullptr)
        return false;
    uint64_t count = 0;
    // Asks the database afresh, as the count in the map may date from before an installation. A
    // nonzero result of execute is a failed query and also keeps the descriptor.
    if (database->execute("SELECT COUNT(preset.key_id) FROM Preset_Id preset INNER JOIN Packs pack ON "
                          "pack.key_id = preset.pack WHERE pack.factory = 1 AND pack.name = ?",
                          {name}, SingleUnsignedRowCallback, &count) != 0 ||
        count != 0)
        return false;
    const std::filesystem::path descriptor =
        std::filesystem::path(GetPresetLibraryFolder()) / (name + ".json");
    std::error_code error;
    // On failure remove_all returns the largest value rather than 0, so the error code has to be
    // tested as well. A result of 0 without an error means there was nothing to remove, and is not
    // logged.
    if (std::filesystem::remove_all(descriptor, error) == 0 || error)
    {
        if (error)
            BRENVIK_LOG("soundstore", kLogError, "Failed to remove folder ", descriptor.string(), " : ",
                        error.message(), " (error code ", error.value(), ")");
        return false;
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
