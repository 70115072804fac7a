#include "jucebrenviklib/src/model/PresetDatabase/PresetFileProcessing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <locale>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBFileOperations.h"
#include "jucebrenviklib/src/model/PresetDatabase/BankLock.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kPlaylistsFolderName = "Playlists";
constexpr const char* kFactoryGroupName = "Factory";

struct PresetFileEntry
{
    PresetDataId id;
    std::string key; // the row's key (updates) or the file's path (additions)
    uint64_t lastWriteTime = 0;
    bool inPlaylists = false;
};

struct PresetFileNames
{
    std::set<int32_t> instruments;
    std::set<std::pair<std::string, bool>> banks;
    std::set<std::string> types;
    std::set<std::string> legacyTypes;
    std::map<std::string, std::set<std::string>> characteristics;
    std::set<std::string> soundDesigners;
    std::set<std::string> artists;
    std::set<std::pair<std::string, std::string>> subtypes;
};

struct ScanContext
{
    KnownPresetFiles& knownFiles;
    PresetFileNames names;
    std::deque<PresetFileEntry> updates;
    std::deque<PresetFileEntry> additions;
    bool inPlaylists = false;
};

int KnownFileRowCallback(void* context, int columnCount, char** values, char**)
{
    if (context == nullptr || columnCount != 3 || values[0] == nullptr || *values[0] == '\0')
        return 0;
    // A row whose save time does not read is kept, so that the scan leaves
    // its file alone rather than adding it twice; one without room is
    // skipped. A path listed twice keeps its first row. No exception crosses
    // the database's frames.
    try
    {
        const std::string time = values[1] != nullptr ? values[1] : "";
        static_cast<KnownPresetFiles*>(context)->try_emplace(values[0], time,
                                                             values[2] != nullptr ? values[2] : "");
        // A save time never set reads as empty; one that is no number says so.
        if (!time.empty())
            static_cast<void>(std::stoull(time));
    }
    catch (const std::exception&)
    {
        BRENVIK_LOG("database", kLogError,
                    "[FillPathsAndStamps] Failed to get data for preset with file_path -> ", values[0]);
    }
    return 0;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    const std::locale locale;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&locale](char x, char y)
                                              { return std::tolower(x, locale) == std::tolower(y, locale); });
}

// Reads the identity of a preset file and collects the names it uses.
bool ReadPresetFileInfo(const fs::path& path, const std::string& bank, PresetDataId& id,
                        PresetFileNames& names, bool inPlaylists)
{
    // The head holds the identity; only an old preset of an instrument with
    // variations, or of several parts, needs its values to complete it.
    if (!PresetData::ReadPresetId(path.string(), id, PresetData::kReadApplyCompatibility))
        return false;
    if ((id.variationIndex == -1 && FindInstrumentVariations(id.instrumentId) != nullptr) ||
        IsMultiSlotInstrument(id.instrumentId))
    {
        PresetData preset;
        if (!PresetData::ReadPresetFile(path.string(), preset, PresetData::kReadApplyCompatibility))
            return false;
        id = std::move(preset.id);
    }
    else if (id.variationIndex == -1)
        id.variationIndex = 0;
    if (!inPlaylists)
    {
        // The browser shows the file as the user sees it on disk, under the
        // folder it was reached by (a linked bank folder's own name).
        id.name = path.stem().string();
        id.pack = bank.empty() ? path.parent_path().filename().string() : bank;
    }
    for (const int32_t instrument : {id.instrumentId, id.instrumentPart1, id.instrumentPart2})
    {
        if (instrument != 0)
            names.instruments.insert(instrument);
    }
    if (!id.pack.empty())
        names.banks.insert({id.pack, id.isFactory});
    if (!id.type.empty())
    {
        names.types.insert(id.type);
        names.subtypes.insert({id.subtype, id.type});
    }
    if (!id.legacyType.empty())
        names.legacyTypes.insert(id.legacyType);
    for (const auto& [type, characteristics] : id.characteristics)
        names.characteristics[type].insert(characteristics.begin(), characteristics.end());
    if (!id.soundDesigner.empty())
        names.soundDesigners.insert(id.soundDesigner);
    names.artists.insert(id.artist);
    return true;
}

