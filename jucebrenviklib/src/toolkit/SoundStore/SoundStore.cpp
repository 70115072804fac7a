/*
 * Ties the sound store's on-screen parts to a SoundStoreController and to the declarative
 * interface's signals and slots. The constructor only registers signals and slots;
 * InitAfterAllGUILoaded then leads to Bind, which finds the components by name, adds listeners,
 * gives this view to the controller and attaches the list views. From then on row clicks, sort
 * changes and slots go to the controller, while the remaining methods bring its state back to
 * tiles, pack viewer, result list and indicators. Components are fetched again at each use, and a
 * missing one just skips its part of the work. Unbind detaches the lists and releases the
 * controller, so that another view can bind.
 */
#include "jucebrenviklib/src/toolkit/SoundStore/SoundStore.h"

#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/FilterListView.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"
#include "jucebrenviklib/src/toolkit/SoundStore/PackInfoViewer.h"
#include "jucebrenviklib/src/toolkit/SoundStore/PurchasablePacksFilter.h"
#include "jucebrenviklib/src/toolkit/SoundStore/StoreResultList.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Bind reads these by the index of mPages, so there must be at least as many names as pages.
constexpr const char* kPageNames[] = {"Store Home Page", "Store Browse Page", "Store Library Page"};
// The order must match the three index constants below. Each name is used twice: as the key in the
// shared component table, and with "_Count" added as the name of the indicator's number label, for
// example "Toolbar_New_Packs_Count".
constexpr const char* kIndicatorNames[] = {"Left_Panel_SoundStore_New_Packs", "Store_New_Free_Packs",
                                           "Toolbar_New_Packs"};
constexpr size_t kLeftPanel = 0;
constexpr size_t kFreePacks = 1;
constexpr size_t kToolbar = 2;
// DISTINCT counts a product once even when several rows carry its id. The text ends inside the
// WHERE clause so that a caller can append a further AND condition.
constexpr const char* kNewPacksCount =
    "SELECT COUNT(DISTINCT pp.product_id) FROM Purchasable_Packs pp WHERE pp.is_new=1";

// Uses find, so asking for an unknown name gives null and adds no entry to the table.
SmartComponent* FindInTable(DeclarativeUI::SShared& shared, const char* name)
{
    const auto found = shared.mComponents.find(name);
    return found != shared.mComponents.end() ? found->second : nullptr;
}

} // namespace

// Searches the whole subtree. The result is null both when no child has the name and when the
// child is of another type, so callers need a single test.
template <typename T> T* SoundStore::Child(const std::string& name)
{
    return dynamic_cast<T*>(GetChild(name, true));
}

// Signals are created here and not in Bind, so the emitting methods can call them even on a view
// that never gets bound.
SoundStore::SoundStore(const std::string& name, SoundStoreController& controller)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mController(controller)
{
    // Builds the signal type that the member points to, leaves ownership with the member and
    // returns the raw pointer for registration. The registered pointer is valid only while the
    // member keeps that object.
    const auto make = [](auto& signal)
    {
        signal = std::make_unique<typename std::decay_t<decltype(signal)>::element_type>();
        return signal.get();
    };
    RegisterSignal("PackDownloading", e_void_int, make(mPackDownloading));
    RegisterSignal("StoreInitializing", e_void_int, make(mStoreInitializing));
    RegisterSignal("ShowPackPage", e_void_void, make(mShowPackPage));
    RegisterSignal("ClosePackPage", e_void_void, make(mClosePackPage));
    RegisterSignal("ShowPromos", e_void_int, make(mShowPromos));
    RegisterSignal("ShowCollection", e_void_int, make(mShowCollection));
    RegisterSignal("CollectionTitle", e_void_string, make(mCollectionTitle));
    RegisterSignal("OpenStore", e_void_void, make(mOpenStore));
    RegisterSignal("CloseStore", e_void_void, make(mCloseStore));
    RegisterSignal("ShowNoResults", e_void_int, make(mShowNoResults));
    RegisterSignal("NoResultsMessage", e_void_string, make(mNoResultsMessage));

    // A nonzero value counts as open. Opening hides the left panel and toolbar indicators only;
    // the free packs indicator stays until its own tab is opened.
    RegisterSlot("SoundStoreOpened", e_void_int,
                 std::function<void(int)>(
                     [this](int opened)
                     {
                         if (opened != 0)
                         {
                             HideIndicator(kLeftPanel);
                             HideIndicator(kToolbar);
                         }
                         mController.SetStoreVisible(opened != 0);
                     }));
    RegisterSlot("SoundStoreFreeTabOpened", e_void_void,
                 std::function<void()>([this] { HideIndicator(kFreePacks); }));
    // The text is stored before the refresh is requested, so that the refresh can work with the
    // new search.
    RegisterSlot("FilterBanks", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& text)
                     {
                         mController.SetSearchText(text);
                         mController.RefreshPacks(false);
                     }));
    RegisterSlot("OpenPackPage", e_void_string,
                 std::function<void(const std::string&)>([this](const std::string& name)
                                                         { mController.HandlePackEvent(name); }));
    RegisterSlot("StopPlayingAudioDemo", e_void_void,
                 std::function<void()>(
                     [this]
                     {
                         // Through the play parameter, so that it reads stopped
                         // and a later play changes it again.
                         if (WrapperLib::PresetManager* manager = mController.GetPresetManager())
                             manager->ResetControlParameterD();
                     }));
}

