/*
 * Reads an instrument's playlists, songs and presets from the preset database into flat lists for
 * the menu and the views, and carries out edits on them. Reading runs from SQL rows to songs to
 * mElements, and the registered views are then told. An edit checks names against the database,
 * opens a PlaylistFile inside Guarded, changes and saves it, and most edits then reload the list
 * or re-read the current playlist. Menu calls are posted to the JUCE message thread and hold only
 * a weak link to the controller. mCurrentPlaylist, mPlaylists and mElements are the shared state,
 * and element indices are valid only until the next re-read.
 */
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/Json/PlaylistFile.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PlaylistFileKeys.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The marked items become one block, in their old order, in the gap after
// the item at target (-1: at the front); false for a target outside.
template <typename T, typename Marked> bool MoveToGap(std::vector<T>& list, Marked marked, int32_t target)
{
    // The range is checked before anything moves, so a false return leaves the list as it was.
    if (target < -1 || target >= static_cast<int32_t>(list.size()))
        return false;
    const auto split = list.begin() + (target + 1);
    // Marked items behind the gap come to its right edge, and those before it go to its left edge,
    // so they meet there. With A B C D, A and C marked and target 1, the back part C D stays, the
    // front part A B turns into B A, and the result is B A C D. Only a stable partition keeps the
    // old order within both groups.
    std::stable_partition(split, list.end(), marked);
    if (target >= 0)
        std::stable_partition(list.begin(), split, [&](const T& item) { return !marked(item); });
    return true;
}

// Tries "Live (1)", "Live (2)" and so on until exists says no. The plain base is not tried, so
// callers test it first and come here only when it is taken.
template <typename Exists> std::string MakeUnique(const std::string& base, Exists exists)
{
    for (int32_t n = 1;; ++n)
    {
        std::string name = base + " (" + std::to_string(n) + ")";
        if (!exists(name))
            return name;
    }
}

// File-system failures of a playlist's file work end the operation, never
// the caller; the line names the caller's place.
template <typename Work> bool Guarded(const char* operation, std::string* error, Work work, LogSite site = {})
{
    // Only exceptions derived from std::exception stop here. The error text is written on failure
    // alone and is left untouched otherwise, so a false that work itself returns brings no message
    // from this function.
    try
    {
        return work();
    }
    catch (const std::exception& failure)
    {
        BRENVIK_LOG_FROM(site, "playlists", kLogError, "[PlaylistController::", operation, "] ",
                         failure.what());
        if (error != nullptr)
            *error = failure.what();
        return false;
    }
}

// A null column and a text without leading digits both give 0, so a missing number cannot be told
// from a stored zero.
int32_t ToInt(const char* text)
{
    return text != nullptr ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

SqlValues ToValues(const std::vector<std::string>& values)
{
    SqlValues bound;
    for (const std::string& value : values)
        bound.emplace_back(value);
    return bound;
}

} // namespace

// mAlive holds a pointer to this controller in a shared cell. Posted messages keep weak pointers
// to that cell, which expire when the controller's members are destroyed.
IPlaylistController::IPlaylistController(PresetBrowserController* browser, IPresetManager* presetManager,
                                         bool copyPresetsIntoPlaylist)
    : mPresetManager(presetManager), mPresetBrowserController(browser),
      mCopyPresetsIntoPlaylist(copyPresetsIntoPlaylist), mAlive(std::make_shared<IPlaylistController*>(this))
{
}

IPlaylistController::~IPlaylistController() = default;

// Null when there is no browser controller. The read methods test the result and come back empty,
// while OpenPlaylistFile throws instead.
PresetBrowserModel* IPlaylistController::GetModel() const
{
    return mPresetBrowserController != nullptr ? mPresetBrowserController->GetModel() : nullptr;
}

std::string IPlaylistController::GetPlaylistFileExtension() const
{
    return std::string(kPlaylistExtension);
}

// Throws when there is no database model, so callers run it inside Guarded or their own try block.
// Each operation opens a file object of its own and drops it at the end; none is kept between
// calls.
std::unique_ptr<PlaylistFile> IPlaylistController::OpenPlaylistFile(const std::string& name)
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr || mPresetBrowserController == nullptr)
        throw std::runtime_error("the preset database is not open");
    auto file = std::make_unique<PlaylistFile>(name, mProductName, *mPresetBrowserController, *model,
                                               mCopyPresetsIntoPlaylist, HasFixedSlots());
    // The namer captures this, so the file object must not outlive the controller.
    file->SetSongNamer([this] { return MakeNewSongName(); });
    return file;
}

// ---- Posting to the menu ----

void IPlaylistController::PostMenuRefresh(bool rebuild)
{
    // Asks for the message manager without creating one as a side effect. When there is none, the
    // refresh is dropped, not queued.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    // The message can run after the controller is gone, so it carries the weak pointer and never a
    // bare this. The lock keeps the shared cell alive but not the controller itself, so the check
    // relies on the controller being destroyed on the message thread.
    std::weak_ptr<IPlaylistController*> alive = mAlive;
    juce::MessageManager::callAsync(
        [alive, rebuild]
        {
            const auto model = alive.lock();
            if (model != nullptr && (*model)->mPlaylistsMenu != nullptr)
                (*model)->mPlaylistsMenu->RefreshPlaylists(rebuild);
        });
}

