/*
 * Carries out what the browser does to whole banks: deleting, renaming, listing, creating and
 * filling them, and keeping the playing preset attached to its file when that moves. A deletion
 * runs as a task: DeleteBank stores it beside a timer, and FollowBankDeletion, called from that
 * timer, shows progress and cleans up once the task has ended. A rename is done in one call, which
 * checks first, then moves folders, rows and tags, and refreshes the lists last.
 * RememberPlayingRow must have noted the playing preset's row before FollowMovedPlayingPreset can
 * find where its file went.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/model/Preset/BankArchiveTasks.h"
#include "jucebrenviklib/src/model/PresetDatabase/BankLock.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace fs = std::filesystem;

// The comparison is exact, so names that differ in case count as different banks.
bool ContainsBank(const std::vector<std::string>& banks, const std::string& name)
{
    return std::find(banks.begin(), banks.end(), name) != banks.end();
}

// Looks whether the bank's deletion has ended.
class BankDeletionTimer : public juce::Timer
{
public:
    explicit BankDeletionTimer(PresetBrowserController& owner) : mOwner(owner) {}
    // JUCE calls this on the message thread, so the clean-up after a deletion runs there too. The
    // owner holds the timer, which is why a plain reference to it is enough.
    void timerCallback() override { mOwner.FollowBankDeletion(); }

private:
    PresetBrowserController& mOwner;
};

// About 20 looks a second; a finished deletion is noticed at most about this much later while the
// message thread is free.
constexpr int kBankDeletionPollMs = 50;

// The attached browser shows how far the deletion is, or nothing once none
// runs.
void ShowBankDeletion(PresetBrowserController& browser, const BankDeleteTask* deletion)
{
    // The cast gives null both for no component at all and for one that is no preset browser, so
    // one check covers the two.
    auto* view = dynamic_cast<IPresetBrowser*>(browser.GetBrowserComponent());
    if (view == nullptr)
        return;
    // An empty name with 0 of 0 is what tells the view that no deletion runs.
    if (deletion == nullptr)
        view->ShowBankDeletion({}, 0, 0);
    else
    {
        const BankArchiveTask::Progress progress = deletion->GetProgress();
        view->ShowBankDeletion(deletion->GetBank(), progress.done, progress.total);
    }
}

// The presets of a renamed bank: the undo steps that load them, and the
// current preset when it is one of them, follow the bank's new name. True
// when the current preset moved.
bool FollowMovedPresets(PresetBrowserController& browser,
                        const std::vector<std::pair<PresetDataId, std::string>>& moved,
                        const std::string& bankName)
{
    WrapperLib::PresetManager* presets = browser.GetPresetManager();
    if (presets == nullptr)
        return false;
    bool currentMoved = false;
    for (const auto& [id, path] : moved)
    {
        // Read afresh for each pair, since following a move can change what the current preset is
        // called.
        const PresetDataId& current = presets->GetCurrentPreset().id;
        // The flag and the instrument count as well as the names: a factory preset, or one of
        // another instrument, can carry the same name and bank without being the preset that
        // moved.
        const bool isCurrent = current.name == id.name && current.pack == id.pack && !current.isFactory &&
                               current.instrumentId == id.instrumentId;
        // For the current preset its own id is the base, so fields not compared above, such as
        // playlistPreset, keep their values; only the bank name changes.
        PresetDataId renamed = isCurrent ? current : id;
        renamed.pack = bankName;
        presets->FollowPresetMove(id, renamed, path, isCurrent);
        if (!isCurrent)
            continue;
        currentMoved = true;
        if (PresetBrowserModel* model = browser.GetModel())
            model->SetCurrentPresetId(renamed, path, -1);
    }
    return currentMoved;
}

// A folder of a deleted bank goes once empty; one that holds what the
// deletion did not remove (a preset another instance saved into the bank
// meanwhile, a file of the user's) stays, and the log says what it holds.
void RemoveBankFolderIfEmpty(const fs::path& folder, const std::string& bankName)
{
    std::error_code error;
    // The status is that of the entry itself, not of what a link points to. A link, a plain file
    // or a missing folder therefore takes this branch, and the contents of a link's target are
    // never listed.
    if (!fs::is_directory(fs::symlink_status(folder, error)))
    {
        RemoveFileIfExists(folder.string());
        return;
    }
    std::vector<std::string> held;
    // Every entry the listing yields counts, subfolders and hidden files included, so a single one
    // keeps the folder. The error code forms keep a failing step from throwing.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        held.push_back(entry->path().filename().string());
    if (held.empty())
    {
        RemoveFileIfExists(folder.string());
        return;
    }
    // Directory order is unspecified; sorting before the cut makes the log name the same files
    // each time.
    std::sort(held.begin(), held.end());
    // Limits the length of the log line: with 12 entries the count says 12, the first ten are
    // named and ", ..." follows.
    constexpr size_t kNamed = 10;
    const size_t named = std::min(held.size(), kNamed);
    std::string names;
    for (size_t k = 0; k < named; ++k)
        names += (k == 0 ? "" : ", ") + held[k];
    BRENVIK_LOG("preset", kLogWarning, "The folder ", folder.string(), " of the deleted bank ", bankName,
                " stays: it holds ", held.size(), " files the deletion did not remove (", names,
                held.size() > named ? ", ..." : "", "), saved into it since or put there by the user");
}

// The files of a bank's folder that no row names (known: the rows' files),
// as a save leaves them whose row is still to come.
void AddUnlistedFiles(const fs::path& folder, const std::set<fs::path>& known,
                      std::vector<std::pair<std::string, std::string>>& presets)
{
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        std::error_code status;
        // Left out are hidden names, anything that is no regular file (links are not followed) and
        // files a row already names. The last test compares canonical paths, so the caller must
        // fill known with paths made canonical the same way.
        if (name.empty() || name.front() == '.' || !fs::is_regular_file(entry->symlink_status(status)) ||
            known.count(fs::weakly_canonical(entry->path(), status)) != 0)
            continue;
        // The first value is the file's name with its extension, whereas GetBankContents uses the
        // row's preset name for listed presets.
        presets.emplace_back(name, entry->path().string());
    }
}

} // namespace

// Called last by whatever changes a bank, once rows and folders have their new state, because the
// lists are filled again from what is there now.
void RefreshAfterBankChange(PresetBrowserController& browser)
{
    browser.UpdateSmartFilledControllers(true);
    browser.FilterPresetList({.refilter = true, .revealCurrent = true});
}

// Gives the reason as text, or an empty string when the deletion may start. The order of the
// checks decides which reason is given: while bank A is being deleted, asking for an unknown bank
// B reports that A is being deleted.
std::string PresetBrowserController::WhyBankCannotBeDeleted(const std::string& bankName)
{
    // Every path the deletion removes is built from the name: one that is
    // no single folder name could reach elsewhere.
    if (std::string why = PathComponentError("bank", bankName); !why.empty())
        return why;
    if (mModel == nullptr || mModel->GetDatabase() == nullptr)
        return "there is no preset database";
    if (bankName == FactoryFolderName || IsFactoryBankOfProduct(kProductInstrumentKey, bankName))
        return "it is a factory bank, which cannot be deleted";
    // One deletion at a time: mBankDeletion holds a single task, and a second would replace the
    // one being followed.
    if (mBankDeletion != nullptr)
        return "bank " + mBankDeletion->GetBank() + " is being deleted";
    if (!ContainsBank(GetBankNames(2), bankName))
        return "there is no bank of that name";
    return {};
}

// True means that the deletion has started, not that the bank is gone. What is left after the
// task, and any error it met, is dealt with in FollowBankDeletion.
bool PresetBrowserController::DeleteBank(const std::string& bankName)
{
    if (const std::string why = WhyBankCannotBeDeleted(bankName); !why.empty())
    {
        BRENVIK_LOG("preset", kLogError, "Bank ", bankName, " not deleted: ", why);
        return false;
    }
    BankDeleteTask::Setup setup;
    // A plain pointer: the model has to outlive the task's use of it.
    setup.database = mModel.get();
    setup.bank = bankName;
    setup.query.instrumentKeys = mInstrumentKeys;
    setup.instrumentKey = kProductInstrumentKey;
    setup.presetsRoot = mFolders.GetPresetsRoot();
    // A running population rewrites the tags from their files itself.
    setup.readTags = !mPopulation.IsRunning();
    mBankDeletion = std::make_shared<BankDeleteTask>(std::move(setup));
    // Task and timer are set together and taken away together, so FollowBankDeletion can use the
    // timer without a null check whenever there is a task.
    mBankDeletionTimer = std::make_shared<BankDeletionTimer>(*this);
    mBankDeletionTimer->startTimer(kBankDeletionPollMs);
    // Shows the deletion at once rather than after the first timer interval.
    ShowBankDeletion(*this, mBankDeletion.get());
    return true;
}

std::shared_ptr<BankArchiveTask> PresetBrowserController::GetBankDeletion() const
{
    // Null when no deletion was started, and again once FollowBankDeletion has taken up the end of
    // the last one.
    return mBankDeletion;
}

// Returns the task while it still works, otherwise null. The end is handled exactly once per task,
// by the first call that finds it ended.
std::shared_ptr<BankArchiveTask> PresetBrowserController::FollowBankDeletion()
{
    if (mBankDeletion == nullptr)
        return nullptr;
    if (!mBankDeletion->HasEnded())
    {
        ShowBankDeletion(*this, mBankDeletion.get());
        return mBankDeletion;
    }
    // The member is emptied before the clean-up, so a call that arrives meanwhile finds nothing to
    // do. The local pointer keeps the task alive for the name, error and tags read below.
    const std::shared_ptr<BankDeleteTask> task = std::exchange(mBankDeletion, nullptr);
    // Called from its own callback: the timer goes once this returns.
    const std::shared_ptr<juce::Timer> timer = std::exchange(mBankDeletionTimer, nullptr);
    timer->stopTimer();
    const std::string& bankName = task->GetBank();
    try
    {
        // An error from the task takes the same way out as one thrown below: it is logged, and the
        // remaining clean-up of tags, image, folders and bank row is skipped.
        if (!task->GetError().empty())
            throw std::runtime_error(task->GetError());
        for (const auto& [tag, tagPaths] : task->GetTagged())
            mTagsController->RemovePresetsFromTag(tagPaths, tag);
        const fs::path root(mFolders.GetPresetsRoot());
        RemoveFileIfExists((root / (bankName + ".json")).string());
        const std::string image = mFolders.GetBankImagePath(bankName);
        if (!image.empty())
        {
            // The view drops its copy of the picture as well, or it could go on holding the image
            // of a bank that no longer exists.
            if (auto* view = dynamic_cast<IPresetBrowser*>(GetBrowserComponent()))
                view->RemoveCachedImage(image);
            RemoveFileIfExists(image);
        }
        // The folders go only once empty: what the user put there stays.
        RemoveBankFolderIfEmpty(root.parent_path() / std::string(SharedFolderName) / bankName, bankName);
        const std::string instrument = GetInstrumentName(kProductInstrumentKey, /*withVersion=*/true);
        for (const std::string_view origin : PresetOrigins)
            RemoveBankFolderIfEmpty(root / instrument / std::string(origin) / bankName, bankName);
        // The bank's row stays while a preset row still refers to it, for instance one saved by
        // another instance during the deletion.
        mModel->GetDatabase()->execute(
            "DELETE FROM Packs WHERE name = ? AND key_id NOT IN (SELECT pack FROM Preset_Id)", {bankName});
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Failed to delete pack:`", bankName, "` with error:`", error.what(),
                    "`");
    }
    // Stands outside the try block so that the progress display ends after a failure too.
    ShowBankDeletion(*this, nullptr);
    // A try of its own: a failed refresh is logged as that, not as a failed deletion, and does not
    // escape into the timer callback.
    try
    {
        RefreshAfterBankChange(*this);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "The lists were not refreshed after deleting bank ", bankName, ": ",
                    error.what());
    }
    return nullptr;
}

