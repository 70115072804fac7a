/*
 * Keeps a flat list of the names selected in the browser's filter lists and mirrors it on the
 * strip. Each update rebuilds it from the lists, so the chips are only a copy of their selections.
 * Removal goes the other way: it deselects the name in its list, and that change brings the
 * rebuild.
 */
#include "jucebrenviklib/src/PresetBrowser/SearchFilters.h"

#include "jucebrenviklib/src/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/PresetBrowser/SmartFilledController.h"

namespace Brenvik::JuceBrenvikLib
{

void SearchFilters::UpdateFromControllers()
{
    mFilters.clear();
    for (SmartFilledController* list : mBrowser.GetFilterLists())
        for (const std::string& name : list->GetSelection())
            // "All" and an empty name stand for no filter.
            if (!name.empty() && name != SmartFilledController::kAllItem)
                mFilters.push_back({list, name});
    // The filters are already collected here, so GetFilters is up to date even while no strip is
    // attached.
    if (mStrip == nullptr)
        return;
    std::vector<std::string> names;
    names.reserve(mFilters.size());
    for (const Filter& filter : mFilters)
        names.push_back(filter.name);
    mStrip->SetItems(names, false, true);
}

void SearchFilters::RemoveFilter(size_t index, bool refilter)
{
    if (index >= mFilters.size())
        return;
    // Taken by value because SelectItem leads to a rebuild that clears mFilters, and a reference
    // would then point to a destroyed entry.
    const Filter filter = mFilters[index];
    // Selecting a selected name deselects it; the list then rebuilds the chips.
    if (filter.list->GetSelection().count(filter.name) != 0)
        filter.list->SelectItem(filter.name, true, refilter, true);
    else
        UpdateFromControllers();
}

} // namespace Brenvik::JuceBrenvikLib