void IPlaylistController::PostOpenPlaylistsView()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    std::weak_ptr<IPlaylistController*> alive = mAlive;
    juce::MessageManager::callAsync(
        [alive]
        {
            const auto locked = alive.lock();
            if (locked == nullptr)
                return;
            // The state is read when the message runs, not when it was posted. A playlist that was
            // closed in between is therefore not opened, and the menu is only refreshed.
            IPlaylistController& model = **locked;
            if (!model.mCurrentPlaylist.empty() && model.mPlaylistsMenu != nullptr)
            {
                model.mPlaylistsMenu->OpenPlaylistsView();
                // Set only once the menu has really been asked to open the view. SetPlaylist
                // relies on this flag to skip a repeated request, and ExitPlaylists clears it.
                model.mPlaylistViewOpen = true;
            }
            if (model.mPlaylistsMenu != nullptr)
                model.mPlaylistsMenu->RefreshPlaylists(false);
        });
}

// ---- Read side ----

void IPlaylistController::ReloadPlaylistList()
{
    // Cleared before the database is checked, so that without a database the list is empty and
    // does not show old entries.
    mPlaylists.clear();
    PresetBrowserModel* model = GetModel();
    if (model == nullptr || model->GetDatabase() == nullptr)
        return;
    model->GetDatabase()->executeRows(
        "SELECT name, idx FROM Playlists_V2 WHERE instrument_key = ? ORDER BY idx ASC", {mInstrumentKeyText},
        [](void* context, const StatementRow& row)
        {
            static_cast<std::vector<PlaylistInfo>*>(context)->push_back(
                {row.String(0), static_cast<int32_t>(row.Number(1))});
        },
        &mPlaylists);
}

// The list is new when this returns, but the menu follows later, when its posted message runs.
void IPlaylistController::ReloadPlaylists()
{
    ReloadPlaylistList();
    PostMenuRefresh(true);
}

// Songs are appended to the caller's vector, so FillElements clears its own first. An empty name
// or a missing database gives false and adds nothing.
bool IPlaylistController::LoadSongs(const std::string& playlistName, std::vector<PlaylistSong>& songs)
{
    PresetBrowserModel* model = GetModel();
    if (playlistName.empty() || model == nullptr || model->GetDatabase() == nullptr)
        return false;
    std::vector<PlaylistSong> read;
    const int32_t result = model->GetDatabase()->executeRows(
        "SELECT ps.idx, ps.name, ps.key_id FROM Playlist_Songs ps INNER JOIN Playlists_V2 p ON p.key_id = "
        "ps.playlist_key WHERE p.name = ? AND p.instrument_key = ? ORDER BY ps.idx ASC",
        {playlistName, mInstrumentKeyText},
        [](void* context, const StatementRow& row)
        {
            if (row.Count() <= 2)
                return;
            PlaylistSong song;
            song.index = static_cast<int32_t>(row.Number(0));
            song.name = row.String(1);
            song.keyId = static_cast<int32_t>(row.Number(2));
            static_cast<std::vector<PlaylistSong>*>(context)->push_back(std::move(song));
        },
        &read);
    // The presets are fetched in a second pass, after the song query has ended, so no query is
    // started from inside another one's row callback.
    for (PlaylistSong& song : read)
    {
        song.presets = GetSongPresets(playlistName, song.keyId);
        songs.push_back(std::move(song));
    }
    // Only the song query decides the result. A failing preset query shows up merely as a song
    // with no or fewer presets.
    return result == 0;
}

// QueryPresets reads the columns by position, so their order and their number, 14, must change in
// both places together. The inner joins leave out a preset whose type or subtype has no row. The
// song is picked by its key and not its name, and the playlist by name and instrument.
std::vector<PlaylistPresetRecord> IPlaylistController::GetSongPresets(const std::string& playlistName,
                                                                      int32_t songKey)
{
    return QueryPresets(
        "SELECT pp.idx, pi.name, pi.file_path, t.name, st.name, pi.instrument_key, ps.idx, ps.name, pp.uuid, "
        "pi.instrument_key_part1, pi.instrument_key_part2, pi.instrument_version, "
        "pi.instrument_version_part1, "
        "pi.instrument_version_part2 FROM Preset_Id pi INNER JOIN Playlist_Presets pp ON pp.preset_key = "
        "pi.key_id INNER JOIN Playlists_V2 p ON p.key_id = pp.playlist_key INNER JOIN Playlist_Songs ps ON "
        "ps.key_id = pp.song_key INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON "
        "st.key_id = pi.subtype_v2 WHERE p.name = ? AND p.instrument_key = ? AND ps.key_id = ? ORDER BY "
        "pp.idx ASC",
        {playlistName, mInstrumentKeyText, std::to_string(songKey)});
}

