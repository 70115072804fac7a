#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/FilterControllers.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserControllerHooks.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserHost.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserViewState.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowsingTree.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetFileExtensions.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetFilterLists.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetFolders.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetHardwareBrowsing.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetHardwareOutput.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetListState.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetPopulationFollower.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetToolbarLink.h"
#include "jucebrenviklib/src/core/PresetBrowser/SearchFilters.h"
#include "jucebrenviklib/src/core/PresetBrowser/SubMenuSet.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowsing.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetInfoData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"

namespace juce
{
class Component;
class KeyPress;
class Timer;
} // namespace juce

namespace Brenvik::WrapperLib
{
class PresetManager;
}

namespace Brenvik::JuceBrenvikLib
{

class BankArchiveTask;
class BankDeleteTask;
class BrowserToolbarPreset;

// The preset browser's controller over the preset database: where the
// database lives, which instruments it shows, the model over the file and
// the population that keeps the file in step with the preset folders.
class TagsController;

class PresetBrowserController : public PresetBrowserControllerHooks, public IBrowsedPresets
{
public:
    // sqliteLibrary empty: "libsqlite" from the shared-library folder.
    PresetBrowserController(std::string databasePath, WrapperLib::PresetManager* presetManager,
                            std::vector<std::string> instrumentNames, std::string sqliteLibrary = {});
    // Stops the population and waits for it before the model goes.
    virtual ~PresetBrowserController();
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    // Starts the browser. With runQueries (never in the test programs) the
    // database is opened, the instruments registered and the database
    // brought in step with the preset folders on a thread of its own.
    void Start(int32_t mode, bool runQueries, int32_t options);
    // Opens the database and registers the instruments (once), then with
    // checkDatabase lets the status rows decide whether this instance
    // populates: on its own thread when asynchronous, else at once.
    void Initialize(bool checkDatabase, bool asynchronous, bool migrateFavorites);
    // The population that brings the database in step with the preset
    // folders, and other instances' changes.
    PresetPopulationFollower& Population() { return mPopulation; }
    const PresetPopulationFollower& Population() const { return mPopulation; }
    // What a population of this browser walks and runs beside its scan.
    PopulationSettings MakePopulationSettings();
    // Called on the message thread whenever the database changed under the
    // browser: by this instance's population or another instance's. The
    // preset manager is told; without one the lists follow at once.
    virtual void OnDatabaseUpdated();
    // Once the browser has shown and while no favourites, tag or user-bank
    // list is chosen, the filter lists and the result list follow the
    // database.
    virtual void RefreshFiltersIfUnfiltered();
    // Every filter list lays its views out again in its own display mode.
    virtual void RelayoutFilterLists();

    // Null until Initialize, and when the file cannot be used.
    PresetBrowserModel* GetModel() const override { return mModel.get(); }
    // The keys of the instruments registered from the names.
    const std::vector<int32_t>& GetInstrumentKeys() const { return mInstrumentKeys; }

    // The result list: the presets that match the filter conditions, the
    // list mode, the search text and the sort order. A call made while one
    // runs (from a callback it set off) is dropped.
    void FilterPresetList(const PresetFilterConditions& filters = {});
    const std::vector<PresetListEntry>& GetRows() const override;
    // How the result list is asked for (the search text, the view's
    // selection and the variation included), what its last filtering left
    // and the requested refreshes.
    PresetListState& ListState() override { return mListState; }
    // Makes the listed row of path the current preset; false when no row
    // has it.
    bool SelectPresetByPath(const std::string& path) override;
    // Moves the browsed row by step from the browsed or current row,
    // wrapping round; the id of the row, a default id without rows.
    PresetDataId BrowsePreset(const BrowseDelta& step) override;
    // The toolbar's arrows: the next or previous listed preset becomes the
    // browsed row (its load is the caller's), from the browsed or current
    // row; with none of them listed, the list's first preset. The row, or
    // -1 when none was chosen: an empty list, an end without wrap, or the
    // live playlist, whose neighbouring preset is loaded instead.
    // direction 1 for the next, -1 for the previous.
    virtual int32_t SelectListedPreset(int32_t direction, bool wrap);
    static constexpr int32_t kProductInstrumentKey = kProductPresetInstrumentKey;
    // The slot the user works on.
    void SelectSlot(int32_t slot) { mSelectedSlot = slot; }
    // Deletes a bank: this product's presets in it, its description and
    // image files, its folders once empty and its row once no preset uses
    // it. True when the bank existed; "Factory" is never deleted, and none
    // while another's deletion runs. The presets' rows and files go on a
    // task's thread while the browser shows how far it is; the rest once
    // it has ended (FollowBankDeletion).
    virtual bool DeleteBank(const std::string& bankName);
    // Why DeleteBank would refuse the bank now; empty when it would not.
    std::string WhyBankCannotBeDeleted(const std::string& bankName);
    // The deletion under way; null when none runs.
    std::shared_ptr<BankArchiveTask> GetBankDeletion() const;
    // Follows a bank's deletion: while its task runs, shows how far it is
    // and answers the task; once the task has ended, what it left of the
    // bank goes, the lists follow and the answer is null (also when none
    // runs). Message thread (a timer calls it); nothing escapes it.
    std::shared_ptr<BankArchiveTask> FollowBankDeletion();
    // The presets a bank holds now, each as name and file: the rows of it
    // and the files of its folders that no row names yet (a save whose row
    // is still to come). Looked at with the bank held alone: another
    // instance's save into it is there whole, file and row, or not at all.
    std::vector<std::pair<std::string, std::string>> GetBankContents(const std::string& bankName);

