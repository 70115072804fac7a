#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// A preset of an imported legacy concert: its position among its
// playlist's presets, the path of its copy, the copy's file name and a
// fresh identifier.
struct LegacyPreset
{
    int32_t index = 0;
    std::string path;
    std::string name;
    std::string id;
};

// One playlist of a legacy concert; it becomes one song.
struct LegacyPlaylist
{
    int32_t index = 0;
    std::string name;
    std::string notes;
    std::vector<LegacyPreset> presets;
};

// New playlist name to the legacy playlists that become its songs.
using ImportedPlaylistMap = std::map<std::string, std::vector<LegacyPlaylist>>;

} // namespace Brenvik::JuceBrenvikLib