// Returns pairs of name and file path: first the presets that have rows, then files in the bank's
// folders that no row names yet.
std::vector<std::pair<std::string, std::string>>
PresetBrowserController::GetBankContents(const std::string& bankName)
{
    std::vector<std::pair<std::string, std::string>> contents;
    if (mModel == nullptr)
        return contents;
    // Waits for a limited time for other instances to finish with the bank. If the turn does not
    // come, the listing goes on with a warning, so it may miss a save in progress. The lock lives
    // until the return and so covers both the queries and the folder search.
    const BankLock bankTurn(mModel->GetDatabase(), {bankName}, BankLock::Kind::kExclusive,
                            BankLock::Wait{BankLock::kHostThreadWait, nullptr, {}});
    if (!bankTurn.MayGoOn())
        BRENVIK_LOG("preset", kLogWarning, "Bank ", bankName,
                    " is looked at while another instance still saves into it");
    const auto kinds = PresetQueries::kBoth;
    const auto any = PresetQueries::kAllInstruments;
    // This query and the next are matched by position, so both need the same arguments: presets[k]
    // belongs to files[k]. A change to one filter must be made to the other.
    const std::vector<PresetDataId> presets = GetPresetsByTypesAndPacks(
        PresetModeFilter::kBoth, bankName, kinds, "", any, "", {}, /*multiInstrument=*/false);
    const std::vector<std::string> files = GetPresetFilesByTypesAndPacks(
        PresetModeFilter::kBoth, bankName, kinds, "", any, "", {}, /*multiInstrument=*/false);
    std::set<fs::path> known;
    for (size_t k = 0; k < presets.size() && k < files.size(); ++k)
    {
        contents.emplace_back(presets[k].name, files[k]);
        std::error_code error;
        known.insert(fs::weakly_canonical(files[k], error));
    }
    // A name that is no single folder name reaches none of the bank's.
    if (!IsSafePathComponent(bankName))
        return contents;
    const fs::path root(mFolders.GetPresetsRoot());
    const std::string instrument = GetInstrumentName(kProductInstrumentKey, /*withVersion=*/true);
    // Unlisted files are looked for under the product's own instrument only, whereas the rows
    // above were asked for with kAllInstruments.
    for (const std::string_view origin : PresetOrigins)
        AddUnlistedFiles(root / instrument / std::string(origin) / bankName, known, contents);
    return contents;
}