std::vector<PlaylistPresetRecord> IPlaylistController::QueryPresets(const std::string& sql,
                                                                    const std::vector<std::string>& values)
{
    std::vector<PlaylistPresetRecord> records;
    PresetBrowserModel* model = GetModel();
    if (model == nullptr || model->GetDatabase() == nullptr)
        return records;
    model->GetDatabase()->execute(
        sql, ToValues(values),
        [](void* context, int count, char** columns, char**)
        {
            // A row with fewer than 14 columns is passed over, since the reads below go up to
            // column 13.
            if (count < 14)
                return 0;
            // A null column becomes an empty string, because building a std::string from a null
            // pointer is undefined.
            const auto text = [columns](int k)
            { return std::string(columns[k] != nullptr ? columns[k] : ""); };
            PlaylistPresetRecord record;
            record.presetIndex = ToInt(columns[0]);
            record.name = text(1);
            record.filePath = text(2);
            record.type = text(3);
            record.subtype = text(4);
            record.instrumentKey = ToInt(columns[5]);
            record.songIndex = ToInt(columns[6]);
            record.songName = text(7);
            record.uuid = text(8);
            record.instrumentKeyPart1 = ToInt(columns[9]);
            record.instrumentKeyPart2 = ToInt(columns[10]);
            record.instrumentVersion = text(11);
            record.instrumentVersionPart1 = text(12);
            record.instrumentVersionPart2 = text(13);
            static_cast<std::vector<PlaylistPresetRecord>*>(context)->push_back(std::move(record));
            return 0;
        },
        &records);
    // A preset this build cannot play is shown faded and is not loaded.
    for (PlaylistPresetRecord& record : records)
    {
        PresetDataId id;
        id.instrumentId = record.instrumentKey;
        id.instrumentPart1 = record.instrumentKeyPart1;
        id.instrumentPart2 = record.instrumentKeyPart2;
        id.instrumentVersion = record.instrumentVersion;
        id.instrumentVersionPart1 = record.instrumentVersionPart1;
        id.instrumentVersionPart2 = record.instrumentVersionPart2;
        // Worked out anew at each read and not taken from a column, so the answer follows what the
        // browser controller allows at that moment.
        record.isAllowed =
            mPresetBrowserController == nullptr || mPresetBrowserController->IsPresetAllowed(id);
    }
    return records;
}

// Puts each song's header directly before its presets. Two songs with two and one presets give
// five elements: header 0, presets 1 and 2, header 3, preset 4. Selections, copying and moves
// count in these indices, and GetSongOfElement relies on the header coming first.
std::vector<PlaylistElement> IPlaylistController::FlattenSongs(const std::vector<PlaylistSong>& songs)
{
    std::vector<PlaylistElement> elements;
    for (const PlaylistSong& song : songs)
    {
        PlaylistElement header;
        header.isSong = true;
        header.song = song;
        elements.push_back(std::move(header));
        for (const PlaylistPresetRecord& preset : song.presets)
        {
            PlaylistElement element;
            element.preset = preset;
            elements.push_back(std::move(element));
        }
    }
    return elements;
}

// mSongs and mElements are filled from the same read so that they agree. The elements hold copies,
// so a change to one list does not reach the other.
void IPlaylistController::FillElements()
{
    mElements.clear();
    mSongs.clear();
    LoadSongs(mCurrentPlaylist, mSongs);
    mElements = FlattenSongs(mSongs);
}

void IPlaylistController::ReadCurrentPlaylist()
{
    FillElements();
    // The loop runs over a copy of the list, so a view may add or remove views from its callback
    // without breaking the iteration. A view removed during the loop still gets its call.
    for (IView* view : std::vector<IView*>(mViews))
        view->PlaylistContentChanged();
    // Presets may have moved in the fresh list, so the old index means nothing and the current one
    // is found again by its uuid. This comes after the views have been told, so that they already
    // know the new content when the selection arrives.
    if (!mCurrentElementUuid.empty())
        SelectElementByUuid(mCurrentElementUuid);
}

void IPlaylistController::SetPlaylist(std::string_view name)
{
    // The same name is skipped only while the view is open. After ExitPlaylists the same playlist
    // is read again and its view reopened.
    if (mPlaylistViewOpen && name == mCurrentPlaylist)
        return;
    if (name != mCurrentPlaylist)
    {
        // The element index and both lists belong to the old playlist and go with its name. With
        // an empty name this amounts to closing: nothing is read, and the posted message refreshes
        // the menu without opening a view.
        mCurrentPlaylist = std::string(name);
        mCurrentElement = -1;
        mSongs.clear();
        mElements.clear();
    }
    if (!mCurrentPlaylist.empty() && !mBusy)
        ReadCurrentPlaylist();
    PostOpenPlaylistsView();
}

// The time of the last change is stamped for whichever playlist was edited, but only the current
// one is held in memory and needs reading again.
void IPlaylistController::PlaylistUpdated(const std::string& playlistName)
{
    if (PresetBrowserModel* model = GetModel())
        model->SetPlaylistLastChange(playlistName);
    if (playlistName == mCurrentPlaylist && !mBusy)
        ReadCurrentPlaylist();
}

bool IPlaylistController::SelectElementByUuid(const std::string& uuid)
{
    for (size_t k = 0; k < mElements.size(); ++k)
    {
        // Headers are passed over because their preset part is never filled in.
        if (!mElements[k].isSong && mElements[k].preset.uuid == uuid)
        {
            SetCurrentElement(static_cast<int32_t>(k), true);
            return true;
        }
    }
    return false;
}

