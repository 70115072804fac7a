/*
 * Builds the text of the preset list query and turns its rows back into preset records. The order
 * in kPresetQueryColumns ties the two halves together: PresetQueryHead puts the key in front at
 * index 0, so the first listed column has index 1, and PresetListRowCallback and ReadPresetListRow
 * read by these numbers. FillPresetDataIdFromRow serves another, shorter column layout. The ORDER
 * BY clause and the search column refer to table aliases such as pi, t and is_allowed, which the
 * joins added after kPresetQueryFrom have to provide. Search text travels as bound values next to
 * the SQL, in placeholder order.
 */
#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The spaces on both sides let the word be joined directly to an expression and be followed
// directly by more text.
const char* const kAscending = " ASC ";
const char* const kDescending = " DESC ";

// Turns a NULL column into an empty string, since a std::string cannot be built from a null
// pointer.
std::string Column(char** values, int column)
{
    return values[column] != nullptr ? values[column] : "";
}

// True only for the exact text "1"; NULL, "0" and "2" all count as false.
bool IsOne(char** values, int column)
{
    return values[column] != nullptr && std::string(values[column]) == "1";
}

} // namespace

// Counted from 1, the name is column 1, the file path 5, the instrument key 11, the featured index
// 15 and the artist 26. A column added or moved in the middle shifts every later index in both
// list readers, so all three must change together.
const char* const kPresetQueryColumns =
    " pi.name AS pName, t.name AS typeName, p.name AS pkName, pi.key_id AS pKey, pi.file_path AS pPath, "
    "sd.name "
    "AS sdName, p.name AS packName, st.name AS subtypeName, i.name AS iName, pi.key_id AS pID, "
    "pi.instrument_key, "
    "pi.favorite, p.factory, pi.mode, f.featured_idx, is_allowed.value, v.variation_idx, "
    "pi.instrument_key_part1, "
    "pi.instrument_key_part2, v1.variation_idx, v2.variation_idx, pi.instrument_version, "
    "pi.instrument_version_part1, pi.instrument_version_part2, pi.halvec_factory, a.name AS artistName";
const char* const kPresetQueryFrom = " FROM Preset_Id pi ";

// DISTINCT applies to the whole row and not just to the key in parentheses: two rows of one preset
// collapse only if all their columns are equal.
std::string PresetQueryHead(bool distinct)
{
    return std::string(distinct ? "SELECT DISTINCT(pi.key_id)," : "SELECT pi.key_id,") + kPresetQueryColumns;
}

// Reads the digits at the start and stops at the first other character: "12abc" gives 12. NULL and
// text without a leading number both give 0, so callers cannot tell them from a stored 0.
int64_t LeadingNumber(const char* text)
{
    return text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
}

