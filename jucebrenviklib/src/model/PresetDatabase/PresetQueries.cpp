/*
 * Builds the SQL for listing presets, banks, types and product ids, runs it on the browser model's
 * database and collects the rows through callbacks. The condition helpers add text and bound
 * values to an SqlConditions side by side. A query method then puts joins, conditions, grouping
 * and order together, with values in the order of their placeholders: a WITH prefix first, then
 * the conditions, then HAVING. The queries for presets, for their files and for the remote listing
 * share BuildPresetsByTypesAndPacksQuery and differ in the ListingParts they hand it. The browser
 * state is held by reference and read anew on each call, so a change to it shows in the next
 * query.
 */
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kQueriesLogCategory = "database";
// Where BuildInstrumentCondition names this key it keeps only the instrument's presets of mode 1.
// GetBankNames likewise ignores its mode 0 presets, except for user banks.
constexpr int32_t kMultiModeOnlyInstrument = 26;

// ReadListingRows and GetPresetFilesByTypesAndPacks read these columns by position (key 0, name 1,
// bank name 6). A column added or moved here must be followed there and in kPresetColumnCount.
const char* const kPresetColumns =
    "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS "
    "sdName, "
    "t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode, "
    "pi.time_last_save, pi.instrument_variation_key_id,pi.hide_in_browser, st.name AS subtypeName, "
    "COALESCE(a.name, '') AS artistName,pi.instrument_key_part1, pi.instrument_key_part2";
// The columns above take indexes 0 to 17, so index 18 is the first extra column a listing adds.
constexpr int kPresetColumnCount = 18;
// The alias pi, like those of the joins below, is named in condition texts throughout, so an alias
// can't be renamed in one place alone. The fragments are glued together as they are and bring
// their own spaces.
const char* const kPresetSource = " FROM Preset_Id pi ";
// The variation joins serve the instrument sort order. A preset saved
// without type, subtype or designer has key 0 there, which no row answers:
// those joins keep it.
const char* const kLookupJoins =
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key LEFT JOIN Types_V2 t ON t.key_id = pi.type_v2 "
    "LEFT JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 LEFT JOIN Sound_Designers sd ON sd.key_id = "
    "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist "
    "LEFT OUTER JOIN Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN "
    "Variations v2 ON v2.key_id = pi.instrument_variation_part2_key_id ";
const char* const kAllowedJoin = " LEFT OUTER JOIN Booleans is_allowed ON is_allowed.value = 1 ";
const char* const kMetadataJoin =
    " LEFT OUTER JOIN Preset_Metadata metadata ON metadata.preset_key = pi.key_id ";
// Inner joins: a preset without characteristics drops out, and one with several gives a row for
// each. That is why this is joined only when characteristics are asked for.
const char* const kCharacteristicsJoin = " JOIN Preset_Characteristics pc ON pi.key_id = pc.preset_key JOIN "
                                         "Characteristics c ON pc.characteristic_key = c.key_id ";
// An outer join, so that a preset without product ids stays, with a NULL product_id. One with two
// ids gives two rows, which the queries fold by GROUP BY or DISTINCT.
const char* const kProductJoin = " LEFT OUTER JOIN Preset_ProductIds prod ON prod.preset_key = pi.key_id ";

// Table and column names can't be bound as values and have to go into the SQL text itself. Only
// letters, digits and underscores pass, with no digit in front: "Types_V2" does, "2Types" and "a
// b" don't.
bool IsPlainQueryName(const std::string& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

void Append(SqlValues& values, const SqlValues& more)
{
    // Values are matched to placeholders by position, so more must belong to text that comes after
    // the text of values.
    values.insert(values.end(), more.begin(), more.end());
}

int ProductIdRowCallback(void* context, int columnCount, char** values, char**)
{
    // A NULL product id is skipped rather than stored as a number; presets without an id are let
    // through by the IS NULL test in AppendProductIdCondition.
    if (context != nullptr && columnCount == 1 && values[0] != nullptr)
        static_cast<std::set<int64_t>*>(context)->insert(LeadingNumber(values[0]));
    return 0;
}

void AddFactoryCondition(SqlConditions& conditions, int32_t factoryKind)
{
    // The kind and the column run opposite ways: kind 0 (factory) binds 1 and kind 1 (user) binds
    // 0. Another kind, such as kBoth, adds no condition.
    if (factoryKind == 0 || factoryKind == 1)
        conditions.Add(" p.factory = ?", {int64_t{factoryKind == 0 ? 1 : 0}});
}

void AddModeCondition(SqlConditions& conditions, PresetModeFilter mode)
{
    // The enumerator's number is bound as it is, so kSingle and kMulti must keep the values the
    // mode column holds.
    if (mode != PresetModeFilter::kBoth)
        conditions.Add(" pi.mode = ?", {int64_t{static_cast<int32_t>(mode)}});
}

} // namespace

