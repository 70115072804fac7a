/*
 * Drives one editor's playlists: it moves the current and the selected element, pastes and adds
 * presets, and brings the playlist folders on disk and the database into line. Navigation reads
 * the same data in two forms, mSongs and the flat mElements where a song's header is followed by
 * its presets, so its index arithmetic needs both to come from the same read. Moves of the current
 * element end in SetCurrentElement, which can load the preset and tells the views; moves of the
 * selection end in NotifySelection. Edits open a PlaylistFile, change it and save it, and an
 * exception on the way is logged, not passed on. The edits here leave mSongs and mElements alone,
 * so a change shows once the playlist is read again, as PlaylistUpdated does for the current one.
 */
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/Json/PlaylistFile.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{
namespace fs = std::filesystem;

namespace
{
// Runs while the base class's arguments are evaluated, so a null browser throws before any part of
// the model exists. The methods below call through the browser without testing it and lean on this
// check.
PresetBrowserController* Checked(PresetBrowserController* browser)
{
    if (browser == nullptr)
        throw std::runtime_error(
            "Creating a PlaylistController without a PresetBrowserController is not allowed !");
    return browser;
}
} // namespace

// Takes the manager first and the browser second, the reverse of the base constructor. The manager
// may be null: the methods here that use it test it first.
PlaylistController::PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser,
                                       bool copyPresetsIntoPlaylist)
    : IPlaylistController(Checked(browser), presetManager, copyPresetsIntoPlaylist)
{
    ReloadPlaylistList();
}

// The base's SetCurrentPlaylist forwards to this virtual, so restoring a saved state is counted as
// a usage event too.
void PlaylistController::SetPlaylist(std::string_view name)
{
    if (mPresetManager != nullptr)
        mPresetManager->AddUsageEvent("Playlist", "Set", std::string(name), 1);
    IPlaylistController::SetPlaylist(name);
}

void PlaylistController::ReloadPlaylists()
{
    IPlaylistController::ReloadPlaylists();
    // Comes after the base reload, so that the hardware entries are refreshed when the model's own
    // reload is over.
    mPresetBrowserController->Hardware().RefreshPlaylistEntries();
}

void PlaylistController::UpdateHardwareDisplay()
{
    mPresetBrowserController->Host().UpdateHardwareDisplay();
}

// ---- The current element ----

bool PlaylistController::SetCurrentElement(int32_t index, bool withoutLoading)
{
    // -1 is a valid index and means no current element. The mBusy test turns away a nested call,
    // which the load or a view told below could make while the state is half changed; every return
    // after this point therefore has to reset mBusy.
    if (index < -1 || index >= static_cast<int32_t>(mElements.size()) || mBusy)
        return false;
    mBusy = true;
    if (index == -1)
    {
        // Clearing touches only the current element: mSelectedElement keeps its value and the
        // views are not told.
        mCurrentElement = -1;
        mCurrentElementUuid.clear();
        mBusy = false;
        return true;
    }
    const PlaylistElement& element = mElements[static_cast<size_t>(index)];
    // A song header cannot become the current element. With a header's index this block is
    // skipped, the views are told again about the element that was already current, if there is
    // one, and the call still returns true.
    if (!element.isSong)
    {
        if (withoutLoading)
        {
            mCurrentElement = index;
            mCurrentElementUuid = element.preset.uuid;
        }
        else
        {
            // Loading needs the plug-in; without it nothing changes.
            if (mPresetManager == nullptr)
            {
                mBusy = false;
                return false;
            }
            // The undo state is stored before the load, while the plug-in still holds the preset
            // being left.
            mPresetManager->StorePresetStateForUndo(false);
            const int32_t previous = mCurrentElement;
            const std::string previousUuid = mCurrentElementUuid;
            // Set ahead of the load, so that code running inside it already reads the new position
            // and uuid; a refused load puts both old values back.
            mCurrentElement = index;
            mCurrentElementUuid = element.preset.uuid;
            // A copy, because element refers into mElements and would dangle if the load led to
            // that list being rebuilt. For the same reason element is not to be used after the
            // load.
            const std::string path = element.preset.filePath;
            if (!mPresetBrowserController->LoadPresetFromPath(PresetLoadOrigin::kAsynchronous, 0, path,
                                                              PresetLoadFlags::kCallerOnly))
            {
                mCurrentElement = previous;
                mCurrentElementUuid = previousUuid;
                mBusy = false;
                return false;
            }
        }
    }
    if (mCurrentElement != -1)
    {
        // Each round walks a copy of mViews, since a view that takes itself out during its
        // callback would invalidate the iterators of the real list. The selection follows the
        // current element before CurrentElementChanged goes out, so views see the two agree by
        // then.
        for (IView* view : std::vector<IView*>(mViews))
            view->ShowElement(mCurrentElement);
        mSelectedElement = mCurrentElement;
        for (IView* view : std::vector<IView*>(mViews))
            view->SelectedElementChanged(mSelectedElement);
        for (IView* view : std::vector<IView*>(mViews))
            view->ShowElement(mSelectedElement);
        for (IView* view : std::vector<IView*>(mViews))
            view->CurrentElementChanged(mCurrentElement);
        // The plug-in keeps the playlist position in its parameter of the
        // element's item.
        if (mPresetManager != nullptr)
            mPresetManager->SetControlParameterB(static_cast<float>(mCurrentElement));
    }
    mBusy = false;
    return true;
}

