#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/core/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/model/basics/PresetBrowserPreferenceKeys.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

// The browser controller's eight filter lists: their set-up, the conditions
// they put on the result list, the names they offer and the views they
// drive while the browser is shown.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

int NameSetRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount >= 1 && values[0] != nullptr)
        static_cast<std::set<std::string>*>(context)->insert(values[0]);
    return 0;
}

// The result rows' column that a list of this alias offers, null for a
// list that reads something else.
std::string PresetDataId::*RowNameOf(const std::string& alias)
{
    if (alias == "t")
        return &PresetDataId::type;
    if (alias == "st")
        return &PresetDataId::subtype;
    if (alias == "sd")
        return &PresetDataId::soundDesigner;
    if (alias == "a")
        return &PresetDataId::artist;
    if (alias == "p")
        return &PresetDataId::pack;
    return nullptr;
}

// Whether statement reads nothing but that column's names under where:
// "SELECT DISTINCT alias.name [AS ...] FROM Preset_Id pi joins where",
// at most ordered.
bool ReadsPlainNames(const SqlFragment& statement, const PresetListQuery& query, const std::string& alias)
{
    const std::string head = query.prefix.text + "SELECT DISTINCT " + alias + ".name ";
    const std::string body = " FROM Preset_Id pi " + query.joins + query.where.text;
    if (statement.text.rfind(head, 0) != 0)
        return false;
    const size_t at = statement.text.find(body, head.size());
    if (at == std::string::npos)
        return false;
    const std::string between = statement.text.substr(head.size(), at - head.size());
    if (between.find_first_not_of(' ') != std::string::npos &&
        between.find_first_not_of(' ') != between.find("AS "))
        return false;
    const std::string after = statement.text.substr(at + body.size());
    return after.empty() || after.rfind(" ORDER BY ", 0) == 0;
}

// The characteristics linked to a matching preset, one row each: asked per
// characteristic through its links rather than by joining every link of
// every matching preset and dropping the repeats.
SqlFragment CharacteristicNamesStatement(const PresetListQuery& query)
{
    SqlFragment statement = query.prefix;
    statement.text += "SELECT c.name FROM Characteristics c JOIN Characteristics_Types ct ON ct.key_id = "
                      "c.type_key WHERE EXISTS (SELECT 1 FROM Preset_Characteristics pc WHERE "
                      "pc.characteristic_key = c.key_id AND pc.preset_key IN (SELECT pi.key_id FROM "
                      "Preset_Id pi " +
                      query.joins + query.where.text + "))";
    statement.values.insert(statement.values.end(), query.where.values.begin(), query.where.values.end());
    return statement;
}

} // namespace

PresetFilterConditions PresetBrowserController::BuildFilterConditions(const SmartFilledController* without)
{
    return mFilterLists.BuildConditions(without);
}

void PresetBrowserController::UpdateSmartFilledControllers(bool refilter)
{
    // Until initialisation completes the database may still be filling.
    if (mModel == nullptr || !mInitializationDone)
        return;
    {
        const CTiming timing("timing", kLogNotice,
                             refilter ? "UpdateSmartFilledControllers + Refilter"
                                      : "UpdateSmartFilledControllers");
        PresetListQueryInput input =
            mListState.QueryInput(mTagsController->GetCurrentTag(), mInstrumentKeys, kProductInstrumentKey);
        // The items are every name there is, whatever the search, the other
        // lists or the favourites, tag or user-presets view choose: those
        // only mark which match, so the items are the same however and
        // whenever a filter was set.
        input.searchText.clear();
        input.options.listMode = kListAllPresets;
        const PresetListQuery query = BuildPresetListQuery(input, PresetFilterConditions{});
        for (const PresetFilterLists::Slot& slot : mFilterLists.Slots())
        {
            slot.list->RefreshItems(
                slot.list->BuildQuery(query.joins, query.where, slot.alias, "", query.prefix), slot.prune);
        }
    }
    if (refilter)
        FilterPresetList({.refilter = true, .revealCurrent = true});
}