    // The preset manager's loader, and the requests of the keyboards and
    // the editor's shortcuts. Made with the controller; a test's own host
    // replaces it.
    PresetBrowserHost& Host() { return *mHost; }
    void SetHost(std::unique_ptr<PresetBrowserHost> host) { mHost = std::move(host); }

    // What the preset menus ask, by explicit criteria (pack kind 0
    // factory, 1 user, 2 both; instrument 105 for any). Empty without a database. Message thread.
    std::vector<std::string> GetPackNames(int32_t packKind, PresetModeFilter mode, int32_t instrumentId);
    std::vector<std::string> GetTypeNames(PresetModeFilter mode, const std::string& pack, int32_t packKind,
                                          int32_t instrumentId);
    std::vector<PresetDataId> GetPresets(PresetModeFilter mode, int32_t instrumentId);
    std::vector<PresetDataId> GetPresetsByTypesAndPacks(PresetModeFilter mode, const std::string& pack,
                                                        int32_t packKind, const std::string& type,
                                                        int32_t instrumentId, const std::string& subtype,
                                                        const std::vector<std::string>& characteristics,
                                                        bool multiInstrument);
    // The files of those presets, in the same order.
    std::vector<std::string> GetPresetFilesByTypesAndPacks(PresetModeFilter mode, const std::string& pack,
                                                           int32_t packKind, const std::string& type,
                                                           int32_t instrumentId, const std::string& subtype,
                                                           const std::vector<std::string>& characteristics,
                                                           bool multiInstrument);
    // GetPresetsByTypesAndPacks's presets of a bank (empty: any) and
    // origin, one part per instrument, in its order, with no further
    // filter; read again row by row after this instance's writes.
    const PresetListing& GetPresetListing(const std::string& pack, int32_t packKind,
                                          const std::vector<int32_t>& instrumentIds);
    // Whether the result list is narrowed: a selection in a filter list
    // other than one single type, or a search text (blanks count).
    virtual bool HasActiveFilters() const;
    // The same leaving the type selection out.
    bool HasActiveFiltersExceptTypes() const;
    // The banks and types chosen in the browser, and how it browses (0 the
    // filter lists; 1 and 2 other views narrow the list too).
    std::vector<std::string> mSelectedBanks;
    std::vector<std::string> mSelectedTypes;
    int32_t mBrowsingMode = 0;

    // What a save asks of the database and the result list. Message thread.
    // The preset's rows from its id and file, at once: the next scan would
    // find the file too, but the list shows the save now.
    // False when the row could not be written (the database takes no write).
    virtual bool AddOrUpdatePreset(const PresetDataId& id, const std::string& path);
    // A playlist's copy of a preset: its playlist lists it, no bank does.
    void AddPlaylistPresetCopy(const PresetDataId& id, const std::string& path);
    // The filter lists' items under the other lists' selections, then with
    // refilter the result list.
    virtual void UpdateSmartFilledControllers(bool refilter);
    // A filter list's selection changed: the result list follows.
    void OnFiltersChanged(SmartFilledController* changed) override;
    // A list refresh: with refilter the rows under the filter lists'
    // selections, with revealCurrent the current preset's row in view.
    struct PresetListRefresh
    {
        bool refilter = true;
        bool revealCurrent = true;
    };
    virtual void FilterPresetList(PresetListRefresh refresh);
    // The file the database keeps for the id (hidden presets excluded);
    // empty without a database.
    virtual std::string FindPresetFilePath(const PresetDataId& id);