// ---- Pasting ----

bool PlaylistController::PasteCopiedElements(int32_t position, const std::string& playlistName)
{
    if (mCopiedElements.empty())
        return false;
    PresetBrowserModel* model = GetModel();
    if (model == nullptr)
        return false;
    std::vector<PlaylistElement> elements;
    std::string target = playlistName;
    if (!playlistName.empty())
    {
        // Another playlist is named, so its songs are read from the database and flattened into
        // the order the current playlist already has in mElements.
        std::vector<PlaylistSong> songs;
        LoadSongs(playlistName, songs);
        elements = FlattenSongs(songs);
    }
    else
    {
        if (mCurrentPlaylist.empty())
            return false;
        // A working copy: the insertion below changes this list and the playlist file, not
        // mElements.
        elements = mElements;
        target = mCurrentPlaylist;
    }
    if (!IsSafePathComponent(target))
        return false;

    // A position beyond the end is refused before any file is copied, so
    // that no copy is left behind without a playlist entry.
    const size_t insertAt =
        position == -2 ? elements.size() : static_cast<size_t>(std::max(position, int32_t{0})) + 1;
    // A paste lands behind the element at position, so with 5 elements position 3 inserts at 4,
    // position 4 appends at 5 and position 5 asks for 6 and is refused. Position -1 counts as 0
    // and inserts at 1, behind the first element. An empty playlist accepts only -2, which inserts
    // at 0.
    if (elements.size() < insertAt)
        return false;

    // The buffer itself keeps its source paths and uuids, so the same copied elements can be
    // pasted again.
    std::vector<PlaylistElement> pasted = mCopiedElements;
    const fs::path folder =
        PlaylistFile::GetPlaylistFolder(TagFile::GetRootFolder(*model), mProductName, target);
    for (PlaylistElement& element : pasted)
    {
        PlaylistPresetRecord& preset = element.preset;
        // A fresh uuid names the copy's own folder, as song/uuid/preset. Pasting one preset twice
        // into the same song thus gives two files that do not collide.
        const std::string uuid = PlaylistFile::MakeUuid();
        const fs::path destination = folder / preset.songName / uuid / preset.name;
        try
        {
            // Names from the database become folder names here.
            if (!IsSafePathComponent(preset.songName) || !IsSafePathComponent(preset.name))
                throw std::runtime_error("not a file name");
            fs::create_directories(destination.parent_path());
            // With copy_options::none an existing destination is an error, which throws into the
            // handler below, so a file is never overwritten.
            fs::copy_file(preset.filePath, destination, fs::copy_options::none);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("playlists", kLogError,
                        "[PlaylistController::PasteCopiedElements] Failed to copy file : ", preset.filePath,
                        " to ", destination.string(), " : ", error.what());
            std::error_code ignored;
            // The folder to go is the uuid folder of this one copy. fs::remove deletes a directory
            // only when it is empty, and the song folder above it stays.
            fs::remove(destination.parent_path(), ignored);
            return false;
        }
        preset.uuid = uuid;
        preset.filePath = destination.string();
        PresetDataId id;
        // The browser is told of the copy only if an id can be read from it; a copy without one
        // still goes into the playlist.
        if (PresetData::ReadPresetId(preset.filePath, id, 0))
            mPresetBrowserController->AddPlaylistPresetCopy(id, preset.filePath);
    }
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(insertAt), pasted.begin(), pasted.end());
    try
    {
        const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(target);
        file->ReplaceElements(elements);
        file->Save(1);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("playlists", kLogError, "[PlaylistController::PasteCopiedElements] ", error.what());
    }
    return true;
}