// One file of the walk: true when it is a preset file that is, or will be,
// in the database.
bool ProcessPresetFile(ScanContext& context, const fs::path& file, const std::string& bank)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return false;
    const std::string fileName = file.filename().string();
    if (fileName.size() >= 2 && fileName[0] == '.')
        return false;
    const uint64_t lastWriteTime = LastWriteSeconds(file);
    const std::string path = file.string();
    const auto known = context.knownFiles.find(path);
    PresetDataId id;
    if (known != context.knownFiles.end())
    {
        uint64_t stored = 0;
        try
        {
            stored = std::stoull(known->second.first);
        }
        catch (const std::exception&)
        {
            // A row without a save time is never refreshed from its file.
            return false;
        }
        if (stored == lastWriteTime)
            return true;
        if (!ReadPresetFileInfo(file, bank, id, context.names, context.inPlaylists))
        {
            context.knownFiles.erase(known);
            return false;
        }
        context.updates.push_back({std::move(id), known->second.second, lastWriteTime, context.inPlaylists});
        return true;
    }
    if (!ReadPresetFileInfo(file, bank, id, context.names, context.inPlaylists))
        return false;
    context.additions.push_back({std::move(id), path, lastWriteTime, context.inPlaylists});
    return true;
}

// The entries of a folder. One that cannot be read (another user's, say) is
// left out with a line naming it, and the walk goes on with the others;
// leftOut is set.
std::vector<fs::directory_entry> ReadFolder(const fs::path& folder, bool& leftOut)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        entries.push_back(*entry);
    if (error)
    {
        BRENVIK_LOG("preset", kLogError, "The folder ", folder.string(), " cannot be read (", error.message(),
                    "): the presets in it are not scanned, every other folder is");
        leftOut = true;
    }
    return entries;
}

bool IsDirectory(const fs::directory_entry& entry)
{
    std::error_code error;
    return fs::is_directory(entry.path(), error);
}

// A link to a file inside the presets folders is not listed: the preset
// lies elsewhere. Told once per walk of the link.
bool IsLinkLeftOut(const fs::directory_entry& entry)
{
    std::error_code error;
    if (!entry.is_symlink(error))
        return false;
    BRENVIK_LOG("preset", kLogInfo, "Not listed, a link: ", entry.path().string(),
                " (presets are listed where their files lie)");
    return true;
}

// A file the walk found, whether it lies in the playlists' folder, and the
// name of the bank folder it was reached by.
struct ScanFile
{
    fs::path path;
    bool inPlaylists = false;
    std::string bank;
};

// The folders of a walk, each once: a linked folder is walked as the
// folder itself (where it leads, so that rows keep canonical paths), after
// the real folders, and not at all when a walk already went there.
class FolderWalk
{
public:
    explicit FolderWalk(const fs::path& root) { mVisited.insert(root); }

    struct Folder
    {
        fs::path path;    // canonical
        std::string name; // the name the library gives it
    };

    std::vector<fs::directory_entry> Read(const fs::path& folder) { return ReadFolder(folder, mLeftOut); }
    // Whether a folder could not be read: the walk did not see everything.
    bool LeftOut() const { return mLeftOut; }

    std::vector<Folder> SubFolders(const fs::path& folder)
    {
        std::vector<Folder> real;
        std::vector<Folder> linked;
        for (const fs::directory_entry& entry : Read(folder))
        {
            std::error_code error;
            if (!fs::is_directory(entry.path(), error))
                continue;
            const std::string name = entry.path().filename().string();
            if (!entry.is_symlink(error))
            {
                real.push_back({entry.path(), name});
                continue;
            }
            const fs::path target = fs::canonical(entry.path(), error);
            if (!error)
                linked.push_back({target, name});
        }
        std::vector<Folder> folders;
        for (std::vector<Folder>* list : {&real, &linked})
        {
            for (Folder& sub : *list)
            {
                if (mVisited.insert(sub.path).second)
                    folders.push_back(std::move(sub));
            }
        }
        return folders;
    }

private:
    std::set<fs::path> mVisited;
    bool mLeftOut = false;
};

void ListFiles(FolderWalk& walk, const fs::path& folder, bool inPlaylists, const std::string& bank,
               std::vector<ScanFile>& files)
{
    for (const fs::directory_entry& file : walk.Read(folder))
    {
        if (!IsLinkLeftOut(file))
            files.push_back({file.path(), inPlaylists, bank});
    }
}

