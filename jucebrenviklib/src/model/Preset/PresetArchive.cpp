/*
 * Reads presets out of zip archives and writes them into such archives. An archive member holds
 * one preset followed by a list of extra files; a .png member holds such a list with the bank
 * image. Import indexes the archive, refuses members by what the index says of them, then reads
 * the rest one at a time through ImportEntry, which hands finished presets to the sink. Export
 * runs the other way: presets are pulled from the source inside the write callback of
 * WriteFileAtomically. The overloads that take vectors wrap the ones that take a sink or a source.
 */
#include <algorithm>
#include <exception>
#include <fstream>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/ViewStream.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/PresetDescription.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr std::string_view kBankImageSuffix = ".png";

bool IsBankImageEntry(const std::string& name)
{
    // The length comes first: for a shorter name the subtraction would wrap around and compare
    // would throw.
    return name.size() >= kBankImageSuffix.size() &&
           name.compare(name.size() - kBankImageSuffix.size(), kBankImageSuffix.size(), kBankImageSuffix) ==
               0;
}

std::string TrimSpaces(const std::string& text)
{
    // isspace with a locale takes a plain char, also a negative one as the bytes of UTF-8 text can
    // be, which the one-argument isspace does not allow. A text of spaces alone comes out empty.
    const std::locale locale;
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(text[begin], locale))
        ++begin;
    while (end > begin && std::isspace(text[end - 1], locale))
        --end;
    return text.substr(begin, end - begin);
}

// No element of relative below root may be a symbolic link: a link planted
// in the destination would carry the file elsewhere.
bool HasLinkBelow(const std::filesystem::path& root, const std::filesystem::path& relative)
{
    std::filesystem::path walked = root;
    for (const std::filesystem::path& element : relative)
    {
        walked /= element;
        std::error_code error;
        // symlink_status looks at the element itself, not at what it points to. An element that
        // does not exist yet is no link, so folders still to be created pass. root itself is not
        // looked at.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(walked, error)))
            return true;
    }
    return false;
}

// Writes one extra file below root; false (logged) when it was not written.
bool WriteExtraFile(const std::filesystem::path& root, const FileToImport& file)
{
    const std::string destination = file.relativePath.generic_string();
    if (root.empty() || !IsSafeRelativePath(file.relativePath))
    {
        BRENVIK_LOG("preset", kLogError, "Couldn't import additional file: ", destination);
        return false;
    }
    const std::filesystem::path target = root / file.relativePath.lexically_normal();
    const std::filesystem::path parent = target.parent_path();
    // A path of one element, such as a.wav, is logged and not written but counts as no failure, so
    // its preset is still imported; samples/a.wav goes on.
    if (file.relativePath.lexically_normal().parent_path().empty())
    {
        BRENVIK_LOG("preset", kLogError, "Additional file: ", destination, " has an empty parent directory");
        return true;
    }
    // Tested before create_directories, which would follow a link and make folders beyond it.
    if (HasLinkBelow(root, file.relativePath.lexically_normal()))
    {
        BRENVIK_LOG("preset", kLogError, "Couldn't import additional file: ", destination);
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(parent, error))
    {
        std::filesystem::create_directories(parent, error);
        if (error || !std::filesystem::is_directory(parent))
        {
            BRENVIK_LOG("preset", kLogError, "Additional file: could not creat folder for : ", destination);
            return true;
        }
    }
    if (!WriteFileAtomically(target.string(), std::string_view(file.content.data(), file.content.size())))
    {
        BRENVIK_LOG("preset", kLogError, "Couldn't import additional file: ", destination);
        return false;
    }
    return true;
}

// The image is stored under the waiting name given in folders, as the bank may still be renamed.
// ImportedPresets::NameBankImage moves it to the bank's name later, so both must be given the same
// folder and file name. An error in making the folder shows when the write fails, which throws and
// so reaches the skip report of Import.
void WriteBankImage(const PresetData::ImportFolders& folders, const FileToImport& image)
{
    const std::string folder =
        folders.bankImageFolder.empty() ? GetPackImagesFolder() : folders.bankImageFolder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + folders.bankImageFileName;
    if (!WriteFileAtomically(path, std::string_view(image.content.data(), image.content.size())))
        throw std::runtime_error("Couldn't write bank image " + path);
}

// The bank and name an import files a preset under: trimmed, the bank cut
// to its longest; false when either is left empty (the preset is dropped).
bool TrimImportedNames(PresetDataId& id)
{
    id.pack = CutAtCodePoint(TrimSpaces(id.pack), PresetData::kMaxImportedBankNameBytes);
    id.name = TrimSpaces(id.name);
    return !id.pack.empty() && !id.name.empty();
}

