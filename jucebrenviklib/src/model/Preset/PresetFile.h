#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

// left + "/" + right, without doubling a separator; an empty side adds
// nothing.
std::string JoinPresetPath(const std::string& left, const std::string& right);

// root / "Factory" or "User" / the id's bank / its name. The root may be
// empty, which gives a relative path.
std::string GetPresetFilePath(const PresetDataId& id, const std::string& root, bool factory);

// Whether the id's name and bank can each be one file or folder name, so
// that its file path stays inside its bank's folder.
bool HasSafePresetPath(const PresetDataId& id);

// The longest preset or bank name a save takes, in bytes: the file or
// folder it names, and what a save writes beside it (its temporary copy,
// side files), must fit the file system's 255 bytes a name.
inline constexpr size_t kMaxPresetNameBytes = 200;

// Why a preset of that id cannot be saved under its name and bank for their
// length, in the user's words; empty when both fit, or when path (its file)
// is a file already there, which a save writes over in place.
std::string PresetNameLengthError(const PresetDataId& id, const std::string& path = {});

// Why a preset file cannot be written into folder (made when missing):
// the folder cannot be made, or written, with the system's reason; empty
// when it can. Makes nothing.
std::string PresetFolderError(const std::filesystem::path& folder);

// The variation index derived afresh from the preset's variation parameter
// (an index already set is kept unless it is -1).
void ResolvePresetVariation(PresetData& preset);

// Removes presetsRoot / "tmp" with its content; true when anything was
// removed. A missing folder is no error.
bool ClearPresetUndoFolder(const std::string& presetsRoot);

} // namespace Brenvik::JuceBrenvikLib
