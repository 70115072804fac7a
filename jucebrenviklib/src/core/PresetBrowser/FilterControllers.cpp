/*
 * Builds the SQL behind the preset browser's more particular filter lists, reads the rows into
 * memory and hands the names to the list views. BuildQuery makes the statement, RefreshItems runs
 * it through row callbacks that fill the lists, and UpdateComponents passes those lists to the
 * views; GetCondition goes the other way and turns the selection into a condition and joins. Types
 * and subtypes work as a pair that reach each other through browserController, so a change to one
 * usually touches the other. SQL text and bound values travel together in a SqlFragment and must
 * be appended in the same order. Views are plain pointers that may be null, so they are tested
 * before use.
 */
#include "jucebrenviklib/src/core/PresetBrowser/FilterControllers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>

#include "jucebrenviklib/src/core/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Samples/SampleFiles.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Pointers to the controller's own members, so that one callback context can fill both; it lives
// on the stack of RefreshItems while the statement runs.
struct StorePackRows
{
    std::map<std::string, int32_t>* productIds;
    std::string* iconsFolder;
};

int StorePackRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    auto* rows = static_cast<StorePackRows*>(context);
    // A row with a null name or product id adds no entry, so a pack missing from the map is one
    // without a known store id.
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*rows->productIds)[values[0]] = static_cast<int32_t>(LeadingNumber(values[1]));
    // The folder is taken from each row that has one, so the last such row decides it for all
    // packs.
    if (columnCount >= 3 && values[2] != nullptr)
        *rows->iconsFolder = values[2];
    // Zero lets the statement go on to the next row, after SQLite's convention for row callbacks;
    // another value would end it early.
    return 0;
}

// Appends in row order, which carries the statement's ORDER BY over into the vector; SortItems
// relies on that and does not sort by count itself.
int RankingRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        static_cast<std::vector<std::pair<std::string, int32_t>>*>(context)->emplace_back(
            values[0], static_cast<int32_t>(LeadingNumber(values[1])));
    return 0;
}

} // namespace

// The values follow the order of the placeholders in the text: those of prefix, those of where,
// then the pack name for the ORDER BY. Text with a placeholder added in between needs its value
// added at the same place.
SqlFragment PacksController::BuildQuery(const std::string& joins, const SqlFragment& where,
                                        const std::string& alias, const std::string& extraSelect,
                                        const SqlFragment& prefix)
{
    SqlFragment query = prefix;
    query.text += "SELECT DISTINCT p.name AS packname " + extraSelect + " FROM Preset_Id pi " + joins;
    query.text += where.text;
    query.values.insert(query.values.end(), where.values.begin(), where.values.end());
    // The comparison gives 0 or 1, so ascending order puts the pack named "Factory" (1) after all
    // others (0). Among the others a higher factory flag comes first, then the name without regard
    // to case.
    query.text += " ORDER BY packname = ? ASC, LOWER(" + alias + ".factory) DESC, LOWER(p.name) ASC";
    query.values.emplace_back(std::string(kFactoryPack));
    return query;
}

void PacksController::RefreshItems(const SqlFragment& query, bool prune)
{
    // The ids are dropped even when there is no database, so none outlive the list they belonged
    // to; iconsFolder keeps its last value.
    productIdByPack.clear();
    if (Database* database = GetDatabase())
    {
        StorePackRows rows{&productIdByPack, &iconsFolder};
        // The bank query itself serves as the subselect, so store rows are read just for packs it
        // lists. Its placeholders are the only ones in the statement, which is why query.values
        // can be bound unchanged.
        database->execute("SELECT DISTINCT pp.name, pp.product_id, pp.icons_folder FROM Purchasable_Packs pp "
                          " WHERE pp.name IN (" +
                              query.text + ");",
                          query.values, StorePackRowCallback, &rows);
    }
    // The base class refills the items last, when the product ids for them are already in place.
    SmartFilledController::RefreshItems(query, prune);
}

void PacksController::UpdateComponents()
{
    for (FilterListView* view : components)
    {
        if (view == nullptr)
            continue;
        view->SetItems(items, {.clear = true});
        view->UpdateTitleColour();
    }
    // The home page shows no banks when the factory bank is the only one.
    if (homeComponent != nullptr)
    {
        const bool onlyFactory = items.size() == 1 && items.front() == kFactoryPack;
        homeComponent->SetItems(onlyFactory ? std::vector<std::string>() : items, {.clear = true});
    }
}

