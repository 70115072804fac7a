#include <gtest/gtest.h>

#include <stdexcept>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/PresetMigrations.h"
#include "jucebrenviklib/src/model/Preset/fixtures/Int32Bytes.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using fixture::Int32Bytes;
using fixture::Int32Of;

constexpr int32_t kEncoded = INT32_MIN; // bit 31

PresetData MigrationPreset(int32_t instrumentId, const char* version, bool factory)
{
    PresetData preset;
    preset.id.instrumentId = instrumentId;
    preset.id.instrumentVersion = version;
    preset.id.isFactory = factory;
    preset.id.subtype = "Kept"; // keeps the type updates out of the way
    return preset;
}

TEST(PresetMigrations, AlgorithmMovesToThe31StepGrid)
{
    for (const auto& [saved, expected] :
         {std::pair{0.25f, 8.0f / 31.0f}, std::pair{10.0f / 31.0f, 10.0f / 31.0f}, std::pair{0.0f, 0.0f},
          std::pair{1.0f, 1.0f}, std::pair{0.3f, 0.3f}})
    {
        PresetData preset = MigrationPreset(25, "2.0.0", false);
        preset.paramValues["Algorithm"] = saved;
        preset.ApplyCompatibilityUpdates();
        EXPECT_FLOAT_EQ(preset.paramValues["Algorithm"], expected) << saved;
    }

    // In a player slot the slot's own entry is rescaled.
    PresetData multi = MigrationPreset(60, "5.0.0", false);
    multi.id.mode = 1;
    multi.id.instrumentPart1 = 25;
    multi.id.instrumentPart2 = 51;
    multi.children.resize(2);
    multi.children[0].instrumentId = 25;
    multi.paramValues = {{"_Slot1_Algorithm", 0.25f}, {"Algorithm", 0.25f}};
    multi.ApplyCompatibilityUpdates();
    EXPECT_FLOAT_EQ(multi.paramValues["_Slot1_Algorithm"], 8.0f / 31.0f);
    EXPECT_FLOAT_EQ(multi.paramValues["Algorithm"], 0.25f);

    PresetData missing = MigrationPreset(25, "2.0.0", false);
    EXPECT_THROW(missing.ApplyCompatibilityUpdates(), std::out_of_range);
}

TEST(PresetMigrations, InstrumentOwnRescalesByVersion)
{
    struct Case
    {
        const char* version;
        bool gains;
        bool vibrato;
    };
    for (const Case& c :
         {Case{"0.90.1.B", true, true}, Case{"0.90.2", false, true}, Case{"0.90.6", false, false}})
    {
        PresetData preset = MigrationPreset(51, c.version, false);
        preset.paramValues = {{"FX1_Compressor_InputGain", 0.5f},
                              {"FX2_Compressor_InputGain", 0.2f},
                              {"FX3_Compressor_InputGain", 0.9f},
                              {"Vibrato_Depth", 0.5f}};
        preset.ApplyCompatibilityUpdates();
        EXPECT_FLOAT_EQ(preset.paramValues["FX1_Compressor_InputGain"], 0.5f) << c.version;
        EXPECT_FLOAT_EQ(preset.paramValues["FX2_Compressor_InputGain"], c.gains ? 0.0f : 0.2f) << c.version;
        EXPECT_FLOAT_EQ(preset.paramValues["FX3_Compressor_InputGain"], c.gains ? 1.0f : 0.9f) << c.version;
        EXPECT_NEAR(preset.paramValues["Vibrato_Depth"], c.vibrato ? 0.894f : 0.5f, 1e-3) << c.version;
    }
}

