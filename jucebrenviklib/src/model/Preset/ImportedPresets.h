#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/model/Preset/IPresetImportTargets.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserModel;

// The saving of the presets an exchange archive brought as user presets: a
// bank that would mix them with presets already there is renamed to a free
// numbered name, and so is a preset whose name is taken, so that nothing is
// overwritten; the bank image gets the bank's name; the browser's lists are
// refreshed once at the end. Message thread.
class ImportedPresets
{
public:
    // targets is what the saving asks of the preset manager; it outlives
    // the imports.
    explicit ImportedPresets(IPresetImportTargets& targets) : mTargets(targets) {}
    ImportedPresets(const ImportedPresets&) = delete;
    ImportedPresets& operator=(const ImportedPresets&) = delete;

    // All the steps below at once; presets then hold the names they were
    // saved under.
    void AddToDataBase(std::vector<PresetData>& presets, bool keepInstrumentVersion);
    // The same in steps: the bank (renamed as above, its image named after
    // it), the saves of presets [begin, end) into it, then the browser's
    // lists once.
    std::string PrepareBank(const std::vector<PresetData>& presets);
    void Save(std::vector<PresetData>& presets, const std::string& bank, size_t begin, size_t end,
              bool keepInstrumentVersion);
    void Finish();

    // The steps of a bank read member by member (a task's thread may run
    // them; database is then its connection's): the bank of the presets'
    // ids, their first's renamed when one of them would mix with presets
    // already there; the waiting image named after it; one preset, its name
    // numbered when taken, saved into it through save (false when that
    // failed).
    static std::string ChooseBank(const std::vector<PresetDataId>& ids, PresetBrowserModel* database);
    void NameBankImage(const std::string& bank) const;
    using FileExists = std::function<bool(const PresetDataId&)>;
    using SaveOne = std::function<bool(const PresetData&)>;
    static bool SaveInto(PresetData& preset, const std::string& bank, PresetBrowserModel* database,
                         const FileExists& fileExists, const SaveOne& save);

    // Where an imported bank image waits and is named (empty: the shared
    // pack images folder).
    void SetPackImagesFolder(std::string folder) { mPackImagesFolder = std::move(folder); }
    const std::string& GetPackImagesFolder() const { return mPackImagesFolder; }

private:
    std::string GetImagesFolder() const;

    IPresetImportTargets& mTargets;
    std::string mPackImagesFolder;
};

} // namespace Brenvik::JuceBrenvikLib
