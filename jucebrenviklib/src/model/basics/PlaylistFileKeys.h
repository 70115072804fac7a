#pragma once

#include <string_view>

// The keys of the user's tag and playlist files, and the names of the older
// preset player's playlist and project data that the legacy importer reads.
namespace Brenvik::JuceBrenvikLib
{

// Tag files and playlist files share one vocabulary of JSON keys.
namespace TagFileKeys
{
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kDisplayName = "display_name";
inline constexpr std::string_view kPath = "path";
inline constexpr std::string_view kIdx = "idx";
inline constexpr std::string_view kUuid = "uuid";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kShowInMenu = "show_in_menu";
inline constexpr std::string_view kDateAdded = "date_added";
inline constexpr std::string_view kInstrument = "instrument";
// The tagged presets of a tag, and the entries of a playlist's song.
inline constexpr std::string_view kPresets = "presets";
inline constexpr std::string_view kSongs = "songs";
// Only the sound store's own state file writes it, beside "version".
inline constexpr std::string_view kIsPreview = "is_preview";

// A tag writer always writes this version.
inline constexpr int kTagFileVersion = 1;
} // namespace TagFileKeys

namespace PlaylistFileKeys = TagFileKeys;

namespace LegacyImportNames
{
inline constexpr std::string_view kUserFolder = "User";
inline constexpr std::string_view kPlaylistFolder = "Playlist";
inline constexpr std::string_view kPlaylistsFolder = "Playlists";
// An XML file whose root element is "rootnode".
inline constexpr std::string_view kPlaylistFile = "plugin.concert.xml";
inline constexpr std::string_view kPlaylistElement = "playlist";
// Counted in document order inside a "playlist" element.
inline constexpr std::string_view kPresetElement = "preset";
inline constexpr std::string_view kNameAttribute = "name";
inline constexpr std::string_view kNotesAttribute = "notes";
inline constexpr std::string_view kPathAttribute = "path";
inline constexpr std::string_view kProjectsFolder = "projects";
inline constexpr std::string_view kProjectInfoFile = "project_info.xml";
inline constexpr std::string_view kConcertExtension = ".quenzconcert";
inline constexpr std::string_view kPlaylistBackup = "PlaylistBackup.zip";
inline constexpr std::string_view kProjectsBackup = "ProjectsBackup.zip";
} // namespace LegacyImportNames

// The built-in tag of liked presets; never looked up among the user's tags.
inline constexpr std::string_view LikedTagName = "Liked";

// Exported playlist files; compared as a whole text, dot included.
inline constexpr std::string_view kPlaylistExtension = ".bplst";

} // namespace Brenvik::JuceBrenvikLib