TEST(PresetMigrations, FactoryRepairs)
{
    struct Case
    {
        const char* what;
        int32_t instrumentId;
        bool factory;
        std::map<std::string, float> saved;
        std::map<std::string, float> expected; // entries checked afterwards
    };
    const Case cases[] = {
        {"instrument 3: the highest slot at 0.8 is routed",
         3,
         true,
         {{"MODULATION02_INPUT", 0.8f}, {"MODULATION06_INPUT", 0.8f}},
         {{"MODULATION06_INPUT", 0.53333336f},
          {"MODULATION06_AMOUNT", 0.5f},
          {"MODULATION06_OUTPUT", 0.31428573f},
          {"MODULATION02_INPUT", 0.8f}}},
        {"instrument 3 already routed",
         3,
         true,
         {{"MODULATION01_INPUT", 0.53333336f},
          {"MODULATION01_OUTPUT", 0.31428573f},
          {"MODULATION06_INPUT", 0.8f}},
         {{"MODULATION06_INPUT", 0.8f}}},
        {"instrument 3 user preset untouched",
         3,
         false,
         {{"MODULATION06_INPUT", 0.8f}},
         {{"MODULATION06_INPUT", 0.8f}}},
        {"instrument 2: only the FM2 input",
         2,
         true,
         {{"IN_FM2_FILTRE1", 0.0f}, {"IN_FM3_FILTRE1", 0.0f}},
         {{"IN_FM2_FILTRE1", 0.5974843f}, {"AMOUNT_FM2_FILTRE1", 0.5f}, {"IN_FM3_FILTRE1", 0.0f}}},
        {"instrument 2 saved after its repair: no second input",
         2,
         true,
         {{"IN_FM2_FILTRE1", 0.5974843f}, {"AMOUNT_FM2_FILTRE1", 0.5f}, {"IN_FM3_FILTRE1", 0.0f}},
         {{"IN_FM3_FILTRE1", 0.0f}}},
        {"instrument 2: tranche 4",
         2,
         true,
         {{"IN_FM2_FILTRE1", 1.0f}, {"IN_FM3_FILTRE1", 1.0f}, {"TRANCHE2U_4", 1.0f}},
         {{"TRANCHE2U_4", 0.5f}, {"IN_RM1_FILTRE1", 0.5974843f}, {"AMOUNT_RES_FILTRE1", 0.5f}}},
        {"instrument 11 without its switches",
         11,
         true,
         {{"Tremolo Depth", 0.7f}, {"Vibrato On/Off", 1.0f}, {"Vibrato Depth", 0.7f}},
         {{"Tremolo On/Off", 0.0f},
          {"Tremolo Depth", 0.0f},
          {"Tremolo Rate", 0.0f},
          {"Vibrato Depth", 0.7f}}},
        {"instrument 28 shelves",
         28,
         true,
         {{"Equalizer High Shelf Active", 1.0f}, {"Equalizer High Shelf Gain", 0.2f}},
         {{"Equalizer Low Shelf Active", 1.0f},
          {"Equalizer Low Shelf Gain", 0.5f},
          {"Equalizer High Shelf Gain", 0.2f}}},
        {"instrument 59 pedal",
         59,
         true,
         {{"Preamp Vibrato On", 1.0f}, {"Tolvar_Pedal4_ModuleType", 0.2f}},
         {{"Tolvar_Pedal3_ModuleType", 0.6f},
          {"Tolvar_Pedal3_StereoPan_LFO_MidiSync", 1.0f},
          {"Tolvar_Pedal3_StereoPan_RateSync", 0.625f},
          {"Tolvar_Pedal4_ModuleType", 0.2f}}},
        {"instrument 27 envelope 5",
         27,
         true,
         {},
         {{"ModEnvelope_5_FunctionGenerator_Destination", 0.35714287f},
          {"ModEnvelope_5_FunctionGenerator_LastActivePointIndex", 0.2f},
          {"Zornwell_ModEnvelopes_OnOff", 1.0f}}},
        {"instrument 8 modulation",
         8,
         true,
         {{"Modulation 1 Source", 0.25f}},
         {{"Modulation 2 Source", 1.0f},
          {"Modulation 2 Amount", 0.5f},
          {"Modulation 2 Destination", 0.30769232f}}},
        {"instrument 36 free output",
         36,
         true,
         {{"GroupModulations_Src3_Out0_Amount", 0.7f}},
         {{"Param2_ModDest", 0.08695652f}, {"GroupModulations_Src2_Out1_Amount", 0.501f}}},
    };
    for (const Case& c : cases)
    {
        PresetData preset = MigrationPreset(c.instrumentId, "1.0.0", c.factory);
        preset.id.pack = "Bright";
        preset.paramValues = c.saved;
        preset.ApplyCompatibilityUpdates();
        for (const auto& [name, value] : c.expected)
        {
            ASSERT_EQ(preset.paramValues.count(name), 1u) << c.what << ": " << name;
            EXPECT_FLOAT_EQ(preset.paramValues.at(name), value) << c.what << ": " << name;
        }
        // Each load repairs: a preset saved after its repair keeps its values.
        const std::map<std::string, float> repaired = preset.paramValues;
        preset.ApplyCompatibilityUpdates();
        EXPECT_EQ(preset.paramValues, repaired) << c.what;
    }
}

