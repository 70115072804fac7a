#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace juce
{
class Component;
}

// What a filter list asks of a view that shows its items; the list view
// widgets implement it, and the list never owns one.
namespace Brenvik::JuceBrenvikLib
{

class SearchFilters;
class SmartFilledController;

class FilterListView
{
public:
    FilterListView() = default;
    FilterListView(const FilterListView&) = delete;
    FilterListView& operator=(const FilterListView&) = delete;
    // Leaves every list that still shows its items in it, so that a view
    // may go before the lists it was attached to.
    virtual ~FilterListView();

    // What new items do to the selection states the list keeps by name:
    // remember keeps each name's state for when it comes back, clear
    // forgets the states kept so far.
    struct ItemStates
    {
        bool remember = false;
        bool clear = false;
    };
    virtual void SetItems(const std::vector<std::string>& names, ItemStates states) = 0;
    virtual void UpdateItem(size_t index) = 0;
    virtual void SetHighlightedIndex(size_t index) = 0;
    virtual void ClearHighlight() = 0;
    virtual void ScrollToIndex(size_t index) = 0;
    virtual void UpdateLayout() = 0;
    virtual void UpdateTitleColour() = 0;
    virtual void SetOnlySelectedItems(bool only) = 0;
    // The image file of an item; empty when none.
    virtual std::string GetImagePath(const std::string& name, bool hover, bool useDefault) = 0;
    // The folder of the item images, as a path of the file system ending in
    // its separator; empty when the view shows no images.
    virtual std::string GetImageFolderPath() { return {}; }
    virtual size_t GetItemButtonCount() const = 0;
    virtual juce::Component& GetListComponent() = 0;
    // A view that keeps reacting while it or a parent is disabled is still
    // laid out by its list.
    virtual bool StaysActiveWhileDisabled() const { return false; }
    // A view that keeps its items and selection in the list takes it here;
    // the others keep their own.
    virtual void AttachController(SmartFilledController* /*controller*/) {}
    // The active-filters strip takes the browser's active filters here.
    virtual void AttachSearchFilters(SearchFilters* /*filters*/) {}

private:
    friend class SmartFilledController;
    // The lists that hold this view; they keep it up to date.
    std::vector<SmartFilledController*> mShownBy;
};

} // namespace Brenvik::JuceBrenvikLib
