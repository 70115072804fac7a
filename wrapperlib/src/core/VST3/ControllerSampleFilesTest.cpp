#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/core/actions/SampleExportHelper.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace fs = std::filesystem;
using AudioSample = ISamplesManager::AudioSample;

// An instrument that plays samples, as a samples manager requires.
constexpr int32_t kSampleInstrument = 78;
// Slot 0 reads the actions file the controller was given.
constexpr uint32_t kSampleSlot = 0;

void EnsureSampleInstrument()
{
    fixture::InstrumentBuilder builder(kSampleInstrument);
    if (!builder.IsEmpty())
        return;
    builder.AddInternalData("S1", std::string(1, '\0'), kDefaultStorageFlags | kVariableSizeData);
    builder.AddInternalData("P1", std::string(260, '\0'));
}

void WriteFile(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Slot 0 plays the sample instrument, whose actions file declares a samples
// manager; the preset manager's browser is the sound store, with two packs
// in its catalogue. HOME and the machine's data folder are the shared rig's.
class SampleSlotRig
{
public:
    SampleSlotRig()
    {
        EnsureSampleInstrument();
        MessageThread::CallSync(
            [&]
            {
                controller.Load(kSampleSlot, kSampleInstrument);
                controller.mPresetManager = std::make_unique<PresetManager>(&controller);
                auto owned = std::make_unique<JuceBrenvikLib::SoundStoreController>(
                    folder / "db.db3", controller.mPresetManager.get(), std::vector<std::string>{"Morv V"},
                    ::Brenvik::testing::SystemSqliteLibrary(), folder / "tmp");
                owned->Initialize(/*checkDatabase=*/false, /*asynchronous=*/false,
                                  /*migrateFavorites=*/false);
                store = owned.get();
                controller.mPresetManager->SetBrowserController(std::move(owned));
                std::vector<JuceBrenvikLib::PackRecord> catalogue(2);
                for (int32_t k = 0; k < 2; ++k)
                {
                    catalogue[static_cast<size_t>(k)].productId = 5 + k;
                    catalogue[static_cast<size_t>(k)].name = k == 0 ? "Pack A" : "Pack B";
                    catalogue[static_cast<size_t>(k)].hash = 5 + k;
                    catalogue[static_cast<size_t>(k)].hashComputed = true;
                }
                store->UpdateCatalogue(catalogue);
                controller.GetResourcePaths().mActionsXML =
                    folder.Write("Sampler_actions.xml", R"(<rootnode syntax_version="2">
                      <samplesmanager><sample param="S1" processor_param="P1"/></samplesmanager></rootnode>)");
                controller.GetBehaviours().CreateAndAddAllParamActions(
                    controller.SlotDataOf(kSampleSlot, /*live=*/false), "");
                manager = controller.GetSampleFiles().FindSlotSamplesManager(kSampleSlot);
            });
    }
    ~SampleSlotRig()
    {
        MessageThread::CallSync(
            [&]
            {
                controller.mSlots[kSampleSlot].ClearBehaviours();
                controller.mPresetManager.reset();
            });
    }
    SampleSlotRig(const SampleSlotRig&) = delete;
    SampleSlotRig& operator=(const SampleSlotRig&) = delete;

    // The samples root of the slot's instrument, made with a file in it.
    std::string WriteSample(const std::string& relative, const std::string& content) const
    {
        const fs::path path = fs::path(manager->GetRootFolder()) / relative;
        WriteFile(path.string(), content);
        return path.string();
    }
    static JuceBrenvikLib::PresetData SamplePreset(const std::string& samplePath)
    {
        JuceBrenvikLib::PresetData preset;
        preset.id.instrumentId = kSampleInstrument;
        preset.id.name = "Kick Kit";
        preset.id.pack = "Drums";
        preset.paramTexts["S1"] = SerializeAudioSample(AudioSample(samplePath, 0, 0));
        return preset;
    }

    fixture::ControllerRig& rig = fixture::SharedRig();
    ::Brenvik::testing::TempFolder folder;
    Steinberg::IPtr<fixture::TestController> owned{new fixture::TestController, false};
    fixture::TestController& controller = *owned;
    JuceBrenvikLib::SoundStoreController* store = nullptr;
    SamplesManager* manager = nullptr;
};

// The pack the store shows lends its downloaded samples to the slot's
// samples manager; showing another pack moves that folder, it adds none.
TEST(ControllerSampleFilesTest, ThePackTheStoreShowsLendsItsSamplesToTheSlot)
{
    SampleSlotRig rig;
    ASSERT_NE(rig.manager, nullptr);
    const std::string instrument = JuceBrenvikLib::GetInstrumentName(kSampleInstrument, /*withVersion=*/true);
    std::string resolved;
    MessageThread::CallSync(
        [&]
        {
            rig.store->SetStoreVisible(true);
            const auto samplesOf = [&](const std::string& pack)
            {
                const fs::path path = fs::path(rig.store->GetTemporaryDirectoryPath()) / pack / "Samples" /
                                      instrument / (pack + ".wav");
                WriteFile(path.string(), "RIFF");
                return path.string();
            };
            const std::string first = samplesOf("Pack A");
            const std::string second = samplesOf("Pack B");

            rig.store->GetBankList().SelectItem("Pack A", {.notify = true});
            const int32_t index = rig.manager->GetStoreFolderIndex();
            ASSERT_NE(index, -1) << "the store's folder was not registered";
            EXPECT_EQ(rig.manager->ReconstructPath(AudioSample("Pack A.wav", 0, index), resolved),
                      ISamplesManager::Success);
            EXPECT_EQ(fs::path(resolved).lexically_normal(), fs::path(first).lexically_normal());

            rig.store->GetBankList().SelectItem("Pack B", {.notify = true});
            EXPECT_EQ(rig.manager->GetStoreFolderIndex(), index);
            EXPECT_EQ(rig.manager->ReconstructPath(AudioSample("Pack B.wav", 0, index), resolved),
                      ISamplesManager::Success);
            EXPECT_EQ(fs::path(resolved).lexically_normal(), fs::path(second).lexically_normal());
            EXPECT_NE(rig.manager->ReconstructPath(AudioSample("Pack A.wav", 0, index), resolved),
                      ISamplesManager::Success);
        });
}

// An exported preset carries its sample, and importing it elsewhere puts the
// sample below the samples root where the preset now looks for it, never in
// the user's presets folder. The product's own presets carry nothing while
// slot 0 has no samples manager.
TEST(ControllerSampleFilesTest, ExportedPresetsCarryTheirSamplesAndImportsPlaceThem)
{
    SampleSlotRig rig;
    ASSERT_NE(rig.manager, nullptr);
    const std::string source = rig.WriteSample("Mine/kick.wav", "RIFF kick");
    const std::string archive = rig.folder / "kit.bank";
    MessageThread::CallSync(
        [&]
        {
            PresetManager& presets = *rig.controller.GetPresetManager();
            ASSERT_TRUE(presets.Export(archive, {SampleSlotRig::SamplePreset("Mine/kick.wav")}).success);
            fs::remove(source);

            std::vector<JuceBrenvikLib::PresetData> imported;
            std::vector<JuceBrenvikLib::PresetDataId> failed;
            ASSERT_TRUE(presets.Import(archive, imported, failed));
            ASSERT_EQ(imported.size(), 1u);
            EXPECT_TRUE(failed.empty());
            const std::string travelled = "User/Drums/kick.wav";
            EXPECT_EQ(DeserializeAudioSample(imported[0].paramTexts["S1"]).GetPath(), travelled);
            EXPECT_EQ(
                ::Brenvik::testing::ReadWhole((fs::path(rig.manager->GetRootFolder()) / travelled).string()),
                "RIFF kick");
            std::error_code error;
            EXPECT_FALSE(fs::exists(fs::path(presets.GetUserPresetsFolder()) / "User", error));

            // Without a samples manager in slot 0 the product's own presets
            // carry nothing.
            rig.controller.mSlots[kSampleSlot].ClearBehaviours();
            JuceBrenvikLib::PresetData own = SampleSlotRig::SamplePreset("Mine/kick.wav");
            own.id.instrumentId = 51;
            std::vector<JuceBrenvikLib::FileToExport> files;
            presets.CollectExportFiles(own, files, /*flag=*/false);
            EXPECT_TRUE(files.empty());
        });
}

// A preset saved elsewhere also brings that machine's processor path, which
// its load writes after the sample. Once the whole preset is in, the sample
// is checked again: the stale path never stays for the engine, and the
// missing sample is told.
TEST(ControllerSampleFilesTest, AfterALoadEverySampleIsCheckedAgain)
{
    SampleSlotRig rig;
    ASSERT_NE(rig.manager, nullptr);
    rig.WriteSample("kick.wav", "RIFF kick");
    MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::PresetData preset = SampleSlotRig::SamplePreset("kick.wav");
            const std::string stale = rig.folder / "elsewhere/kick.wav";
            preset.paramTexts["P1"] = stale;
            ::Brenvik::testing::LogCapture log({"preset"}, kLogError);
            ASSERT_EQ(rig.controller.GetPresetManager()->LoadPresetData(preset, PresetManager::LoadOptions{}),
                      1);
            const uint32_t processor = rig.controller.GetParameters().GetFunParamNameToId(kSampleSlot)("P1");
            const ParamValue& path = rig.controller.GetParameters().GetParamInterface(processor).GetValue();
            const std::string bytes(reinterpret_cast<const char*>(path.GetData()), path.GetDataSize());
            EXPECT_EQ(bytes.find(stale), std::string::npos) << bytes;
            EXPECT_EQ(log.Matching("Missing sample: ").size(), 1u);
        });
}

