#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/core/Preset/PresetPopupMenu.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetSavePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/EditorFileChooser.h"
#include "jucebrenviklib/src/toolkit/dialogs/PopupsHelper.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
class SoundDesignerWindow;
}

namespace Brenvik::JuceBrenvikLib
{
namespace RoziDevivi
{
class RoziDeviviWindow;
}

class PresetBrowser;
class PresetBrowserController;
struct PresetData;

// The preset bar at the top of the editor (view element
// "browser_toolbar_preset"): the current preset's name, previous and next
// with a delayed load, the favourite mark, and the settings and preset menus
// with saving, export and the editor's size. Its children come from the view
// and are found by name once built. Message thread only.
class BrowserToolbarPreset : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             private IPresetManager::IListener,
                             private SavePopupListener,
                             public PopupsHelper,
                             private juce::MultiTimer
{
public:
    static constexpr const char* kPresetButton = "Toolbar_Preset_Preset";
    static constexpr const char* kSettingsButton = "Toolbar_Settings_Button";
    static constexpr const char* kNextButton = "Toolbar_Preset_Next";
    static constexpr const char* kPreviousButton = "Toolbar_Preset_Previous";
    static constexpr const char* kFavoriteButton = "Toolbar_Preset_Favorite";
    static constexpr const char* kLibraryButton = "Toolbar_Preset_Lib";
    // A label that shows the product's name, when the view has one.
    static constexpr const char* kProductBanner = "Toolbar_banner";
    static constexpr const char* kBackgroundView = "preset info viewer image background";
    // A view's own list that replaces the preset menu, when it has one.
    static constexpr const char* kAlternatePresetList = "PresetToolbarPopup Container";
    // Host kind that takes the command-key zoom shortcuts, and the one
    // without an opening preset.
    static constexpr int32_t kShortcutHost = 1;
    static constexpr int32_t kNoOpeningPresetHost = 7;

    // Throws CException for an attribute that does not read.
    static BrowserToolbarPreset* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared, IPresetManager* presetManager,
                                        DeclarativeUI::UIBuilder* builder);

    // Without a preset manager the bar shows its buttons and does nothing.
    BrowserToolbarPreset(const std::string& name, IPresetManager* presetManager, bool standalone,
                         int32_t hostKind, uint32_t slotIndex);
    ~BrowserToolbarPreset() override;

    // Throws CException when a mandatory child of the main bar is missing.
    void UpdateAfterChildrenLoading() override;
    // Also tells the user when the factory presets are missing.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    static constexpr const char* kCorruptedFilesMessage =
        "Some critical files are corrupted. Please reinstall your plugin.";

    // ---- Navigation: the selection moves now, the load follows the delay ----
    // Nothing while the save dialog shows.
    void LoadNextPreset();
    void LoadPreviousPreset();
    bool IsSavePopupShown() const;
    // Shows the browsed row's preset and (re)arms the delayed load.
    void ApplyNavigationSelection(const PresetDataId& id, const std::string& path);
    // The delayed load, at once; what the timer runs.
    void LoadNavigationTarget();
    const std::string& GetNavigationTarget() const { return mNavigationTarget; }
    bool IsLoadPending() const { return isTimerRunning(0); }
    // A step's preset is shown before it loads: a command on the preset
    // (favourite, save, the menus) loads it at once first, so that it acts
    // on the preset the bar shows.
    void CompletePendingStep();
    void SetPresetLoadDelay(int32_t milliseconds) { mPresetLoadDelay = milliseconds; }
    int32_t GetPresetLoadDelay() const { return mPresetLoadDelay; }

