#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"

// The pieces that the preset queries share: literals, lists, WHERE joining,
// sort and search clauses, and the readers of their rows. Values reach the
// database as bound parameters; the quote doubling serves text that must be
// shown or compared as SQL would write it.
namespace Brenvik::JuceBrenvikLib
{

// A piece of SQL with the values of its "?" in order.
struct SqlFragment
{
    std::string text;
    SqlValues values;
};

// One row of the filtered preset list.
struct PresetListEntry
{
    PresetDataId id;
    int64_t key = 0;
    std::string filePath;
    bool featured = false;
    bool presetPlayerFactory = false;
};

// The sortable columns of the result list.
enum class PresetSortKind : int32_t
{
    kNone = 0,
    kName = 1,
    kType = 2,
    kSoundDesigner = 3,
    kInstrument = 4,
    kBank = 5,
    kFeatured = 6,
};

// Every single quote doubled, nothing else changed.
std::string EscapeSqlQuotes(const std::string& text);

// The transformed texts with the separator between them.
template <typename Range, typename Transform>
std::string JoinStrings(const std::string& separator, const Range& texts, Transform transform)
{
    std::string joined;
    bool first = true;
    for (const auto& text : texts)
    {
        if (!first)
            joined += separator;
        joined += transform(text);
        first = false;
    }
    return joined;
}

// " WHERE " before the first condition of stream, " AND " before the others.
void AppendSqlCondition(std::ostream& stream, const std::string& condition);

// "?, ?, ?" for count values (an IN list of bound values).
std::string SqlPlaceholders(size_t count);

std::string BuildSortColumn(int32_t kind, bool descending);
// The terms of an ORDER BY clause as BuildOrderByClause writes them (an
// expression each, with its direction); none for an empty clause.
struct SqlSortTerm
{
    std::string expression;
    bool descending = false;
};
std::vector<SqlSortTerm> SplitOrderByClause(const std::string& clause);
std::string BuildOrderByClause(bool favouritesFirst, bool featuredMode, int32_t primaryKind,
                               bool primaryDescending, int32_t secondaryKind, bool secondaryDescending,
                               bool searchActive);
// The relevance column of a search: 1 for a name match, 2 for a comment
// match; empty for an empty text. "%" and "_" keep their LIKE meaning.
SqlFragment BuildSearchFoundColumn(const std::string& searchText);
// "SELECT DISTINCT(pi.key_id)," the preset list columns, the search column
// and " FROM Preset_Id pi "; without distinct "SELECT pi.key_id," instead,
// for joins that cannot repeat a row.
SqlFragment BuildSearchQueryHead(const std::string& searchText, bool distinct = true);

extern const char* const kPresetQueryColumns;
extern const char* const kPresetQueryFrom;
std::string PresetQueryHead(bool distinct = true);

// Rows of the preset identity query into a std::vector<PresetDataId>.
int PresetDataIdRowCallback(void* context, int columnCount, char** values, char** names);
void FillPresetDataIdFromRow(PresetDataId& id, int columnCount, char** values);
// Rows of the filtered list (26 to 29 columns) into a
// std::vector<PresetListEntry>; rows of other widths are skipped.
int PresetListRowCallback(void* context, int columnCount, char** values, char** names);
// The same rows read by column index, for Database::executeRows.
void ReadPresetListRow(void* context, const StatementRow& row);

// The leading decimal digits with an optional sign, 0 when there are none.
int64_t LeadingNumber(const char* text);

} // namespace Brenvik::JuceBrenvikLib