// Copies the store icon to the views' image folders before the base class resolves the path, so
// that the file is there when it is looked for. The file operations report through an error_code
// instead of throwing, and a failure just leaves the copy out.
std::string PacksController::GetItemImagePath(const std::string& name)
{
    namespace fs = std::filesystem;
    const auto product = productIdByPack.find(name);
    // The pack's name names the icon file: it must stay inside the folder.
    if (product != productIdByPack.end() && !iconsFolder.empty() && SampleFiles::IsPlainName(name))
    {
        // The parts are joined as plain strings, so iconsFolder must end with a separator:
        // "/icons/" and product id 412 give "/icons/412.png". The view's folder below is joined
        // with the name in the same way.
        const fs::path source = iconsFolder + std::to_string(product->second) + ".png";
        std::error_code error;
        if (fs::is_regular_file(source, error))
            for (FilterListView* view : components)
            {
                const std::string folder = view != nullptr ? view->GetImageFolderPath() : std::string();
                // A folder the resources do not hold is no place to write.
                if (folder.empty() || !fs::path(folder).is_absolute() || !fs::is_directory(folder, error))
                    continue;
                const fs::path destination = folder + name + ".png";
                // A failed copy leaves the bank with its default image.
                if (!fs::exists(destination, error))
                    fs::copy_file(source, destination, error);
            }
    }
    return SmartFilledController::GetItemImagePath(name);
}

void FilterDesignersController::RefreshItems(const SqlFragment& query, bool prune)
{
    // SortItems works from this ranking, so it is rebuilt before the base class refills the items.
    // It counts over the whole database and not over query, so a narrower filter does not push a
    // designer below the minimum.
    designerRanking.clear();
    if (Database* database = GetDatabase())
        database->execute("SELECT sd.name, count(pi.key_id) FROM Sound_Designers sd JOIN Preset_Id pi ON "
                          "pi.sound_designer = sd.key_id GROUP BY sd.name ORDER BY count(pi.key_id) DESC;",
                          RankingRowCallback, &designerRanking);
    SmartFilledController::RefreshItems(query, prune);
}

// Ranked names come first, by falling preset count, and those under kMinimumPresets are dropped.
// Names without a ranking row follow in their old order. With a ranking of A 40, D 20, B 9 and a
// list of B, C, D, A the result is A, D, C. With an empty ranking the list stays as it was.
void FilterDesignersController::SortItems(std::vector<std::string>& list)
{
    std::vector<std::string> sorted;
    for (const auto& [name, count] : designerRanking)
        if (count >= kMinimumPresets && std::find(list.begin(), list.end(), name) != list.end())
            sorted.push_back(name);
    for (const std::string& name : list)
    {
        // The test is for a place in the ranking, not in sorted: a designer dropped for too few
        // presets is ranked and must not come back here.
        const bool ranked = std::any_of(designerRanking.begin(), designerRanking.end(),
                                        [&name](const auto& entry) { return entry.first == name; });
        if (!ranked)
            sorted.push_back(name);
    }
    list = std::move(sorted);
}

namespace
{

// context std::vector<std::pair<std::string, std::vector<std::string>>>:
// (subtype, type) rows grouped by type, in first-seen order.
int SubtypeOfTypeRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount < 2 || values[0] == nullptr || values[1] == nullptr)
        return 0;
    auto* groups = static_cast<std::vector<std::pair<std::string, std::vector<std::string>>>*>(context);
    const std::string type = values[1];
    auto it =
        std::find_if(groups->begin(), groups->end(), [&type](const auto& g) { return g.first == type; });
    if (it == groups->end())
        it = groups->insert(groups->end(), {type, {}});
    // The insertion may have moved the groups in memory, so the iterator it returned is used and
    // not the one from the search.
    it->second.emplace_back(values[0]);
    return 0;
}

// Lets one pass over the rows fill both the flat list and the lists by category.
struct CharacteristicRows
{
    std::vector<std::string>* items;
    std::map<std::string, std::vector<std::string>>* byCategory;
};

int CharacteristicRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount < 1 || values[0] == nullptr)
        return 0;
    auto* rows = static_cast<CharacteristicRows*>(context);
    rows->items->emplace_back(values[0]);
    // A row with a null category still counts as an item; it is merely missing from the category
    // lists.
    if (columnCount >= 2 && values[1] != nullptr)
        (*rows->byCategory)[values[1]].emplace_back(values[0]);
    return 0;
}