    // ---- Saving and export ----
    // The controller's save shortcut lands here: a save over the current
    // file, or, for a save as or a preset that cannot be saved over, the
    // save popup. "SaveDone" once saved.
    void SaveCurrentPreset(bool saveAs, int32_t kind = 0);
    // Saves under id with the kind of the last request.
    bool PopupSaveOk(const PresetDataId& id);
    void EmitSaveRequest();
    // Asks, then deletes the current user preset's file and row.
    void ConfirmDeleteCurrentPreset();
    // Asks, then makes the live sound the preset new instances open with.
    void ConfirmSaveAsOpeningPreset();
    void UpdateFavoriteButton();
    // While the browser has banks chosen, it shows bank's presets (with
    // showPanel its panel); nothing without a browser.
    void ShowPresetInResults(const std::string& bank, bool showPanel);
    void ToggleFavorite();
    // The heart shows what is stored, a popup why the click stored nothing.
    void ShowFavoriteFailure(const PresetBrowserController& controller, bool liked);
    // instrument + "_Preset_" + preset + "_" + the local time as
    // "%Y%m%d_%Hh%M"; a product without a name gives an empty instrument.
    static std::string ExportFileName(const PresetData& preset, std::time_t when);
    // The versioned instrument + "_Bank_" + bank + "_" + the same time.
    static std::string ExportPackFileName(const std::string& bankName, std::time_t when);
    // Asks where, then exports; without a chooser answer nothing happens.
    void onExportPreset();
    void onExportPack(const std::string& bankName);
    // The export once the file is known; the error text, empty on success.
    std::string ExportPresetTo(const std::string& path);
    // A bank is written on a task's thread, the progress popup following
    // it: the text of a refusal to start, empty once it runs (its outcome is
    // told at its end).
    std::string ExportPackTo(const std::string& bankName, const std::string& path);
    // How export files are chosen: opens a chooser without blocking and
    // calls back with the chosen path. Tests replace it.
    using FileChoice = std::function<void(const std::string& path)>;
    std::function<void(const std::string& title, const std::string& start, FileChoice)> chooseSaveFile;
    const juce::File& GetExportFolder() const { return mExportFolder; }
    // The file dialogs' patterns: every file ("*") until a view gives the
    // preset files extensions; the import's with the playlists' before them.
    std::string GetExportPatterns();
    std::string GetImportPatterns();
    // Asks for an exchange file (several in sound-design mode) and adds
    // their presets as user presets.
    void onImport();
    // What one file's import came to: an error, told under its title or
    // in the error look, or the presets left out.
    struct ImportOutcome
    {
        std::string path;
        std::string error;
        std::string title = "Import";
        bool errorLook = false;
        std::vector<std::string> leftOut;
        bool playedOnly = false;
    };
    // The import once the file is known, on the caller's thread; the error
    // text, empty on success. A preset file of the preset folders is played
    // instead (the outcome's playedOnly then set).
    std::string ImportFrom(const std::string& path, ImportOutcome* outcome = nullptr);
    // The import, then its outcome in the message popup ("ImportFile"). A
    // preset archive is read and saved on a task's thread, the progress
    // popup following it; the message thread answers meanwhile. One bank's
    // import or export at a time.
    void ImportAndTell(const std::string& path);
    // The files in turn, an archive's import ending before the next starts;
    // success is told once every file succeeded, else each failure with its
    // file and why. Nothing while an import or export runs.
    void ImportAllAndTell(const std::vector<std::string>& paths);
    bool IsImportRunning() const { return mArchive != nullptr; }
    // How the files to import are chosen (several when asked); as
    // chooseSaveFile, none when cancelled.
    using FilesChoice = std::function<void(const std::vector<std::string>& paths)>;
    std::function<void(const std::string& title, bool several, FilesChoice)> chooseOpenFiles;

