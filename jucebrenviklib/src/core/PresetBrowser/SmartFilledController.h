#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

// The model behind one filter list of the preset browser: its item names
// read from the preset database under the other lists' filters, its
// selection, the names still available, an optional "All" item and the item
// descriptions. It draws nothing; the attached views are handed the items
// whenever they change. Message thread only.
namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserController;
class FilterListView;

// How a list reads its lookup table. Table, column and alias are the
// program's own identifiers; the fixed condition's value is bound.
struct FilterListDescription
{
    FilterListDescription() = default;
    FilterListDescription(std::string table, std::string column, std::string display, std::string alias)
        : tableName(std::move(table)), columnName(std::move(column)), displayName(std::move(display)),
          tableAlias(std::move(alias))
    {
    }

    std::string tableName;
    std::string columnName;
    std::string displayName;
    std::string tableAlias;
    std::string conditionColumn;
    std::string conditionValue;
    // 0: " = ", 1: " != ", anything else: no fixed condition operator.
    int32_t conditionKind = 0;
    bool sortItems = true;
    bool multipleSelection = false;
};

class SmartFilledController
{
public:
    // Stands for no filter; never looked up in the database.
    static constexpr const char* kAllItem = "All";

    SmartFilledController() = default;
    virtual ~SmartFilledController();
    SmartFilledController(const SmartFilledController&) = delete;
    SmartFilledController& operator=(const SmartFilledController&) = delete;

    virtual void Setup(const FilterListDescription& setup, PresetBrowserController* browser);
    // A view that holds per-item child views tells before it destroys one.
    virtual void RemoveComponent(FilterListView* /*view*/) {}
    virtual void DetachComponents();
    // Whether one of the attached views shows within root: it and its
    // parents up to root are visible.
    virtual bool HasViewShownIn(const juce::Component& root) const;
    // The item names under the other filters: joins links Preset_Id pi to
    // this list's table under alias, where is empty or starts with
    // " WHERE ", prefix goes in front (a WITH clause or nothing).
    virtual SqlFragment BuildQuery(const std::string& joins, const SqlFragment& where,
                                   const std::string& alias, const std::string& extraSelect,
                                   const SqlFragment& prefix);
    // Re-reads the items; prune drops selected names that are gone.
    virtual void RefreshItems(const SqlFragment& query, bool prune);
    virtual void SortItems(std::vector<std::string>& list);
    virtual std::string GetItemImagePath(const std::string& name);
    virtual void ClearSelection(bool notify);
    virtual void UpdateComponents();
    virtual void NotifySelectionChanged();
    virtual void SetHighlightedIndex(int32_t index);
    virtual void SelectHighlightedItem();
    virtual std::vector<int32_t> GetVisibleItemIndexes() const;
    virtual std::vector<std::string> GetVisibleItems() const;
    virtual std::vector<int32_t> GetAvailableItemIndexes() const;
    virtual int32_t GetNextVisibleIndex(int32_t current, int32_t step, bool unitStep) const;
    virtual std::string GetItemAt(int32_t index) const;
    // After a single-choice click replaced the selection.
    virtual void OnSelectionReplaced() {}
    virtual int32_t IndexOfItem(const std::string& name) const;
    // The selection as a condition on Preset_Id (empty for no selection);
    // joins is the caller's join text, which some lists add to.
    virtual void GetCondition(const std::string& separator, SqlFragment& condition, std::string& joins);

    void AddComponent(FilterListView* view);
    void SetHomeComponent(FilterListView* view);
    void SetDisplayMode(bool expand);
    void SetAllItem(bool show, bool hidden);
    // A click on name: keepOthers extends a single-choice selection,
    // notify tells the listeners, refreshFilters updates the search filters.
    struct SelectOptions
    {
        bool keepOthers = false;
        bool notify = false;
        bool refreshFilters = false;
    };
    void SelectItem(const std::string& name, SelectOptions options);
    void SetSelectedItems(const std::vector<std::string>& names, bool notify);
    // A name typed into a view's add item: listed, available and selected,
    // and every view shows it.
    void AddItem(const std::string& name);
    // Hands a clicked item to the browser view's item information, with
    // where it sits in its row; nothing without a browser view.
    virtual void ShowItemInfo(juce::Component& item, bool startsRow, bool endsRow, float size);
    // Before a click in a view: tells the browser view whether the click
    // extends the selection (a multiple-choice list, or Command held); one
    // that does not closes the filter panels first when resetPanels.
    void UpdateMultipleSelection(bool resetPanels);
    void SetAvailableItems(const std::set<std::string>& names);
    bool IsItemVisible(const std::string& name, bool allowEmpty) const;
    void RebuildAvailableItems();
    int32_t FindNextVisibleIndex(int32_t current, int32_t step, const std::vector<std::string>& list,
                                 bool allowEmpty, bool unitStep) const;
    // Appends "(column=? OR column=? ...)" with the keys of names bound.
    void AppendSelectionCondition(const std::string& separator, SqlFragment& condition,
                                  const std::set<std::string>& names);

    const std::vector<std::string>& GetItems() const { return items; }
    const std::set<std::string>& GetSelection() const { return selection; }
    const std::set<std::string>& GetAvailable() const { return availableItems; }
    const std::map<std::string, std::string>& GetDescriptions() const { return descriptions; }
    const std::vector<FilterListView*>& GetComponents() const { return components; }
    const std::string& GetDisplayName() const { return description.displayName; }
    int32_t GetHighlightedIndex() const { return highlightedIndex; }
    PresetBrowserController* GetBrowserController() const { return browserController; }
    bool IsExpanded() const { return expanded; }
    bool HasAllItem() const { return hasAllItem; }

    bool enabled = true;
    bool updateAvailability = true;
    bool enableAllItems = false;
    bool showEmptyItems = true;
    bool wrapNavigation = false;
    bool useDisplayName = false;

protected:
    static bool IsViewShownIn(FilterListView* view, const juce::Component& root);
    // The view's record of this list, kept beside components and the home
    // component.
    void Hold(FilterListView* view);
    void Release(FilterListView* view);
    // A view that is being destroyed leaves every place of this list.
    friend class FilterListView;
    void ForgetView(FilterListView* view);
    // The browser's database, null before Setup or without one.
    Database* GetDatabase() const;
    bool ShowsAllItem() const { return hasAllItem && !allItemHidden; }
    void LoadDescriptions();

    PresetBrowserController* browserController = nullptr;
    std::vector<FilterListView*> components;
    FilterListView* homeComponent = nullptr;
    FilterListDescription description;
    bool expanded = true;
    bool hasAllItem = false;
    bool allItemHidden = false;
    int32_t highlightedIndex = -1;
    std::vector<std::string> items;
    std::set<std::string> selection;
    std::set<std::string> availableItems;
    std::map<std::string, std::string> descriptions;
};

} // namespace Brenvik::JuceBrenvikLib