void ListPlaylists(FolderWalk& walk, const fs::path& playlists, std::vector<ScanFile>& files)
{
    for (const fs::directory_entry& playlist : walk.Read(playlists))
    {
        if (!IsDirectory(playlist))
            // Not the program's own: the user's file stays where it is.
            BRENVIK_LOG("preset", kLogWarning, "Not a playlist, left alone: ", playlist.path().string());
    }
    for (const FolderWalk::Folder& playlist : walk.SubFolders(playlists))
    {
        for (const FolderWalk::Folder& song : walk.SubFolders(playlist.path))
        {
            for (const FolderWalk::Folder& part : walk.SubFolders(song.path))
                ListFiles(walk, part.path, /*inPlaylists=*/true, {}, files);
        }
    }
}

// The files below root in the order they are read: the factory group
// first, so that a new database lists the factory bank before the rest.
// leftOut is set when a folder could not be read.
std::vector<ScanFile> ListScanFiles(const fs::path& root, const std::string& bankFilter, bool& leftOut)
{
    FolderWalk walk(root);
    std::vector<FolderWalk::Folder> groups = walk.SubFolders(root);
    std::stable_partition(groups.begin(), groups.end(),
                          [](const FolderWalk::Folder& group) { return group.name == kFactoryGroupName; });
    std::vector<ScanFile> files;
    for (const FolderWalk::Folder& group : groups)
    {
        if (group.name == kPlaylistsFolderName)
        {
            ListPlaylists(walk, group.path, files);
            continue;
        }
        for (const FolderWalk::Folder& bank : walk.SubFolders(group.path))
        {
            if (!bankFilter.empty() && !EqualIgnoringCase(bank.name, bankFilter))
                continue;
            ListFiles(walk, bank.path, /*inPlaylists=*/false, bank.name, files);
        }
    }
    leftOut = walk.LeftOut();
    return files;
}

// Inside the caller's transaction, which commits the names with the rows
// that name them.
void RegisterNames(PresetBrowserModel& model, PresetFileNames& names)
{
    model.InsertInstruments(names.instruments);
    model.InsertTypesV2(names.types);
    model.InsertTypes(names.legacyTypes);
    model.InsertSubtypesV2(names.subtypes);
    model.InsertSoundDesigners(names.soundDesigners);
    model.InsertArtists(names.artists);
    model.InsertPacks(names.banks);
    model.InsertCharacteristics(names.characteristics);
}

} // namespace

uint64_t LastWriteSeconds(const std::filesystem::path& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        throw std::filesystem::filesystem_error("boost::filesystem::last_write_time", path,
                                                std::error_code(errno, std::generic_category()));
    return static_cast<uint64_t>(status.st_mtime);
}

namespace
{

bool IsBelow(const fs::path& file, const fs::path& folder)
{
    const fs::path relative = file.lexically_normal().lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

bool Overlap(const fs::path& a, const fs::path& b)
{
    return a == b || IsBelow(a, b) || IsBelow(b, a);
}

} // namespace

std::vector<LinkedLibraryFolder> FindLinkedLibraryFolders(const std::string& root)
{
    // Instrument, group and bank folders: three levels below the root.
    constexpr int kLevels = 3;
    std::vector<LinkedLibraryFolder> links;
    std::error_code error;
    const fs::path canonicalRoot = fs::canonical(root, error);
    if (error)
        return links;
    std::vector<std::pair<fs::path, fs::path>> level{{canonicalRoot, fs::path(root)}};
    for (int depth = 0; depth < kLevels && !level.empty(); ++depth)
    {
        std::vector<std::pair<fs::path, fs::path>> next;
        for (const auto& [folder, place] : level)
        {
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
                 entry.increment(error))
            {
                std::error_code status;
                if (!fs::is_directory(entry->path(), status))
                    continue;
                const fs::path name = entry->path().filename();
                if (!entry->is_symlink(status))
                {
                    next.emplace_back(entry->path(), place / name);
                    continue;
                }
                // A link within the library, or around it, or into a folder
                // listed already, adds no folder: the walk lists it once.
                const fs::path target = fs::canonical(entry->path(), status);
                if (status || Overlap(target, canonicalRoot) ||
                    std::any_of(links.begin(), links.end(),
                                [&target](const LinkedLibraryFolder& link)
                                { return Overlap(target, link.target); }))
                    continue;
                links.push_back({target, place / name});
                next.emplace_back(target, place / name);
            }
            error.clear();
        }
        level = std::move(next);
    }
    return links;
}

