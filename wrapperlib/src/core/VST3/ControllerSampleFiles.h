#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace Brenvik::JuceBrenvikLib
{
struct FileToExport;
struct FileToImport;
struct PresetData;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

class IParametersModifier;
class PresetManager;
class SamplesManager;
struct SampleExportSettings;
namespace SampleExportHelper
{
struct SampleFile;
}

// How the sample files of presets travel: the settings of an instrument's
// samples, the files an export carries, an import places and a hardware
// instrument is sent, and the sound store's folder of the pack it shows.
// Message thread.
class ControllerSampleFiles
{
public:
    using Slots = std::array<ControllerSlot, InternalParamIds::kSlotCount>;

    // slots: the controller's (normal) slots; modifier: its preset converter
    // and descriptors; presets: its preset manager, null while it has none.
    ControllerSampleFiles(const Slots& slots, IParametersModifier& modifier,
                          std::function<PresetManager*()> presets)
        : mSlots(slots), mModifier(modifier), mPresets(std::move(presets))
    {
    }

    // The samples manager the slot's actions declared (the last one), or null.
    SamplesManager* FindSlotSamplesManager(uint32_t slot) const;
    // After a preset was applied to loadSlot: every sample of that slot's
    // manager is checked again, of every slot's for a load on slot 0.
    void CheckLoadedSamples(uint32_t loadSlot) const;
    // From the samples manager of the slot that holds the instrument (slot 0
    // for the product's own), else from its actions file in the resources.
    // False without either; a file that does not read is logged.
    bool GetSampleExportSettings(int32_t instrumentId, SampleExportSettings& out) const;
    // Each slot's samples manager takes the store's "Samples" folder of its
    // instrument within the pack the store shows; a second call moves it.
    void UpdateStoreSampleFolders();
    // The same for one manager; nothing unless the browser is the store's.
    void GiveStoreSampleFolder(SamplesManager& manager) const;
    // Export: the files carried under their paths below the samples root,
    // which the preset then names. inApp keeps what the product's own
    // exports keep.
    void GetPresetSampleFiles(JuceBrenvikLib::PresetData& preset,
                              std::vector<JuceBrenvikLib::FileToExport>& files, bool inApp) const;
    // Import: the arriving files are written below the samples root (an
    // equal file there is used as it is) and the preset names them; none is
    // left for the caller to write elsewhere.
    void GetPresetExportFiles(JuceBrenvikLib::PresetData& preset,
                              std::vector<JuceBrenvikLib::FileToImport>& files) const;
    // Converted first when asked, then the files the preset sends, each
    // once. Throws std::filesystem::filesystem_error when the samples root
    // is missing.
    void PrepareToSendToHardware(JuceBrenvikLib::PresetData& preset,
                                 std::vector<SampleExportHelper::SampleFile>& files, bool convert) const;

private:
    const Slots& mSlots;
    IParametersModifier& mModifier;
    std::function<PresetManager*()> mPresets;
};

} // namespace Brenvik::WrapperLib
