/*
 * Turns the browser's filters into SQL, runs it, and sorts or shuffles the rows that come back.
 * BuildPresetListQuery gathers the conditions and writes from them a complete statement, usually
 * the same selection without ORDER BY, and a statement for the instruments among the results.
 * RunPresetListQuery takes the unsorted selection when there is one and sorts in memory by values
 * read beside the rows; otherwise SQLite sorts. Placeholders are positional, so text and values
 * have to be put together in the same order. AddCharacteristicsCondition changes the filters, so
 * it has to run before the query is built.
 */
#include "jucebrenviklib/src/PresetDatabase/PresetListQuery.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The condition names no column of the preset, so all presets meet the same Booleans row. Being an
// outer join, it keeps them listed with a NULL value when that row is missing.
const char* const kListAllowedJoin = " LEFT OUTER JOIN Booleans is_allowed ON is_allowed.value = 1 ";
// These joins give one row per tag link, so they are added in tag mode alone, where the condition
// on tags.name narrows them to the selected tag.
const char* const kListTagJoins =
    " LEFT JOIN Preset_Tags_V2 pt ON pt.preset_key = pi.key_id LEFT JOIN Tags_V2 tags "
    "ON tags.key_id = pt.tag_key ";

// A preset saved without type or designer has key 0 there, which no row
// answers: those joins keep it listed.
std::string ListJoins(int32_t productInstrumentKey)
{
    // The inner joins drop a preset whose instrument, pack or main variation has no row. Featured
    // is matched on the product's instrument, so featured_idx is NULL for a preset featured only
    // for another one. The key is an integer written into the text: these joins bind no value and
    // shift no placeholder.
    return "LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = "
           "pi.subtype_v2 INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Packs p ON "
           "p.key_id = "
           "pi.pack INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN "
           "Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 "
           "ON "
           "v2.key_id = pi.instrument_variation_part2_key_id LEFT JOIN Artists a ON a.key_id = pi.artist "
           "LEFT "
           "JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT OUTER JOIN Featured f ON "
           "f.preset_key = "
           "pi.key_id AND f.instrument_key = " +
           std::to_string(productInstrumentKey);
}

// Has to be called in the order in which the fragments stand in the SQL text, since a value is
// matched to its placeholder by position alone.
void AppendValues(SqlValues& values, const SqlValues& more)
{
    values.insert(values.end(), more.begin(), more.end());
}

// Reads the first three columns and ignores a search column after them. Two rows that differ only
// in that column become one triple in the set.
int ResultInstrumentRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr && columnCount >= 3)
        static_cast<std::set<std::tuple<int32_t, int32_t, int32_t>>*>(context)->emplace(
            static_cast<int32_t>(LeadingNumber(values[0])), static_cast<int32_t>(LeadingNumber(values[1])),
            static_cast<int32_t>(LeadingNumber(values[2])));
    return 0;
}

// A Fisher-Yates shuffle: position i receives one of the elements not yet placed, itself included.
// With 4 rows the picks range over 0..3, 0..2 and 0..1, and the last row stays where it ends up.
void ShuffleRange(std::vector<PresetListEntry>::iterator begin, std::vector<PresetListEntry>::iterator end,
                  std::mt19937& random)
{
    const auto count = static_cast<size_t>(end - begin);
    // Written as i + 1 < count because count - 1 would wrap around for an empty range.
    for (size_t i = 0; i + 1 < count; ++i)
    {
        std::uniform_int_distribution<size_t> pick(0, count - 1 - i);
        const size_t j = pick(random);
        if (j != 0)
            std::swap(begin[static_cast<std::ptrdiff_t>(i)], begin[static_cast<std::ptrdiff_t>(i + j)]);
    }
}