// Every refusal that returns false comes before the first folder or image is moved. Past that
// point the steps run through to the end or leave by an exception.
bool PresetBrowserController::RenameBank(const std::string& oldName, const std::string& newName)
{
    if (mModel == nullptr || oldName == FactoryFolderName || oldName == "Halvec Factory")
        return false;
    // The old name already exists and only has to be usable as one path component; the new one
    // must pass the full name check.
    if (!IsSafePathComponent(oldName) || CheckNameValidity(newName) != kNameValid)
    {
        BRENVIK_LOG("preset", kLogError, "Bank ", oldName, " not renamed: the new name is not allowed");
        return false;
    }
    const std::vector<std::string> userBanks = GetBankNames(1);
    // The new name must not be taken, which also refuses renaming a bank to the name it already
    // has.
    if (!ContainsBank(userBanks, oldName) || ContainsBank(userBanks, newName))
        return false;
    PresetQueryState state;
    state.instrumentKeys = mInstrumentKeys;
    PresetQueries queries(*mModel, state);
    std::vector<PresetDataId> presets = queries.GetPresetsByTypesAndPacks(
        PresetModeFilter::kBoth, oldName, 1, {}, PresetQueries::kAllInstruments, {}, {}, false);

    const fs::path root(mFolders.GetPresetsRoot());
    if (root.empty())
        return false;
    // The product's instrument is always in the set, so a bank without any presets still gets its
    // folder renamed. The others come from the presets found.
    std::set<std::string> instruments{GetInstrumentName(kProductInstrumentKey, true)};
    for (const PresetDataId& id : presets)
        instruments.insert(GetInstrumentName(id.instrumentId, true));
    // Nothing moves onto something already there.
    for (const std::string& instrument : instruments)
    {
        const fs::path user = root / instrument / std::string(UserFolderName);
        std::error_code error;
        // Checked for all instruments before any folder moves, so a clash in the last one does not
        // leave the first already renamed. A link under the new name counts as present even if its
        // target is gone.
        if (fs::exists(user / oldName, error) && fs::exists(fs::symlink_status(user / newName, error)))
        {
            BRENVIK_LOG("preset", kLogError, "Bank ", oldName, " not renamed: ", (user / newName).string(),
                        " exists");
            return false;
        }
    }
    std::vector<std::pair<std::string, std::string>> paths;
    // The presets that move, as they were called and where they go.
    std::vector<std::pair<PresetDataId, std::string>> moved;
    for (PresetDataId& id : presets)
    {
        id.isFactory = false;
        const std::string stored = mModel->GetPresetFilePath(id, true);
        const fs::path oldFolder =
            root / GetInstrumentName(id.instrumentId, true) / std::string(UserFolderName) / oldName;
        // A row whose file lies outside the bank's folder keeps its path, since renaming the
        // folder does not move that file.
        if (!stored.empty() && PresetFolders::IsInsideFolder(stored, oldFolder.string()))
        {
            const fs::path canonicalOld = fs::weakly_canonical(oldFolder);
            // The part below the bank's folder is kept. Renaming Pads to Keys, a file at
            // .../Pads/Soft/A has the relative part Soft/A and goes to .../Keys/Soft/A. Both sides
            // are canonical so that links do not upset the comparison, and this is worked out
            // before the move, while the old files can still be resolved.
            paths.emplace_back(stored, (canonicalOld.parent_path() / newName /
                                        fs::weakly_canonical(stored).lexically_relative(canonicalOld))
                                           .string());
            moved.emplace_back(id, paths.back().second);
        }
    }

    // The folders, the presets' rows and the bank's row change together:
    // another instance reads the bank under one name, whole. Its own
    // population's statements stand alone.
    std::optional<ScopedTransaction> transaction;
    if (Database* database = mModel->GetDatabase(); database != nullptr && !mPopulation.IsRunning())
        transaction.emplace(*database, /*immediate=*/true);
    const std::string oldImage = mFolders.GetBankImagePath(oldName);
    const std::string newImage = mFolders.GetBankImagePath(newName);
    std::error_code imageError;
    // An image already there under the new name is not overwritten. A failure here is only logged,
    // as the bank can be renamed without its picture.
    if (!oldImage.empty() && fs::exists(oldImage, imageError) && !fs::exists(newImage, imageError))
    {
        fs::rename(oldImage, newImage, imageError);
        if (imageError)
            BRENVIK_LOG("preset", kLogDebug,
                        "No image found for this preset bank. error : ", imageError.message());
    }
    for (const std::string& instrument : instruments)
    {
        const fs::path user = root / instrument / std::string(UserFolderName);
        // This form of rename throws on failure, so the path updates and the commit below are not
        // reached if a folder cannot be moved.
        if (fs::exists(user / oldName))
            fs::rename(user / oldName, user / newName);
    }
    for (const auto& [from, to] : paths)
        mModel->UpdatePresetFilePath(from, to);
    // Limited to user banks: a factory bank of the same name keeps its row unchanged.
    mModel->GetDatabase()->execute("UPDATE Packs SET name = ? WHERE name = ? AND factory = 0",
                                   {newName, oldName});
    if (transaction)
        transaction->Commit();
    // The tag files are what survives a rebuild: they follow the files.
    mTagsController->FollowMovedPresets(paths);
    const bool currentMoved = FollowMovedPresets(*this, moved, newName);
    RefreshAfterBankChange(*this);
    // The views of the sound show its bank's new name, as after a load.
    if (currentMoved && mPresetManager != nullptr)
        mPresetManager->NotifyPresetLoadedNow();
    return true;
}

