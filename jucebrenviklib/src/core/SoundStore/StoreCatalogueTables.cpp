/*
 * Writes a list of pack records into the preset database and reads a single pack back. A merge
 * compares the records' hashes with the stored ones, sorts the packs into add, update and delete
 * lists, writes the packs' own rows, then their previews, presets, genres and demo songs, all
 * before the one commit. The order matters: the row step clears the dependent rows that the detail
 * step then fills. The lists point into the caller's records, which must therefore stay unchanged
 * until the merge returns. Reading back covers a pack's own row, not its dependent lists.
 */
#include "jucebrenviklib/src/core/SoundStore/StoreCatalogueTables.h"

#include <map>
#include <set>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Row callback for the hash query; context must be the map from product id to hash that
// ComparePacks passes. A row without an id could match no record, so it is passed over.
void ReadHashRow(void* context, const StatementRow& row)
{
    if (row.Count() >= 2 && !row.IsNull(0))
        (*static_cast<std::map<int32_t, int64_t>*>(context))[static_cast<int32_t>(row.Number(0))] =
            row.Number(1);
}

// Serves both SQL and log lines: ids 3 and 7 give "3,7" or "3 7". The elements are integers, so
// the result can be spliced into an IN list without binding.
std::string JoinIds(const std::vector<int32_t>& ids, const char* separator)
{
    return JoinStrings(separator, ids, [](int32_t id) { return std::to_string(id); });
}

// The 18 values stand in the order of the INSERT column list in WritePackRows, and the UPDATE
// there relies on the same order less one value. A new column has to be added here and in both
// statements at the same place.
SqlValues PackColumns(const PackRecord& record, int64_t instrument)
{
    // Flags are stored as 1 or 0, the form ReadPackRecordRow tests with IsOne. A hash that was not
    // computed is stored as 0, and its flag, not that number, decides on the next merge.
    return {static_cast<int64_t>(record.productId),
            instrument,
            record.name,
            std::string(),
            record.baseline,
            record.description,
            PackDateToText(record.issuedOn),
            record.price,
            record.basePrice,
            static_cast<int64_t>(record.isFree ? 1 : 0),
            static_cast<int64_t>(record.isCurrentlyFree ? 1 : 0),
            static_cast<int64_t>(record.presetCount),
            record.iconsFolder,
            PackParentsToText(record.parents),
            record.discount,
            static_cast<int64_t>(record.owned ? 1 : 0),
            record.soundDesigner,
            record.hashComputed ? record.hash : int64_t{0}};
}

// Takes the caller's record through the callback's untyped pointer. found stays false when no row
// arrives or the row is too short, and ReadPack returns it as its result.
struct ReadPackContext
{
    PackRecord* pack;
    bool found = false;
};

// The indices follow the SELECT list in ReadPack, which differs from the order of PackColumns.
// Changing that list means renumbering here.
void ReadPackRecordRow(void* context, const StatementRow& row)
{
    // Indices 0 to 14 are read below; a shorter row leaves the pack untouched and counts as not
    // found.
    if (row.Count() < 15)
        return;
    auto& read = *static_cast<ReadPackContext*>(context);
    PackRecord& pack = *read.pack;
    // Set before the date is examined, so a pack with an unusable date still counts as read.
    read.found = true;
    pack.name = row.String(0);
    pack.description = row.String(1);
    pack.price = row.String(2);
    pack.basePrice = row.String(3);
    pack.isFree = row.IsOne(4);
    pack.presetCount = static_cast<int32_t>(row.Number(5));
    pack.iconsFolder = row.String(6);
    pack.productId = static_cast<int32_t>(row.Number(7));
    pack.parents = PackParentsFromText(row.String(8));
    pack.baseline = row.String(9);
    pack.isCurrentlyFree = row.IsOne(10);
    pack.discount = row.String(11);
    pack.owned = row.IsOne(12);
    pack.soundDesigner = row.String(13);
    // Read last, when the id for the log line is already in place. A text that gives no calendar
    // date leaves issuedOn as the caller passed it.
    const std::string issued = row.String(14);
    // The schema's unset date is no calendar date either.
    if (const std::optional<PackDate> date = PackDateFromText(issued);
        date && date->kind != PackDate::kNotADate)
        pack.issuedOn = *date;
    else
        BRENVIK_LOG("database", kLogError, "Invalid value for the field 'issued_on' of the pack ",
                    pack.productId, ": ", issued, " is not a date.");
}