    const std::vector<std::string>& GetInstrumentNames() const { return mInstrumentNames; }
    WrapperLib::PresetManager* GetPresetManager() const { return mPresetManager; }
    bool IsStarted() const { return mStarted; }
    int32_t GetSelectedSlot() const { return mSelectedSlot; }

    // What the plug-in's saved state keeps of the browser's view.
    PresetBrowserViewState& ViewState() { return mViewState; }
    // Who drives the keyboard's browsing: 2 while this instance holds its
    // port, 0 or 1 otherwise.
    void SetBrowserMode(int32_t mode);
    // The connected hardware controller's name, kept and shown by the view.
    void SetHardwareControllerName(const std::string& name);
    // Tells the attached view that the hardware's state changed.
    void NotifyBrowserView();
    // What the connected keyboard's display is told; nothing without a
    // keyboard.
    PresetHardwareOutput& HardwareOutput() { return mHardwareOutput; }
    void SendBrowsingInfoToHardware(const BrowsingInfo& info) override
    {
        mHardwareOutput.SendBrowsingInfoToHardware(info);
    }
    void SendPresetInfoToHardware(const PresetDataId& id) override
    {
        mHardwareOutput.SendPresetInfoToHardware(id);
    }
    std::string GetHardwareLikedMark() override { return mHardwareOutput.GetHardwareLikedMark(); }
    // ---- Playlists ----
    // Made with the controller (a PlaylistController), gone with it.
    IPlaylistController* GetPlaylistController() const override { return mPlaylistController.get(); }
    void SetPlaylistController(std::unique_ptr<IPlaylistController> controller)
    {
        mPlaylistController = std::move(controller);
    }
    // The playlist view is open on the current playlist: keyboard browsing
    // steps through the playlist rather than the result list.
    bool IsPlaylistActive() const override;
    // What a host's bank and program changes choose: a playlist by its
    // index (no song chosen then), a song of it, a preset of that song
    // (the first song when none is chosen). False for an index out of range.
    bool SelectPlaylist(int32_t index);
    bool SelectSong(int32_t index);
    bool SelectPlaylistPreset(int32_t index);
    // With the live playlist active, the up and down arrows load its
    // previous or next preset; true when the key was taken.
    virtual bool HandleKeyPress(const juce::KeyPress& key);
    void OnHardwareBrowsingStarted() override;
    // ---- End of playlists ----

    // ---- Tags ----
    // Made with the controller, gone with it.
    TagsController& GetTagsController() override { return *mTagsController; }

    // ---- The installed presets beside the user's ----
    // The user presets root, the machine-wide one and the bank pictures.
    PresetFolders& Folders() { return mFolders; }
    const PresetFolders& Folders() const { return mFolders; }

    // ---- Lookups ----
    // Whether a visible preset of the id's name, instrument and bank exists;
    // with compareBankKind the bank must also be of the id's kind.
    virtual bool PresetExists(const PresetDataId& id, bool compareBankKind);
    virtual bool HasPresetNamed(const std::string& name);
    virtual bool HasPackNamed(const std::string& bankName);
    virtual uint64_t GetPresetCount();
    // The presets of the registered instruments.
    virtual uint64_t GetInstrumentPresetCount();
    // The product's own default preset in its factory folder.
    virtual std::string GetDefaultPresetPath();
    // Empty when no row has the key.
    std::string GetPresetFilePathByKey(int64_t key);
    // Narrows the result list to a variation of the instrument; an empty or
    // unknown name shows every variation.
    void SelectVariation(const std::string& name);
    // root / instrument folder / "Factory" or "User" / bank / name.
    std::string GetPresetDestinationPath(const PresetDataId& id) const;

