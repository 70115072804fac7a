#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace juce
{
class PopupMenu;
}

namespace Brenvik::JuceBrenvikLib
{

class IPresetManager;
class PlaylistFile;
class PopupsHelper;
class PresetBrowserController;
class PresetBrowserModel;

// One playlist of the instrument's list.
struct PlaylistInfo
{
    std::string name;
    int32_t index = -1;
};

// One preset occurrence of a playlist, as the database lists it.
struct PlaylistPresetRecord
{
    int32_t presetIndex = -1;
    int32_t songIndex = -1;
    std::string songName;
    std::string name;
    std::string filePath;
    std::string uuid;
    std::string type;
    std::string subtype;
    int32_t instrumentKey = 0;
    int32_t instrumentKeyPart1 = 0;
    int32_t instrumentKeyPart2 = 0;
    std::string instrumentVersion;
    std::string instrumentVersionPart1;
    std::string instrumentVersionPart2;
    bool isAllowed = true;
    bool isEmptySlot = false;
    // Left out of pastes and rebuilds, and its file kept on removal.
    bool excluded = false;
};

struct PlaylistSong
{
    int32_t index = -1;
    int32_t keyId = -1;
    std::string name;
    std::vector<PlaylistPresetRecord> presets;
};

// A song header or one of its presets, in the flat order the views show.
struct PlaylistElement
{
    bool isSong = false;
    PlaylistSong song;
    PlaylistPresetRecord preset;
};

// The playlists menu as the model reaches it; only from posted closures.
class IPlaylistsMenu
{
public:
    virtual ~IPlaylistsMenu() = default;
    virtual void RefreshPlaylists(bool rebuild) = 0;
    // Marks the playlist at index as the selected one; -1 none.
    virtual void SetHighlightedPlaylist(int32_t /*index*/) {}
    virtual void OpenPlaylistsView() = 0;
};

// The playlist model of one editor: the instrument's playlists, the songs
// and elements of the current playlist, the current and selected element
// and the copy buffer, read from the preset database; every change goes
// through a PlaylistFile. Message thread, no lock.
class IPlaylistController
{
public:
    // A view of the current playlist; it takes itself out when destroyed.
    class IView
    {
    public:
        virtual ~IView() = default;
        virtual void PlaylistContentChanged() = 0;
        virtual void CurrentElementChanged(int32_t element) = 0;
        virtual void ShowElement(int32_t element) = 0;
        virtual void SelectedElementChanged(int32_t element) = 0;
    };

    static constexpr int32_t kInstrumentKey = 51;
    static constexpr const char* kProductName = "Morv V";

    // The database is the browser's, reached through it: the browser opens
    // it after the model is built.
    IPlaylistController(PresetBrowserController* browser, IPresetManager* presetManager,
                        bool copyPresetsIntoPlaylist);
    virtual ~IPlaylistController();
    IPlaylistController(const IPlaylistController&) = delete;
    IPlaylistController& operator=(const IPlaylistController&) = delete;

    // ---- Read side ----
    virtual std::string GetDefaultPlaylistName(bool plural) const
    {
        return plural ? "Playlists" : "Playlist";
    }
    virtual std::string GetDefaultSongName(bool plural) const { return plural ? "Songs" : "Song"; }
    virtual std::string GetPlaylistFileExtension() const;
    // Appends the playlist's songs with their presets; false for an empty
    // name or a failed query.
    virtual bool LoadSongs(const std::string& playlistName, std::vector<PlaylistSong>& songs);
    virtual bool HasFixedSlots() const { return false; }
    virtual int32_t GetFixedSongCount() const { return 0; }
    virtual std::optional<int32_t> GetFixedPresetsPerSong() const { return std::nullopt; }
    // "<n> Song(s) - Last updated on dd/mm/yyyy - hh:mm"; empty without one.
    virtual std::string GetCurrentPlaylistInfo();
    // Stamps the playlist and reads it again when it is the current one.
    virtual void PlaylistUpdated(const std::string& playlistName);
    virtual void ReloadPlaylists();

