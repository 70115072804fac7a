/*
 * Loads the accepted preset names from a JSON file and decides whether a pack name is accepted.
 * Reading is all or nothing: size check, read, parse and entry checks fill a local value, which
 * replaces the caller's only at the end. A process-wide copy is filled on first use, and the
 * getters hand out references into it, so a first read that fails leaves the sets empty for the
 * rest of the process. The pack check gets its names as a parameter and does not touch that copy.
 */
#include "jucebrenviklib/src/model/basics/PresetValidationNames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "basictools/KeptStatic.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kValidationNamesLog = "preset";

// Far above what the shipped lists need, so a damaged or foreign file is
// refused before it is read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
// Counted in bytes, not characters, and inclusive: 256 bytes pass, 257 are refused.
constexpr size_t kMaxNameBytes = 256;

constexpr int32_t kOlvanePacksId = 22;
constexpr int32_t kLibraryPacksId = 26;
constexpr int32_t kWendrixPacksId = 66;

// Entries before a faulty one are already in names when this returns false, so the caller passes
// sets it can throw away. The error names the key or entry; the caller adds the path.
bool ReadNameArray(const nlohmann::json& document, const char* key, NameSet& names, std::string& error)
{
    const auto array = document.find(key);
    if (array == document.end() || !array->is_array())
    {
        error = std::string("no array \"") + key + "\"";
        return false;
    }
    for (const nlohmann::json& entry : *array)
    {
        // The type test has to come first, because get_ref throws when the entry is not a string.
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty() ||
            entry.get_ref<const std::string&>().size() > kMaxNameBytes)
        {
            error = std::string("\"") + key + "\" holds an entry that is not a name: " + entry.dump();
            return false;
        }
        names.insert(entry.get<std::string>());
    }
    return true;
}

template <size_t N> bool Holds(const std::array<std::string_view, N>& set, const std::string& name)
{
    return std::find(set.begin(), set.end(), name) != set.end();
}

} // namespace

bool ReadPresetValidationNames(const std::string& path, PresetValidationNames& names, std::string& error)
{
    std::error_code code;
    // With the error_code argument a missing file is reported through code and does not throw.
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code)
    {
        error = "cannot read \"" + path + "\": " + code.message();
        return false;
    }
    if (size > kMaxFileBytes)
    {
        error = "\"" + path + "\" is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    RegularFileStream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof())
    {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    // The last argument turns exceptions off; malformed text gives a discarded value, which the
    // next check catches.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
    {
        error = "\"" + path + "\" is not a JSON object";
        return false;
    }
    PresetValidationNames read;
    // The first list that fails ends the chain, so error describes that one.
    if (!ReadNameArray(document, "designers", read.designers, error) ||
        !ReadNameArray(document, "tributeArtists", read.tributeArtists, error) ||
        !ReadNameArray(document, "libraryPacks", read.libraryPacks, error))
    {
        error = "\"" + path + "\": " + error;
        return false;
    }
    // The only write to the caller's names, reached once all three lists have passed.
    names = std::move(read);
    return true;
}

const PresetValidationNames& GetPresetValidationNames()
{
    // Initialised once, as a function-local static; threads that arrive during the first call wait
    // for it.
    static const KeptStatic<PresetValidationNames> names(
        []
        {
            PresetValidationNames read;
            std::string path;
            std::string error;
            if (!Resources::GetInstance()->FindFile(kPresetValidationNamesFile, path,
                                                    Resources::LookupLog::kMissAsWarning))
                BRENVIK_LOG_AT(kValidationNamesLog, kLogError,
                               "Preset validation names not found: ", kPresetValidationNamesFile);
            else if (!ReadPresetValidationNames(path, read, error))
                BRENVIK_LOG_AT(kValidationNamesLog, kLogError, "Preset validation names not read, ", error);
            // Also reached after a failure, when read still holds three empty sets.
            return read;
        });
    return names.Get();
}

const NameSet& PresetDesignerNames()
{
    return GetPresetValidationNames().designers;
}

const NameSet& TributeArtistNames()
{
    return GetPresetValidationNames().tributeArtists;
}

const NameSet& LibraryPackNames()
{
    return GetPresetValidationNames().libraryPacks;
}

bool IsAcceptedPack(const std::string& pack, const std::vector<std::string>& knownPacks, int32_t instrumentId,
                    bool singlePreset, const PresetValidationNames& names)
{
    // Comes before the switch, so a known pack passes for any instrument, single preset or not.
    if (std::find(knownPacks.begin(), knownPacks.end(), pack) != knownPacks.end())
        return true;
    // An instrument is checked against its own set alone: "Wendrix 2.0" with instrument 22 is
    // sought in OlvanePackNames and refused.
    switch (instrumentId)
    {
    case kOlvanePacksId:
        return Holds(OlvanePackNames, pack);
    case kWendrixPacksId:
        return Holds(WendrixPackNames, pack);
    case kLibraryPacksId:
        return singlePreset && names.libraryPacks.count(pack) > 0;
    default:
        return false;
    }
}

} // namespace Brenvik::JuceBrenvikLib
