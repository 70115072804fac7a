/*
 * Checks what a host reads from a VstParam and what comes back when it writes one: titles, units,
 * step counts and flags, then values to texts and texts to values, then listeners, copies and the
 * SDK's container. The fixture supplies a four-item list parameter and a continuous one from 0 to
 * 1000; a test edits these descriptors first and builds its parameter afterwards, since the host
 * information is worked out in the constructor. Tables of cases carry most of the conversions.
 * Tests that count log lines start their capture before the call that logs.
 */
#include "wrapperlib/src/model/Params/VstParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Steinberg::Vst::String128;

// Reads up to the first zero unit, so a comparison through it also relies on the terminating zero
// that VstParam writes into its fixed 128-unit arrays.
std::u16string Text(const Steinberg::Vst::TChar* text)
{
    return std::u16string(text);
}

// Counts the SDK's change notifications.
class CountingVstParam : public VstParam
{
public:
    using VstParam::VstParam;
    // Replaces the SDK's hook for a finished update with a bare count, so a test can tell a stored
    // value from an announced one.
    void updateDone(Steinberg::int32) override { ++changes; }
    int changes = 0;
};

// GoogleTest builds a new fixture for every test, so a test may change the descriptors or the item
// names without touching its neighbours.
class VstParamTest : public ::testing::Test
{
protected:
    VstParamTest()
    {
        waves.mNames = {"Saw", "Square", "Triangle", "Noise"};
        wave.mName = "Wave";
        wave.mDisplayName = "Wave";
        wave.mIsDiscrete = true;
        // The descriptor points at the fixture's own list: new names put into waves before a
        // parameter is built are the names it is built from.
        wave.mItemList = &waves;
        wave.mDefaultValue.SetFloat(0.0f);

        level.mName = "Level";
        level.mDisplayName = "Level";
        // This mapping is a straight line, which keeps the expected numbers easy to check: 0.25 is
        // 250 and 0.5 is 500.
        level.mMapping = MappingTools::CreatePotardMapping(1, -1, 0.0f, 1000.0f, 0.0f, 0.0f);
        level.mUnit = "ms-s";
        level.mDefaultValue.SetFloat(0.25f);
    }

    // The array needs no initial value, because toString fills all 128 units with zeros before it
    // writes.
    std::u16string ToString(const VstParam& param, double normalized)
    {
        String128 text;
        param.toString(normalized, text);
        return Text(text);
    }

    ItemList waves;
    ParamDescriptor wave;
    ParamDescriptor level;
    ParamListenerRegistry registry;
};

TEST_F(VstParamTest, HostInformationComesFromTheDescriptor)
{
    // The two UTF-8 bytes C3 A9 must arrive as the single UTF-16 unit 00E9; a byte by byte copy
    // would give two wrong characters.
    level.mDisplayName = "Caf\xC3\xA9 Level";
    level.mVstFlags = kVstBypass;
    const VstParam param(level, 2000003, &registry);
    const Steinberg::Vst::ParameterInfo& info = param.getInfo();
    EXPECT_EQ(info.id, 2000003u);
    EXPECT_EQ(Text(info.title), u"Caf\u00e9 Level");
    EXPECT_EQ(Text(info.shortTitle), u"Caf\u00e9 Level");
    EXPECT_EQ(Text(info.units), u"ms");
    EXPECT_EQ(param.GetUnit(), "ms-s");
    EXPECT_EQ(param.GetName(), "Caf\xC3\xA9 Level");
    EXPECT_EQ(info.stepCount, 0);
    // Exact comparison holds here because 0.25 has an exact float form, so the trip from float to
    // double loses nothing.
    EXPECT_EQ(info.defaultNormalizedValue, 0.25);
    // The automation bit and the bypass bit, both from the descriptor. The parameter is continuous
    // and saved by default, so neither the list flag nor the hidden flag is added.
    EXPECT_EQ(info.flags, 0x10001);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(param.getPrecision(), 4);
    EXPECT_EQ(param.getNormalized(), 0.25);
    EXPECT_EQ(param.GetValue(), ParamValue(0.25f));

    // A short title of its own goes to narrow host displays.
    level.mShortDisplayName = "Lvl";
    const VstParam shortened(level, 1, &registry);
    EXPECT_EQ(Text(shortened.getInfo().shortTitle), u"Lvl");
    EXPECT_EQ(Text(shortened.getInfo().title), u"Caf\u00e9 Level");
}

