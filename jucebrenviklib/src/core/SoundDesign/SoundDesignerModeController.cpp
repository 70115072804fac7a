/*
 * Works on presets in bulk for a sound designer: validates a pack, repairs findings, renames
 * presets and filters them by parameter value. RunTask runs a given job inline or on the single
 * worker thread; after a worker job, CompleteFinishedTask must be called to join the thread, tell
 * the observers and return to Idle. Batch work gathers ids through GetPresetsToProcess, and
 * changed presets are written through ReplacePresetFile, which saves before it deletes the old
 * file. A repair takes two calls: FixPreset edits the entry in memory, then SaveFixedPreset writes
 * it. Status text, result lists and task state each have their own mutex.
 */
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>

#include "basictools/CSingleton.h"
#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/Resources.h"
#include "basictools/files/SystemFolders.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/PresetChecks/InstrumentGuidelineRules.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetMetadataCheck.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetNameChecks.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetPartChecks.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/Utils/SpellChecker.h"
#include "jucebrenviklib/src/model/basics/PresetBrowserPreferenceKeys.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
namespace
{

namespace fs = std::filesystem;

constexpr int32_t kMultiInstrument = 60;
// Stands in for kMultiInstrument in the browser queries: a controller for product 60 asks for
// instrument 105, while other products ask for their own number.
constexpr int32_t kAnyInstrument = 105;
// ValidatePack compares with "greater than", so a file of archive version 7 passes and one of
// version 8 gets an error entry.
constexpr int32_t kHighestCurrentArchiveVersion = 7;

// The comment spelling rule's view of the checker.
class SpellCheckerAdapter final : public IPresetSpellChecker
{
public:
    explicit SpellCheckerAdapter(const SpellChecker& checker) : mChecker(checker) {}
    bool IsCorrect(const std::string& word) const override { return mChecker.IsCorrect(word); }
    std::vector<std::string> Suggestions(const std::string& word) const override
    {
        return mChecker.Suggest(word);
    }

private:
    // Held by reference, so the adapter must not outlive the checker it wraps. ValidatePack
    // creates one per run and drops it on return.
    const SpellChecker& mChecker;
};

bool StartsWithDigit(const std::string& text)
{
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// The comparison is exact, case included, so a listed word written with a capital is not
// recognised as a small word.
bool IsSmallWord(const std::string& word)
{
    return std::find(PresetNameSmallWords.begin(), PresetNameSmallWords.end(), word) !=
           PresetNameSmallWords.end();
}

// Changes a to z only and ignores the locale. Bytes of multi-byte UTF-8 characters pass through
// unchanged, so text cannot be damaged by raising its first byte.
char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Keeps empty words, so blanks can be counted by the caller: "a  b" with two blanks gives "a", ""
// and "b", and an empty text gives one empty word.
std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text)
    {
        if (c == ' ')
        {
            words.push_back(word);
            word.clear();
        }
        else
        {
            word += c;
        }
    }
    words.push_back(word);
    return words;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text
// cannot loop. The searched text must not be empty, because an empty string is found at every
// position.
std::string ReplaceEvery(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // A non-blank character is known to exist here, so this search cannot fail and the length
    // below is at least 1.
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The preset file's new path after a rename: the last component names the
// preset, the one before it the bank.
std::string WithPresetName(const std::string& path, const std::string& name)
{
    // "Root/Bank/Old" with the name "New" gives "Root/Bank/New". The generic form keeps forward
    // slashes on Windows too.
    return (fs::path(path).parent_path() / name).generic_string();
}

std::string WithBankName(const std::string& path, const std::string& bank, const std::string& name)
{
    // Goes up two levels, past preset and bank: "Root/Bank/Old" with bank "Keys" and name "New"
    // gives "Root/Keys/New".
    return (fs::path(path).parent_path().parent_path() / bank / name).generic_string();
}

// Rethrows the stored exception to find its type, so the pointer must not be null. RunGuarded
// calls it from inside a catch block, where a current exception exists.
std::string ExceptionText(const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& exception)
    {
        return exception.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

} // namespace

// Raises the first letter of each word except small words and words that start with a digit. The
// result tells whether the text now obeys the rule, not whether it changed: "warm pad" becomes
// "Warm Pad" and gives true, while "(warm) Pad" stays as it is and gives false, because "(" has no
// capital form.
bool ApplyTitleCase(std::string& text)
{
    std::vector<std::string> words = SplitAtBlanks(text);
    bool changed = false;
    for (std::string& word : words)
    {
        if (word.empty() || IsSmallWord(word) || StartsWithDigit(word))
            continue;
        const char upper = ToUpperAscii(word[0]);
        if (upper != word[0])
        {
            word[0] = upper;
            changed = true;
        }
    }
    // The text is rebuilt only after a change, and then empty words are dropped: "warm  pad" with
    // two blanks becomes "Warm Pad" with one, whereas "Warm  Pad" keeps both.
    if (changed)
    {
        std::string joined;
        for (const std::string& word : words)
        {
            if (word.empty())
                continue;
            if (!joined.empty())
                joined += ' ';
            joined += word;
        }
        text = joined;
    }
    for (const std::string& word : words)
    {
        if (word.empty() || IsSmallWord(word) || StartsWithDigit(word))
            continue;
        if (word[0] < 'A' || word[0] > 'Z')
            return false;
    }
    return true;
}

// The order is the priority: the constructor stops at the first folder with a usable dictionary,
// so the resources folder wins over the system one.
std::vector<std::string> SoundDesignerModeController::DefaultDictionaryFolders()
{
    std::vector<std::string> folders;
    const std::string resources = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    if (!resources.empty())
        folders.push_back((fs::path(resources) / "dictionary").string() + "/");
    folders.emplace_back(kSystemDictionaryFolder);
    return folders;
}

// Tries the folders in order until one yields a checker. Without a dictionary spellChecker stays
// null and the controller still works; ValidatePack then skips the comment spelling rule.
SoundDesignerModeController::SoundDesignerModeController(IPresetManager& manager, int32_t product,
                                                         std::vector<std::string> dictionaryFolders)
    : presetManager(manager), productId(product)
{
    errors.rootName = presetManager.GetPresetsRootFolder();
    warnings.rootName = errors.rootName;
    resourcesFolder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    for (const std::string& folder : dictionaryFolders)
    {
        const fs::path base(folder);
        spellChecker = SpellChecker::Create((base / "en_US.aff").string(), (base / "en_US.dic").string());
        if (spellChecker != nullptr)
            break;
    }
    // The maker's own words, wherever the English dictionary came from.
    for (const std::string& folder : dictionaryFolders)
    {
        // Words can only be added to an existing checker, hence the null test first. The search
        // starts again at the first folder, so these words may come from a different folder than
        // the English dictionary.
        if (spellChecker != nullptr &&
            spellChecker->AddDictionary((fs::path(folder) / "en_US_brenvik.dic").string()))
            break;
    }
    if (spellChecker == nullptr)
        BRENVIK_LOG("sounddesign", kLogWarning, "no English dictionary found: the spelling checks are off");
}

// Ends a running job in a fixed order: ask it to cancel, release it if it waits for the message
// thread, then join. The join must come last and cannot be left out, since the worker uses this
// object's members and destroying a joinable std::thread terminates the process.
SoundDesignerModeController::~SoundDesignerModeController()
{
    {
        // The same mutex guards the worker's change to Finished, so this check and store cannot
        // overwrite that state.
        std::lock_guard<std::mutex> lock(taskMutex);
        if (taskState.load() == TaskState::Running)
            taskState.store(TaskState::CancelRequested);
    }
    {
        // A worker waiting for the message thread, which now waits for it.
        std::lock_guard<std::mutex> lock(waitingLockMutex);
        if (waitingLock != nullptr)
            static_cast<juce::MessageManager::Lock*>(waitingLock)->abort();
    }
    if (worker.joinable())
        worker.join();
}

// Walks the live list, so an observer must not add or remove observers from inside Notify: that
// would invalidate the iterator.
void SoundDesignerModeController::NotifyObservers()
{
    for (ObserverSoundDesigner* observer : observers)
        observer->Notify();
}

// Observers are kept as plain pointers, so one must be removed before it is destroyed. Removing an
// observer that is not in the list does nothing.
void SoundDesignerModeController::RemoveObserver(ObserverSoundDesigner* observer)
{
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void SoundDesignerModeController::TellTaskEnded()
{
    for (ObserverSoundDesigner* observer : observers)
        observer->OnTaskEnded(currentTab);
}

void SoundDesignerModeController::UpdateInfoBar()
{
    if (infoBar != nullptr)
        infoBar->ShowTaskStarted();
}

// Text and kind change under one lock, so GetStatus, which returns a copy, cannot pair a new text
// with the kind of an older message.
void SoundDesignerModeController::SetStatus(const std::string& text, MessageKind kind)
{
    std::lock_guard<std::mutex> lock(statusMutex);
    status.text = text;
    status.kind = kind;
}

SoundDesignerModeController::Status SoundDesignerModeController::GetStatus() const
{
    std::lock_guard<std::mutex> lock(statusMutex);
    return status;
}

void SoundDesignerModeController::AddProgress(double step)
{
    double current = progress.load();
    // A failed exchange reloads current with the value another thread stored, so the next try adds
    // the step to that value and no step is lost.
    while (!progress.compare_exchange_weak(current, current + step))
    {
    }
}

// Only a running task can be cancelled, and the job has to notice it by asking IsCancelRequested.
// The lock keeps check and store together: if CancelRequested replaced Finished,
// CompleteFinishedTask would never see the end and RunTask would refuse every later worker job.
void SoundDesignerModeController::RequestCancel()
{
    std::lock_guard<std::mutex> lock(taskMutex);
    if (taskState.load() == TaskState::Running)
        taskState.store(TaskState::CancelRequested);
}

// An inline job has finished, and its observers have been told, when this returns. A worker job is
// only started here; its end stays pending as Finished until CompleteFinishedTask handles it.
void SoundDesignerModeController::RunTask(std::function<void()> job, bool onWorker)
{
    if (!onWorker)
    {
        progress.store(0.0);
        taskState.store(TaskState::Running);
        UpdateInfoBar();
        RunGuarded(job);
        // The state turns Idle only after the observers have been told, so a worker job requested
        // from inside OnTaskEnded is turned away.
        TellTaskEnded();
        taskState.store(TaskState::Idle);
        return;
    }
    const TaskState state = taskState.load();
    if (state == TaskState::Running)
    {
        SetStatus(kTaskRunning, MessageKind::Info);
        UpdateInfoBar();
        return;
    }
    // CancelRequested means the old job is still winding down, and Finished means its end has not
    // been handled yet. In both cases the request is dropped without a message.
    if (state != TaskState::Idle)
        return;
    // Assigning to a std::thread that is still joinable terminates the process, so an earlier
    // thread is joined before a new one takes its place.
    if (worker.joinable())
        worker.join();
    progress.store(0.0);
    // Set before the thread starts. A quick job could otherwise store Finished first and have it
    // overwritten by Running.
    taskState.store(TaskState::Running);
    UpdateInfoBar();
    worker = std::thread(
        [this, work = std::move(job)]()
        {
            RunGuarded(work);
            {
                // Changing the state under the mutex that WaitForTask holds while it tests its
                // condition closes the gap between test and sleep, so the wake-up below cannot be
                // missed.
                std::lock_guard<std::mutex> lock(taskMutex);
                taskState.store(TaskState::Finished);
            }
            taskEnded.notify_all();
        });
}

// Turns an exception into a log line and an error status. Methods of this class can therefore
// throw, for instance when there is no preset browser, and the user sees the text as the status
// message.
void SoundDesignerModeController::RunGuarded(const std::function<void()>& job)
{
    // Nothing may leave a task: on the worker it would end the host.
    try
    {
        job();
    }
    catch (...)
    {
        const std::string text = ExceptionText(std::current_exception());
        BRENVIK_LOG("sounddesign", kLogError, "a sound-design task failed: ", text);
        SetStatus(text, MessageKind::Error);
    }
}

// Handles the end of a worker job on the caller's thread and returns true once per job. With no
// job, or one still running, it returns false at once, so it can be polled.
bool SoundDesignerModeController::CompleteFinishedTask()
{
    if (taskState.load() != TaskState::Finished)
        return false;
    if (worker.joinable())
        worker.join();
    // Observers are called after the join, so the worker no longer touches the results they read,
    // and before Idle, so no new worker job can start in between.
    TellTaskEnded();
    taskState.store(TaskState::Idle);
    return true;
}

// Returns false when the bound passes first. True may mean Finished as well as Idle, so
// CompleteFinishedTask is still needed afterwards to tell the observers.
bool SoundDesignerModeController::WaitForTask(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(taskMutex);
    return taskEnded.wait_for(lock, bound,
                              [this]()
                              {
                                  const TaskState state = taskState.load();
                                  return state == TaskState::Idle || state == TaskState::Finished;
                              });
}

// Two sources: the browser's result list, whole or only its selected rows, or the selected pack.
// An empty result is not an exception; for a missing pack the status carries the error. Without a
// preset browser it throws.
std::vector<PresetDataId> SoundDesignerModeController::GetPresetsToProcess()
{
    if (!presetManager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(kNoBrowserController);
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    std::vector<PresetDataId> presets;
    if (useResultList)
    {
        const std::vector<PresetListEntry>& rows = browser.GetRows();
        std::vector<std::string> paths;
        if (selectionOnly)
        {
            for (int32_t row : browser.ListState().GetSelectedRows())
            {
                // Selected row numbers are checked against the current list, so a number left from
                // a longer list is skipped instead of reading past the end.
                if (row >= 0 && static_cast<size_t>(row) < rows.size())
                    paths.push_back(rows[static_cast<size_t>(row)].filePath);
            }
        }
        else
        {
            for (const PresetListEntry& row : rows)
                paths.push_back(row.filePath);
        }
        for (const std::string& path : paths)
        {
            PresetDataId id;
            // Files whose id cannot be read are left out silently, so the result can be shorter
            // than the list of paths.
            if (PresetData::ReadPresetId(path, id, 0))
                presets.push_back(id);
        }
        return presets;
    }
    if (selectedPack.empty())
    {
        SetStatus("Please select a pack", MessageKind::Error);
        return presets;
    }
    const int32_t instrument = productId == kMultiInstrument ? kAnyInstrument : productId;
    return browser.GetPresetsByTypesAndPacks(PresetModeFilter::kBoth, selectedPack, 2, {}, instrument, {}, {},
                                             true);
}

// Refills the error and warning lists from scratch, running the rules on one preset after another.
// Unreadable files become findings themselves and do not stop the run. Cancelling keeps the
// findings made so far but gives no verdict.
void SoundDesignerModeController::ValidatePack()
{
    SetStatus("Validating Pack " + selectedPack, MessageKind::Info);
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        errors.entries.clear();
        warnings.entries.clear();
    }
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    if (presets.empty())
        return;
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    const std::unique_ptr<SpellCheckerAdapter> spelling =
        spellChecker != nullptr ? std::make_unique<SpellCheckerAdapter>(*spellChecker) : nullptr;
    // The presets share 0.75 of the progress and the end sets 1.0. With 3 presets each adds 0.25.
    // The early return above keeps this from dividing by zero.
    const double step = 0.75 / static_cast<double>(presets.size());
    // One flag for the whole pack: once a rule repaired a preset of it, the
    // rules that wait for an unmodified pack leave the later ones alone.
    bool modified = false;
    for (const PresetDataId& id : presets)
    {
        if (IsCancelRequested())
        {
            progress.store(1.0);
            SetStatus("Validation cancelled", MessageKind::Info);
            return;
        }
        // Taken anew for each preset, so another thread can read the lists between two presets but
        // never sees one half checked.
        std::lock_guard<std::mutex> lock(resultsMutex);
        const std::string path = browser.FindPresetFilePath(id);
        PresetData preset;
        preset.id = id;
        // Built from the id before the file is read, so that a preset that cannot be read still
        // has a key to be listed under.
        const std::string displayPath = GetPresetCheckKey(preset);
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadApplyCompatibility))
        {
            FindOrInsertPresetCheckEntry(errors, PresetCheckCode::kPresetData, displayPath, preset);
            SetStatus("Can't read " + displayPath, MessageKind::Error);
            continue;
        }
        if (ReadPresetArchiveVersion(errors, path) > kHighestCurrentArchiveVersion)
            FindOrInsertPresetCheckEntry(
                errors, PresetCheckCode::kArchiveClassVersion,
                GetPresetFilePath(preset.id, {}, preset.id.isFactory) +
                    ". This file will not be readbale into released Tarn6 Quenz3 version. You should convert "
                    "the "
                    "bank by calling Export To Tarn6 Format from the menu and then revalidate your pack",
                preset);
        const int32_t instrument = preset.id.instrumentId;
        CheckPresetMetadata(errors, warnings, preset, TaxonomyForInstrument(instrument),
                            CharacteristicsForInstrument(instrument), {selectedPack}, modified, true,
                            validationNames != nullptr ? *validationNames : GetPresetValidationNames());
        CheckPresetNameRules(preset, errors, fs::path(path).filename().string(), true);
        if (spelling != nullptr)
            CheckCommentSpelling(warnings, preset, *spelling);
        RunInstrumentGuidelineRules(errors, warnings, preset, modified);
        ExtraPresetChecks(errors, warnings, preset);
        AddProgress(step);
    }
    progress.store(1.0);
    bool clean = false;
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        clean = errors.entries.empty() && warnings.entries.empty();
    }
    if (clean)
        SetStatus(selectedPack + " is valid !", MessageKind::Success);
    else
        SetStatus(selectedPack + " is not valid", MessageKind::Info);
}