// ---- The preset browser's commands ----

std::string PlaylistController::AddPresetsToLastSong(const std::vector<std::string>& presetFiles,
                                                     const std::string& playlistName)
{
    // Stays empty when every preset went in; otherwise it carries the reason, either from
    // AddToLastSong or from the exception below.
    std::string why;
    try
    {
        const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
        why = AddToLastSong(*file, presetFiles);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("playlists", kLogError, "[PlaylistController::AddPresetsToLastSong] ", error.what());
        why = "the playlist " + playlistName + " could not be opened: " + error.what();
    }
    // Runs after a failure as well, so that the current playlist is read again and shows what was
    // really stored.
    PlaylistUpdated(playlistName);
    return why;
}

void PlaylistController::AddPresetToSong(const std::string& presetFile, const std::string& playlistName,
                                         const std::string& songName)
{
    // The single preset goes in as a batch of one with position -1, so both calls share one path
    // for saving and updating.
    AddPresetsToSong({{presetFile, -1}}, playlistName, songName);
}

void PlaylistController::AddPresetsToSong(const std::vector<std::pair<std::string, int32_t>>& presets,
                                          const std::string& playlistName, const std::string& songName)
{
    try
    {
        const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
        for (const auto& [path, position] : presets)
            file->AddPresetToSong(path, songName, position);
        // One save for the whole batch. An exception from any preset jumps over it, and
        // PlaylistUpdated below still runs.
        file->Save(1);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("playlists", kLogError, "[PlaylistController::AddPresetsToSong] ", error.what());
    }
    PlaylistUpdated(playlistName);
}

// Unlike the adding methods above, this one does not call PlaylistUpdated; a caller that shows the
// playlist has to have it read again.
void PlaylistController::RemovePresetsFromPlaylist(const std::string& playlistName,
                                                   const std::vector<PlaylistPresetRecord>& presets)
{
    try
    {
        const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(playlistName);
        file->RemovePresets(presets);
        file->Save(1);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("playlists", kLogError, "[PlaylistController::RemovePresetsFromPlaylist] ", error.what());
    }
}

// ---- Navigation ----

int32_t PlaylistController::FindSongHeader(int32_t songIndex) const
{
    // Compares the song's own index, not its place in mSongs. The scan is linear, and -1 means
    // that no header carries that index.
    for (size_t k = 0; k < mElements.size(); ++k)
    {
        if (mElements[k].isSong && mElements[k].song.index == songIndex)
            return static_cast<int32_t>(k);
    }
    return -1;
}