std::filesystem::path LibraryPathOf(const std::filesystem::path& file,
                                    const std::vector<LinkedLibraryFolder>& links)
{
    // The deepest link that holds the file names it.
    for (auto link = links.rbegin(); link != links.rend(); ++link)
    {
        if (IsBelow(file, link->target))
            return link->place / file.lexically_normal().lexically_relative(link->target);
    }
    return file;
}

bool LiesInLinkedFolder(const std::filesystem::path& file, const std::vector<LinkedLibraryFolder>& links)
{
    return std::any_of(links.begin(), links.end(),
                       [&file](const LinkedLibraryFolder& link) { return IsBelow(file, link.target); });
}

bool IsInPresetLibrary(const std::string& root, const std::string& path)
{
    if (IsInsideFolder(root, path))
        return true;
    std::error_code error;
    const fs::path file = fs::weakly_canonical(path, error);
    return !error && LiesInLinkedFolder(file, FindLinkedLibraryFolders(root));
}

KnownPresetFiles GetKnownPresetFiles(PresetBrowserModel& model, int32_t instrumentId)
{
    KnownPresetFiles known;
    if (model.GetDatabase() == nullptr)
        return known;
    const std::string sql = "SELECT file_path, COALESCE(time_last_save, ''), key_id FROM Preset_Id";
    if (instrumentId != kInstrumentCount)
        model.GetDatabase()->execute(sql + " WHERE instrument_key = ?", {int64_t{instrumentId}},
                                     KnownFileRowCallback, &known);
    else
        model.GetDatabase()->execute(sql, KnownFileRowCallback, &known);
    return known;
}

bool ProcessPresetsFiles(PresetBrowserModel& model, const std::string& folder, KnownPresetFiles& knownFiles,
                         const std::string& bankFilter, bool hide, const std::atomic<bool>* abort)
{
    PresetScanFeedback feedback;
    feedback.abort = abort;
    return ProcessPresetsFiles(model, folder, knownFiles, bankFilter, hide, feedback);
}

bool ProcessPresetsFiles(PresetBrowserModel& model, const std::string& folder, KnownPresetFiles& knownFiles,
                         const std::string& bankFilter, bool hide, const PresetScanFeedback& feedback)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
        BRENVIK_LOG_AT("preset", kLogError, "[DIR NOT FOUND] Cannot process presets ", folder);
        return false;
    }
    const auto stopping = [&feedback] { return feedback.abort != nullptr && feedback.abort->load(); };
    if (stopping() || model.GetDatabase() == nullptr)
        return false;
    // The stored paths are canonical; the scanned ones must read the same.
    bool leftOut = false;
    const std::vector<ScanFile> files = ListScanFiles(fs::canonical(folder), bankFilter, leftOut);
    if (leftOut && feedback.leftOut)
        feedback.leftOut();
    if (feedback.found != nullptr)
        *feedback.found += files.size();

    Database& database = *model.GetDatabase();
    bool written = false;
    for (size_t begin = 0; begin < files.size() && !stopping(); begin += kFilesPerScanCommit)
    {
        const size_t end = std::min(files.size(), begin + kFilesPerScanCommit);
        ScanContext context{knownFiles, {}, {}, {}, false};
        size_t looked = begin;
        for (; looked < end && !stopping(); ++looked)
        {
            context.inPlaylists = files[looked].inPlaylists;
            ProcessPresetFile(context, files[looked].path, files[looked].bank);
        }
        if (feedback.done != nullptr)
            *feedback.done += looked - begin;
        if (context.updates.empty() && context.additions.empty())
            continue;
        // Their banks are held while their rows go in: a file that another
        // instance's bank deletion removed since it was read gets no row.
        std::vector<std::string> banks;
        for (size_t k = begin; k < looked; ++k)
            if (!files[k].inPlaylists && !files[k].bank.empty())
                banks.push_back(files[k].bank);
        const BankLock bankTurn(&database, banks, BankLock::Kind::kShared,
                                BankLock::Wait{FileRangeLock::kForever, feedback.abort, feedback.bankHeld});
        if (!bankTurn.MayGoOn())
            break;
        std::erase_if(context.additions,
                      [](const PresetFileEntry& entry)
                      {
                          std::error_code gone;
                          return !fs::exists(fs::symlink_status(entry.key, gone));
                      });
        // The names and the rows of these files commit together: what is in
        // the file is listed whole.
        ScopedTransaction transaction(database);
        RegisterNames(model, context.names);
        PresetNameSets keys = model.LoadNameSets();
        for (const PresetFileEntry& entry : context.updates)
            UpdatePresetFromFile(model, entry.id, LeadingNumber(entry.key.c_str()), keys, entry.lastWriteTime,
                                 entry.inPlaylists || hide);
        for (const PresetFileEntry& entry : context.additions)
            AddPresetFromFile(model, entry.id, entry.key, keys, entry.lastWriteTime,
                              entry.inPlaylists || hide);
        // Written only counts once it is in the file.
        int32_t code = 0;
        if (!transaction.Began() || transaction.Commit(&code))
        {
            written = true;
            if (feedback.committed)
                feedback.committed();
        }
        else if (feedback.writeFailed)
            feedback.writeFailed(code);
    }
    return written;
}