void PresetBrowserController::UpdateSmartFilledMatchingNames()
{
    Database* database = mModel != nullptr ? mModel->GetDatabase() : nullptr;
    if (database == nullptr)
        return;
    const CTiming total("timing", kLogInfo, "Time to UpdateSmartFilledMatchingNames");
    const std::vector<PresetFilterLists::MatchingNamesList> lists = mFilterLists.MatchingNamesLists();
    if (std::none_of(lists.begin(), lists.end(),
                     [](const PresetFilterLists::MatchingNamesList& entry)
                     { return entry.list->updateAvailability; }))
        return;
    PresetListQueryInput input =
        mListState.QueryInput(mTagsController->GetCurrentTag(), mInstrumentKeys, kProductInstrumentKey);
    input.searchInWhere = true;
    const PresetListQuery all = BuildPresetListQuery(input, BuildFilterConditions(nullptr));
    const auto update = [&](SmartFilledController& list, const char* alias)
    {
        // A single-choice list leaves its own choice out, or its other items
        // could never be switched to; characteristics must all hold at once.
        const SmartFilledController* without = &list == &mFilterLists.Characteristics() ? nullptr : &list;
        const PresetListQuery query = BuildPresetListQuery(input, BuildFilterConditions(without));
        const SqlFragment statement = list.BuildQuery(query.joins, query.where, alias, "", query.prefix);
        std::set<std::string> names;
        // The result rows were read under every list's conditions: a list
        // that adds none of its own to them takes its names from their
        // column. Names are never empty in those tables, so an empty one is
        // a preset without that name.
        const bool sameConditions = query.where.text == all.where.text && query.joins == all.joins;
        std::string PresetDataId::*field = RowNameOf(alias);
        if (mRowsMatchConditions && sameConditions && field != nullptr &&
            ReadsPlainNames(statement, query, alias))
        {
            const std::string* last = nullptr;
            for (const PresetListEntry& row : mModel->rows)
            {
                const std::string& name = row.id.*field;
                if (!name.empty() && (last == nullptr || *last != name))
                    names.insert(name);
                last = &name;
            }
        }
        else if (mRowsMatchConditions && &list == &mFilterLists.Characteristics())
        {
            const SqlFragment lean = CharacteristicNamesStatement(query);
            database->execute(lean.text, lean.values, NameSetRowCallback, &names);
        }
        else
            database->execute(statement.text, statement.values, NameSetRowCallback, &names);
        list.SetAvailableItems(names);
    };
    for (const PresetFilterLists::MatchingNamesList& entry : lists)
    {
        if (!entry.list->enabled || !entry.list->updateAvailability)
            continue;
        BRENVIK_LOG("timing", kLogInfo, entry.logLine);
        // The subtypes follow the types: offered under the same filters.
        if (entry.list == &mFilterLists.Types() && mFilterLists.Subtypes().enabled)
            update(mFilterLists.Subtypes(), "st");
        update(*entry.list, entry.alias);
    }
}

void PresetBrowserController::OnFiltersChanged(SmartFilledController* /*changed*/)
{
    FilterPresetList({.refilter = true, .revealCurrent = true});
}

void PresetBrowserController::FilterPresetList(PresetListRefresh refresh)
{
    const auto [refilter, revealCurrent] = refresh;
    if (mFiltering)
        return;
    // Several rows chosen in the view stay chosen, those still listed:
    // showing the current preset would leave it chosen alone.
    auto* browser = dynamic_cast<IPresetBrowser*>(mBrowserView);
    std::set<int64_t> chosen;
    if (browser != nullptr && mModel != nullptr && mListState.GetSelectedRows().size() > 1)
        for (const int32_t row : mListState.GetSelectedRows())
            if (row >= 0 && static_cast<size_t>(row) < mModel->rows.size())
                chosen.insert(mModel->rows[static_cast<size_t>(row)].key);
    // Without refilter the rows stay; the view still shows them afresh (a
    // changed column kind, say).
    if (refilter)
    {
        FilterPresetList(BuildFilterConditions());
        mFiltering = true;
        mRowsMatchConditions = true;
        UpdateSmartFilledMatchingNames();
        mRowsMatchConditions = false;
        mFiltering = false;
        mSearchFilters.UpdateFromControllers();
    }
    auto* shown = dynamic_cast<IPresetBrowser*>(mBrowserView);
    if (shown == nullptr)
        return;
    shown->RefreshResultList(revealCurrent);
    if (shown == browser && chosen.size() > 1)
    {
        std::vector<int> rows;
        for (size_t row = 0; row < mModel->rows.size(); ++row)
            if (chosen.count(mModel->rows[row].key) != 0)
                rows.push_back(static_cast<int>(row));
        shown->SetSelectedRows(rows);
    }
}

void PresetBrowserController::ClearFilters(bool refilter, bool soundBanks)
{
    mListState.SetSearchText({});
    mFilterLists.ClearSelections(soundBanks);
    // The search field shows what the list is searched by.
    if (auto* browser = dynamic_cast<IPresetBrowser*>(mBrowserView))
        browser->ClearSearchField();
    // The lists read their items afresh; with the choices gone every name
    // is available again.
    if (refilter)
    {
        UpdateSmartFilledControllers(/*refilter=*/false);
        FilterPresetList({.refilter = true, .revealCurrent = true});
    }
    if (mModel != nullptr)
        SelectPresetByPath(mModel->currentPresetPath);
}

