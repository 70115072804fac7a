/*
 * Keeps one ordered list of active filters in step with the selections held by the browser's
 * filter lists. The selections lead: adding or removing a filter goes through SelectItem of its
 * list, which can call back into UpdateFromControllers; that syncs category by category and then
 * hands the names to the strip. Because a sync may itself deselect names, mUpdating turns away the
 * calls this causes. Two database lookups serve it: one tells which chosen names still have
 * presets under the other choices, the other matches typed text against the names of a category.
 */
#include "jucebrenviklib/src/core/PresetBrowser/SearchFilters.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

#include "jucebrenviklib/src/core/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetFilterLists.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetListState.h"
#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Row callback that fills the vector passed as context. Rows whose first column is NULL add
// nothing.
int CollectFirstColumn(void* context, int columnCount, char** values, char** /*names*/)
{
    // The column count is tested before values[0] is read, and a std::string must not be built
    // from a null pointer.
    if (columnCount > 0 && values[0] != nullptr)
        static_cast<std::vector<std::string>*>(context)->emplace_back(values[0]);
    return 0;
}

// The names of a filter list that some preset has under the other lists'
// choices, the search text left out: typing never drops a chosen filter.
// Nothing for a list the browser does not query so (the store's banks).
std::optional<std::vector<std::string>> NamesUnderOtherFilters(PresetBrowserController& browser,
                                                               SmartFilledController& list)
{
    // No value and an empty vector mean different things to SyncCategory: without a value it keeps
    // every chosen name, while an empty vector says that no name is offered and lets them all
    // lapse.
    PresetBrowserModel* model = browser.GetModel();
    Database* database = model != nullptr ? model->GetDatabase() : nullptr;
    if (database == nullptr || &list == &browser.FilterLists().SoundBanks())
        return std::nullopt;
    const std::vector<PresetFilterLists::Slot> slots = browser.FilterLists().Slots();
    // The slot supplies the SQL alias of the list's table, which BuildQuery needs to name the
    // right column; a list without a slot cannot be queried here.
    const auto slot =
        std::find_if(slots.begin(), slots.end(),
                     [&list](const PresetFilterLists::Slot& entry) { return entry.list == &list; });
    if (slot == slots.end())
        return std::nullopt;
    PresetListQueryInput input = browser.ListState().QueryInput(
        browser.GetTagsController().GetCurrentTag(), browser.GetInstrumentKeys(),
        PresetBrowserController::kProductInstrumentKey);
    input.searchText.clear();
    const PresetListQuery query = BuildPresetListQuery(input, browser.BuildFilterConditions(&list));
    const SqlFragment statement = list.BuildQuery(query.joins, query.where, slot->alias, "", query.prefix);
    std::vector<std::string> names;
    database->execute(statement.text, statement.values, CollectFirstColumn, &names);
    return names;
}

// "%" + the text lower-cased + "%"; the LIKE wildcards of the text are
// escaped, since "_" is a name character and must match itself.
std::string MakeSearchPattern(const std::string& text)
{
    // Example: "Lo_Fi" becomes "%lo\_fi%", and an empty text becomes "%%", which matches every
    // name.
    std::string pattern = "%";
    for (const char c : text)
    {
        // The backslash is escaped as well, since FindMatches declares it as the ESCAPE character.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        // Only A to Z are folded; the bytes of multi-byte characters pass through unchanged.
        pattern += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return pattern + "%";
}

} // namespace

const char* SearchFilters::GetDisplayName(int32_t category)
{
    // Indexed by the FiltersCategories value, so the order must follow the enum: 3 gives "Style",
    // 8 gives "Artist".
    static constexpr const char* kNames[kCategoryCount] = {"Instrument",     "Type",     "Subtype",
                                                           "Style",          "Bank",     "Store (Bank)",
                                                           "Store (Preset)", "Designer", "Artist"};
    if (category < 0 || category >= kCategoryCount)
        throw std::runtime_error("Invalid filter type conversion.");
    return kNames[category];
}

// Two categories go by another name in the filter lists: instruments are the Variations list and
// styles the Characteristics list.
SmartFilledController* SearchFilters::ListOf(FiltersCategories category) const
{
    switch (category)
    {
    case kInstrument:
        return &mBrowser.FilterLists().Variations();
    case kType:
        return &mBrowser.FilterLists().Types();
    case kSubtype:
        return &mBrowser.FilterLists().Subtypes();
    case kStyle:
        return &mBrowser.FilterLists().Characteristics();
    case kBank:
        return &mBrowser.FilterLists().Banks();
    case kDesigner:
        return &mBrowser.FilterLists().Designers();
    case kArtist:
        return &mBrowser.FilterLists().Artists();
    default:
        // The store's categories act through the store, not a filter list.
        return nullptr;
    }
}

