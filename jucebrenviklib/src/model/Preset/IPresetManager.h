#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "basictools/stlutils/Version.h"
#include "jucebrenviklib/src/model/Preset/IPresetBrowserHooks.h"
#include "jucebrenviklib/src/model/Preset/IPresetParamWrapper.h"
#include "jucebrenviklib/src/model/Preset/IPresetUndoHooks.h"
#include "jucebrenviklib/src/model/Preset/IProductStates.h"
#include "jucebrenviklib/src/model/Preset/ISlotHooks.h"
#include "jucebrenviklib/src/model/Preset/ImportedPresets.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/BankLock.h"

namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{

class BankArchiveTask;
class BankExportTask;
class BankImportTask;
class IUndoSystem;
class IUndoSystemGetter;
class PresetBrowserController;
class IPresetManagerMessageListener;
class PresetLoader;
struct PresetToLoad;
namespace DeclarativeUI
{
class UIBuilder;
}

// The preset manager base: the preset being edited, its listeners and the
// hop onto the message thread through which they learn of changes. It
// implements what needs only the preset data and gives every other operation
// a neutral answer; the host wrapper's manager overrides those. The
// product's states, a slot's hooks and the undo hooks are interfaces of their
// own, for the users that need only one. It takes no lock: the current
// preset and the listeners belong to the message thread.
class IPresetManager : public IProductStates, public ISlotHooks, public IPresetUndoHooks
{
public:
    // Codes of the manager's messages.
    static constexpr int32_t kPresetModifiedMessage = 0;
    static constexpr int32_t kPresetLoadedMessage = 1;
    static constexpr int32_t kPresetListChangedMessage = 2;

    // Told on the message thread; a listener inserts itself into the
    // manager's set and erases itself before it is destroyed.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        // Presets were saved, imported or deleted.
        virtual void OnPresetListChanged() = 0;
        // The current preset was set, loaded or converted.
        virtual void OnPresetLoaded() = 0;
        virtual void OnPresetNotification() {}
        // A parameter of the current preset (child 0) or of one of its
        // children changed; subChild -1 for none.
        virtual void OnPresetModified(const PresetDataId& /*id*/, int32_t /*child*/, int32_t /*subChild*/) {}
        // The manager is being destroyed while this listener is still in
        // its set; the listener must not reach it afterwards.
        virtual void OnPresetManagerDestroyed() {}
    };

    IPresetManager();
    virtual ~IPresetManager();
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    // ---- Listeners and notifications ----
    void AddListener(IListener* listener) { listeners.insert(listener); }
    void RemoveListener(IListener* listener) { listeners.erase(listener); }
    const std::set<IListener*>& GetListeners() const { return listeners; }

    // On the message thread the listeners are told before this returns;
    // from another thread the message is posted there and they are told
    // later. Without a message loop to post to, they are told at once.
    void SendMessage(int32_t code);
    // OnPresetLoaded on every listener, on the calling thread.
    void NotifyPresetLoadedNow();
    // Marks the current preset modified and tells the listeners.
    void NotifyPresetModified(int32_t child);
    // The same for one parameter of the preset or of a child; the reported
    // id is the child's (or the child's part's) that holds the parameter.
    void NotifyPresetParameterChanged(uint32_t parameterId, int32_t child, int32_t subChild);
    // Tells the listeners of one message; the message handler's work.
    void DeliverMessage(int32_t code, const PresetDataId& id, int32_t child, int32_t subChild);

    // Throws std::runtime_error until a derived manager has created one.
    virtual PresetBrowserController& GetPresetBrowserController();
    // Throws CException when no parameter wrapper was attached.
    virtual void CheckPresetParamWrapper() const;
    IPresetParamWrapper* GetPresetParamWrapper() const { return mPresetParamWrapper.get(); }
    void SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> wrapper)
    {
        mPresetParamWrapper = std::move(wrapper);
    }
    // Where the factory preset folders live; the host wrapper's manager knows.
    virtual std::string GetPresetsRootFolder() const { return {}; }
    // The user's preset folder: the presets root when there is no browser
    // controller to tell.
    virtual std::string GetUserPresetsFolder() const { return GetPresetsRootFolder(); }

    // ---- The current preset ----
    PresetData& GetCurrentPreset() { return currentPreset; }
    const PresetData& GetCurrentPreset() const { return currentPreset; }
    bool IsCurrentPresetModified() const { return currentPresetModified; }
    void SetCurrentPresetModified(bool modified) { currentPresetModified = modified; }
    const std::string& GetCurrentPresetPath() const { return currentPresetPath; }
    // Why the last save wrote no file, in the user's words; empty after one
    // that did.
    const std::string& GetLastSaveFailure() const { return mLastSaveFailure; }
    int32_t GetLoadedChildIndex() const { return loadedChildIndex; }
    const std::string& GetResourcesFolder() const { return resourcesFolder; }
    // What saves and loads hold back meanwhile: a save that leaves the
    // browser's lists to be refreshed once later (an import), and the
    // information panel writing the current preset's edited information,
    // during which the browser loads no preset.
    struct Holds
    {
        bool skipListRefreshOnSave = false;
        bool changingPresetInfo = false;
    };
    Holds& GetHolds() { return holds; }
    const Holds& GetHolds() const { return holds; }

    // ---- The virtual interface; the base answers neutrally ----
    // The builder of the plug-in's own editor; none in the base.
    virtual DeclarativeUI::UIBuilder* GetUIBuilder() { return nullptr; }
    // A new builder of the plug-in's kind that builds into root (not owned);
    // the caller owns it. None in the base.
    virtual std::shared_ptr<DeclarativeUI::UIBuilder> CreateUIBuilder(juce::Component* root);
    // A factory preset is kept unless in sound-design mode.
    virtual bool CanSaveOverPreset(const PresetDataId& id) { return IsSoundDesignMode() || !id.isFactory; }
    // One usage-statistics event; content says what it was about (a label,
    // a snapshot number), empty for none.
    virtual void AddUsageEvent(const std::string& /*category*/, const std::string& /*action*/,
                               const std::string& /*content*/, int32_t /*count*/)
    {
    }
    void AddUsageEvent(const std::string& category, const std::string& action, int32_t count)
    {
        AddUsageEvent(category, action, std::string(), count);
    }
    // The browser's database changed (this instance's population or another
    // instance's); nothing in the base.
    virtual void OnDatabaseChanged() {}
    // The JSON description of a product (its help addresses among others),
    // empty when it has none.
    virtual std::string GetProductDescription(int32_t /*productId*/) { return {}; }
    // Whether presets saved through the manager become factory presets.
    virtual bool SavesAsFactory() { return IsSoundDesignMode(); }
    virtual bool GetExchangeFlag() { return exchangeFlag; }
    virtual void SetExchangeFlag(bool flag) { exchangeFlag = flag; }
    virtual void SetCurrentPresetFavorite(bool favorite) { currentPreset.id.isFavorite = favorite; }
    virtual void ClearCurrentPresetComment() { currentPreset.id.comment.clear(); }
    virtual void SetCurrentChild(int32_t child) { currentChild = child; }
    virtual void ExportNksFiles() {}
    // Rewrites where an imported preset's extra files go (relative to the
    // user presets folder); the base leaves them.
    // Lists the extra files an exported preset needs; the base has none.
    virtual void CollectExportFiles(PresetData& /*preset*/, std::vector<FileToExport>& /*files*/,
                                    bool /*flag*/)
    {
    }
    virtual void PrepareImportFiles(PresetData& /*preset*/, std::vector<FileToImport>& /*files*/,
                                    bool /*flag*/)
    {
    }
    virtual void SetListParameterFromText(const std::string& /*text*/) {}
    // A keyboard's preset bank file: whether the instrument reads it, and
    // its presets saved into bank bankName + "_Sysex" (presets receives
    // them). The base reads none.
    virtual bool CanImportHardwareBank(const std::string& /*path*/) const { return false; }
    virtual bool ImportHardwareBank(const std::string& /*path*/, std::vector<PresetData>& /*presets*/,
                                    const std::string& /*bankName*/)
    {
        return false;
    }
    virtual std::string GetParameterDisplayName(const std::string& name) { return name; }
    virtual void SetPreviewUrl(const std::string& /*url*/) {}

    // ---- The current preset (message thread) ----
    // Makes preset the current one (child 0, or a single preset for any
    // child), or merges a multi preset into that child of the current one;
    // an empty path becomes the preset's file path in the user's folder.
    // Tells the listeners of a load.
    virtual void SetCurrentPreset(const PresetData& preset, const std::string& path, uint32_t child);
    // Replaces the current preset's id, as when the user picks a preset. A
    // multi-slot player (instruments 1, 50, 60) wraps a single preset as its
    // first part. Tells no listener.
    void SetCurrentPresetId(const PresetDataId& id, uint32_t instrument);
    // The current preset with the live values of the child's parameters.
    // Throws CException without a parameter wrapper.
    virtual PresetData GetCurrentPresetData(uint32_t child);
    // The same through a wrapper the caller has prepared.
    PresetData GetCurrentPresetData(IPresetParamWrapper& wrapper, uint32_t child, int32_t mode) const;
    // The captured current preset into the user's "tmp" folder under its
    // name; path receives the file tried.
    virtual bool SaveCurrentPresetToTemporaryFile(std::string& path);
    // Scratch copies of a slot, of a slot of a preset file and of a preset,
    // into "tmp" (the last two under their bank's folder).
    virtual bool SaveCurrentSlotToTemporaryFile(std::string& path, uint32_t slot);
    virtual bool SaveFileSlotToTemporaryFile(std::string& path, uint32_t slot, const std::string& sourceFile,
                                             bool keepNameAndPack);
    virtual bool SavePresetToTemporaryFile(std::string& path, const PresetData& preset);
    // The live sound becomes the preset new instances open with; false when
    // this manager keeps no opening preset or the write failed.
    virtual bool SaveCurrentPresetAsOpening() { return false; }

    // ---- Exchange archives (message thread) ----
    // PresetData::Import with PrepareImportFiles as the hook; the bank image
    // waits in the pack images folder under the bank image file name and the
    // extra files go below the user presets folder.
    bool Import(const std::string& archivePath, std::vector<PresetData>& presets,
                std::vector<PresetDataId>& failedIds);
    // PresetData::Export with CollectExportFiles as the hook; the open
    // preset is exported with its live values.
    ExportResult Export(const std::string& archivePath, std::vector<PresetData> presets);
    // Saves imported presets as user presets into the bank of the first,
    // as ImportedPresets::AddToDataBase says.
    void AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepInstrumentVersion)
    {
        mImports.AddToDataBase(presets, keepInstrumentVersion);
    }
    // The same in steps, and where the bank image waits.
    ImportedPresets& GetImportedPresets() { return mImports; }

    // ---- Bank archives on a task's thread ----
    // Started on the message thread, which then only polls them: an export
    // of the preset files (the open preset with its live values), and an
    // import saved as AddPresetsToDataBase does (keepInstrumentVersion as
    // there). Hooks of the manager run on the task's thread. The caller
    // holds the task; the manager stops any left before its browser goes.
    std::shared_ptr<BankExportTask> StartBankExport(const std::string& archivePath,
                                                    std::vector<std::string> presetFiles);
    std::shared_ptr<BankImportTask> StartBankImport(const std::string& archivePath,
                                                    bool keepInstrumentVersion);
    // After an import task ended: the browser's lists and the listeners
    // learn of its presets.
    void FinishBankImport();
    // Cancels the tasks still running and waits for them.
    void StopBankTasks();

    // ---- Saving presets (message thread) ----
    // Writes a copy of the preset (its slot as a single preset of this
    // product) into its bank's folder and updates the browser; the path
    // written, or none with a log line.
    std::optional<std::string> SavePresetFileAndUpdatePresetList(const PresetData& preset, uint32_t slot,
                                                                 bool keepInstrumentVersion, bool viewFlag);
    // Saves the live state of slot under preset's id; with viewFlag the
    // saved preset becomes the current one. Throws CException without a
    // parameter wrapper.
    virtual bool SavePreset(const PresetData& preset, uint32_t slot, bool viewFlag);
    // Why a preset of that id cannot be saved now, in the user's words (a
    // name too long, a folder that cannot be made or written); empty when
    // nothing stands in the way.
    std::string WhySaveFails(const PresetDataId& id);
    // This product's instrument folder under a presets root.
    virtual std::string GetProductInstrumentFolder();
    virtual void RunPresetFolderAction() {}
    // The preset the database keeps a file of for the id, read; none without
    // a browser or a readable file.
    std::optional<PresetData> ReadPresetData(const PresetDataId& id);
    // Loads the preset the user chose in a menu or stepped to (child: the
    // chosen child of a multi preset). The base reads the file the browser
    // keeps for it and makes it current; false when there is none to read.
    virtual bool LoadChosenPreset(const PresetDataId& id, int32_t child);

    // What the preset layer asks of the preset browser; neutral until a
    // derived manager hands hooks of its own.
    IPresetBrowserHooks& BrowserHooks() const { return *mBrowserHooks; }

    // ---- Single and multi edits of the current preset (message thread) ----
    virtual bool ConvertSingleOnSlot1ToMulti();
    // The player's name becomes that of the part that stays.
    virtual bool TurnMultiToSingle(int32_t removedSlot);
    // The edited preset (the current child's for a player) becomes a multi
    // preset of its instrument's parts, each a copy of it; with
    // copyFirstPart the live values of part 0 are copied onto the others.
    // An instrument without parts is refused. One undo step.
    virtual void ConvertCurrentEditedPresetFromSingleToMulti(bool copyFirstPart);
    virtual void ConvertCurrentEditedPresetFromMultiToSingle();
    // The part sourceChild (-1: 0) of the preset's file into the part
    // destinationChild of the current child, as one undo step; a file that
    // does not read changes nothing. Throws CException without a wrapper.
    void LoadPresetInChild(const PresetDataId& preset, int32_t sourceChild, uint32_t destinationChild);
    // The live values of part source copied onto part destination of slot.
    bool MovePresetBetweenSlots(IPresetParamWrapper& wrapper, uint32_t source, int32_t destination,
                                uint32_t slot, int32_t mode);
    // The live values of one part of slot, as a preset of their own.
    PresetData CapturePresetOfChild(IPresetParamWrapper& wrapper, uint32_t child, uint32_t slot) const;
    // How many parts a multi preset of the instrument has; 0 for none.
    static uint32_t GetPartCount(int32_t instrumentId);

    // ---- The parameter wrapper's answers ----
    std::string GetParameterDisplayText(uint32_t parameterId, int32_t options) const;
    std::string GetParameterName(uint32_t parameterId, int32_t options) const;
    // Throws CException without a parameter wrapper.
    std::vector<uint32_t> GetParameterIds(uint32_t slot, int32_t options) const;
    // The display name and value text of a parameter as a preset saved with
    // version shows it.
    virtual std::pair<std::string, std::string> FormatParameterValue(int32_t kind, const std::string& name,
                                                                     float value, const Version& version);
    virtual std::string FormatParameterName(int32_t /*kind*/, const std::string& name) { return name; }
    // Prepares the slot, then its parameter list. Throws CException without
    // a parameter wrapper.
    std::vector<uint32_t> PrepareSlotParameterIds(uint32_t slot, int32_t options);

    // ---- Preset load requests (message thread) ----
    PresetLoader& GetLoader() { return *mPresetLoader; }
    // Every view's load request goes through here to the loader: true when
    // a synchronous request was applied or an asynchronous one queued.
    virtual bool RequestPresetLoad(const PresetToLoad& request);
    // Whether asynchronous requests are read and applied on a loader thread
    // of the manager's own; the base loads every request as it comes.
    virtual bool HasLoaderThread() const { return false; }
    // Applies prepared data as the request says; true when applied. The
    // base applies through its wrapper and makes the preset current.
    virtual bool LoadPresetData(PresetData& preset, const PresetToLoad& request);
    // The wrapper's load mode for requested loads.
    virtual bool IsMainLoadMode() const { return true; }
    // Before a synchronous load changes the slot: its state kept for undo.
    virtual void PrepareSlotLoad(uint32_t /*slot*/) {}
    // A part of the current preset was emptied or replaced.
    void NotifySlotChanged(uint32_t slot) { NotifyPresetModified(static_cast<int32_t>(slot)); }

    // The listeners, by address; not owned.
    std::set<IListener*> listeners;
    // The child being edited (0: the preset itself).
    int32_t currentChild = 0;