// An index outside the list is logged and answered with a default PlaylistInfo, so callers get a
// value in either case.
PlaylistInfo IPlaylistController::GetPlaylist(int32_t index) const
{
    if (index >= 0 && static_cast<size_t>(index) < mPlaylists.size())
        return mPlaylists[static_cast<size_t>(index)];
    BRENVIK_LOG_AT("playlists", kLogError, "[PlaylistController] Error : GetPlaylist() called with argument ",
                   index, " when there is only ", mPlaylists.size(), " playlists.");
    return {};
}

// The text is built in two steps so that a failure costs only what follows it. If the time cannot
// be read, the song count is still returned; if the file cannot be opened, the text stays empty.
std::string IPlaylistController::GetCurrentPlaylistInfo()
{
    if (mCurrentPlaylist.empty())
        return {};
    std::string text;
    try
    {
        const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(mCurrentPlaylist);
        const std::string lastChange = GetModel()->GetPlaylistLastChange(file->GetPlaylistKey());
        const size_t songs = file->GetData().songs.size();
        // The plural form is asked for with every count but one, so zero songs takes it too.
        text = std::to_string(songs) + " " + GetDefaultSongName(songs != 1);
        // The stored time is a decimal text of seconds. An empty or non-numeric one makes stoull
        // throw, which ends in the handler below.
        const std::time_t seconds = static_cast<std::time_t>(std::stoull(lastChange));
        std::tm local{};
        if (localtime_r(&seconds, &local) == nullptr)
            throw std::runtime_error("the time cannot be converted");
        char formatted[64] = {};
        // strftime returns 0 when the result does not fit. A date such as 05/03/2024 - 14:07 takes
        // 18 characters of the 64.
        if (std::strftime(formatted, sizeof(formatted), "%d/%m/%Y - %H:%M", &local) == 0)
            throw std::runtime_error("the time cannot be formatted");
        text += " - Last updated on " + std::string(formatted);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController] Error : GetCurrentPlaylistInfo() could not get the right time ",
                       error.what());
    }
    return text;
}

// Takes the lowest free number, so gaps are filled: with 1 and 3 in use, the new name ends in 2.
// Without a database PlaylistExists is false, and the first candidate is returned at once.
std::string IPlaylistController::MakeNewPlaylistName()
{
    for (int32_t n = 1;; ++n)
    {
        std::string name = GetDefaultPlaylistName(false) + " " + std::to_string(n);
        if (!PlaylistExists(name))
            return name;
    }
}

std::string IPlaylistController::MakeNewSongName()
{
    for (int32_t n = 1;; ++n)
    {
        std::string name = GetDefaultSongName(false) + " " + std::to_string(n);
        if (!SongExists(mCurrentPlaylist, name))
            return name;
    }
}

// Names are looked up per instrument, here the one that belongs to mProductName, so the same name
// may be in use under another instrument. An empty key means no such playlist, and a missing
// database also counts as not existing.
bool IPlaylistController::PlaylistExists(const std::string& name)
{
    PresetBrowserModel* model = GetModel();
    return model != nullptr &&
           !model->GetPlaylistKeyId(name, std::to_string(GetInstrumentIdFromName(mProductName))).empty();
}

bool IPlaylistController::PlaylistExists(const std::string& name, int32_t instrumentId)
{
    PresetBrowserModel* model = GetModel();
    return model != nullptr && !model->GetPlaylistKeyId(name, std::to_string(instrumentId)).empty();
}

bool IPlaylistController::SongExists(const std::string& playlistName, const std::string& songName)
{
    PresetBrowserModel* model = GetModel();
    return model != nullptr &&
           model->PlaylistHasSong(playlistName, std::to_string(GetInstrumentIdFromName(mProductName)),
                                  songName);
}

void IPlaylistController::SelectSongAt(int32_t /*song*/, int32_t /*position*/, bool /*withoutLoading*/)
{
}

// A std::set is walked in ascending order, so the records come out in list order whatever order
// they were selected in. Indices outside the list are skipped.
std::vector<PlaylistPresetRecord>
IPlaylistController::GetPresetsOfElements(const std::set<int32_t>& elementIndices) const
{
    std::vector<PlaylistPresetRecord> records;
    for (int32_t index : elementIndices)
    {
        if (index >= 0 && static_cast<size_t>(index) < mElements.size())
            records.push_back(mElements[static_cast<size_t>(index)].preset);
    }
    return records;
}

// Walks back from the element to the nearest header. In a list with headers at 0 and 3, element 2
// gives the song of header 0, and element 3 gives its own. An index outside the list gives a
// default song.
PlaylistSong IPlaylistController::GetSongOfElement(int32_t element) const
{
    if (element >= 0 && static_cast<size_t>(element) < mElements.size())
    {
        for (int32_t k = element; k >= 0; --k)
        {
            if (mElements[static_cast<size_t>(k)].isSong)
                return mElements[static_cast<size_t>(k)].song;
        }
    }
    return {};
}

