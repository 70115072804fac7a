/*
 * Keeps the preset rows of several instruments in step with the database while reading as little
 * as possible. Update compares the database's change stamp and the changed rows with what it saw
 * last, then returns the parts as they are, has ReadRows replace single presets, or reads
 * everything again. Replacing works only while IsListedBefore orders rows just as the reader's
 * query does, because new rows are placed by binary search.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetListing.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>
#include <variant>

#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// SQLite's order of storage classes: null, numbers, text.
int CompareSqlValues(const SqlValue& a, const SqlValue& b)
{
    const auto rank = [](const SqlValue& value)
    {
        return std::holds_alternative<std::nullptr_t>(value) ? 0
               : std::holds_alternative<std::string>(value)  ? 2
                                                             : 1;
    };
    // Asked only for values that are not int64_t. A null gives 0.0, so two nulls end up equal.
    const auto number = [](const SqlValue& value)
    { return std::holds_alternative<double>(value) ? std::get<double>(value) : 0.0; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (rank(a) == 2)
        return std::get<std::string>(a).compare(std::get<std::string>(b));
    // Compared as integers, since a double cannot tell large neighbours apart: 9007199254740993
    // would become 9007199254740992.
    if (std::holds_alternative<int64_t>(a) && std::holds_alternative<int64_t>(b))
        return std::get<int64_t>(a) < std::get<int64_t>(b) ? -1 : std::get<int64_t>(a) > std::get<int64_t>(b);
    const double x =
        std::holds_alternative<int64_t>(a) ? static_cast<double>(std::get<int64_t>(a)) : number(a);
    const double y =
        std::holds_alternative<int64_t>(b) ? static_cast<double>(std::get<int64_t>(b)) : number(b);
    return x < y ? -1 : x > y;
}

// Letter case is ignored, as SQLite does for table names. Names of different length are never
// equal, and the casts are needed because tolower is undefined for negative char values.
bool IsSameTableName(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) {
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

// Shared by all listings, so no two get the same revision. The first number given out is 1, which
// leaves 0 for a listing that has not been read.
std::atomic<uint64_t> gListingRevisions{0};

} // namespace

void PresetListing::Criteria::Add(const SqlFragment& query)
{
    what += query.text;
    for (const SqlValue& value : query.values)
    {
        // The kind first: the number 1 and the text "1" differ.
        what += "\n" + std::to_string(value.index()) + ":";
        if (const auto* number = std::get_if<int64_t>(&value))
            what += std::to_string(*number);
        else if (const auto* text = std::get_if<std::string>(&value))
            what += *text;
        else if (const auto* real = std::get_if<double>(&value))
            what += std::to_string(*real);
    }
    // The blank line closes this query's share, as several queries may be added to one text.
    what += "\n\n";
}

bool IsListedBefore(const PresetListingRow& a, const PresetListingRow& b, const std::vector<bool>& descending)
{
    // Only terms that both rows have are compared.
    const size_t terms = std::min(a.sortValues.size(), b.sortValues.size());
    for (size_t term = 0; term < terms; ++term)
    {
        const int order = CompareSqlValues(a.sortValues[term], b.sortValues[term]);
        // The first differing term decides. For 5 against 3 the order is positive, so 5 comes
        // first only if the term descends; a term without a direction ascends.
        if (order != 0)
            return term < descending.size() && descending[term] ? order > 0 : order < 0;
    }
    // Ties go by ascending key even when the terms descend.
    return a.key < b.key;
}

// The returned reference is to the listing's own parts, which the next call may change. Without a
// database there is no stamp, so each call reads everything through read and gives a new revision.
const std::vector<PresetListing::Part>& PresetListing::Update(Database* database, const Criteria& criteria,
                                                              const Reader& read)
{
    if (database != mDatabase)
    {
        mDatabase = database;
        // Without a stamp the next comparison cannot succeed, so a change of database leads to a
        // full read.
        mStamp.reset();
        if (database != nullptr)
            database->TrackRowChanges();
    }
    const std::optional<Database::ChangeStamp> stamp =
        database != nullptr ? database->GetChangeStamp() : std::nullopt;
    // Taken after the stamp: a write in between is in both or read again.
    Database::RowChanges changes = database != nullptr ? database->TakeRowChanges() : Database::RowChanges{};
    std::vector<int64_t> keys;
    // Lost changes leave unknown which rows to replace, so they count like a change that can
    // affect any row.
    bool joinedTableChanged = changes.lost;
    for (auto& [table, rows] : changes.rowsByTable)
    {
        if (IsSameTableName(table, "Preset_Id"))
            keys.insert(keys.end(), rows.begin(), rows.end());
        else
            joinedTableChanged = joinedTableChanged || IsJoinedByPresetQueries(table);
    }
    const bool sameListing = stamp && mStamp && criteria == mCriteria;
    if (sameListing && *stamp == *mStamp && keys.empty() && !joinedTableChanged)
        return mParts;
    // Single rows suffice only if the tracking saw every write since the last stamp: both stamps
    // tracked, on the same connection and with the same data version.
    const bool rowByRow = sameListing && !joinedTableChanged && stamp->tracked && mStamp->tracked &&
                          stamp->connection == mStamp->connection &&
                          stamp->dataVersion == mStamp->dataVersion;
    // When the stamp moved but no preset row or joined table changed, neither branch runs and the
    // revision stays; only the stamp is renewed below.
    if (!rowByRow)
    {
        mParts.clear();
        for (const int32_t instrument : criteria.instruments)
            mParts.push_back({instrument, read(instrument, nullptr)});
        mRevision = ++gListingRevisions;
    }
    else if (!keys.empty())
    {
        ReadRows(std::move(keys), read);
        mRevision = ++gListingRevisions;
    }
    mCriteria = criteria;
    mStamp = stamp;
    return mParts;
}

void PresetListing::ReadRows(std::vector<int64_t> keys, const Reader& read)
{
    // Sorted for the binary search below, and without repeats, as a preset may have been written
    // several times.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto before = [this](const PresetListingRow& a, const PresetListingRow& b)
    { return IsListedBefore(a, b, mCriteria.descending); };
    for (Part& part : mParts)
    {
        // All parts are asked for all keys, so a preset that changed instrument leaves one part
        // and enters another. A deleted one is not read back and is just erased.
        std::vector<PresetListingRow> fresh = read(part.instrumentId, &keys);
        std::erase_if(part.rows, [&keys](const PresetListingRow& row)
                      { return std::binary_search(keys.begin(), keys.end(), row.key); });
        // The search ends before the row is moved: std::move only casts, and insert takes the
        // contents afterwards.
        for (PresetListingRow& row : fresh)
            part.rows.insert(std::upper_bound(part.rows.begin(), part.rows.end(), row, before),
                             std::move(row));
    }
}

} // namespace Brenvik::JuceBrenvikLib