// The work on one entry; what fails leaves as an exception. False when the
// preset's file list could not be read.
bool ImportEntry(const std::string& bytes, const PresetData::ImportSink& take,
                 std::vector<PresetDataId>& failedIds, const PresetData::ImportHook& onPreset,
                 const PresetData::ImportFolders& folders, bool isImage)
{
    ViewStream stream(bytes);
    if (isImage)
    {
        std::vector<FileToImport> files;
        // Of several files in the list the last one is the image. An empty or unreadable list
        // leaves no image and is no failure.
        if (ReadFilesFromStream(stream, files) && !files.empty())
            WriteBankImage(folders, files.back());
        return true;
    }

    PresetData preset;
    LoadPresetDataFromStream(preset, stream);
    if (!TrimImportedNames(preset.id))
        return true;

    bool listRead = true;
    std::vector<FileToImport> files;
    const std::streamoff position = stream.good() ? static_cast<std::streamoff>(stream.tellg()) : -1;
    // More than one byte must be left: of 100 bytes, position 98 leaves two and the list is read,
    // position 99 leaves one and the preset has no files.
    if (position >= 0 && static_cast<size_t>(position) + 1 < bytes.size())
        listRead = ReadFilesFromStream(stream, files);
    if (onPreset)
        onPreset(preset, files);

    bool failed = false;
    // The call stands before the ||, so that a failed file does not keep the later ones from being
    // written.
    for (const FileToImport& file : files)
        failed = !WriteExtraFile(folders.filesRoot, file) || failed;
    // A preset lacking one of its files is not handed on, though files written before stay on
    // disk. failedIds is where the caller learns of it; the return value speaks only of the list.
    if (failed)
    {
        failedIds.push_back(preset.id);
        return listRead;
    }
    preset.id.ApplyTypeUpdates();
    // The sink may move the preset away, as the vector overload of Import does, so nothing reads
    // it afterwards.
    take(preset);
    return listRead;
}

// Why a member is no preset to read before its bytes are: a link a zip
// tool stored as one, or more bytes than a preset file holds; empty when it
// may be read.
std::string WhyMemberIsNoPreset(const DirectoryEntry& entry)
{
    constexpr uint16_t kMadeOnUnix = 3;
    constexpr uint32_t kTypeMask = 0170000;
    constexpr uint32_t kLinkType = 0120000;
    // In a zip entry the upper byte of versionMadeBy names the system, and for Unix the upper half
    // of externalAttributes holds the file mode: 0120777 masked with kTypeMask gives 0120000, a
    // link. Entries from other systems are not judged by these bits.
    if ((entry.versionMadeBy >> 8) == kMadeOnUnix &&
        ((entry.externalAttributes >> 16) & kTypeMask) == kLinkType)
        return "is a symbolic link, not a preset";
    // Both sizes come from the index, so an oversized member is refused before its bytes are read.
    // One size over the limit is enough; the message gives the larger.
    if (entry.uncompressedSize > PresetData::kMaxPresetFileBytes ||
        entry.compressedSize > PresetData::kMaxPresetFileBytes)
        return "is too large to be a preset (" +
               std::to_string(std::max(entry.uncompressedSize, entry.compressedSize)) +
               " bytes; a preset file is at most " + std::to_string(PresetData::kMaxPresetFileBytes) +
               " bytes)";
    return {};
}

// The members of an archive by their places, in name order; empty (logged)
// when it cannot be read. A name met twice keeps its first member, the
// later ones named in repeated.
std::optional<std::vector<ZipFile::Member>> ReadArchiveIndex(const std::string& archivePath,
                                                             std::unique_ptr<RegularFileStream>& input,
                                                             std::vector<DirectoryEntry>& entries,
                                                             std::vector<std::string>& repeated)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(archivePath, error))
    {
        BRENVIK_LOG("preset", kLogError, "can only import regular files : ", archivePath);
        return std::nullopt;
    }
    // Members are read one at a time: an archive of thousands of presets
    // never stands whole in memory.
    input = std::make_unique<RegularFileStream>(archivePath);
    try
    {
        if (!input->is_open())
            throw std::runtime_error("cannot open the file: " + input->Why());
        return ZipFile::ReadIndex(*input, entries, &repeated);
    }
    catch (const std::exception& readError)
    {
        BRENVIK_LOG("preset", kLogError, "Couldn't read archive: ", archivePath,
                    " With error : ", readError.what());
        return std::nullopt;
    }
}

} // namespace

bool PresetData::Import(const std::string& archivePath, std::vector<PresetData>& presets,
                        std::vector<PresetDataId>& failedIds, const ImportHook& onPreset,
                        const ImportFolders& folders)
{
    std::vector<PresetData> imported;
    // No skipped list is passed, so a repeated or refused member makes the result false. What was
    // read is appended to presets all the same.
    const bool result =
        Import(archivePath, [&imported](PresetData& preset) { imported.push_back(std::move(preset)); },
               failedIds, onPreset, folders, {});
    for (PresetData& preset : imported)
        presets.push_back(std::move(preset));
    return result;
}