// The terms of an ORDER BY clause with their directions.
std::vector<std::pair<std::string, bool>> SplitOrderBy(const std::string& clause)
{
    std::vector<std::pair<std::string, bool>> terms;
    const std::string lead = " ORDER BY ";
    // Without the leading " ORDER BY " there are no terms, and the caller then leaves the rows in
    // the order they were read.
    if (clause.rfind(lead, 0) != 0)
        return terms;
    const auto trim = [](const std::string& text)
    {
        const size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string()
                                          : text.substr(first, text.find_last_not_of(' ') - first + 1);
    };
    // Commas inside parentheses or quotes belong to a term, so a function call with several
    // arguments stays whole.
    int depth = 0;
    bool quoted = false;
    size_t start = lead.size();
    for (size_t i = start; i <= clause.size(); ++i)
    {
        // A comma is pretended after the last character, so the final term is closed by the same
        // branch as the others.
        const char c = i < clause.size() ? clause[i] : ',';
        // A doubled quote inside a literal flips the flag twice and so leaves it as it was.
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')')
            --depth;
        else if (!quoted && depth == 0 && c == ',')
        {
            std::string term = trim(clause.substr(start, i - start));
            bool descending = false;
            for (const auto& [suffix, down] : {std::pair{" DESC", true}, std::pair{" ASC", false}})
            {
                // The blank in front of the suffix keeps a name that merely ends in these letters
                // whole. " ORDER BY favorite DESC, lower(pi.name) ASC" gives (favorite, true) and
                // (lower(pi.name), false); a term without a suffix counts as ascending.
                const std::string ending(suffix);
                if (term.size() > ending.size() &&
                    term.compare(term.size() - ending.size(), ending.size(), ending) == 0)
                {
                    term.resize(term.size() - ending.size());
                    descending = down;
                    break;
                }
            }
            terms.emplace_back(trim(term), descending);
            start = i + 1;
        }
    }
    return terms;
}

// The list's columns (the key, the 25 list columns, the artist) and the
// search column after them; ORDER BY terms naming one of them read it.
constexpr int32_t kListColumns = 27;
// The result is a zero-based result column and has to follow the column order of the list's
// SELECT: a column inserted before one of these would make the sort read the wrong value. -1 means
// that the term must be selected as a column of its own.
int32_t ListColumnOf(const std::string& term)
{
    if (term == "is_allowed.value")
        return 16;
    if (term == "favorite")
        return 12;
    if (term == "f.featured_idx")
        return 15;
    // Only 1, 2 or NULL: as text they order as the numbers do.
    if (term == "cast(search_found as text)")
        return kListColumns;
    return -1;
}

// A sort value compared as SQLite compares: NULL, then numbers, then text
// byte by byte, then blobs.
struct SortValue
{
    // 0 is NULL, 1 a number, 2 text and 3 a blob; the rank is compared before the content.
    int rank = 0;
    int64_t integer = 0;
    double real = 0;
    bool isReal = false;
    std::string text;
};

// The case numbers are SQLite's own type codes: 1 integer, 2 float, 3 text, 4 blob. NULL falls to
// the default and keeps rank 0.
SortValue ReadSortValue(const StatementRow& row, int column)
{
    SortValue value;
    switch (row.Type(column))
    {
    case 1:
        value.rank = 1;
        value.integer = row.Number(column);
        break;
    case 2:
        value.rank = 1;
        value.isReal = true;
        value.real = std::strtod(row.Text(column), nullptr);
        break;
    case 3:
    case 4:
        value.rank = row.Type(column) == 3 ? 2 : 3;
        value.text = row.String(column);
        break;
    default:
        break;
    }
    return value;
}

// Negative, zero or positive, as for strcmp. Two NULLs are equal.
int CompareSortValues(const SortValue& a, const SortValue& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.rank == 1)
    {
        // Two integers are compared as integers, because a double cannot tell large neighbours
        // apart above 2 to the power of 53. A double is used as soon as one side is real.
        if (!a.isReal && !b.isReal)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        const double x = a.isReal ? a.real : static_cast<double>(a.integer);
        const double y = b.isReal ? b.real : static_cast<double>(b.integer);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.rank >= 2 ? a.text.compare(b.text) : 0;
}

