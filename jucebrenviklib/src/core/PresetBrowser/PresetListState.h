#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/PresetDatabase/SqlText.h"

namespace Brenvik::JuceBrenvikLib
{

// How the browser's result list is asked for (list mode, sort order, search
// text, shuffle) and what the last filtering left: the query's words and
// the listed names. A save or a deletion requests a refresh, run a moment
// later so that requests close together read the library once. Message
// thread.
class PresetListState
{
public:
    // refresh reads the filter lists and the result list again; with
    // revealCurrent the current preset's row comes into view.
    explicit PresetListState(std::function<void(bool revealCurrent)> refresh);
    ~PresetListState();
    PresetListState(const PresetListState&) = delete;
    PresetListState& operator=(const PresetListState&) = delete;

    PresetListOptions& GetListOptions() { return mOptions; }
    const PresetListOptions& GetListOptions() const { return mOptions; }
    const std::string& GetSearchText() const { return mSearchText; }
    void SetSearchText(const std::string& text) { mSearchText = text; }
    void SetShuffle(bool shuffle) { mShuffle = shuffle; }
    // The browser's favourites button: favourites lead the list.
    void SetFavoritesToggle(bool on) { mFavoritesToggle = on; }
    bool IsFavoritesToggleOn() const { return mFavoritesToggle; }
    // The variation of the instrument the list is narrowed to; key 0 and
    // not selected: every variation.
    void SetVariation(bool selected, int32_t key)
    {
        mVariationSelected = selected;
        mVariationKey = key;
    }
    bool IsVariationSelected() const { return mVariationSelected; }
    int32_t GetVariationKey() const { return mVariationKey; }
    // The result rows the view has selected.
    void SetSelectedRows(std::vector<int32_t> rows) { mSelectedRows = std::move(rows); }
    const std::vector<int32_t>& GetSelectedRows() const { return mSelectedRows; }
    // What a query of the result list reads under, the tag of the tag list
    // and the instruments given.
    PresetListQueryInput QueryInput(const std::string& selectedTag,
                                    const std::vector<int32_t>& instrumentKeys,
                                    int32_t productInstrumentKey) const;
    // The words of the last full query, which the filter lists read their
    // available items under.
    const SqlFragment& GetLastWhere() const { return mLastWhere; }
    // A filtering's rows (shuffled when asked) and the words they were
    // read under.
    void TakeRows(std::vector<PresetListEntry>& rows, const SqlFragment& where);
    // Whether a row of the last filtering has exactly this name.
    bool IsNameListed(const std::string& name) const;
    // The instruments and sort order the database's queries read under.
    PresetQueryState QueryState(const std::vector<int32_t>& instrumentKeys,
                                int32_t productInstrumentKey) const;

    // The refresh runs once the requests have paused.
    void RequestRefresh(bool revealCurrent);
    // A requested refresh, now (tests, and before a road reads the list).
    void RunRequestedRefresh();
    // No requested refresh runs any more: before what it reads goes.
    void StopRefreshing();

private:
    class RefreshTimer;

    std::function<void(bool)> mRefresh;
    std::unique_ptr<RefreshTimer> mRefreshTimer;
    bool mRefreshRequested = false;
    bool mRefreshRevealsCurrent = false;
    PresetListOptions mOptions;
    std::string mSearchText;
    bool mShuffle = false;
    bool mFavoritesToggle = false;
    bool mVariationSelected = false;
    int32_t mVariationKey = 0;
    std::vector<int32_t> mSelectedRows;
    SqlFragment mLastWhere;
    // The names of the filtered list's rows, sorted.
    std::vector<std::string> mListedNames;
    std::mt19937 mRandom{std::random_device{}()};
};

} // namespace Brenvik::JuceBrenvikLib