// Uses songIndex both as a place in mSongs and as the index to look up in the headers, so the two
// have to match. Both range checks come first, because past a song's last preset the sum would
// land in the next song.
bool PlaylistController::SelectSongPreset(int32_t songIndex, int32_t presetPosition, bool withoutLoading)
{
    if (songIndex < 0 || presetPosition < 0 || static_cast<size_t>(songIndex) >= mSongs.size())
        return false;
    if (static_cast<size_t>(presetPosition) >= mSongs[static_cast<size_t>(songIndex)].presets.size())
        return false;
    const int32_t header = FindSongHeader(songIndex);
    if (header < 0)
        return false;
    // With songs of 2 and 3 presets the headers stand at 0 and 3, so song 1 with preset 2 gives 3
    // + 1 + 2 = element 6.
    return SetCurrentElement(header + 1 + presetPosition, withoutLoading);
}

// Counts presets onward from the cursor song, across song borders, and makes the one reached
// current. A cursor of -1 is first moved to song 0. The result tells whether the number lies in
// range: it is also true when the cursor song has no header, and the outcome of SetCurrentElement
// is not passed on.
bool PlaylistController::SelectPresetFromSongCursor(int32_t presetNumber)
{
    if (presetNumber < 0 || mSongCursor >= static_cast<int32_t>(mSongs.size()))
        return false;
    if (mSongCursor == -1)
        mSongCursor = 0;
    const int32_t header = mSongCursor >= 0 ? FindSongHeader(mSongCursor) : -1;
    // Headers between the cursor song and the target are stepped over.
    int32_t extra = 0;
    // Each header at or after the cursor's that the target has reached pushes the target one
    // further. With headers at 0 and 3 and the cursor on song 0, number 0 passes one header and
    // gives element 1; number 2 reaches element 3, passes that header too and gives element 4, the
    // second song's first preset. This needs mSongs in element order.
    for (const PlaylistSong& song : mSongs)
    {
        const int32_t target = presetNumber + header + extra;
        const int32_t songHeader = FindSongHeader(song.index);
        if (target >= songHeader && songHeader >= header)
            ++extra;
    }
    const int32_t target = presetNumber + header + extra;
    if (target >= static_cast<int32_t>(mElements.size()))
        return false;
    if (header == -1)
        return true;
    SetCurrentElement(target, false);
    return true;
}

void PlaylistController::SelectNextSong(bool toFirstPreset)
{
    if (mElements.empty())
        return;
    const int32_t lastHeader = FindSongHeader(static_cast<int32_t>(mSongs.size()) - 1);
    // From the last song's header onward there is no next song, so the selection stays.
    if (lastHeader < 0 || mSelectedElement >= lastHeader)
        return;
    const std::string current = GetCurrentSongName();
    int32_t target = -1;
    bool found = false;
    for (size_t k = static_cast<size_t>(mSelectedElement + 1); k < mElements.size() && !found; ++k)
    {
        const PlaylistElement& element = mElements[k];
        // Songs are told apart by name: a following song with the current song's name is passed
        // over.
        if (!element.isSong || element.song.name == current)
            continue;
        if (!toFirstPreset)
        {
            target = static_cast<int32_t>(k);
            found = true;
        }
        else if (!element.song.presets.empty())
        {
            // The song claims presets but none follows its header, so mSongs and mElements
            // disagree and the selection is left as it is.
            if (k + 1 >= mElements.size() || mElements[k + 1].isSong)
                return;
            target = static_cast<int32_t>(k + 1);
            found = true;
        }
    }
    // When only songs without presets follow, asking for a first preset keeps the selection.
    if (!found && toFirstPreset)
        return;
    NotifySelection(target);
}

void PlaylistController::SelectPreviousSong(bool toFirstPreset)
{
    // Element 0 is the first header and 1 its first preset, so nothing earlier can be reached from
    // either.
    if (mSelectedElement <= 1)
        return;
    const std::string current = GetCurrentSongName();
    int32_t target = -1;
    for (int32_t k = mSelectedElement - 1; k >= 0; --k)
    {
        const PlaylistElement& element = mElements[static_cast<size_t>(k)];
        // Walking back from a preset meets its own song's header first, and the name comparison
        // steps over it. With headers at 0 and 3 and element 5 selected, 3 is skipped and 0 is
        // taken, or 1 when the first preset is wanted.
        if (!element.isSong || element.song.name == current)
            continue;
        if (!toFirstPreset)
        {
            target = k;
            break;
        }
        if (element.song.presets.empty())
            continue;
        const size_t next = static_cast<size_t>(k) + 1;
        // If no preset follows the header it falls back to the header itself, where SelectNextSong
        // gives up.
        target = next < mElements.size() && !mElements[next].isSong ? static_cast<int32_t>(next) : k;
        break;
    }
    NotifySelection(target);
}