// "Sound Styles" gives "Styles", and a text without a blank is returned whole. A trailing blank
// gives an empty string.
std::string LastWord(const std::string& text)
{
    const size_t blank = text.rfind(' ');
    return blank == std::string::npos ? text : text.substr(blank + 1);
}

// Text and values are appended together because placeholders are bound by position; adding one
// without the other would shift the values after it.
void AppendFragment(SqlFragment& to, const SqlFragment& from)
{
    to.text += from.text;
    to.values.insert(to.values.end(), from.values.begin(), from.values.end());
}

} // namespace

// ---- Types ----

void FilterTypesController::SortItems(std::vector<std::string>& list)
{
    list = OrderTypesForDisplay(list);
}

void FilterTypesController::UpdateComponents()
{
    // The subtypes are updated after the types because their views are filled from the types'
    // items and selection.
    SmartFilledController::UpdateComponents();
    if (browserController != nullptr)
        browserController->FilterLists().Subtypes().UpdateComponents();
}

// Subtypes selected under the earlier types would otherwise stay in the condition, since
// GetCondition adds the subtype selection to that of the types.
void FilterTypesController::OnSelectionReplaced()
{
    if (browserController == nullptr)
        return;
    FilterSubtypesController& subtypes = browserController->FilterLists().Subtypes();
    subtypes.SetSelectedItems({}, false);
    subtypes.SetHighlightedIndex(0);
}

// Works on a copy of the selection, so a type left out of the condition stays selected for the
// user. With Bass and Pad selected, and Sub selected as a subtype of Bass, Bass is taken out and
// the result asks for Pad or Sub. condition is overwritten, while joins is passed on for the
// subtypes to add to.
void FilterTypesController::GetCondition(const std::string& separator, SqlFragment& condition,
                                         std::string& joins)
{
    condition = {};
    std::set<std::string> types = selection;
    if (browserController != nullptr && !types.empty())
    {
        const FilterSubtypesController& subtypes = browserController->FilterLists().Subtypes();
        // A type one of whose subtypes is selected is covered by that subtype;
        // a shown "All" subtype keeps the whole type.
        for (auto it = types.begin(); it != types.end();)
        {
            bool covered = false;
            for (const std::string& subtype : subtypes.GetSubtypesOfType(*it))
            {
                if (subtypes.GetSelection().count(subtype) == 0)
                    continue;
                // The first selected subtype in the type's list decides. RefreshItems puts "All"
                // at the front when it is offered, so "All" selected together with another subtype
                // still keeps the whole type.
                covered = !(subtype == kAllItem && subtypes.HasAllItem());
                break;
            }
            it = covered ? types.erase(it) : std::next(it);
        }
    }
    AppendSelectionCondition(separator, condition, types);
    if (browserController == nullptr)
        return;
    SqlFragment subtypeCondition;
    browserController->FilterLists().Subtypes().GetCondition(" OR ", subtypeCondition, joins);
    if (subtypeCondition.text.empty())
        return;
    // This is the case where no type is left, for example when each selected type is covered by a
    // subtype; the subtype condition then stands alone.
    if (condition.text.empty())
    {
        condition = std::move(subtypeCondition);
        return;
    }
    // (a OR b) and (c) become (a OR b OR c).
    condition.text.pop_back();
    // Cutting one character from each side only works while both texts start with "(" and end with
    // ")", without blanks around them. The type values stay ahead of the subtype values, as their
    // placeholders do.
    condition.text += " OR " + subtypeCondition.text.substr(1);
    condition.values.insert(condition.values.end(), subtypeCondition.values.begin(),
                            subtypeCondition.values.end());
}

// ---- Subtypes ----

void FilterSubtypesController::RemoveComponent(FilterListView* view)
{
    const auto it = std::find_if(typeGroups.begin(), typeGroups.end(),
                                 [view](const auto& group) { return group.second == view; });
    if (it != typeGroups.end())
        it->second = nullptr;
}

void FilterSubtypesController::DetachComponents()
{
    SmartFilledController::DetachComponents();
    typeGroups.clear();
}

