#pragma once

#include <string>

#include "jucebrenviklib/src/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

// Where a preset's file lives below root: the factory or user folder, its
// pack, its name. An empty root gives the relative path that messages and
// keys use.
inline std::string GetPresetFilePath(const std::string& root, const PresetDataId& id, bool factory)
{
    std::string path = root;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += factory ? "Factory" : "User";
    path += '/';
    path += id.pack;
    path += '/';
    path += id.name;
    return path;
}

} // namespace Brenvik::JuceBrenvikLib
