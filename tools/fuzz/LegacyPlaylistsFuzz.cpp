// The legacy playlist file ("plugin.concert.xml") inside a ".bplst" or a
// legacy project, as an import reads it and places its presets: read whole,
// or refused with the reader's error; every name and path read is text, and
// every copy it plans lands below the new playlist's folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/stlutils/Utf8Text.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/UserPresets/ImportLegacyQHN.h"
#include "tools/fuzz/FuzzTarget.h"

MORV_FUZZ_TARGET(fuzz_legacy_playlists)
{
    using Brenvik::JuceBrenvikLib::ImportLegacyQHN;
    static const Brenvik::testing::TempFolder folder;
    // A preset the file may name, in its playlist "Set".
    static const bool written = Brenvik::JuceBrenvikLib::PresetData::WritePresetFile(
        folder.Write("Legacy.bplst/Playlist/Set/Warm", ""), Brenvik::JuceBrenvikLib::PresetData());
    if (!written)
        std::abort();
    folder.Write("Legacy.bplst/Playlist/plugin.concert.xml",
                 std::string(reinterpret_cast<const char*>(data), size));
    std::vector<Brenvik::JuceBrenvikLib::LegacyPlaylist> playlists;
    const std::string playlistFolder = folder / "Legacy.bplst/Playlist";
    if (!ImportLegacyQHN::ParseFromFile(playlistFolder, playlists))
        return 0;
    for (const auto& playlist : playlists)
    {
        if (!Brenvik::IsUtf8Text(playlist.name) || !Brenvik::IsUtf8Text(playlist.notes))
            std::abort();
        for (const auto& preset : playlist.presets)
        {
            if (!Brenvik::IsUtf8Text(preset.name) || !Brenvik::IsUtf8Text(preset.path))
                std::abort();
        }
    }
    const ImportLegacyQHN importer(folder / "presets");
    std::vector<ImportLegacyQHN::PresetCopyJob> jobs;
    importer.UpdatePathPresetToMove(playlists, "Legacy", playlistFolder, jobs);
    for (const ImportLegacyQHN::PresetCopyJob& job : jobs)
    {
        if (job.destinationFolder.rfind(folder / "presets/", 0) != 0 ||
            job.destinationFile.rfind(job.destinationFolder, 0) != 0 ||
            job.source.rfind(playlistFolder + "/", 0) != 0)
            std::abort();
    }
    return 0;
}