// Takes back the listener registrations made in Bind, then lets go of the controller. The casts
// name the same listener base that was registered there.
SoundStore::~SoundStore()
{
    for (auto& indicator : mIndicators)
        if (auto* component = indicator.getComponent())
            component->RemoveListener(this);
    if (auto* list = GetResultList())
        list->RemoveListener(static_cast<ResultList::IListener*>(this));
    if (auto* header = dynamic_cast<StoreResultListHeader*>(mResultHeader.getComponent()))
        header->RemoveListener(static_cast<ResultListHeader::IListener*>(this));
    // A view that never bound must not detach the lists of the one that did, so only the view held
    // by the controller goes further.
    if (mController.GetStoreView() == this)
    {
        // Must run before Unbind, while this view is still the controller's store view. A store
        // that is not visible leaves the new flags as they are.
        if (mController.IsStoreVisible())
            mController.SetPacksNewFlag(0);
        Unbind();
    }
}

// Throws without a controller, because the view keeps a reference to it. The new object is
// returned as a raw pointer for the caller to take over.
SoundStore* SoundStore::Create(const XmlNode*, const std::string& name, DeclarativeUI::SShared&,
                               SoundStoreController* controller)
{
    if (controller == nullptr)
        BRENVIK_THROW("Can't use the SoundStore if there's no SoundStoreController !");
    return new SoundStore(name, *controller);
}

// A view that returns early here stays unbound: UpdateNewPackCounts does nothing on it and its
// destructor skips Unbind. A later call can still bind it once the controller has no view.
void SoundStore::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    // One store view at a time; a later editor binds once the earlier one
    // is gone.
    if (mBound || mController.GetStoreView() != nullptr)
        return;
    Bind(shared);
}