void PressButton(juce::Component* button)
{
    if (button == nullptr || !button->isEnabled())
        return;
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, button, button, juce::Time(), {}, juce::Time(), 1, false);
    const juce::Component::SafePointer<juce::Component> pressed(button);
    button->mouseDown(press);
    if (pressed != nullptr)
        button->mouseUp(press);
}

bool IsBrowserShowing(const PresetBrowserController& browser)
{
    const juce::Component* view = browser.GetBrowserComponent();
    return view != nullptr && view->isShowing();
}

void OpenBrowserFromToolbar(PresetBrowserController& browser)
{
    if (!IsBrowserShowing(browser))
        PressButton(browser.Toolbar().GetBrowserButton());
}

void ShowAllPresets(PresetBrowserController& browser)
{
    if (IsEffectInstrument(PresetBrowserController::kProductInstrumentKey))
        return;
    OpenBrowserFromToolbar(browser);
    // The view's own button leaves a playlist, a tag or the liked presets.
    PressButton(browser.GetBrowserViewButton());
    browser.SetPresetListMode(kListAllPresets, /*clearFilters=*/true);
    // The current preset's row is selected again once the lists are whole.
    browser.ListState().SetSelectedRows({});
    browser.ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
}

namespace
{

// Whether the tag list shows within the browser's view, which itself may be
// opening.
bool IsTagListShown(PresetBrowserController& browser)
{
    const auto* list = dynamic_cast<const juce::Component*>(browser.GetTagsController().GetView());
    const juce::Component* view = browser.GetBrowserComponent();
    if (list == nullptr || view == nullptr || !view->isParentOf(list))
        return false;
    for (const juce::Component* shown = list; shown != view; shown = shown->getParentComponent())
        if (!shown->isVisible())
            return false;
    return true;
}

} // namespace

void SelectFavoritesCategory(PresetBrowserController& browser)
{
    if (IsEffectInstrument(PresetBrowserController::kProductInstrumentKey))
        return;
    // The toolbar's browser button, not its heart, which would like or
    // unlike the preset that plays.
    OpenBrowserFromToolbar(browser);
    browser.SetPresetListMode(kListFavourites, /*clearFilters=*/true);
    if (IsTagListShown(browser))
    {
        TagsController& tags = browser.GetTagsController();
        PressButton(tags.GetView()->GetFavoritesButton());
        tags.SetCurrentTag(std::string(LikedTagName), /*focus=*/false);
        tags.GetView()->SetHighlightedTagRow(-1, /*highlighted=*/false);
    }
    browser.FilterPresetList({.refilter = true, .revealCurrent = true});
}

void PresetBrowserController::setBrowserComponent(juce::Component* view)
{
    if (view == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    FilterListView* strip = mFilterLists.AttachViews(*view);
    mBrowserView = view;
    mSearchFilters.SetStrip(strip);
    if (strip != nullptr)
        strip->AttachSearchFilters(&mSearchFilters);
    // The hardware walks the lists and buttons of the view it now has.
    mHardware.BuildTree();
    mSearchFilters.UpdateFromControllers();
    // A view shows what its list shows from the start.
    for (SmartFilledController* list : mFilterLists.All())
        list->UpdateComponents();
}

namespace
{

// The result list's settings live among the first slot's preferences, which
// the plug-in's state carries.
constexpr int32_t kResultListPreferenceSlot = 0;

} // namespace

void PresetBrowserController::ApplyResultListPreferences()
{
    auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView);
    if (mPresetManager == nullptr || view == nullptr)
        return;
    namespace Keys = PresetBrowserPreferenceKeys;
    const auto read = [this](std::string_view name, float& value)
    { return mPresetManager->GetSlotPreferenceValue(std::string(name), value, kResultListPreferenceSlot); };
    const juce::ScopedValueSetter<bool> applying(mApplyingResultListPreferences, true, false);
    constexpr size_t kChosenColumn = 2;
    if (view->GetResultColumnCount() > kChosenColumn)
    {
        float stored = 0.0f;
        size_t choice = 0;
        // A negative or unreadable value names no content: the first stays.
        if (read(Keys::kResultListColumn2Type, stored) && stored >= 1.0f &&
            stored < static_cast<float>(view->GetResultColumnChoices(kChosenColumn).size()))
            choice = static_cast<size_t>(stored);
        view->ChooseResultColumnContent(kChosenColumn, choice);
    }
    if (float favourites = 0.0f; read(Keys::kResultListFavorites, favourites))
        view->SetResultListFavorites(favourites > 0.0f);
    // A first start lists the featured presets first.
    float featured = 1.0f;
    read(Keys::kResultListFeatured, featured);
    view->SetResultListFeatured(featured > 0.0f);
}

