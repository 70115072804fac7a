#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/core/SoundDesign/fixtures/SoundDesignRig.h"
#include "jucebrenviklib/src/model/PresetChecks/InstrumentGuidelineRules.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetMetadataCheck.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetNameChecks.h"
#include "jucebrenviklib/src/model/PresetChecks/fixtures/PresetCheckFindings.h"
#include "jucebrenviklib/src/model/Utils/SpellChecker.h"
#include "tools/presetgen/FactoryPresets.h"

namespace Brenvik::PresetGen
{
namespace
{

using namespace JuceBrenvikLib;

std::string Findings(const PresetCheckResultContainer& container)
{
    std::string text;
    for (const auto& [code, message] : FindingsOf(container))
        text += "\n  " + std::to_string(ToCode(code)) + ": " + message;
    return text;
}

// The shipped bank, validated file by file as the sound-design tools
// validate a pack: nothing to report and nothing to repair.
TEST(FactoryGuidelinesTest, TheFactoryBankPassesEveryGuidelineCheck)
{
    PresetValidationNames names;
    std::string problem;
    ASSERT_TRUE(ReadPresetValidationNames(std::string(MORV_FACTORY_SOURCE) + "/../PresetValidationNames.json",
                                          names, problem))
        << problem;
    const FactoryBank bank = ReadFactoryBank(MORV_FACTORY_SOURCE, ReadPresetParameterDefaults());
    ASSERT_GE(bank.presets.size(), 25u);
    Brenvik::testing::TempFolder folder;
    WriteFactoryBank(bank, folder.Path());

    PresetCheckResultContainer error;
    PresetCheckResultContainer advice;
    bool modified = false;
    int32_t validated = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder / "Morv V/Factory"))
    {
        if (!file.is_regular_file())
            continue;
        const std::string path = file.path().string();
        SCOPED_TRACE(path);
        PresetData preset;
        ASSERT_TRUE(PresetData::ReadPresetFile(path, preset, PresetData::kReadApplyCompatibility));
        EXPECT_EQ(ReadPresetArchiveVersion(error, path), 7);
        const int32_t instrument = preset.id.instrumentId;
        CheckPresetMetadata(error, advice, preset, TaxonomyForInstrument(instrument),
                            CharacteristicsForInstrument(instrument), {preset.id.pack}, modified, true,
                            names);
        CheckPresetNameRules(preset, error, file.path().filename().string(), true);
        RunInstrumentGuidelineRules(error, advice, preset, modified);
        ++validated;
    }
    EXPECT_EQ(validated, static_cast<int32_t>(bank.presets.size()));
    EXPECT_TRUE(error.entries.empty()) << Findings(error);
    EXPECT_TRUE(advice.entries.empty()) << Findings(advice);
    EXPECT_FALSE(modified);
}

// The same bank as the sound-design window validates it, pack by pack,
// through the browser's database and with the spelling checks on.
TEST(FactoryGuidelinesTest, TheSoundDesignToolsFindEveryFactoryPackValid)
{
    using namespace JuceBrenvikLib::DozidOrurezOreravu;
    PresetValidationNames names;
    std::string problem;
    ASSERT_TRUE(ReadPresetValidationNames(std::string(MORV_FACTORY_SOURCE) + "/../PresetValidationNames.json",
                                          names, problem))
        << problem;
    const FactoryBank bank = ReadFactoryBank(MORV_FACTORY_SOURCE, ReadPresetParameterDefaults());
    Brenvik::testing::SoundDesignRig rig;
    WriteFactoryBank(bank, rig.root);
    rig.Start();
    SoundDesignerModeController controller(rig.manager, 51,
                                           {std::string(MORV_FACTORY_SOURCE) + "/../dictionary/",
                                            SoundDesignerModeController::kSystemDictionaryFolder});
    ASSERT_NE(controller.GetSpellChecker(), nullptr);
    controller.validationNames = &names;
    std::set<std::string> packs;
    for (const PresetData& preset : bank.presets)
        packs.insert(preset.id.pack);
    for (const std::string& pack : packs)
    {
        SCOPED_TRACE(pack);
        controller.selectedPack = pack;
        controller.RunTask([&controller]() { controller.ValidatePack(); }, true);
        ASSERT_TRUE(controller.WaitForTask(std::chrono::seconds(60)));
        ASSERT_TRUE(controller.CompleteFinishedTask());
        EXPECT_EQ(controller.GetStatus().text, pack + " is valid !")
            << Findings(controller.errors) << Findings(controller.warnings);
        EXPECT_EQ(controller.GetStatus().kind, MessageKind::Success);
    }
}

} // namespace
} // namespace Brenvik::PresetGen