protected:
    // The hooks are not owned: a derived manager hands itself.
    void SetBrowserHooks(IPresetBrowserHooks& hooks) { mBrowserHooks = &hooks; }

    // The file name under which an imported bank image waits.
    std::string bankImageFileName = "__Bank_Image";
    // Not a root of saves: a relative folder would follow the host's working
    // directory. Saves go to the user's presets folder.
    std::string defaultFolder = "./";
    PresetData currentPreset;
    bool currentPresetModified = false;
    std::string currentPresetPath;
    int32_t loadedChildIndex = 0;
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    Holds holds;
    // What the last "modified" message carried.
    PresetDataId notifiedId;
    int32_t notifiedChild = 0;
    int32_t notifiedSubChild = -1;
    bool exchangeFlag = false;
    std::string resourcesFolder;
    // How long a save waits for another instance that deletes its bank
    // before it is refused.
    std::chrono::milliseconds bankTurnWait = BankLock::kHostThreadWait;
    // Why the last save of SavePresetFileAndUpdatePresetList wrote no file
    // ("the file ... could not be written: No space left on device");
    // empty after one that did, or when it did not say.
    std::string mLastSaveFailure;

private:
    // The id being edited and the list of its children: a player's current
    // child's, else the preset's own. Null (logged) for a child whose part
    // list is missing.
    PresetDataId* EditedId();
    std::vector<PresetDataId>* EditedChildren();
    void SendModified(const PresetDataId& id, int32_t child, int32_t subChild);
    void Post(int32_t code, const PresetDataId& id, int32_t child, int32_t subChild);

    // Made on the first post, when a message loop exists to post to.
    std::once_flag mMessageListenerOnce;
    std::unique_ptr<IPresetManagerMessageListener> mMessageListener;
    class ImportTargets;
    // What the imports ask of the manager; outlives them.
    std::unique_ptr<ImportTargets> mImportTargets;
    ImportedPresets mImports;
    std::vector<std::weak_ptr<BankArchiveTask>> mBankTasks;
    std::unique_ptr<PresetLoader> mPresetLoader;
    IPresetBrowserHooks mNoBrowser;
    IPresetBrowserHooks* mBrowserHooks = &mNoBrowser;
};

