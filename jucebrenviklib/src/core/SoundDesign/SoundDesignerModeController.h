#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jucebrenviklib/src/core/Samples/SampleHelper.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetCheckResults.h"
#include "jucebrenviklib/src/model/basics/PresetValidationNames.h"

namespace Brenvik::JuceBrenvikLib
{
class IPresetManager;
class SpellChecker;
struct PresetListEntry;
} // namespace Brenvik::JuceBrenvikLib

// The model behind the sound-design window: the pack or result list the
// tools work on, the findings of the guideline checks, the status shown by
// the information bar and one worker thread for long tasks.
namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

enum class TaskState : int32_t
{
    Idle = 0,
    CancelRequested = 1,
    Running = 2,
    Finished = 3,
};

// How the information bar colours a message.
enum class MessageKind : int32_t
{
    Error = 0,
    Success = 1,
    Info = 2,
    Working = 3,
    Help = 4,
};

// The pages that hear of pack changes and ended tasks (message thread).
class ObserverSoundDesigner
{
public:
    virtual ~ObserverSoundDesigner() = default;
    // The toolbar's pack selection changed.
    virtual void Notify() = 0;
    // A task or a fix ended while tab was the current page.
    virtual void OnTaskEnded(const int32_t& tab) = 0;
};

// What the controller asks of the information bar: show the cancel button
// and follow the task with its timer.
class ISoundDesignInfoBar
{
public:
    virtual ~ISoundDesignInfoBar() = default;
    virtual void ShowTaskStarted() = 0;
    // A result group's help text over the message, then the message back.
    virtual void ShowHelpText(const std::string& text) = 0;
    virtual void RestoreMessage() = 0;
};

class SoundDesignerModeController
{
public:
    // The toolbar's pack entry that works on the browser's result list.
    static constexpr const char* kFullResultList = "Full Result List";
    static constexpr const char* kNoBrowserController =
        "The preset Browser Controller hasn't been created yet";
    static constexpr const char* kTaskRunning = "A task is running. Wait or cancel it";
    // The folder Debian's English dictionaries are installed in.
    static constexpr const char* kSystemDictionaryFolder = "/usr/share/hunspell/";

    // The status message: text and kind change together.
    struct Status
    {
        std::string text;
        MessageKind kind = MessageKind::Error;
    };

    // dictionaryFolders: searched in order for "en_US.aff" and "en_US.dic";
    // the first folder holding both gives the spell checker, and the first
    // "en_US_brenvik.dic" found adds the maker's words to it.
    SoundDesignerModeController(IPresetManager& presetManager, int32_t productId,
                                std::vector<std::string> dictionaryFolders = DefaultDictionaryFolders());
    // Asks a running task to stop and waits for it.
    virtual ~SoundDesignerModeController();
    SoundDesignerModeController(const SoundDesignerModeController&) = delete;
    SoundDesignerModeController& operator=(const SoundDesignerModeController&) = delete;

    // The resources' "dictionary/" folder, then the system's dictionaries.
    static std::vector<std::string> DefaultDictionaryFolders();

    // A hook run on every preset that pack validation checks.
    virtual void ExtraPresetChecks(PresetCheckResultContainer& /*errors*/,
                                   PresetCheckResultContainer& /*warnings*/, const PresetData& /*preset*/)
    {
    }

    // ---- Observers and the information bar (message thread) ----
    void AddObserver(ObserverSoundDesigner* observer) { observers.push_back(observer); }
    void RemoveObserver(ObserverSoundDesigner* observer);
    void NotifyObservers();
    void TellTaskEnded();
    void SetInfoBar(ISoundDesignInfoBar* bar) { infoBar = bar; }
    ISoundDesignInfoBar* GetInfoBar() const { return infoBar; }
    // The task state as "Fix All" drives it on the message thread.
    void SetTaskState(TaskState state) { taskState.store(state); }
    void UpdateInfoBar();

    // ---- Status, progress and task state (any thread) ----
    void SetStatus(const std::string& text, MessageKind kind);
    Status GetStatus() const;
    double GetProgress() const { return progress.load(); }
    void SetProgress(double value) { progress.store(value); }
    void AddProgress(double step);
    TaskState GetTaskState() const { return taskState.load(); }
    // The cancel button: a running task stops at its next item.
    void RequestCancel();
    bool IsCancelRequested() const { return taskState.load() == TaskState::CancelRequested; }