// Doubles each single quote for use inside a quoted SQL literal: O'Neil becomes O''Neil. The
// enclosing quotes are left to the caller.
std::string EscapeSqlQuotes(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

// Chooses the keyword by the write position, so the stream must hold nothing but conditions: the
// first one gets WHERE, later ones AND. Text written before the first condition would turn its
// WHERE into AND. An empty condition writes nothing and leaves WHERE for the next.
void AppendSqlCondition(std::ostream& stream, const std::string& condition)
{
    if (condition.empty())
        return;
    stream << (stream.good() && stream.tellp() == 0 ? " WHERE " : " AND ") << condition;
}

// A count of 3 gives "?, ?, ?" and 0 gives an empty string. The caller adds the parentheses and
// binds the same number of values.
std::string SqlPlaceholders(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

// Gives the sort expression of a kind with its direction. Names are compared in lower case, and an
// unknown kind gives an empty string, which BuildOrderByClause takes as "no sorting".
std::string BuildSortColumn(int32_t kind, bool descending)
{
    const std::string direction = descending ? kDescending : kAscending;
    switch (static_cast<PresetSortKind>(kind))
    {
    case PresetSortKind::kName:
        return "LOWER(pi.name)" + direction;
    case PresetSortKind::kType:
        return "LOWER(t.name)" + direction + ", LOWER(st.name)" + direction;
    case PresetSortKind::kSoundDesigner:
        return "LOWER(sd.name)" + direction;
    // Sorts by the name of the first part if there is one, else by that of the second part, else
    // by the instrument's own name.
    case PresetSortKind::kInstrument:
        return "(CASE WHEN pi.instrument_key_part1 != 0 THEN LOWER(v1.name) ELSE (CASE WHEN "
               "pi.instrument_key_part2 != 0 THEN LOWER(v2.name) ELSE LOWER(i.name) END) END)" +
               direction;
    case PresetSortKind::kBank:
        return "(CASE WHEN pi.halvec_factory > 0 THEN LOWER('Halvec Factory') ELSE LOWER(p.name) END)" +
               direction;
    // The featured index always runs downwards, as the first item of the featured file has the
    // highest one; the chosen direction affects only the name that breaks ties.
    case PresetSortKind::kFeatured:
        return "f.featured_idx DESC, LOWER(pi.name)" + direction;
    default:
        return {};
    }
}

// Splits a clause into expressions with their direction, the reverse of what BuildOrderByClause
// joins. Only commas outside parentheses and quotes separate terms: "ORDER BY f(a, b) DESC, c"
// gives "f(a, b)", descending, and "c".
std::vector<SqlSortTerm> SplitOrderByClause(const std::string& clause)
{
    const auto trimmed = [](const std::string& text)
    {
        const size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string()
                                          : text.substr(first, text.find_last_not_of(' ') - first + 1);
    };
    const std::string kOrderBy = "ORDER BY ";
    // Trimmed first because the built clauses begin with a space, which would hide the "ORDER BY "
    // prefix from the comparison.
    std::string body = trimmed(clause);
    if (body.compare(0, kOrderBy.size(), kOrderBy) == 0)
        body.erase(0, kOrderBy.size());
    std::vector<std::string> pieces(1);
    int32_t depth = 0;
    bool quoted = false;
    for (const char c : body)
    {
        // Flips at each quote. A doubled quote inside a literal flips twice and so leaves the
        // state as it was.
        quoted = quoted != (c == '\'');
        // Parentheses inside a literal do not count, otherwise text such as '(' would keep the
        // depth above 0 and swallow the commas that follow.
        depth += quoted ? 0 : static_cast<int32_t>(c == '(') - static_cast<int32_t>(c == ')');
        if (c == ',' && depth == 0 && !quoted)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    std::vector<SqlSortTerm> terms;
    for (const std::string& piece : pieces)
    {
        std::string expression = trimmed(piece);
        if (expression.empty())
            continue;
        SqlSortTerm term;
        for (const auto& [word, descending] : {std::pair{" DESC", true}, std::pair{" ASC", false}})
        {
            const size_t size = std::char_traits<char>::length(word);
            // The size check keeps at least one character of the expression. The match is
            // case-sensitive, and without a direction word the term keeps its default.
            if (expression.size() > size && expression.compare(expression.size() - size, size, word) == 0)
            {
                expression = trimmed(expression.substr(0, expression.size() - size));
                term.descending = descending;
                break;
            }
        }
        term.expression = std::move(expression);
        terms.push_back(std::move(term));
    }
    return terms;
}

// Puts the sort keys in order of weight: allowed presets, search hits, favourites, then the
// primary and secondary kind. An unknown primary kind gives no clause at all, and an unknown
// secondary kind gives the primary alone, without the keys in front.
std::string BuildOrderByClause(bool favouritesFirst, bool featuredMode, int32_t primaryKind,
                               bool primaryDescending, int32_t secondaryKind, bool secondaryDescending,
                               bool searchActive)
{
    // In featured mode sorting by name turns into sorting by featured index; the other kinds stay
    // as chosen.
    const auto sortKind = [featuredMode](int32_t kind)
    {
        return featuredMode && kind == static_cast<int32_t>(PresetSortKind::kName)
                   ? static_cast<int32_t>(PresetSortKind::kFeatured)
                   : kind;
    };
    const std::string primary = BuildSortColumn(sortKind(primaryKind), primaryDescending);
    if (primary.empty())
        return {};
    const std::string secondary = BuildSortColumn(sortKind(secondaryKind), secondaryDescending);
    if (secondary.empty())
        return " ORDER BY " + primary;
    std::string clause = " ORDER BY is_allowed.value DESC, ";
    // Hits in the name (1) come before hits in the comment (2). The column exists only if
    // BuildSearchFoundColumn got a non-empty text, so searchActive may be true only for such a
    // query.
    if (searchActive)
        clause += " cast(search_found as text) ASC, ";
    if (favouritesFirst)
        clause += " favorite DESC, ";
    return clause + primary + ", " + secondary;
}

// Adds a column that tells where the text was found. The pattern is lower-cased to match LOWER()
// in the SQL, so "Bass" becomes "%bass%", and it is bound twice, once for each placeholder. Empty
// text adds neither column nor values.
SqlFragment BuildSearchFoundColumn(const std::string& searchText)
{
    if (searchText.empty())
        return {};
    std::string pattern = "%" + searchText + "%";
    for (char& c : pattern)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {", CASE WHEN LOWER(pi.name) LIKE ? THEN 1 WHEN LOWER(pi.comment) LIKE ? THEN 2 END search_found ",
            {pattern, pattern}};
}

// The search column goes behind the fixed ones, so their indexes stay the same. Its placeholders
// stand before any WHERE clause, so its values have to be bound ahead of those of later
// conditions.
SqlFragment BuildSearchQueryHead(const std::string& searchText, bool distinct)
{
    SqlFragment search = BuildSearchFoundColumn(searchText);
    search.text = PresetQueryHead(distinct) + search.text + kPresetQueryFrom;
    return search;
}

// Reads a layout of its own, not kPresetQueryColumns: here the type is column 5 and the pack 6.
// The highest index read is 17, hence the minimum of 18 columns; a shorter row leaves id
// untouched.
void FillPresetDataIdFromRow(PresetDataId& id, int columnCount, char** values)
{
    if (columnCount < 18)
        return;
    id.name = Column(values, 1);
    id.instrumentId = static_cast<int32_t>(LeadingNumber(values[2]));
    id.instrumentVersion = Column(values, 3);
    id.soundDesigner = Column(values, 4);
    id.type = Column(values, 5);
    id.pack = Column(values, 6);
    id.isFavorite = IsOne(values, 7);
    id.isFactory = IsOne(values, 8);
    id.comment = Column(values, 9);
    id.mode = static_cast<int32_t>(LeadingNumber(values[10]));
    id.timeLastSave = static_cast<uint64_t>(LeadingNumber(values[11]));
    id.variationIndex = static_cast<int32_t>(LeadingNumber(values[12]));
    id.subtype = Column(values, 14);
    id.artist = Column(values, 15);
    id.instrumentPart1 = static_cast<int32_t>(LeadingNumber(values[16]));
    id.instrumentPart2 = static_cast<int32_t>(LeadingNumber(values[17]));
}

// The context is the vector that receives the presets. A row with too few columns still appends an
// entry, one with default values.
int PresetDataIdRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context != nullptr)
        FillPresetDataIdFromRow(static_cast<std::vector<PresetDataId>*>(context)->emplace_back(), columnCount,
                                values);
    return 0;
}

// Appends one list entry for a row of the preset list query. The check on the column count comes
// before emplace_back, so a row of another shape adds nothing.
int PresetListRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context == nullptr || columnCount < 26 || columnCount > 29)
        return 0;
    PresetListEntry& entry = static_cast<std::vector<PresetListEntry>*>(context)->emplace_back();
    PresetDataId& id = entry.id;
    id.name = Column(values, 1);
    id.type = Column(values, 2);
    id.pack = Column(values, 3);
    entry.key = static_cast<int32_t>(LeadingNumber(values[4]));
    entry.filePath = Column(values, 5);
    id.soundDesigner = Column(values, 6);
    id.subtype = Column(values, 8);
    id.instrumentId = static_cast<int32_t>(LeadingNumber(values[11]));
    id.isFavorite = IsOne(values, 12);
    id.isFactory = IsOne(values, 13);
    id.mode = static_cast<int32_t>(LeadingNumber(values[14]));
    // Only whether an index exists matters here: NULL means that the preset is not featured, and
    // the number itself serves the sorting alone.
    entry.featured = values[15] != nullptr;
    id.variationIndex = static_cast<int32_t>(LeadingNumber(values[17]));
    id.instrumentPart1 = static_cast<int32_t>(LeadingNumber(values[18]));
    id.instrumentPart2 = static_cast<int32_t>(LeadingNumber(values[19]));
    id.variationIndexPart1 = static_cast<int32_t>(LeadingNumber(values[20]));
    id.variationIndexPart2 = static_cast<int32_t>(LeadingNumber(values[21]));
    id.instrumentVersion = Column(values, 22);
    id.instrumentVersionPart1 = Column(values, 23);
    id.instrumentVersionPart2 = Column(values, 24);
    entry.presetPlayerFactory = IsOne(values, 25);
    // The artist is the 27th column. A row of 26 columns ends with index 25, so reading index 26
    // there would go past the array.
    id.artist = columnCount > 26 ? Column(values, 26) : std::string();
    return 0;
}

