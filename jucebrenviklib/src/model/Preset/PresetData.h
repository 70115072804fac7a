#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "basictools/stlutils/Version.h"
#include "jucebrenviklib/src/model/Preset/TextArchive.h"

// The preset records. Every place that stores presets as bytes (preset files,
// the host's state, exports, the favourite side files of factory presets)
// uses their text archive. Records are plain values: copies share nothing.
namespace Brenvik::JuceBrenvikLib
{

// Identity and metadata of one preset.
struct PresetDataId
{
    static constexpr uint32_t kClassVersion = 7;
    // Later programs may have written versions 8 and 9; above that we refuse.
    static constexpr uint32_t kHighestReadableVersion = 9;

    PresetDataId() = default;
    PresetDataId(std::string name, std::string pack, std::string type, std::string soundDesigner,
                 int32_t mode);

    // Archived members, in archive order.
    std::string name;
    std::string pack;
    int32_t instrumentId = 0;
    std::string soundDesigner;
    std::string legacyType = "Unknown";
    std::vector<std::string> legacyCharacteristics;
    bool isFactory = false;
    bool isFavorite = false;
    std::string comment;
    uint64_t timeLastSave = 0; // whole seconds since 1 January 1970
    std::string instrumentVersion;
    uint8_t extraFlag1 = 0;
    uint8_t extraFlag2 = 0;
    uint8_t extraFlag3 = 0;
    int32_t mode = 0; // 0 single preset, anything else multi
    int32_t variationIndex = -1;
    std::vector<int32_t> variationList;
    std::string extraText;
    // Keys other than the ones below are kept and written back unchanged.
    std::map<std::string, std::string> metadata;

    // Stored only as keys of metadata.
    int32_t playlistPreset = 0;
    int32_t hardwareVersion = -1;
    int32_t isInitPreset = -1;
    std::string originalPackName;
    std::string originalPresetName;
    bool originalFactory = false;
    int32_t instrumentPart1 = 0;
    int32_t instrumentPart2 = 0;
    std::string instrumentVersionPart1;
    std::string instrumentVersionPart2;
    int32_t variationIndexPart1 = -1;
    int32_t variationIndexPart2 = -1;
    std::string quenzVersionFirst;
    std::string quenzVersionLast;
    std::string artist;
    std::string type;
    std::string subtype;
    std::map<std::string, std::vector<std::string>> characteristics;

    // Never archived; copied with the id.
    std::string defaultType = "Custom";
    std::string transientText;
    // Set by the preset manager while the plug-in runs: the preset was
    // converted to a multi preset, and both its parts were filled then.
    std::array<uint8_t, 2> transientFlags{0, 0};
    static constexpr size_t kConvertedToMultiFlag = 0;
    static constexpr size_t kBothPartsFilledFlag = 1;
    // Set on a preset restored from the host's saved state.
    bool readFromHostState = false;

    // Brings metadata in line with the members stored there, as before
    // writing: "Tags" goes, each member sets or removes its key.
    void SyncMetadata();

    // Derives the current type, subtype and grouped characteristics from the
    // first-generation fields, and renames retired words.
    void ApplyTypeUpdates();
    // Sound-design repairs. The first type of the taxonomy that lists the
    // subtype becomes the type; true when the type changed.
    bool FixTypeFromSubtype();
    // Kinds the taxonomy knows keep only its words; returns true.
    bool FilterCharacteristics();
    // Fills the player part fields from the product's version: the first
    // one of a factory preset that has none, and with last the last one.
    static void StampQuenzVersions(int32_t instrumentId, PresetDataId& id, bool last);

    // One line for the log: name, designer, bank, instrument and variation,
    // type, subtype, single or multi, characteristics, user or factory.
    static std::string ToString(const PresetDataId& id);