    // ---- Adding, copying and deleting ----
    // Deletes the preset's rows and its file. Refuses (false, logged, nothing
    // changed) a file outside the presets root; false when a step failed.
    virtual bool DeletePreset(int64_t key, const std::string& path);
    // Deletes the selected presets, then selects the row that took the
    // place of the current one.
    void DeleteSelectedPresets();
    // Deletes the presets at paths and lists again; when the current preset
    // was among them, the row that took its place is selected and loaded
    // (with none left, the sound stays, unliked).
    void DeletePresetsAndLoadNext(const std::vector<std::string>& paths);
    // Writes a copy of each preset file into the bank, skipping unreadable
    // files and presets the bank already has.
    void CopyPresetsToBank(const std::string& bankName, const std::vector<std::string>& paths);

    // ---- Favourites ----
    // Marks or unmarks the preset of key in its file (a factory preset in
    // its side file), in its row with updateDatabase and in the result list
    // (at index when valid, else by key). True when the file was written.
    virtual bool SetFavorite(int64_t key, bool favourite, bool notifyViews, int32_t index,
                             bool updateDatabase);
    // Why the last SetFavorite stored nothing (the disk full, say); empty
    // after one that stored the mark.
    const std::string& GetFavoriteFailure() const { return mFavoriteFailure; }
    // The preset the preset manager holds.
    void SetCurrentPresetFavorite(bool favourite);
    // Makes a browsed row current, then inverts its mark; the new mark.
    bool ToggleCurrentPresetFavorite();

    // ---- Preset information and save checks ----
    // What the bank field shows while several presets are edited together.
    static constexpr const char* kMultipleSelection = "Multiple Selection";
    // Whether an edit of the information panel may be applied to the presets
    // previous describes; when not, message says why.
    bool ValidatePresetDestination(const PresetInfoData& edited, const PresetInfoData& previous,
                                   std::string& message);
    // Brings the file and row of the preset of key in line with the edits:
    // a new name or bank writes the file at its new place before the old one
    // goes. False (logged, nothing changed) for a key that is no number, an
    // unreadable file, a file outside the presets root, a name that is no
    // file name or a destination already taken.
    virtual bool UpdatePresetInfo(const PresetInfoData& edited, const std::string& key,
                                  bool applyCharacteristics);
    // Save and delete permissions of the toolbar.
    virtual bool CanSavePreset() { return CanModifyCurrentPreset(); }
    virtual bool IsSingleSelection() { return mListState.GetSelectedRows().size() < 2; }
    virtual bool CanSaveNewPreset();
    virtual bool CanModifyCurrentPreset();