// values is one flat array holding sortTerms.size() entries per row, in the order of rows.
struct SortedRead
{
    std::vector<PresetListEntry>* rows;
    std::vector<SortValue>* values;
    const PresetListQuery* query;
};

void ReadSortedRow(void* context, const StatementRow& row)
{
    auto& read = *static_cast<SortedRead*>(context);
    // A row that gives no entry must add no sort values either, or the values of all later rows
    // would belong to the wrong entry.
    if (!ReadPresetListEntry(row, read.query->listColumns, *read.rows))
        return;
    for (const auto& term : read.query->sortTerms)
        read.values->push_back(ReadSortValue(row, term.first));
}

// SQLite sorts stably in the order its plan meets the rows, which the
// statement without ORDER BY meets them in too.
std::vector<PresetListEntry> RunUnsortedQuery(Database& database, const PresetListQuery& query)
{
    std::vector<PresetListEntry> rows;
    rows.reserve(10000);
    std::vector<SortValue> values;
    SortedRead read{&rows, &values, &query};
    // A failed read gives an empty list, not the rows read before the failure.
    if (database.executeRows(query.unsorted.text, query.unsorted.values, ReadSortedRow, &read) != 0)
        return {};
    const size_t terms = query.sortTerms.size();
    // Indices are sorted instead of the entries: the values stay where the indices point, and a
    // wide entry is moved just once, at the end.
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b)
                     {
                         for (size_t t = 0; t < terms; ++t)
                         {
                             // With 2 terms, row 3 has its values at 6 and 7. The first term that
                             // differs decides.
                             const int c = CompareSortValues(values[a * terms + t], values[b * terms + t]);
                             // Descending turns the whole comparison round, so NULLs come last
                             // there, as they do in SQLite.
                             if (c != 0)
                                 return query.sortTerms[t].second ? c > 0 : c < 0;
                         }
                         // Equal rows must answer false in both directions; stable_sort then keeps
                         // them in the order read.
                         return false;
                     });
    std::vector<PresetListEntry> sorted;
    sorted.reserve(rows.size());
    for (const size_t index : order)
        sorted.push_back(std::move(rows[index]));
    return sorted;
}

} // namespace

// No names leave the filters as they are. With two names the subquery counts the distinct matches
// of a preset and keeps it at 2; a preset carrying one of them counts 1 and is left out.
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
    // The names fill the placeholders of the IN list and the count fills the last one, so it has
    // to be added after them.
    filters.characteristics.values.assign(names.begin(), names.end());
    filters.characteristics.values.emplace_back(static_cast<int64_t>(names.size()));
    // The subquery already does the counting. A count above 0 would make BuildPresetListQuery add
    // a GROUP BY on c0, which is not visible outside the subquery.
    filters.characteristicCount = 0;
}

