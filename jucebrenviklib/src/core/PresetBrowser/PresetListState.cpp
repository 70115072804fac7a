/*
 * Holds the options a preset list query is built from, the sorted names of the last filtering, and
 * a delayed refresh. QueryInput and QueryState copy the options into query structures, and
 * TakeRows records what came back. RequestRefresh starts a one-shot countdown whose timer calls
 * RunRequestedRefresh, which can also be called directly to run a pending refresh at once.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetListState.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A burst of saves or deletions refreshes the lists once, this long after
// the last of them.
constexpr int32_t kRequestedRefreshDelayMs = 150;

} // namespace

class PresetListState::RefreshTimer : public juce::Timer
{
public:
    // The timer is owned by the state it refers to, so the reference stays valid for the timer's
    // whole life.
    explicit RefreshTimer(PresetListState& owner) : mOwner(owner) {}
    void timerCallback() override { mOwner.RunRequestedRefresh(); }

private:
    PresetListState& mOwner;
};

PresetListState::PresetListState(std::function<void(bool revealCurrent)> refresh)
    : mRefresh(std::move(refresh))
{
}

// Defined here because destroying the unique_ptr needs the complete RefreshTimer, which the header
// only declares.
PresetListState::~PresetListState() = default;

void PresetListState::TakeRows(std::vector<PresetListEntry>& rows, const SqlFragment& where)
{
    // Shuffles the caller's vector in place, so the caller sees the new order too.
    if (mShuffle)
        ShufflePresetRows(rows, mOptions.listMode == kListFavourites, mRandom);
    mLastWhere = where;
    mListedNames.clear();
    mListedNames.reserve(rows.size());
    for (const PresetListEntry& row : rows)
        mListedNames.push_back(row.id.name);
    // IsNameListed does a binary search, which needs this order. Duplicate names may stay.
    std::sort(mListedNames.begin(), mListedNames.end());
}

bool PresetListState::IsNameListed(const std::string& name) const
{
    return std::binary_search(mListedNames.begin(), mListedNames.end(), name);
}

PresetListQueryInput PresetListState::QueryInput(const std::string& selectedTag,
                                                 const std::vector<int32_t>& instrumentKeys,
                                                 int32_t productInstrumentKey) const
{
    PresetListQueryInput input;
    input.searchText = mSearchText;
    input.options = mOptions;
    input.selectedTag = selectedTag;
    input.instrumentKeys = instrumentKeys;
    input.productInstrumentKey = productInstrumentKey;
    input.variationFilterOn = mVariationSelected;
    input.variationKey = mVariationKey;
    return input;
}

PresetQueryState PresetListState::QueryState(const std::vector<int32_t>& instrumentKeys,
                                             int32_t productInstrumentKey) const
{
    PresetQueryState state;
    state.instrumentKeys = instrumentKeys;
    state.productInstrumentKey = productInstrumentKey;
    state.favouritesFirst = mOptions.favoritesFirst;
    state.sortKind = mOptions.sortColumn;
    state.sortDescending = mOptions.sortDescending;
    state.secondarySortKind = mOptions.secondarySortColumn;
    state.secondaryDescending = mOptions.secondaryDescending;
    return state;
}

void PresetListState::RequestRefresh(bool revealCurrent)
{
    mRefreshRequested = true;
    // A reveal asked for once survives later requests: true followed by false still reveals the
    // current row.
    mRefreshRevealsCurrent = mRefreshRevealsCurrent || revealCurrent;
    if (mRefreshTimer == nullptr)
        mRefreshTimer = std::make_unique<RefreshTimer>(*this);
    // Starting a running timer restarts its countdown: requests at 0, 100 and 200 ms give one
    // refresh at about 350 ms.
    mRefreshTimer->startTimer(kRequestedRefreshDelayMs);
}

void PresetListState::RunRequestedRefresh()
{
    // A juce::Timer repeats until stopped.
    if (mRefreshTimer != nullptr)
        mRefreshTimer->stopTimer();
    // The flags are cleared before mRefresh runs, so a request made during the refresh stays
    // pending instead of being wiped afterwards.
    if (!std::exchange(mRefreshRequested, false))
        return;
    const bool reveal = std::exchange(mRefreshRevealsCurrent, false);
    try
    {
        mRefresh(reveal);
    }
    catch (const std::exception& error)
    {
        // A timer's callback: nothing may reach the host's event loop.
        BRENVIK_LOG("database", kLogError, "The preset list could not be read again: ", error.what());
    }
}

void PresetListState::StopRefreshing()
{
    // Destroying the timer stops it; a later RequestRefresh creates a new one.
    mRefreshTimer.reset();
    mRefreshRequested = false;
}

} // namespace Brenvik::JuceBrenvikLib
