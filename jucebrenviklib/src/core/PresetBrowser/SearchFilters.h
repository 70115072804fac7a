#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

class FilterListView;
class PresetBrowserController;
class SmartFilledController;

// The browser's active filters: every name selected in one of its filter
// lists, in the order the names were chosen, shown as chips on the
// active-filters strip; removing one deselects it in its list. It also
// finds the names that a search text matches, for the search's chips.
// Message thread only.
class SearchFilters
{
public:
    enum FiltersCategories : int32_t
    {
        kInstrument = 0,
        kType = 1,
        kSubtype = 2,
        kStyle = 3,
        kBank = 4,
        kStoreBank = 5,
        kStorePreset = 6,
        kDesigner = 7,
        kArtist = 8,
    };
    static constexpr int32_t kCategoryCount = 9;

    struct Filter
    {
        FiltersCategories category = kType;
        std::string name;
        // The filter list that holds the name; null where the product has
        // none for the category (the store's).
        SmartFilledController* list = nullptr;
    };

    explicit SearchFilters(PresetBrowserController& browser) : mBrowser(browser) {}

    // Follows the selections of the lists: filters whose name is no longer
    // selected go, new names are appended; then the strip gets the names.
    void UpdateFromControllers();
    // Removes the filter at index (out of range: nothing); runAction first
    // deselects its name in its list, which refilters.
    void RemoveFilter(size_t index, bool runAction);
    // The filter of a category and name, bound to its list. Throws
    // std::runtime_error "Filter callback not found" above the last category.
    Filter MakeFilter(int32_t category, const std::string& name);
    // Makes the filter's name a selected item of its list and refilters; a
    // store pack or preset is shown by the store.
    void ApplyFilter(const Filter& filter);
    bool IsActive(FiltersCategories category, const std::string& name) const;

    // The names of a category's table that the text matches, in the
    // preset's visible set; at most limit. Only types, subtypes, styles and
    // banks are searched. The text is matched literally.
    std::vector<std::string> FindMatches(FiltersCategories category, const std::string& text, size_t limit);
    static const char* GetDisplayName(int32_t category);

    // The strip that shows the chips, not owned; null detaches it.
    void SetStrip(FilterListView* strip) { mStrip = strip; }
    FilterListView* GetStrip() const { return mStrip; }
    PresetBrowserController& GetBrowserController() const { return mBrowser; }
    const std::vector<Filter>& GetFilters() const { return mFilters; }

private:
    void SyncCategory(SmartFilledController& list, FiltersCategories category);
    void LeaveSubtypeWalk();
    SmartFilledController* ListOf(FiltersCategories category) const;

    PresetBrowserController& mBrowser;
    FilterListView* mStrip = nullptr;
    std::vector<Filter> mFilters;
    // A list's selection change reaches here again while syncing.
    bool mUpdating = false;
};

} // namespace Brenvik::JuceBrenvikLib
