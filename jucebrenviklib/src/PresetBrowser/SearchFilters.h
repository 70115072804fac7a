#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

class FilterListView;
class PresetBrowserController;
class SmartFilledController;

// The browser's active filters: every name selected in one of its filter
// lists, in the order of the lists, shown as chips on the active-filters
// strip; removing one deselects it in its list. Message thread only.
class SearchFilters
{
public:
    struct Filter
    {
        SmartFilledController* list = nullptr;
        std::string name;
    };

    explicit SearchFilters(PresetBrowserController& browser) : mBrowser(browser) {}

    // Reads the selections again and gives the strip the names.
    void UpdateFromControllers();
    // Deselects the filter at index (out of range: nothing); refilter runs
    // the result list again.
    void RemoveFilter(size_t index, bool refilter);

    // The strip that shows the chips, not owned; null detaches it.
    void SetStrip(FilterListView* strip) { mStrip = strip; }
    FilterListView* GetStrip() const { return mStrip; }
    PresetBrowserController& GetBrowserController() const { return mBrowser; }
    const std::vector<Filter>& GetFilters() const { return mFilters; }

private:
    PresetBrowserController& mBrowser;
    FilterListView* mStrip = nullptr;
    std::vector<Filter> mFilters;
};

} // namespace Brenvik::JuceBrenvikLib