InstrumentCondition BuildInstrumentCondition(const std::vector<int32_t>& keys, bool honourPairing)
{
    InstrumentCondition result;
    // A former major version's presets are its successor's to show: asked
    // to, the condition leaves such keys out, and a lone one restricts
    // nothing.
    const auto paired = [honourPairing](int32_t key) { return honourPairing && IsSupersededInstrument(key); };
    if (keys.size() > 1 && std::any_of(keys.begin(), keys.end(), paired))
    {
        // With two keys of which one is superseded, kept holds the other alone, and the call below
        // gives the one-key form without a prefix. Passing false for honourPairing ends the
        // recursion there.
        std::vector<int32_t> kept;
        std::copy_if(keys.begin(), keys.end(), std::back_inserter(kept),
                     [&](int32_t key) { return !paired(key); });
        // Nothing kept means that all the keys are superseded, which the next check answers.
        if (!kept.empty())
            return BuildInstrumentCondition(kept, /*honourPairing=*/false);
    }
    if (!keys.empty() && std::all_of(keys.begin(), keys.end(), paired))
    {
        result.condition.text = "(0=0)";
        return result;
    }
    if (keys.size() == 1)
    {
        result.condition.text = keys[0] == kMultiModeOnlyInstrument ? "(pi.mode=1 AND pi.instrument_key=?)"
                                                                    : "(pi.instrument_key=?)";
        result.condition.values = {int64_t{keys[0]}};
        return result;
    }
    // A controller of no instruments in particular shows them all.
    if (keys.empty())
    {
        result.condition.text = "(0=0)";
        return result;
    }
    // For keys 3 and 26 the prefix reads "VALUES (?), (?)" and binds 3 and 26. The condition binds
    // 26 once more, so that presets of 3 pass in either mode and those of 26 only with mode 1.
    result.prefix.text = "WITH insts_any(key_id) AS (VALUES ";
    for (size_t i = 0; i < keys.size(); ++i)
    {
        result.prefix.text += i == 0 ? "(?)" : ", (?)";
        result.prefix.values.emplace_back(int64_t{keys[i]});
    }
    result.prefix.text += ") ";
    result.condition.text =
        "(pi.instrument_key IN (SELECT key_id FROM insts_any) AND (pi.instrument_key != ? OR "
        "pi.mode = 1))";
    result.condition.values = {int64_t{kMultiModeOnlyInstrument}};
    return result;
}

std::string PresetIdentityQuery()
{
    return std::string(kPresetColumns) + kPresetSource + kLookupJoins;
}

// The first condition opens with WHERE and later ones with AND: adding "a = ?" and "b = ?" gives "
// WHERE a = ? AND b = ?". A condition with an OR must bring its own parentheses, since AND binds
// tighter.
void SqlConditions::Add(const std::string& condition, const SqlValues& conditionValues)
{
    // Optional parts, such as the search condition, can be added unchecked: an empty text leaves
    // no trace, and its values are dropped with it.
    if (condition.empty())
        return;
    text += (text.empty() ? " WHERE " : " AND ") + condition;
    Append(values, conditionValues);
}