// Notes which database row belongs to the playing preset. A moved file can no longer be found by
// its old path, but its row keeps the same key, and FollowMovedPlayingPreset asks by that key.
void PresetBrowserController::RememberPlayingRow()
{
    if (mPresetManager == nullptr || mModel == nullptr || mModel->GetDatabase() == nullptr)
        return;
    const std::string& path = mPresetManager->GetCurrentPresetPath();
    // A saved preset's row may come later (once another program let go of
    // the file): looked for again until found.
    if (path == mPlayingRow.path && mPlayingRow.key != 0)
        return;
    mPlayingRow.path = path;
    // Key 0 stands for no row found. The path is remembered as the preset manager gives it, while
    // the lookup uses its canonical form.
    mPlayingRow.key =
        path.empty() ? 0 : mModel->GetPresetKeyIdFromPath(GetCanonicalPath(path, /*resolve=*/true));
}

// Does nothing unless the playing preset's file has gone from its path and its remembered row
// names another file that exists. Only then do the manager, the model and mPlayingRow take the new
// place.
void PresetBrowserController::FollowMovedPlayingPreset()
{
    if (mPresetManager == nullptr || mModel == nullptr || mModel->GetDatabase() == nullptr ||
        mPlayingRow.key == 0)
        return;
    // Copies, because the old id and path are still needed while the manager is told of the move.
    const PresetDataId current = mPresetManager->GetCurrentPreset().id;
    const std::string path = mPresetManager->GetCurrentPresetPath();
    std::error_code error;
    // A path other than the remembered one means that the key belongs to an earlier preset.
    // Factory and playlist presets are not followed, and a file still in place has not moved.
    if (path != mPlayingRow.path || current.isFactory || current.playlistPreset != 0 ||
        fs::exists(fs::symlink_status(path, error)))
        return;
    AllColumnsList row;
    mModel->GetDatabase()->execute(
        "SELECT pi.file_path, pi.name, COALESCE(p.name, '') FROM Preset_Id pi LEFT "
        "JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id = ?",
        {mPlayingRow.key}, AllColumnsListRowCallback, &row);
    // A row that was found gives three values, as COALESCE turns a missing bank into an empty
    // text; any other count means the row is gone. An unchanged path means the database knows no
    // new place yet.
    if (row.values.size() != 3 || row.values[0] == path || !fs::is_regular_file(row.values[0], error))
        return;
    PresetDataId moved = current;
    moved.name = row.values[1];
    // Without a bank row the folder's name serves: a file at .../Keys/A gives the bank Keys.
    moved.pack =
        row.values[2].empty() ? fs::path(row.values[0]).parent_path().filename().string() : row.values[2];
    BRENVIK_LOG("preset", kLogInfo, "The preset that plays was moved to ", row.values[0]);
    mPresetManager->FollowPresetMove(current, moved, row.values[0], /*current=*/true);
    mModel->SetCurrentPresetId(moved, row.values[0], -1);
    // The key stays, as it is still the same row. With the new path stored, RememberPlayingRow
    // needs no new lookup and a further move can be followed too.
    mPlayingRow.path = row.values[0];
    // The views of the sound show its new bank, as after a load.
    mPresetManager->NotifyPresetLoadedNow();
}