// Looks up the view's own parts before SetStoreView, so that a call from the controller already
// finds them.
void SoundStore::Bind(DeclarativeUI::SShared& shared)
{
    mBound = true;
    mPackInfo = Child<PackInfoViewer>("Pack Info Viewer");
    for (size_t page = 0; page < mPages.size(); ++page)
        mPages[page] = GetChild(kPageNames[page], true);
    // Indicators come from the shared table and not from this component's children, so they may
    // sit anywhere in the interface. The listener lets onSmartComponentDeleted forget one that
    // goes away first.
    for (size_t index = 0; index < mIndicators.size(); ++index)
    {
        mIndicators[index] = FindInTable(shared, kIndicatorNames[index]);
        if (auto* indicator = mIndicators[index].getComponent())
            indicator->AddListener(this);
    }
    mSearchBar = dynamic_cast<SmartSearchBar*>(FindInTable(shared, "SearchBar SoundStore"));
    mCommentsContainer = GetChild("Sound Store Comments Container", true);
    mComments = GetChild("Sound Store Preset Comments", true);
    if (auto* list = Child<StoreResultList>("Store PRL Body"))
    {
        // The rows are taken from the controller at once, so a newly bound view shows the results
        // it already holds.
        mResultList = list;
        list->AddListener(static_cast<ResultList::IListener*>(this));
        list->SetRows(mController.GetResultRows());
    }
    if (auto* header = Child<StoreResultListHeader>("Store PRL Header"))
    {
        mResultHeader = header;
        header->AddListener(static_cast<ResultListHeader::IListener*>(this));
    }
    mBanksViewport = Child<ZoomableComponent>("Sound Banks Viewport");
    if (mBanksViewport == nullptr)
        BRENVIK_LOG("browser", kLogWarning, "No ZoomableComponent named 'Sound Banks Viewport' found");

    mController.SetStoreView(this);
    // Pairs each list's component name with the controller that fills it. A name absent from the
    // interface is passed over by attach.
    const std::pair<const char*, SmartFilledController*> lists[] = {
        {"Sound Banks Promos List", &mController.GetPromotionsList()},
        {"Sound Banks List", &mController.GetBankList()},
        {"My Library List", &mController.GetLibraryList()},
        {"Free Banks List", &mController.GetFreeList()},
        {"Store Genres Filter", &mController.GetGenreFilter()},
        {"Store Subgenres Filter", &mController.GetSubgenreFilter()},
    };
    mPackLists.clear();
    // Every view found is added to its controller, but only tile lists are remembered in
    // mPackLists. The flag stored with them is false for the library list, so status changes skip
    // its tiles while progress and download changes still reach them.
    const auto attach = [this](FilterListView* view, SmartFilledController& list)
    {
        if (view == nullptr)
            return;
        list.AddComponent(view);
        if (auto* tiles = dynamic_cast<PurchasablePacksFilter*>(view))
            mPackLists.push_back({tiles, &list != &mController.GetLibraryList()});
    };
    for (const auto& [name, list] : lists)
    {
        attach(Child<FilterListView>(name), *list);
        // The browser's home page previews the store's packs.
        if (list == &mController.GetBankList())
            if (auto* browser = dynamic_cast<SmartComponent*>(mController.GetBrowserComponent()))
                attach(dynamic_cast<FilterListView*>(
                           browser->GetChild("Home Store Preview Banks List", /*recursive=*/true)),
                       *list);
    }
}

// Detaches the same six lists that Bind attaches, so a list added there must be added here too.
// mPackLists keeps its entries until the next Bind clears them.
void SoundStore::Unbind()
{
    // The lists' views go with this view: the controller must not keep them.
    for (SmartFilledController* list : std::initializer_list<SmartFilledController*>{
             &mController.GetPromotionsList(), &mController.GetBankList(), &mController.GetLibraryList(),
             &mController.GetFreeList(), &mController.GetGenreFilter(), &mController.GetSubgenreFilter()})
        list->DetachComponents();
    mController.ReleaseStoreView(this);
    mBound = false;
}

PackInfoViewer* SoundStore::GetPackInfoViewer() const
{
    return dynamic_cast<PackInfoViewer*>(mPackInfo.getComponent());
}

StoreResultList* SoundStore::GetResultList() const
{
    return dynamic_cast<StoreResultList*>(mResultList.getComponent());
}

// Null for an index out of range as well as for an indicator that was not found or has been
// deleted.
SmartComponent* SoundStore::GetIndicator(size_t index) const
{
    return index < mIndicators.size() ? mIndicators[index].getComponent() : nullptr;
}

// The indicator stays hidden until ShowCount runs again with a count above zero.
void SoundStore::HideIndicator(size_t index)
{
    if (auto* indicator = GetIndicator(index); indicator != nullptr && indicator->isVisible())
        indicator->setVisible(false);
}

// Does nothing when the interface has no store component under this name.
void CloseSoundStore(DeclarativeUI::UIBuilder& builder)
{
    if (auto* store = dynamic_cast<SoundStore*>(builder.FindComponent(SoundStore::kComponentName)))
        store->CloseByEscape();
}