bool PresetData::Import(const std::string& archivePath, const ImportSink& take,
                        std::vector<PresetDataId>& failedIds, const ImportHook& onPreset,
                        const ImportFolders& folders, const ArchiveProgress& progress,
                        std::vector<SkippedMember>* skipped)
{
    std::unique_ptr<RegularFileStream> input;
    // The members refer to entries by pointer and are read from input, so both must live as long
    // as the loop.
    std::vector<DirectoryEntry> entries;
    std::vector<std::string> repeated;
    const std::optional<std::vector<ZipFile::Member>> members =
        ReadArchiveIndex(archivePath, input, entries, repeated);
    if (!members)
        return false;
    const auto skip = [skipped](const std::string& name, std::string reason)
    {
        BRENVIK_LOG("preset", kLogError, "Couldn't import file: ", name, " With error : ", reason);
        if (skipped != nullptr)
            skipped->push_back({name, std::move(reason)});
    };
    // A second member of a name would be saved over the first.
    for (const std::string& name : repeated)
        skip(name, "is a second member of that name (the first was read)");
    // With skipped given, a repeated member is told there and the result stays true; without it,
    // false is the sign the caller gets.
    bool result = repeated.empty() || skipped != nullptr;
    for (const ZipFile::Member& member : *members)
    {
        // Looked at between members: presets already handed to take stay imported, and the result
        // does not tell of the stop.
        if (progress.cancel != nullptr && progress.cancel->load())
            break;
        const std::string& name = member.entry->name;
        const bool isImage = IsBankImageEntry(name);
        try
        {
            // Exchange archives are written stored; compressed bytes would
            // read as a damaged preset.
            if (member.entry->method != 0)
            {
                skip(name, "is compressed (method " + std::to_string(member.entry->method) +
                               "); preset archives hold their members stored, without compression");
                result = false;
                continue;
            }
            if (const std::string why = isImage ? std::string() : WhyMemberIsNoPreset(*member.entry);
                !why.empty())
            {
                skip(name, why);
                // As for repeated members, this is a failure only when the caller has no skipped
                // list. A compressed or unreadable member is one in either case.
                result = result && skipped != nullptr;
                continue;
            }
            // ImportEntry comes before the &&, so it runs even after an earlier member has made
            // result false.
            result = ImportEntry(ZipFile::ReadMember(*input, member), take, failedIds, onPreset, folders,
                                 isImage) &&
                     result;
        }
        catch (const std::exception& entryError)
        {
            skip(name, std::string("could not be read: ") + entryError.what());
            result = false;
        }
        catch (...)
        {
            skip(name, "could not be read");
            result = false;
        }
    }
    return result;
}

bool PresetData::ReadArchivePresetIds(const std::string& archivePath, std::vector<PresetDataId>& ids)
{
    std::unique_ptr<RegularFileStream> input;
    std::vector<DirectoryEntry> entries;
    std::vector<std::string> repeated;
    const std::optional<std::vector<ZipFile::Member>> members =
        ReadArchiveIndex(archivePath, input, entries, repeated);
    if (!members)
        return false;
    // Passes over the members Import refuses, without a report. Names are trimmed as in the
    // import, so an id here has the bank and name the import starts from.
    for (const ZipFile::Member& member : *members)
    {
        if (member.entry->method != 0 || IsBankImageEntry(member.entry->name) ||
            !WhyMemberIsNoPreset(*member.entry).empty())
            continue;
        // The head is the identity; the import itself reports what does not
        // read.
        try
        {
            const std::string bytes = ZipFile::ReadMember(*input, member);
            ViewStream stream(bytes);
            PresetDataParseHelper head;
            ReadArchiveFromStream(stream, head);
            if (TrimImportedNames(head.id))
                ids.push_back(std::move(head.id));
        }
        catch (const std::exception&)
        {
        }
    }
    return true;
}

ExportResult PresetData::Export(const std::string& archivePath, std::vector<PresetData>& presets,
                                const ExportHook& onPreset, const std::string& bankImageFolder)
{
    size_t next = 0;
    // next moves through the caller's own presets, so the changes Export makes to an id stay in
    // them.
    return Export(archivePath,
                  [&]() -> PresetData* { return next < presets.size() ? &presets[next++] : nullptr; },
                  onPreset, bankImageFolder, {});
}