// Returns an empty string on success, otherwise the message to show.
std::string CreateUserBank(PresetBrowserController& browser, const std::string& bankName)
{
    const int32_t validity = CheckNameValidity(bankName);
    if (validity != kNameValid)
        return GetNameValidityMessage("bank", validity);
    PresetBrowserModel* model = browser.GetModel();
    if (model == nullptr)
        return "The preset database is not available.";
    const fs::path folder =
        fs::path(browser.Folders().GetPresetsRoot()) /
        GetInstrumentName(PresetBrowserController::kProductInstrumentKey, /*withVersion=*/true) /
        std::string(UserFolderName) / bankName;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    // An existing folder counts as success and leaves early, without touching the row or the
    // lists. A link to a folder is refused, because the status does not follow links.
    if (fs::exists(status))
        return fs::is_directory(status) ? std::string()
                                        : "Cannot create pack: Path already exists and is not a directory";
    fs::create_directories(folder, error);
    if (error)
        return "Cannot create pack: " + error.message();
    // The row comes after the folder, so a folder that could not be created leaves no bank behind
    // in the database.
    model->GetOrCreatePackKeyId(bankName, /*factory=*/false);
    RefreshAfterBankChange(browser);
    return {};
}

// Since CreateUserBank accepts a folder that exists, the presets are then copied into that bank.
// Nothing is copied after a refusal, whose text is returned.
std::string PresetBrowserController::CopyPresetsToNewBank(const std::string& bankName,
                                                          const std::vector<std::string>& paths)
{
    const std::string refusal = CreateUserBank(*this, bankName);
    if (refusal.empty())
        CopyPresetsToBank(bankName, paths);
    return refusal;
}