// A slot has one samples manager: a second "samplesmanager" element of its
// actions file replaces the first, which would else go on following the
// slot's samples beside it.
TEST(ControllerSampleFilesTest, ALaterSamplesManagerElementReplacesTheEarlierOne)
{
    SampleSlotRig rig;
    ASSERT_NE(rig.manager, nullptr);
    MessageThread::CallSync(
        [&]
        {
            rig.controller.mSlots[kSampleSlot].ClearBehaviours();
            rig.controller.GetResourcePaths().mActionsXML =
                rig.folder.Write("Twice_actions.xml", R"(<rootnode syntax_version="2">
                  <samplesmanager><sample param="S1" processor_param="P1"/></samplesmanager>
                  <samplesmanager/></rootnode>)");
            rig.controller.GetBehaviours().CreateAndAddAllParamActions(
                rig.controller.SlotDataOf(kSampleSlot, /*live=*/false), "");
            size_t managers = 0;
            for (const std::unique_ptr<IParamAction>& action :
                 rig.controller.mSlots[kSampleSlot].mOwnedObjects[ControllerSlot::kBehaviourList])
                managers += dynamic_cast<SamplesManager*>(action.get()) != nullptr ? 1 : 0;
            EXPECT_EQ(managers, 1u);
            const SamplesManager* kept = rig.controller.GetSampleFiles().FindSlotSamplesManager(kSampleSlot);
            ASSERT_NE(kept, nullptr);
            EXPECT_TRUE(kept->GetSampleParamIds().empty()) << "the earlier manager was kept";
        });
}