    // ---- Menus: built for walking, shown without blocking ----
    juce::PopupMenu BuildSettingsMenu();
    // The tutorial editor beside the editor, at most one; offered by the
    // settings menu when the tutorial writers' marker file exists.
    void OpenRoziDeviviWindow();
    void CloseRoziDeviviWindow();
    RoziDevivi::RoziDeviviWindow* GetRoziDeviviWindow() const { return mRoziDeviviWindow.get(); }
    juce::PopupMenu BuildPresetMenu();
    // The end of an asynchronous load: 0 loaded, 1 file missing, 2 refused;
    // a failure shows in the message popup while the bar is on screen.
    void OnPresetLoadFinished(int32_t status);
    static constexpr const char* kPresetNotFoundMessage = "The preset can't be found.";
    virtual std::string GetVersionMessage() const;
    // The presets a tag or playlist entry acts on: the browser's selection
    // of two or more, else the preset of id.
    std::vector<std::string> GetTargetPresetPaths(const PresetDataId& id);
    // "Add To Playlist": the playlists, then "+ New Playlist"; nothing for a
    // playlist's own preset or with playlists off.
    // The tags of the target presets, ticked where they carry them.
    void BuildSettingsMenuTags(juce::PopupMenu& menu, const PresetDataId& id);
    void BuildSettingsMenuPlaylists(juce::PopupMenu& menu, const PresetDataId& id);
    void SetPlaylistsInMenu(bool on) { mPlaylistsInMenu = on; }
    void OpenSettingsMenu();
    void OpenPresetMenu();
    // The menus' builders, each adding its entries (none when its
    // conditions fail); New Preset answers whether it added one.
    bool BuildSettingsMenuNewPreset(juce::PopupMenu& menu);
    void BuildSettingsMenuSave(juce::PopupMenu& menu);
    void BuildSettingsMenuDeletePreset(juce::PopupMenu& menu);
    void BuildSettingsMenuSaveAsOpeningPreset(juce::PopupMenu& menu);
    void BuildSettingsMenuImportExport(juce::PopupMenu& menu);
    void BuildSettingsMenuResolution(juce::PopupMenu& menu);
    void BuildSettingsMenuSkins(juce::PopupMenu& menu);
    void BuildSettingsMenuMIDI(juce::PopupMenu& menu);
    void BuildSettingsMenuTutos(juce::PopupMenu& menu);
    // "User Manual" and "FAQ" open the product's addresses, when it has them.
    void BuildSettingsMenuHelp(juce::PopupMenu& menu);
    // Opens the address under key (what names it in the message); says so in
    // the message popup when there is none or the system cannot open it.
    void OpenHelpAddress(const std::string& what, const std::string& key);
    void BuildSettingsMenuAbout(juce::PopupMenu& menu);
    // The sound-designer switch, the sound-design window (in sound-design or
    // validator mode) and the developers' windows their marker files allow.
    void BuildSettingsMenuModes(juce::PopupMenu& menu);
    void BuildSettingsMenuRecommendation(juce::PopupMenu& menu);
    // Opens the one sound-design window of this bar, replacing an older one.
    void OpenSoundDesignWindow();
    DozidOrurezOreravu::SoundDesignerWindow* GetSoundDesignWindow() const { return mSoundDesignWindow.get(); }
    bool IsAudioSettingsEnabled() const { return mAudioSettingsEnabled; }
    void SetEnableSave(bool enable) { mEnableSave = enable; }

    // The background of a preset: a variant folder picked by the name's
    // hash among counts[key], else "Default".
    static std::string BackgroundPiece(const std::unordered_map<std::string, int32_t>& counts,
                                       const std::string& key, const std::string& name);
    const std::unordered_map<std::string, int32_t>& GetBackgroundCounts() const { return mBackgroundCounts; }