// Both signals go out whether or not a pack page is open, the page's before the store's.
void SoundStore::CloseByEscape()
{
    (*mClosePackPage)();
    (*mCloseStore)();
}

// The integer signals are tried first and receive the value; OpenStore and ShowPackPage take none,
// so it is ignored for them. ClosePackPage and CloseStore are not accepted here: "CloseStore"
// falls through to the error log.
void SoundStore::EmitStoreSignal(const std::string& name, int32_t value)
{
    const std::pair<const char*, IntSignal*> intSignals[] = {{"PackDownloading", mPackDownloading.get()},
                                                             {"StoreInitializing", mStoreInitializing.get()},
                                                             {"ShowPromos", mShowPromos.get()},
                                                             {"ShowCollection", mShowCollection.get()},
                                                             {"ShowNoResults", mShowNoResults.get()}};
    for (const auto& [signalName, signal] : intSignals)
        if (name == signalName)
        {
            (*signal)(value);
            return;
        }
    if (name == "OpenStore")
        (*mOpenStore)();
    else if (name == "ShowPackPage")
        (*mShowPackPage)();
    else
        BRENVIK_LOG("soundstore", kLogError, "Unknown store signal ", name);
}

// Handles just the two text signals; the name of an integer signal is logged as unknown here.
void SoundStore::EmitStoreTextSignal(const std::string& name, const std::string& text)
{
    if (name == "CollectionTitle")
        (*mCollectionTitle)(text);
    else if (name == "NoResultsMessage")
        (*mNoResultsMessage)(text);
    else
        BRENVIK_LOG("soundstore", kLogError, "Unknown store signal ", name);
}

// Both signals are sent in either case, so an earlier message is emptied once there are results. A
// search for "bass" without results gives: No results found for "bass".
void SoundStore::SetNoResults(bool noResults, const std::string& searchText)
{
    (*mShowNoResults)(noResults ? 1 : 0);
    (*mNoResultsMessage)(noResults ? "No results found for \"" + searchText + "\"" : std::string());
}

// Runs the statement once and shows its number on each of the given indicators.
void SoundStore::ShowCount(const std::string& statement, std::initializer_list<size_t> indexes)
{
    // Stays 0 when there is no database, which hides the indicators that have a number label.
    uint64_t count = 0;
    if (Database* database = mController.GetStoreDatabase())
        database->execute(statement, {}, SingleUnsignedRowCallback, &count);
    for (const size_t index : indexes)
    {
        SmartComponent* indicator = GetIndicator(index);
        if (indicator == nullptr)
            continue;
        // Looks among direct children only. An indicator without this label is skipped and keeps
        // its current visibility.
        SmartComponent* number = indicator->GetChild(std::string(kIndicatorNames[index]) + "_Count", false);
        if (number == nullptr)
            continue;
        // 99 shows as "99", while 100 and above show as "99+". A count of 0 is written too, but
        // the next line hides the indicator.
        number->SetText(count >= 100 ? "99+" : std::to_string(count));
        indicator->setVisible(count > 0);
    }
}

// The indicators are looked up in Bind, so an unbound view has none to update. With five new
// products, two of them free, the left panel and toolbar show 5 and the free tab shows 2.
void SoundStore::UpdateNewPackCounts()
{
    if (!mBound)
        return;
    ShowCount(kNewPacksCount, {kLeftPanel, kToolbar});
    ShowCount(std::string(kNewPacksCount) + " AND pp.is_free=1", {kFreePacks});
}

void SoundStore::SetResultRows(std::vector<StoreResultListRow> rows)
{
    if (auto* list = GetResultList())
        list->SetRows(std::move(rows));
}

// Calls f for each tile list that still exists. With statusOnly set, lists whose tellsStatus flag
// is false are left out.
template <typename F> void SoundStore::ForEachTileList(bool statusOnly, F&& f)
{
    for (const TileList& list : mPackLists)
        if (auto* tiles = dynamic_cast<PurchasablePacksFilter*>(list.view.getComponent());
            tiles != nullptr && (list.tellsStatus || !statusOnly))
            f(*tiles);
}