// Does the same as PresetListRowCallback for a prepared statement, reading typed values from the
// row instead of text. The column limits and indexes of the two must stay equal, or the same query
// would fill entries differently depending on how it is run.
void ReadPresetListRow(void* context, const StatementRow& row)
{
    const int columnCount = row.Count();
    if (context == nullptr || columnCount < 26 || columnCount > 29)
        return;
    PresetListEntry& entry = static_cast<std::vector<PresetListEntry>*>(context)->emplace_back();
    PresetDataId& id = entry.id;
    id.name = row.String(1);
    id.type = row.String(2);
    id.pack = row.String(3);
    entry.key = static_cast<int32_t>(row.Number(4));
    entry.filePath = row.String(5);
    id.soundDesigner = row.String(6);
    id.subtype = row.String(8);
    id.instrumentId = static_cast<int32_t>(row.Number(11));
    id.isFavorite = row.IsOne(12);
    id.isFactory = row.IsOne(13);
    id.mode = static_cast<int32_t>(row.Number(14));
    entry.featured = !row.IsNull(15);
    id.variationIndex = static_cast<int32_t>(row.Number(17));
    id.instrumentPart1 = static_cast<int32_t>(row.Number(18));
    id.instrumentPart2 = static_cast<int32_t>(row.Number(19));
    id.variationIndexPart1 = static_cast<int32_t>(row.Number(20));
    id.variationIndexPart2 = static_cast<int32_t>(row.Number(21));
    id.instrumentVersion = row.String(22);
    id.instrumentVersionPart1 = row.String(23);
    id.instrumentVersionPart2 = row.String(24);
    entry.presetPlayerFactory = row.IsOne(25);
    id.artist = columnCount > 26 ? row.String(26) : std::string();
}

} // namespace Brenvik::JuceBrenvikLib
