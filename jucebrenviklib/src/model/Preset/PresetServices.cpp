/*
 * Carries exported files through an archive stream and back, and gives presets their variation
 * index and log text. On export each file is read whole and those that can be read go into one
 * archive; on import that archive is read into a local list and filtered by path before the
 * caller's list is replaced. Files that cannot be read or whose paths are refused are logged and
 * left out, while an unreadable archive fails the whole import. The variation index is derived
 * from a named parameter and written to the id and, for a slot, to its child as well.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "basictools/files/RegularFileStream.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr size_t kReadChunk = 8192;

// The whole file, read in chunks; throws when it gives fewer bytes than its
// size promised.
std::vector<char> ReadWholeFile(std::istream& stream)
{
    stream.seekg(0, std::ios::end);
    // tellg gives -1 when the stream has failed, which must be caught before the cast to size_t
    // turns it into a huge size.
    const std::streamoff size = stream.tellg();
    if (size < 0)
        throw std::runtime_error("Failed to read file.");
    stream.seekg(0, std::ios::beg);
    std::vector<char> content(static_cast<size_t>(size));
    for (size_t done = 0; done < content.size();)
    {
        // The last request is cut to what is left: 20000 bytes are asked for as 8192, 8192 and
        // 3616. An empty file never enters the loop and gives an empty vector.
        const size_t asked = std::min(kReadChunk, content.size() - done);
        stream.read(content.data() + done, static_cast<std::streamsize>(asked));
        if (static_cast<size_t>(stream.gcount()) != asked)
            throw std::runtime_error("Failed to read file.");
        done += asked;
    }
    return content;
}

} // namespace

void AddFilesToStream(std::ostream& stream, const std::vector<FileToExport>& files)
{
    std::vector<FileToImport> carried;
    for (const FileToExport& file : files)
    {
        std::error_code error;
        // This overload reports through error instead of throwing. A missing file is only logged
        // here; the is_open test below is what skips it.
        if (!std::filesystem::exists(file.sourcePath, error))
            BRENVIK_LOG("preset", kLogError, "Couldn't find file to export: ", file.sourcePath);
        RegularFileStream source(file.sourcePath);
        if (!source.is_open())
            continue;
        try
        {
            carried.push_back(FileToImport{file.relativePath, ReadWholeFile(source)});
        }
        catch (const std::exception&)
        {
            BRENVIK_LOG("preset", kLogError, "Failed to read file for export: ", file.sourcePath);
        }
    }
    // With no file read, not even an empty archive is written, so a stream given only missing
    // files stays as it was.
    if (!carried.empty())
        WriteArchiveToStream(stream, carried);
}

bool IsSafeRelativePath(const std::filesystem::path& path)
{
    const std::string text = path.generic_string();
    if (text.empty() || text.find('\0') != std::string::npos || path.has_root_path() || path.has_root_name())
        return false;
    // Compares whole path elements, so "a..b" passes while "a/../b" is refused, even though it
    // would resolve inside the destination.
    return std::none_of(path.begin(), path.end(),
                        [](const std::filesystem::path& element) { return element == ".."; });
}

bool ReadFilesFromStream(std::istream& stream, std::vector<FileToImport>& files)
{
    // Read into a local list first, so that a failure halfway leaves the caller's files as they
    // were.
    std::vector<FileToImport> read;
    try
    {
        ReadArchiveFromStream(stream, read);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError,
                    "Failed to read bank image in imported archive. With error : ", error.what());
        return false;
    }
    // An archive names where its files go: none may land outside the
    // destination.
    const auto unsafe = std::remove_if(
        read.begin(), read.end(),
        [](const FileToImport& file)
        {
            if (IsSafeRelativePath(file.relativePath))
                return false;
            BRENVIK_LOG("preset", kLogError,
                        "Refused imported file with unsafe path: ", file.relativePath.generic_string());
            return true;
        });
    read.erase(unsafe, read.end());
    files = std::move(read);
    return true;
}

// Here which is 0 for the preset itself and 1 or 2 for a slot. False means that the instrument has
// variations but its selecting parameter is absent; having nothing to compute counts as success.
bool PresetData::ComputeVariationIndex(PresetData& preset, uint32_t which)
{
    if (InstrumentVariations().empty())
        return true;
    PresetDataId& id = preset.id;
    const int32_t instrumentId = which == 1   ? id.instrumentPart1
                                 : which == 2 ? id.instrumentPart2
                                              : id.instrumentId;
    const VariationInfo* variations = FindInstrumentVariations(instrumentId);
    if (variations == nullptr)
        return true;
    // The player keeps slot parameters under a prefix: for slot 1 and a parameter named
    // "Variations" the key is "_Slot1_Variations".
    const std::string prefix = which == 1 ? "_Slot1_" : which == 2 ? "_Slot2_" : "";
    if (preset.paramValues.count(prefix + variations->parameterName) == 0)
        return false;
    const int32_t index = DeriveVariationIndex(instrumentId, preset.paramValues, prefix);
    if (which == 0)
    {
        id.variationIndex = index;
        return true;
    }
    (which == 1 ? id.variationIndexPart1 : id.variationIndexPart2) = index;
    // The index is held twice, in the id's part field and in the child, and both must agree; a
    // slot without a child updates the part field only.
    if (preset.children.size() >= which)
        preset.children[which - 1].variationIndex = index;
    return true;
}

std::string PresetData::ToString(const PresetData& preset)
{
    std::string text = PresetDataId::ToString(preset.id);
    for (const PresetDataId& child : preset.children)
        text += "\n Single - " + PresetDataId::ToString(child);
    return text;
}

} // namespace Brenvik::JuceBrenvikLib
