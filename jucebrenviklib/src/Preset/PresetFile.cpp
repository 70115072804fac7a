/*
 * Saves presets to disk and loads them, working on a spare copy both ways so that bad data
 * replaces neither the file nor the caller's preset. A write serialises to memory, parses those
 * bytes again, compares the result with the input and then hands them to an atomic file write. A
 * read parses into a local preset, fills in an unresolved variation, applies compatibility updates
 * on request and moves the result to the caller.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/Preset/PresetData.h"
#include "jucebrenviklib/src/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// An old preset's variation comes from its variation parameter; a value that
// is not a number reads as the first variation.
void ResolvePresetFileVariation(PresetData& preset)
{
    // -1 marks an unresolved variation; with any other value both index and mode stay as loaded.
    if (preset.id.variationIndex != -1)
        return;
    preset.id.variationIndex = DeriveVariationIndex(preset.id.instrumentId, preset.paramValues);
    // Instrument 7 takes its mode from the index just derived, so this step must come second:
    // index 0 gives mode 0, while 1 or 2 gives mode 1.
    if (preset.id.instrumentId == 7)
        preset.id.mode = preset.id.variationIndex != 0 ? 1 : 0;
}

} // namespace

bool PresetData::WritePresetFile(const std::string& path, const PresetData& preset)
{
    if (path.empty())
    {
        BRENVIK_LOG("preset", kLogError, "Couldn't write preset file, empty path");
        return false;
    }
    const std::filesystem::path file(path);
    if (std::filesystem::exists(std::filesystem::symlink_status(file)))
        BRENVIK_LOG("preset", kLogInfo, "Writing preset to a file that already exists.\"", path, "\"");
    if (file.has_parent_path() && !std::filesystem::exists(file.parent_path()))
        std::filesystem::create_directories(file.parent_path());

    std::string bytes;
    try
    {
        // Writing refreshes the id's metadata: a copy keeps the caller's
        // record as it was.
        PresetData written = preset;
        std::ostringstream stream;
        WritePresetDataToStream(stream, written);
        bytes = stream.str();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Failed to write data to \"", path,
                    "\" with error : ", error.what());
        return false;
    }

    // The bytes are proved before they replace anything on disk.
    try
    {
        // Uses the same loader as ReadPresetFile but without its variation and compatibility
        // steps, so the comparison sees the values as stored.
        std::istringstream stream(bytes);
        PresetData readBack;
        LoadPresetDataFromStream(readBack, stream);
        if (!(readBack == preset))
        {
            BRENVIK_LOG("preset", kLogError, "error while writing preset ", preset.id.pack, "/",
                        preset.id.name);
            return false;
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "Failed to check for errors in file \"", path,
                    "\" with error : ", error.what());
        return false;
    }

    if (!WriteFileAtomically(path, bytes))
    {
        BRENVIK_LOG("preset", kLogError,
                    "could not reopen preset for save for error checking permissions: ", path);
        return false;
    }
    BRENVIK_LOG("preset", kLogNotice, "save preset to file : ", path);
    return true;
}

bool PresetData::ReadPresetFile(const std::string& path, PresetData& preset, uint32_t flags)
{
    std::ifstream stream(path, std::ios::binary);
    std::error_code error;
    // Opening a directory as a stream can succeed on some platforms, hence the separate test. The
    // error_code overload does not throw on a file system error, which matters outside the try.
    if (!stream.is_open() || std::filesystem::is_directory(path, error))
    {
        BRENVIK_LOG("preset", kLogError, "Could not read preset. File not found: \"", path, "\"");
        return false;
    }
    try
    {
        // Read aside: a file that fails half-way leaves the caller's preset
        // (the sound playing) as it was.
        PresetData read;
        LoadPresetDataFromStream(read, stream);
        ResolvePresetFileVariation(read);
        if ((flags & kReadApplyCompatibility) != 0)
            read.ApplyCompatibilityUpdates();
        // The move comes after the steps that may throw. From here on read is moved from, so the
        // log line below uses preset.
        preset = std::move(read);
    }
    catch (const std::exception& readError)
    {
        BRENVIK_LOG("preset", kLogError, "Invalid preset : could not read data \"\"", path,
                    "\"\" with error : ", readError.what());
        return false;
    }
    catch (...)
    {
        // An exception not derived from std::exception offers no what(), so the message goes out
        // without a reason.
        BRENVIK_LOG("preset", kLogError, "Invalid preset : could not read data \"\"", path, "\"\"");
        return false;
    }
    BRENVIK_LOG("preset", kLogInfo, "+ preset ", preset.id.name, " in bank ", preset.id.pack, " from file \"",
                path, "\"");
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