// Starts from the current element, not the selected one, and loads the first preset of the song it
// finds. It wraps at both ends: with three songs, going back from song 0 gives song 2.
void PlaylistController::GoToAdjacentSong(bool forward)
{
    const int32_t count = static_cast<int32_t>(mSongs.size());
    if (count < 2)
        return;
    const int32_t current = GetSongOfElement(mCurrentElement).index;
    const int32_t step = forward ? 1 : -1;
    const auto wrap = [count](int32_t value) { return value >= count ? 0 : (value < 0 ? count - 1 : value); };
    int32_t candidate = wrap(current + step);
    if (candidate == current)
        return;
    const int32_t first = candidate;
    // Songs without presets are stepped over until one has some or the search is back where it
    // began. With no current song the index is -1, which wrap never returns, so the first
    // candidate marks the full round instead.
    while (mSongs[static_cast<size_t>(candidate)].presets.empty())
    {
        candidate = wrap(candidate + step);
        if (candidate == current || (current == -1 && candidate == first))
            return;
    }
    const int32_t header = FindSongHeader(mSongs[static_cast<size_t>(candidate)].index);
    if (header >= 0)
        SetCurrentElement(header + 1, false);
}

// A current element that is a preset with a valid index is left alone. Otherwise only the
// selection moves, to element 1 behind the leading header or to 0 when there is no such pair;
// nothing is loaded.
void PlaylistController::SelectFirstPresetWhenNoneCurrent()
{
    if (mCurrentElement >= 0 && static_cast<size_t>(mCurrentElement) < mElements.size())
    {
        const PlaylistElement& element = mElements[static_cast<size_t>(mCurrentElement)];
        if (!element.isSong && element.preset.presetIndex != -1)
            return;
    }
    if (mElements.empty())
        return;
    NotifySelection(mElements.size() >= 2 && mElements.front().isSong ? 1 : 0);
}

// Despite its name it follows mSelectedElement, which is what the next and previous song searches
// compare against. Empty when nothing is selected or the song is out of range.
std::string PlaylistController::GetCurrentSongName() const
{
    if (mSelectedElement == -1)
        return {};
    const int32_t index = GetSongOfElement(mSelectedElement).index;
    if (index < 0 || static_cast<size_t>(index) >= mSongs.size())
        return {};
    return mSongs[static_cast<size_t>(index)].name;
}

// Follows mCurrentElement, unlike GetCurrentSongName. Both names are empty without a current song;
// a known song whose element is no valid preset gives "No preset".
std::pair<std::string, std::string> PlaylistController::GetCurrentSongAndPresetNames() const
{
    if (mCurrentElement == -1)
        return {};
    const int32_t index = GetSongOfElement(mCurrentElement).index;
    if (index < 0 || static_cast<size_t>(index) >= mSongs.size())
        return {};
    const PlaylistSong& song = mSongs[static_cast<size_t>(index)];
    if (static_cast<size_t>(mCurrentElement) >= mElements.size() ||
        mElements[static_cast<size_t>(mCurrentElement)].isSong ||
        mElements[static_cast<size_t>(mCurrentElement)].preset.presetIndex < 0)
        return {song.name, "No preset"};
    // The preset's index is used as its place in the song's list; one past the end gives an empty
    // name.
    const size_t position =
        static_cast<size_t>(mElements[static_cast<size_t>(mCurrentElement)].preset.presetIndex);
    return {song.name, position < song.presets.size() ? song.presets[position].name : std::string()};
}