void IPlaylistController::RefreshCurrentPlaylist()
{
    if (mCurrentPlaylist.empty())
        return;
    // The current name may no longer be in the list, for example after its playlist was removed.
    // It is then left alone, so no change time is stamped for it.
    if (std::any_of(mPlaylists.begin(), mPlaylists.end(),
                    [this](const PlaylistInfo& info) { return info.name == mCurrentPlaylist; }))
        PlaylistUpdated(mCurrentPlaylist);
}

// Views are kept as bare pointers and are not owned, so each must be removed before it is
// destroyed. Null and repeated views are ignored, which keeps a view from being told twice.
void IPlaylistController::AddView(IView* view)
{
    if (view != nullptr && std::find(mViews.begin(), mViews.end(), view) == mViews.end())
        mViews.push_back(view);
}

void IPlaylistController::RemoveView(IView* view)
{
    std::erase(mViews, view);
}

// Replaces the earlier copy, even when nothing valid is selected. The elements are stored by value
// and so outlast a re-read of the list; song headers are left out.
void IPlaylistController::CopyElements(const std::set<int32_t>& elementIndices)
{
    mCopiedElements.clear();
    for (int32_t index : elementIndices)
    {
        if (index >= 0 && static_cast<size_t>(index) < mElements.size() &&
            !mElements[static_cast<size_t>(index)].isSong)
            mCopiedElements.push_back(mElements[static_cast<size_t>(index)]);
    }
    mCopiedFromPlaylist = mCurrentPlaylist;
}

void IPlaylistController::ExitPlaylists()
{
    // Only the flag changes; mCurrentPlaylist is kept. That lets SetPlaylist open the same
    // playlist again, since its early return needs the flag to be set.
    mPlaylistViewOpen = false;
    if (mPlaylistsMenu != nullptr)
        PostMenuRefresh(false);
}

void IPlaylistController::NotifySelection(int32_t element)
{
    mSelectedElement = element;
    // Every view learns of the new selection before the first one is asked to show it. A negative
    // element is announced but not shown.
    for (IView* view : std::vector<IView*>(mViews))
        view->SelectedElementChanged(element);
    if (element >= 0 && static_cast<size_t>(element) <= mElements.size())
    {
        for (IView* view : std::vector<IView*>(mViews))
            view->ShowElement(element);
    }
}

// ---- Editing ----

bool IPlaylistController::CreatePlaylist(std::string& name, std::string& error, bool makeUnique,
                                         const std::vector<std::string>& presetPaths)
{
    const std::string kind = GetDefaultPlaylistName(false);
    if (const int32_t code = CheckNameValidity(name); code != kNameValid)
    {
        error = GetNameValidityMessage(kind, code);
        return false;
    }
    if (PlaylistExists(name))
    {
        if (!makeUnique)
        {
            error = GetNameValidityMessage(kind, kNameExists);
            return false;
        }
        // The name is an in-out parameter, so the caller learns what the playlist is really
        // called: if "Live" is taken, it comes back as "Live (1)".
        name = MakeUnique(name, [this](const std::string& candidate) { return PlaylistExists(candidate); });
    }
    if (mPresetManager != nullptr)
        mPresetManager->AddUsageEvent("Playlist", "Add", name, 1);
    const bool created = Guarded("CreatePlaylist", &error,
                                 [&]
                                 {
                                     const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(name);
                                     // The message can be set although the playlist is created,
                                     // namely when only some presets were refused. Callers need
                                     // both the result and the text. When every preset is refused,
                                     // AddToLastSong returns without saving.
                                     error = AddToLastSong(*file, presetPaths);
                                     // A playlist whose file could not be
                                     // written is not kept.
                                     std::error_code missing;
                                     // The overload with an error code does not throw. If the
                                     // check itself fails, it answers false and the playlist is
                                     // deleted as if the file were absent.
                                     if (std::filesystem::exists(file->GetPath(), missing))
                                         return true;
                                     file->Delete();
                                     return false;
                                 });
    // Runs after a failure too, so the list and the menu show what the database holds now.
    ReloadPlaylists();
    return created;
}

// Shared by duplicating and renaming. It expects a name that is meant to be new, so RenamePlaylist
// skips it when the name stays the same.
bool IPlaylistController::CheckNewPlaylistName(const std::string& name, std::string& error)
{
    if (PlaylistExists(name))
    {
        error = "This playlist already exists";
        return false;
    }
    if (const int32_t code = CheckNameValidity(name); code != kNameValid)
    {
        error = GetNameValidityMessage(GetDefaultPlaylistName(false), code);
        return false;
    }
    return true;
}

bool IPlaylistController::DuplicatePlaylist(const std::string& source, const std::string& newName,
                                            std::string& error)
{
    if (source == newName)
    {
        error = "You must select a different name";
        return false;
    }
    if (!PlaylistExists(source))
    {
        error = "This playlist you try to duplicate does not exist";
        return false;
    }
    if (!CheckNewPlaylistName(newName, error))
        return false;
    if (!Guarded("DuplicatePlaylist", &error,
                 [&]
                 {
                     const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(source);
                     file->Duplicate(newName)->Save(1);
                     return true;
                 }))
        return false;
    // The list is reloaded before the new playlist is selected, so it already holds the copy when
    // the view opens.
    ReloadPlaylists();
    SetPlaylist(newName);
    return true;
}