    // Compares what identifies a preset and what the user edits; the legacy
    // fields, the variation and the metadata-only members are not compared.
    friend bool operator==(const PresetDataId& a, const PresetDataId& b);
};

struct FileToImport;
struct FileToExport;

// The outcome of an export: on failure, the text to show.
struct ExportResult
{
    bool success = false;
    std::string message;
};
// The message of an export the user stopped.
constexpr const char* kExportCancelled = "The export was cancelled.";

// What a long export or import tells while it runs, and how it is stopped;
// both may be left empty. done counts the presets written.
struct ArchiveProgress
{
    std::atomic<uint64_t>* done = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

// The preset: parameter values and texts, the id and, for a multi preset, the
// ids of its children and of their parts.
struct PresetData
{
    static constexpr uint32_t kClassVersion = 7;
    static constexpr uint32_t kHighestReadableVersion = 9;
    // The names a preset or state may hold (the keys of its maps and
    // metadata, the words of its lists, its children's included) and their
    // bytes: an archive that holds more is refused before it sizes them.
    static constexpr uint64_t kMaxNames = 65536;
    static constexpr uint64_t kMaxNameBytes = uint64_t{4} << 20;

    std::map<std::string, float> paramValues;
    std::map<std::string, std::string> paramTexts;
    PresetDataId id;
    std::vector<PresetDataId> children;
    std::vector<std::vector<PresetDataId>> childrenParts;

    // Bank names of imported presets are cut to this many bytes.
    static constexpr size_t kMaxImportedBankNameBytes = 24;
    // Sees (and may change) each imported preset and its extra files.
    using ImportHook = std::function<void(PresetData& preset, std::vector<FileToImport>& files)>;
    // Where an import puts what it carries. The bank image goes to
    // bankImageFolder / bankImageFileName (the pack images folder when
    // empty); extra files go below filesRoot, and none are written when it
    // is empty.
    struct ImportFolders
    {
        std::string bankImageFolder;
        std::string bankImageFileName = "__Bank_Image";
        std::filesystem::path filesRoot;
    };
    // Appends the presets of an exchange archive to presets, in entry name
    // order, writing their extra files; presets whose files could not all be
    // written go to failedIds instead. False when the archive cannot be read
    // or an entry failed (the other entries are still imported).
    static bool Import(const std::string& archivePath, std::vector<PresetData>& presets,
                       std::vector<PresetDataId>& failedIds, const ImportHook& onPreset,
                       const ImportFolders& folders);
    // The same with each imported preset handed to take as it is read (it
    // may keep or move it), one member in memory at a time; a cancel stops
    // before the next member (the count of progress is take's to keep).
    // Given skipped, a member that is no preset to read (a link, one larger
    // than a preset file, a second member of a name) is left out with why
    // instead of failing the import, and so is one that does not read.
    using ImportSink = std::function<void(PresetData& preset)>;
    struct SkippedMember
    {
        std::string name;
        // In the user's words: "is a symbolic link, not a preset".
        std::string reason;
    };
    static bool Import(const std::string& archivePath, const ImportSink& take,
                       std::vector<PresetDataId>& failedIds, const ImportHook& onPreset,
                       const ImportFolders& folders, const ArchiveProgress& progress,
                       std::vector<SkippedMember>* skipped = nullptr);
    // The identities of an archive's presets, as the import names them
    // (presets it would drop left out), from each member's head; false when
    // the archive cannot be read.
    static bool ReadArchivePresetIds(const std::string& archivePath, std::vector<PresetDataId>& ids);
    // Lists the extra files of an exported preset.
    using ExportHook = std::function<void(PresetData& preset, std::vector<FileToExport>& files)>;
    // Writes presets (made user presets in place, player singles converted)
    // and the first preset's bank image from bankImageFolder (the pack
    // images folder when empty) into an exchange archive, through a
    // temporary file: a failed export leaves what was at archivePath.
    static ExportResult Export(const std::string& archivePath, std::vector<PresetData>& presets,
                               const ExportHook& onPreset, const std::string& bankImageFolder = {});
    // The same with the presets handed over one at a time (null once none
    // is left; each is converted where it lies), so that the archive is
    // written as they come and never stands whole in memory.
    using ExportSource = std::function<PresetData*()>;
    static ExportResult Export(const std::string& archivePath, const ExportSource& next,
                               const ExportHook& onPreset, const std::string& bankImageFolder,
                               const ArchiveProgress& progress);