// The view is filled at once from the groups of the last refresh. A type added twice has two
// entries, of which the lookups by type find the first, so ReplaceTypeGroup is the one to use for
// a rebuilt view.
void FilterSubtypesController::AddTypeGroup(const std::string& type, FilterListView* view)
{
    typeGroups.emplace_back(type, view);
    if (view != nullptr)
        view->SetItems(GetSubtypesOfType(type), {.clear = true});
}

// The old view is taken from its parent but not deleted, since JUCE's removeChildComponent leaves
// ownership alone. It is still called here, so it must be alive or have been cleared by
// RemoveComponent before. Passing the same view again leaves it in its parent.
void FilterSubtypesController::ReplaceTypeGroup(const std::string& type, FilterListView* view)
{
    const auto old = std::find_if(typeGroups.begin(), typeGroups.end(),
                                  [&type](const auto& group) { return group.first == type; });
    if (old != typeGroups.end())
    {
        if (old->second != nullptr && old->second != view)
            if (juce::Component* parent = old->second->GetListComponent().getParentComponent())
                parent->removeChildComponent(&old->second->GetListComponent());
        typeGroups.erase(old);
    }
    typeGroups.emplace_back(type, view);
}

FilterListView* FilterSubtypesController::GetTypeGroupView(const std::string& type) const
{
    const auto it = std::find_if(typeGroups.begin(), typeGroups.end(),
                                 [&type](const auto& group) { return group.first == type; });
    return it != typeGroups.end() ? it->second : nullptr;
}

// The reference points into subtypesByType, which RefreshItems clears, so it must not be kept
// across a refresh. The static empty list makes a reference possible for an unknown type too.
const std::vector<std::string>& FilterSubtypesController::GetSubtypesOfType(const std::string& type) const
{
    static const std::vector<std::string> none;
    const auto it = std::find_if(subtypesByType.begin(), subtypesByType.end(),
                                 [&type](const auto& group) { return group.first == type; });
    return it == subtypesByType.end() ? none : it->second;
}

void FilterSubtypesController::RefreshItems(const SqlFragment& query, bool prune)
{
    // While the base class runs, subtypesByType still holds the groups of the previous refresh;
    // they are replaced just after.
    SmartFilledController::RefreshItems(query, prune);
    subtypesByType.clear();
    // The same statement with the type of each subtype; the caller joins the
    // type table as t.
    const std::string from = " FROM Preset_Id pi";
    const size_t at = query.text.find(from);
    Database* database = GetDatabase();
    if (at != std::string::npos && database != nullptr)
    {
        std::string text = query.text;
        // "SELECT DISTINCT s.name FROM Preset_Id pi" becomes "SELECT DISTINCT s.name , t.name
        // FROM Preset_Id pi", which gives the callback its subtype and type columns. The inserted
        // text has no placeholder, so the same values fit. A query without that exact FROM text
        // leaves the groups empty.
        text.insert(at, " , t.name ");
        database->execute(text, query.values, SubtypeOfTypeRowCallback, &subtypesByType);
    }
    for (auto& group : subtypesByType)
    {
        SortItems(group.second);
        // A list that offers "All" offers it first in each type's subtypes.
        if (hasAllItem)
            group.second.insert(group.second.begin(), kAllItem);
    }
    // The views are filled from subtypesByType, so they can be brought up to date only now that
    // the groups are sorted and complete.
    UpdateComponents();
}

// Null and empty mean different things to the callers: null sends them to the base class and its
// items, while a selected type without subtypes gives an empty list and so nothing to browse. The
// set is ordered, so the first type is the first by name, not the one selected first.
const std::vector<std::string>* FilterSubtypesController::SelectedTypeList() const
{
    if (browserController == nullptr)
        return nullptr;
    const std::set<std::string>& types = browserController->FilterLists().Types().GetSelection();
    if (types.empty())
        return nullptr;
    return &GetSubtypesOfType(*types.begin());
}

