#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListing.h"
#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

// The preset queries that menus, toolbars, remote control and bank jobs
// make by explicit criteria, outside the browser's filter panel. They still
// follow the browser's variation filter, search and sort order.
namespace Brenvik::JuceBrenvikLib
{

// Which presets a query keeps by their mode: single or multi (the
// database's numbers for a preset's mode) or both.
enum class PresetModeFilter : int32_t
{
    kSingle = 0,
    kMulti = 1,
    kBoth = 2,
};

// What of the browser's state the queries follow.
struct PresetQueryState
{
    // The registered instruments; the product's own first.
    std::vector<int32_t> instrumentKeys;
    int32_t productInstrumentKey = 51;
    bool variationFilterOn = false;
    int32_t variationKey = 0;
    // The browser's search condition, empty when no search is active.
    SqlFragment searchCondition;
    bool favouritesFirst = false;
    int32_t sortKind = static_cast<int32_t>(PresetSortKind::kName);
    bool sortDescending = false;
    int32_t secondarySortKind = static_cast<int32_t>(PresetSortKind::kType);
    bool secondaryDescending = false;
};

// A WITH clause to put before the SELECT (empty for one key) and the
// condition that keeps the presets of keys; honouring the pairing, a
// superseded instrument's key is left out (alone, it keeps every preset).
struct InstrumentCondition
{
    SqlFragment prefix;
    SqlFragment condition;
};
InstrumentCondition BuildInstrumentCondition(const std::vector<int32_t>& keys, bool honourPairing);

// The preset identity statement (the columns FillPresetDataIdFromRow reads,
// the source and the lookup joins); conditions follow it.
std::string PresetIdentityQuery();

// Conditions joined by " WHERE " and " AND ", with their values in order.
struct SqlConditions
{
    std::string text;
    SqlValues values;
    void Add(const std::string& condition, const SqlValues& conditionValues = {});
    void Add(const SqlFragment& condition) { Add(condition.text, condition.values); }
};

class PresetQueries
{
public:
    // Instrument ids meaning every instrument and several instruments.
    static constexpr int32_t kAllInstruments = 105;
    static constexpr int32_t kMultiInstrument = 60;
    // Factory kinds and bank kinds: the value 2 means both.
    static constexpr int32_t kBoth = 2;

    PresetQueries(PresetBrowserModel& model, const PresetQueryState& state) : mModel(model), mState(state) {}

    // The distinct product ids of the presets of the registered instruments.
    std::set<int64_t> GetProductIds();
    // Adds the product join to join and, to conditions, presets without a
    // product id or of one of the registered instruments' products.
    void AppendProductIdCondition(std::string& join, SqlConditions& conditions);

    // Type names (case-insensitive order) of the visible presets of bank
    // (empty: any), factoryKind (0 factory, 1 user, 2 both), mode and
    // instrument.
    std::vector<std::string> GetTypeNames(PresetModeFilter mode, const std::string& bank, int32_t factoryKind,
                                          int32_t instrumentId);
    // The visible presets of an instrument in the browser's sort order.
    std::vector<PresetDataId> GetPresets(PresetModeFilter mode, int32_t instrumentId);
    // The visible presets of a bank, type, subtype and every one of the
    // characteristics (empty texts and lists: any).
    std::vector<PresetDataId> GetPresetsByTypesAndPacks(PresetModeFilter mode, const std::string& bank,
                                                        int32_t factoryKind, const std::string& type,
                                                        int32_t instrumentId, const std::string& subtype,
                                                        const std::vector<std::string>& characteristics,
                                                        bool multiInstrument);
    // The files of those presets, in the same order: what a bank's export
    // reads; with keys, their rows' keys too.
    std::vector<std::string> GetPresetFilesByTypesAndPacks(PresetModeFilter mode, const std::string& bank,
                                                           int32_t factoryKind, const std::string& type,
                                                           int32_t instrumentId, const std::string& subtype,
                                                           const std::vector<std::string>& characteristics,
                                                           bool multiInstrument, std::vector<int64_t>* keys);
    // The listing of remote control: the presets GetPresetsByTypesAndPacks
    // gives with no type, subtype or characteristics, each followed by the
    // values of the sort order's terms, the key breaking ties; with keys,
    // only the presets of those keys.
    SqlFragment BuildListingQuery(PresetModeFilter mode, const std::string& bank, int32_t factoryKind,
                                  int32_t instrumentId, const std::vector<int64_t>* keys);
    std::vector<PresetListingRow> ReadListingRows(const SqlFragment& query);
    // Whether each of the sort order's terms descends.
    std::vector<bool> GetListingDirections() const;
    // Bank names in creation order: factory banks (kind 0), user banks (1) or
    // both. Banks without presets are listed; banks of nothing but single
    // presets of the multi-mode-only instrument are not, except as user banks.
    std::vector<std::string> GetBankNames(int32_t bankKind, bool effectProduct);
    // Whether a user bank has exactly this name.
    bool HasBank(const std::string& name, bool effectProduct);
    // Bank names (case-insensitive order) of the visible presets of a kind,
    // mode and instrument.
    std::vector<std::string> GetBankNamesForProducts(int32_t bankKind, PresetModeFilter mode,
                                                     int32_t instrumentId);

    // The query of the names of table (through column of the presets) that
    // contain typedText, without its LIMIT; empty for a table or column that
    // is not a plain name.
    SqlFragment BuildNameSearchQuery(const std::string& typedText, const std::string& table,
                                     const std::string& column) const;

private:
    // What a listing adds to the preset query: columns, a condition and a
    // last sort term.
    struct ListingParts
    {
        std::string columns;
        SqlFragment condition;
        std::string tiebreak;
    };
    SqlFragment BuildPresetsByTypesAndPacksQuery(PresetModeFilter mode, const std::string& bank,
                                                 int32_t factoryKind, const std::string& type,
                                                 int32_t instrumentId, const std::string& subtype,
                                                 const std::vector<std::string>& characteristics,
                                                 bool multiInstrument, const ListingParts& listing = {});
    InstrumentCondition InstrumentConditionOf(int32_t instrumentId, bool multiInstrument) const;
    void AddVariationCondition(SqlConditions& conditions) const;
    std::string OrderClause() const;

    PresetBrowserModel& mModel;
    const PresetQueryState& mState;
};

// Whether the preset queries join table (any case), besides Preset_Id.
bool IsJoinedByPresetQueries(const std::string& table);

// The last row's first column of sql; empty without a model, a database
// or a row.
std::string QueryFirstText(const PresetBrowserModel* model, const std::string& sql, const SqlValues& values);

} // namespace Brenvik::JuceBrenvikLib