// Repairs the entry's preset in memory, and its path where name, pack or factory flag changes.
// Nothing is written to disk. The result tells whether the repair succeeded; on false the entry
// may already be partly changed, for example with a raised letter.
bool SoundDesignerModeController::FixPreset(PresetCheckEntry& entry)
{
    PresetData& preset = entry.preset;
    PresetDataId& id = preset.id;
    if (id.name.empty() || id.pack.empty())
        return false;
    const std::string oldName = id.name;
    switch (ToCode(entry.code))
    {
    case 0:
    {
        std::string& comment = id.comment;
        if (comment.empty())
            return false;
        comment[0] = ToUpperAscii(comment[0]);
        // For instrument 26 a comment starting with ".IN" is accepted as it stands, although it
        // begins with neither a capital nor a digit.
        if (id.instrumentId == 26 && comment.compare(0, 3, ".IN") == 0)
            return true;
        return (comment[0] >= 'A' && comment[0] <= 'Z') || StartsWithDigit(comment);
    }
    case 1:
    {
        const size_t last = id.comment.find_last_not_of(" \t\r\n");
        // Trailing blanks go first, so that the full stop follows the last word: "Soft pad  "
        // becomes "Soft pad."
        id.comment = last == std::string::npos ? std::string() : id.comment.substr(0, last + 1);
        id.comment += ".";
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        const char* from = entry.code == PresetCheckCode::kNameBlankAfterParenthesis    ? "( "
                           : entry.code == PresetCheckCode::kNameBlankBeforeParenthesis ? " )"
                                                                                        : "_";
        const char* to = entry.code == PresetCheckCode::kNameBlankAfterParenthesis    ? "("
                         : entry.code == PresetCheckCode::kNameBlankBeforeParenthesis ? ")"
                                                                                      : " ";
        id.name = ReplaceEvery(id.name, from, to);
        entry.path = WithPresetName(entry.path, id.name);
        // Only the underscore repair is checked again; the two parenthesis repairs always report
        // success.
        return id.name.find('_') == std::string::npos || entry.code != PresetCheckCode::kNameUnderscore;
    }
    case 5:
    {
        const bool titled = ApplyTitleCase(id.name);
        entry.path = WithPresetName(entry.path, id.name);
        return titled;
    }
    case 6:
    {
        // Trimming follows the replacement because an underscore at either end turns into a blank:
        // "_Dark_Pads_" becomes " Dark Pads " and then "Dark Pads". A pack made only of
        // underscores ends up empty and counts as not repaired.
        id.pack = Trim(ReplaceEvery(id.pack, "_", " "));
        entry.path = WithBankName(entry.path, id.pack, id.name);
        return !id.pack.empty() && id.pack.find('_') == std::string::npos;
    }
    case 7:
    {
        for (int32_t part = 0; part < 3; ++part)
        {
            if (!CheckPresetVariation(preset, part))
                return PresetData::ComputeVariationIndex(preset, static_cast<uint32_t>(part));
        }
        return true;
    }
    case 8:
    {
        id.isFactory = true;
        // Pack and name are part of the search, so a folder called User higher up in the path is
        // not mistaken for the one to replace: "Root/User/Keys/Soft" becomes
        // "Root/Factory/Keys/Soft".
        const std::string user = "User/" + id.pack + "/" + id.name;
        const size_t at = entry.path.find(user);
        if (at != std::string::npos)
            entry.path = entry.path.substr(0, at) + "Factory/" + id.pack + "/" + id.name;
        return true;
    }
    case 9:
        id.isFavorite = false;
        return true;
    case 10:
        return id.FilterCharacteristics();
    case 11:
        id.FixTypeFromSubtype();
        return true;
    case 12:
    {
        // Loads the preset into the instrument and takes the values and texts back from there. As
        // a side effect, the instrument has been given this preset afterwards.
        if (!presetManager.ApplyPresetData(preset))
            return false;
        const PresetData current = presetManager.GetInstrumentPresetData();
        preset.paramValues = current.paramValues;
        preset.paramTexts = current.paramTexts;
        return true;
    }
    case 13:
        PresetData::RemoveMacrosParameters(preset, 0, false, 0, true);
        return true;
    case 14:
    {
        if (id.instrumentId != kMultiInstrument)
            return true;
        for (const char* name : {"Part1_OnOff", "Part2_OnOff"})
        {
            // Only switches that are stored are changed, and only from 0.5 down: 0.0 becomes 1.0,
            // 0.8 stays, and a missing one is not added.
            const auto found = preset.paramValues.find(name);
            if (found != preset.paramValues.end() && found->second <= 0.5f)
                found->second = 1.0f;
        }
        return true;
    }
    case 15:
        preset.RemoveReservedStateParameters();
        return true;
    case 16:
    {
        const std::vector<std::string> names = {"HardwareMappingChanged", "_Slot1_HardwareMappingChanged",
                                                "_Slot2_HardwareMappingChanged"};
        PresetData::RemoveParameters(preset, names, names);
        return true;
    }
    case 18:
    {
        const bool titled = ApplyTitleCase(id.pack);
        entry.path = WithBankName(entry.path, id.pack, id.name);
        return titled;
    }
    default:
        return true;
    }
}

