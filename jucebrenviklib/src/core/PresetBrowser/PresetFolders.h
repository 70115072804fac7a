#pragma once

#include <string>
#include <utility>

namespace Brenvik::JuceBrenvikLib
{

// Where the browser's presets live: the user presets root (the folder of
// the database file), the installed presets beside it and the bank
// pictures.
class PresetFolders
{
public:
    explicit PresetFolders(std::string databasePath) : mDatabasePath(std::move(databasePath)) {}

    const std::string& GetDatabasePath() const { return mDatabasePath; }
    // The user presets root: the folder that holds the database file.
    std::string GetPresetsRoot() const;
    // The machine-wide presets root, walked by the population together with
    // the database's own folder; empty: the database's folder only.
    void SetFactoryPresetsRoot(std::string root) { mFactoryPresetsRoot = std::move(root); }
    const std::string& GetFactoryPresetsRoot() const { return mFactoryPresetsRoot; }
    // The sound store's working folder: the presets of a pack downloaded
    // and not installed yet load from there. Not walked by the population.
    void SetStoreWorkingFolder(std::string folder) { mStoreWorkingFolder = std::move(folder); }
    const std::string& GetStoreWorkingFolder() const { return mStoreWorkingFolder; }
    // False when the installation lost the presets it ships with; the
    // preset bar tells the user once its view is built.
    bool ArePresetFoldersIntact() const { return mPresetFoldersIntact; }
    void SetPresetFoldersIntact(bool intact) { mPresetFoldersIntact = intact; }
    // Where bank pictures are kept; empty: the shared pack images folder.
    void SetPackImagesFolder(std::string folder) { mPackImagesFolder = std::move(folder); }
    // The bank's picture; empty when there is no pictures folder.
    std::string GetBankImagePath(const std::string& bankName) const;

    // Whether path, links resolved, lies inside folder.
    static bool IsInsideFolder(const std::string& path, const std::string& folder);

private:
    std::string mDatabasePath;
    std::string mFactoryPresetsRoot;
    std::string mStoreWorkingFolder;
    bool mPresetFoldersIntact = true;
    std::string mPackImagesFolder;
};

} // namespace Brenvik::JuceBrenvikLib