// Additions and updates borrow pointers from the caller's records; deletions are plain ids,
// because a stored pack that is no longer listed has no record.
struct PackChanges
{
    int64_t instrument = 0;
    std::vector<const PackRecord*> toAdd;
    std::vector<const PackRecord*> toUpdate;
    std::vector<int32_t> toDelete;
};

// What the fetched records change against the stored packs: a pack listed
// twice counts once.
PackChanges ComparePacks(Database& database, int64_t instrument, const std::vector<PackRecord>& records)
{
    // With 3 and 7 stored, and 7 listed with another hash beside a new 8, the result is: update 7,
    // add 8, delete 3. An empty list of records puts every stored pack of the instrument up for
    // deletion.
    PackChanges changes;
    changes.instrument = instrument;
    std::map<int32_t, int64_t> stored;
    // Limited to one instrument, so that another instrument's packs are not taken for unlisted
    // ones and deleted.
    database.executeRows("SELECT product_id, hash FROM `Purchasable_Packs` WHERE instrument_id=?",
                         {instrument}, ReadHashRow, &stored);
    std::set<int32_t> listed;
    for (const PackRecord& record : records)
    {
        if (!record.hashComputed)
            BRENVIK_LOG("soundstore", kLogWarning, "Hash not computed for Preset Pack ", record.name);
        // The first record of an id wins; a later one is dropped even if its hash differs.
        if (!listed.insert(record.productId).second)
            continue;
        // A stored pack is left alone only when the record has a computed hash equal to the stored
        // one; without a hash there is no proof that it is unchanged, so it is rewritten.
        const auto found = stored.find(record.productId);
        if (found == stored.end())
            changes.toAdd.push_back(&record);
        else if (!record.hashComputed || found->second != record.hash)
            changes.toUpdate.push_back(&record);
    }
    // Has to follow the loop above, since an id counts as unlisted only once all the records have
    // been seen.
    for (const auto& [id, hash] : stored)
        if (listed.count(id) == 0)
            changes.toDelete.push_back(id);
    return changes;
}

