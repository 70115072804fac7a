#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"

#include <algorithm>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

// A preset saved without type or designer has key 0 there, which no row
// answers: those joins keep it listed. A featured file may name a preset
// twice: it is listed once, at its first place.
std::string PresetListJoins(int32_t productInstrumentKey)
{
    return "LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = "
           "pi.subtype_v2 INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Packs p ON "
           "p.key_id = "
           "pi.pack INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN "
           "Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 "
           "ON "
           "v2.key_id = pi.instrument_variation_part2_key_id LEFT JOIN Artists a ON a.key_id = pi.artist "
           "LEFT "
           "JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT OUTER JOIN (SELECT preset_key, "
           "MAX(featured_idx) AS featured_idx FROM Featured WHERE instrument_key = " +
           std::to_string(productInstrumentKey) + " GROUP BY preset_key) f ON f.preset_key = pi.key_id";
}

namespace
{

const char* const kListAllowedJoin = " LEFT OUTER JOIN Booleans is_allowed ON is_allowed.value = 1 ";
const char* const kListMetadataJoin =
    " LEFT OUTER JOIN Preset_Metadata metadata ON metadata.preset_key = pi.key_id ";
const char* const kListTagJoins =
    " LEFT JOIN Preset_Tags_V2 pt ON pt.preset_key = pi.key_id LEFT JOIN Tags_V2 tags "
    "ON tags.key_id = pt.tag_key ";

void AppendValues(SqlValues& values, const SqlValues& more)
{
    values.insert(values.end(), more.begin(), more.end());
}

int ResultInstrumentRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount >= 3)
        static_cast<std::set<std::tuple<int32_t, int32_t, int32_t>>*>(context)->emplace(
            static_cast<int32_t>(LeadingNumber(values[0])), static_cast<int32_t>(LeadingNumber(values[1])),
            static_cast<int32_t>(LeadingNumber(values[2])));
    return 0;
}

void ShuffleRange(std::vector<PresetListEntry>::iterator begin, std::vector<PresetListEntry>::iterator end,
                  std::mt19937& random)
{
    const auto count = static_cast<size_t>(end - begin);
    for (size_t i = 0; i + 1 < count; ++i)
    {
        std::uniform_int_distribution<size_t> pick(0, count - 1 - i);
        const size_t j = pick(random);
        if (j != 0)
            std::swap(begin[static_cast<std::ptrdiff_t>(i)], begin[static_cast<std::ptrdiff_t>(i + j)]);
    }
}

} // namespace

void AddCharacteristicsCondition(PresetFilterConditions& filters, const std::set<std::string>& names)
{
    if (names.empty())
        return;
    // Decided per preset in a subquery, so that the wide result rows are
    // neither multiplied by the links nor grouped.
    filters.characteristics.text =
        "pi.key_id IN (SELECT pc0.preset_key FROM Preset_Characteristics pc0 JOIN "
        "Characteristics c0 ON pc0.characteristic_key = c0.key_id WHERE c0.name IN (" +
        SqlPlaceholders(names.size()) + ") GROUP BY pc0.preset_key HAVING COUNT(DISTINCT c0.name) = ?)";
    filters.characteristics.values.assign(names.begin(), names.end());
    filters.characteristics.values.emplace_back(static_cast<int64_t>(names.size()));
    filters.characteristicCount = 0;
}