// A preset sent to a hardware instrument lists each sample once, resolved
// below the samples root, and says when it is converted first.
TEST(ControllerSampleFilesTest, APresetForTheHardwareListsEachSampleOnce)
{
    SampleSlotRig rig;
    ASSERT_NE(rig.manager, nullptr);
    rig.WriteSample("Mine/snare.wav", "RIFF snare");
    ::Brenvik::testing::LogCapture log({"pc_comm"}, kLogDebug);
    MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::PresetData preset = SampleSlotRig::SamplePreset("Mine/snare.wav");
            std::vector<SampleExportHelper::SampleFile> files;
            rig.controller.GetSampleFiles().PrepareToSendToHardware(preset, files, /*convert=*/true);
            rig.controller.GetSampleFiles().PrepareToSendToHardware(preset, files, /*convert=*/false);
            ASSERT_EQ(files.size(), 1u);
            const std::string root = fs::canonical(rig.manager->GetRootFolder()).string();
            EXPECT_EQ(files[0].source, (fs::path(root) / "Mine/snare.wav").string());
            EXPECT_EQ(files[0].destination, "Mine/snare.wav");
            EXPECT_EQ(files[0].rootFolder, root);
        });
    EXPECT_EQ(
        log.Matching("[PrepareToSendToHardware] Need to convert preset before sending -> Kick Kit").size(),
        1u);
}

} // namespace
} // namespace Brenvik::WrapperLib