// Tiles in all lists get the fraction as it is, including 0. The viewer's bar follows only when
// the pack is the current one; the check for an empty name keeps an unnamed pack from matching an
// unnamed current pack.
void SoundStore::SetPackProgress(const std::string& packName, float fraction)
{
    ForEachTileList(false, [&](PurchasablePacksFilter& tiles) { tiles.SetItemProgress(packName, fraction); });
    if (packName.empty() || packName != mController.GetCurrentPack().name)
        return;
    if (auto* viewer = GetPackInfoViewer())
        if (IStatusBar* bar = viewer->GetStatusBar())
        {
            // No progress yet, or the download is over: the bar is reset.
            if (fraction > 0.0f)
                bar->SetProgress(fraction);
            else
                bar->EndProgress();
        }
}

// A starting download resets the bar first, so it does not show what an earlier one left behind.
// Price and count are refreshed in both cases.
void SoundStore::PackStateChanged(bool downloadStarted)
{
    auto* viewer = GetPackInfoViewer();
    if (viewer == nullptr)
        return;
    if (downloadStarted)
        if (IStatusBar* bar = viewer->GetStatusBar())
            bar->EndProgress();
    viewer->UpdatePriceAndCount();
}

void SoundStore::ClearSearchField()
{
    auto* bar = dynamic_cast<SmartSearchBar*>(mSearchBar.getComponent());
    if (bar == nullptr)
        return;
    bar->ClearSearch();
    // The controller has emptied its search already: nothing to announce.
    bar->stopTimer(SmartSearchBar::kRefreshTimer);
}

// While one of the store's pages is visible, the selection is left alone, since selecting the
// first preset would also start its preview.
void SoundStore::CurrentPackDownloaded()
{
    for (const auto& page : mPages)
        if (page != nullptr && page->isVisible())
            return;
    SelectFirstPreset();
}

// Tile lists that don't tell status are skipped. The pack viewer changes only when the caller says
// that this is the current pack.
void SoundStore::PackTileStatusChanged(const std::string& packName, int32_t code, bool current)
{
    ForEachTileList(true, [&](PurchasablePacksFilter& tiles) { tiles.RefreshItemStatus(packName, code); });
    if (!current)
        return;
    if (auto* viewer = GetPackInfoViewer())
    {
        viewer->UpdateActionButton(code);
        viewer->UpdatePriceAndCount();
    }
}

// Unlike a status change, this reaches the library's tiles as well.
void SoundStore::PackDownloadChanged(const std::string& packName)
{
    ForEachTileList(false, [&](PurchasablePacksFilter& tiles) { tiles.RefreshDownloadControls(packName); });
}

// Resets what the previous pack left behind (selection, sort order and comment) before filling in
// the new one. The signal that shows the page goes last, so the page appears with its contents
// already set.
void SoundStore::RefreshPackPage()
{
    if (auto* list = GetResultList())
        list->SetSelection({}, true);
    // Sorts by column 0, ascending. Without a header nothing would report the change, so the
    // handler is called directly to set the order and refresh the rows.
    if (auto* header = dynamic_cast<StoreResultListHeader*>(mResultHeader.getComponent()))
        header->SetSortOrder(0, true);
    else
        OnSortChanged(0, 0, true);
    if (auto* comments = mComments.getComponent())
    {
        comments->SetText("");
        comments->repaint();
        if (auto* container = mCommentsContainer.getComponent())
            container->setVisible(false);
    }
    if (auto* viewer = GetPackInfoViewer())
        viewer->SetPackInfo(mController.GetCurrentPack());
    (*mShowPackPage)();
}

// Selects the row and shows its comment without previewing the preset, unlike SelectFirstPreset.
// With 10 rows, 0 to 9 are accepted and other values are ignored.
void SoundStore::SelectResultRow(int32_t row)
{
    auto* list = GetResultList();
    if (list == nullptr || row < 0 || row >= list->GetRowCount())
        return;
    list->SetSelection({row}, true);
    ShowPresetComment(row);
}