bool IPlaylistController::RenamePlaylist(const std::string& oldName, const std::string& newName,
                                         std::string& error)
{
    // Equal names only save again, but never create a playlist.
    if (!PlaylistExists(oldName))
    {
        error = "This playlist does not exist";
        return false;
    }
    if (oldName != newName && !CheckNewPlaylistName(newName, error))
        return false;
    if (!Guarded("RenamePlaylist", &error,
                 [&]
                 {
                     const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(oldName);
                     file->Rename(newName);
                     file->Save(0);
                     return true;
                 }))
        return false;
    if (PresetBrowserModel* model = GetModel())
        model->SetPlaylistLastChange(newName);
    ReloadPlaylists();
    // Only the open playlist needs to follow its name. The changed name makes SetPlaylist drop the
    // old elements and read the playlist again.
    if (oldName == mCurrentPlaylist)
        SetPlaylist(newName);
    return true;
}

bool IPlaylistController::DeletePlaylist(const std::string& name)
{
    const auto found = std::find_if(mPlaylists.begin(), mPlaylists.end(),
                                    [&](const PlaylistInfo& info) { return info.name == name; });
    // A copy, because the reload further down refills mPlaylists and would leave the iterator
    // dangling, while the old index is still needed for the renumbering.
    PlaylistInfo deleted;
    if (found != mPlaylists.end())
        deleted = *found;
    else
        BRENVIK_LOG_AT("playlists", kLogError,
                       "[PlaylistController] Error : GetPlaylist() called with argument ", name,
                       " which does not exist.");
    // A nameless entry with a real index passes this test on purpose and goes to the cleaning
    // branch below. Only an entry with neither counts as not found.
    if (deleted.name.empty() && deleted.index == -1)
    {
        BRENVIK_LOG_AT("playlists", kLogWarning, "Error: ", "The playlist ", name, " does not exist");
        return false;
    }
    PresetBrowserModel* model = GetModel();
    // A failure is logged inside Guarded and does not end the method, so the list is reloaded and
    // the menu refreshed all the same.
    if (!deleted.name.empty())
        Guarded("DeletePlaylist", nullptr,
                [&]
                {
                    OpenPlaylistFile(deleted.name)->Delete();
                    return true;
                });
    else if (model != nullptr)
    {
        BRENVIK_LOG_AT("playlists", kLogWarning, "Cleaning an empty playlist. That should not be possible.");
        model->DeletePlaylist(model->GetPlaylistKeyId({}, mInstrumentKeyText));
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(TagFile::GetRootFolder(*model)) / mProductName /
                                    "Playlists" / ".json",
                                ignored);
    }
    // The deleted playlist is closed before the list is reloaded, so its elements do not stay on
    // show.
    if (name == mCurrentPlaylist)
        SetPlaylist({});
    ReloadPlaylistList();
    for (PlaylistInfo& info : mPlaylists)
    {
        // Closes the gap in the numbering. After deleting index 1 of 0, 1, 2, 3, the playlists at
        // 2 and 3 become 1 and 2, and those before the gap keep their numbers.
        if (info.index <= deleted.index || info.name.empty())
            continue;
        // Each playlist has its own guard, so one file that fails does not stop the renumbering of
        // the others.
        Guarded("DeletePlaylist", nullptr,
                [&]
                {
                    const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(info.name);
                    file->GetData().idx = info.index - 1;
                    model->SetPlaylistIndex(file->GetPlaylistKey(), info.index - 1);
                    file->Save(0);
                    return true;
                });
    }
    // A second reload, because mPlaylists still holds the indices from before the renumbering.
    ReloadPlaylists();
    return true;
}

// playlistIndex is a playlist's stored idx, while target is a position in mPlaylists, with -1 for
// the front. Moving index 0 of A B C D to target 2 gives B C A D.
void IPlaylistController::MovePlaylist(int32_t playlistIndex, int32_t target)
{
    if (!MoveToGap(
            mPlaylists, [playlistIndex](const PlaylistInfo& info) { return info.index == playlistIndex; },
            target))
    {
        BRENVIK_LOG_AT("playlists", kLogError, "Trying to move playlist to invalid index ", target);
        return;
    }
    PresetBrowserModel* model = GetModel();
    // All playlists are numbered anew from 0 and not just the moved one, since everything between
    // the old and the new place has shifted. The index is written to both the file and the
    // database, which must agree.
    for (size_t k = 0; k < mPlaylists.size(); ++k)
    {
        PlaylistInfo& info = mPlaylists[k];
        const int32_t index = static_cast<int32_t>(k);
        Guarded("MovePlaylist", nullptr,
                [&]
                {
                    const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(info.name);
                    file->GetData().idx = index;
                    model->SetPlaylistIndex(file->GetPlaylistKey(), index);
                    file->Save(0);
                    return true;
                });
        info.index = index;
    }
    PostMenuRefresh(true);
}