    // ---- User banks ----
    // Renames a user bank: its folders, its picture and its presets' paths.
    // False when refused: a factory bank, an unknown old or taken new name,
    // a name that cannot be a folder name, or a new folder already there.
    virtual bool RenameBank(const std::string& oldName, const std::string& newName);
    // The user preset that plays was moved by another instance (its bank or
    // itself renamed): the sound follows its file, so that a save writes
    // where it is now, not into the old bank's folder made again.
    void FollowMovedPlayingPreset();
    // Creates the bank when needed and copies the presets into it; the
    // refusal text to show, empty when copied.
    std::string CopyPresetsToNewBank(const std::string& bankName, const std::vector<std::string>& paths);
    // The "Copy To Bank" menu of the presets at paths: the user banks, then
    // "+ New Bank", which hands the paths to askForNewBank (the view asks for
    // the name and calls CopyPresetsToNewBank).
    virtual SubMenuSet GetBanksSubMenu(const std::vector<std::string>& paths,
                                       std::function<void(const std::vector<std::string>&)> askForNewBank);
    // ---- Filter lists ----
    PresetFilterLists& FilterLists() override { return mFilterLists; }
    // The active filters shown on the browser's "Active Filters" strip.
    SearchFilters& GetSearchFilters() { return mSearchFilters; }
    // The selections of the lists as the conditions of the result list.
    // without (and with the types or subtypes list, both of them) leaves
    // that list's own selection out, for the names it can still offer.
    PresetFilterConditions BuildFilterConditions(const SmartFilledController* without = nullptr);
    // The names each list still leads to under the other lists' choices and
    // the search, for the lists whose matching-names flag
    // (updateAvailability) is set; the subtypes go with the types, the
    // sound banks are left alone.
    virtual void UpdateSmartFilledMatchingNames();
    // Clears the search text and the lists' selections (the sound banks'
    // too with soundBanks), then with refilter the result list. The user's
    // "clear all" reads the list again and clears the sound-bank tiles'
    // choice as well.
    void ClearFilters(bool refilter, bool soundBanks) override;
    // Attaches the browser view's filter views, found by name under view.
    // Throws std::runtime_error for a null view or a missing bank or type
    // list.
    virtual void setBrowserComponent(juce::Component* view);
    virtual void ResetBrowserComponent()
    {
        mBrowserView = nullptr;
        mSearchFilters.SetStrip(nullptr);
    }
    juce::Component* GetBrowserComponent() const override { return mBrowserView; }
    // The view shows or goes; closing detaches the lists' views and keeps
    // their items and selections.
    virtual void SetBrowserOpen(bool open);
    // The result list of the attached view as the user left it: the content
    // of its third column and its favourites and featured buttons, from the
    // preset manager's preferences. The view calls it once it is attached,
    // before it reports itself open; nothing without a preset manager.
    void ApplyResultListPreferences();
    // What the view keeps when the user changes them (index 0, 1 or 2 of the
    // third column's contents; the buttons' states), so that the next
    // opening of the browser, or of the host's project, shows them again.
    // Nothing while the view takes the stored ones: a setting never chosen
    // stays unstored, so opening the editor changes no host state.
    void StoreResultListColumnChoice(size_t choice);
    void StoreResultListFavorites(bool on);
    void StoreResultListFeatured(bool on);
    // Before the editor's tree is rebuilt (false): nothing of the controller
    // points into it any more, neither the browser view and its lists'
    // views nor the view's button and the toolbar; the lists keep their
    // items and selections. True takes the lists' work up again.
    void SetViewAttached(bool attached);
    // Once: the filter lists show the database as it is.
    void CompleteInitialization();
    // All presets (0), favourites (1), the selected tag's (2) or the user's
    // (3); the list follows unless the mode stays.
    void SetPresetListMode(int32_t mode, bool clearFilters) override;
    // The search bar's text; the view refilters afterwards.
    virtual void OnSearchTextChanged(const std::string& text);
    // ---- End of filter lists ----

    // ---- Selection and loading ----
    // No current preset: nothing listed is marked.
    void ClearCurrentPreset();
    // Makes row index current and loads it; false for a row that is not
    // there or has no file, and when the load could not be handed over.
    virtual bool LoadPresetAtIndex(int32_t index);
    // The same from a road of the given origin: a script's step loads
    // before it answers.
    bool LoadPresetAtIndexFrom(int32_t index, PresetLoadOrigin origin);
    // Loads the file at path on the preset manager's loader, as every road
    // does; a relative path lies in the user presets folder. Only the files
    // the host's ResolveLoadablePresetFile accepts load.
    virtual bool LoadPresetFromPath(PresetLoadOrigin origin, int32_t part, const std::string& path,
                                    PresetLoadFlags flags);
    // The preset manager loaded a preset: the row of its file becomes
    // current (none when it is not listed or not a plain preset).
    virtual void NotifyPresetLoaded(bool skipLookup);
    // Whether a file may be loaded (the host's ResolveLoadablePresetFile
    // finds it).
    virtual bool IsPathAllowed(const std::string& path) const;
    // Whether this build plays a preset of that identity: the loader
    // refuses one its instrument saved with a newer version.
    bool IsPresetAllowed(const PresetDataId& id) const;
    std::string GetCurrentPresetName() const;
    std::string GetLoadedPresetName() const { return GetCurrentPresetName(); }
    // The browsed row's id, else the current row's; a default id when
    // neither is listed.
    PresetDataId GetBrowsedPresetId() const;
    // Loads the browsed row (or the current one when none is browsed).
    void LoadBrowsedPreset() override;
    void BrowseAndLoad(const BrowseDelta& step) override;
    void SelectFirstPreset() override;
    void BrowseToFirstPresetIfNone();
    // ---- End of selection and loading ----