std::set<int64_t> PresetQueries::GetProductIds()
{
    std::set<int64_t> ids;
    Database* database = mModel.GetDatabase();
    if (database == nullptr)
        return ids;
    // The query goes through every preset of the instruments; most
    // libraries have no product ids at all, which one row tells.
    std::string any;
    // Only a check that succeeds and answers "0" ends the search here; if the check itself fails,
    // the full query is still tried.
    if (database->execute("SELECT EXISTS (SELECT 1 FROM Preset_ProductIds)", SingleTextRowCallback, &any) ==
            0 &&
        any == "0")
        return ids;
    const InstrumentCondition instruments =
        BuildInstrumentCondition(mState.instrumentKeys, /*honourPairing=*/true);
    // The WITH clause stands at the front of the statement, so its values come first.
    SqlValues values = instruments.prefix.values;
    Append(values, instruments.condition.values);
    database->execute(
        instruments.prefix.text +
            "SELECT DISTINCT ppid.product_id FROM Preset_ProductIds ppid LEFT OUTER JOIN Preset_Id pi "
            "ON pi.key_id = ppid.preset_key  INNER JOIN Packs p ON p.key_id = pi.pack WHERE " +
            instruments.condition.text,
        values, ProductIdRowCallback, &ids);
    return ids;
}

// Runs GetProductIds, and so a database query, on each call. The caller has to put join into its
// FROM part, as the condition names the alias prod.
void PresetQueries::AppendProductIdCondition(std::string& join, SqlConditions& conditions)
{
    const std::set<int64_t> ids = GetProductIds();
    join += kProductJoin;
    std::string condition = "( prod.product_id IS NULL ";
    SqlValues values;
    // Without ids the condition is the NULL test alone. With ids 5 and 9 it reads as NULL or IN
    // two placeholders, which bind 5 and 9 in the set's ascending order.
    if (!ids.empty())
    {
        condition += "OR prod.product_id IN (" + SqlPlaceholders(ids.size()) + ") ";
        values.assign(ids.begin(), ids.end());
    }
    conditions.Add(condition + ")", values);
}

InstrumentCondition PresetQueries::InstrumentConditionOf(int32_t instrumentId, bool multiInstrument) const
{
    // Both fragments stay empty, and SqlConditions::Add skips an empty condition, so the query
    // isn't restricted by instrument.
    if (instrumentId == kAllInstruments)
        return {};
    // The id stands for the registered instruments only when multiInstrument is set; otherwise it
    // is compared like an ordinary key below.
    if (instrumentId == kMultiInstrument && multiInstrument)
        return BuildInstrumentCondition(mState.instrumentKeys, /*honourPairing=*/true);
    InstrumentCondition result;
    result.condition = {" pi.instrument_key = ?", {int64_t{instrumentId}}};
    return result;
}

void PresetQueries::AddVariationCondition(SqlConditions& conditions) const
{
    if (mState.variationFilterOn)
        conditions.Add(" pi.instrument_variation_key_id = ?", {int64_t{mState.variationKey}});
}

// BuildListingQuery and GetListingDirections both split this same clause, which keeps the
// listing's columns and directions in step.
std::string PresetQueries::OrderClause() const
{
    // These queries have no featured join: featured order falls back to names.
    const auto kind = [](int32_t sortKind)
    {
        return sortKind == static_cast<int32_t>(PresetSortKind::kFeatured)
                   ? static_cast<int32_t>(PresetSortKind::kName)
                   : sortKind;
    };
    return BuildOrderByClause(mState.favouritesFirst, false, kind(mState.sortKind), mState.sortDescending,
                              kind(mState.secondarySortKind), mState.secondaryDescending, false);
}

std::vector<std::string> PresetQueries::GetTypeNames(PresetModeFilter mode, const std::string& bank,
                                                     int32_t factoryKind, int32_t instrumentId)
{
    SqlConditions conditions;
    if (!bank.empty())
        conditions.Add(" p.name = ?", {bank});
    AddFactoryCondition(conditions, factoryKind);
    AddModeCondition(conditions, mode);
    if (instrumentId != kAllInstruments)
        conditions.Add(" pi.instrument_key = ?", {int64_t{instrumentId}});
    AddVariationCondition(conditions);
    conditions.Add(" (pi.hide_in_browser = 0) ");
    conditions.Add(mState.searchCondition);

    const bool searching = !mState.searchCondition.text.empty();
    // The inner join on Types_V2 leaves out presets without a type, so no empty name is listed.
    std::string sql =
        "SELECT DISTINCT(t.name) FROM Types_V2 t INNER JOIN Preset_Id pi ON pi.type_v2 = t.key_id "
        "INNER JOIN Packs p ON pi.pack = p.key_id ";
    if (instrumentId != kAllInstruments)
        sql += " INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
    // The metadata join is needed only beside the search condition. It repeats a preset for each
    // metadata entry, and DISTINCT folds the repeated type names.
    if (searching)
        sql += kMetadataJoin;
    sql += conditions.text + " ORDER BY LOWER(t.name) ASC";

    AllColumnsList names;
    if (Database* database = mModel.GetDatabase())
        database->execute(sql, conditions.values, AllColumnsListRowCallback, &names);
    return names.values;
}