void IPlaylistController::MovePresets(const std::string& playlistName, std::vector<PlaylistElement>& elements,
                                      const std::vector<PlaylistPresetRecord>& moved, int32_t target)
{
    BRENVIK_LOG_AT("playlists", kLogInfo, "Order Presets in playlist ", playlistName, " moving to index ",
                   target);
    std::set<std::string> uuids;
    for (const PlaylistPresetRecord& record : moved)
        uuids.insert(record.uuid);
    // Presets are matched by uuid, since names can repeat. Headers are never marked, so a preset
    // that passes one changes its song: in S1 a b S2 c, moving a to target 3 gives S1 b S2 a c,
    // and a is now the first preset of S2.
    const auto marked = [&uuids](const PlaylistElement& element)
    { return !element.isSong && uuids.count(element.preset.uuid) != 0; };
    if (!MoveToGap(elements, marked, target))
    {
        BRENVIK_LOG_AT("playlists", kLogError, "Trying to move presets to invalid index ", target);
        return;
    }
    if (HasFixedSlots())
    {
        // Slot numbers restart at each header. In S1 b S2 a c, b gets 0, a gets 0 and c gets 1.
        int32_t counter = 0;
        for (PlaylistElement& element : elements)
        {
            if (element.isSong)
                counter = 0;
            else
                element.preset.presetIndex = counter++;
        }
    }
    Guarded("MovePresets", nullptr,
            [&]
            {
                const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
                // The whole list is handed over, because a move can change both the order and the
                // song a preset belongs to. The caller's list has been reordered by then and stays
                // so if the file work fails.
                file->ReplaceElements(elements);
                file->Save(1);
                return true;
            });
}

void IPlaylistController::MoveSongs(const std::string& playlistName, std::vector<PlaylistSong>& songs,
                                    const std::vector<PlaylistSong>& moved, int32_t target)
{
    const auto marked = [&moved](const PlaylistSong& song)
    {
        // A song must match in both index and key. The indices are the old ones here, as they are
        // renumbered only after the move is done.
        return std::any_of(moved.begin(), moved.end(),
                           [&song](const PlaylistSong& other)
                           { return other.index == song.index && other.keyId == song.keyId; });
    };
    if (!MoveToGap(songs, marked, target))
    {
        BRENVIK_LOG_AT("playlists", kLogError, "Trying to move songs to invalid index ", target);
        return;
    }
    Guarded("MoveSongs", nullptr,
            [&]
            {
                const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
                for (size_t k = 0; k < songs.size(); ++k)
                {
                    const int32_t index = static_cast<int32_t>(k);
                    songs[k].index = index;
                    // The caller's list gets its new index in any case, but file and database are
                    // touched only for a song the file knows by that name.
                    if (JsonData::Song* song = file->FindSong(songs[k].name))
                    {
                        song->idx = index;
                        GetModel()->SetSongIndex(file->GetPlaylistKey(), songs[k].name, index);
                    }
                }
                file->Save(0);
                return true;
            });
}

bool IPlaylistController::AddSong(const std::string& playlistName, std::string songName, std::string& error,
                                  bool makeUnique)
{
    const std::string kind = GetDefaultSongName(false);
    if (const int32_t code = CheckNameValidity(songName); code != kNameValid)
    {
        error = GetNameValidityMessage(kind, code);
        return false;
    }
    if (SongExists(playlistName, songName))
    {
        if (!makeUnique)
        {
            error = GetNameValidityMessage(kind, kNameExists);
            return false;
        }
        // songName is the method's own copy, so unlike CreatePlaylist the caller does not see the
        // number that was added.
        songName = MakeUnique(songName, [&](const std::string& candidate)
                              { return SongExists(playlistName, candidate); });
    }
    if (!Guarded("AddSong", &error,
                 [&]
                 {
                     const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
                     file->AddSong(songName, -1);
                     file->Save(0);
                     return true;
                 }))
        return false;
    // Reached only after the file work went through, so a failed edit leaves the change time as it
    // was.
    PlaylistUpdated(playlistName);
    return true;
}

bool IPlaylistController::RenameSong(const std::string& playlistName, const std::string& oldName,
                                     const std::string& newName, std::string& error)
{
    // An unchanged name is a success that touches neither file nor database. Without this, the
    // test for an existing name below would reject it.
    if (oldName == newName)
        return true;
    if (!SongExists(playlistName, oldName))
    {
        error = "This song does not exist";
        return false;
    }
    if (SongExists(playlistName, newName))
    {
        error = "This song already exists";
        return false;
    }
    if (const int32_t code = CheckNameValidity(newName); code != kNameValid)
    {
        error = GetNameValidityMessage(GetDefaultSongName(false), code);
        return false;
    }
    if (!Guarded("RenameSong", &error,
                 [&]
                 {
                     const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
                     file->RenameSong(oldName, newName);
                     file->Save(0);
                     return true;
                 }))
        return false;
    PlaylistUpdated(playlistName);
    return true;
}

void IPlaylistController::RemoveSongs(const std::string& playlistName,
                                      const std::vector<std::string>& songNames)
{
    Guarded("RemoveSongs", nullptr,
            [&]
            {
                const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
                // All songs are taken out before the single save, so the file is written once for
                // the whole selection.
                for (const std::string& name : songNames)
                    file->RemoveSong(name);
                file->Save(1);
                return true;
            });
    // Also runs when the removal failed, so that the views show what the database now holds.
    PlaylistUpdated(playlistName);
}