void UpdatePresetFromFile(PresetBrowserModel& model, const PresetDataId& id, int64_t presetKey,
                          PresetNameSets& keys, uint64_t lastWriteTime, bool hide)
{
    try
    {
        model.UpdatePresetRow(presetKey, id, lastWriteTime, hide, false, &keys);
        model.LinkPresetToCharacteristics(id.characteristics, presetKey, keys.characteristics);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("database", kLogError, "Error on updatePresetFromFile ", PresetDataId::ToString(id), ": ",
                    error.what());
    }
}

bool AddSavedPresetRow(PresetBrowserModel& model, const PresetDataId& id, const std::string& path,
                       bool hidden)
{
    Database* database = model.GetDatabase();
    if (database == nullptr)
        return true;
    try
    {
        // A save through a linked bank folder is listed under the link's
        // name, as the scan lists it, unless the link leads to another bank
        // folder of the same group: the scan lists that folder's own.
        PresetDataId listed = id;
        std::error_code error;
        if (const fs::path file = GetCanonicalPath(path, /*resolve=*/true);
            id.playlistPreset == 0 && file != fs::path(path) &&
            file.parent_path().parent_path() ==
                fs::canonical(fs::path(path).parent_path().parent_path(), error))
            listed.pack = file.parent_path().filename().string();
        const uint64_t saved = LastWriteSeconds(path);
        // The bank's row and the preset's go in together: another instance
        // deleting the bank meanwhile never leaves the preset in no bank. A
        // file another process holds gets the row from the task that
        // catches up once it is free.
        std::optional<ScopedTransaction> transaction;
        if (!database->HasTransaction())
        {
            transaction.emplace(*database, /*immediate=*/true);
            if (!transaction->Began())
                return database->HasBusyMiss();
        }
        const int64_t key = model.AddOrUpdatePreset(listed, path, saved, {hidden ? 1 : 0, {}});
        if (key == 0)
            return database->HasBusyMiss();
        // Its characteristics are lookups too: the filters find it by them.
        model.RegisterPresetCharacteristics(id.characteristics);
        model.LinkPresetToCharacteristics(id.characteristics, key, model.LoadCharacteristicKeys());
        if (transaction && !transaction->Commit())
            return database->HasBusyMiss();
    }
    catch (const std::filesystem::filesystem_error& error)
    {
        BRENVIK_LOG("database", kLogError, "Saved preset not found for the database: ", error.what());
    }
    return true;
}

int64_t AddPresetFromFile(PresetBrowserModel& model, const PresetDataId& id, const std::string& path,
                          PresetNameSets& keys, uint64_t lastWriteTime, bool hide)
{
    try
    {
        const int64_t key = model.AddOrUpdatePreset(id, path, lastWriteTime, {hide ? 1 : 0, {}}, &keys);
        if (key != 0)
            model.LinkPresetToCharacteristics(id.characteristics, key, keys.characteristics);
        return key;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("database", kLogError, "Error on addPresetFromFile ", PresetDataId::ToString(id), ": ",
                    error.what());
        return 0;
    }
}

} // namespace Brenvik::JuceBrenvikLib
