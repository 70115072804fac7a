/*
 * Runs one filter list of the preset browser: its item names, which of them are available, which
 * are selected, and the views that show them. Setup comes first, since the database is reached
 * through the browser controller it stores. BuildQuery and RefreshItems fill the items, SelectItem
 * and SetSelectedItems change the selection and can tell the browser, and GetCondition turns the
 * selection into SQL. Controller and views know each other by raw pointer, so Hold and Release
 * keep a record in the view that lets whichever is destroyed first unlink itself.
 */
#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>

#include "jucebrenviklib/src/core/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// context std::vector<std::string>: the first column of rows that have one.
int PresentFirstValueRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount >= 1 && values[0] != nullptr)
        static_cast<std::vector<std::string>*>(context)->emplace_back(values[0]);
    return 0;
}

// Fills a map from name to description. A row that lacks either value is skipped, and a repeated
// name keeps its last description.
int DescriptionRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*static_cast<std::map<std::string, std::string>*>(context))[values[0]] = values[1];
    return 0;
}

// Keys of a one-column lookup; a row of another width stops the statement.
int KeyRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount != 1)
        return 1;
    if (values[0] != nullptr)
        static_cast<std::vector<int64_t>*>(context)->push_back(LeadingNumber(values[0]));
    return 0;
}

bool CaseInsensitiveLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
                                            // The casts are needed because std::toupper is
                                            // undefined for negative values, which a plain char
                                            // can have for non-ASCII bytes.
                                            return std::toupper(static_cast<unsigned char>(x)) <
                                                   std::toupper(static_cast<unsigned char>(y));
                                        });
}

// Text and values are joined in one step, so the placeholders and the values bound to them stay in
// the same order.
void Append(SqlFragment& to, const SqlFragment& from)
{
    to.text += from.text;
    to.values.insert(to.values.end(), from.values.begin(), from.values.end());
}

} // namespace

void SmartFilledController::Setup(const FilterListDescription& setup, PresetBrowserController* browser)
{
    description = setup;
    browserController = browser;
    // Must come after the two assignments: it reads the display name from description and reaches
    // the database through browserController.
    LoadDescriptions();
}

// Null before Setup and while the browser has no model. Callers then load nothing instead of
// failing.
Database* SmartFilledController::GetDatabase() const
{
    if (browserController == nullptr || browserController->GetModel() == nullptr)
        return nullptr;
    return browserController->GetModel()->GetDatabase();
}

void SmartFilledController::LoadDescriptions()
{
    Database* database = GetDatabase();
    if (database == nullptr)
        return;
    // The descriptions are looked up by the list's display name, not by its table name.
    database->execute("SELECT name, description FROM Descriptions WHERE table_display_name=?;",
                      {SqlValue(description.displayName)}, DescriptionRowCallback, &descriptions);
}

// Tells every list that still shows this view to drop its pointer, so none calls a destroyed view.
FilterListView::~FilterListView()
{
    // The entries are moved to a local first, so the loop does not depend on mShownBy. A list that
    // uses the view both as a component and as its home view occurs twice; its second ForgetView
    // finds no pointer left to drop.
    const std::vector<SmartFilledController*> lists = std::move(mShownBy);
    for (SmartFilledController* list : lists)
        list->ForgetView(this);
}

// Takes this list out of each view's record; otherwise a view that outlives it would call
// ForgetView on a destroyed object.
SmartFilledController::~SmartFilledController()
{
    for (FilterListView* view : components)
        Release(view);
    Release(homeComponent);
}

// Adds one entry per role, so a view that is both a component and the home view is recorded twice.
void SmartFilledController::Hold(FilterListView* view)
{
    if (view != nullptr)
        view->mShownBy.push_back(this);
}

void SmartFilledController::Release(FilterListView* view)
{
    if (view == nullptr)
        return;
    auto& lists = view->mShownBy;
    // Removes a single entry, the counterpart of one Hold. The view's other role, if it has one,
    // stays recorded.
    if (const auto it = std::find(lists.begin(), lists.end(), this); it != lists.end())
        lists.erase(it);
}

// Called from the view's destructor, which has already emptied its record; that is why nothing is
// released here.
void SmartFilledController::ForgetView(FilterListView* view)
{
    components.erase(std::remove(components.begin(), components.end(), view), components.end());
    if (homeComponent == view)
        homeComponent = nullptr;
    RemoveComponent(view);
}

