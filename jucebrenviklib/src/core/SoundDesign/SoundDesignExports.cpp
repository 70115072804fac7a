/*
 * Carries out the exports and imports of the sound designer mode: preset lists, pack descriptions,
 * comments, artists and spelling findings as text files, whole packs as a zipped delivery folder,
 * and banks imported as factory content. The exports mostly follow one path: GetPresetsToProcess
 * supplies the ids, LoadExportFolder must run before exportFolder is read, the text is built in
 * memory, and WriteFileAtomically stores it. Progress and status are updated along the way, and
 * long loops ask IsCancelRequested. The errors and warnings containers are shared under
 * resultsMutex, and work for the message thread goes through RunWithMessageLock.
 */
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/Samples/SampleHelper.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignExports.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
// Named, so that its helpers meet no others when units are built together.
namespace ExportsDetail
{

namespace fs = std::filesystem;

constexpr const char* kOpenFailed = "Error when trying to open file";
// Also a position in kInstrumentTable: Slug and VersionOf are called with it.
constexpr int32_t kPlayerInstrument = 60;

// The exported lines separate fields with semicolons, so one inside a comment would split it. The
// change is one-way: importing the text again gives the full stop, not the semicolon.
std::string ReplaceSemicolons(std::string text)
{
    std::replace(text.begin(), text.end(), ';', '.');
    return text;
}

// tolower is undefined for negative values, so the lambda takes its argument as unsigned char.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Slug(int32_t id)
{
    if (id < 0 || id >= kInstrumentCount)
        return {};
    return std::string(kInstrumentTable[static_cast<size_t>(id)].slug);
}

int32_t VersionOf(int32_t id)
{
    if (id < 0 || id >= kInstrumentCount)
        return 0;
    return kInstrumentTable[static_cast<size_t>(id)].version;
}

// Local time down to the minute, with 14:07 written as "14h07", so no colon enters a folder name.
// Two calls within the same minute give the same stamp. localtime_r fills the struct passed to it
// instead of a shared one.
std::string InAppStamp(std::time_t when)
{
    char stamp[32] = {};
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d_%Hh%M", &local);
    return stamp;
}

// Every regular file below folder, named relative to it.
std::vector<fs::path> FilesBelow(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (it->is_regular_file(error))
            files.push_back(fs::relative(it->path(), folder, error));
    }
    // Directory order is unspecified; sorting gives the same files the same order in each archive.
    // A folder that cannot be opened gives an empty list.
    std::sort(files.begin(), files.end());
    return files;
}

