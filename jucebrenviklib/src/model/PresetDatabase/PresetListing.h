#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

namespace Brenvik::JuceBrenvikLib
{

// One preset of a listing, with the values its place comes from.
struct PresetListingRow
{
    int64_t key = 0;
    std::string name;
    std::string bank;
    // The values of the listing's sort terms; the key breaks ties.
    SqlValues sortValues;
};

// Whether a comes before b as SQLite orders the terms' values (nulls, then
// numbers, then texts byte by byte; descending terms the other way round),
// then by key.
bool IsListedBefore(const PresetListingRow& a, const PresetListingRow& b,
                    const std::vector<bool>& descending);

// The presets remote control lists, one part per instrument, kept up to date
// with the database. What this instance's connection wrote to presets (a
// save, rename, deletion, favourite) is read again row by row and put in
// its place; other criteria, another connection's commit or a change of a
// bank, type or other joined table reads everything again. A large library
// is then not read whole after each save.
class PresetListing
{
public:
    // The rows of an instrument in the listing's order; with keys only
    // those of these presets.
    using Reader =
        std::function<std::vector<PresetListingRow>(int32_t instrumentId, const std::vector<int64_t>* keys)>;
    // What a listing is of: its query's text and values as one text, the
    // instruments in their order and the sort terms' directions.
    struct Criteria
    {
        std::string what;
        std::vector<int32_t> instruments;
        std::vector<bool> descending;
        bool operator==(const Criteria&) const = default;
        // Appends a query's text and values to what.
        void Add(const SqlFragment& query);
    };
    struct Part
    {
        int32_t instrumentId = 0;
        std::vector<PresetListingRow> rows;
    };

    const std::vector<Part>& Update(Database* database, const Criteria& criteria, const Reader& read);
    const std::vector<Part>& GetParts() const { return mParts; }
    // Another whenever the parts have changed, and never the same for two
    // listings.
    uint64_t GetRevision() const { return mRevision; }

private:
    void ReadRows(std::vector<int64_t> keys, const Reader& read);

    Database* mDatabase = nullptr;
    Criteria mCriteria;
    std::optional<Database::ChangeStamp> mStamp;
    std::vector<Part> mParts;
    uint64_t mRevision = 0;
};

} // namespace Brenvik::JuceBrenvikLib