std::vector<PresetDataId> PresetQueries::GetPresets(PresetModeFilter mode, int32_t instrumentId)
{
    std::vector<PresetDataId> presets;
    Database* database = mModel.GetDatabase();
    if (database == nullptr)
        return presets;
    const InstrumentCondition instruments = InstrumentConditionOf(instrumentId, true);
    SqlConditions conditions;
    AddModeCondition(conditions, mode);
    AddVariationCondition(conditions);
    conditions.Add(mState.searchCondition);
    conditions.Add(" (pi.hide_in_browser = 0) ");
    std::string productJoin;
    // Fills productJoin as well as conditions, so it has to run before the statement is put
    // together.
    AppendProductIdCondition(productJoin, conditions);
    conditions.Add(instruments.condition);

    // GROUP BY pi.key_id brings each preset back to one row, however many metadata entries or
    // product ids it was joined with.
    const std::string sql = instruments.prefix.text + kPresetColumns + kPresetSource + kLookupJoins +
                            kAllowedJoin + (mState.searchCondition.text.empty() ? "" : kMetadataJoin) +
                            productJoin + conditions.text + " GROUP BY pi.key_id" + OrderClause();
    SqlValues values = instruments.prefix.values;
    Append(values, conditions.values);
    BRENVIK_LOG(kQueriesLogCategory, kLogDebug, "[GetPresets] ", sql);
    database->execute(sql, values, PresetDataIdRowCallback, &presets);
    return presets;
}

// Only builds the statement and its values, though AppendProductIdCondition queries the database
// on the way. Conditions may be added in any order, as text and values grow together, but the
// prefix must stay in front and the HAVING value last.
SqlFragment PresetQueries::BuildPresetsByTypesAndPacksQuery(PresetModeFilter mode, const std::string& bank,
                                                            int32_t factoryKind, const std::string& type,
                                                            int32_t instrumentId, const std::string& subtype,
                                                            const std::vector<std::string>& characteristics,
                                                            bool multiInstrument, const ListingParts& listing)
{
    const InstrumentCondition instruments = InstrumentConditionOf(instrumentId, multiInstrument);
    // A set, because its size is compared with a count of distinct names. For "Warm", "Warm",
    // "Dark" it holds 2, which a preset with both reaches; the list's 3 would never be reached.
    const std::set<std::string> wanted(characteristics.begin(), characteristics.end());
    SqlConditions conditions;
    if (!bank.empty())
        conditions.Add(" p.name = ?", {bank});
    AddFactoryCondition(conditions, factoryKind);
    if (!type.empty())
        conditions.Add("t.name = ? ", {type});
    if (!subtype.empty())
        conditions.Add("st.name = ? ", {subtype});
    if (!wanted.empty())
        conditions.Add("c.name IN (" + SqlPlaceholders(wanted.size()) + ")",
                       SqlValues(wanted.begin(), wanted.end()));
    AddModeCondition(conditions, mode);
    AddVariationCondition(conditions);
    conditions.Add(" pi.hide_in_browser=0 ");
    conditions.Add(mState.searchCondition);
    conditions.Add(listing.condition);
    std::string productJoin;
    AppendProductIdCondition(productJoin, conditions);
    conditions.Add(instruments.condition);

    // A preset qualifies when it has every characteristic asked for; it is
    // told apart by its key, never by its name, which others may share.
    std::string sql = instruments.prefix.text + kPresetColumns + listing.columns;
    if (!wanted.empty())
        sql += ", COUNT(DISTINCT c.name) AS nbCharacs ";
    sql += std::string(kPresetSource) + kLookupJoins + kAllowedJoin + productJoin +
           (mState.searchCondition.text.empty() ? "" : kMetadataJoin);
    if (!wanted.empty())
        sql += kCharacteristicsJoin;
    sql += conditions.text;
    SqlValues values = instruments.prefix.values;
    Append(values, conditions.values);
    if (!wanted.empty())
    {
        // The IN condition has already cut the rows down to wanted names. Asked for two, a preset
        // with one of them counts 1 and is dropped, while one with both counts 2 and stays.
        sql += " GROUP BY pi.key_id HAVING nbCharacs = ?";
        values.emplace_back(static_cast<int64_t>(wanted.size()));
    }
    else
    {
        // The metadata join gives a row per metadata entry.
        sql += " GROUP BY pi.key_id";
    }
    // The tiebreak carries on the ORDER BY clause, or starts one when there is none, so it must be
    // the last text added.
    sql += OrderClause() + listing.tiebreak;
    BRENVIK_LOG(kQueriesLogCategory, kLogDebug, "[GetPresetsByTypesAndPacks] ", sql);
    return {std::move(sql), std::move(values)};
}