// Writes a repaired entry and, only if that worked, updates both result lists. The browser list is
// refreshed either way. The report flag adds the status message and tells the observers.
bool SoundDesignerModeController::SaveFixedPreset(PresetCheckEntry& entry, bool report)
{
    if (!presetManager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(kNoBrowserController);
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    // Copied now because the entry may be erased from its list below, yet the message still needs
    // the name. After that update the entry must not be used.
    const std::string name = entry.preset.id.name;
    // The repaired preset is written (atomically) first: a failed save
    // leaves the preset as it was found.
    const std::optional<std::string> saved = ReplacePresetFile(entry.listedPath, entry.preset);
    if (saved)
    {
        entry.path = *saved;
        // The entry may live in a container: the update erases it there.
        const PresetCheckEntry fixed = entry;
        std::lock_guard<std::mutex> lock(resultsMutex);
        UpdatePresetCheckEntriesAfterFix(errors, fixed);
        UpdatePresetCheckEntriesAfterFix(warnings, fixed);
    }
    browser.UpdateSmartFilledControllers(false);
    browser.FilterPresetList({.refilter = true, .revealCurrent = true});
    if (report)
    {
        if (saved)
            SetStatus("Fixed " + name, MessageKind::Success);
        else
            SetStatus("Error when trying to fix " + name, MessageKind::Error);
        UpdateInfoBar();
        TellTaskEnded();
    }
    return saved.has_value();
}

std::vector<PresetDataId> SoundDesignerModeController::GetAllPresets()
{
    SetStatus("Getting all presets... ", MessageKind::Info);
    if (!presetManager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(kNoBrowserController);
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    std::vector<std::string> packs =
        browser.GetPackNames(2, PresetModeFilter::kBoth, PresetBrowserController::kProductInstrumentKey);
    // Sorting the packs makes the result come out grouped by pack, in name order.
    std::sort(packs.begin(), packs.end());
    const int32_t instrument = productId == kMultiInstrument ? kAnyInstrument : productId;
    std::vector<PresetDataId> presets;
    for (const std::string& pack : packs)
    {
        for (PresetDataId& id : browser.GetPresetsByTypesAndPacks(PresetModeFilter::kBoth, pack, 2, {},
                                                                  instrument, {}, {}, true))
            presets.push_back(std::move(id));
    }
    return presets;
}

void SoundDesignerModeController::LoadExportFolder()
{
    std::string folder;
    // Without a stored preference the desktop folder is used.
    if (!presetManager.GetSlotPreferenceText(
            std::string(PresetBrowserPreferenceKeys::kSoundDesignExportFolderPath), folder, 0))
        GetSystemFolder(kSystemFolderDesktop, folder);
    exportFolder = folder;
}

void SoundDesignerModeController::SetExportFolder(const std::string& folder)
{
    presetManager.SetSlotPreferenceText(
        std::string(PresetBrowserPreferenceKeys::kSoundDesignExportFolderPath), folder, false, 0);
    // Reads the preference back instead of keeping the argument, so the status shows the folder
    // that later exports will use.
    LoadExportFolder();
    SetStatus("New path : " + exportFolder, MessageKind::Success);
    UpdateInfoBar();
}

// Compares exactly, without tolerance. An operator outside 0 to 5 matches nothing.
bool SoundDesignerModeController::CompareParameter(float stored, int32_t op, float value)
{
    switch (op)
    {
    case 0:
        // Written with negations so that it is the exact opposite of operator 5, even for a NaN:
        // neither comparison holds for it, so 0 gives true and 5 gives false.
        return !(stored < value) && !(stored > value);
    case 1:
        return stored <= value;
    case 2:
        return stored >= value;
    case 3:
        return stored < value;
    case 4:
        return stored > value;
    case 5:
        return stored < value || stored > value;
    default:
        return false;
    }
}

// Reads each preset's file, keeps those whose stored value passes CompareParameter, writes them to
// a CSV file and shows them as the result list. Unreadable presets and those without the parameter
// are skipped.
void SoundDesignerModeController::FilterPresetsByParameter(const std::string& parameter, int32_t op,
                                                           float value)
{
    SetStatus("Filtering all the presets for the parameter " + parameter, MessageKind::Info);
    if (!presetManager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(kNoBrowserController);
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    // The stored key differs in this mode: "Volume" is looked up as "_Slot-1_Volume". The CSV file
    // is still named after the plain parameter.
    const std::string searched = sameInstrumentIsMulti ? "_Slot-1_" + parameter : parameter;
    std::vector<PresetListEntry> matches;
    std::vector<float> values;
    for (const PresetDataId& id : GetPresetsToProcess())
    {
        if (IsCancelRequested())
            break;
        const std::string path = browser.FindPresetFilePath(id);
        PresetData preset;
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadApplyCompatibility))
            continue;
        const auto found = preset.paramValues.find(searched);
        if (found == preset.paramValues.end() || !CompareParameter(found->second, op, value))
            continue;
        PresetListEntry row;
        row.id = preset.id;
        PresetBrowserModel* model = browser.GetModel();
        row.key = model != nullptr ? model->GetPresetKeyIdFromPath(path) : 0;
        row.filePath = path;
        row.featured = true;
        matches.push_back(row);
        values.push_back(found->second);
    }
    if (matches.empty())
    {
        SetStatus("No preset match", MessageKind::Info);
        return;
    }
    LoadExportFolder();
    // The parameter names the file: it may not lead out of the folder.
    std::string fileName = parameter;
    // "Filter/Cutoff" is written to "Filter_Cutoff.csv".
    std::replace(fileName.begin(), fileName.end(), '/', '_');
    std::replace(fileName.begin(), fileName.end(), '\\', '_');
    if (fileName.empty() || fileName == "." || fileName == "..")
        fileName = "parameter";
    std::ostringstream csv;
    csv << "Preset,Value\n";
    for (size_t k = 0; k < matches.size(); ++k)
        csv << matches[k].filePath << "," << values[k] << "\n";
    const std::string csvPath = (fs::path(exportFolder) / (fileName + ".csv")).string();
    // A failed write is only logged, and the matches still reach the result list.
    if (!WriteFileAtomically(csvPath, csv.str()))
        BRENVIK_LOG("sounddesign", kLogError, "the filter file cannot be written: ", csvPath);
    // The count must be read before the next line, which moves the list away.
    SetStatus(std::to_string(matches.size()) + " presets match. See the result list", MessageKind::Success);
    PostResultList(std::move(matches));
}

void SoundDesignerModeController::PostResultList(std::vector<PresetListEntry> rows)
{
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    // The browser belongs to the message thread: the list changes there,
    // whole.
    const std::weak_ptr<int> living = alive;
    juce::MessageManager::callAsync(
        [living, &browser, list = std::move(rows)]() mutable
        {
            if (living.expired())
                return;
            if (PresetBrowserModel* model = browser.GetModel())
            {
                model->rows = std::move(list);
                // The old index counted rows of the list just replaced, so it is reset to "none".
                model->currentPresetIndex = -1;
            }
            browser.FilterPresetList({.refilter = false, .revealCurrent = false});
        });
}

// "Left" is what remains of the total: 10 presets with 3 created and 2 replaced give "(Presets :3
// created, 2 replaced, 5 left)".
std::string FormatConversionCounts(int32_t created, int32_t replaced,
                                   const std::vector<PresetDataId>& presets)
{
    const int64_t left = static_cast<int64_t>(presets.size()) - created - replaced;
    return "(Presets :" + std::to_string(created) + " created, " + std::to_string(replaced) + " replaced, " +
           std::to_string(left) + " left)";
}

// Saves the record and then removes the old file if the new one landed elsewhere, as after a
// rename. Returns the new path, or nullopt when the message lock was not obtained or the save
// failed; the old file is left alone then.
std::optional<std::string> SoundDesignerModeController::ReplacePresetFile(const std::string& oldPath,
                                                                          const PresetData& record)
{
    if (!presetManager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(kNoBrowserController);
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    std::optional<std::string> saved;
    if (!RunWithMessageLock(
            [&]() { saved = presetManager.SavePresetFileAndUpdatePresetList(record, 0, true, true); }))
        return std::nullopt;
    if (!saved)
        return saved;
    std::error_code error;
    // Asks whether both paths lead to the same file instead of comparing text. Where the file
    // system ignores case, renaming "pad" to "Pad" gives two spellings of one file, and deleting
    // the old one would delete the preset just saved.
    const bool samePlace = fs::exists(oldPath, error) && fs::equivalent(oldPath, *saved, error);
    if (!oldPath.empty() && !samePlace && fs::is_regular_file(oldPath, error))
    {
        PresetBrowserModel* model = browser.GetModel();
        const int64_t key = model != nullptr ? model->GetPresetKeyIdFromPath(oldPath) : 0;
        browser.DeletePreset(key, oldPath);
        const fs::path folder = fs::path(oldPath).parent_path();
        // After a bank rename the last preset to move leaves the old folder empty, and it is
        // removed. A folder that still holds anything stays.
        if (fs::is_directory(folder, error) && fs::is_empty(folder, error))
            fs::remove(folder, error);
    }
    return saved;
}

// Shared loop of the renaming commands. The change callback edits the record in memory and returns
// false to leave the file untouched. The startFirst flag decides whether the start text is shown
// before or after the presets are gathered. A cancelled run ends without the final text.
void SoundDesignerModeController::RunPresetBatch(const std::string& startText,
                                                 const std::function<bool(PresetData&)>& change,
                                                 const std::string& finalText, bool startFirst)
{
    if (startFirst)
        SetStatus(startText, MessageKind::Info);
    // The ids are gathered once, before any file changes, so a preset renamed by this run does not
    // come up a second time.
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    if (!startFirst)
        SetStatus(startText, MessageKind::Info);
    if (!presets.empty())
    {
        // Each preset adds an equal share, read or not: 4 presets add 0.25 each.
        const double step = 1.0 / static_cast<double>(presets.size());
        for (const PresetDataId& id : presets)
        {
            if (IsCancelRequested())
                return;
            if (!presetManager.BrowserHooks().HasPresetBrowser())
                throw std::runtime_error(kNoBrowserController);
            const std::string path = presetManager.GetPresetBrowserController().FindPresetFilePath(id);
            PresetData record;
            if (path.empty() ||
                !PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility))
            {
                SetStatus("Error when loading preset", MessageKind::Error);
            }
            else if (change(record) && !ReplacePresetFile(path, record))
            {
                BRENVIK_LOG("sounddesign", kLogError, "the preset stays as it was: ", path);
            }
            AddProgress(step);
        }
    }
    SetStatus(finalText, MessageKind::Success);
}

void SoundDesignerModeController::AffixPresetNames(const std::string& affix, bool prefix, bool add)
{
    RunPresetBatch(
        "Setting Affix",
        [&affix, prefix, add](PresetData& record)
        {
            std::string& name = record.id.name;
            if (add)
            {
                // With the affix "XY " the name "Lead" becomes "XY Lead" as a prefix; with " XY"
                // it becomes "Lead XY" as a suffix.
                name = prefix ? affix + name : name + affix;
            }
            else if (!affix.empty())
            {
                const size_t at = name.find(affix);
                if (at != std::string::npos)
                    name.erase(at, affix.size());
            }
            return true;
        },
        "Affix Changed");
}

// Keeps the first capital of a word and lowers the capitals after it: "DARK_PAD" becomes
// "Dark_Pad". Only a blank or an underscore ends a word, so "A1B" becomes "A1b".
std::string SoundDesignerModeController::CapitalizeName(const std::string& name)
{
    std::string result;
    bool inWord = false;
    for (char c : name)
    {
        if (c == ' ' || c == '_')
        {
            inWord = false;
            result += c;
        }
        else if (c >= 'A' && c <= 'Z')
        {
            // In ASCII a small letter lies 32 above its capital, and the branch admits only A to
            // Z.
            result += inWord ? static_cast<char>(c + 32) : c;
            inWord = true;
        }
        else
        {
            // Small letters, digits and signs are copied and do not start a word, so the first
            // capital after them survives: "iPAD" becomes "iPad".
            result += c;
        }
    }
    return result;
}

void SoundDesignerModeController::CapitalizePresetNames()
{
    RunPresetBatch(
        "Setting AAA -> Aaa",
        [](PresetData& record)
        {
            record.id.name = CapitalizeName(record.id.name);
            return true;
        },
        "Conversion Done", true);
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