    // ---- Editing (names are checked; a refusal leaves its reason) ----
    virtual bool CreatePlaylist(std::string& name, std::string& error, bool makeUnique,
                                const std::vector<std::string>& presetPaths);
    virtual bool DuplicatePlaylist(const std::string& source, const std::string& newName, std::string& error);
    virtual void SetPlaylist(std::string_view name);
    virtual void MovePlaylist(int32_t playlistIndex, int32_t target);
    virtual void MovePresets(const std::string& playlistName, std::vector<PlaylistElement>& elements,
                             const std::vector<PlaylistPresetRecord>& moved, int32_t target);
    virtual void MoveSongs(const std::string& playlistName, std::vector<PlaylistSong>& songs,
                           const std::vector<PlaylistSong>& moved, int32_t target);
    virtual void UpdateHardwareDisplay() {}
    virtual void EmptyHook(const std::string& /*playlistName*/) {}
    virtual bool AddSong(const std::string& playlistName, std::string songName, std::string& error,
                         bool makeUnique);
    virtual bool RenameSong(const std::string& playlistName, const std::string& oldName,
                            const std::string& newName, std::string& error);
    virtual bool RenamePreset(const std::string& playlistName, const std::string& oldName,
                              const std::string& uuid, const std::string& newName, std::string& error);
    virtual bool RenamePlaylist(const std::string& oldName, const std::string& newName, std::string& error);
    virtual bool DeletePlaylist(const std::string& name);
    virtual void RemoveSongs(const std::string& playlistName, const std::vector<std::string>& songNames);
    // Position -1: each to the last song; other positions add nothing.
    // Empty when every preset went in, else why not, in the user's words
    // (what could not be stored is not kept).
    virtual std::string AddPresetsAt(const std::vector<std::string>& presetPaths,
                                     const std::string& playlistName, int32_t position);
    // Empty name: the current playlist; position -2: after the last element.
    virtual bool PasteCopiedElements(int32_t position, const std::string& playlistName) = 0;
    virtual void RemovePresets(const std::set<int32_t>& elementIndices);
    virtual bool SetCurrentElement(int32_t index, bool withoutLoading) = 0;
    virtual bool Export(const std::string& playlistName, const std::string& archivePath,
                        const std::string& topFolder) = 0;
    virtual void AddPlaylistMenuItems(juce::PopupMenu& /*menu*/, PopupsHelper& /*popups*/,
                                      const std::string& /*playlistName*/)
    {
    }
    virtual std::vector<PlaylistPresetRecord> GetSongPresets(const std::string& playlistName,
                                                             int32_t songKey);
    virtual std::vector<PlaylistPresetRecord> QueryPresets(const std::string& sql,
                                                           const std::vector<std::string>& values);

    // ---- What the plug-in's saved state restores ----
    virtual bool PlaylistExists(const std::string& name, int32_t instrumentId);
    virtual void SetCurrentPlaylist(const std::string& name) { SetPlaylist(name); }
    virtual std::string GetCurrentPlaylistName() const { return mCurrentPlaylist; }
    // The uuid of the current element's preset; empty when none.
    virtual std::string GetCurrentSongId() const { return mCurrentElementUuid; }
    virtual bool SelectSongById(const std::string& uuid) { return SelectElementByUuid(uuid); }
    // The preset at position of song, made current.
    virtual void SelectSongAt(int32_t song, int32_t position, bool withoutLoading);

    // ---- Non-virtual ----
    PlaylistInfo GetPlaylist(int32_t index) const;
    std::string MakeNewPlaylistName();
    std::string MakeNewSongName();
    bool PlaylistExists(const std::string& name);
    bool SongExists(const std::string& playlistName, const std::string& songName);
    bool SelectElementByUuid(const std::string& uuid);
    void ReloadPlaylistList();
    void FillElements();
    // Each song's header followed by its presets.
    static std::vector<PlaylistElement> FlattenSongs(const std::vector<PlaylistSong>& songs);
    std::vector<PlaylistPresetRecord> GetPresetsOfElements(const std::set<int32_t>& elementIndices) const;
    PlaylistSong GetSongOfElement(int32_t element) const;
    void RefreshCurrentPlaylist();
    void AddView(IView* view);
    void RemoveView(IView* view);
    void CopyElements(const std::set<int32_t>& elementIndices);
    void ExitPlaylists();
    void SetPlaylistsMenu(IPlaylistsMenu* menu) { mPlaylistsMenu = menu; }
    IPlaylistsMenu* GetPlaylistsMenu() const { return mPlaylistsMenu; }