std::vector<PresetDataId> PresetQueries::GetPresetsByTypesAndPacks(
    PresetModeFilter mode, const std::string& bank, int32_t factoryKind, const std::string& type,
    int32_t instrumentId, const std::string& subtype, const std::vector<std::string>& characteristics,
    bool multiInstrument)
{
    std::vector<PresetDataId> presets;
    Database* database = mModel.GetDatabase();
    if (database == nullptr)
        return presets;
    const SqlFragment query = BuildPresetsByTypesAndPacksQuery(mode, bank, factoryKind, type, instrumentId,
                                                               subtype, characteristics, multiInstrument);
    database->execute(query.text, query.values, PresetDataIdRowCallback, &presets);
    return presets;
}

std::vector<std::string> PresetQueries::GetPresetFilesByTypesAndPacks(
    PresetModeFilter mode, const std::string& bank, int32_t factoryKind, const std::string& type,
    int32_t instrumentId, const std::string& subtype, const std::vector<std::string>& characteristics,
    bool multiInstrument, std::vector<int64_t>* keys)
{
    // The row callback captures nothing, so that it can be passed as a plain function; both
    // outputs reach it through this struct as its context.
    struct Rows
    {
        std::vector<std::string> files;
        std::vector<int64_t>* keys;
    } rows{{}, keys};
    Database* database = mModel.GetDatabase();
    if (database == nullptr)
        return {};
    ListingParts listing;
    // Read back at index kPresetColumnCount, as the first column after the preset columns.
    listing.columns = ", pi.file_path";
    const SqlFragment query = BuildPresetsByTypesAndPacksQuery(
        mode, bank, factoryKind, type, instrumentId, subtype, characteristics, multiInstrument, listing);
    database->executeRows(
        query.text, query.values,
        [](void* context, const StatementRow& row)
        {
            auto& read = *static_cast<Rows*>(context);
            // A preset without a file path is left out of both lists, so files[n] and the nth key
            // added here belong to the same preset. Keys are appended; what the caller's list held
            // before stays in front.
            if (row.Count() <= kPresetColumnCount || row.IsNull(kPresetColumnCount))
                return;
            read.files.push_back(row.String(kPresetColumnCount));
            if (read.keys != nullptr)
                read.keys->push_back(row.Number(0));
        },
        &rows);
    // A member of a local object is not moved on return by itself; without std::move the list
    // would be copied.
    return std::move(rows.files);
}

// Each sort term's expression is selected as an extra column, so that a row carries the values it
// is sorted by. A row read later by its key alone can then be placed among rows already listed.
SqlFragment PresetQueries::BuildListingQuery(PresetModeFilter mode, const std::string& bank,
                                             int32_t factoryKind, int32_t instrumentId,
                                             const std::vector<int64_t>* keys)
{
    ListingParts listing;
    for (const SqlSortTerm& term : SplitOrderByClause(OrderClause()))
        listing.columns += ", " + term.expression;
    // A null keys means no restriction. The values are bound in the list's order, but the result
    // follows the sort order all the same.
    if (keys != nullptr)
        listing.condition = {" pi.key_id IN (" + SqlPlaceholders(keys->size()) + ")",
                             SqlValues(keys->begin(), keys->end())};
    // Rows equal in every term keep one order, which a row read alone finds.
    listing.tiebreak = OrderClause().empty() ? " ORDER BY pi.key_id" : ", pi.key_id";
    return BuildPresetsByTypesAndPacksQuery(mode, bank, factoryKind, "", instrumentId, "", {},
                                            /*multiInstrument=*/false, listing);
}