PresetListQuery BuildPresetListQuery(const PresetListQueryInput& input, const PresetFilterConditions& filters)
{
    const PresetListOptions& options = input.options;
    const bool searching = !input.searchText.empty();
    const InstrumentCondition instruments = BuildInstrumentCondition(input.instrumentKeys);

    std::string extraJoins = filters.joins + kListAllowedJoin;
    if (options.listMode == kListTag)
        extraJoins += kListTagJoins;

    // The browser's own conditions.
    SqlConditions base;
    // base holds what the list and the instruments statement have in common; hidden presets are
    // left out in all modes.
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
        // The search text is bound a second time here, since the search column in the head has
        // placeholders of its own.
        const SqlFragment column = BuildSearchFoundColumn(input.searchText);
        where.Add("(LOWER(pi.name) LIKE ? OR LOWER(pi.comment) LIKE ?)", column.values);
    }
    else if (searching)
        where.Add(" search_found ");
    // A preset is listed only when it carries every selected characteristic:
    // counted one by one, not by the rows the other joins multiply.
    if (!input.limitOne && filters.characteristicCount > 0 && !filters.characteristics.text.empty())
        where.text += " GROUP BY pi.key_id HAVING COUNT(DISTINCT c0.name) = " +
                      std::to_string(filters.characteristicCount) + " ";

    const std::string orderBy = BuildOrderByClause(
        options.favoritesFirst, options.featuredOrder, options.sortColumn, options.sortDescending,
        options.secondarySortColumn, options.secondaryDescending, searching);
    // Every list join meets at most one row, and the tag join one per
    // preset for the one tag: only a filter's own joins can repeat a row.
    // Leaving DISTINCT out spares comparing every wide row.
    const SqlFragment head = BuildSearchQueryHead(input.searchText, !filters.joins.empty());
    const std::string joins = ListJoins(input.productInstrumentKey);

    PresetListQuery query;
    // Prefix, head and where bind values, in that order. Nothing is bound for the joins, the ORDER
    // BY and the LIMIT.
    query.statement.text = instruments.prefix.text + head.text + joins + extraJoins + where.text + orderBy +
                           (input.limitOne ? " LIMIT 1 " : "");
    query.statement.values = instruments.prefix.values;
    AppendValues(query.statement.values, head.values);
    AppendValues(query.statement.values, where.values);
    query.where = {where.text, where.values};
    query.prefix = instruments.prefix;
    query.joins = joins + extraJoins;

    // A grouped statement picks its own row of each group: it keeps its
    // ORDER BY, as does the one-row statement.
    if (!input.limitOne && where.text.find(" GROUP BY ") == std::string::npos)
    {
        // 27 columns, or 28 with the search column; the extra sort columns start right after them.
        query.listColumns = kListColumns + (searching ? 1 : 0);
        std::string extraColumns;
        int32_t next = query.listColumns;
        for (const auto& [term, descending] : SplitOrderBy(orderBy))
        {
            int32_t column = ListColumnOf(term);
            // Column 27 is the search column only while searching. Otherwise it would be the first
            // extra column, so the term gets one of its own.
            if (column >= query.listColumns)
                column = -1;
            if (column < 0)
            {
                extraColumns += ", " + term;
                // Without a search, the terms favorite and lower(pi.name) read columns 12 and 27,
                // the second being added to the SELECT. While searching, the added one is column
                // 28.
                column = next++;
            }
            query.sortTerms.emplace_back(column, descending);
        }
        const SqlFragment searchColumn = BuildSearchFoundColumn(input.searchText);
        query.unsorted.text = instruments.prefix.text + PresetQueryHead(!filters.joins.empty()) +
                              searchColumn.text + extraColumns + kPresetQueryFrom + query.joins + where.text;
        query.unsorted.values = instruments.prefix.values;
        AppendValues(query.unsorted.values, searchColumn.values);
        AppendValues(query.unsorted.values, where.values);
    }

    // The instruments among the results, whatever instrument, artist and
    // designer are selected.
    SqlConditions present = base;
    // The conditions on instruments, artists and designers are left out. The instrument prefix
    // still stands in front of the statement, so its values must still be bound first.
    present.Add(filters.banks);
    present.Add(filters.types);
    present.Add(filters.characteristics);
    present.Add(filters.variations);
    if (searching)
        present.Add(" search_found ");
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

// Gives an empty list without a database or when the statement fails. The logged text is the
// statement with ORDER BY, even when the unsorted one is run.
std::vector<PresetListEntry> RunPresetListQuery(PresetBrowserModel& model, const PresetListQuery& query)
{
    std::vector<PresetListEntry> rows;
    rows.reserve(10000);
    BRENVIK_LOG("database", kLogDebug, "[Filter Query] ", query.statement.text);
    if (Database* database = model.GetDatabase())
    {
        if (!query.unsorted.text.empty())
            return RunUnsortedQuery(*database, query);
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

// In favourites mode the rows must arrive with the favourites in front: F F N N N splits after the
// second, and the two parts are shuffled separately, so favourites stay on top. Otherwise the
// first part is empty and the second is the whole list.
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