TEST_F(VstParamTest, UnitsAndStepCounts)
{
    struct Case
    {
        const char* unit;
        const char16_t* hostUnit;
        std::vector<std::string> items;
        int32_t stepCount;
    };
    // The step count is the number of items less one, and 0 below two items: four items give 3, a
    // lone "One" gives 0. The host's unit is the part before a dash, while GetUnit keeps the whole
    // string.
    const Case cases[] = {
        {"s-ms", u"s", {}, 0},    {"ms-s extra", u"ms", {}, 0},         {"Hz", u"Hz", {"One"}, 0},
        {"", u"", {"A", "B"}, 1}, {"x", u"x", {"A", "B", "C", "D"}, 3},
    };
    for (const Case& c : cases)
    {
        ItemList items;
        items.mNames = c.items;
        ParamDescriptor descriptor = level;
        descriptor.mUnit = c.unit;
        descriptor.mItemList = &items;
        const VstParam param(descriptor, 1, &registry);
        EXPECT_EQ(Text(param.getInfo().units), c.hostUnit) << c.unit;
        EXPECT_EQ(param.getInfo().stepCount, c.stepCount) << c.unit;
        EXPECT_EQ(param.GetUnit(), c.unit);
    }
}

TEST_F(VstParamTest, LongNamesKeepRoomForTheTerminatingZero)
{
    level.mDisplayName = std::string(200, 'n');
    VstParam param(level, 1, &registry);
    // 200 letters are cut to 127, which leaves the last of the 128 units for the zero.
    EXPECT_EQ(Text(param.getInfo().title), std::u16string(127, u'n'));
    EXPECT_EQ(Text(param.getInfo().shortTitle), std::u16string(127, u'n'));

    // An empty name is replaced before it is stored, so GetName and both titles agree on the
    // replacement.
    param.SetName("");
    EXPECT_EQ(param.GetName(), "Undefined");
    EXPECT_EQ(Text(param.getInfo().title), u"Undefined");
    EXPECT_EQ(Text(param.getInfo().shortTitle), u"Undefined");
    // Going from a longer name to a shorter one shows that the new terminating zero cuts off what
    // the old name left in the array.
    param.SetName("Mix");
    EXPECT_EQ(Text(param.getInfo().title), u"Mix");
}