// Entry n belongs to sort value n of a listing row, as long as the sort state hasn't changed since
// BuildListingQuery. The key that breaks ties has no entry.
std::vector<bool> PresetQueries::GetListingDirections() const
{
    std::vector<bool> descending;
    for (const SqlSortTerm& term : SplitOrderByClause(OrderClause()))
        descending.push_back(term.descending);
    return descending;
}

std::vector<PresetListingRow> PresetQueries::ReadListingRows(const SqlFragment& query)
{
    std::vector<PresetListingRow> rows;
    Database* database = mModel.GetDatabase();
    if (database == nullptr)
        return rows;
    // The key, the name and the bank's name by their places among the
    // preset columns; the sort terms' values follow those.
    database->executeRows(
        query.text, query.values,
        [](void* context, const StatementRow& row)
        {
            // A row shorter than the preset columns can't come from a listing query and is
            // skipped, before the fixed indexes below are read.
            if (row.Count() < kPresetColumnCount)
                return;
            PresetListingRow listed{row.Number(0), row.String(1), row.String(6), {}};
            // With two sort terms a row has 20 columns, and 18 and 19 become its sort values.
            for (int column = kPresetColumnCount; column < row.Count(); ++column)
                listed.sortValues.push_back(row.Value(column));
            static_cast<std::vector<PresetListingRow>*>(context)->push_back(std::move(listed));
        },
        &rows);
    return rows;
}

// The names in the set must be in lower case, since the argument is lowered before the lookup. A
// join added to the constants named below needs its table here too.
bool IsJoinedByPresetQueries(const std::string& table)
{
    // The tables of kLookupJoins, kAllowedJoin and the product condition.
    static const std::set<std::string> kJoined = {"instruments",     "types_v2", "subtypes_v2",
                                                  "sound_designers", "packs",    "artists",
                                                  "variations",      "booleans", "preset_productids"};
    std::string lower = table;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kJoined.count(lower) != 0;
}

std::string QueryFirstText(const PresetBrowserModel* model, const std::string& sql, const SqlValues& values)
{
    std::string text;
    if (model != nullptr && model->GetDatabase() != nullptr)
        model->GetDatabase()->execute(sql, values, SingleTextRowCallback, &text);
    return text;
}

// The outer join from Packs gives a bank one row per preset, or a single row of NULLs when it has
// none. A bank is listed when at least one of its rows passes the conditions.
std::vector<std::string> PresetQueries::GetBankNames(int32_t bankKind, bool effectProduct)
{
    SqlConditions conditions;
    if (bankKind == 1)
    {
        conditions.Add(" p.factory = 0");
    }
    else
    {
        if (bankKind == 0)
            conditions.Add(" p.factory = 1");
        // The explicit NULL test keeps banks without presets, because a comparison with NULL is
        // never true, not even inside NOT. A bank with a mode 0 preset of this instrument and a
        // preset of another is kept by the second row.
        conditions.Add(" (pi.instrument_key IS NULL OR NOT(pi.instrument_key = ? AND pi.mode = 0))",
                       {int64_t{kMultiModeOnlyInstrument}});
    }
    if (effectProduct)
    {
        SqlValues effects;
        for (int32_t id = 1; id < kInstrumentCount; ++id)
        {
            if (IsEffectInstrument(id))
                effects.emplace_back(int64_t{id});
        }
        // NULL is in no list, so for an effect product banks without presets drop out.
        conditions.Add(" pi.instrument_key IN (" + SqlPlaceholders(effects.size()) + ")", effects);
    }
    // An active variation filter also drops banks without presets, as their key is NULL. User
    // banks of other products skip it and stay listed whatever the variation.
    if (effectProduct || bankKind != 1)
        AddVariationCondition(conditions);
    AllColumnsList names;
    if (Database* database = mModel.GetDatabase())
        database->execute(
            "SELECT DISTINCT(p.name) FROM Packs p LEFT OUTER JOIN Preset_Id pi ON pi.pack = p.key_id " +
                conditions.text + " ORDER BY p.key_id",
            conditions.values, AllColumnsListRowCallback, &names);
    return names.values;
}