    // ---- Banks, favourites and filter options ----
    // The hardware's browsing: its tree, its walk and its switches.
    PresetHardwareBrowsing& Hardware() { return mHardware; }
    const PresetHardwareBrowsing& Hardware() const { return mHardware; }
    using BrowsingNode = PresetBrowsingNode;
    using enum PresetBrowsingKind;
    // Bank names in creation order: kind 0 factory, 1 user, other both.
    virtual std::vector<std::string> GetBankNames(int32_t kind);
    // Whether a user bank has that name.
    bool HasBank(const std::string& name);
    // The characteristics used by the product's presets by type, completed
    // by the built-in ones; the built-in ones alone in sound-designer mode.
    virtual void GetCharacteristicNamesByType(std::map<std::string, std::vector<std::string>>& names);
    virtual void GetCharacteristicNames(std::vector<std::string>& names);
    // The hardware's previous and next buttons: the list's previous or next
    // preset is loaded.
    virtual void SelectPrevious(bool stepPresets);
    virtual void SelectNext(bool stepPresets);
    virtual void RefreshPresetList() { FilterPresetList({.refilter = true, .revealCurrent = true}); }
    // ---- End of banks, favourites and filter options ----

    // ---- Hardware browsing ----
    // A query or the population is running.
    bool IsBusy() const { return mFiltering || mPopulation.IsRunning(); }
    // ---- End of hardware browsing ----

    // ---- The editor's preset toolbar ----
    // Attach throws std::runtime_error for a null toolbar.
    PresetToolbarLink& Toolbar() { return mToolbar; }
    // One of the attached toolbar's text fields has the keyboard focus.
    bool IsSearchFieldFocused() const { return mToolbar.IsTextFieldFocused(); }
    // One of the browser's pop-ups shows: the keyboards' browsing waits.
    bool IsPopupShowing() const { return mToolbar.IsPopupShowing(); }
    // The extensions of preset and backup files a view gives, and the file
    // dialogs' patterns.
    PresetFileExtensions& FileExtensions() { return mFileExtensions; }
    // ---- End of the editor's preset toolbar ----
    // ---- Preset details and saving ----
    // A preset's identity as the database holds it (characteristics and
    // metadata included), with its key as text; empty key: no such preset.
    struct PresetInfo
    {
        PresetDataId id;
        std::string key;
    };
    using SaveRequest = PresetSaveRequest;
    // The preset the condition selects (the last row when several do).
    PresetInfo GetPresetInfo(const SqlFragment& condition);
    virtual PresetInfo GetPresetInfoByKey(int64_t key);
    PresetInfo GetPresetInfoByPath(const std::string& path);
    // Whether no row of the filtered list has exactly this name.
    virtual bool IsNameUnused(const std::string& name);
    // The preset data the toolbar is to save; sets request's kind and, when
    // a plain save cannot overwrite it, its save-as flag.
    PresetData PrepareSave(SaveRequest& request);
    // Saves the live state under the confirmed identity through the preset
    // manager; false without a name or bank, or a manager.
    virtual bool SavePreset(const PresetDataId& preset, uint32_t kind);
    // The save shortcut: hands the request to the attached toolbar's save.
    void RequestToolbarSave(bool saveAs);

    // ---- The editor's browser shortcuts ----
    // The browser view's own button, which brings its list of every preset
    // back (from a playlist, say), beside the toolbar's, which opens and
    // closes the browser (Toolbar().GetBrowserButton()). Null while missing.
    void SetBrowserViewButton(juce::Component* button) { mBrowserViewButton = button; }
    juce::Component* GetBrowserViewButton() const { return mBrowserViewButton.getComponent(); }
    // The save shortcut and the keyboard's save button: row 0 saves, 1
    // saves as (the toolbar's save flow, RequestToolbarSave).
    void SelectResultIfValid(int32_t row);
    // Where remote control finds a preset it names (PresetNameLookups.h).
    struct PresetLocation
    {
        std::string path;
        int32_t instrumentKey = 0;
    };
    // ---- End of preset details and saving ----

private:
    PresetFolders mFolders;
    std::string mSqliteLibrary;
    WrapperLib::PresetManager* mPresetManager;
    std::vector<std::string> mInstrumentNames;
    PresetHardwareOutput mHardwareOutput{mPresetManager};
    bool mStarted = false;
    int32_t mStartMode = 0;
    int32_t mStartOptions = 0;
    int32_t mSelectedSlot = -1;
    PresetBrowserViewState mViewState;
    std::unique_ptr<IPlaylistController> mPlaylistController;
    std::unique_ptr<TagsController> mTagsController;
    std::unique_ptr<PresetBrowserModel> mModel;
    std::vector<int32_t> mInstrumentKeys;
    // What the population tells; outlives the follower.
    std::unique_ptr<IPopulationTargets> mPopulationTargets;
    // Gone before the model it fills.
    PresetPopulationFollower mPopulation;
    // A bank's deletion under way and the timer that follows it; stopped
    // before the model goes.
    std::shared_ptr<BankDeleteTask> mBankDeletion;
    std::string mFavoriteFailure;
    std::shared_ptr<juce::Timer> mBankDeletionTimer;
    PresetListState mListState;
    bool mFiltering = false;
    PresetListing mListing;