// The folder's content, without the folder as a root entry, deflated at the
// highest level; written beside the target and renamed over it.
bool ZipFolder(const fs::path& folder, const fs::path& zipPath)
{
    juce::ZipFile::Builder builder;
    // Joined to the folder again for reading, but stored under the relative name with forward
    // slashes, which is what zip entries use.
    for (const fs::path& file : FilesBelow(folder))
        builder.addFile(juce::File((folder / file).string()), 9, file.generic_string());
    const juce::File target(zipPath.string());
    juce::TemporaryFile temporary(target);
    {
        // The inner block closes the stream before the temporary file replaces the target. The
        // flush comes before the status check because buffered bytes can still fail to reach the
        // disk. On an early return the target is untouched, and JUCE's TemporaryFile removes its
        // file.
        juce::FileOutputStream stream(temporary.getFile());
        if (!stream.openedOk() || !builder.writeToStream(stream, nullptr))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace ExportsDetail

namespace fs = std::filesystem;

// Makes one file name out of free text, so a pack or preset name cannot lead into another folder:
// "A/B" becomes "A_B". Names that are empty, or that stand for the current or parent folder, give
// the fallback instead. The name is not made unique.
std::string ExportFileName(const std::string& name, const std::string& fallback)
{
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '_');
    std::replace(file.begin(), file.end(), '\\', '_');
    file.erase(std::remove(file.begin(), file.end(), '\0'), file.end());
    if (file.empty() || file == "." || file == "..")
        return fallback;
    return file;
}

std::string PresetCsvHeader()
{
    std::string header = "Preset";
    // The last, empty column makes the header end with a separator.
    for (const char* column : {"Designer", "Bank", "Instrument", "Type", "Subtype", "Artist", "Comment", ""})
        header += std::string(kPresetCsvSeparator) + column;
    return header;
}

// The fields must keep the order of PresetCsvHeader. An instrument id past the end of the table
// leaves its field empty, and the comment is the one field whose semicolons are replaced.
std::string PresetCsvLine(const PresetDataId& id)
{
    const std::string separator = kPresetCsvSeparator;
    const std::string instrument =
        id.instrumentId < kInstrumentCount ? GetInstrumentBaseName(id.instrumentId) : "";
    return id.name + separator + id.soundDesigner + separator + id.pack + separator + instrument + separator +
           id.type + separator + id.subtype + separator + id.artist + separator +
           ExportsDetail::ReplaceSemicolons(id.comment);
}

// Each name is followed by the separator, the last one too: two designers give "A , B , ". The
// order is that of their first preset, and presets without a designer add nothing.
std::string GatherDesigners(const std::vector<PresetDataId>& presets)
{
    std::string designers;
    for (const PresetDataId& id : presets)
    {
        if (id.soundDesigner.empty() || designers.find(id.soundDesigner) != std::string::npos)
            continue;
        designers += id.soundDesigner + " , ";
    }
    return designers;
}

// The player instrument comes first, whatever the presets are. One of the three other ids joins it
// when every preset belongs to that instrument: a pack made wholly for 22 gives {60, 22}, and one
// with a single preset of another instrument gives {60}.
std::vector<int32_t> PackHosts(const std::vector<PresetDataId>& presets)
{
    std::vector<int32_t> hosts{ExportsDetail::kPlayerInstrument};
    for (int32_t only : {22, 66, 48})
    {
        if (std::all_of(presets.begin(), presets.end(),
                        [only](const PresetDataId& id) { return id.instrumentId == only; }))
            hosts.push_back(only);
    }
    return hosts;
}

std::string BuildPackInfoYaml(const std::string& pack, const std::vector<PresetDataId>& presets)
{
    std::string out = "---\n";
    // Indents every line by two spaces. Deeper levels carry their extra spaces in the text itself,
    // so a changed space there changes the structure of the YAML.
    const auto line = [&out](const std::string& text) { out += "  " + text + "\n"; };
    const auto blank = [&out]() { out += "\n"; };
    line("product_id: TBD");
    line("slug: TBD");
    line("is_inapp: true");
    line("name: " + pack);
    line("baseline: TBD");
    line("intro_phrase: TBD");
    line("sound_designer: " + GatherDesigners(presets));
    line("preset_count: " + std::to_string(presets.size()));
    line("price: 500");
    line("title_color: 0xFFFF0000");
    line("bg_color: 0xFFFF0000");
    line("description: TBD");
    blank();
    line("previewable: ");
    for (int k = 0; k < 5; ++k)
        line("  - ");
    blank();
    line("subgenres: ");
    line("  - genre: TBD");
    line("    subgenre: TBD");
    blank();
    line("all_presets: ");
    for (const PresetDataId& id : presets)
        line("  - " + id.name);
    blank();
    line("sounds_distribution: ");
    // operator[] starts a new type at 0, so the increment counts from the first preset on. The map
    // also fixes the order of the output: types by name here, instruments by id further down.
    std::map<std::string, int32_t> types;
    for (const PresetDataId& id : presets)
        ++types[id.type];
    for (const auto& [type, count] : types)
    {
        line("  - type: " + ExportsDetail::Lower(type));
        line("    nb: " + std::to_string(count));
    }
    blank();
    line("plugins_distribution: ");
    std::map<int32_t, int32_t> instruments;
    for (const PresetDataId& id : presets)
        ++instruments[id.instrumentId];
    for (const auto& [instrument, count] : instruments)
    {
        line("  - slug: " + ExportsDetail::Slug(instrument));
        line("    version: " + std::to_string(ExportsDetail::VersionOf(instrument)));
        line("    nb: " + std::to_string(count));
    }
    blank();
    line("hosts: ");
    const std::string playerVersion =
        std::to_string(ExportsDetail::VersionOf(ExportsDetail::kPlayerInstrument));
    for (int32_t host : PackHosts(presets))
    {
        line("  - slug: " + ExportsDetail::Slug(host));
        line("    version: " + std::to_string(ExportsDetail::VersionOf(host)));
    }
    // These two hosts have no row of their own in this code and carry the player instrument's
    // version, like the conditional one below.
    for (const char* fixed : {"halvec-intro", "halvec-play"})
    {
        line(std::string("  - slug: ") + fixed);
        line("    version: " + playerVersion);
    }
    const std::set<int32_t> keyboardless{4, 6, 7, 16, 17, 18, 28, 35, 92};
    // One preset of an instrument in the set is enough to leave this host out: a pack with nine
    // presets of other instruments and one of 17 does not list it.
    if (std::none_of(presets.begin(), presets.end(),
                     [&keyboardless](const PresetDataId& id)
                     { return keyboardless.count(id.instrumentId) > 0; }))
    {
        line("  - slug: pellor-61");
        line("    version: " + playerVersion);
    }
    blank();
    line("demo_songs: ");
    line("  - title:");
    line("    file:");
    return out;
}

// Runs work where it may touch data of the message thread, and returns false if it did not run
// because the task was cancelled while waiting. On the message thread itself work runs at once,
// since waiting there for that same thread could not end. An exception from work reaches the
// caller.
bool SoundDesignerModeController::RunWithMessageLock(const std::function<void()>& work)
{
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    if (messages->isThisTheMessageThread())
    {
        work();
        return true;
    }
    juce::MessageManager::Lock lock;
    {
        std::lock_guard<std::mutex> guard(waitingLockMutex);
        // Publishes the lock being waited on, so that another thread can reach it through the
        // member. It is a local object, hence the mutex around both the setting and the clearing.
        waitingLock = &lock;
    }
    bool gained = false;
    // tryEnter waits for the message thread and returns false when the wait is aborted. The loop
    // then tries again unless a cancel request is the reason.
    while (!(gained = lock.tryEnter()))
    {
        if (IsCancelRequested())
            break;
    }
    {
        std::lock_guard<std::mutex> guard(waitingLockMutex);
        // Cleared whether or not the lock was gained, and before work starts, so the member cannot
        // point to a lock that has gone out of scope.
        waitingLock = nullptr;
    }
    if (!gained)
        return false;
    try
    {
        work();
    }
    catch (...)
    {
        // The message thread is released before the exception travels on; otherwise it would stay
        // blocked while the caller deals with the error.
        lock.exit();
        throw;
    }
    lock.exit();
    return true;
}

void SoundDesignerModeController::ExportPresetsToCsv()
{
    SetStatus("Exporting " + selectedPack + " to CSV", MessageKind::Success);
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    LoadExportFolder();
    const std::string path =
        (fs::path(exportFolder) / (ExportFileName(selectedPack, "pack") + ".csv")).string();
    std::string csv = PresetCsvHeader() + "\n";
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    bool cancelled = false;
    for (const PresetDataId& id : presets)
    {
        const std::string file = browser.FindPresetFilePath(id);
        PresetData preset;
        // The file is read just to find out whether it can be: the line below is built from the
        // list's id, not from the file. Presets without a readable file get no line and add no
        // progress.
        if (file.empty() || !PresetData::ReadPresetFile(file, preset, PresetData::kReadApplyCompatibility))
            continue;
        if (IsCancelRequested())
        {
            cancelled = true;
            break;
        }
        csv += PresetCsvLine(id) + "\n";
        AddProgress(1.0 / static_cast<double>(presets.size()));
    }
    // Written whole at the end: a cancelled export keeps the lines so far.
    if (!WriteFileAtomically(path, csv))
    {
        SetStatus(ExportsDetail::kOpenFailed, MessageKind::Error);
        return;
    }
    if (cancelled)
    {
        progress.store(1.0);
        SetStatus("Export cancelled", MessageKind::Info);
        return;
    }
    SetStatus("Successfully exported to CSV", MessageKind::Success);
}

// Goes through the presets, reports progress and writes the list of their names and paths into the
// "recommendation" folder below folder. The result is true once the pass has started, even if it
// is cancelled halfway. An empty list, or a cancel before the start, gives false.
bool SoundDesignerModeController::GeneratePresetFiles(const std::string& folder, bool fromAllPresets,
                                                      bool checkOnly, bool writeDataset, bool requirePass)
{
    std::vector<PresetDataId> presets;
    if (fromAllPresets)
    {
        // The table is read only after the id is known to lie below its end. For a product in the
        // effects category the list stays empty.
        if (productId >= kInstrumentCount ||
            kInstrumentTable[static_cast<size_t>(productId)].category != kEffectsCategory)
            presets = GetAllPresets();
    }
    else if (!useResultList && !selectedPack.empty())
    {
        presets = GetPresetsToProcess();
    }
    const size_t count = presets.size();
    const std::string total = std::to_string(count);
    // Taken once, so that the checks at the end judge the same answer even if a cancel arrives in
    // between.
    const bool cancelledAtStart = IsCancelRequested();
    bool passMade = false;
    bool cancelled = false;
    std::string list;
    size_t done = 0;
    if (cancelledAtStart)
    {
        progress.store(1.0);
        SetStatus("Generation cancelled, done 0/" + total, MessageKind::Info);
    }
    else if (count > 0)
    {
        passMade = true;
        const std::string root = presetManager.GetPresetsRootFolder();
        for (const PresetDataId& id : presets)
        {
            // Counted before the work, so the cancel message includes the preset being handled:
            // with four presets, the third shows 0.75 and "3 / 4".
            ++done;
            progress.store(static_cast<double>(done) / static_cast<double>(count));
            SetStatus("Generating " + id.pack + "/" + id.name + " - " + std::to_string(done) + " / " + total,
                      MessageKind::Info);
            const std::string instrument = GetInstrumentName(id.instrumentId, true);
            list += id.pack + "/" + id.name + " - " + instrument +
                    " - Path : " + GetPresetFilePath(id, JoinPresetPath(root, instrument), id.isFactory) +
                    "\n";
            if (IsCancelRequested())
            {
                progress.store(1.0);
                SetStatus("Generation cancelled, done " + std::to_string(done) + "/" + total,
                          MessageKind::Info);
                cancelled = true;
                break;
            }
        }
    }
    const fs::path recommendation = fs::path(folder) / "recommendation";
    std::error_code error;
    // Created even when there are no presets, since the dataset file does not depend on the pass.
    // Failures to write these files are logged and do not change the result.
    fs::create_directories(recommendation, error);
    if (writeDataset && !WriteFileAtomically((recommendation / "dataset_mfcc.json").string(), "null"))
        BRENVIK_LOG("sounddesign", kLogError, "the dataset file cannot be written in ",
                    recommendation.string());
    // A cancelled pass still writes its list, holding the presets reached so far.
    if (passMade)
    {
        const std::string listName =
            ExportFileName(selectedPack, "pack") + (checkOnly ? "_CHECKED" : "_GENERATED");
        if (!WriteFileAtomically((recommendation / (listName + ".txt")).string(), list))
            BRENVIK_LOG("sounddesign", kLogError, "the list file cannot be written in ",
                        recommendation.string());
    }
    // Skipped after a cancel so that the closing text does not replace the cancel message.
    if (!cancelled && !cancelledAtStart)
    {
        const size_t lines = done;
        if (checkOnly)
        {
            if (lines == 0)
                SetStatus("OK", MessageKind::Success);
            else
                SetStatus("Failed to generate " + std::to_string(lines) + " files", MessageKind::Info);
        }
        else
        {
            SetStatus("Generated " + std::to_string(done) + " / " + total + " files", MessageKind::Success);
        }
    }
    if (passMade)
        return true;
    return !requirePass && !cancelledAtStart && count > 0;
}

// Reads the file at importFilePath and adds its presets to the database under one message lock, so
// both happen together or, if the lock is refused, neither does. In that case the status is left
// as it is; an import that failed sets the error here, so callers just return.
bool SoundDesignerModeController::ImportBankFile(std::vector<PresetData>& presets)
{
    bool imported = false;
    const bool locked = RunWithMessageLock(
        [&]()
        {
            std::vector<PresetDataId> failed;
            imported = presetManager.Import(importFilePath, presets, failed);
            if (imported)
                presetManager.AddPresetsToDataBase(presets, true);
        });
    if (locked && !imported)
        SetStatus(ExportsDetail::kOpenFailed, MessageKind::Error);
    return locked && imported;
}

void SoundDesignerModeController::ImportAsDefaultBank()
{
    SetStatus("Importing as default bank " + importName, MessageKind::Working);
    std::vector<PresetData> presets;
    if (!ImportBankFile(presets))
        return;
    if (presets.size() != 1)
    {
        SetStatus("Should have only one preset", MessageKind::Error);
        return;
    }
    PresetData preset = presets.front();
    // A reference, so the edits below change the preset that is written. They must come before
    // GetPresetFilePath, which is given this id to form the target path.
    PresetDataId& id = preset.id;
    id.isFactory = true;
    id.name = "Default";
    id.pack = "Factory";
    id.type = "Template";
    id.subtype.clear();
    id.characteristics.clear();
    const std::string instrumentFolder =
        JoinPresetPath(presetManager.GetPresetsRootFolder(), GetInstrumentName(id.instrumentId, true));
    const std::string path = GetPresetFilePath(id, instrumentFolder, true);
    // The old default stays until the new one is written in its place.
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (PresetData::WritePresetFile(path, preset))
        SetStatus("Successfully imported as Default preset", MessageKind::Success);
    else
        SetStatus("Cannot write Default preset", MessageKind::Error);
}

// Checks the samples of each preset in the bank, marks it as factory content of the bank
// importName and writes it to the presets root. A name that leaves the bank or a failed write is
// remembered while the remaining presets go on. An invalid slot or a cancel ends the import at
// once, and presets already written stay.
void SoundDesignerModeController::ImportAsFactoryBank()
{
    SetStatus("Importing as factory bank " + importName, MessageKind::Working);
    std::vector<PresetData> presets;
    if (!ImportBankFile(presets))
        return;
    if (presets.empty())
    {
        SetStatus("Successfully imported as Factory", MessageKind::Success);
        return;
    }
    bool samplesMissing = false;
    bool writeFailed = false;
    const std::string root = presetManager.GetPresetsRootFolder();
    for (PresetData& preset : presets)
    {
        if (preset.id.instrumentId == ExportsDetail::kPlayerInstrument)
        {
            // A single player preset has no second slot to check.
            const uint32_t slots = preset.id.mode == 0 ? 1 : 2;
            for (uint32_t slot = 1; slot <= slots; ++slot)
            {
                // The sample check works on parameters of a single instrument, so a slot is
                // converted in a copy. The original is touched just when the check rewrote
                // something, and then only that slot is put back.
                PresetData single = preset;
                if (!single.ConvertHalvecSlotToPluginSingle(slot, true))
                {
                    SetStatus("Invalid Slot " + std::to_string(slot) + "  for preset " + preset.id.name,
                              MessageKind::Error);
                    return;
                }
                bool changed = false;
                if (!CheckAndFixPresetSamples(single, changed, sampleFolders).empty())
                    samplesMissing = true;
                if (changed)
                    PresetData::ReplaceHalvecSlotWithPluginSingle(preset, single, slot);
            }
        }
        else
        {
            // The flag is not needed here: the check edits preset itself, which is written below
            // in either case.
            bool changed = false;
            if (!CheckAndFixPresetSamples(preset, changed, sampleFolders).empty())
                samplesMissing = true;
        }
        // Set before the path check and before GetPresetFilePath, as both are given the id and
        // must see the final bank name.
        preset.id.isFactory = true;
        preset.id.pack = importName;
        // Names from the archive may not lead out of the bank's folder; the
        // old file goes only when the new one is in its place.
        if (!HasSafePresetPath(preset.id))
        {
            BRENVIK_LOG("sounddesign", kLogError,
                        "an imported preset's name leaves its bank: ", preset.id.name);
            writeFailed = true;
        }
        else
        {
            const std::string path = GetPresetFilePath(
                preset.id, JoinPresetPath(root, GetInstrumentName(preset.id.instrumentId, true)), true);
            std::error_code error;
            fs::create_directories(fs::path(path).parent_path(), error);
            if (!PresetData::WritePresetFile(path, preset))
                writeFailed = true;
        }
        // Asked after the write, so the preset in hand is finished before the import stops.
        if (IsCancelRequested())
        {
            progress.store(1.0);
            SetStatus("Import cancelled", MessageKind::Info);
            return;
        }
        AddProgress(1.0 / static_cast<double>(presets.size()));
    }
    // A failed write outranks missing samples, so when both occurred the status names the write.
    if (writeFailed)
        SetStatus("Some presets could not be written, please check the logs", MessageKind::Error);
    else if (samplesMissing)
        SetStatus("Samples not found in imported presets, please check the logs", MessageKind::Info);
    else
        SetStatus("Successfully imported as Factory", MessageKind::Success);
}

void SoundDesignerModeController::ExportPackInfo()
{
    SetStatus("Exporting to .Yaml", MessageKind::Info);
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    LoadExportFolder();
    const std::string path =
        (fs::path(exportFolder) / (ExportFileName(selectedPack, "pack") + "_info.yml")).string();
    AddProgress(presets.empty() ? 0.0 : 0.25);
    const std::string yaml = BuildPackInfoYaml(selectedPack, presets);
    AddProgress(presets.empty() ? 0.0 : 0.5);
    // A file that cannot be written is told, not reported as exported.
    if (!WriteFileAtomically(path, yaml))
    {
        progress.store(1.0);
        SetStatus(ExportsDetail::kOpenFailed, MessageKind::Error);
        return;
    }
    progress.store(1.0);
    SetStatus("Successfully exported " + selectedPack + " to .YAML", MessageKind::Success);
}

// Fills a time-stamped folder with preset copies, samples, a bank archive and the recommendation
// files, then zips it. The order matters: the zip holds what lies in the folder at that moment, so
// it comes last. An unreadable preset is noted and left out, but a missing sample ends the whole
// export.
void SoundDesignerModeController::ExportPackToInAppFormat()
{
    SetStatus("Exporting to In App", MessageKind::Info);
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    LoadExportFolder();
    PresetBrowserController& browser = presetManager.GetPresetBrowserController();
    const std::string packName = ExportFileName(selectedPack, "pack");
    const fs::path packFolder = fs::path(exportFolder) / (packName + "_InApp");
    std::error_code error;
    fs::create_directory(packFolder, error);
    const fs::path delivery = packFolder / ExportsDetail::InAppStamp(std::time(nullptr));
    fs::create_directories(delivery, error);
    // The errors of the two calls above are not looked at one by one. What counts is whether the
    // folder is there now, including one left by an earlier export in the same minute.
    if (!fs::is_directory(delivery, error))
    {
        progress.store(1.0);
        SetStatus("Error when trying to create " + delivery.string(), MessageKind::Error);
        return;
    }
    // The presets share half of the progress bar: four of them add 0.125 each. The archive adds
    // 0.25, and the zip step sets 0.8.
    const double share = presets.empty() ? 0.0 : 0.5 / static_cast<double>(presets.size());
    std::vector<PresetData> kept;
    std::vector<std::string> invalid;
    for (const PresetDataId& id : presets)
    {
        if (IsCancelRequested())
            return;
        const std::string path = browser.FindPresetFilePath(id);
        PresetData preset;
        // Filled in before the read, so that a preset without a file still has an id from which
        // its key can be formed.
        preset.id = id;
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadApplyCompatibility))
        {
            const std::string key = GetPresetCheckKey(preset);
            // Held for the container entry and the short bookkeeping behind it, then released at
            // the continue.
            std::lock_guard<std::mutex> lock(resultsMutex);
            FindOrInsertPresetCheckEntry(errors, PresetCheckCode::kPresetData, key, preset);
            invalid.push_back(key);
            continue;
        }
        // After the conversion the preset carries the instrument of its slot, so the folder names
        // below are taken from that instrument.
        if (preset.id.instrumentId == ExportsDetail::kPlayerInstrument && preset.id.mode == 0)
            preset.ConvertHalvecSlotToPluginSingle(1, true);
        PresetCheckResultContainer scratch;
        const int32_t version = ReadPresetArchiveVersion(scratch, path);
        // Files of archive version 8 or 9 are written again at their own path. This must come
        // before the copy below, which takes the file from the disk and not the preset in memory.
        // Findings of the version check go into scratch and are dropped.
        if ((version == 8 || version == 9) && !PresetData::WritePresetFile(path, preset))
        {
            std::lock_guard<std::mutex> lock(resultsMutex);
            FindOrInsertPresetCheckEntry(errors, PresetCheckCode::kPresetData, path + " - write failed",
                                         preset);
            invalid.push_back(path + " - write failed");
            continue;
        }
        kept.push_back(preset);
        const fs::path presetsFolder = delivery / "presets" / ExportsDetail::Slug(preset.id.instrumentId);
        fs::create_directories(presetsFolder, error);
        const fs::path copy = presetsFolder / ExportFileName(preset.id.name, "preset");
        // A file already at the target is kept, so a second preset with the same name and
        // instrument does not replace the first.
        if (!fs::exists(copy, error))
            fs::copy_file(path, copy, error);
        std::vector<FileToExport> samples;
        presetManager.CollectExportFiles(preset, samples, false);
        for (const FileToExport& sample : samples)
        {
            // The file's stem is tried as an instrument name. An id of 0 means that it gave none,
            // and the sample goes to the folder of the preset's own instrument.
            int32_t instrument = GetInstrumentIdFromName(fs::path(sample.relativePath).stem().string());
            if (instrument == 0)
                instrument = preset.id.instrumentId;
            const fs::path samplesFolder = delivery / "samples" / ExportsDetail::Slug(instrument);
            fs::create_directories(samplesFolder, error);
            if (!fs::is_regular_file(sample.sourcePath, error))
            {
                progress.store(1.0);
                SetStatus("Error ! The sample " + sample.sourcePath + " doesn't exist", MessageKind::Error);
                return;
            }
            // Samples are laid flat in the instrument's folder under their file names, so one used
            // by several presets is copied once.
            const fs::path target = samplesFolder / fs::path(sample.sourcePath).filename();
            if (!fs::exists(target, error))
                fs::copy_file(sample.sourcePath, target, error);
        }
        AddProgress(share);
    }
    const std::string extension = kBankFileExtension;
    SetStatus("Exporting to " + extension + "... (may take some time)", MessageKind::Info);
    const std::string archive = (delivery / (packName + "." + extension)).string();
    ExportResult exported;
    // The archive takes the presets that passed the loop, and the callback collects their sample
    // files the same way as above.
    if (!kept.empty())
        exported = PresetData::Export(archive, kept,
                                      [this](PresetData& preset, std::vector<FileToExport>& files)
                                      { presetManager.CollectExportFiles(preset, files, false); });
    AddProgress(0.25);
    if (IsCancelRequested())
    {
        progress.store(1.0);
        SetStatus("...", MessageKind::Info);
        return;
    }
    // Writes into the delivery folder and therefore has to run before the zip. It asks for the
    // presets again by the selected pack, so its list also names presets that were left out as
    // invalid.
    if (!GeneratePresetFiles(delivery.string(), false, false, true, true))
    {
        SetStatus("Error - Recommendation generation failed", MessageKind::Error);
        return;
    }
    // The presets left out are named where the closing message points.
    if (!invalid.empty())
    {
        std::string text;
        for (const std::string& line : invalid)
            text += line + "\n";
        // Stored in packFolder, beside the delivery folder, so the list does not end up in the
        // zip.
        if (!WriteFileAtomically((packFolder / "_CONVERSION_INVALID.txt").string(), text))
            BRENVIK_LOG("sounddesign", kLogError, "the invalid list cannot be written in ",
                        packFolder.string());
    }
    SetStatus("Compressing to zip... (may take some time)", MessageKind::Info);
    progress.store(0.8);
    // The archive lies next to the folder and not in it; otherwise it could take itself in.
    const bool zipped = ExportsDetail::ZipFolder(delivery, delivery.string() + ".zip");
    progress.store(1.0);
    if (IsCancelRequested())
        SetStatus("Cancelling...", MessageKind::Info);
    else if (!exported.success || !invalid.empty() || !zipped)
        SetStatus("Error " + selectedPack + " : Check _CONVERSION_INVALID.txt", MessageKind::Error);
    else
        SetStatus("Successfully exported " + selectedPack + " to InApp", MessageKind::Success);
}

