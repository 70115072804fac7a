/*
 * Checks which paths ResolveLoadablePresetFile accepts, using a real folder tree with real links.
 * The test first builds a library, a store working folder with one pack, and three folders outside
 * both, then links some of them in, and only then creates the host over them. Each case is one
 * path and the string expected back, where an empty string means refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserHost.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

// The store's working folder lends a road only the files it holds: a
// folder linked into it, a linked file or ".." lead out of it, and load
// nothing, while a bank folder linked into the library still loads.
TEST(PresetBrowserHostTest, TheStoreWorkingFolderLoadsOnlyTheFilesItHolds)
{
    const Brenvik::testing::TempFolder temp;
    // The expected strings are compared exactly with resolved paths, so links in the temporary
    // folder's own path are resolved up front.
    const fs::path base = fs::canonical(temp.Path());
    const fs::path library = base / "Presets";
    const fs::path working = base / "tmp" / "1a2b-3c4d-5e6f-7a8b";
    const fs::path presets = working / "Pack A" / "Presets";
    const fs::path outside = base / "Elsewhere";
    const fs::path disk = base / "Disk" / "Bank";
    for (const fs::path& folder : {library, presets, outside, disk, base / "tmp" / "Other"})
        fs::create_directories(folder);
    // Each refused file really exists, so an empty answer comes from where it lies and not from
    // its absence.
    for (const fs::path& file : {presets / "Lead.preset", outside / "Secret.preset", disk / "Bass.preset",
                                 base / "tmp" / "Other" / "Pad.preset"})
        std::ofstream(file) << "x";
    fs::create_directory_symlink(outside, working / "Linked");
    fs::create_symlink(outside / "Secret.preset", presets / "Link.preset");
    fs::create_directory_symlink(disk, library / "Linked Bank");

    // The database file is not created; the presets root is taken from its path alone.
    PresetFolders folders((library / "db.db3").string());
    folders.SetStoreWorkingFolder(working.string());
    const PresetBrowserHost host(folders, nullptr);
    struct Case
    {
        fs::path path;
        std::string loads;
    };
    const std::string lead = (presets / "Lead.preset").string();
    const std::string bass = (library / "Linked Bank" / "Bass.preset").string();
    // Accepted paths come back in one normal form: the ".." detour through "Presets" yields the
    // plain path, and the bank's real path on disk yields the path through the library's link.
    // Folders are refused even inside the working folder.
    const Case cases[] = {
        {lead, lead},
        {presets / ".." / "Presets" / "Lead.preset", lead},
        {working / "Linked" / "Secret.preset", ""},
        {outside / "Secret.preset", ""},
        {presets / "Link.preset", ""},
        {working / ".." / "Other" / "Pad.preset", ""},
        {presets, ""},
        {working, ""},
        {bass, bass},
        {disk / "Bass.preset", bass},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.ResolveLoadablePresetFile(c.path.string()), c.loads) << c.path;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
