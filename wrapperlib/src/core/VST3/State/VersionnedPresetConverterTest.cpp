/*
 * Checks the conversion call from three sides: the default converter leaves a preset equal to a
 * fresh one, a recording converter shows what the context holds for each slot, and bad arguments
 * throw before a converter runs. The tests share one preset builder and one instrument id, whose
 * descriptor tables each test creates first because the call looks them up.
 */
#include "wrapperlib/src/core/VST3/State/VersionnedPresetConverter.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::PresetData;
using JuceBrenvikLib::PresetDataId;

// Differs from the 60 in the preset's own id: the tables are looked up by the id passed to the
// call, not by the one the preset carries.
constexpr uint32_t kConverterInstrument = 51;

// Builds an equal preset on every call, so a test can compare a converted one with a new one
// instead of keeping a copy.
PresetData TwoPartPreset()
{
    PresetData preset;
    preset.id.name = "Whole";
    preset.id.instrumentId = 60;
    preset.children = {PresetDataId("First", "", "", "", 0), PresetDataId("Second", "", "", "", 0)};
    preset.paramValues = {{"Cutoff", 0.5f}, {"_Slot1_Cutoff", 0.25f}};
    return preset;
}

// Keeps a copy of the context, because the original is a local of RunVersionedConverter and is
// gone when the checks run. The copied pointers still lead to the test's own objects.
struct RecordingConverter : VersionnedPresetConverter
{
    uint32_t Convert(PresetConversionContext& context) override
    {
        seen = context;
        ++calls;
        // Any value other than the default's 0 would do; it shows that the converter's result
        // reaches the caller.
        return 7;
    }
    PresetConversionContext seen;
    int calls = 0;
};

TEST(VersionnedPresetConverterTest, TheDefaultConvertsNothingForEverySlot)
{
    InstrumentParamDescArray::GetInstance()->GetOrCreate(kConverterInstrument);
    for (uint32_t slot : {0u, 1u, 2u})
    {
        PresetData preset = TwoPartPreset();
        EXPECT_EQ(RunVersionedConverter(VersionnedPresetConverter::GetDefault(), preset, slot, nullptr,
                                        kConverterInstrument),
                  0u);
        EXPECT_TRUE(preset == TwoPartPreset()) << slot;
    }
}

TEST(VersionnedPresetConverterTest, TheContextNamesTheSlotItsKeyAndItsPart)
{
    const ParameterDescriptors& tables =
        InstrumentParamDescArray::GetInstance()->GetOrCreate(kConverterInstrument);
    // Its address alone matters: the pointer must arrive unchanged, and its value is not read.
    const int source = 0;
    struct Case
    {
        uint32_t slot;
        const char* key;
        const char* part;
    };
    for (const Case& c : {Case{0, "", "Whole"}, Case{1, "_Slot1_", "First"}, Case{2, "_Slot2_", "Second"}})
    {
        PresetData preset = TwoPartPreset();
        RecordingConverter converter;
        EXPECT_EQ(RunVersionedConverter(converter, preset, c.slot, &source, kConverterInstrument), 7u);
        EXPECT_EQ(converter.calls, 1);
        EXPECT_EQ(converter.seen.source, &source);
        EXPECT_EQ(converter.seen.descriptors, &tables);
        EXPECT_EQ(converter.seen.key, c.key);
        EXPECT_EQ(converter.seen.slot, c.slot);
        EXPECT_EQ(converter.seen.preset, &preset);
        ASSERT_NE(converter.seen.partId, nullptr);
        EXPECT_EQ(converter.seen.partId->name, c.part);
    }
}

TEST(VersionnedPresetConverterTest, UnknownInstrumentsAndMissingPartsThrowBeforeConverting)
{
    InstrumentParamDescArray::GetInstance()->GetOrCreate(kConverterInstrument);
    RecordingConverter converter;
    PresetData preset = TwoPartPreset();
    // No tables were created here for 100000, so the descriptor lookup throws. The next call gets
    // past that lookup, but slot 3 asks for children.at(2) while the preset has two children.
    EXPECT_THROW(RunVersionedConverter(converter, preset, 0, nullptr, 100000), std::out_of_range);
    EXPECT_THROW(RunVersionedConverter(converter, preset, 3, nullptr, kConverterInstrument),
                 std::out_of_range);
    // Both calls used this converter, so a zero count covers both failures.
    EXPECT_EQ(converter.calls, 0);
}

} // namespace
} // namespace Brenvik::WrapperLib