bool IPlaylistController::RenamePreset(const std::string& playlistName, const std::string& oldName,
                                       const std::string& uuid, const std::string& newName,
                                       std::string& error)
{
    if (oldName == newName)
        return true;
    if (const int32_t code = CheckNameValidity(newName); code != kNameValid)
    {
        error = GetNameValidityMessage("Preset", code);
        return false;
    }
    // Kept apart from Guarded's result because there are two ways to fail: an exception brings its
    // own text, while an unknown uuid is no exception and gets its message below.
    bool renamed = false;
    if (!Guarded("RenamePreset", &error,
                 [&]
                 {
                     const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
                     renamed = file->RenamePreset(uuid, newName);
                     if (renamed)
                         file->Save(0);
                     return true;
                 }))
        return false;
    if (!renamed)
    {
        error = "This preset does not exist.";
        return false;
    }
    PlaylistUpdated(playlistName);
    return true;
}

// Returns an empty string when everything went in and was saved, otherwise a message for the user.
// A partial success is saved and still returns a message, so a non-empty result does not mean that
// nothing changed.
std::string IPlaylistController::AddToLastSong(PlaylistFile& file,
                                               const std::vector<std::string>& presetPaths)
{
    const std::string playlist = file.GetName();
    // The count from before the additions shows later whether a song had to be made to hold the
    // presets.
    const size_t songs = file.GetData().songs.size();
    std::vector<PlaylistPresetRecord> added;
    std::vector<std::string> refused;
    std::string why;
    for (const std::string& path : presetPaths)
    {
        std::string reason;
        bool in = false;
        // Each preset has its own handler, so one that throws is counted as refused and the rest
        // are still tried.
        try
        {
            in = file.AddPresetToLastSong(path, &reason);
        }
        catch (const std::exception& failure)
        {
            reason = failure.what();
        }
        if (!in)
        {
            refused.push_back(std::filesystem::path(path).filename().string());
            // Only the first reason is kept; the message gives one cause for all refused presets.
            if (why.empty())
                why = reason;
            continue;
        }
        // The preset just added is the last one of the last song, which is why it can be picked up
        // here and not after the loop.
        const JsonData::SongPreset& entry = file.GetData().songs.back().presets.back();
        PlaylistPresetRecord record;
        record.uuid = entry.uuid;
        record.filePath = file.GetFullPath(entry);
        added.push_back(std::move(record));
    }
    const auto refusal = [&]
    {
        // A single preset is named by its file name. With several the text counts them: two
        // refused out of five gives "2 of 5 presets could not be added to the playlist Live: " and
        // the reason.
        const std::string what =
            refused.size() == 1 && presetPaths.size() == 1
                ? refused.front()
                : std::to_string(refused.size()) + " of " + std::to_string(presetPaths.size()) + " presets";
        return what + " could not be added to the playlist " + playlist + ": " + why;
    };
    // Nothing went in, so there is nothing to save. An empty list of paths does not stop here and
    // goes on to the save, which is how CreatePlaylist gets a file for a playlist without presets.
    if (added.empty() && !refused.empty())
        return refusal();
    if (!file.Save(1))
    {
        // The playlist's file holds what it held: what went in goes again,
        // so that nothing is listed that the file does not keep.
        const std::string failure = file.GetSaveFailure();
        BRENVIK_LOG_AT("playlists", kLogError, "The playlist ", playlist, " could not be saved: ", failure);
        file.RemovePresets(added);
        if (file.GetData().songs.size() > songs)
        {
            // Copied, because a reference into the song would dangle once RemoveSong has taken
            // that song out.
            const std::string made = file.GetData().songs.back().name;
            file.RemoveSong(made);
        }
        // Comes last, after both the presets and the song they brought along have been taken out
        // of the file's data.
        file.SyncDatabase();
        return "The playlist " + playlist + " could not be saved: " + failure;
    }
    return refused.empty() ? std::string() : refusal();
}

std::string IPlaylistController::AddPresetsAt(const std::vector<std::string>& presetPaths,
                                              const std::string& playlistName, int32_t position)
{
    std::string why;
    Guarded("AddPresetsAt", &why,
            [&]
            {
                const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
                // Positions only matter to playlists of fixed slots.
                why = AddToLastSong(*file, position == -1 ? presetPaths : std::vector<std::string>());
                return true;
            });
    RefreshCurrentPlaylist();
    return why;
}

void IPlaylistController::RemovePresets(const std::set<int32_t>& elementIndices)
{
    // The records are copied out before anything changes, so the indices still fit the list they
    // were chosen from.
    const std::vector<PlaylistPresetRecord> records = GetPresetsOfElements(elementIndices);
    for (const PlaylistPresetRecord& record : records)
    {
        // Removed presets also leave the copied elements. This is done even when no playlist is
        // open, as the return for that case comes after it.
        std::erase_if(
            mCopiedElements, [&record](const PlaylistElement& element)
            { return !element.isSong && !element.preset.isEmptySlot && element.preset.uuid == record.uuid; });
    }
    if (mCurrentPlaylist.empty())
        return;
    Guarded("RemovePresets", nullptr,
            [&]
            {
                const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(mCurrentPlaylist);
                file->RemovePresets(records);
                file->Save(1);
                return true;
            });
}

} // namespace Brenvik::JuceBrenvikLib