    // Brings a preset just read to the form the current instruments expect:
    // type updates of the id and the children's ids, then one update pass
    // for the preset and one per child. Returns true; a rule that meets
    // missing data leaves as an exception.
    bool ApplyCompatibilityUpdates();
    // One update pass: index 0 is the preset itself, i the child i - 1
    // (std::out_of_range beyond the children).
    void ApplyParameterUpdates(uint32_t childIndex);

    // Erases the listed names that are present; true when any was erased.
    static bool RemoveParameters(PresetData& preset, const std::vector<std::string>& valueNames,
                                 const std::vector<std::string>& textNames);

    PresetData() = default;
    // The preset that places the id in child position child of source (0:
    // the preset itself, as a preset of instrumentId). std::out_of_range for
    // a child source does not have.
    PresetData(const PresetDataId& placed, const PresetData& source, uint32_t child, int32_t instrumentId);

    // Sound-design repairs: drops the texts whose names hold
    // "__STATE__RESERVED__" (true when one went), and gives the macro names
    // of the active slot one capital letter ("FX" stays whole).
    bool RemoveReservedStateParameters();
    bool NormalizeMacroNames();

    // The variation selected by the preset's parameter, stored in the id (0),
    // in part 1 or part 2 and their child. False when the preset lacks the
    // selecting parameter.
    static bool ComputeVariationIndex(PresetData& preset, uint32_t which);
    // The id's line, then one " Single - " line per child.
    static std::string ToString(const PresetData& preset);

    // ---- Moving a preset between layouts (the maps' names and the ids) ----
    // Makes the record the preset of slot 1 or 2 of a new player preset
    // (instrument 60) of that mode.
    bool ConvertPresetToHalvecSlot(uint32_t slot, int32_t mode);
    // Empties slot 1 or 2 of a player preset; its number of children stays.
    bool RemoveSlot(uint32_t slot);
    // Makes the record the preset that was in the player's slot.
    bool ConvertHalvecSlotToPluginSingle(uint32_t slot, bool keepNameAndPack);
    // Moves the parameters of part source to part destination of a preset of
    // an instrument with numbered parts, dropping every other parameter.
    void ConvertPresetChildXToChildY(int32_t source, int32_t destination);

    // ---- The parts of a multi preset ----
    // 0 (with an info line) for a slot the preset does not have.
    static int32_t GetSlotInstrumentId(const PresetData& preset, uint32_t slot);
    // The preset's instrument, then its children's in child order.
    static std::vector<int32_t> GetInstrumentIds(const PresetData& preset);
    // Empty (with an info line) for a slot the preset does not have.
    static std::string GetSlotInstrumentVersion(const PresetData& preset, uint32_t slot);
    // Its first three numbers; a build number after them is cut.
    static Version GetSlotInstrumentVersionNumber(const PresetData& preset, uint32_t slot);
    // Puts a single preset into slot 1 or 2 of a player preset of mode 1.
    static bool ReplaceHalvecSlotWithPluginSingle(PresetData& target, const PresetData& source,
                                                  uint32_t slot);
    // A player preset takes the effect selectors of its first child's instrument.
    static bool SetFxSelectorsFromChild(PresetData& preset);

    // ---- Macros ----
    // The entries of one macro (macroIndex from 0, with singleMacro) or of
    // all four, of the preset or of one child; with onlyUnmapped only the
    // mapping slots that map nothing. True when an entry was erased.
    static bool RemoveMacrosParameters(PresetData& preset, uint32_t child, bool onlyUnmapped,
                                       uint32_t macroIndex, bool singleMacro);
    // Gives the macros (or the one of macroIndex) their default names.
    static bool ResetMacroNames(PresetData& preset, uint32_t macroIndex, bool singleMacro);