SearchFilters::Filter SearchFilters::MakeFilter(int32_t category, const std::string& name)
{
    // Tested before the cast, so negative numbers throw too. The result is only a description:
    // nothing is selected and mFilters stays as it is until ApplyFilter.
    if (category < 0 || category >= kCategoryCount)
        throw std::runtime_error("Filter callback not found");
    const auto kind = static_cast<FiltersCategories>(category);
    return {kind, name, ListOf(kind)};
}

// SelectItem toggles, so it is called only for a name that is not selected yet; on a selected one
// it would remove the filter. The filter is not stored here: the refreshFilters option leads to
// UpdateFromControllers, which appends it.
void SearchFilters::ApplyFilter(const Filter& filter)
{
    if (filter.category == kStoreBank)
        mBrowser.ShowInStore(PresetBrowserController::StorePick::kPack, filter.name);
    else if (filter.category == kStorePreset)
        mBrowser.ShowInStore(PresetBrowserController::StorePick::kPreset, filter.name);
    // The filters MakeFilter builds for the store's categories have no list and end here.
    if (filter.list == nullptr)
        return;
    // A chip of a filter already in force keeps it.
    if (filter.list->GetSelection().count(filter.name) == 0)
        filter.list->SelectItem(filter.name, {.keepOthers = true, .notify = true, .refreshFilters = true});
    else
        UpdateFromControllers();
}

// Category and name must both match, since two categories may hold the same name. The answer is as
// of the last sync.
bool SearchFilters::IsActive(FiltersCategories category, const std::string& name) const
{
    return std::any_of(mFilters.begin(), mFilters.end(),
                       [&](const Filter& filter)
                       { return filter.category == category && filter.name == name; });
}

// Works in three steps whose order matters: deselect lapsed names, drop filters without a
// selection, append new names. Filters that stay keep their place. New names of one list come in
// the set's sorted order: with "Warm" shown and "Bright", "Dark" and "Warm" selected, the result
// is Warm, Bright, Dark.
void SearchFilters::SyncCategory(SmartFilledController& list, FiltersCategories category)
{
    const auto chosen = [](const std::string& name)
    { return !name.empty() && name != SmartFilledController::kAllItem; };
    // A chosen name that no preset has any more under the other choices (its
    // presets deleted, another tag) is deselected, as its chip's removal
    // would; its filter then goes with the selection.
    std::vector<std::string> lapsed;
    // Only names that already have a filter are candidates. They are collected first, because the
    // deselecting below changes the selection this loop reads.
    for (const Filter& filter : mFilters)
        if (filter.list == &list && filter.category == category &&
            list.GetSelection().count(filter.name) != 0)
            lapsed.push_back(filter.name);
    // The query runs only when there is something to check. The selection is tested again before
    // each SelectItem, because an earlier deselection notifies the browser and may have removed
    // the name already; a toggle would then select it again.
    if (!lapsed.empty())
        if (const std::optional<std::vector<std::string>> offered = NamesUnderOtherFilters(mBrowser, list))
            for (const std::string& name : lapsed)
                if (std::find(offered->begin(), offered->end(), name) == offered->end() &&
                    list.GetSelection().count(name) != 0)
                    list.SelectItem(name, {.keepOthers = true, .notify = true, .refreshFilters = true});
    // Read after the deselecting above, so the steps below already see lapsed names as gone.
    const std::set<std::string>& selection = list.GetSelection();
    // Filters whose name is no longer selected go, without their action.
    mFilters.erase(std::remove_if(mFilters.begin(), mFilters.end(),
                                  [&](const Filter& filter) {
                                      return filter.list == &list && filter.category == category &&
                                             selection.count(filter.name) == 0;
                                  }),
                   mFilters.end());
    // The empty name and kAllItem can be selected but never become a filter.
    for (const std::string& name : selection)
        if (chosen(name) &&
            std::none_of(mFilters.begin(), mFilters.end(),
                         [&](const Filter& filter) { return filter.list == &list && filter.name == name; }))
            mFilters.push_back({category, name, &list});
}