// Whether the installed instruments can play a preset: none of its
// instruments (its children's for kind 60) was saved by a newer version than
// the manager's parameter wrapper reports installed. Kind 0 never is.
bool IsPresetVersionSupported(const IPresetManager& manager, const PresetData& preset, int32_t kind);
// Why the installed instruments cannot play it, naming both versions ("was
// saved by version 1.8.0 of its instrument; the installed version is
// 1.7.4"); empty when they can.
std::string NewerVersionError(const IPresetManager& manager, const PresetData& preset, int32_t kind);

// Whether the file of the id exists in the manager's user folder, of any kind.
bool PresetFileExists(IPresetManager& manager, const PresetDataId& id);
bool PresetFileExists(const std::string& presetsFolder, const PresetDataId& id);

// What a save makes of a preset before its file is written: a sound
// designer's saves are factory presets, a player's part becomes a single
// preset of this product, the variation and the keyboard parts' instruments are
// filled in and, with versionOf, the installed instruments' versions.
void PrepareSavedCopy(PresetData& copy, uint32_t slot, bool soundDesignMode,
                      const std::function<std::string(int32_t)>& versionOf);
// Why the folder a preset of that id is saved into cannot take it (it cannot
// be made or written), in the user's words; empty when it can.
std::string SaveFolderError(const std::string& presetsFolder, const PresetDataId& id, bool soundDesignMode);
// The prepared preset's file in its bank's folder of the presets folder;
// the path written, or none (logged; its reason in why when given).
std::optional<std::string> WritePresetIntoBank(const PresetData& copy, const std::string& presetsFolder,
                                               std::string* why = nullptr);

// What the save popup shows when it refuses the user's entries.
struct ReservedNameCheck
{
    bool accepted = false;
    std::string title;
    std::string message;
};
// Checks the name, author, bank and type that the user filled in for a save.
ReservedNameCheck CheckReservedBankName(IPresetManager& manager, const PresetDataId& id);

// The id of the current sound saved by a user as name in bank: a user preset
// of this product, of the current preset's type; its author the current
// preset's, but never the maker's of a factory preset outside sound-design
// mode ("User" then, as for a preset without one).
PresetDataId MakeUserPresetId(const PresetDataId& current, const std::string& bank, const std::string& name,
                              bool soundDesignMode);

} // namespace Brenvik::JuceBrenvikLib