    // Flags of ReadPresetFile and ReadPresetId: the name and bank follow the
    // file's own names (in the record read; the file is never written), and
    // the record is brought up to date.
    static constexpr uint32_t kReadCheckFileSystem = 1;
    static constexpr uint32_t kReadApplyCompatibility = 2;
    static constexpr uint32_t kReadForManager = kReadCheckFileSystem | kReadApplyCompatibility;
    // The largest preset file read: a preset of every parameter with long
    // texts stays far below it (the factory bank's are about 70 kB). A
    // larger file is refused before any of it is read.
    static constexpr uint64_t kMaxPresetFileBytes = uint64_t{2} << 20;
    // Why path cannot be read as a preset file because of its size; empty
    // when it may be read (or cannot be examined: the read then says why).
    static std::string PresetFileSizeError(const std::string& path);

    // ---- Preset ids from files ----
    // Reads only the id (the head of the archive); kReadCheckFileSystem
    // corrects name and pack from the file's place, kReadApplyCompatibility
    // applies the type updates. A factory preset takes the favourite flag of
    // its side file. False (and a log line) on any failure, id untouched.
    static bool ReadPresetId(const std::string& path, PresetDataId& id, uint32_t flags);
    // Makes the id's name and pack those of the file's place (the pack of a
    // playlist preset stays); the file itself is left as it is.
    static void CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& id);
    // The favourite flag of a factory preset, kept beside the factory files.
    // Reading ignores a missing side file and throws on a damaged one;
    // writing throws when the side file cannot be written.
    static std::filesystem::path GetFactoryModifiedFilePath(const std::filesystem::path& presetPath);
    // The side files of the factory presets below readOnlyRoot (a bank that
    // ships read-only, inside the plug-in) lie below folder instead, under
    // the same names: folder / (their folder's path from readOnlyRoot). An
    // empty readOnlyRoot puts every side file beside its bank. Process-wide.
    static void SetFactorySideFilesFolder(const std::string& readOnlyRoot, const std::string& folder);
    static void ReadFactoryModifiedFile(const std::string& path, PresetDataId& id);
    static bool WriteFactoryModifiedFile(const std::string& path, const PresetDataId& id);

    // Writes the archive beside the file, reads it back and compares it, and
    // only then puts it in the file's place: a failed write leaves the old
    // file as it was. False (and a log line) on any failure, with its reason
    // in why when given.
    static bool WritePresetFile(const std::string& path, const PresetData& preset,
                                std::string* why = nullptr);
    // Reads the file's archive into preset; with kReadApplyCompatibility the
    // record is brought up to date. A missing, damaged, truncated or too new
    // file is logged and gives false with preset untouched (and the reason
    // in why when given).
    static bool ReadPresetFile(const std::string& path, PresetData& preset, uint32_t flags,
                               std::string* why = nullptr);
    // Writes the preset at its file path under root (GetPresetFilePath with
    // its own factory flag). A preset without a name or bank, or whose name
    // or bank is no single file name, is refused with a log line (and the
    // reason in why, as for WritePresetFile).
    static bool SaveToFile(const PresetData& preset, const std::string& root, std::string* why = nullptr);

    // Equal ids, values within 1e-5 of each other, identical texts and child
    // ids. The first differing value is logged in "preset".
    friend bool operator==(const PresetData& a, const PresetData& b);
};

// Reads the head of a preset archive (up to and including the id) and stops
// before the parameter maps.
struct PresetDataParseHelper
{
    std::map<std::string, float> paramValues;
    std::map<std::string, std::string> paramTexts;
    PresetDataId id;
};

// The side file that keeps the favourite flag of a factory preset.
struct PresetDataFactoryModified
{
    static constexpr uint32_t kClassVersion = 7;
    bool isFavorite = false;
};

// One file carried inside an export.
struct FileToImport
{
    static constexpr uint32_t kClassVersion = 1;
    std::filesystem::path relativePath;
    std::vector<char> content;
};

// One file to carry with an exported preset: read from sourcePath, carried
// (and imported) under relativePath. The providers may note what the file
// is for in purpose.
struct FileToExport
{
    std::string sourcePath;
    std::string relativePath;
    std::string purpose;
};

// Writes the files-list archive of the files that can be read whole onto
// stream (nothing when none can); the others are logged and left out.
// Failures of the stream leave as exceptions.
void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files);
// Reads a files-list archive into files. Entries whose path could leave the
// import's destination (absolute, "..", NUL) are logged and dropped. False
// (with a log line) when no list could be read.
bool ReadFilesFromStream(std::istream& stream, std::vector<FileToImport>& files);
// A relative path that stays below the folder it is joined to.
bool IsSafeRelativePath(const std::filesystem::path& path);