    // The name's click: the view's own list when it has one, else the preset
    // menu at the name, shaped by the "popup-*" attributes; the choice loads
    // after the delay, shown in the browser (see ApplyPresetListChoice).
    virtual void OpenPresetList();
    void ClosePresetList();
    // What a choice of the open menu does: a preset outside the browser's
    // narrowed list clears its search and filters, and one picked under a
    // type (or subtype) shows that type's list; then it loads as a step does.
    void ApplyPresetListChoice(int32_t result);
    PresetPopupMenu& GetPresetMenu() { return mPresetMenu; }
    // The glyphs of the icon font that the bar's menus draw, laid out once
    // the main bar has its buttons.
    static constexpr size_t kMenuIconCount = 12;
    const std::array<juce::DrawableText, kMenuIconCount>& GetMenuIcons() const { return mMenuIcons; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* clicked, const juce::MouseEvent& e) override;
    // Up and down step through the list, command + L marks the favourite.
    bool keyPressed(const juce::KeyPress& key) override;
    // The shown name, with the changed mark, to the name signals.
    void UpdatePresetNameSignals();
    // The identity the bar shows: its part of a multi preset, else the
    // current preset's.
    PresetDataId GetShownId() const;

protected:
    // The factory's attributes, shared by the compact bar.
    void ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared,
                        DeclarativeUI::UIBuilder* builder);
    // The slot "FocusToolbar": the keys go to the bar.
    virtual void GrabToolbarFocus();
    // The product banner shows the product's name.
    virtual void UpdateProductLabel();
    // A view's folder of instrument images; this bar shows none.
    virtual void SetInstrumentsImagePath(const std::string& /*path*/) {}
    uint32_t GetSlotIndex() const { return mSlotIndex; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    bool HasInlineDelete() const { return mInlineDelete; }
    // The message popup of the given kind with "Ok" (or accept), which runs
    // action, and "Cancel".
    void AskThen(int32_t type, const std::string& title, const std::string& message,
                 std::function<void()> action, const std::string& accept = "Ok");
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;

private:
    // Saves, imports and deletions: the bar shows the current preset anew.
    void OnPresetListChanged() override;
    void OnPresetLoaded() override;
    void OnPresetModified(const PresetDataId& id, int32_t child, int32_t subChild) override;
    // The name button when the bar sets its text, null for a preset loader.
    DeclarativeUI::SmartComponent* PlainNameButton() const;
    // The name button shows text; title is its accessible title, told to
    // assistive software when announce is set.
    void ShowName(const std::string& text, const std::string& title, bool announce = true);
    void OnSaveRequested(const PresetDataId& id, bool confirmed) override;
    // The save popup closed: the arrows that may have opened it show off.
    void OnSavePopupClosed() override;
    void timerCallback(int timerID) override;
    // Null, logged, while the preset manager has no browser.
    PresetBrowserController* Controller() const;
    void Step(int32_t direction);
    static void FollowCurrentRow(PresetBrowserController& controller, const PresetDataId& id);
    // The list's browsed row becomes path's, when the list holds it.
    // The step's preset while it waits for its delay, else null.
    const PresetDataId* PendingChoice() const;
    static void BrowseFrom(PresetBrowserController& controller, const std::string& path);
    void ScanBackgrounds();
    void LayOutMenuIcons();
    // The picture of the preset's type, when the view has the component.
    void UpdateTypeImage(const PresetDataId& id);
    void NewPresetToLoad(const std::string& path, int32_t slot);
    void Emit(const std::string& name);
    void EmitInt(const std::string& name, int value);
    void EmitText(const std::string& name, const std::string& text);
    DeclarativeUI::SmartComponent* FindChild(const std::string& name);
    void ChooseAndExport(const std::string& title, const std::string& start,
                         std::function<std::string(const std::string&)> exportTo,
                         const std::string& patterns = "*");
    // The save-file chooser, or chooseSaveFile where a test answers.
    void OpenSaveChooser(const std::string& title, const std::string& start, const std::string& patterns,
                         const FileChoice& done);
    // A file named with the view's backup extension.
    bool IsBackupFile(const std::string& path);
    std::string ExportPresets(std::vector<PresetData> presets, const std::string& path);

    bool IsCurrentPresetLocked() const;
    bool mPlaylistsInMenu = true;
    // The delayed choice told the name it shows: its landing tells it no
    // more.
    bool mNameAnnounced = false;
    // The name's preset menu, as the view's "popup-*" attributes shape it.
    PresetPopupMenu mPresetMenu;
    std::array<juce::DrawableText, kMenuIconCount> mMenuIcons;
    bool mMenuShowsSubtypes = false;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mAlternatePresetList;
    // The view's preset browser, null without one: its list takes the tag
    // shortcuts typed on the bar.
    juce::Component::SafePointer<PresetBrowser> mPresetBrowser;

    IPresetManager* mPresetManager;
    DeclarativeUI::UIBuilder* mBuilder = nullptr;
    DeclarativeUI::SmartComponent* mPresetButton = nullptr;
    DeclarativeUI::SmartComponent* mSettingsButton = nullptr;
    DeclarativeUI::SmartComponent* mNextButton = nullptr;
    DeclarativeUI::SmartComponent* mPreviousButton = nullptr;
    DeclarativeUI::SmartComponent* mFavoriteButton = nullptr;
    DeclarativeUI::SmartComponent* mLibraryButton = nullptr;
    DeclarativeUI::SmartComponent* mProductBanner = nullptr;
    DeclarativeUI::SmartComponent* mBackgroundView = nullptr;
    PresetSavePopup* mSavePopup = nullptr;
    uint32_t mSaveKind = 0;
    std::string mNavigationTarget;
    PresetDataId mNavigationTargetId;
    // The mark given to the step's preset while its load was under way:
    // the loaded copy may have been read before it.
    std::optional<bool> mTargetFavourite;
    uint32_t mSlotIndex;
    bool mStandalone;
    int32_t mHostKind;
    bool mRegistered = false;
    bool mAudioSettingsEnabled = false;
    bool mEnableSave = true;
    bool mInlineDelete = false;
    int32_t mPresetLoadDelay = 10;
    // The view's button that opens the preset browser ("browser-button").
    std::string mBrowserButtonName;
    std::unordered_map<std::string, int32_t> mBackgroundCounts;
    std::string mImageFolder;
    std::string mBackgroundFolder;
    juce::File mExportFolder;
    bool mUpdateFiltersAfterImport = true;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void()>>> mVoidSignals;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(int)>>> mIntSignals;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(const std::string&)>>> mTextSignals;
    std::unique_ptr<EditorFileChooser> mChooser;
    struct ArchiveWork;
    std::unique_ptr<ArchiveWork> mArchive;
    void StartArchiveWork(std::unique_ptr<ArchiveWork> work, const std::string& title,
                          const std::string& message);
    // How far the bank's task is, or its end.
    void FollowArchive();
    void CloseMessagePopup();
    // The message popup of the error kind with message and "Ok", under the
    // title when one is given.
    void OpenErrorPopup(const std::string& message, const std::string& title = {});
    // A zip archive for the browser to import: read off the message thread.
    bool IsPresetArchiveToImport(const std::string& path);
    // The browser shown on what was imported; the error text.
    std::string AfterImport(const std::string& path, const std::vector<PresetDataId>& presets);
    // The presets an import left out, a line each with why, in the popup's
    // details under its message.
    void ShowLeftOut(const std::string& path, const std::vector<std::string>& leftOut);
    // The error popup with message and a line each in its details; onOk
    // runs on its "Ok".
    void ShowErrorLines(const std::string& message, const std::vector<std::string>& lines,
                        std::function<bool()> onOk = {});
    // "Presets imported successfully.", whose "Ok" tells "ImportSuccessful".
    void ShowImportSucceeded();
    std::function<bool()> ImportTold();
    // The popup that waits, without a button to press, while a chooser is
    // open; its title is the kind's own for an empty title.
    void OpenWaitingPopup(int32_t kind, const std::string& title, const std::string& message);
    // The look of the import's popups.
    static constexpr int32_t kImportWaitingKind = 3;
    // The files still to import and the outcomes so far.
    std::vector<std::string> mImportQueue;
    std::vector<ImportOutcome> mImportOutcomes;
    void ImportNext();
    void ImportFinished(ImportOutcome outcome);
    void TellImportOutcomes();
    std::unique_ptr<DozidOrurezOreravu::SoundDesignerWindow> mSoundDesignWindow;
    std::unique_ptr<RoziDevivi::RoziDeviviWindow> mRoziDeviviWindow;
};

} // namespace Brenvik::JuceBrenvikLib