// Reads one preset a line, as a relative path, a separator and the comment, and writes the comment
// into that preset file. Each file is rewritten before the next line is read, so a bad line stops
// the import but leaves the earlier presets changed. A cancel ends it the same way, without a
// status of its own.
void SoundDesignerModeController::ImportComments()
{
    SetStatus("Importing comments into presets", MessageKind::Working);
    std::error_code error;
    if (importFilePath.empty() || !fs::exists(importFilePath, error))
    {
        SetStatus(ExportsDetail::kOpenFailed, MessageKind::Error);
        return;
    }
    RegularFileStream file(importFilePath);
    if (!file)
    {
        SetStatus(ExportsDetail::kOpenFailed, MessageKind::Error);
        return;
    }
    const std::string root = presetManager.GetPresetsRootFolder();
    std::string line;
    // A file ending in two line ends meets an empty line, refused below.
    while (std::getline(file, line))
    {
        if (IsCancelRequested())
            return;
        const size_t comma = line.find(',');
        const size_t semicolon = line.find(';');
        // npos is the largest size_t, so min picks the separator that occurs and gives npos when
        // there is neither. "Bank/Lead;warm, wide" is cut at 9, and the later comma stays in the
        // comment.
        const size_t separator = std::min(comma, semicolon);
        if (separator == std::string::npos)
        {
            SetStatus("Bad formatted: " + line, MessageKind::Error);
            return;
        }
        const fs::path relative(line.substr(0, separator));
        std::string comment = line.substr(separator + 1);
        // Takes off one pair of enclosing quotes. The size test keeps a comment that is a single
        // quote from counting as both ends.
        if (comment.size() >= 2 && comment.front() == '"' && comment.back() == '"')
            comment = comment.substr(1, comment.size() - 2);
        // The file names presets below the presets root, never elsewhere.
        if (!IsSafeRelativePath(relative))
        {
            SetStatus("Cannot load preset " + line, MessageKind::Error);
            return;
        }
        const std::string path = JoinPresetPath(root, relative.generic_string());
        PresetData preset;
        // Passes 0 where the exports above pass kReadApplyCompatibility. What is read here goes
        // back to the same file with a new comment.
        if (!PresetData::ReadPresetFile(path, preset, 0))
        {
            SetStatus("Cannot load preset " + line, MessageKind::Error);
            return;
        }
        preset.id.comment = comment;
        if (!PresetData::WritePresetFile(path, preset))
        {
            SetStatus("Cannot write comment for " + line, MessageKind::Error);
            return;
        }
    }
    SetStatus("Successfully import comments into presets", MessageKind::Success);
}