void FilterSubtypesController::UpdateComponents()
{
    if (browserController == nullptr)
        return;
    for (const std::string& type : browserController->FilterLists().Types().GetItems())
    {
        const auto it = std::find_if(typeGroups.begin(), typeGroups.end(),
                                     [&type](const auto& group) { return group.first == type; });
        if (it != typeGroups.end() && it->second != nullptr)
            it->second->SetItems(GetSubtypesOfType(type), {.clear = true});
    }
    // The list views show the subtypes of the selected types and of the
    // types the selected subtypes belong to.
    const std::set<std::string>& selectedTypes = browserController->FilterLists().Types().GetSelection();
    std::vector<std::string> types(selectedTypes.begin(), selectedTypes.end());
    const TaxonomyMap& taxonomy = TaxonomyForInstrument(PresetBrowserController::kProductInstrumentKey);
    // A selected subtype brings in its type even when that type is not selected: with Pad selected
    // and a subtype of Bass, the views show the subtypes of Pad and then of Bass. The search keeps
    // a type from being listed twice.
    for (const std::string& subtype : selection)
    {
        const std::string* type = TypeOfSubtype(taxonomy, subtype);
        if (type != nullptr && std::find(types.begin(), types.end(), *type) == types.end())
            types.push_back(*type);
    }
    std::vector<std::string> shown;
    for (const std::string& type : types)
    {
        const std::vector<std::string>& subtypes = GetSubtypesOfType(type);
        shown.insert(shown.end(), subtypes.begin(), subtypes.end());
    }
    for (FilterListView* view : components)
        if (view != nullptr)
            view->SetItems(shown, {.clear = true});
}

// The index counts within the first selected type's list, the one SelectedTypeList gives, so it is
// passed to that type's group and to no other group. A negative index reaches the base class but
// leaves the group views as they are.
void FilterSubtypesController::SetHighlightedIndex(int32_t index)
{
    SmartFilledController::SetHighlightedIndex(index);
    if (typeGroups.empty() || browserController == nullptr || index < 0)
        return;
    const std::set<std::string>& types = browserController->FilterLists().Types().GetSelection();
    if (types.empty())
        return;
    const auto it = std::find_if(typeGroups.begin(), typeGroups.end(),
                                 [&types](const auto& group) { return group.first == *types.begin(); });
    if (it != typeGroups.end() && it->second != nullptr)
        it->second->SetHighlightedIndex(static_cast<size_t>(index));
}

std::vector<int32_t> FilterSubtypesController::GetVisibleItemIndexes() const
{
    if (browserController == nullptr)
        return {};
    const std::vector<std::string>* list = SelectedTypeList();
    if (list == nullptr)
        return SmartFilledController::GetVisibleItemIndexes();
    // The indexes are positions in the full list, with gaps where a subtype is hidden: of four
    // subtypes with the middle two hidden, the result is 0 and 3.
    std::vector<int32_t> indexes;
    for (size_t i = 0; i < list->size(); ++i)
        if (IsItemVisible((*list)[i], showEmptyItems))
            indexes.push_back(static_cast<int32_t>(i));
    return indexes;
}

std::vector<std::string> FilterSubtypesController::GetVisibleItems() const
{
    // The indexes of a selected type point into that type's list, not into
    // items.
    const std::vector<std::string>* list = SelectedTypeList();
    if (list == nullptr)
        return SmartFilledController::GetVisibleItems();
    std::vector<std::string> names;
    // The indexes fit this list because GetVisibleItemIndexes picks its list through
    // SelectedTypeList as well; changing the choice in one of the two means changing it in both.
    for (int32_t index : GetVisibleItemIndexes())
        names.push_back((*list)[static_cast<size_t>(index)]);
    return names;
}

int32_t FilterSubtypesController::GetNextVisibleIndex(int32_t current, int32_t step, bool unitStep) const
{
    const std::vector<std::string>* list = SelectedTypeList();
    return FindNextVisibleIndex(current, step, list != nullptr ? *list : items, showEmptyItems, unitStep);
}

std::string FilterSubtypesController::GetItemAt(int32_t index) const
{
    const std::vector<std::string>* list = SelectedTypeList();
    if (list == nullptr)
        return SmartFilledController::GetItemAt(index);
    // This must come before the clamp, whose upper bound would be -1 for an empty list and so
    // below its lower bound, which std::clamp does not allow. For a list of five, index 9 gives
    // the last name and -1 the first.
    if (list->empty())
        return {};
    return (*list)[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(list->size()) - 1))];
}

// ---- Characteristics ----