std::string PlaylistController::GetPresetDisplayName(const PlaylistPresetRecord& preset,
                                                     bool withNumber) const
{
    // Compares the model's two positions and not the preset passed in, so the mark says something
    // about that preset only when it is the selected one.
    const bool mark = mSelectedElement == mCurrentElement;
    // The ziderivid model marks the current preset itself; the small display
    // puts the mark first.
    const bool ziderivid = mPresetManager != nullptr && mPresetManager->IsKeyboardDisplayZiderivid3();
    const bool small = mPresetManager != nullptr && mPresetManager->IsKeyboardDisplaySabrel3();
    std::string text = mark && small ? "*" : "";
    if (!withNumber)
        return text + preset.name;
    // For a preset "Pad" with index 2 that is both selected and current, the small display gets
    // "*3 Pad", the ziderivid one "3 Pad" and any other "3 *Pad". Without the number only the
    // small display keeps the mark.
    return text + std::to_string(preset.presetIndex + 1) + " " + (mark && !ziderivid && !small ? "*" : "") +
           preset.name;
}

std::string PlaylistController::GetSelectedPresetDisplayName(bool withNumber) const
{
    if (mSelectedElement < 0 || static_cast<size_t>(mSelectedElement) >= mElements.size() ||
        mElements[static_cast<size_t>(mSelectedElement)].isSong)
        return {};
    return GetPresetDisplayName(mElements[static_cast<size_t>(mSelectedElement)].preset, withNumber);
}

// ---- File-level services ----

void PlaylistController::WriteImportedPlaylists(const ImportedPlaylistMap& playlists)
{
    // Each map entry becomes one playlist file, and each legacy playlist in it a song of that
    // file. The try block sits inside the loop, so one that fails is logged and the rest are still
    // written.
    for (const auto& [name, legacyPlaylists] : playlists)
    {
        try
        {
            const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(name);
            for (const LegacyPlaylist& legacy : legacyPlaylists)
            {
                for (const LegacyPreset& preset : legacy.presets)
                    file->AddPresetsToSong(legacy.name, {{preset.id, preset.path}});
            }
            file->Save(0);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("playlists", kLogError, "[PlaylistController::WriteImportedPlaylists] ", name, ": ",
                        error.what());
        }
    }
}

void PlaylistController::RemovePlaylistsWithoutFolder()
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr || model->GetDatabase() == nullptr)
        return;
    struct Row
    {
        std::string key;
        std::string name;
        int32_t instrument = 0;
    };
    std::vector<Row> rows;
    // The rows are collected first and the deletions come afterwards, so the table is not changed
    // while it is being read. The callback captures nothing, so the list reaches it through the
    // context pointer.
    model->GetDatabase()->executeRows(
        "SELECT key_id, name, instrument_key FROM Playlists_V2", {},
        [](void* context, const StatementRow& row)
        {
            static_cast<std::vector<Row>*>(context)->push_back(
                {row.String(0), row.String(1), static_cast<int32_t>(row.Number(2))});
        },
        &rows);
    const std::string root = TagFile::GetRootFolder(*model);
    for (const Row& row : rows)
    {
        std::error_code error;
        // The folder is built from the row's own instrument, because the query lists the playlists
        // of every instrument and not just this one's.
        const fs::path folder =
            fs::path(root) / GetInstrumentName(row.instrument, true) / "Playlists" / row.name;
        // Only a folder that is not there is gone: one that cannot be
        // looked at now (its parent unreadable) keeps its playlist.
        if (fs::status(folder, error).type() == fs::file_type::not_found)
            model->DeletePlaylist(row.key);
    }
}

