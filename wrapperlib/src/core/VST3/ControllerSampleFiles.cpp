#include "wrapperlib/src/core/VST3/ControllerSampleFiles.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/State/VersionnedPresetConverter.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"
#include "wrapperlib/src/core/actions/SampleExportHelper.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace fs = std::filesystem;

constexpr int32_t kSampleOwnInstrument = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);

} // namespace

SamplesManager* ControllerSampleFiles::FindSlotSamplesManager(uint32_t slot) const
{
    if (slot >= mSlots.size())
        return nullptr;
    SamplesManager* found = nullptr;
    for (const std::unique_ptr<IParamAction>& action :
         mSlots[slot].mOwnedObjects[ControllerSlot::kBehaviourList])
        if (auto* manager = dynamic_cast<SamplesManager*>(action.get()))
            found = manager;
    return found;
}

void ControllerSampleFiles::CheckLoadedSamples(uint32_t loadSlot) const
{
    for (uint32_t slot = 0; slot < mSlots.size(); ++slot)
    {
        if (loadSlot != 0 && slot != loadSlot)
            continue;
        if (SamplesManager* manager = FindSlotSamplesManager(slot))
            manager->CheckAllSamples();
    }
}

bool ControllerSampleFiles::GetSampleExportSettings(int32_t instrumentId, SampleExportSettings& out) const
{
    std::optional<uint32_t> slot;
    if (instrumentId == kSampleOwnInstrument)
        slot = 0;
    for (uint32_t k = 0; !slot && k < mSlots.size(); ++k)
        if (mSlots[k].mInstrumentId == instrumentId)
            slot = k;
    if (slot)
    {
        const SamplesManager* manager = FindSlotSamplesManager(*slot);
        if (manager == nullptr)
            return false;
        out = SampleExportHelper::GetExportSettings(*manager);
        return true;
    }

    const std::string name = JuceBrenvikLib::GetInstrumentName(instrumentId, /*withVersion=*/true);
    std::string path;
    if (name.empty() || !Resources::GetInstance()->FindFile(name + "_actions.xml", path))
        return false;
    try
    {
        std::string text;
        XmlDocument document;
        const XmlNode* root = LoadXmlFile(path, document, text) ? document.first_node("rootnode") : nullptr;
        if (root == nullptr)
            throw std::runtime_error("no rootnode");
        ActionsContext context;
        context.mNewSyntax = true;
        const std::optional<SampleExportSettings> settings =
            SampleExportHelper::GetSampleExportHelperFromXML(path, *root, context, instrumentId);
        if (!settings)
            return false;
        out = *settings;
        return true;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Error on parse file ", path, " : ", error.what());
    }
    return false;
}

void ControllerSampleFiles::UpdateStoreSampleFolders()
{
    for (uint32_t slot = 0; slot < mSlots.size(); ++slot)
        if (SamplesManager* manager = FindSlotSamplesManager(slot))
            GiveStoreSampleFolder(*manager);
}

void ControllerSampleFiles::GiveStoreSampleFolder(SamplesManager& manager) const
{
    PresetManager* presets = mPresets();
    const auto* store =
        presets != nullptr
            ? dynamic_cast<const JuceBrenvikLib::SoundStoreController*>(presets->GetBrowserController())
            : nullptr;
    if (store == nullptr)
        return;
    manager.SetStoreFolder(
        (fs::path(store->GetStoreFolder()) / "Samples" /
         JuceBrenvikLib::GetInstrumentName(manager.GetInstrumentId(), /*withVersion=*/true))
            .string());
}

void ControllerSampleFiles::GetPresetSampleFiles(JuceBrenvikLib::PresetData& preset,
                                                 std::vector<JuceBrenvikLib::FileToExport>& files,
                                                 bool inApp) const
{
    SampleExportSettings settings;
    if (!GetSampleExportSettings(preset.id.instrumentId, settings))
        return;
    std::vector<SampleExportHelper::SampleFile> samples;
    SampleExportHelper::CollectPresetSampleFiles(preset, samples, settings, "", inApp);
    for (const SampleExportHelper::SampleFile& sample : samples)
        files.push_back({sample.source, sample.destination, "sample"});
}

void ControllerSampleFiles::GetPresetExportFiles(JuceBrenvikLib::PresetData& preset,
                                                 std::vector<JuceBrenvikLib::FileToImport>& files) const
{
    SampleExportSettings settings;
    if (!GetSampleExportSettings(preset.id.instrumentId, settings))
        return;
    std::vector<SampleExportHelper::EmbeddedFile> embedded;
    for (const JuceBrenvikLib::FileToImport& file : files)
        embedded.push_back(
            {file.relativePath.generic_string(), std::string(file.content.begin(), file.content.end())});
    // What is left carries the place below the samples root to write it;
    // the helper refused any place outside it.
    SampleExportHelper::PlaceEmbeddedSampleFiles(preset, embedded, settings, "");
    for (const SampleExportHelper::EmbeddedFile& file : embedded)
    {
        std::error_code error;
        fs::create_directories(fs::path(file.path).parent_path(), error);
        if (error || !WriteFileAtomically(file.path, file.content))
            BRENVIK_LOG("preset", kLogError, "Couldn't import additional file: ", file.path);
    }
    files.clear();
}

void ControllerSampleFiles::PrepareToSendToHardware(JuceBrenvikLib::PresetData& preset,
                                                    std::vector<SampleExportHelper::SampleFile>& files,
                                                    bool convert) const
{
    const int32_t instrument = preset.id.instrumentId;
    if (convert)
    {
        BRENVIK_LOG("pc_comm", kLogDebug,
                    "[PrepareToSendToHardware] Need to convert preset before sending -> ", preset.id.name);
        // An instrument without descriptor tables has nothing to convert to.
        if (instrument > 0 &&
            ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument)) != nullptr)
            RunVersionedConverter(mModifier.GetVersionedPresetConverter(), preset, 0, &mModifier.mDescriptors,
                                  static_cast<uint32_t>(instrument));
    }
    SampleExportSettings settings;
    if (!GetSampleExportSettings(instrument, settings))
        return;
    SampleExportHelper::CollectHardwareSampleFiles(preset, files, settings, "");
}

} // namespace Brenvik::WrapperLib