SqlFragment FilterCharacteristicsController::BuildQuery(const std::string& joins, const SqlFragment& where,
                                                        const std::string& alias,
                                                        const std::string& extraSelect,
                                                        const SqlFragment& prefix)
{
    // The inner select finds the presets that match, and the outer joins then list the
    // characteristics those presets carry, with the category as second column for the callback.
    // The outer part adds no placeholders, so the values are those of prefix followed by those of
    // where.
    SqlFragment query = prefix;
    query.text += "SELECT DISTINCT " + alias +
                  ".name, ct.name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey " + extraSelect +
                  " FROM Preset_Id pi " + joins;
    AppendFragment(query, where);
    query.text +=
        ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics " + alias +
        " ON pc.characteristic_key = " + alias +
        ".key_id JOIN Characteristics_Types ct ON ct.key_id = " + alias + ".type_key ";
    return query;
}

// Fills the items itself and does not call the base class, so prune has no effect here. "All" goes
// into the flat list alone, not into the category lists.
void FilterCharacteristicsController::RefreshItems(const SqlFragment& query, bool /*prune*/)
{
    items.clear();
    if (ShowsAllItem())
        items.emplace_back(kAllItem);
    namesByCategory.clear();
    if (Database* database = GetDatabase())
    {
        CharacteristicRows rows{&items, &namesByCategory};
        database->execute(query.text, query.values, CharacteristicRowCallback, &rows);
        for (auto& [category, names] : namesByCategory)
            SortItems(names);
    }
    // This comes last because it works from the new items, and GetVisibleItems filters the
    // category's names by the result.
    RebuildAvailableItems();
}

void FilterCharacteristicsController::GetCondition(const std::string& /*separator*/, SqlFragment& condition,
                                                   std::string& joins)
{
    condition = {};
    // Nothing is joined without a selection: these are inner joins, and they would drop presets
    // that have no characteristic at all.
    if (selection.empty())
        return;
    joins += " JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
             "pc0.characteristic_key = c0.key_id JOIN Characteristics_Types ct0 ON c0.type_key = ct0.key_id ";
    // The number of placeholders and the values both come from selection, so they match. A preset
    // gives one row for each selected name it carries.
    condition.text = "c0.name IN ( " + SqlPlaceholders(selection.size()) + " )";
    condition.values.assign(selection.begin(), selection.end());
}

void FilterCharacteristicsController::AddCategoryComponent(const std::string& category, FilterListView* view)
{
    if (view == nullptr)
        return;
    // Category and component name must both match, so two differently named views can show the
    // same category side by side. The stored views are called here, so they must still be alive.
    const auto old = std::find_if(categoryViews.begin(), categoryViews.end(),
                                  [&](const auto& entry)
                                  {
                                      return entry.first == category && entry.second != nullptr &&
                                             entry.second->GetListComponent().getName() ==
                                                 view->GetListComponent().getName();
                                  });
    if (old != categoryViews.end())
    {
        // The rebuilt page's view takes the place of the old one, which its
        // parent still owns.
        if (old->second != view)
            if (juce::Component* parent = old->second->GetListComponent().getParentComponent())
                parent->removeChildComponent(&old->second->GetListComponent());
        categoryViews.erase(old);
    }
    categoryViews.emplace_back(category, view);
    // The names are looked up by the last word, so a view registered for "Sound Styles" is filled
    // from the category "Styles".
    const auto names = namesByCategory.find(LastWord(category));
    view->SetItems(names != namesByCategory.end() ? names->second : std::vector<std::string>(),
                   {.clear = true});
}

void FilterCharacteristicsController::DetachComponents()
{
    SmartFilledController::DetachComponents();
    categoryViews.clear();
}

bool FilterCharacteristicsController::HasViewShownIn(const juce::Component& root) const
{
    return SmartFilledController::HasViewShownIn(root) ||
           std::any_of(categoryViews.begin(), categoryViews.end(),
                       [&root](const auto& entry) { return IsViewShownIn(entry.second, root); });
}

void FilterCharacteristicsController::UpdateComponents()
{
    for (const auto& [category, names] : namesByCategory)
        for (const auto& [viewCategory, view] : categoryViews)
        {
            if (viewCategory != category || view == nullptr)
                continue;
            const auto shown = namesByCategory.find(LastWord(viewCategory));
            if (shown != namesByCategory.end())
                view->SetItems(shown->second, {.clear = true});
        }
}

void FilterCharacteristicsController::SetHighlightedIndex(int32_t index)
{
    SmartFilledController::SetHighlightedIndex(index);
    if (index < 0)
        return;
    for (const auto& [category, view] : categoryViews)
        if (category == currentCategory && view != nullptr)
            view->SetHighlightedIndex(static_cast<size_t>(index));
}

