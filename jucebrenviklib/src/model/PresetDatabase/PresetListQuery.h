#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

// The statement behind the browser's result list: the presets that match
// the filter lists' selections, the list mode, the search text and the sort
// order.
namespace Brenvik::JuceBrenvikLib
{

// What the result list shows.
enum PresetListMode : int32_t
{
    kListAllPresets = 0,
    kListFavourites = 1,
    kListTag = 2,
    kListUserPresets = 3,
};

struct PresetListOptions
{
    int32_t listMode = kListAllPresets;
    bool favoritesFirst = false;
    bool featuredOrder = false;
    int32_t sortColumn = static_cast<int32_t>(PresetSortKind::kName);
    bool sortDescending = false;
    int32_t secondarySortColumn = static_cast<int32_t>(PresetSortKind::kType);
    bool secondaryDescending = false;
};

// The conditions of the filter lists, each empty when nothing is selected.
// A characteristics condition on the alias c0 that its joins bring in, with
// characteristicCount names, keeps the presets that carry all of them; one
// that decides by itself has a count of 0.
struct PresetFilterConditions
{
    SqlFragment characteristics;
    size_t characteristicCount = 0;
    SqlFragment banks;
    SqlFragment types;
    SqlFragment variations;
    SqlFragment artists;
    SqlFragment designers;
    // The joins the conditions need.
    std::string joins;
};

// The condition of the selected characteristics, with its joins: the
// presets that carry every one of names.
void AddCharacteristicsCondition(PresetFilterConditions& filters, const std::set<std::string>& names);

// The joins of the preset list's columns, ending with the featured join on
// the product's instrument.
std::string PresetListJoins(int32_t productInstrumentKey);

struct PresetListQueryInput
{
    std::string searchText;
    PresetListOptions options;
    // The tag of list mode 2.
    std::string selectedTag;
    std::vector<int32_t> instrumentKeys;
    int32_t productInstrumentKey = 51;
    bool variationFilterOn = false;
    int32_t variationKey = 0;
    // Only the first row is wanted: no filter-list update.
    bool limitOne = false;
    // A condition on the preset's metadata rows (alias metadata), made in
    // code with its values bound; empty for none.
    SqlFragment metadataCondition;
    // The search text as a condition of its own rather than on the search
    // column, for statements that do not select that column.
    bool searchInWhere = false;
};

struct PresetListQuery
{
    // The result list statement.
    SqlFragment statement;
    // Its WHERE part (with the grouping), which the filter lists read their
    // available items under.
    SqlFragment where;
    // The (instrument, part-1, part-2) triples among the results.
    SqlFragment instruments;
    // The WITH clause in front of the statement and the joins after
    // "FROM Preset_Id pi", which statements under where need.
    SqlFragment prefix;
    std::string joins;
};

PresetListQuery BuildPresetListQuery(const PresetListQueryInput& input,
                                     const PresetFilterConditions& filters);

// The rows of the statement; none when it fails.
std::vector<PresetListEntry> RunPresetListQuery(PresetBrowserModel& model, const PresetListQuery& query);
std::set<std::tuple<int32_t, int32_t, int32_t>> RunResultInstrumentsQuery(PresetBrowserModel& model,
                                                                          const PresetListQuery& query);

// A new order of the rows; in favourites mode the favourites that lead the
// list and the rows after them are shuffled each on their own.
void ShufflePresetRows(std::vector<PresetListEntry>& rows, bool favouritesMode, std::mt19937& random);

} // namespace Brenvik::JuceBrenvikLib
