/*
 * Derives the mode flags from two marker files and writes one of them. The overloads without a
 * folder add the program-data location and pass on to the others. Nothing is cached, so each query
 * looks at the disk again.
 */
#include "jucebrenviklib/src/model/Preset/SoundDesignMode.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "basictools/CSingleton.h"
#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"

namespace Brenvik::JuceBrenvikLib
{

SoundDesignModeFlags GetSoundDesignMode(const std::string& folder)
{
    // Plain status queries: a folder that cannot be read has no markers.
    const auto exists = [](const std::string& path)
    {
        // The error_code overload reports trouble through its argument instead of throwing.
        std::error_code error;
        return std::filesystem::exists(std::filesystem::status(path, error));
    };
    const bool validator = exists(JoinPresetPath(folder, "validatormode.txt"));
    const std::string marker = JoinPresetPath(folder, "sounddesignmode.txt");
    SoundDesignModeFlags flags;
    if (!exists(marker))
    {
        // The validator marker counts only on this path; a sound-design marker overrides it even
        // when it says "0".
        flags.validatorMode = validator;
        return flags;
    }
    RegularFileStream file(marker);
    char first = '\0';
    const bool read = static_cast<bool>(file.get(first));
    flags.markerPresent = true;
    // Only the first character decides: "0 off" is off, "1" is on. A failed read, as on an empty
    // file, also leaves the mode on.
    flags.soundDesignMode = !read || first != '0';
    return flags;
}

SoundDesignModeFlags GetSoundDesignMode()
{
    return GetSoundDesignMode(CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Brenvik/");
}

bool WriteSoundDesignModeMarker(const std::string& folder, bool on)
{
    return WriteFileAtomically(JoinPresetPath(folder, "sounddesignmode.txt"), on ? "1" : "0");
}

bool WriteSoundDesignModeMarker(bool on)
{
    return WriteSoundDesignModeMarker(
        CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Brenvik/", on);
}

} // namespace Brenvik::JuceBrenvikLib
