#include <gtest/gtest.h>

#include <filesystem>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/PresetChecks/InstrumentGuidelineRules.h"
#include "jucebrenviklib/src/PresetChecks/PresetMetadataCheck.h"
#include "jucebrenviklib/src/PresetChecks/PresetNameChecks.h"
#include "jucebrenviklib/src/PresetChecks/fixtures/PresetCheckFindings.h"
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

} // namespace
} // namespace Brenvik::PresetGen