    // Runs job on the worker thread (onWorker) when no task runs, else on
    // the calling thread, telling the observers at once. An exception that
    // leaves a job ends it with an error message.
    void RunTask(std::function<void()> job, bool onWorker);
    // The information bar's timer: a finished task is told to the observers
    // and the controller becomes idle. True when one was.
    bool CompleteFinishedTask();
    // Waits until no task runs (Idle or Finished); false when bound passed.
    bool WaitForTask(std::chrono::milliseconds bound);

    // The presets a task works on (see the toolbar's pack selector).
    std::vector<PresetDataId> GetPresetsToProcess();

    // ---- Pack validation and fixing ----
    // Fills errors and warnings from the presets to process (worker).
    void ValidatePack();
    // Repairs the entry's finding in its copy of the preset; false when it
    // cannot. Touches no file.
    bool FixPreset(PresetCheckEntry& entry);
    // Writes the entry's preset in place of the file it was found in; the
    // old file goes only once the new one is written. With report the
    // status tells and the observers hear of it.
    bool SaveFixedPreset(PresetCheckEntry& entry, bool report);

    // ---- Preset listing and the export folder ----
    // Every preset of the product, pack by pack (packs in byte order).
    std::vector<PresetDataId> GetAllPresets();
    // The stored export folder, else the user's desktop.
    void LoadExportFolder();
    void SetExportFolder(const std::string& folder);
    // The presets to process whose stored value of parameter compares with
    // value as op says (0 ==, 1 <=, 2 >=, 3 <, 4 >, 5 !=) become the
    // browser's result list and "<parameter>.csv" in the export folder. The
    // list is replaced on the message thread (worker).
    void FilterPresetsByParameter(const std::string& parameter, int32_t op, float value);
    static bool CompareParameter(float stored, int32_t op, float value);

    // ---- Batch preset operations ----
    // Writes record where its pack and name say, then, when that is another
    // file, removes oldPath and its database row: a preset is either as it
    // was or fully changed. The path written, none when the save failed or
    // the controller closed first. Any thread; the save holds the message
    // thread's lock.
    std::optional<std::string> ReplacePresetFile(const std::string& oldPath, const PresetData& record);
    // The common loop of the batch tasks: every preset to process is read,
    // changed by change (false: left as it is) and replaced; a preset that
    // does not read sets "Error when loading preset". Stops at a cancel
    // request without a final message. Worker.
    // startFirst: the start text is set before the list is asked for.
    void RunPresetBatch(const std::string& startText, const std::function<bool(PresetData&)>& change,
                        const std::string& finalText, bool startFirst = false);
    // Adds the affix before (prefix) or after the names, or removes its
    // first occurrence (add false).
    void AffixPresetNames(const std::string& affix, bool prefix, bool add);
    // "FAT BASS" -> "Fat Bass": capitals after the first of a word go lower.
    void CapitalizePresetNames();
    static std::string CapitalizeName(const std::string& name);

    // ---- The Utilities page's tasks (inputs read at the click) ----
    // The parameter of every preset to process takes valueText: a number
    // from 0 to 1 as a value (added where missing with isNew), any other
    // text where the preset has a text parameter of that name. Worker.
    void SetParameterValue(const std::string& parameter, const std::string& valueText, bool isNew);
    // The filter's comparison code of a GET operator ("==" 0, "<=" 1, ">=" 2,
    // "<" 3, ">" 4, "!=" 5), -1 for any other text.
    static int32_t ComparisonCode(const std::string& op);
    // Every preset of the product by designer ("ALL": any) becomes the
    // browser's result list. Worker.
    void FilterBySoundDesigner(const std::string& designer);
    // Macros rebuilt by the running instrument from its mappings; index
    // from 0, single false: all four. Message thread.
    void ResetMacros(uint32_t index, bool single);
    // The default macro names, in place. Worker.
    void RenameMacros(uint32_t index, bool single);
    // "fILTER cutoff" -> "Filter cutoff", "fx" -> "FX", in place. Worker.
    void ReformatMacros();
    // Single presets become slot 1 of a multi preset. Worker.
    void ConvertPresetsToMulti();
    // The effect-bus values of the preset named baseName go to every multi
    // preset to process. Worker.
    void DuplicateFxFromBase(const std::string& baseName);
    // A copy of every preset to process in the bank of the product's
    // variation. Worker.
    void ConvertToVariation(const std::string& variation);
    // Every preset to process takes the instrument of that name. Worker.
    void ChangeInstrumentId(const std::string& instrumentName);

