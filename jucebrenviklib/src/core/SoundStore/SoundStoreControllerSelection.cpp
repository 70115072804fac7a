/*
 * Turns a selection in the store's lists, or a step through the preset rows, into the current pack
 * and the sound to preview. A change in one of the four pack lists goes to ChoosePack, which reads
 * the pack from the store database, restarts its state and then refreshes the page and the demo
 * song. A genre change only refreshes the packs, and other lists go to the base browser.
 * mCurrentPack and mSelectionList carry the choice from call to call. While the store is hidden,
 * stepping belongs to the base class.
 */
#include <filesystem>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

// The choice of the current pack from the store's lists, the stepping
// through the pack page's presets and the demo song.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The context must be a vector of strings. A row without a column or with a null name adds
// nothing.
void ReadPreviewName(void* context, const StatementRow& row)
{
    if (row.Count() >= 1 && !row.IsNull(0))
        static_cast<std::vector<std::string>*>(context)->push_back(row.String(0));
}

} // namespace

void SoundStoreController::SetResultRows(std::vector<StoreResultListRow> rows)
{
    // Kept even with no view attached. The view is given the member, because the argument is empty
    // after the move.
    mResultRows = std::move(rows);
    if (mStoreView != nullptr)
        mStoreView->SetResultRows(mResultRows);
}

void SoundStoreController::OnFiltersChanged(SmartFilledController* changed)
{
    for (PurchasablePacksController* list : {&mPromotionsList, &mBankList, &mLibraryList, &mFreeList})
    {
        if (changed == list)
        {
            ChoosePack(*list);
            return;
        }
    }
    if (changed == &mGenreFilter || changed == &mSubgenreFilter)
    {
        RefreshPacks(false);
        return;
    }
    PresetBrowserController::OnFiltersChanged(changed);
}

void SoundStoreController::ChoosePack(PurchasablePacksController& list)
{
    const CTiming timing("timing", kLogNotice, "[SoundStore] PurchasablePackSelected");
    if (list.GetSelection().empty())
    {
        RefreshStorePresetList();
        SetPackState(kNoPack);
        return;
    }
    // One pack list holds the selection at a time: picking in the library after the bank list
    // clears the bank list.
    if (mSelectionList != &list)
    {
        if (mSelectionList != nullptr)
            mSelectionList->ClearSelection(false);
        mSelectionList = &list;
    }
    if (!mStoreVisible)
    {
        list.ClearSelection(false);
        return;
    }
    const std::string name = *list.GetSelection().begin();
    // A product id of 0 means that no pack was read, so the same name is then looked up again
    // instead of only refreshing the page.
    if (name != mCurrentPack.name || mCurrentPack.productId == 0)
    {
        ReportStoreEvent("Selected", name);
        {
            const CTiming details("timing", kLogNotice, "[SoundStore] InitCurrentPresetPackInfo");
            // Must come before the reads: ReadPreviewName appends, so the former pack's previews
            // would otherwise stay in the list.
            mCurrentPack = PackRecord();
            const int32_t productId = GetPackProductId(name);
            if (productId > 0)
                ReadCurrentPack(productId);
            if (Database* database = GetStoreDatabase())
                database->executeRows(
                    "SELECT DISTINCT name FROM `Purchasable_Packs_Preview` WHERE product_id=?",
                    {static_cast<int64_t>(mCurrentPack.productId)}, ReadPreviewName,
                    &mCurrentPack.previewPresets);
            mCurrentPack.state = mTileStatuses[mCurrentPack.productId];
        }
        // The pack's downloaded samples play before it is installed.
        if (WrapperLib::PresetManager* manager = GetPresetManager())
            manager->UpdateStoreSampleFolders();
        // A new pack starts its state machine over.
        if (mPackState != kChecking)
            SetPackState(kChecking);
        mInstallPending = false;
        RefreshStorePresetList();
        if (mStoreView != nullptr)
        {
            mStoreView->RefreshPackPage();
            mStoreView->SelectFirstPreset();
        }
        LoadPackDemoSong();
        AdvancePackState();
        return;
    }
    RefreshStorePresetList();
    if (mStoreView != nullptr)
    {
        mStoreView->RefreshPackPage();
        mStoreView->SelectFirstPreset();
    }
    LoadPackDemoSong();
}

void SoundStoreController::LoadPackDemoSong()
{
    // Stays empty without a database or a song, and setting it then replaces the former pack's
    // address.
    std::string url;
    if (Database* database = GetStoreDatabase())
        database->execute(
            "SELECT d.url FROM Purchasable_Packs_DemoSongs p JOIN Demo_Songs d ON p.song_id = d.key_id "
            "WHERE p.product_id = ? LIMIT 1",
            {static_cast<int64_t>(mCurrentPack.productId)}, SingleTextRowCallback, &url);
    mDemoSongUrl = url;
    if (WrapperLib::PresetManager* manager = GetPresetManager())
        manager->SetPreviewUrl(url);
}

std::string SoundStoreController::GetPresetComment(const std::string& path)
{
    // The lookup uses the canonical path. weakly_canonical also takes a path whose end does not
    // exist; if it fails, the path is looked up as given. No match gives an empty comment.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    std::string comment;
    if (Database* database = GetStoreDatabase())
        database->execute("SELECT comment FROM `Preset_Id` WHERE file_path=?",
                          {error ? path : canonical.string()}, SingleTextRowCallback, &comment);
    return comment;
}

void SoundStoreController::StepResultRow(int32_t step)
{
    // From where the list stands: a row the user clicked counts as much as
    // one stepped to.
    const std::optional<IStoreView::ResultListPosition> position =
        mStoreView != nullptr ? mStoreView->GetResultListPosition() : std::nullopt;
    if (!position)
        return;
    // Rows count from 0 and -1 means no current row. With 3 rows, a step forward goes from -1 to 0
    // and from 1 to 2, and stops at 2; a step back stops at 0. Nothing wraps round.
    const int32_t from = position->current;
    int32_t target = -1;
    if (step > 0)
        target = from == -1 ? 0 : (from + 1 < position->count ? from + 1 : -1);
    else
        target = from > 0 ? from - 1 : -1;
    // Also catches an empty list, where a step forward from -1 gives row 0 of 0.
    if (target < 0 || target >= position->count)
        return;
    mStoreView->SelectResultRow(target);
    // Restarted by every step: only the row the user stays on loads.
    StartTimer(kPreviewTimer, kPreviewDelayMs);
}

void SoundStoreController::SelectNext(bool stepPresets)
{
    if (!mStoreVisible)
    {
        PresetBrowserController::SelectNext(stepPresets);
        return;
    }
    StepResultRow(1);
}

void SoundStoreController::SelectPrevious(bool stepPresets)
{
    if (!mStoreVisible)
    {
        PresetBrowserController::SelectPrevious(stepPresets);
        return;
    }
    StepResultRow(-1);
}

// The base class updates first. During destruction the store's own refresh is left out, and the
// pack's state advances only when a pack is chosen.
void SoundStoreController::OnDatabaseUpdated()
{
    PresetBrowserController::OnDatabaseUpdated();
    if (mDestroying)
        return;
    RefreshPacks(false);
    if (mPackState != kNoPack)
        AdvancePackState();
}

void SoundStoreController::HandlePackPageAction()
{
    if (mTileStatuses[mCurrentPack.productId] == kTileStatusNotInstalled)
        InstallCurrentPack();
}

void SoundStoreController::HandlePackAction(const std::string& name)
{
    if (!IsPackInstalled(name))
        InstallPack(GetPackProductId(name), name);
}

} // namespace Brenvik::JuceBrenvikLib