    const std::vector<PlaylistInfo>& GetPlaylists() const { return mPlaylists; }
    const std::vector<PlaylistSong>& GetSongs() const { return mSongs; }
    std::vector<PlaylistSong>& GetSongs() { return mSongs; }
    const std::vector<PlaylistElement>& GetElements() const { return mElements; }
    std::vector<PlaylistElement>& GetElements() { return mElements; }
    const std::vector<PlaylistElement>& GetCopiedElements() const { return mCopiedElements; }
    const std::string& GetCopiedFromPlaylist() const { return mCopiedFromPlaylist; }
    const std::string& GetCurrentPlaylist() const { return mCurrentPlaylist; }
    int32_t GetCurrentElement() const { return mCurrentElement; }
    int32_t GetSelectedElement() const { return mSelectedElement; }
    const std::string& GetCurrentElementUuid() const { return mCurrentElementUuid; }
    void SetSelectedElements(std::set<int32_t> elements) { mSelectedElements = std::move(elements); }
    const std::set<int32_t>& GetSelectedElements() const { return mSelectedElements; }
    bool IsPlaylistViewOpen() const { return mPlaylistViewOpen; }
    void SetPlaylistViewOpen(bool open) { mPlaylistViewOpen = open; }
    const std::vector<IView*>& GetViews() const { return mViews; }

    PresetBrowserModel* GetModel() const;
    PresetBrowserController* GetBrowserController() const { return mPresetBrowserController; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }

    // The playlist's file opened the way every operation opens it.
    std::unique_ptr<PlaylistFile> OpenPlaylistFile(const std::string& name);

protected:
    // The posted menu notifications; dropped when no message loop runs, and
    // harmless once the model is gone.
    void PostMenuRefresh(bool rebuild);
    void PostOpenPlaylistsView();
    // False with the reason when a playlist may not take the name.
    bool CheckNewPlaylistName(const std::string& name, std::string& error);
    // Reads the current playlist again and tells the views.
    void ReadCurrentPlaylist();
    // Adds the presets to the file's last song and saves it. What cannot be
    // stored goes again: a preset whose copy cannot be written, and every
    // one added when the playlist cannot be saved. Empty when every preset
    // went in, else why not, in the user's words.
    std::string AddToLastSong(PlaylistFile& file, const std::vector<std::string>& presetPaths);
    void NotifySelection(int32_t element);

    IPresetManager* mPresetManager = nullptr;
    PresetBrowserController* mPresetBrowserController = nullptr;
    IPlaylistsMenu* mPlaylistsMenu = nullptr;
    std::vector<IView*> mViews;
    std::vector<PlaylistInfo> mPlaylists;
    std::vector<PlaylistSong> mSongs;
    std::vector<PlaylistElement> mElements;
    std::set<int32_t> mSelectedElements;
    std::vector<PlaylistElement> mCopiedElements;
    std::string mCopiedFromPlaylist;
    int32_t mCurrentElement = -1;
    int32_t mSelectedElement = -1;
    std::string mCurrentElementUuid;
    std::string mInstrumentKeyText = std::to_string(kInstrumentKey);
    std::string mProductName = kProductName;
    bool mPlaylistViewOpen = false;
    std::string mCurrentPlaylist;
    bool mCopyPresetsIntoPlaylist = true;
    bool mBusy = false;

private:
    // Posted closures hold it weakly.
    std::shared_ptr<IPlaylistController*> mAlive;
};

} // namespace Brenvik::JuceBrenvikLib