void SearchFilters::UpdateFromControllers()
{
    // SyncCategory deselects with refreshFilters, which comes back here. Returning leaves mFilters
    // untouched while the outer run loops over it.
    if (mUpdating)
        return;
    mUpdating = true;
    // The order of these calls decides the order of the chips when several lists gain names in one
    // sync: types come first, artists last.
    SyncCategory(mBrowser.FilterLists().Types(), kType);
    SyncCategory(mBrowser.FilterLists().Subtypes(), kSubtype);
    // Instruments only where the product offers its variations as such; an
    // earlier instrument filter then stays.
    if (mBrowser.FilterLists().Variations().enabled)
        SyncCategory(mBrowser.FilterLists().Variations(), kInstrument);
    SyncCategory(mBrowser.FilterLists().Characteristics(), kStyle);
    // The sound banks' tiles show their choice themselves: no chip.
    SyncCategory(mBrowser.FilterLists().Banks(), kBank);
    SyncCategory(mBrowser.FilterLists().Designers(), kDesigner);
    SyncCategory(mBrowser.FilterLists().Artists(), kArtist);
    mUpdating = false;
    // Without a strip the filters are still synced, so IsActive and GetFilters stay current.
    if (mStrip == nullptr)
        return;
    std::vector<std::string> names;
    names.reserve(mFilters.size());
    for (const Filter& filter : mFilters)
        names.push_back(filter.name);
    // The strip's item i is mFilters[i], so its position is the index that RemoveFilter takes.
    mStrip->SetItems(names, {.clear = true});
}

void SearchFilters::RemoveFilter(size_t index, bool runAction)
{
    if (index >= mFilters.size())
        return;
    // A copy, since SelectItem below rebuilds mFilters and would leave a reference dangling.
    const Filter filter = mFilters[index];
    // Taken before the removal, when the count still includes this filter.
    const bool last = mFilters.size() == 1;
    // Selecting a selected name deselects it; the list then rebuilds the
    // chips through UpdateFromControllers.
    if (runAction && filter.list != nullptr && filter.list->GetSelection().count(filter.name) != 0)
    {
        filter.list->SelectItem(filter.name, {.keepOthers = true, .notify = true, .refreshFilters = true});
        // A click on the last chip ends the filtering as its removal does.
        if (last && mFilters.empty())
            LeaveSubtypeWalk();
        return;
    }
    // The action may already have taken it away.
    if (index < mFilters.size() && mFilters[index].name == filter.name &&
        mFilters[index].category == filter.category)
    {
        if (last)
            LeaveSubtypeWalk();
        mFilters.erase(mFilters.begin() + static_cast<std::ptrdiff_t>(index));
    }
    UpdateFromControllers();
}

void SearchFilters::LeaveSubtypeWalk()
{
    // The keyboard's walk in a subtype goes back up with the last filter.
    PresetBrowsingTree& tree = mBrowser.Hardware().Tree();
    // Only a current node of the subtype kind moves, and by a single level.
    if (tree.Current() != nullptr && tree.Current()->kind == kSubtypesNode &&
        tree.Current()->parent != nullptr)
        tree.SetCurrent(tree.Current()->parent);
}

std::vector<std::string> SearchFilters::FindMatches(FiltersCategories category, const std::string& text,
                                                    size_t limit)
{
    std::vector<std::string> names;
    PresetBrowserModel* model = mBrowser.GetModel();
    Database* database = model != nullptr ? model->GetDatabase() : nullptr;
    if (database == nullptr || limit == 0)
        return names;
    // Each branch names the category's table t and the presets pi, so the conditions below fit
    // them all.
    std::string from;
    switch (category)
    {
    case kType:
        from = "Types_V2 t JOIN Preset_Id pi ON pi.type_v2 = t.key_id";
        break;
    case kSubtype:
        from = "Subtypes_V2 t JOIN Preset_Id pi ON pi.subtype_v2 = t.key_id";
        break;
    case kStyle:
        // Presets and styles are linked through a table of pairs. A name appears once per preset
        // in such a join, hence the DISTINCT below.
        from = "Characteristics t JOIN Preset_Characteristics pc ON pc.characteristic_key = t.key_id "
               "JOIN Preset_Id pi ON pi.key_id = pc.preset_key";
        break;
    case kBank:
        from = "Packs t JOIN Preset_Id pi ON pi.pack = t.key_id";
        break;
    default:
        return names;
    }
    std::string sql = "SELECT DISTINCT t.name FROM " + from +
                      " WHERE pi.hide_in_browser = 0 AND pi.instrument_key = " +
                      std::to_string(PresetBrowserController::kProductInstrumentKey);
    SqlValues values;
    // Values are bound by position: the variation key must be added before the pattern, as its
    // placeholder comes first.
    if (mBrowser.ListState().IsVariationSelected())
    {
        sql += " AND pi.instrument_variation_key_id = ?";
        values.emplace_back(static_cast<int64_t>(mBrowser.ListState().GetVariationKey()));
    }
    sql += " AND LOWER(t.name) LIKE ? ESCAPE '\\' LIMIT " + std::to_string(limit);
    values.emplace_back(MakeSearchPattern(text));
    database->execute(sql, values, CollectFirstColumn, &names);
    return names;
}

} // namespace Brenvik::JuceBrenvikLib