namespace
{

// The sub-folders of folder by name, so that songs found on disk come in
// one order on every machine.
std::vector<fs::path> SortedFolders(const fs::path& folder)
{
    std::vector<fs::path> folders;
    std::error_code error;
    // With the error_code form a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        std::error_code type;
        if (entry.is_directory(type))
            folders.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// A playlist's songs as its folders hold them: for each song folder, the
// (copy folder, file) of each preset copy the scan listed.
using FoundSongs = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

// Reads the song/copy/file layout that PasteCopiedElements writes. The count is added to presets,
// so the caller has to start it at zero.
FoundSongs FindSongs(PresetBrowserModel& model, const fs::path& playlist, size_t& presets)
{
    FoundSongs songs;
    for (const fs::path& song : SortedFolders(playlist))
    {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const fs::path& copy : SortedFolders(song))
        {
            std::error_code error;
            for (const fs::directory_entry& file : fs::directory_iterator(copy, error))
            {
                std::error_code type;
                // Only files the database already knows count as presets, so other files lying in
                // a copy folder are ignored.
                if (file.is_regular_file(type) && model.GetPresetKeyIdFromPath(file.path().string()) > 0)
                    entries.emplace_back(copy.filename().string(), file.path().string());
            }
        }
        presets += entries.size();
        // A song folder without presets is kept as well, so that an empty song is not lost.
        songs.emplace_back(song.filename().string(), std::move(entries));
    }
    return songs;
}

size_t CountPresets(const JsonData::Playlist& playlist)
{
    size_t count = 0;
    for (const JsonData::Song& song : playlist.songs)
        count += song.presets.size();
    return count;
}

} // namespace

// Opens the playlists that lack either their database entry or their file, and merges in what
// their folders hold. One that has both is skipped, and so is a folder with neither file nor
// presets.
void PlaylistController::RegisterUnlistedPlaylists()
{
    PresetBrowserModel* model = GetModel();
    if (model == nullptr || model->GetDatabase() == nullptr)
        return;
    const std::string root = TagFile::GetRootFolder(*model);
    const std::string instrument = std::to_string(GetInstrumentIdFromName(mProductName));
    for (const fs::path& folder : SortedFolders(PlaylistFile::GetPlaylistFolder(root, mProductName, "")))
    {
        const std::string name = folder.filename().string();
        std::error_code missing;
        const bool hasFile =
            fs::is_regular_file(PlaylistFile::GetPlaylistFilePath(root, mProductName, name), missing);
        const bool listed = !model->GetPlaylistKeyId(name, instrument).empty();
        // A listed playlist with its file is the editor's to change: this
        // thread would race its saves.
        if (listed && hasFile)
            continue;
        size_t found = 0;
        // Done before the playlist is opened, since opening lists it and the test below must
        // decide first whether there is a playlist at all.
        FoundSongs songs = FindSongs(*model, folder, found);
        // A folder without its file and without a preset is no playlist
        // (what a failed addition left).
        if (!hasFile && found == 0)
            continue;
        try
        {
            // Opening lists the playlist and its songs; the sync its presets.
            const std::unique_ptr<PlaylistFile> file = OpenPlaylistFile(name);
            const size_t before = CountPresets(file->GetData());
            const size_t songsBefore = file->GetData().songs.size();
            // Copies and songs the file does not name (it went, or another
            // program placed them) join it.
            for (const auto& [song, entries] : songs)
                file->AddPresetsToSong(song, entries);
            // Songs are compared besides presets because an empty song folder adds a song while
            // the preset count stays the same.
            const bool grown =
                CountPresets(file->GetData()) != before || file->GetData().songs.size() != songsBefore;
            // A file that gained something or did not exist has to be written. One that already
            // names everything, say 3 presets before and after, is left untouched on disk and only
            // its database entries are brought up to date.
            if (grown || !hasFile)
            {
                if (!file->Save(1))
                    BRENVIK_LOG("playlists", kLogError, "[PlaylistController::RegisterUnlistedPlaylists] ",
                                name, ": the playlist found in its folder could not be saved");
            }
            else if (!file->SyncDatabase())
                BRENVIK_LOG("playlists", kLogError, "[PlaylistController::RegisterUnlistedPlaylists] ", name,
                            ": its presets could not be listed");
        }
        catch (const std::exception& failure)
        {
            BRENVIK_LOG("playlists", kLogError, "[PlaylistController::RegisterUnlistedPlaylists] ", name,
                        ": ", failure.what());
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