void PresetBrowserController::StoreResultListColumnChoice(size_t choice)
{
    if (mPresetManager != nullptr && !mApplyingResultListPreferences)
        mPresetManager->SetSlotPreferenceValue(
            std::string(PresetBrowserPreferenceKeys::kResultListColumn2Type), /*notify=*/false,
            kResultListPreferenceSlot, static_cast<float>(choice));
}

void PresetBrowserController::StoreResultListFavorites(bool on)
{
    if (mPresetManager != nullptr && !mApplyingResultListPreferences)
        mPresetManager->SetSlotPreferenceValue(std::string(PresetBrowserPreferenceKeys::kResultListFavorites),
                                               /*notify=*/false, kResultListPreferenceSlot, on ? 1.0f : 0.0f);
}

void PresetBrowserController::StoreResultListFeatured(bool on)
{
    if (mPresetManager != nullptr && !mApplyingResultListPreferences)
        mPresetManager->SetSlotPreferenceValue(std::string(PresetBrowserPreferenceKeys::kResultListFeatured),
                                               /*notify=*/false, kResultListPreferenceSlot, on ? 1.0f : 0.0f);
}

bool PresetBrowserController::HasActiveFiltersExceptTypes() const
{
    return mFilterLists.HasSelectionExceptTypes() || !mListState.GetSearchText().empty();
}

bool PresetBrowserController::HasActiveFilters() const
{
    // One type alone is how the browser is entered, not a narrowing.
    return mFilterLists.SelectedTypeCount() >= 2 || HasActiveFiltersExceptTypes();
}

void PresetBrowserController::SetBrowserMode(int32_t mode)
{
    if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView))
        view->ShowBrowserMode(mode);
    mViewState.SetBrowserMode(mode);
}

void PresetBrowserController::SetHardwareControllerName(const std::string& name)
{
    if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView))
        view->ShowHardwareController(name, mHardware.browsingOptions[6]);
    mViewState.SetCurrentControllerName(name);
}

void PresetBrowserController::NotifyBrowserView()
{
    if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView))
        view->OnControllerNotification();
}

void PresetBrowserController::SetBrowserOpen(bool open)
{
    if (open)
    {
        CompleteInitialization();
        return;
    }
    // Items, selections and rows stay for the next opening.
    mBrowserView = nullptr;
    mSearchFilters.SetStrip(nullptr);
    mFilterLists.DetachViews();
}

void PresetBrowserController::SetViewAttached(bool attached)
{
    SetBrowserOpen(attached);
    if (attached)
        return;
    mBrowserViewButton = nullptr;
    mToolbar.Release(mToolbar.Get());
}

void PresetBrowserController::CompleteInitialization()
{
    if (mInitializationDone)
        return;
    mInitializationDone = true;
    // A running population refreshes the lists when it has changed things.
    if (!mPopulation.IsRunning())
        UpdateSmartFilledControllers(true);
}

void PresetBrowserController::SetPresetListMode(int32_t mode, bool clearFilters)
{
    const int32_t old = mListState.GetListOptions().listMode;
    if (mode == old)
        return;
    mListState.GetListOptions().listMode = mode;
    LeaveStorePackList();
    if (mode == kListFavourites || mode == kListTag)
        ClearFilters(/*refilter=*/false, /*soundBanks=*/false);
    // Another kind of list starts at its top.
    if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowserView); view != nullptr && mode != kListAllPresets)
        view->ScrollResultListToTop();
    if (mode == kListAllPresets && old != kListUserPresets && clearFilters)
        ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
    else
        FilterPresetList({.refilter = true, .revealCurrent = true});
    if (old == kListFavourites || mode == kListFavourites)
        mHardwareOutput.ShowFavoritesOnHardware(mode == kListFavourites);
    // The hardware's walk may stand on an item the new list lacks.
    mHardware.FollowListModeChange();
    if (mModel != nullptr)
        SelectPresetByPath(mModel->currentPresetPath);
}

void PresetBrowserController::OnSearchTextChanged(const std::string& text)
{
    mListState.SetSearchText(text);
    if (!text.empty() && mPresetManager != nullptr)
        mPresetManager->AddUsageEvent("Filter", "Search", text, 1);
}

void PresetBrowserController::OnDatabaseUpdated()
{
    if (mPresetManager != nullptr)
        mPresetManager->OnDatabaseChanged();
    else
        RefreshFiltersIfUnfiltered();
}

void PresetBrowserController::RefreshFiltersIfUnfiltered()
{
    if (mInitializationDone && mListState.GetListOptions().listMode == kListAllPresets)
        UpdateSmartFilledControllers(true);
    else
        // Without a view the list is still what remote control, MIDI and a
        // keyboard's buttons step through.
        FilterPresetList({.refilter = true, .revealCurrent = false});
}

void PresetBrowserController::RelayoutFilterLists()
{
    mFilterLists.Relayout();
}

} // namespace Brenvik::JuceBrenvikLib