// Writes a key, a semicolon and the comment for each preset. No preset file is opened: both fields
// come from the ids in the list.
void SoundDesignerModeController::ExportComments()
{
    SetStatus("Exporting comments to text", MessageKind::Success);
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    LoadExportFolder();
    const std::string path =
        (fs::path(exportFolder) / (ExportFileName(selectedPack, "pack") + "_COMMENTS.csv")).string();
    std::string text;
    for (const PresetDataId& id : presets)
    {
        PresetData preset;
        // GetPresetCheckKey takes a whole preset, so an otherwise empty one is made to carry the
        // id.
        preset.id = id;
        text += GetPresetCheckKey(preset) + ";" + ExportsDetail::ReplaceSemicolons(id.comment) + "\n";
        AddProgress(1.0 / static_cast<double>(presets.size()));
    }
    progress.store(1.0);
    if (!WriteFileAtomically(path, text))
    {
        SetStatus(ExportsDetail::kOpenFailed, MessageKind::Error);
        return;
    }
    SetStatus("Successfully exported comments to text", MessageKind::Success);
}

void SoundDesignerModeController::ExportArtists()
{
    SetStatus("Exporting artists to csv", MessageKind::Success);
    progress.store(0.0);
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    LoadExportFolder();
    const std::string path =
        (fs::path(exportFolder) / (ExportFileName(selectedPack, "pack") + "_ARTISTS.csv")).string();
    std::string text;
    for (const PresetDataId& id : presets)
    {
        text += id.name + ";" + id.artist + "\n";
        // The division is reached just when the list has an element, so the size cannot be zero
        // here.
        AddProgress(1.0 / static_cast<double>(presets.size()));
    }
    // A file that cannot be written is told, not passed over in silence.
    if (!WriteFileAtomically(path, text))
    {
        BRENVIK_LOG("preset", kLogError, "Could not generate artist file for pack");
        SetStatus(ExportsDetail::kOpenFailed, MessageKind::Error);
    }
    // Reached after a failed write too, so the bar ends full in both cases.
    progress.store(1.0);
}

void SoundDesignerModeController::ExportSpellIssues()
{
    SetStatus("Exporting spell issues to text", MessageKind::Success);
    LoadExportFolder();
    const std::string path = (fs::path(exportFolder) / "preset_spell_issues.txt").string();
    // Declared outside the locked block: the findings are copied under resultsMutex and the file
    // is written after it is released, so a slow disk does not hold up other users of the
    // containers.
    std::string text;
    {
        // No validation, or one without spelling findings: an empty file.
        std::lock_guard<std::mutex> lock(resultsMutex);
        for (const PresetCheckEntry& entry : warnings.Of(PresetCheckCode::kCommentSpelling))
            text += entry.message + "\n";
    }
    progress.store(1.0);
    if (!WriteFileAtomically(path, text))
    {
        SetStatus(ExportsDetail::kOpenFailed, MessageKind::Error);
        return;
    }
    SetStatus("Successfully exported spell issues to text", MessageKind::Success);
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