PresetListQuery BuildPresetListQuery(const PresetListQueryInput& input, const PresetFilterConditions& filters)
{
    const PresetListOptions& options = input.options;
    const bool searching = !input.searchText.empty();
    const InstrumentCondition instruments =
        BuildInstrumentCondition(input.instrumentKeys, /*honourPairing=*/true);

    const bool byMetadata = !input.metadataCondition.text.empty();
    std::string extraJoins = filters.joins + kListAllowedJoin;
    if (byMetadata)
        extraJoins += kListMetadataJoin;
    if (options.listMode == kListTag)
        extraJoins += kListTagJoins;

    // The browser's own conditions.
    SqlConditions base;
    base.Add("(pi.hide_in_browser = 0)");
    if (options.listMode == kListUserPresets)
        base.Add(" (p.factory = 0) ");
    else if (options.listMode == kListTag)
        base.Add(" (tags.name = ?) ", {input.selectedTag});
    else if (options.listMode == kListFavourites)
        base.Add(" (pi.favorite = 1) ");
    if (input.variationFilterOn)
        base.Add("pi.instrument_variation_key_id = ?", {int64_t{input.variationKey}});

    // Then every filter list's.
    SqlConditions where = base;
    where.Add(filters.banks);
    where.Add(filters.types);
    where.Add(filters.characteristics);
    where.Add(instruments.condition);
    where.Add(filters.variations);
    where.Add(filters.artists);
    where.Add(filters.designers);
    if (searching && input.searchInWhere)
    {
        const SqlFragment column = BuildSearchFoundColumn(input.searchText);
        where.Add("(LOWER(pi.name) LIKE ? OR LOWER(pi.comment) LIKE ?)", column.values);
    }
    else if (searching)
        where.Add(" search_found ");
    where.Add(input.metadataCondition);
    // A preset is listed only when it carries every selected characteristic:
    // counted one by one, not by the rows the other joins multiply. The
    // first match alone must carry them too.
    if (filters.characteristicCount > 0 && !filters.characteristics.text.empty())
        where.text += " GROUP BY pi.key_id HAVING COUNT(DISTINCT c0.name) = " +
                      std::to_string(filters.characteristicCount) + " ";

    const std::string orderBy = BuildOrderByClause(
        options.favoritesFirst, options.featuredOrder, options.sortColumn, options.sortDescending,
        options.secondarySortColumn, options.secondaryDescending, searching);
    // Every list join meets at most one row, and the tag join one per
    // preset for the one tag: only a filter's own joins can repeat a row.
    // Leaving DISTINCT out spares comparing every wide row.
    // The metadata join meets a preset once per metadata row.
    const SqlFragment head = BuildSearchQueryHead(input.searchText, !filters.joins.empty() || byMetadata);
    const std::string joins = PresetListJoins(input.productInstrumentKey);

    PresetListQuery query;
    query.statement.text = instruments.prefix.text + head.text + joins + extraJoins + where.text + orderBy +
                           (input.limitOne ? " LIMIT 1 " : "");
    query.statement.values = instruments.prefix.values;
    AppendValues(query.statement.values, head.values);
    AppendValues(query.statement.values, where.values);
    query.where = {where.text, where.values};
    query.prefix = instruments.prefix;
    query.joins = joins + extraJoins;

    // The instruments among the results, whatever instrument, artist and
    // designer are selected.
    SqlConditions present = base;
    present.Add(filters.banks);
    present.Add(filters.types);
    present.Add(filters.characteristics);
    present.Add(filters.variations);
    if (searching)
        present.Add(" search_found ");
    present.Add(input.metadataCondition);
    const SqlFragment searchColumn = BuildSearchFoundColumn(input.searchText);
    query.instruments.text =
        instruments.prefix.text +
        "SELECT DISTINCT v.instrument_id, pi.instrument_key_part1, pi.instrument_key_part2" +
        searchColumn.text + kPresetQueryFrom + joins + extraJoins + present.text;
    query.instruments.values = instruments.prefix.values;
    AppendValues(query.instruments.values, searchColumn.values);
    AppendValues(query.instruments.values, present.values);
    return query;
}

std::vector<PresetListEntry> RunPresetListQuery(PresetBrowserModel& model, const PresetListQuery& query)
{
    // Grown as read: the browser keeps the list, so room reserved for a large
    // library would stay with every instance.
    std::vector<PresetListEntry> rows;
    BRENVIK_LOG("database", kLogDebug, "[Filter Query] ", query.statement.text);
    if (Database* database = model.GetDatabase())
    {
        if (database->executeRows(query.statement.text, query.statement.values, ReadPresetListRow, &rows) !=
            0)
            rows.clear();
    }
    return rows;
}

std::set<std::tuple<int32_t, int32_t, int32_t>> RunResultInstrumentsQuery(PresetBrowserModel& model,
                                                                          const PresetListQuery& query)
{
    std::set<std::tuple<int32_t, int32_t, int32_t>> triples;
    if (Database* database = model.GetDatabase())
        database->execute(query.instruments.text, query.instruments.values, ResultInstrumentRowCallback,
                          &triples);
    return triples;
}

void ShufflePresetRows(std::vector<PresetListEntry>& rows, bool favouritesMode, std::mt19937& random)
{
    auto split = rows.begin();
    if (favouritesMode)
        split = std::find_if(rows.begin(), rows.end(),
                             [](const PresetListEntry& row) { return !row.id.isFavorite; });
    ShuffleRange(rows.begin(), split, random);
    ShuffleRange(split, rows.end(), random);
}

} // namespace Brenvik::JuceBrenvikLib