    // ---- Imports and exports (worker; files in the export folder) ----
    // "<pack>.csv": one line of metadata per preset to process.
    void ExportPresetsToCsv();
    // The bank file at importFilePath, which must hold one preset, becomes
    // the instrument's "Default" factory preset.
    void ImportAsDefaultBank();
    // The bank file at importFilePath becomes the factory bank importName:
    // each preset (each slot of a player preset) passes the sample helper.
    void ImportAsFactoryBank();
    // The recommendation files of a delivery folder; true when the presets
    // went through the pass.
    bool GeneratePresetFiles(const std::string& folder, bool fromAllPresets, bool checkOnly,
                             bool writeDataset, bool requirePass);
    // "<pack>_info.yml": the pack's metadata template.
    void ExportPackInfo();
    // A dated delivery folder of the pack's presets, samples, bank archive
    // and recommendation files, and its zip beside it.
    void ExportPackToInAppFormat();
    // The comments file at importFilePath ("<path>;<comment>" lines) into
    // the presets it names.
    void ImportComments();
    // "<pack>_COMMENTS.csv", "<pack>_ARTISTS.csv" and
    // "preset_spell_issues.txt" (the last validation's spelling findings).
    void ExportComments();
    void ExportArtists();
    void ExportSpellIssues();
    // The presets selected in the result list, side by side, into the CSV
    // at path; with difference only the rows whose values differ.
    void ExportSelectedPresetsToCsv(const std::string& path, bool difference);
    // Runs work holding the message thread's lock; false when the
    // controller closed (or the task was cancelled) before it was gained.
    bool RunWithMessageLock(const std::function<void()>& work);
    // The bank file of the import fields read and added to the database under
    // the message lock; false (the status said why) when it was not.
    bool ImportBankFile(std::vector<PresetData>& presets);

    IPresetManager& GetPresetManager() const { return presetManager; }
    int32_t GetProductId() const { return productId; }
    // Used by one task at a time: the checker is not shared between threads.
    const SpellChecker* GetSpellChecker() const { return spellChecker.get(); }
    // Serialises access to errors and warnings between the worker and the
    // pages.
    std::mutex& GetResultsMutex() { return resultsMutex; }

    // Written by the Utilities page.
    bool allSameInstrument = false;
    bool sameInstrumentIsMulti = false;
    // Written by the toolbar's pack selector.
    bool useResultList = false;
    bool selectionOnly = false;
    PresetCheckResultContainer errors;
    PresetCheckResultContainer warnings;
    std::string importFilePath;
    std::string importName;
    // The pack chosen in the toolbar, or kFullResultList.
    std::string selectedPack;
    std::string resourcesFolder;
    std::string exportFolder;
    // Where the sample helper of the factory-bank import works.
    SampleHelperFolders sampleFolders = SampleHelperFolders::FromBinary();
    // 0 Validation, 1 Utilities, 2 Export.
    int32_t currentTab = 0;
    // The designers, artists and packs validation accepts; null: the ones
    // shipped in the resources.
    const PresetValidationNames* validationNames = nullptr;

private:
    void RunGuarded(const std::function<void()>& job);
    // The browser's result list becomes rows, on the message thread.
    void PostResultList(std::vector<PresetListEntry> rows);
    // The batch loop of the macro tasks: each preset rewritten in place;
    // a read or write failure ends it. Worker.
    void RewriteEveryPreset(const std::string& startText, const std::function<void(PresetData&)>& change,
                            const std::string& finalText);

    IPresetManager& presetManager;
    int32_t productId;
    std::vector<ObserverSoundDesigner*> observers;
    ISoundDesignInfoBar* infoBar = nullptr;

    mutable std::mutex statusMutex;
    Status status;
    std::atomic<double> progress{0.0};
    std::atomic<TaskState> taskState{TaskState::Idle};
    std::mutex taskMutex;
    std::condition_variable taskEnded;
    std::thread worker;
    std::mutex resultsMutex;
    std::unique_ptr<SpellChecker> spellChecker;
    // Posted work asks whether the controller still exists.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    // The lock a worker waits for, aborted when the controller closes.
    std::mutex waitingLockMutex;
    void* waitingLock = nullptr;
};

// "(Presets :<created> created, <replaced> replaced, <left> left)".
std::string FormatConversionCounts(int32_t created, int32_t replaced,
                                   const std::vector<PresetDataId>& presets);

// Title case of preset and bank names: every word but the small words and
// those that start with a digit gets a capital; false when a word still
// does not start with a letter A to Z or a digit.
bool ApplyTitleCase(std::string& text);

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