void SmartFilledController::AddComponent(FilterListView* view)
{
    // Turning away duplicates keeps one Hold for each component, which the single Release later
    // relies on.
    if (view == nullptr || std::find(components.begin(), components.end(), view) != components.end())
        return;
    components.push_back(view);
    Hold(view);
    view->AttachController(this);
    view->SetItems(items, {.clear = true});
}

void SmartFilledController::SetHomeComponent(FilterListView* view)
{
    // The old view is released before the pointer is overwritten. Setting the same view again
    // removes one entry and adds one, so the record stays balanced. Unlike AddComponent this does
    // not fill the view; it gets its items with the next UpdateComponents.
    Release(homeComponent);
    homeComponent = view;
    Hold(view);
    if (view != nullptr)
        view->AttachController(this);
}

bool SmartFilledController::IsViewShownIn(FilterListView* view, const juce::Component& root)
{
    if (view == nullptr)
        return false;
    // isVisible reports only a component's own flag, so each parent is asked up to root. The flag
    // of root itself does not count.
    for (const juce::Component* c = &view->GetListComponent(); c != nullptr && c != &root;
         c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

bool SmartFilledController::HasViewShownIn(const juce::Component& root) const
{
    return IsViewShownIn(homeComponent, root) ||
           std::any_of(components.begin(), components.end(),
                       [&root](FilterListView* view) { return IsViewShownIn(view, root); });
}

void SmartFilledController::DetachComponents()
{
    // The views are released while the pointers are still known; clearing first would leave this
    // list in their records.
    for (FilterListView* view : components)
        Release(view);
    Release(homeComponent);
    components.clear();
    homeComponent = nullptr;
}

SqlFragment SmartFilledController::BuildQuery(const std::string& joins, const SqlFragment& where,
                                              const std::string& alias, const std::string& extraSelect,
                                              const SqlFragment& prefix)
{
    // The prefix leads both text and values, because its placeholders come before those of the
    // where part.
    SqlFragment query = prefix;
    query.text += "SELECT DISTINCT " + alias + (useDisplayName ? ".display_name" : ".name") + " " +
                  extraSelect + " FROM Preset_Id pi " + joins;
    Append(query, where);
    if (!description.conditionColumn.empty())
    {
        // A where part that is not empty must bring its own WHERE, since the list's condition then
        // joins it with AND.
        query.text += (where.text.empty() ? " WHERE " : " AND ") + alias + "." + description.conditionColumn;
        // Kind 0 compares for equality and 1 for inequality. With another kind the bare column is
        // the condition, and no value may be bound because there is no placeholder for it.
        if (description.conditionKind == 0 || description.conditionKind == 1)
        {
            query.text += description.conditionKind == 0 ? " = ?" : " != ?";
            query.values.emplace_back(description.conditionValue);
        }
    }
    return query;
}

// Replaces the items with the query's names, after kAllItem if the list shows it. Without prune,
// selected names that the query no longer returns stay selected.
void SmartFilledController::RefreshItems(const SqlFragment& query, bool prune)
{
    items.clear();
    if (ShowsAllItem())
        items.emplace_back(kAllItem);
    // Without a database the list holds at most kAllItem.
    if (Database* database = GetDatabase())
    {
        std::vector<std::string> names;
        database->execute(query.text, query.values, PresentFirstValueRowCallback, &names);
        SortItems(names);
        items.insert(items.end(), names.begin(), names.end());
    }
    RebuildAvailableItems();
    if (prune)
    {
        // Erasing from a set invalidates the iterator, so the loop goes on from the one erase
        // returns. Pruning sends no notification.
        for (auto it = selection.begin(); it != selection.end();)
            it = std::find(items.begin(), items.end(), *it) == items.end() ? selection.erase(it)
                                                                           : std::next(it);
    }
}

void SmartFilledController::SortItems(std::vector<std::string>& list)
{
    // The sort is stable: names that differ only in case compare as equal and keep the order the
    // query gave them.
    if (description.sortItems)
        std::stable_sort(list.begin(), list.end(), CaseInsensitiveLess);
}

// The components are asked in the order they were added, and the first path that is not empty
// wins. The home view is not asked.
std::string SmartFilledController::GetItemImagePath(const std::string& name)
{
    for (FilterListView* view : components)
    {
        if (view == nullptr)
            continue;
        std::string path = view->GetImagePath(name, false, true);
        if (!path.empty())
            return path;
    }
    return {};
}

void SmartFilledController::ClearSelection(bool notify)
{
    // Does nothing when the selection is already empty, so no needless notification goes out.
    SetSelectedItems({}, notify);
}

void SmartFilledController::UpdateComponents()
{
    for (FilterListView* view : components)
        if (view != nullptr)
            view->SetItems(items, {.clear = true});
    if (homeComponent != nullptr)
        homeComponent->SetItems(items, {.clear = true});
}

void SmartFilledController::NotifySelectionChanged()
{
    if (browserController != nullptr)
        browserController->OnFiltersChanged(this);
}

void SmartFilledController::SetHighlightedIndex(int32_t index)
{
    highlightedIndex = index;
    for (FilterListView* view : components)
    {
        if (view == nullptr)
            continue;
        // A negative index means no highlight.
        if (index < 0)
            view->ClearHighlight();
        else
            view->SetHighlightedIndex(static_cast<size_t>(index));
    }
    // Only the first component scrolls to the highlighted item, and not when the highlight is
    // cleared.
    if (!components.empty() && components.front() != nullptr && index >= 0)
        components.front()->ScrollToIndex(static_cast<size_t>(index));
}

void SmartFilledController::SelectHighlightedItem()
{
    if (highlightedIndex < 0 || static_cast<size_t>(highlightedIndex) >= items.size())
        return;
    // SelectItem toggles, so a highlighted item that is already selected gets deselected.
    SelectItem(items[static_cast<size_t>(highlightedIndex)], {.refreshFilters = true});
    // Read again after SelectItem. Should the highlight be cleared meanwhile, -1 turns into a huge
    // size_t and the bounds tests below skip the update.
    const auto index = static_cast<size_t>(highlightedIndex);
    for (FilterListView* view : components)
        if (view != nullptr && index < view->GetItemButtonCount())
            view->UpdateItem(index);
    if (homeComponent != nullptr && index < homeComponent->GetItemButtonCount())
        homeComponent->UpdateItem(index);
}

// The results are positions in items, not positions among the visible rows: with items A, B, C and
// B hidden they are 0 and 2.
std::vector<int32_t> SmartFilledController::GetVisibleItemIndexes() const
{
    std::vector<int32_t> indexes;
    for (size_t i = 0; i < items.size(); ++i)
        if (IsItemVisible(items[i], showEmptyItems))
            indexes.push_back(static_cast<int32_t>(i));
    return indexes;
}

std::vector<std::string> SmartFilledController::GetVisibleItems() const
{
    std::vector<std::string> names;
    for (int32_t index : GetVisibleItemIndexes())
        if (index >= 0 && static_cast<size_t>(index) < items.size())
            names.push_back(items[static_cast<size_t>(index)]);
    return names;
}

// Goes by availability alone. Unlike the visible indexes, it ignores the selection and whether the
// list is expanded.
std::vector<int32_t> SmartFilledController::GetAvailableItemIndexes() const
{
    std::vector<int32_t> indexes;
    if (browserController == nullptr)
        return indexes;
    for (size_t i = 0; i < items.size(); ++i)
        if (availableItems.count(items[i]) != 0)
            indexes.push_back(static_cast<int32_t>(i));
    return indexes;
}

int32_t SmartFilledController::GetNextVisibleIndex(int32_t current, int32_t step, bool unitStep) const
{
    return FindNextVisibleIndex(current, step, items, showEmptyItems, unitStep);
}

std::string SmartFilledController::GetItemAt(int32_t index) const
{
    // Covers the -1 that IndexOfItem returns for an unknown name; the result is then an empty
    // string.
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return {};
    return items[static_cast<size_t>(index)];
}

int32_t SmartFilledController::IndexOfItem(const std::string& name) const
{
    const auto it = std::find(items.begin(), items.end(), name);
    return it == items.end() ? -1 : static_cast<int32_t>(it - items.begin());
}

void SmartFilledController::GetCondition(const std::string& separator, SqlFragment& condition,
                                         std::string& /*joins*/)
{
    // Whatever the caller had in condition is dropped, and an empty selection leaves it empty.
    // AppendSelectionCondition counts on this fresh start for its opening bracket.
    condition = {};
    if (!selection.empty())
        AppendSelectionCondition(separator, condition, selection);
}

void SmartFilledController::SetDisplayMode(bool expand)
{
    expanded = expand;
    std::vector<FilterListView*> views = components;
    // The home view may be null, which the loop tests for.
    views.push_back(homeComponent);
    for (FilterListView* view : views)
    {
        if (view == nullptr || (!view->GetListComponent().isEnabled() && !view->StaysActiveWhileDisabled()))
            continue;
        // A collapsed list stays visible only while something is selected, and then shows just the
        // selected items. An expanded one shows without that restriction.
        view->GetListComponent().setVisible(expanded || !selection.empty());
        view->SetOnlySelectedItems(!expanded && !selection.empty());
        for (size_t i = 0; i < view->GetItemButtonCount(); ++i)
            view->UpdateItem(i);
        view->UpdateLayout();
    }
}

void SmartFilledController::SetAllItem(bool show, bool hidden)
{
    if (show == hasAllItem)
        return;
    if (show && !hidden)
    {
        items.insert(items.begin(), kAllItem);
        availableItems.insert(kAllItem);
    }
    else if (!items.empty())
    {
        // Also reached for show together with hidden. Only the front needs checking, because the
        // entry is always placed there.
        if (items.front() == kAllItem)
            items.erase(items.begin());
        availableItems.erase(kAllItem);
    }
    // With show and hidden both true, hasAllItem is set although kAllItem is not among the items;
    // SetSelectedItems then still reads that name as a request to clear the selection.
    hasAllItem = show;
    allItemHidden = hidden;
    UpdateComponents();
}

// Toggles the name. In a list without multiple selection that holds A, choosing B leaves only B,
// while keepOthers leaves A and B; choosing A again removes A.
void SmartFilledController::SelectItem(const std::string& name, SelectOptions options)
{
    if (selection.count(name) == 0)
    {
        if (!description.multipleSelection && !options.keepOthers && !selection.empty())
        {
            selection.clear();
            OnSelectionReplaced();
        }
        selection.insert(name);
        // Only selecting counts as usage; deselecting reports nothing.
        if (browserController != nullptr && browserController->GetPresetManager() != nullptr)
            browserController->GetPresetManager()->AddUsageEvent("Filter", description.displayName, name, 1);
    }
    else
    {
        selection.erase(name);
    }
    // The views are updated first, then the browser is notified, and the chips come last, so that
    // they reflect the selections as the notification left them.
    UpdateComponents();
    if (options.notify)
        NotifySelectionChanged();
    if (options.refreshFilters && browserController != nullptr)
        browserController->GetSearchFilters().UpdateFromControllers();
}

void SmartFilledController::SetSelectedItems(const std::vector<std::string>& names, bool notify)
{
    // Clearing an empty selection changes nothing, so neither the views nor the browser are
    // bothered.
    if (names.empty() && selection.empty())
        return;
    selection = std::set<std::string>(names.begin(), names.end());
    // Choosing kAllItem means no restriction, so it empties the selection even when other names
    // come with it.
    if (hasAllItem && selection.count(kAllItem) != 0)
        selection.clear();
    UpdateComponents();
    if (notify)
        NotifySelectionChanged();
}

void SmartFilledController::AddItem(const std::string& name)
{
    availableItems.insert(name);
    selection.insert(name);
    // A new name goes to the end, whatever the list's sorting, and stays there until the next
    // RefreshItems.
    if (std::find(items.begin(), items.end(), name) == items.end())
        items.push_back(name);
    // Makes all items available again, which ends a narrower set from SetAvailableItems, and
    // updates the views.
    RebuildAvailableItems();
}

void SmartFilledController::ShowItemInfo(juce::Component& item, bool startsRow, bool endsRow, float size)
{
    // dynamic_cast of a null pointer gives null, so a missing controller or browser component
    // simply ends the call.
    juce::Component* view = browserController != nullptr ? browserController->GetBrowserComponent() : nullptr;
    if (auto* browser = dynamic_cast<IPresetBrowser*>(view))
        browser->ShowItemInfo(item, startsRow, endsRow, size);
}

void SmartFilledController::UpdateMultipleSelection(bool resetPanels)
{
    juce::Component* view = browserController != nullptr ? browserController->GetBrowserComponent() : nullptr;
    auto* browser = dynamic_cast<IPresetBrowser*>(view);
    if (browser == nullptr)
        return;
    // The command key (Ctrl outside macOS) makes a single-selection list count as multiple while
    // it is held, as read at the moment of this call.
    const bool multiple =
        description.multipleSelection || juce::ModifierKeys::getCurrentModifiers().isCommandDown();
    if (!multiple && resetPanels)
        browser->ResetFilterPanels();
    browser->OnMultipleSelection(multiple);
}

void SmartFilledController::SetAvailableItems(const std::set<std::string>& names)
{
    // Changes only what is available; items keeps its entries, and IsItemVisible hides those that
    // are not in the set.
    availableItems = names;
    if (ShowsAllItem())
        availableItems.insert(kAllItem);
    UpdateComponents();
}

bool SmartFilledController::IsItemVisible(const std::string& name, bool allowEmpty) const
{
    // The order of the tests matters: an empty name is refused even when selected, and a selected
    // name shows even when the list is collapsed or the name is unavailable.
    if (!allowEmpty && name.empty())
        return false;
    if (selection.count(name) != 0)
        return true;
    return expanded && (enableAllItems || availableItems.count(name) != 0);
}

void SmartFilledController::RebuildAvailableItems()
{
    availableItems = std::set<std::string>(items.begin(), items.end());
    if (ShowsAllItem())
        availableItems.insert(kAllItem);
    UpdateComponents();
}

int32_t SmartFilledController::FindNextVisibleIndex(int32_t current, int32_t step,
                                                    const std::vector<std::string>& list, bool allowEmpty,
                                                    bool unitStep) const
{
    const auto n = static_cast<int32_t>(list.size());
    // Also keeps the modulo below from dividing by zero.
    if (step == 0 || n == 0)
        return current;
    // Keeps only the direction: a step of -5 becomes -1.
    if (unitStep)
        step = step > 0 ? 1 : -1;
    const auto inside = [n](int32_t c) { return c >= 0 && c < n; };
    // kAllItem is a stop even where IsItemVisible would refuse it, as in a collapsed list.
    const auto stops = [&](int32_t c)
    {
        const std::string& name = list[static_cast<size_t>(c)];
        return IsItemVisible(name, allowEmpty) || (hasAllItem && name == kAllItem);
    };
    // Example with five items of which 0, 1 and 4 are visible: from 1 with step 1 the search
    // passes 2 and 3 and returns 4.
    int32_t c = current + step;
    if (c >= 0)
        while (inside(c) && !stops(c))
            c += step;
    if (!inside(c) && wrapNavigation)
    {
        // The remainder of a negative number is negative in C++, hence the second modulo: with n =
        // 5, -1 becomes 4 and 5 becomes 0.
        c = ((c % n) + n) % n;
        // Stopping at current ends the search after one lap when there is no other stop.
        while (inside(c) && c != current && !stops(c))
            c += step;
    }
    if (inside(c))
        return c;
    const std::string atCurrent = inside(current) ? list[static_cast<size_t>(current)] : std::string();
    // Nothing to stop at in this direction, so the position stays where it is if its item is
    // visible.
    if (IsItemVisible(atCurrent, allowEmpty))
        return current;
    // Otherwise the result is the end that was passed: with n = 5, 5 gives 4 and -2 gives 0.
    return std::clamp(c, 0, n - 1);
}

void SmartFilledController::AppendSelectionCondition(const std::string& separator, SqlFragment& condition,
                                                     const std::set<std::string>& names)
{
    // Empty names are left out. If none remain, the condition is left as it was.
    SqlValues wanted;
    for (const std::string& name : names)
        if (!name.empty())
            wanted.emplace_back(name);
    Database* database = GetDatabase();
    if (wanted.empty() || database == nullptr)
        return;
    std::string lookup = "SELECT key_id FROM " + description.tableName + " WHERE " +
                         (useDisplayName ? "display_name" : "name") + " IN (" +
                         SqlPlaceholders(wanted.size()) + ")";
    if (!description.conditionColumn.empty())
    {
        lookup += " AND " + description.conditionColumn + " = ?";
        wanted.emplace_back(description.conditionValue);
    }
    // In key order, whatever index the lookup uses.
    lookup += " ORDER BY key_id";
    std::vector<int64_t> keys;
    database->execute(lookup, wanted, KeyRowCallback, &keys);
    // With keys 3 and 7, column "pi.pack" and separator " OR ", the text becomes "(pi.pack=? OR
    // pi.pack=?)" with the values 3 and 7. The empty text is what marks the first key.
    for (int64_t key : keys)
    {
        condition.text += (condition.text.empty() ? "(" : separator) + description.columnName + "=?";
        condition.values.emplace_back(key);
    }
    // The bracket was opened only if a key was found; without one the text stays empty.
    if (!keys.empty())
        condition.text += ")";
}

} // namespace Brenvik::JuceBrenvikLib