// Deletes, rewrites and adds the packs' own rows; the dependent rows of
// every deleted or rewritten pack go with it, so no stale genre, preview or
// demo song stays behind.
void WritePackRows(Database& database, const PackChanges& changes)
{
    const int64_t instrument = changes.instrument;
    const std::vector<const PackRecord*>& toAdd = changes.toAdd;
    const std::vector<const PackRecord*>& toUpdate = changes.toUpdate;
    const std::vector<int32_t>& toDelete = changes.toDelete;
    std::vector<int32_t> updated;
    std::vector<int32_t> changed;
    for (const PackRecord* record : toUpdate)
        updated.push_back(record->productId);
    // Updated ids come first and added ones after them; the log line for additions relies on this
    // and skips the first updated.size() entries. Updating 7 and adding 8 and 9 gives 7, 8, 9, of
    // which 8 and 9 are logged as added.
    changed = updated;
    for (const PackRecord* record : toAdd)
        changed.push_back(record->productId);

    // Added packs are cleared too, so that rows already lying under their ids do not mix with the
    // new ones. Unchanged packs are not in the list and keep their details.
    std::vector<int32_t> cleared = toDelete;
    cleared.insert(cleared.end(), changed.begin(), changed.end());
    if (!cleared.empty())
    {
        const std::string ids = JoinIds(cleared, ",");
        // Preview rows carry an instrument id and are narrowed by it; the three tables below are
        // filled by product id alone and are cleared the same way.
        database.execute("DELETE FROM `Purchasable_Packs_Preview` WHERE product_id IN(" + ids +
                             ") AND instrument_id=?",
                         {instrument});
        // SQL cannot bind a table name, so it is spliced in from this fixed list.
        for (const char* table :
             {"Purchasable_Packs_Presets", "Purchasable_Packs_SubGenres", "Purchasable_Packs_DemoSongs"})
            database.execute(std::string("DELETE FROM `") + table + "` WHERE product_id IN(" + ids + ")");
    }
    if (!toDelete.empty())
    {
        BRENVIK_LOG("soundstore", kLogNotice, "Delete packs ", JoinIds(toDelete, " "));
        database.execute("DELETE FROM `Purchasable_Packs` WHERE instrument_id = ? AND product_id IN (" +
                             JoinIds(toDelete, ",") + ")",
                         {instrument});
    }
    if (!toUpdate.empty())
    {
        BRENVIK_LOG("soundstore", kLogNotice, "Update packs ", JoinIds(updated, " "));
        std::vector<SqlValues> rows;
        for (const PackRecord* record : toUpdate)
        {
            // The 18 values lose the one at index 3 and gain the two for the WHERE clause, which
            // makes 19 for the statement's 19 placeholders. The two must come last.
            SqlValues values = PackColumns(*record, instrument);
            values.erase(values.begin() + 3); // buy_url stays as it is
            values.emplace_back(static_cast<int64_t>(record->productId));
            values.emplace_back(instrument);
            rows.push_back(std::move(values));
        }
        // The new hash is written with the row, so the next merge of the same entry finds them
        // equal and skips the pack.
        database.executeEach(
            "UPDATE `Purchasable_Packs` SET product_id=?,instrument_id=?,name=?,baseline=?,"
            "description=?,issued_on=?,price=?,base_price=?,is_free=?,is_currently_free=?,"
            "preset_count=?,icons_folder=?,parents=?,discount=?,owned=?,sound_designer=?,hash=? "
            "WHERE product_id=? AND instrument_id=?",
            rows);
    }
    if (!toAdd.empty())
    {
        BRENVIK_LOG("soundstore", kLogNotice, "Add packs ",
                    JoinIds(std::vector<int32_t>(
                                changed.begin() + static_cast<std::ptrdiff_t>(updated.size()), changed.end()),
                            " "));
        std::vector<SqlValues> rows;
        for (const PackRecord* record : toAdd)
            rows.push_back(PackColumns(*record, instrument));
        // A new pack starts with an empty buy_url. A row that breaks a uniqueness constraint is
        // skipped instead of failing the statement.
        database.executeEach(
            "INSERT OR IGNORE INTO Purchasable_Packs (product_id,instrument_id,name,buy_url,baseline,"
            "description,issued_on,price,base_price,is_free,is_currently_free,preset_count,"
            "icons_folder,parents,discount,owned,sound_designer,hash) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            rows);
    }
}

// The previews, presets, genres and demo songs of the rewritten packs; a
// name listed twice is stored once rather than failing the whole list.
void WritePackDetails(Database& database, const PackChanges& changes)
{
    // Link rows are collected for all the packs and written at the end, one statement per table.
    // The genre, subgenre and song rows are looked up or added during the loop, because the links
    // need their keys.
    const int64_t instrument = changes.instrument;
    std::vector<SqlValues> previews;
    std::vector<SqlValues> presets;
    std::vector<SqlValues> subgenres;
    std::vector<SqlValues> songs;
    std::vector<const PackRecord*> rewritten = changes.toUpdate;
    rewritten.insert(rewritten.end(), changes.toAdd.begin(), changes.toAdd.end());
    for (const PackRecord* record : rewritten)
    {
        const int64_t id = record->productId;
        for (const std::string& name : record->previewPresets)
            previews.push_back({id, instrument, name});
        for (const std::string& name : record->presets)
            presets.push_back({id, name});
        if (record->genres.empty())
            BRENVIK_LOG("database", kLogWarning, "No genre found for the preset pack ", record->name,
                        " (product ID: ", id, ")");
        for (const auto& [genre, names] : record->genres)
        {
            // A pack is linked to subgenres, not to genres, so a genre without any has nothing to
            // store and gets no row of its own here.
            if (names.empty())
            {
                BRENVIK_LOG("database", kLogWarning, "No subgenre found for the genre ", genre,
                            " from the preset pack ", record->name, " (product ID : ", id, ")");
                continue;
            }
            // The genre's key must be known before its subgenres are handled, since a new subgenre
            // row stores it as genre_id. Without a key the whole genre is left out.
            const std::string genreKey =
                StoreCatalogueTables::GetOrInsertKeyId(database, "Genres", "name", genre, {{"name", genre}});
            if (genreKey.empty())
                continue;
            for (const std::string& subgenre : names)
            {
                // An existing subgenre is found by its name alone; genre_id is used only when the
                // row is new.
                const std::string key = StoreCatalogueTables::GetOrInsertKeyId(
                    database, "SubGenres", "name", subgenre, {{"name", subgenre}, {"genre_id", genreKey}});
                if (!key.empty())
                    subgenres.push_back({id, LeadingNumber(key.c_str())});
            }
        }
        if (record->demoSongs.empty())
            BRENVIK_LOG("database", kLogWarning, "No demo song found for the preset pack ", record->name,
                        " (product ID: ", id, ")");
        for (const DemoSong& song : record->demoSongs)
        {
            // A song is recognised by its url, so two packs naming the same url share one row.
            // Title, file and description count only when that row is first added.
            const std::string key =
                StoreCatalogueTables::GetOrInsertKeyId(database, "Demo_Songs", "url", song.url,
                                                       {{"title", song.title},
                                                        {"file", song.file},
                                                        {"description", song.description},
                                                        {"url", song.url}});
            if (!key.empty())
                songs.push_back({id, LeadingNumber(key.c_str())});
        }
    }
    if (!previews.empty())
        database.executeEach("INSERT OR IGNORE INTO Purchasable_Packs_Preview (product_id, instrument_id, "
                             "name) VALUES (?,?,?)",
                             previews);
    if (!presets.empty())
        database.executeEach(
            "INSERT OR IGNORE INTO Purchasable_Packs_Presets (product_id, name) VALUES (?,?)", presets);
    if (!subgenres.empty())
        database.executeEach(
            "INSERT OR IGNORE INTO Purchasable_Packs_SubGenres(product_id, subgenre_id) VALUES (?,?)",
            subgenres);
    if (!songs.empty())
        database.executeEach(
            "INSERT OR IGNORE INTO Purchasable_Packs_DemoSongs (product_id, song_id) VALUES (?,?)", songs);
}

} // namespace