TEST_F(VstParamTest, DiscreteConversions)
{
    const VstParam param(wave, 1, &registry);
    ASSERT_EQ(param.getInfo().stepCount, 3);
    struct Case
    {
        double normalized;
        double plain;
        const char16_t* text;
    };
    // The index is the value times 4, truncated and held to 0..3: 0.249 gives 0.996 and item 0,
    // 0.25 gives item 1. 1.0 gives 4 and is capped at 3, and -0.5 gives -2, which counts as 0.
    const Case cases[] = {
        {0.0, 0, u"Saw"},     {0.249, 0, u"Saw"}, {0.25, 1, u"Square"}, {0.5, 2, u"Triangle"},
        {0.999, 3, u"Noise"}, {1.0, 3, u"Noise"}, {-0.5, 0, u"Saw"},    {7.0, 3, u"Noise"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(param.toPlain(c.normalized), c.plain) << c.normalized;
        EXPECT_EQ(ToString(param, c.normalized), c.text) << c.normalized;
    }
    // The way back divides by 3, the last index, not by the count of 4. It still lands on the same
    // item: 2/3 times 4 is 2.67, truncated to 2.
    EXPECT_DOUBLE_EQ(param.toNormalized(2), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(param.toNormalized(2.9), 2.0 / 3.0);
}

TEST_F(VstParamTest, DiscreteTextsToValues)
{
    // An item called "7" at index 2 tells the two readings apart: names are compared before any
    // number is read, otherwise "7" would be refused as past the last index, 3.
    waves.mNames = {"Saw", "Square", "7", "Noise"};
    const VstParam param(wave, 1, &registry);
    struct Case
    {
        const char16_t* text;
        bool found;
        double normalized;
    };
    const Case cases[] = {
        {u"Square", true, 1.0 / 3.0}, // an item name
        {u"7", true, 2.0 / 3.0},      // an item named like a number
        {u"2", true, 2.0 / 3.0},      // no item "2": item 2
        {u" 3", true, 1.0},
        {u"9", false, 0.0},   // beyond the step count
        {u"abc", true, 0.0},  // no number reads as 0
        {u"nan", false, 0.0}, // but no value is not the first item
        {u"-inf", false, 0.0},
        {u"Infinity", false, 0.0},
        {u"square", true, 1.0 / 3.0}, // a host's entry in any case
        {u"", false, 0.0},
    };
    for (const Case& c : cases)
    {
        // Starts outside 0..1, so a call that reports success without writing a value fails the
        // comparison below.
        double normalized = -1.0;
        EXPECT_EQ(param.fromString(c.text, normalized), c.found) << std::string(c.text, c.text + 1);
        if (c.found)
        {
            EXPECT_DOUBLE_EQ(normalized, c.normalized);
        }
    }
    // A null text is refused before anything is written, so the caller's value stays as it was.
    double unchanged = -1.0;
    EXPECT_FALSE(param.fromString(nullptr, unchanged));
    EXPECT_EQ(unchanged, -1.0);
}

TEST_F(VstParamTest, ContinuousConversions)
{
    const VstParam param(level, 1, &registry);
    struct Case
    {
        double normalized;
        const char16_t* text;
    };
    // The plain number alone, with fewer decimals as it grows: the host
    // shows the unit beside it.
    const Case cases[] = {
        {0.0005, u"0.500"}, {0.012345, u"12.3"}, {0.1506, u"151"},
        {0.0, u"0.000"},    {0.005, u"5.00"},    {1.0, u"1000"},
    };
    // The decimals follow the plain value, not the normalised one: 0.1506 is 150.6, which is at
    // least 100, so it shows none and rounds to 151.
    for (const Case& c : cases)
        EXPECT_EQ(ToString(param, c.normalized), c.text) << c.normalized;
    // A percent is a fraction in its plain value: a host shows the percent
    // beside its "%" label, and a percent typed back is that fraction.
    ParamDescriptor amount = level;
    amount.mMapping = MappingTools::CreatePotardMapping(1, -1, 0.0f, 1.0f, 0.0f, 0.0f);
    amount.mUnit = "%";
    const VstParam percent(amount, 1, &registry);
    // 0.75 is scaled by 100 before the decimals are chosen, so 75 gets one. Typing "50" divides by
    // the same 100 ahead of the mapping.
    EXPECT_EQ(ToString(percent, 0.75), u"75.0");
    EXPECT_EQ(ToString(percent, 0.005), u"0.500");
    double typed = -1.0;
    ASSERT_TRUE(percent.fromString(u"50", typed));
    EXPECT_NEAR(typed, 0.5, 1e-6);
    level.mUnit.clear();
    const VstParam plain(level, 1, &registry);
    EXPECT_EQ(ToString(plain, 0.012345), u"12.3");
    EXPECT_FLOAT_EQ(param.toPlain(0.5), 500.0f);
    // VstParam passes continuous values to the mapping without a clamp of its own, so this and the
    // -10 below rely on the mapping stopping at its ends.
    EXPECT_FLOAT_EQ(param.toPlain(2.0), 1000.0f);
    EXPECT_FLOAT_EQ(param.toNormalized(250.0), 0.25f);
    EXPECT_FLOAT_EQ(param.toNormalized(-10.0), 0.0f);

    struct TextCase
    {
        const char16_t* text;
        bool found;
        double normalized;
    };
    // The first number of the text, a comma as its decimal point; a unit
    // typed after it is not read.
    const TextCase texts[] = {
        {u"250", true, 0.25},      {u"12,5 ms", true, 0.0125}, {u"0.5 s", true, 0.0005},
        {u"about 500", true, 0.5}, {u"none", false, 0.0},      {u"nan", false, 0.0},
        {u"inf", false, 0.0},      {u"-inf", false, 0.0},      {u"1e9", true, 1.0},
    };
    for (const TextCase& c : texts)
    {
        double normalized = -1.0;
        EXPECT_EQ(param.fromString(c.text, normalized), c.found) << std::u16string(c.text).size();
        if (c.found)
        {
            EXPECT_NEAR(normalized, c.normalized, 1e-6);
        }
    }
}

// A text finds a value that shows it, also where the number it names comes
// back from the mapping a hair across the step to fewer decimals: "10.0"
// names 10, which comes back as 9.99999977, "10.00".
TEST_F(VstParamTest, EveryTextFindsAValueThatShowsIt)
{
    const VstParam param(level, 1, &registry);
    double found = -1.0;
    ASSERT_TRUE(param.fromString(u"10.0", found));
    EXPECT_EQ(ToString(param, found), u"10.0");
    ASSERT_TRUE(param.fromString(u"10.00", found));
    EXPECT_EQ(ToString(param, found), u"10.00");

    // The three mappings cross the steps between decimals in different places: the line passes 1,
    // 10 and 100, the percent runs from -3 to 3 and passes 1 on both sides of zero, and the curve
    // passes 10 on its way from 1 to 80.
    ParamDescriptor bipolar = level;
    bipolar.mMapping = MappingTools::CreatePotardMapping(1, -1, -0.03f, 0.03f, 0.0f, 0.0f);
    bipolar.mUnit = "%";
    ParamDescriptor curved = level;
    curved.mMapping = MappingTools::CreatePotardMapping(4, -1, 1.0f, 80.0f, 3.0f, 0.0f);
    for (const ParamDescriptor* descriptor : {&level, &bipolar, &curved})
    {
        const VstParam each(*descriptor, 1, &registry);
        // Misses are counted and checked once per mapping, so a broken search gives one failure
        // with a total instead of thousands.
        size_t astray = 0;
        for (int step = 0; step <= 10000; ++step)
        {
            const std::u16string text = ToString(each, step / 10000.0);
            double back = -1.0;
            // Texts are compared, not positions, because many positions share one text: 0.5 and
            // 0.5001 both show "500".
            if (!each.fromString(text.c_str(), back) || ToString(each, back) != text)
                ++astray;
        }
        // The minimum differs between the three mappings, so it tells which one failed.
        EXPECT_EQ(astray, 0u) << descriptor->mMapping.min;
    }
}

TEST_F(VstParamTest, SyncValueClampsAndNotifiesOnlyForLaterOrigins)
{
    CountingVstParam param(level, 1, &registry);
    // Counting starts after construction, which sets the default value itself.
    param.changes = 0;
    // Codes up to 1 store the value unclamped and without a notification, so 1.5 must come back as
    // it went in.
    for (int32_t origin : {0, 1})
    {
        param.SyncValue(ParamValue(1.5f), SourceOfCode(origin));
        EXPECT_EQ(param.getNormalized(), 1.5) << origin;
    }
    EXPECT_EQ(param.changes, 0);
    // The same 1.5 is now clamped to 1.0. That differs from the stored 1.5, so the SDK announces
    // one change.
    param.SyncValue(ParamValue(1.5f), ParamSource::kController);
    EXPECT_EQ(param.getNormalized(), 1.0);
    EXPECT_EQ(param.changes, 1);

    Brenvik::testing::LogCapture capture({"internal"});
    ParamValue data;
    data.SetData("abc", 3);
    // A value holding data has no float: reading it logs once and yields 0, which SyncValue then
    // stores.
    param.SyncValue(data, ParamSource::kMidiLearned);
    EXPECT_EQ(param.getNormalized(), 0.0);
    EXPECT_EQ(capture.Matching("GetFloat called on a ParamValue containing data.").size(), 1u);
}

TEST_F(VstParamTest, HostValuesAndListenerChanges)
{
    class Listener : public IParamListener
    {
    public:
        void OnParamChanged(uint32_t, const ParamValue&, ParamSource origin) override
        {
            origins.push_back(ToCode(origin));
        }
        std::vector<int32_t> origins;
    } listener;
    VstParam param(level, 7, &registry);
    // The registry looks listeners up by parameter id, so this 7 has to match the one given to the
    // parameter.
    registry.AddListener(7, &listener);

    EXPECT_EQ(param.GetPublishedFloat(), 0.25f) << "the default";
    // The clamp comes first and the other copies are taken from its result, so the SDK's value,
    // GetValue and the published float all read 1.0, not 1.25.
    param.SetNormalizedValue(1.25);
    EXPECT_EQ(param.getNormalized(), 1.0);
    EXPECT_EQ(param.GetValue(), ParamValue(1.0f));
    EXPECT_EQ(param.GetPublishedFloat(), 1.0f);
    EXPECT_TRUE(listener.origins.empty());

    ParamValue value(0.5f);
    // Going from 1.0 to 0.5 is a real change, so the listener hears of it once, with the engine's
    // code, 3, and the SDK's side of the parameter follows.
    param.SetParamValue(value, ParamSource::kEngine, BaseParameter::kNotifyIfChanged);
    EXPECT_EQ(param.getNormalized(), 0.5);
    EXPECT_EQ(listener.origins, std::vector<int32_t>{3});
}

TEST_F(VstParamTest, DataDefaultLogsAndCountsAsZero)
{
    Brenvik::testing::LogCapture capture({"internal"});
    level.mDefaultValue.SetData("abcd", 4);
    const VstParam param(level, 1, &registry);
    EXPECT_EQ(param.GetDefaultValue(), 0.0f);
    EXPECT_EQ(param.getInfo().defaultNormalizedValue, 0.0);
    // Exactly one line: the constructor reads the descriptor's default once, and later steps use
    // the float kept from it.
    EXPECT_EQ(capture.Matching("GetFloat called on a ParamValue containing data.").size(), 1u);
}

TEST_F(VstParamTest, CopiesStartWithTheirOwnReferenceCount)
{
    auto* param = new VstParam(wave, 4, &registry);
    // Raises the count to 2, so a copy that took the count along would show 2 instead of 1. It is
    // also why param is released twice at the end.
    param->addRef();
    // Differs from the default of 0, so the copy is seen to carry the current value and not a
    // fresh default.
    ParamValue value(0.5f);
    param->SetParamValue(value, ParamSource::kController, 0);
    auto* copy = new VstParam(*param);
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->getInfo().stepCount, 3);
    EXPECT_EQ(copy->GetValue(), ParamValue(0.5f));
    EXPECT_EQ(copy->getNormalized(), 0.5);
    copy->release();
    param->release();
    param->release();
}

// What a host reads of each kind of parameter: choices as lists; the MIDI
// bindings and helpers the host feeds through its MIDI mapping, and values
// no sound keeps, hidden and neither automatable nor an output; program
// changes and bypass as they are.
TEST_F(VstParamTest, HostFlagsListChoicesAndHideHelpers)
{
    using Info = Steinberg::Vst::ParameterInfo;
    ItemList onOff;
    onOff.mNames = {"Off", "On"};
    ItemList single;
    single.mNames = {"Only"};
    struct Case
    {
        const char* what;
        int32_t vstFlags;
        uint64_t storage;
        const ItemList* items;
        bool midiBinding;
        int32_t expected;
    };
    // Being saved in the preset alone is enough to stay visible, and a program change stays
    // visible with no storage at all. A MIDI binding is hidden although it is saved. Hiding strips
    // the automation and read-only bits but leaves others, such as the CC helper's own.
    const Case cases[] = {
        {"a knob", kVstCanAutomate, kDefaultStorageFlags, nullptr, false, Info::kCanAutomate},
        {"a switch", kVstCanAutomate, kDefaultStorageFlags, &onOff, false,
         Info::kCanAutomate | Info::kIsList},
        {"a choice", kVstCanAutomate, kSavedInPreset, &waves, false, Info::kCanAutomate | Info::kIsList},
        {"one item", kVstCanAutomate, kDefaultStorageFlags, &single, false, Info::kCanAutomate},
        {"a MIDI CC helper", kVstMidiCCHelper, kMidiAssignable, nullptr, false,
         int32_t{kVstMidiCCHelper} | Info::kIsHidden},
        {"a MIDI binding", kVstNoFlags, kDefaultStorageFlags, nullptr, true, Info::kIsHidden},
        {"an engine copy", kVstCanAutomate, kIgnoredOnLoad, nullptr, false, Info::kIsHidden},
        {"a hardware control", kVstReadOnly, 0, nullptr, false, Info::kIsHidden},
        {"a program change", kVstProgramChange, 0, &waves, false, Info::kIsProgramChange | Info::kIsList},
        {"a bypass", kVstBypass, kDefaultStorageFlags, &onOff, false, int32_t{kVstBypass} | Info::kIsList},
    };
    for (const Case& c : cases)
    {
        // Each field that HostFlagsOf reads is set below, so nothing of the level descriptor
        // affects the expected flags.
        ParamDescriptor descriptor = level;
        descriptor.mVstFlags = c.vstFlags;
        descriptor.mStorageFlags = c.storage;
        descriptor.mIsDiscrete = c.items != nullptr;
        descriptor.mItemList = c.items;
        descriptor.mIsMidiChannelParam = c.midiBinding;
        const VstParam param(descriptor, 0, &registry);
        EXPECT_EQ(param.getInfo().flags, c.expected) << c.what;
        EXPECT_EQ(IsHiddenFromHost(descriptor), (c.expected & Info::kIsHidden) != 0) << c.what;
    }
}

// The container an edit controller answers the host's parameter queries from.
TEST_F(VstParamTest, AppearsToAHostThroughTheParameterContainer)
{
    Steinberg::Vst::ParameterContainer container;
    // The container takes over the reference that new creates and releases it when it is
    // destroyed, so the test releases neither parameter.
    container.addParameter(new VstParam(wave, 0, &registry));
    level.mVstFlags = kVstReadOnly;
    container.addParameter(new VstParam(level, 1, &registry));

    ASSERT_EQ(container.getParameterCount(), 2);
    const Steinberg::Vst::ParameterInfo& waveInfo = container.getParameterByIndex(0)->getInfo();
    EXPECT_EQ(waveInfo.stepCount, 3);
    EXPECT_EQ(Text(waveInfo.title), u"Wave");
    Steinberg::Vst::Parameter* levelParam = container.getParameter(1);
    ASSERT_NE(levelParam, nullptr);
    EXPECT_EQ(Text(levelParam->getInfo().units), u"ms");
    // Read-only survives here because this parameter is saved by default; the unsaved hardware
    // control in the flags test loses it.
    EXPECT_EQ(levelParam->getInfo().flags, Steinberg::Vst::ParameterInfo::kIsReadOnly);

    String128 text;
    container.getParameter(0)->toString(0.5, text);
    EXPECT_EQ(Text(text), u"Triangle");
    double normalized = 0.0;
    ASSERT_TRUE(container.getParameter(0)->fromString(u"Noise", normalized));
    EXPECT_EQ(normalized, 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(levelParam->toPlain(0.5)), 500.0f);
    // The SDK's own setNormalized returns true only when the stored value changes, here from the
    // default 0.25.
    EXPECT_TRUE(levelParam->setNormalized(0.75));
    EXPECT_EQ(levelParam->getNormalized(), 0.75);
}

} // namespace
} // namespace Brenvik::WrapperLib