// Record steps of the archive. Writing modifies the record: values that are
// not finite become 0 and the id's metadata is rebuilt from its members.
void Save(TextArchiveWriter& archive, PresetDataId& id);
void Save(TextArchiveWriter& archive, PresetData& preset);
void Save(TextArchiveWriter& archive, const PresetDataFactoryModified& record);
void Save(TextArchiveWriter& archive, const FileToImport& file);
void Save(TextArchiveWriter& archive, const std::vector<FileToImport>& files);

void Load(TextArchiveReader& archive, PresetDataId& id);
void Load(TextArchiveReader& archive, PresetData& preset);
void Load(TextArchiveReader& archive, PresetDataParseHelper& head);
void Load(TextArchiveReader& archive, PresetDataFactoryModified& record);
void Load(TextArchiveReader& archive, FileToImport& file);
void Load(TextArchiveReader& archive, std::vector<FileToImport>& files);

// One whole archive (header, record, closing line feed) on a stream.
template <typename Record> void WriteArchiveToStream(std::ostream& stream, Record& record)
{
    TextArchiveWriter archive(stream);
    Save(archive, record);
    archive.Close();
}

// One whole archive from the stream's current position; the stream is left
// just after the record, where a second archive may follow.
template <typename Record> void ReadArchiveFromStream(std::istream& stream, Record& record)
{
    TextArchiveReader archive(stream);
    Load(archive, record);
}

// The preset archive writer: the text archive of one PresetData.
void WritePresetDataToStream(std::ostream& stream, PresetData& preset);

// Reads one PresetData archive into preset (normally freshly constructed) and
// returns it. No compatibility update is applied. Errors of the archive and
// of a too-high version leave as exceptions; preset is then partly filled.
PresetData& LoadPresetDataFromStream(PresetData& preset, std::istream& stream);

// The key prefix of a multi preset's child parameters and the child's shown
// name, for the product of instrumentId; two empty texts for child 0 of the
// multi-slot players and for products without parts.
std::pair<std::string, std::string> GetPresetChildKeyAndName(uint32_t child, int32_t instrumentId);

// The effect selectors (a, b) of a player preset's first instrument.
std::pair<int32_t, int32_t> GetDefaultFxSelectors(int32_t instrumentId);

// The instruments whose presets hold presets of other instruments in slots.
bool IsMultiSlotInstrument(int32_t instrumentId);
// The current preset player, whose presets the conversions build.
inline constexpr int32_t kPresetPlayerInstrument = 60;
// The build version of the product, stamped into the player's presets.
inline constexpr const char* kProgramVersionText = "1.7.4.6366";

// The part fields of slot 1 or 2 of a player preset's id: those of part,
// or none when part is null.
void SetPartFields(PresetDataId& id, uint32_t slot, const PresetDataId* part);

// Keeps a multi-slot player preset's part fields in line with its children.
void FillPartInstruments(PresetData& preset);

// Saved version against a reference on their first three numbers, each read
// as atoi reads it; only the first 8 characters of the reference count.
bool IsVersionLower(const std::string& saved, const std::string& reference);
bool IsVersionLowerOrEqual(const std::string& saved, const std::string& reference);

// The "Characteristics" metadata text: "Mood,Dark|Warm;Timbre,Bright;".
std::string EncodeCharacteristics(const std::map<std::string, std::vector<std::string>>& characteristics);
// Merges the groups of text into characteristics (a group read replaces the
// list of a group already there).
void DecodeCharacteristics(const std::string& text,
                           std::map<std::string, std::vector<std::string>>& characteristics);

} // namespace Brenvik::JuceBrenvikLib
