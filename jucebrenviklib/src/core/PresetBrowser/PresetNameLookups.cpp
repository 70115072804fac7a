/*
 * Looks up preset, bank, instrument and characteristic names in the preset database, limited to
 * the controller's registered instruments. The lookups build a NameQuery step by step, appending
 * conditions together with their bound values, then execute it with a row callback that fills the
 * result. Without a database the name lookups come back empty, while the characteristics still get
 * the built-in names.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetNameLookups.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Row callback: context is the result vector, column 0 the path and column 1 the instrument key.
// Rows with a null path are skipped, and returning 0 lets the query go on to the next row.
int ReadPathAndInstrument(void* context, int columnCount, char** values, char**)
{
    if (columnCount >= 2 && values[0] != nullptr)
        static_cast<std::vector<PresetBrowserController::PresetLocation>*>(context)->push_back(
            {values[0], static_cast<int32_t>(LeadingNumber(values[1]))});
    return 0;
}

// Every name is bound; the instrument keys are the controller's own numbers.

struct NameQuery
{
    // Placeholders are matched to values by position, so each "?" added to sql needs its value
    // appended in the same order.
    std::string sql;
    SqlValues values;
};

// " AND <column> IN (...)" over the registered instruments, or one instrument.
bool AddInstrumentCondition(NameQuery& query, const std::string& column, int32_t instrument,
                            const std::vector<int32_t>& keys)
{
    // Instrument 0 means all registered ones. With keys 3 and 7, instrument 7 adds "= ?" and binds
    // 7, instrument 0 adds an IN list binding 3 and 7, and instrument 5 returns false with the
    // query unchanged.
    if (instrument != 0)
    {
        if (std::find(keys.begin(), keys.end(), instrument) == keys.end())
            return false;
        query.sql += " AND " + column + " = ?";
        query.values.emplace_back(int64_t{instrument});
        return true;
    }
    query.sql += " AND " + column + " IN (" + SqlPlaceholders(keys.size()) + ")";
    for (const int32_t key : keys)
        query.values.emplace_back(int64_t{key});
    return true;
}

// The names the query reads, in order; none without a database.
std::vector<std::string> ReadNames(PresetBrowserModel* model, const NameQuery& query,
                                   const std::string& order)
{
    // The order text is pasted into the SQL unbound, so callers must pass a fixed column name and
    // never user input.
    AllColumnsList names;
    if (model != nullptr && model->GetDatabase() != nullptr)
        model->GetDatabase()->execute(query.sql + " ORDER BY " + order, query.values,
                                      AllColumnsListRowCallback, &names);
    return names.values;
}

// Expects the name in column 0 and its category in column 1. The category becomes the map key and
// is created on first use; names are appended to whatever its list already holds.
int ReadCategorizedName(void* context, int columnCount, char** values, char**)
{
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*static_cast<std::map<std::string, std::vector<std::string>>*>(context))[values[1]].push_back(
            values[0]);
    return 0;
}

std::string LowerAscii(std::string text)
{
    // std::tolower is undefined for negative arguments, so bytes above 127 have to go through
    // unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void AddNameCondition(NameQuery& query, const std::string& column, const std::string& value)
{
    // The condition starts with AND, so the query must already have a WHERE clause; an empty value
    // leaves it untouched.
    if (value.empty())
        return;
    query.sql += " AND " + column + " = ?";
    query.values.emplace_back(value);
}

// The names of query narrowed by the column's value (empty: any) and the
// instrument, in order; none for an unregistered instrument.
std::vector<std::string> ReadMatchingNames(const PresetBrowserController& browser, NameQuery query,
                                           const std::string& column, const std::string& value,
                                           int32_t instrument, const std::string& order)
{
    AddNameCondition(query, column, value);
    // The name condition comes first, then the instrument, matching the order in which their
    // values are bound.
    if (!AddInstrumentCondition(query, "pi.instrument_key", instrument, browser.GetInstrumentKeys()))
        return {};
    return ReadNames(browser.GetModel(), query, order);
}

} // namespace

std::vector<PresetBrowserController::PresetLocation> FindPresetFiles(PresetBrowserController& browser,
                                                                     const std::string& name,
                                                                     const std::string& bank,
                                                                     int32_t instrument)
{
    // Runs before the model is fetched and queried. The other lookups take a const browser and
    // read without this step.
    browser.Population().CatchUp(false);
    PresetBrowserModel* model = browser.GetModel();
    std::vector<PresetBrowserController::PresetLocation> found;
    // A playlist's copy is no preset of a bank: its name finds the original.
    NameQuery query{
        "SELECT pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = "
        "pi.pack WHERE pi.name = ? AND pi.hide_in_browser = 0",
        {name}};
    // The bound values are now name, then bank if given, then the instrument keys, in the order of
    // their placeholders. The name must match in full, unlike in the prefix lookups below.
    AddNameCondition(query, "p.name", bank);
    if (model == nullptr || model->GetDatabase() == nullptr ||
        !AddInstrumentCondition(query, "pi.instrument_key", instrument, browser.GetInstrumentKeys()))
        return found;
    model->GetDatabase()->execute(query.sql, query.values, ReadPathAndInstrument, &found);
    return found;
}

std::vector<std::string> GetPresetNamesStartingWith(const PresetBrowserController& browser,
                                                    const std::string& prefix, const std::string& bank,
                                                    int32_t instrument)
{
    // The wildcard is joined on in SQL, so the prefix itself stays a bound value: "Ba" becomes the
    // pattern "Ba%", and an empty prefix matches every name. DISTINCT lists a name once even if
    // several banks hold a preset called that.
    NameQuery query{
        "SELECT DISTINCT pi.name FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE "
        "pi.name LIKE ? || '%'",
        {prefix}};
    return ReadMatchingNames(browser, std::move(query), "p.name", bank, instrument, "pi.name");
}

std::vector<std::string> GetBankNamesStartingWith(const PresetBrowserController& browser,
                                                  const std::string& prefix, const std::string& presetName,
                                                  int32_t instrument)
{
    // The join yields one row per preset, so DISTINCT is needed to reduce a bank with many presets
    // to one entry. Here the exact match is on the preset name and the prefix on the bank.
    NameQuery query{"SELECT DISTINCT p.name FROM Packs p INNER JOIN Preset_Id pi ON pi.pack = p.key_id WHERE "
                    "p.name LIKE ? || '%'",
                    {prefix}};
    return ReadMatchingNames(browser, std::move(query), "pi.name", presetName, instrument, "p.name");
}

std::vector<std::string> GetInstrumentNamesStartingWith(const PresetBrowserController& browser,
                                                        const std::string& prefix,
                                                        const std::string& presetName,
                                                        const std::string& bank)
{
    NameQuery query{"SELECT DISTINCT i.name FROM Instruments i INNER JOIN Preset_Id pi ON i.key_id = "
                    "pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack WHERE i.name LIKE ? || '%'",
                    {prefix}};
    AddNameCondition(query, "pi.name", presetName);
    AddNameCondition(query, "p.name", bank);
    // With instrument 0 the condition cannot be refused, so the result needs no check.
    AddInstrumentCondition(query, "i.key_id", 0, browser.GetInstrumentKeys());
    return ReadNames(browser.GetModel(), query, "i.name");
}

// Fills the map from one of two sources. In sound design mode the built-in taxonomy alone is used;
// otherwise the names carried by presets in the database are merged with the built-in ones and
// sorted.
void GetCharacteristicsByCategory(const PresetBrowserController& browser,
                                  std::map<std::string, std::vector<std::string>>& characteristics)
{
    const std::vector<int32_t>& keys = browser.GetInstrumentKeys();
    // The first registered instrument decides which built-in taxonomy is used, even when several
    // are registered.
    const int32_t instrument = keys.empty() ? PresetBrowserController::kProductInstrumentKey : keys.front();
    const TaxonomyMap& builtIn = CharacteristicsForInstrument(instrument);
    WrapperLib::PresetManager* manager = browser.GetPresetManager();
    if (manager != nullptr && manager->IsSoundDesignMode())
    {
        // Assignment replaces a category's list, and the early return keeps the taxonomy's own
        // order, since the sort below is not reached.
        for (const auto& [category, names] : builtIn)
            characteristics[category] = names;
        return;
    }
    // "WHERE 1" is always true and gives the appended " AND ..." something to follow. The inner
    // joins keep only characteristics that at least one preset of a registered instrument carries.
    NameQuery query{
        "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct "
        "ON ct.key_id = c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = "
        "c.key_id INNER JOIN Preset_Id pi ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON "
        "i.key_id = pi.instrument_key WHERE 1",
        {}};
    AddInstrumentCondition(query, "i.key_id", 0, keys);
    PresetBrowserModel* model = browser.GetModel();
    // With no registered keys the query is skipped, leaving the built-in names to fill the map.
    if (model != nullptr && model->GetDatabase() != nullptr && !keys.empty())
        model->GetDatabase()->execute(query.sql, query.values, ReadCategorizedName, &characteristics);
    for (const auto& [category, names] : builtIn)
    {
        std::vector<std::string>& list = characteristics[category];
        // Adds only what is missing: Warm and Bright from the database plus built-in Bright and
        // Dark give Warm, Bright, Dark, which the sort turns into Bright, Dark, Warm. The
        // comparison is exact, so spellings differing in case both stay.
        for (const std::string& name : names)
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
    }
    for (auto& [category, list] : characteristics)
        std::stable_sort(list.begin(), list.end(),
                         [](const std::string& a, const std::string& b)
                         {
                             // This one name leads its list. When both sides or neither are that
                             // name, the alphabetical comparison decides, so equal names compare
                             // false as a sort requires.
                             const bool aFirst = a == "Vintage Factory";
                             const bool bFirst = b == "Vintage Factory";
                             if (aFirst != bFirst)
                                 return aFirst;
                             // Ignoring case puts "bass" before "Lead"; plain byte order would put
                             // the capital first.
                             return LowerAscii(a) < LowerAscii(b);
                         });
}

} // namespace Brenvik::JuceBrenvikLib
