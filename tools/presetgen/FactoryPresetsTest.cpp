/*
 * Checks the factory bank builder at two levels: small preset texts go through BuildFactoryPreset
 * with a hand-made table of defaults, and the shipped source folder goes through the whole path of
 * reading, writing and reading back. The first tests keep the base text and defaults tiny, so that
 * each expected value or line number can be worked out by hand. The last one shares no data with
 * them: it uses the engine's real defaults and writes into a temporary folder.
 */
#include "tools/presetgen/FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::PresetGen
{
namespace
{

const std::map<std::string, float> kFactoryTestDefaults = {
    {"Osc_Saw1", 0.0f}, {"Filter_Freq", 0.0f}, {"Master_Volume", 0.0f}};

constexpr const char* kFactoryTestHead = "@Name=Lead\n@Type=Lead\n@SoundDesigner=Brenvik\n";

TEST(FactoryPresetsTest, BaseThenOwnValuesOverTheDefaultsWithTheMetadata)
{
    // Osc_Saw1 goes from 0 to the base's 0.5 and then to the preset's own 1; Filter_Freq stops at
    // the base's 0.75; Master_Volume keeps its default.
    const JuceBrenvikLib::PresetData preset =
        BuildFactoryPreset(std::string(kFactoryTestHead) +
                               "@Subtype=Solo Lead\n@Characteristics=Styles,Bright|Warm;\nOsc_Saw1=1\n",
                           "Lead.txt", "Osc_Saw1=0.5\nFilter_Freq=0.75\n", kFactoryTestDefaults);
    EXPECT_EQ(preset.paramValues, (std::map<std::string, float>{
                                      {"Osc_Saw1", 1.0f}, {"Filter_Freq", 0.75f}, {"Master_Volume", 0.0f}}));
    EXPECT_EQ(preset.id.name, "Lead");
    EXPECT_EQ(preset.id.pack, "Factory");
    EXPECT_EQ(preset.id.instrumentId, 51);
    EXPECT_TRUE(preset.id.isFactory);
    EXPECT_EQ(preset.id.subtype, "Solo Lead");
    // The text before the comma is the category and "|" parts its values, with ";" closing the
    // entry.
    EXPECT_EQ(preset.id.characteristics.at("Styles"), (std::vector<std::string>{"Bright", "Warm"}));
    EXPECT_EQ(preset.id.isInitPreset, -1);
}

TEST(FactoryPresetsTest, FaultsOfTheSourceAreRefusedWithTheirLine)
{
    struct Case
    {
        std::string text;
        const char* message;
    };
    const std::string head = kFactoryTestHead;
    // 0xFF occurs nowhere in UTF-8, and 0xC3 opens a two-byte character that the line's end cuts
    // short. A missing @Name gets the same message as one with a path in it.
    const Case cases[] = {
        {head + "Osc_Sav1=1\n", "Lead.txt:4: \"Osc_Sav1\" is no parameter a preset keeps"},
        {head + "Osc_Saw1=1.5\n", "Lead.txt:4: value of Osc_Saw1 is outside 0..1"},
        {head + "@Colour=red\n", "Lead.txt:4: unknown metadata line"},
        // A preset file's reader would refuse what its writer wrote.
        {head + "@Comment=\xFF\x83\n", "Lead.txt:4: the text of @Comment is not UTF-8"},
        {"@Name=Lead\n@Type=L\xC3\n@SoundDesigner=Brenvik\n", "Lead.txt:2: the text of @Type is not UTF-8"},
        {"@Name=../Lead\n@Type=Lead\n@SoundDesigner=Brenvik\n", "must be file names"},
        {"@Name=Lead\n@Bank=..\n@Type=Lead\n@SoundDesigner=Brenvik\n", "must be file names"},
        {"@Type=Lead\n@SoundDesigner=Brenvik\n", "must be file names"},
        {"@Name=Lead\n@SoundDesigner=Brenvik\n", "@Type and @SoundDesigner are required"},
    };
    for (const Case& fault : cases)
    {
        SCOPED_TRACE(fault.text);
        try
        {
            BuildFactoryPreset(fault.text, "Lead.txt", "", kFactoryTestDefaults);
            // Reached only when nothing was thrown; it does not abort the test, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(fault.message), std::string::npos) << error.what();
        }
    }
}

// The shipped source: it builds, covers the sound families, and the bank it
// writes holds one file per preset and names Init as the default.
TEST(FactoryPresetsTest, ShippedBankBuildsAndWritesEveryPreset)
{
    const FactoryBank bank = ReadFactoryBank(MORV_FACTORY_SOURCE, ReadPresetParameterDefaults());
    ASSERT_GE(bank.presets.size(), 25u);
    EXPECT_EQ(bank.featured, (std::vector<std::string>{"Morv V/Factory/Factory/Init"}));
    std::set<std::string> types;
    for (const JuceBrenvikLib::PresetData& preset : bank.presets)
        types.insert(preset.id.type);
    for (const char* type :
         {"Template", "Bass", "Lead", "Pad", "Keys", "Brass & Winds", "Strings", "Sequence", "Sound Effects"})
        EXPECT_EQ(types.count(type), 1u) << type;

    Brenvik::testing::TempFolder folder;
    WriteFactoryBank(bank, folder.Path());
    // The walk also yields the bank folders, so only regular files count. Two presets written to
    // one path would leave the count short.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "Morv V/Factory"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, bank.presets.size());
    JuceBrenvikLib::PresetData init;
    ASSERT_TRUE(JuceBrenvikLib::PresetData::ReadPresetFile(folder / "Morv V/Factory/Factory/Init", init, 0));
    const auto shipped =
        std::find_if(bank.presets.begin(), bank.presets.end(),
                     [](const JuceBrenvikLib::PresetData& preset) { return preset.id.name == "Init"; });
    // The comparison below dereferences the iterator, so the test has to stop here when no Init
    // was found.
    ASSERT_NE(shipped, bank.presets.end());
    EXPECT_TRUE(init == *shipped);
    EXPECT_EQ(init.id.isInitPreset, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "Morv V/presets.featured.xml"));
}

} // namespace
} // namespace Brenvik::PresetGen