// A category that is missing or has no names gives null, and the callers then fall back on the
// flat item list instead of showing nothing.
const std::vector<std::string>* FilterCharacteristicsController::CurrentList() const
{
    const auto it = namesByCategory.find(currentCategory);
    return it == namesByCategory.end() || it->second.empty() ? nullptr : &it->second;
}

std::vector<int32_t> FilterCharacteristicsController::GetVisibleItemIndexes() const
{
    const std::vector<std::string>* list = CurrentList();
    if (list == nullptr)
        return SmartFilledController::GetVisibleItemIndexes();
    std::vector<int32_t> indexes(list->size());
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<int32_t>(i);
    return indexes;
}

std::vector<std::string> FilterCharacteristicsController::GetVisibleItems() const
{
    const std::vector<std::string>* list = CurrentList();
    if (list == nullptr)
        return SmartFilledController::GetVisibleItems();
    std::vector<std::string> names;
    for (const std::string& name : *list)
        if (availableItems.count(name) != 0)
            names.push_back(name);
    return names;
}

int32_t FilterCharacteristicsController::GetNextVisibleIndex(int32_t current, int32_t step,
                                                             bool unitStep) const
{
    const std::vector<std::string>* list = CurrentList();
    return FindNextVisibleIndex(current, step, list != nullptr ? *list : items, showEmptyItems, unitStep);
}

std::string FilterCharacteristicsController::GetItemAt(int32_t index) const
{
    const std::vector<std::string>* list = CurrentList();
    // The test for a negative index comes before the cast, which would turn -1 into a huge number.
    // An index outside the category is left to the base class.
    if (list != nullptr && index >= 0 && static_cast<size_t>(index) < list->size())
        return (*list)[static_cast<size_t>(index)];
    return SmartFilledController::GetItemAt(index);
}

int32_t FilterCharacteristicsController::IndexOfItem(const std::string& name) const
{
    const std::vector<std::string> names = GetVisibleItems();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? 0 : static_cast<int32_t>(it - names.begin());
}

// ---- Instrument variations ----

SqlFragment FilterVariationsController::BuildQuery(const std::string& joins, const SqlFragment& where,
                                                   const std::string& alias, const std::string& extraSelect,
                                                   const SqlFragment& prefix)
{
    SqlFragment query = prefix;
    query.text +=
        "SELECT DISTINCT " + alias + ".display_name as name0 " + extraSelect + " FROM Preset_Id pi " + joins;
    AppendFragment(query, where);
    // Superseded instruments show under their successors.
    std::string excluded;
    // The ids are integers written straight into the text, so no values are added: 3 and 8 would
    // give "NOT IN (3,8)".
    for (const auto& [id, successor] : SupersededInstruments())
        excluded += (excluded.empty() ? "" : ",") + std::to_string(id);
    // where brings its own WHERE keyword, so an empty one needs it added here. AND binds tighter
    // than OR, so alternatives inside where must be in brackets for the exclusion to hold for all
    // of them.
    query.text += (where.text.empty() ? " WHERE " : " AND ") + std::string("pi.instrument_key NOT IN (") +
                  excluded + ")";
    return query;
}

std::string FilterVariationsController::GetItemImagePath(const std::string& name)
{
    // The list shows display names, so the name is mapped to the current product's before the
    // image is looked up.
    return SmartFilledController::GetItemImagePath(GetCurrentProductName(name));
}

void FilterVariationsController::GetCondition(const std::string& separator, SqlFragment& condition,
                                              std::string& joins)
{
    // The base class runs first because its joins are kept in both cases; the special condition
    // below replaces the text and values alone, and needs the variation table joined as v.
    SmartFilledController::GetCondition(separator, condition, joins);
    // This holds for "Multi" alone. Selected together with another variation it keeps the base
    // class's condition. The values are replaced along with the text, since the new text has a
    // single placeholder.
    if (selection.size() == 1 && *selection.begin() == kMultiItem)
    {
        condition.text = "(v.name=? AND pi.instrument_key_part1 != 0 AND pi.instrument_key_part2 != 0)";
        // The name its variation row holds, as the registration writes it.
        condition.values = {SqlValue(GetInstrumentName(kMultiInstrument, /*withVersion=*/true))};
    }
}

} // namespace Brenvik::JuceBrenvikLib