// Looks up, inserts on a miss, then looks up again, because an ignored insert adds no row whose id
// could be used. The columns must include keyColumn with keyValue, or the second lookup cannot
// find the new row. With no columns this is a plain lookup.
std::string
StoreCatalogueTables::GetOrInsertKeyId(Database& database, const std::string& table,
                                       const std::string& keyColumn, const std::string& keyValue,
                                       const std::vector<std::pair<std::string, std::string>>& columns)
{
    // Table and column names are the program's own; values are bound.
    const std::string lookup = "SELECT key_id FROM " + table + " WHERE " + keyColumn + " = ?";
    std::string key;
    database.execute(lookup, {keyValue}, SingleTextRowCallback, &key);
    if (key.empty() && !columns.empty())
    {
        std::string names;
        SqlValues values;
        for (const auto& [name, value] : columns)
        {
            // Names and values grow together, so the nth placeholder belongs to the nth name: name
            // and genre_id give "name, genre_id" and two bound values.
            names += (names.empty() ? "" : ", ") + name;
            values.emplace_back(value);
        }
        database.execute("INSERT OR IGNORE INTO " + table + " (" + names + ") VALUES (" +
                             SqlPlaceholders(values.size()) + ")",
                         values);
        database.execute(lookup, {keyValue}, SingleTextRowCallback, &key);
    }
    return key;
}

// Keeps a reference, so the database must outlive this object. The instrument id is widened once
// here, ready to be bound as a 64-bit value.
StoreCatalogueTables::StoreCatalogueTables(Database& database, int32_t instrumentId)
    : mDatabase(database), mInstrument(instrumentId)
{
}

void StoreCatalogueTables::Merge(const std::vector<PackRecord>& records)
{
    // Opened before the stored hashes are read, so that the comparison and the writes based on it
    // belong to the same transaction.
    ScopedTransaction transaction(mDatabase);
    const PackChanges changes = ComparePacks(mDatabase, mInstrument, records);
    WritePackRows(mDatabase, changes);
    WritePackDetails(mDatabase, changes);
    transaction.Commit();
}

// The hash, genres, presets, previews and demo songs of pack are not touched, so a reused record
// keeps its old ones. When the result is false, pack is unchanged.
bool StoreCatalogueTables::ReadPack(int32_t productId, PackRecord& pack) const
{
    ReadPackContext context{&pack};
    mDatabase.executeRows(
        "SELECT name, description, price, base_price, is_free, preset_count, icons_folder, product_id, "
        "parents, baseline, is_currently_free, discount, owned, sound_designer, issued_on FROM "
        "Purchasable_Packs WHERE product_id = ? AND instrument_id = ?",
        {static_cast<int64_t>(productId), mInstrument}, ReadPackRecordRow, &context);
    return context.found;
}

} // namespace Brenvik::JuceBrenvikLib
