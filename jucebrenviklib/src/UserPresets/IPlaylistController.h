#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// The playlist controller as the plug-in's saved state reaches it: which
// playlist and song are current, and selecting them again on restore.
class IPlaylistController
{
public:
    virtual ~IPlaylistController() = default;

    // Whether a playlist of that name exists for the instrument (a database
    // query).
    virtual bool PlaylistExists(const std::string& name, int32_t instrumentId) = 0;
    virtual void SetCurrentPlaylist(const std::string& name) = 0;
    virtual std::string GetCurrentPlaylistName() const = 0;
    // Empty when no song is current.
    virtual std::string GetCurrentSongId() const = 0;
    // False when no song of the current playlist has the id.
    virtual bool SelectSongById(const std::string& songId) = 0;
    virtual void SelectSongAt(int32_t group, int32_t position, bool notify) = 0;
};

} // namespace Brenvik::JuceBrenvikLib
