/*
 * These tests pin down how preset values turn into parameter values and back, and how the preset
 * manager behaves around a load. The first group calls PresetParamWrapper with hand-made
 * descriptors and tables of cases, so flags, sizes and versions are checked without a controller.
 * The later groups run on a GesturesRig controller that owns a PresetManager, and check parameter
 * lists, file loads, single-parameter transfers, display texts, undo steps, usage statistics and
 * single/multi conversion. Calls that change controller parameters or load presets go through
 * OnMessageThread. Log captures opened before the tested call also check which messages it writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/PresetLoadingScope.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"
#include "wrapperlib/src/core/VST3/fixtures/GesturesRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The reset value 0.125 differs from the defaults passed in these tests (0.5 and 0.25), so a
// result shows whether a parameter was reset or took its default.
ParamDescriptor FloatParam(float defaultValue, uint64_t flags = kDefaultStorageFlags)
{
    ParamDescriptor descriptor;
    descriptor.mName = "F";
    descriptor.mDefaultValue = ParamValue(defaultValue);
    descriptor.mResetValue = 0.125f;
    descriptor.mStorageFlags = flags;
    return descriptor;
}

// The length of the default also sets the size expected of stored data: a default of 16 bytes
// gives "expected:16" in the size warnings, unless the flags include kVariableSizeData.
ParamDescriptor DataParam(const std::string& defaultBytes, uint64_t flags = kDefaultStorageFlags)
{
    ParamDescriptor descriptor;
    descriptor.mName = "D";
    descriptor.mDefaultValue = ParamValue(defaultBytes);
    descriptor.mStorageFlags = flags;
    return descriptor;
}

// Building the string from pointer and size keeps embedded zero bytes, which the padded data cases
// need. It also serves for floats, which are then compared bit for bit.
std::string BytesOf(const ParamValue& value)
{
    return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetDataSize());
}

// The name and pack show up in the logged messages as "preset: P, in bank: B", so the expected
// texts below depend on both.
JuceBrenvikLib::PresetData NamedPreset()
{
    JuceBrenvikLib::PresetData preset;
    preset.id.name = "P";
    preset.id.pack = "B";
    return preset;
}

// Each row gives a descriptor, what the preset holds and what the parameter currently holds, and
// states the value to set. An empty expected value means there is nothing to set, which happens
// when kOptimizedLoad is on and the resolved value equals the current one.
TEST(PresetParamWrapperTest, PresetValuesTakeTheParameterKindAndSize)
{
    // No controller is attached: GetPresetValue gets the descriptor and the current value as
    // arguments.
    const PresetParamWrapper wrapper;
    const std::string sixteen(16, 'd');
    struct Case
    {
        const char* what;
        ParamDescriptor descriptor;
        // Left empty, the key is missing from paramValues, which is not the same as a stored zero:
        // a missing float resolves to the descriptor's default.
        std::optional<float> stored;
        // An empty string and a missing one differ. With a 16-byte parameter, stored empty text
        // gives 16 zero bytes without a warning, while a missing entry gives the default bytes.
        std::optional<std::string> text;
        // When empty, a null pointer is passed as the current value, so there is nothing to
        // compare the resolved value with.
        std::optional<ParamValue> current;
        std::optional<ParamValue> expected;
        const char* logged; // the start of the line logged, or null
    };
    // Wrong sizes are repaired rather than refused. Against an expected 16 bytes, 10 stored bytes
    // are kept and followed by 6 zeros, and of 20 stored bytes the first 16 remain; both log one
    // warning. With kVariableSizeData, 40 bytes pass unchanged although the default has 16.
    const Case cases[] = {
        {"a stored float", FloatParam(0.5f), 0.75f, {}, ParamValue(0.1f), ParamValue(0.75f), nullptr},
        {"a missing float takes its default",
         FloatParam(0.5f),
         {},
         {},
         ParamValue(0.1f),
         ParamValue(0.5f),
         nullptr},
        {"an unchanged value is not set again",
         FloatParam(0.5f, kDefaultStorageFlags | kOptimizedLoad),
         {},
         {},
         ParamValue(0.5f),
         std::nullopt,
         nullptr},
        {"reset on load", FloatParam(0.5f, kResetOnPresetLoad), 0.75f, {}, {}, ParamValue(0.125f), nullptr},
        {"data of its size",
         DataParam(sixteen),
         {},
         std::string(16, 'a'),
         {},
         ParamValue(std::string(16, 'a')),
         nullptr},
        {"short data is padded",
         DataParam(sixteen),
         {},
         std::string(10, 'a'),
         {},
         ParamValue(std::string(10, 'a') + std::string(6, '\0')),
         "Unexpected data size for parameter D in preset: P, in bank: B, expected:16, received: 10"},
        {"long data is cut",
         DataParam(sixteen),
         {},
         std::string(20, 'a'),
         {},
         ParamValue(std::string(16, 'a')),
         "Data size too big for parameter D in preset: P, in bank: B, expected:16, received: 20"},
        {"empty data is zeros",
         DataParam(sixteen),
         {},
         std::string(),
         {},
         ParamValue(std::string(16, '\0')),
         nullptr},
        {"missing data takes its default", DataParam(sixteen), {}, {}, {}, ParamValue(sixteen), nullptr},
        {"variable size",
         DataParam(sixteen, kDefaultStorageFlags | kVariableSizeData),
         {},
         std::string(40, 'v'),
         {},
         ParamValue(std::string(40, 'v')),
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::Brenvik::testing::LogCapture capture({"preset"}, kLogWarning);
        JuceBrenvikLib::PresetData preset = NamedPreset();
        // Only what the case provides is entered, because an entry created here by accident would
        // turn a "missing" case into a stored one.
        if (c.stored)
            preset.paramValues[c.descriptor.mName] = *c.stored;
        if (c.text)
            preset.paramTexts[c.descriptor.mName] = *c.text;
        const std::optional<ParamValue> value = wrapper.GetPresetValue(
            preset, c.descriptor.mName, c.descriptor, c.current ? &*c.current : nullptr);
        // This has to stop the test on a mismatch, since the comparison below dereferences the
        // expected value whenever a value came back.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value)
        {
            EXPECT_EQ(BytesOf(*value), BytesOf(*c.expected));
        }
        // A case without an expected message must log nothing at warning level in the "preset"
        // category, so a needless warning fails too.
        if (c.logged == nullptr)
        {
            EXPECT_TRUE(capture.Lines().empty());
            continue;
        }
        // Exactly one line is required before it is indexed. The search then looks for the text
        // anywhere in that line, so a prefix added by the logger does not matter.
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_NE(capture.Lines()[0].find(c.logged), std::string::npos) << capture.Lines()[0];
    }
}

MappingTools::PotardMapping Range(float min, float max)
{
    MappingTools::PotardMapping mapping;
    mapping.min = min;
    mapping.max = max;
    return mapping;
}

// Items may be null for an entry that describes only a range. The list is referenced by pointer,
// so it has to outlive the descriptor that holds the entry.
VersionedParamEntry Entry(int32_t major, int32_t minor, const ItemList* items,
                          const MappingTools::PotardMapping& mapping = {})
{
    VersionedParamEntry entry;
    entry.mMajor = major;
    entry.mMinor = minor;
    entry.mItemList = items;
    entry.mMapping = mapping;
    return entry;
}

TEST(PresetParamWrapperTest, ValuesOfOlderVersionsAreCarriedOver)
{
    // In this list of four, a value of 0.5 gives 0.5 * 3 = 1.5, which rounds up to item 2, "c".
    const ItemList older{{"a", "b", "c", "d"}, {}, true};
    // The order differs from the older list, so items have to be matched by name and not by index.
    // "c" is at index 5 and the last index is 8, giving 5 / 8 = 0.625.
    const ItemList current{{"w", "x", "y", "z", "a", "c", "b", "d", "e"}, {}, true};
    // The default 0.25 is what an item without a counterpart falls back to, as the "an item that
    // is gone" case expects.
    ParamDescriptor list = FloatParam(0.25f);
    list.mIsDiscrete = true;
    list.mItemList = &current;
    list.mVersionedEntries = {Entry(1, 0, &older), Entry(2, 0, &current)};
    // Without the current version's list the item of the older one is gone.
    ParamDescriptor shrunk = list;
    // "c" is missing here, so a stored "c" cannot be carried over and the parameter takes its
    // default with a warning.
    const ItemList smaller{{"a", "b", "d"}, {}, true};
    shrunk.mItemList = &smaller;
    shrunk.mVersionedEntries = {Entry(1, 0, &older), Entry(2, 0, &smaller)};
    // The only entry points to the list that is also the current one. The value still snaps to an
    // item position: 0.5 becomes item 2 of four, 2 / 3.
    ParamDescriptor fourItems = list;
    fourItems.mItemList = &older;
    fourItems.mVersionedEntries = {Entry(1, 0, &older)};
    ParamDescriptor range = FloatParam(0.5f);
    // These entries have no items, so the conversion works through the ranges. A stored 0.5 under
    // version 1.2 means 50, and 50 in 0..200 is 0.25. Under 2.1 the range is already the current
    // one and the value stays 0.5.
    range.mVersionedEntries = {Entry(1, 2, nullptr, Range(0.0f, 100.0f)),
                               Entry(2, 0, nullptr, Range(0.0f, 200.0f))};
    struct Case
    {
        const char* what;
        const ParamDescriptor* descriptor;
        const char* version;
        float expected;
        const char* logged;
    };
    const Case cases[] = {
        // Item 2 of four ("c") is item 5 of the nine current ones.
        {"an older list", &list, "1.5.0.6366", 0.625f, nullptr},
        {"the current list", &fourItems, "1.7.4", 2.0f / 3.0f, nullptr},
        {"an item that is gone", &shrunk, "1.0.0", 0.25f,
         "This preset [P] Had value [c] for parameter [F] which does not exist anymore."},
        // 50 of 0..100 is a quarter of 0..200.
        {"an older range", &range, "1.2.0", 0.25f, nullptr},
        {"the current range", &range, "2.1.0", 0.5f, nullptr},
        {"a version before every entry", &range, "1.0.0", 0.5f,
         "Preset [P] was saved with version '1.0.0', which is not found in versionned descriptor for param "
         "F"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::Brenvik::testing::LogCapture capture({"preset"}, kLogWarning);
        JuceBrenvikLib::PresetData preset = NamedPreset();
        preset.id.instrumentVersion = c.version;
        preset.paramValues["F"] = 0.5f;
        // The conversion works in place on the entry under the given key. The last argument is the
        // slot; for slot 0 the version is the one in the preset's own id.
        PresetParamWrapper::ConvertVersionedValue(preset, *c.descriptor, "F", 0);
        EXPECT_FLOAT_EQ(preset.paramValues["F"], c.expected);
        if (c.logged == nullptr)
        {
            EXPECT_TRUE(capture.Lines().empty());
            continue;
        }
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_NE(capture.Lines()[0].find(c.logged), std::string::npos) << capture.Lines()[0];
    }
    // A child's values go by the child's version.
    JuceBrenvikLib::PresetData preset = NamedPreset();
    // Slot 1 takes its version from children[0]. With "1.2.0" there, the range 0..100 applies and
    // 0.5 becomes 0.25, written back under the prefixed key.
    preset.children.resize(1);
    preset.children[0].instrumentVersion = "1.2.0";
    preset.paramValues["_Slot1_F"] = 0.5f;
    PresetParamWrapper::ConvertVersionedValue(preset, range, "_Slot1_F", 1);
    EXPECT_FLOAT_EQ(preset.paramValues["_Slot1_F"], 0.25f);
}

// With kOptimizedSave a value equal to the default is left out, since a load fills missing entries
// with the default. A parameter flagged kResetOnPresetLoad is left out whatever its value, and one
// with kSavedInPresetOnMacroChange is kept only once the user has changed a macro.
TEST(PresetParamWrapperTest, StoredValuesLeaveOutWhatALoadSetsAnyway)
{
    struct Case
    {
        const char* what;
        ParamDescriptor descriptor;
        ParamValue value;
        bool userChangedMacro;
        bool stored;
    };
    const Case cases[] = {
        {"a value", FloatParam(0.5f), ParamValue(0.5f), false, true},
        {"a kept default", FloatParam(0.5f, kDefaultStorageFlags | kOptimizedSave), ParamValue(0.5f), false,
         false},
        {"a changed value of a kept default", FloatParam(0.5f, kDefaultStorageFlags | kOptimizedSave),
         ParamValue(0.25f), false, true},
        {"reset on load", FloatParam(0.5f, kResetOnPresetLoad), ParamValue(0.25f), true, false},
        {"a macro value before a macro edit", FloatParam(0.5f, kSavedInPreset | kSavedInPresetOnMacroChange),
         ParamValue(0.25f), false, false},
        {"a macro value after one", FloatParam(0.5f, kSavedInPreset | kSavedInPresetOnMacroChange),
         ParamValue(0.25f), true, true},
        {"data", DataParam("abcd"), ParamValue(std::string("wxyz")), false, true},
        {"kept default data", DataParam("abcd", kDefaultStorageFlags | kOptimizedSave),
         ParamValue(std::string("abcd")), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JuceBrenvikLib::PresetData preset;
        // A stale entry goes when the value is not stored.
        preset.paramValues[c.descriptor.mName] = 0.9f;
        // Both maps start with an old entry, so the checks below also show whether StoreValue
        // overwrites or erases what an earlier save left under the same name.
        preset.paramTexts[c.descriptor.mName] = "old";
        PresetParamWrapper::StoreValue(preset, c.descriptor.mName, c.descriptor, c.value, c.userChangedMacro);
        // Floats are kept in paramValues and data in paramTexts, so the kind of the value decides
        // which map is checked.
        if (c.value.IsFloat())
        {
            ASSERT_EQ(preset.paramValues.count(c.descriptor.mName), c.stored ? 1u : 0u);
            if (c.stored)
            {
                EXPECT_EQ(preset.paramValues[c.descriptor.mName], c.value.GetFloat());
            }
        }
        else
        {
            ASSERT_EQ(preset.paramTexts.count(c.descriptor.mName), c.stored ? 1u : 0u);
            if (c.stored)
            {
                EXPECT_EQ(preset.paramTexts[c.descriptor.mName], BytesOf(c.value));
            }
        }
    }
}

// Gives each test a controller with its own PresetManager, and a folder name for tests that write
// preset files.
class PresetParamWrapperLoadTest : public fixture::GesturesRig
{
protected:
    void SetUp() override
    {
        GesturesRig::SetUp();
        // The manager is built on the controller's address, so it comes after the base set-up and
        // before any test uses mPresetManager.
        controller.mPresetManager = std::make_unique<PresetManager>(&controller);
    }
    void TearDown() override
    {
        GesturesRig::TearDown();
        std::error_code error;
        // The overload with an error code does not throw, and a folder that was never created is
        // not an error. Only the preset file test creates it.
        std::filesystem::remove_all(mFolder, error);
    }

    const std::string mFolder = ::testing::TempDir() + "/preset_param_wrapper";
};

// Asking for slot 0 returns the ids of slots 0 and 1 in a row, while asking for slot 1 returns
// just the second part. Within a slot the internal ids come first. The wrapper's mode then decides
// which of them are listed.
TEST_F(PresetParamWrapperLoadTest, ParameterIdsListEachSlotsInternalOnesFirstThroughTheFilter)
{
    PresetParamWrapper wrapper(&controller);
    const std::vector<uint32_t> all = wrapper.GetParameterIds(0, 0);
    // Slots 0 and 1 in order, each internal ids first.
    const auto part =
        std::find_if(all.begin(), all.end(), [](uint32_t id) { return GetSlotOfParamId(id) == 1; });
    ASSERT_NE(part, all.end());
    // The two ranges share the iterator where slot 1 begins, so together they cover the whole
    // list.
    for (const auto& [from, to] : {std::pair{all.begin(), part}, std::pair{part, all.end()}})
    {
        // The first id must be internal and the last one must not. Without these two checks, a
        // part with only one kind of id would also count as partitioned.
        ASSERT_TRUE(IsInternalParamId(*from));
        EXPECT_TRUE(std::is_partitioned(from, to, [](uint32_t id) { return IsInternalParamId(id); }));
        EXPECT_FALSE(IsInternalParamId(*(to - 1)));
    }
    EXPECT_EQ(wrapper.GetParameterIds(1, 0), std::vector<uint32_t>(part, all.end()));

    // A parameter only assignable to MIDI takes no part in a preset.
    wrapper.SetPresetMode();
    // Kept for the last check of the test, where the same call has to give the same list after the
    // MIDI-learn list was asked for.
    const std::vector<uint32_t> preset = wrapper.GetParameterIds(0, 0);
    EXPECT_EQ(std::count(preset.begin(), preset.end(), fixture::Standard::kUnsaved), 0);
    EXPECT_EQ(std::count(preset.begin(), preset.end(), fixture::Standard::kCutoff), 1);
    wrapper.SetMidiAssignableMode();
    const std::vector<uint32_t> assignable = wrapper.GetParameterIds(0, 0);
    EXPECT_EQ(std::count(assignable.begin(), assignable.end(), fixture::Standard::kUnsaved), 1);
    // The MIDI-learn menu's list is the same, and leaves a load's mode.
    wrapper.SetPresetMode();
    EXPECT_EQ(wrapper.GetMidiAssignableParameterIds(0, false), assignable);
    EXPECT_EQ(wrapper.GetParameterIds(0, 0), preset);
}

// The MIDI-learn menu's list leaves out the parameters that carry the
// host's controllers and program changes in, MIDI-assignable though they
// are as every parameter is by default.
TEST(PresetParamWrapperTest, TheMidiLearnListLeavesOutTheHostsMidiCarriers)
{
    constexpr int32_t kCarriersInstrument = 7243;
    fixture::InstrumentBuilder builder(kCarriersInstrument);
    // The four parameters are added only while the instrument is empty. Added a second time, they
    // would give more ids than the two expected below.
    if (builder.IsEmpty())
    {
        builder.AddVst("Cutoff");
        builder.AddVstInGroup("VST_ProgramChange_0", "VST_ProgramChange_0", "", "", kDefaultStorageFlags,
                              kVstProgramChange);
        builder.AddVstInGroup("MIDI CC helper 1 [1]", "MIDI CC helper 1 [1]", "", "", kDefaultStorageFlags,
                              kVstMidiCCHelper);
        builder.AddVst("Level");
    }
    // The false argument makes the smart pointer take over the reference that a new object starts
    // with. Adding another one would keep the controller alive after the test.
    Steinberg::IPtr<fixture::TestController> controller{new fixture::TestController, false};
    controller->Load(0, kCarriersInstrument);
    const PresetParamWrapper wrapper(controller.get());
    // Ids follow the order of adding: "Cutoff" is 0, the program change 1, the CC helper 2 and
    // "Level" 3. The two carriers drop out and leave 0 and 3.
    EXPECT_EQ(wrapper.GetMidiAssignableParameterIds(0, false), (std::vector<uint32_t>{0, 3}));
}

// A preset file of an older build that lacks a parameter and holds data of
// another size: the parameter goes back to its default instead of keeping
// the previous sound's value, and the data is brought to its size.
TEST_F(PresetParamWrapperLoadTest, APresetFileFillsEveryParameterOfTheSlot)
{
    // "Level" and all entries for slot 1 are left out on purpose of the checks below, which expect
    // defaults for them.
    JuceBrenvikLib::PresetData written = NamedPreset();
    written.id.instrumentId = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);
    written.id.instrumentVersion = "1.0.0";
    written.paramValues["Cutoff"] = 0.6f;
    // Five bytes for a parameter of eight: the load has to add three zero bytes and log one size
    // warning.
    written.paramTexts["Data"] = "12345";
    written.paramTexts["VariableData"] = "a longer text";
    // Opening an output stream does not create missing folders, so the folder has to exist first.
    std::filesystem::create_directories(mFolder);
    const std::string path = mFolder + "/Older";
    {
        // The inner block closes the stream, which flushes it; otherwise the read below could find
        // an incomplete file.
        std::ofstream file(path, std::ios::binary);
        JuceBrenvikLib::WritePresetDataToStream(file, written);
    }
    JuceBrenvikLib::PresetData preset;
    // The preset read back goes by the file's name: it was written as "P", yet the warning checked
    // below calls it "Older".
    ASSERT_TRUE(JuceBrenvikLib::PresetData::ReadPresetFile(path, preset,
                                                           JuceBrenvikLib::PresetData::kReadForManager));
    ::Brenvik::testing::LogCapture capture({"preset"}, kLogWarning);
    OnMessageThread(
        [&]
        {
            // Level is moved away from its default of 0.5 first. If the load skipped missing
            // parameters, the 0.9 set here would still be there afterwards.
            controller.SetParamValueFromSource(ParamSource::kController, fixture::Standard::kLevel,
                                               ParamValue(0.9f));
            EXPECT_EQ(controller.mPresetManager->LoadPresetData(preset, PresetManager::LoadOptions{}), 1);
        });

    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(fixture::Standard::kCutoff), 0.6f);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(fixture::Standard::kLevel), 0.5f);
    EXPECT_EQ(BytesOf(controller.GetParameters().GetParameter(fixture::Standard::kData)->GetValue()),
              std::string("12345") + std::string(3, '\0'));
    EXPECT_EQ(BytesOf(controller.GetParameters().GetParameter(fixture::Standard::kVariableData)->GetValue()),
              "a longer text");
    // Only the short data is reported; slot 1, which the file has no
    // entries for, takes its defaults.
    const std::vector<std::string>& lines = capture.Lines();
    // Counts the captured lines that contain a text. One line in the "preset" category and one
    // size warning for Data together mean that nothing else was reported.
    const auto has = [&](const char* text)
    {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(has("| preset "), 1);
    EXPECT_EQ(has("Unexpected data size for parameter Data in preset: Older"), 1);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(MakeParamId(1, fixture::Standard::kCutoff)),
                    0.25f);
    // The running instrument's version is stamped into the loaded preset.
    EXPECT_EQ(controller.mPresetManager->GetCurrentPreset().id.instrumentVersion, kPluginVersion);
}

// What the editor's part edits do through the wrapper: one parameter taken
// from a preset (the edit mode as an edit the host hears, the load mode
// silently), and the current value stored under the slot's key.
TEST_F(PresetParamWrapperLoadTest, OneParameterGoesInAsTheModeSaysAndComesBackUnderItsKey)
{
    PresetParamWrapper wrapper(&controller);
    // The id combines slot and parameter: slot 3 with the same parameter gives 3000000 further
    // down, so slot 1 gives 1000000.
    const uint32_t partCutoff = MakeParamId(1, fixture::Standard::kCutoff);
    JuceBrenvikLib::PresetData preset = NamedPreset();
    // Slot 0 uses the bare parameter name as key and slot 1 the name with "_Slot1_" in front, so
    // both cutoffs fit in one map with different values.
    preset.paramValues = {{"Cutoff", 0.6f}, {"_Slot1_Cutoff", 0.7f}, {"Level", 0.9f}};
    // Counts the recorded host calls of kind 'p' for one id, so edits of other parameters do not
    // disturb the result.
    const auto heard = [&](uint32_t id)
    {
        const auto& calls = host.Calls();
        return std::count_if(calls.begin(), calls.end(),
                             [&](const auto& call) { return call.kind == 'p' && call.id == id; });
    };
    OnMessageThread(
        [&]
        {
            host.Clear();
            // Selects the mode in which each applied parameter reaches the host as an edit; the
            // count for the cutoff must then be exactly one.
            wrapper.BeginSlotTransfer();
            wrapper.ApplyParameter(preset, fixture::Standard::kCutoff, 0);
            wrapper.ApplyParameter(preset, partCutoff, 0);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(fixture::Standard::kCutoff), 0.6f);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(partCutoff), 0.7f);
            EXPECT_EQ(heard(fixture::Standard::kCutoff), 1);

            // The earlier calls are dropped so that the next count covers only what happens in
            // load mode.
            host.Clear();
            // Switches to the load mode. The value still changes in the controller, but the host
            // records no call of kind 'p' for it.
            wrapper.PrepareForPresetApply();
            wrapper.ApplyParameter(preset, fixture::Standard::kLevel, 0);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(fixture::Standard::kLevel), 0.9f);
            EXPECT_EQ(heard(fixture::Standard::kLevel), 0);
            // A value the preset lacks goes back to the default.
            wrapper.ApplyParameter(NamedPreset(), fixture::Standard::kLevel, 0);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(fixture::Standard::kLevel), 0.5f);
        });

    JuceBrenvikLib::PresetData stored;
    // An old entry for a parameter that is reset on load. Capturing that parameter must erase it,
    // not just refrain from writing.
    stored.paramValues["ResetOnLoad"] = 1.0f;
    {
        // An id past the last slot is refused with its message.
        ::Brenvik::testing::LogCapture capture({"internal"}, kLogError);
        // Captures the current values of two valid cutoffs, a parameter that is never stored, and
        // an id in slot 3, which is refused.
        for (const uint32_t id : {fixture::Standard::kCutoff, partCutoff, fixture::Standard::kResetOnLoad,
                                  MakeParamId(3, fixture::Standard::kCutoff)})
            wrapper.CaptureParameter(stored, id, 0);
        EXPECT_EQ(capture.Matching("out of range param id 3000000. Deduced slot id :3").size(), 1u);
    }
    // The comparison covers the whole map: the old "ResetOnLoad" entry is gone and the refused id
    // added nothing.
    EXPECT_EQ(stored.paramValues, (std::map<std::string, float>{{"Cutoff", 0.6f}, {"_Slot1_Cutoff", 0.7f}}));
    // The name comes back without the slot prefix, so the caller cannot use it directly as the key
    // of a part's value.
    EXPECT_EQ(wrapper.GetParameterName(partCutoff, 0), "Cutoff");
    EXPECT_EQ(wrapper.GetParameterDisplayText(fixture::Standard::kCutoff, 0), "Cutoff Title");
    // No "singleid": the parameter belongs to no voice of its slot.
    EXPECT_EQ(wrapper.GetParameterPart(fixture::Standard::kCutoff), -1);
}

using PresetManagerAnswersTest = PresetParamWrapperLoadTest;

// The answer is a pair of title and value text. A name the instrument does not know is returned
// unchanged with the plain number in six decimals, whereas a known float has its own shorter
// format, "0.25".
TEST_F(PresetManagerAnswersTest, ParameterTextsComeFromTheInstrumentsDescriptors)
{
    PresetManager& presets = *controller.mPresetManager;
    using Texts = std::pair<std::string, std::string>;
    const Version now{3, 0, 0};
    EXPECT_EQ(presets.FormatParameterValue(fixture::Standard::kInstrument, "Unknown", 0.5f, now),
              Texts("Unknown", "0.500000"));
    EXPECT_EQ(presets.FormatParameterValue(fixture::Standard::kInstrument, "List", 1.0f, now),
              Texts("List Title", "D"));
    EXPECT_EQ(presets.FormatParameterValue(fixture::Standard::kInstrument, "List", 0.3f, now),
              Texts("List Title", "B"));
    EXPECT_EQ(presets.FormatParameterValue(fixture::Standard::kInstrument, "Cutoff", 0.25f, now),
              Texts("Cutoff Title", "0.25"));
    EXPECT_EQ(presets.FormatParameterName(fixture::Standard::kInstrument, "Cutoff"), "Cutoff Title");
    EXPECT_EQ(presets.FormatParameterName(fixture::Standard::kInstrument, "Unknown"), "Unknown");
}

// The value is read against the newest version entry that has items and is not later than the
// given version; if there is none, the current list is used.
TEST_F(PresetManagerAnswersTest, AListShowsTheItemsOfThePresetsVersion)
{
    // This is a reference to the instrument's own descriptor, not a copy, so the change below
    // affects whoever reads that descriptor.
    ParamDescriptor& list = fixture::Descriptor(fixture::Standard::kInstrument, fixture::Standard::kList);
    ParameterDescriptors& tables =
        InstrumentParamDescArray::GetInstance()->At(fixture::Standard::kInstrument);
    ItemList* first = tables.AddItemList();
    first->mNames = {"Saw", "Square"};
    // The first list is still used after this call, so adding a list must not move or free the
    // earlier ones.
    ItemList* second = tables.AddItemList();
    second->mNames = {"Saw", "Square", "Noise"};
    // The middle entry has no items. For version 1.5.3 the search therefore goes on to 1.0 with
    // two names, where 0.9 * 1 rounds to item 1, "Square".
    list.mVersionedEntries = {Entry(1, 0, first), Entry(1, 5, nullptr), Entry(2, 0, second)};
    struct Case
    {
        Version version;
        float value;
        const char* text;
    };
    const Case cases[] = {
        // Older than every entry: the current list.
        {{0, 9, 0}, 1.0f, "D"},
        {{1, 0, 0}, 1.0f, "Square"},
        // An entry without items names none: the older list holds.
        {{1, 5, 3}, 0.9f, "Square"},
        {{2, 0, 0}, 1.0f, "Noise"},
        {{7, 0, 0}, 0.0f, "Saw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controller.mPresetManager
                      ->FormatParameterValue(fixture::Standard::kInstrument, "List", c.value, c.version)
                      .second,
                  c.text)
            << c.version.major << "." << c.version.minor << "." << c.version.patch;
    // Entries left in the descriptor could reach other tests: version 3.0.0 would then use the
    // list of 2.0 and show "Noise" for 1.0, where the text test expects "D".
    list.mVersionedEntries.clear();
}

// An editor's change of a part framed as a preset load (a voice copied or
// reset, a preset loaded into a part): one undo step, and the listeners
// hear when it is over.
TEST_F(PresetManagerAnswersTest, AChangeFramedAsALoadIsOneUndoStepAndTheListenersHearItsEnd)
{
    PresetManager& presets = *controller.mPresetManager;
    // The manager takes ownership of the browser controller, which in turn holds a pointer back to
    // the manager.
    presets.SetBrowserController(std::make_unique<JuceBrenvikLib::PresetBrowserController>(
        "db", &presets, std::vector<std::string>{}));
    // Counts only the notification that marks the end of a load; the other two callbacks are
    // required by the interface and do nothing.
    struct Finished : JuceBrenvikLib::IPresetManager::IListener
    {
        void OnPresetListChanged() override {}
        void OnPresetLoaded() override {}
        void OnPresetNotification() override { ++count; }
        int count = 0;
    } finished;
    presets.AddListener(&finished);
    OnMessageThread(
        [&]
        {
            {
                // The load lasts as long as this object, so the inner block ends it before the
                // checks that follow. Destroying it later would leave IsPresetLoading true there.
                const JuceBrenvikLib::PresetLoadingScope loading(presets, 0);
                EXPECT_TRUE(presets.IsPresetLoading());
                controller.SetParamValueFromSource(ParamSource::kController, fixture::Standard::kCutoff,
                                                   ParamValue(0.8f));
                controller.SetParamValueFromSource(ParamSource::kController, fixture::Standard::kLevel,
                                                   ParamValue(0.1f));
            }
            EXPECT_FALSE(presets.IsPresetLoading());
            // Two parameters were changed, but the listeners are told once per load and not once
            // per edit.
            EXPECT_EQ(finished.count, 1);
            UndoSystem& undo = controller.GetUndo().GetUndoSystem();
            ASSERT_EQ(undo.GetNumberOfTransactions(), 1);
            // A single undo has to bring back both parameters, to 0.25 and 0.5, which shows that
            // the two edits share one transaction.
            undo.Undo();
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(fixture::Standard::kCutoff), 0.25f);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(fixture::Standard::kLevel), 0.5f);
        });
    // The listener lives on the stack and is registered by address, so it must be removed before
    // the test returns. A failed ASSERT inside the lambda leaves only the lambda, and this line
    // still runs.
    presets.RemoveListener(&finished);
}

// A change framed on a part is undone on that part: the undo step holds
// the values of slots 1 and 2 beside the preset's, and gives them back.
TEST_F(PresetManagerAnswersTest, UndoingAChangeFramedOnAPartRestoresThePartsValues)
{
    PresetManager& presets = *controller.mPresetManager;
    presets.SetBrowserController(std::make_unique<JuceBrenvikLib::PresetBrowserController>(
        "db", &presets, std::vector<std::string>{}));
    const uint32_t partCutoff = MakeParamId(1, fixture::Standard::kCutoff);
    OnMessageThread(
        [&]
        {
            const float before = controller.GetParameters().GetParamFloatValue(partCutoff);
            // If the value were already 0.8, the edit would change nothing and the undo check
            // would prove nothing.
            ASSERT_NE(before, 0.8f);
            {
                // The second argument names the slot being changed, here slot 1, and the edit
                // inside the block goes to the same slot.
                const JuceBrenvikLib::PresetLoadingScope loading(presets, 1);
                controller.SetParamValueFromSource(ParamSource::kController, partCutoff, ParamValue(0.8f));
            }
            UndoSystem& undo = controller.GetUndo().GetUndoSystem();
            ASSERT_EQ(undo.GetNumberOfTransactions(), 1);
            undo.Undo();
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(partCutoff), before);
            // Redo must give 0.8 again, so the step needs the part's values from after the change
            // as well as those from before.
            undo.Redo();
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(partCutoff), 0.8f);
        });
}

// The presets made current while the plug-in initialises are no user's
// choice: the time is charged from the first one after it.
TEST_F(PresetManagerAnswersTest, PresetTimeIsChargedOnceThePlugInIsInitialised)
{
    PresetManager& presets = *controller.mPresetManager;
    std::chrono::steady_clock::time_point now{};
    // The clocks are replaced so that time moves only when the test moves it. The steady clock
    // reads the local variable by reference and therefore sees each later step.
    presets.GetStatistics().SetClocks([&] { return now; },
                                      [] { return std::chrono::system_clock::time_point{}; });
    // Every load is followed by five seconds of use: "Opening" starts at 0, "Restored" at 5,
    // "First" at 10 and "Second" at 15.
    const auto load = [&](const std::string& name)
    {
        JuceBrenvikLib::PresetData preset = NamedPreset();
        preset.id.name = name;
        preset.id.instrumentId = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);
        OnMessageThread([&] { presets.LoadPresetData(preset, PresetManager::LoadOptions{}); });
        now += std::chrono::seconds(5);
    };
    controller.mInitialised = false;
    load("Opening");
    load("Restored");
    controller.mInitialised = true;
    load("First");
    // This load ends the time of "First", 15 - 10 = 5 seconds. "Second" is still in use, so it has
    // no event yet and the document holds exactly one.
    load("Second");
    const nlohmann::json& document = presets.GetStatistics().GetDocument();
    ASSERT_TRUE(document.contains("Events"));
    ASSERT_EQ(document.at("Events").size(), 1u);
    EXPECT_EQ(document.at("Events")[0].at("preset_name"), "First");
    // The duration is stored as text with six decimals, so the comparison is with a string and not
    // a number.
    EXPECT_EQ(document.at("Events")[0].at("time_used_s"), "5.000000");
}

// Single and multi conversions change the current preset: none while a
// preset loads into it.
TEST_F(PresetManagerAnswersTest, ConversionsAreRefusedDuringALoad)
{
    PresetManager& presets = *controller.mPresetManager;
    // A reference to the manager's current preset: the edits below change it directly, and later
    // checks see what the conversions did to it.
    JuceBrenvikLib::PresetData& current = presets.GetCurrentPreset();
    current.id.name = "Pair";
    current.children.resize(2);
    current.children[0].name = "First";
    current.children[1].name = "Second";
    ::Brenvik::testing::LogCapture capture({"preset"}, kLogWarning);
    // Sets the loading flag by hand, without a real load, so that only the flag can cause the
    // refusals.
    controller.GetHostState().ExchangePresetLoading(true);
    EXPECT_FALSE(presets.ConvertSingleOnSlot1ToMulti());
    EXPECT_FALSE(presets.TurnMultiToSingle(2));
    // A refused conversion must leave the preset as it was, still in mode 0 (single) and with its
    // name.
    EXPECT_EQ(current.id.mode, 0);
    EXPECT_EQ(current.id.name, "Pair");
    const std::vector<std::string>& lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Cannot convert to multi during a preset load"), std::string::npos);
    EXPECT_NE(lines[1].find("Cannot come back to single during a preset load"), std::string::npos);

    // With the flag cleared the same two calls succeed, so the refusals above came from the flag
    // and not from the preset's content.
    controller.GetHostState().ExchangePresetLoading(false);
    EXPECT_TRUE(presets.ConvertSingleOnSlot1ToMulti());
    EXPECT_EQ(current.id.mode, 1);
    EXPECT_TRUE(presets.TurnMultiToSingle(2));
    EXPECT_EQ(current.id.mode, 0);
    // The single that remains takes the name "First", which was given to children[0] above, and no
    // longer the name "Pair" of the whole preset.
    EXPECT_EQ(current.id.name, "First");
}

} // namespace
} // namespace Brenvik::WrapperLib