    // Lookups, edits, favourites and banks.
    std::string mVariationName;
    // ---- Filter lists ----
    // ---- Filter-list refresh after the result list ----
    // Set while the lists refresh right after the result list: its rows,
    // read under the same conditions, then hold the names of the lists that
    // offer one of their columns.
    bool mRowsMatchConditions = false;
    PresetFilterLists mFilterLists;
    SearchFilters mSearchFilters{*this};
    juce::Component* mBrowserView = nullptr;
    bool mInitializationDone = false;
    // Set while the view takes the stored result-list settings: what it
    // reports back then is no choice of the user's, and stores nothing.
    bool mApplyingResultListPreferences = false;

    // ---- Selection and loading ----
    std::unique_ptr<PresetBrowserHost> mHost;
    bool mSelectingFirst = false;
    // The row of the preset that plays, found by its path: a rename keeps
    // the row's key.
    struct PlayingRow
    {
        std::string path;
        int64_t key = 0;
    };
    PlayingRow mPlayingRow;
    void RememberPlayingRow();

    // ---- Banks, favourites and filter options ----
    PresetHardwareBrowsing mHardware{*this, *this};
    // The browsed row shown in the attached view and the toolbar.
    void ShowBrowsedRow(int32_t row);
    // The row of the preset the preset manager loaded becomes current.
    void FollowLoadedPreset();

    PresetToolbarLink mToolbar;
    PresetFileExtensions mFileExtensions;
    juce::Component::SafePointer<juce::Component> mBrowserViewButton;
};

// A mouse-down and a mouse-up without position on button, as a click does;
// nothing for a missing or disabled button.
void PressButton(juce::Component* button);
// Whether the browser's view is on screen.
bool IsBrowserShowing(const PresetBrowserController& browser);
// Presses the toolbar's button unless the browser shows already: the button
// is a switch, which a second press would close.
void OpenBrowserFromToolbar(PresetBrowserController& browser);
// For an instrument: the browser opens on every preset, with no list mode,
// filter, search text or selection left.
void ShowAllPresets(PresetBrowserController& browser);
// For an instrument: the browser opens on the liked presets; a tag list it
// shows has its liked entry current, as after a click on it.
void SelectFavoritesCategory(PresetBrowserController& browser);

// After a bank was made, renamed, deleted or filled: the filter lists and
// the result list read the database again.
void RefreshAfterBankChange(PresetBrowserController& browser);
// Creates the user bank's folder and row; the refusal text to show, empty
// when the bank exists afterwards.
std::string CreateUserBank(PresetBrowserController& browser, const std::string& bankName);

// With migrateFavorites at the browser's start, once per presets root (a
// marker file in its "FactoryEdit" folder remembers it): the likes the
// database holds are written into the product's preset files.
void MigrateFavoritesToPresetFiles(PresetBrowserController& browser);
// The liked presets of the instrument, as the database has them, are marked
// in their files too (a factory preset in its side file); files that do not
// read are left as they are.
void WriteFavoritesToPresetFiles(PresetBrowserController& browser, int32_t instrumentKey);

// The name the browser shows for the preset's instrument, or for the
// instrument of that id: its short name when it has one, else the table's;
// empty for an id outside the table.
std::string GetInstrumentDisplayName(const PresetDataId& id);
std::string GetInstrumentDisplayName(uint32_t instrument);

// Stamps the preset of path as opened now; nothing for a path no row has.
void SetTimeLastOpen(PresetBrowserController& browser, const std::string& path);

// Removes a file or an empty folder; a missing path is no error, a failure
// is logged.
void RemoveFileIfExists(const std::string& path);
// The text in double quotes, a double quote or "&" inside preceded by "&".
std::string QuotedForLog(const std::string& text);

} // namespace Brenvik::JuceBrenvikLib