bool PresetQueries::HasBank(const std::string& name, bool effectProduct)
{
    // Kind 1 gives user banks only, so a factory bank of the same name doesn't count. The
    // comparison below is case-sensitive.
    const std::vector<std::string> banks = GetBankNames(1, effectProduct);
    return std::find(banks.begin(), banks.end(), name) != banks.end();
}

// The inner join leaves out banks without presets, unlike GetBankNames. Neither the browser's
// search nor its variation filter is applied.
std::vector<std::string> PresetQueries::GetBankNamesForProducts(int32_t bankKind, PresetModeFilter mode,
                                                                int32_t instrumentId)
{
    SqlConditions conditions;
    AddModeCondition(conditions, mode);
    conditions.Add(" (pi.hide_in_browser = 0) ");
    std::string productJoin;
    AppendProductIdCondition(productJoin, conditions);
    if (instrumentId != kAllInstruments)
        conditions.Add(" pi.instrument_key = ?", {int64_t{instrumentId}});
    // Packs has the alias t in this query, not p, so AddFactoryCondition can't be used; the
    // mapping of kinds is the same.
    if (bankKind == 0 || bankKind == 1)
        conditions.Add("t.factory = ?", {int64_t{bankKind == 0 ? 1 : 0}});
    AllColumnsList names;
    if (Database* database = mModel.GetDatabase())
        database->execute(
            "SELECT DISTINCT(t.name) FROM Packs t  INNER JOIN Preset_Id pi ON pi.pack = t.key_id " +
                productJoin + conditions.text + " ORDER BY LOWER(t.name) ASC",
            conditions.values, AllColumnsListRowCallback, &names);
    return names.values;
}

SqlFragment PresetQueries::BuildNameSearchQuery(const std::string& typedText, const std::string& table,
                                                const std::string& column) const
{
    // Both names are pasted into the SQL text below, so this check has to come first. The caller
    // gets an empty fragment and must not run it.
    if (!IsPlainQueryName(table) || !IsPlainQueryName(column))
    {
        BRENVIK_LOG(kQueriesLogCategory, kLogError,
                    "BuildNameSearchQuery: not a table or column name: ", table, ", ", column);
        return {};
    }
    SqlFragment query;
    query.text = "SELECT DISTINCT(t.name) FROM " + table + " t ";
    // Characteristics are tied to presets through a table of their own, so column is then a column
    // of Preset_Characteristics; for other tables it is one of Preset_Id.
    if (table == "Characteristics")
        query.text += "INNER JOIN Preset_Characteristics pc ON pc." + column +
                      " = t.key_id LEFT  JOIN Preset_Id pi ON pi.key_id = pc.preset_key ";
    else
        query.text += "LEFT JOIN Preset_Id pi ON pi." + column + " = t.key_id ";
    // These conditions are false for the NULLs of an unmatched outer join, so names that no
    // visible preset of the product uses are left out.
    query.text += "WHERE pi.hide_in_browser = 0  AND pi.instrument_key = ?";
    query.values.emplace_back(int64_t{mState.productInstrumentKey});
    if (mState.variationFilterOn)
    {
        query.text += " AND pi.instrument_variation_key_id = ?";
        query.values.emplace_back(int64_t{mState.variationKey});
    }
    // Both sides are lowered so that case doesn't matter: typed "Ba" becomes "%ba%" and finds "Sub
    // Bass". The text is bound as a value, so quotes in it can't end the SQL string.
    std::string pattern = "%" + typedText + "%";
    std::transform(pattern.begin(), pattern.end(), pattern.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    query.text += " AND LOWER(t.name) LIKE ?";
    query.values.emplace_back(pattern);
    return query;
}

} // namespace Brenvik::JuceBrenvikLib