ExportResult PresetData::Export(const std::string& archivePath, const ExportSource& next,
                                const ExportHook& onPreset, const std::string& bankImageFolder,
                                const ArchiveProgress& progress)
{
    // What the archive's members tell the caller: the first preset's bank
    // names the image; a refused preset names the failure.
    bool any = false;
    // False when the file could not even be begun (its folder missing).
    bool begun = false;
    std::string firstPack;
    std::optional<ExportResult> refused;
    const auto cancelled = [&progress] { return progress.cancel != nullptr && progress.cancel->load(); };
    // Member after member straight into the file: a bank of any size is
    // written in the memory of one preset.
    const auto writeArchive = [&](const FileContentSink& sink)
    {
        begun = true;
        ZipWriter archive(sink);
        while (PresetData* preset = next())
        {
            if (cancelled())
                return false;
            PresetDataId& id = preset->id;
            // Converted before the path is built. id refers into the preset, so the lines below
            // see what the conversion changes in it.
            if (id.instrumentId == 60 && id.mode == 0)
                preset->ConvertHalvecSlotToPluginSingle(1, /*keepNameAndPack=*/false);
            if (id.isFactory)
            {
                // The original bank and name are noted before the flag is cleared. The preset goes
                // out as a user preset; exported again, it no longer enters here and keeps what
                // was noted.
                id.originalFactory = true;
                id.originalPackName = id.pack;
                id.originalPresetName = id.name;
                id.isFactory = false;
            }
            const std::string instrument =
                id.instrumentId >= 0 && id.instrumentId < kInstrumentCount
                    ? std::string(GetInstrumentTable()[static_cast<size_t>(id.instrumentId)].name)
                    : std::string();
            const std::string entryName = GetPresetFilePath(id, instrument, false);
            if (!any)
                firstPack = id.pack;
            any = true;
            if (archive.Has(entryName))
            {
                // The first preset of that name stays.
                BRENVIK_LOG("common", kLogWarning, "This file ", entryName, " is already in the ZipFile");
                // A preset passed over here is not counted in progress.done, which can so end
                // below the number of presets.
                continue;
            }
            std::vector<FileToExport> files;
            if (onPreset)
                onPreset(*preset, files);
            // The same order as ImportEntry reads: the preset, then the list.
            std::ostringstream content;
            WritePresetDataToStream(content, *preset);
            AddFilesToStream(content, files);
            if (!archive.Add(entryName, content.view()))
            {
                // Failed means the archive itself could not be written, and the reason is left to
                // why. Otherwise this one preset was refused, and refused carries its name out.
                if (archive.Failed())
                    return false;
                BRENVIK_LOG("preset", kLogError, "Preset ", entryName, " could not be exported in the zip");
                refused = ExportResult{false, "Cannot export preset " + id.name};
                return false;
            }
            if (progress.done != nullptr)
                ++*progress.done;
        }
        if (!any || cancelled())
            return false;
        const std::string imageName = firstPack + std::string(kBankImageSuffix);
        // The image is an extra: without it, or when it cannot be read, the archive is finished
        // all the same. Only a failed archive ends the export here.
        try
        {
            const std::string folder = bankImageFolder.empty() ? GetPackImagesFolder() : bankImageFolder;
            const std::string imagePath = folder + "/" + imageName;
            std::error_code error;
            if (std::filesystem::exists(imagePath, error))
            {
                std::ostringstream content;
                // Wrapped in the same kind of file list as a preset's files, since ImportEntry
                // reads a .png member as such a list and not as a bare image.
                AddFilesToStream(content, {FileToExport{imagePath, imageName, ""}});
                if (!archive.Add(imageName, content.view()))
                {
                    if (archive.Failed())
                        return false;
                    BRENVIK_LOG("preset", kLogError, "Bank image ", imageName,
                                " could not be exported in the zip");
                }
            }
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("preset", kLogDebug, "No bank image found in path : ", imageName,
                        ". error : ", error.what());
        }
        return archive.Finish();
    };

    bool written = false;
    std::string why;
    try
    {
        written = WriteFileAtomically(archivePath, writeArchive, &why);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Cannot export to ", archivePath, " With error : ", error.what());
        return {false, "Cannot export preset archive " + archivePath};
    }
    if (written)
        return {true, {}};
    if (refused)
        return *refused;
    // Tested before the empty list: an export cancelled at its first preset has any still false
    // and would otherwise be told as empty.
    if (cancelled())
        return {false, kExportCancelled};
    // The file was begun and no preset went into it, with nothing refused.
    if (begun && !any && why.empty())
    {
        BRENVIK_LOG("preset", kLogError, "Cannot export an empty preset list", archivePath);
        return {false, "Cannot export an empty preset list"};
    }
    if (why.empty())
        why = "the file could not be written";
    BRENVIK_LOG("preset", kLogError, "Cannot export to ", archivePath, " With error : ", why);
    return {false, "Cannot export preset archive " + archivePath + ": " + why};
}

} // namespace Brenvik::JuceBrenvikLib