SubMenuSet
PresetBrowserController::GetBanksSubMenu(const std::vector<std::string>& paths,
                                         std::function<void(const std::vector<std::string>&)> askForNewBank)
{
    std::vector<std::string> banks;
    // Without a database the list stays empty and the menu offers only the entry for a new bank.
    if (mModel != nullptr && mModel->GetDatabase() != nullptr)
        mModel->GetDatabase()->execute("SELECT name FROM Packs WHERE factory = 0", FirstColumnListRowCallback,
                                       &banks);
    juce::PopupMenu menu;
    // Each entry keeps its own copy of the bank name and paths, as it runs long after this loop.
    // It also keeps a plain pointer to the controller, which must therefore outlive the menu.
    for (const std::string& bank : banks)
        menu.addItem(juce::String::fromUTF8(bank.c_str()),
                     [this, bank, paths] { CopyPresetsToBank(bank, paths); });
    menu.addItem("+ New Bank",
                 [askForNewBank = std::move(askForNewBank), paths]
                 {
                     // The caller may pass an empty function, and calling one would throw; the
                     // entry then does nothing.
                     if (askForNewBank)
                         askForNewBank(paths);
                 });
    SubMenuSet set;
    set.subMenus.emplace("Copy To Bank", std::move(menu));
    return set;
}

} // namespace Brenvik::JuceBrenvikLib