TEST(PresetMigrations, MappingEntriesAndMacroTargets)
{
    struct Case
    {
        const char* what;
        int32_t instrumentId;
        const char* version;
        bool factory;
        const char* entry;
        int32_t saved;
        int32_t expected;
    };
    const Case cases[] = {
        {"mapping of instrument 11 at 2.5.1", 11, "2.5.1", false, "__Mapped__Cutoff", 120, 12 | kEncoded},
        {"mapping of instrument 11 at 2.5.2", 11, "2.5.2", false, "__Mapped__Cutoff", 120, 120},
        {"mapping of a factory preset", 11, "2.5.1", true, "__Mapped__Cutoff", 120, 120},
        {"mapping already encoded", 11, "2.5.1", false, "__Mapped__Cutoff", 12 | kEncoded, 12 | kEncoded},
        {"macro 3 of instrument 35", 35, "1.4.0", false, "Macro3_Mapped5", 10484 | kEncoded, 42 | kEncoded},
        {"not in the list", 35, "1.4.0", false, "Macro3_Mapped5", 10485 | kEncoded, 10485 | kEncoded},
        {"instrument 35 after 1.4.0", 35, "1.4.1", false, "Macro3_Mapped5", 10484 | kEncoded,
         10484 | kEncoded},
        {"no target", 35, "1.4.0", false, "Macro3_Mapped5", -1, -1},
        {"instrument 52 macro 1", 52, "1.1.1", false, "Macro1_Mapped1", 10579 | kEncoded, 13 | kEncoded},
        {"instrument 52 macro 4", 52, "1.1.0", false, "Macro4_Mapped2", 10453 | kEncoded, 31 | kEncoded},
        {"instrument 68 shift", 68, "0.90.0", false, "Macro2_Mapped36", 100, 102},
        {"instrument 68 encoded gains every delta", 68, "0.90.0", false, "Macro4_Mapped1", 7 | kEncoded,
         (7 | kEncoded) + 5},
        {"instrument 75 shift", 75, "0.90.1", false, "Macro1_Mapped1", 91, 96},
    };
    for (const Case& c : cases)
    {
        PresetData preset = MigrationPreset(c.instrumentId, c.version, c.factory);
        preset.paramTexts = {{c.entry, Int32Bytes(c.saved)}, {"Macro1_Mapped2", "ab"}};
        preset.ApplyCompatibilityUpdates();
        EXPECT_EQ(Int32Of(preset.paramTexts.at(c.entry)), c.expected) << c.what;
        EXPECT_EQ(preset.paramTexts.at("Macro1_Mapped2"), "ab") << c.what;
    }

    PresetData unequal;
    unequal.paramTexts["Macro1_Mapped1"] = Int32Bytes(100);
    ShiftMacroTargets(unequal, "", "Macro1", {1, 2}, {1});
    EXPECT_EQ(Int32Of(unequal.paramTexts["Macro1_Mapped1"]), 100);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