// No value means there is no result list; an existing but empty list gives a position with count
// 0.
std::optional<IStoreView::ResultListPosition> SoundStore::GetResultListPosition() const
{
    auto* list = GetResultList();
    if (list == nullptr)
        return std::nullopt;
    ResultListPosition position;
    position.count = list->GetRowCount();
    // The highlighted row wins over the selection. With no highlight and rows 4 and 7 selected in
    // that order, current becomes 4; with neither, it stays negative and currentPath is left
    // unset.
    position.current = list->GetHighlightedRow();
    if (position.current < 0 && !list->GetSelection().empty())
        position.current = list->GetSelection().front();
    if (position.current >= 0 && position.current < position.count)
        position.currentPath = list->GetRow(position.current).filePath;
    return position;
}

void SoundStore::SelectFirstPreset()
{
    auto* list = GetResultList();
    if (list == nullptr)
        return;
    // JUCE expects a component to be on screen when it grabs the keyboard focus, so a hidden list
    // is only selected in.
    if (list->isShowing())
        list->grabKeyboardFocus();
    if (list->GetRowCount() > 0)
    {
        // The click handler is called directly to start the preview and show the comment. Its kind
        // must not be 0, which the handler ignores.
        list->SetSelection({0}, true);
        OnRowClicked(0, 1);
    }
}

// Needs an exact match, including case. When several rows share the name the first one wins, and
// without a match the selection stays as it was.
void SoundStore::SelectPresetByName(const std::string& name)
{
    auto* list = GetResultList();
    if (list == nullptr)
        return;
    for (int row = 0; row < list->GetRowCount(); ++row)
        if (list->GetRow(row).presetName == name)
        {
            list->SetSelection({row}, true);
            OnRowClicked(row, 1);
            return;
        }
}

void SoundStore::OnRowClicked(int row, int kind)
{
    auto* list = GetResultList();
    if (kind == 0 || list == nullptr)
        return;
    const StoreResultListRow& record = list->GetRow(row);
    if (row >= 0 && row < list->GetRowCount())
        mController.PreviewStorePreset(PresetLoadOrigin::kAsynchronous, record.filePath,
                                       PresetLoadFlags::kCallerOnly);
    // A preset without a comment still clears the previous text, and the container is hidden so
    // that no empty box remains.
    if (auto* comments = mComments.getComponent())
    {
        const std::string comment = mController.GetPresetComment(record.filePath);
        comments->SetText(comment);
        comments->repaint();
        if (auto* container = mCommentsContainer.getComponent())
            container->setVisible(!comment.empty());
    }
}

void SoundStore::OnRowHovered(int row)
{
    ShowPresetComment(row);
}

// A negative row stands for no row and falls back to the first selected one: with row 3 selected,
// -1 shows the comment of row 3. With nothing selected, the text is emptied and its container
// hidden.
void SoundStore::ShowPresetComment(int32_t row)
{
    auto* comments = mComments.getComponent();
    auto* list = GetResultList();
    if (comments == nullptr || list == nullptr)
        return;
    std::string comment;
    if (row < 0 && !list->GetSelection().empty())
        row = list->GetSelection().front();
    if (row >= 0)
        comment = mController.GetPresetComment(list->GetRow(row).filePath);
    comments->SetText(comment);
    comments->repaint();
    if (auto* container = mCommentsContainer.getComponent())
        container->setVisible(!comment.empty());
}

// Reached from the header and, when there is none, from RefreshPackPage. The order is stored
// before the list is refreshed, and the middle argument is not used.
void SoundStore::OnSortChanged(int column, int, bool ascending)
{
    mController.SetSort(column, ascending);
    mController.RefreshStorePresetList();
}

// Forgets the deleted indicator, so that ShowCount skips it and the destructor does not call
// RemoveListener on it.
void SoundStore::onSmartComponentDeleted(SmartComponent* component)
{
    for (auto& indicator : mIndicators)
        if (indicator.getComponent() == component)
            indicator = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
