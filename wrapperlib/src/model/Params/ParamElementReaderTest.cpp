/*
 * Exercises ReadParamDescriptor through a fixture whose Read returns the descriptor of an XML
 * snippet and whose ReadError returns the message of the exception it raises. The tests go through
 * the reading steps in roughly the order the reader runs them, from names to mappings, mostly with
 * tables of faulty elements at the end. Constants, item lists and the default processor live in
 * the fixture, and GoogleTest builds a fresh one for each test, so changes made in one test do not
 * reach the next. Many expected errors end in an opening bracket, which pins the end of the
 * message proper while leaving open what follows it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/Params/fixtures/ParamReaderFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::LogCapture;
using ::testing::HasSubstr;
using testing::ParamReaderTest;
using ::testing::StartsWith;

using testing::Bytes;

// Covers the prefix rules for the name, the display name and the processor's name, with and
// without the underscore. The same context is changed step by step, so the order of the blocks
// matters.
TEST_F(ParamReaderTest, NamesTakeTheEnclosingBlocksPrefixes)
{
    ContentLoader::BlockContext osc;
    osc.mNamePrefix = "Osc";

    // No processor_paramname is given, so the processor's name is the full prefixed name.
    ParamDescriptor plain = Read(R"(<param name="Wave"/>)", true, osc);
    EXPECT_EQ(plain.mName, "Osc_Wave");
    EXPECT_EQ(plain.mDisplayName, "Wave"); // the raw name, without prefix
    EXPECT_EQ(plain.mProcessorParamName, "Osc_Wave");

    // The display prefix is joined with a blank whatever mUnderscore says; that flag affects the
    // names only.
    osc.mDisplayPrefix = "Oscillator";
    osc.mUnderscore = false;
    ParamDescriptor joined = Read(R"(<param name="Wave"/>)", true, osc);
    EXPECT_EQ(joined.mName, "OscWave");
    EXPECT_EQ(joined.mDisplayName, "Oscillator Wave");

    // An empty name is the prefix alone; an empty display name no blank.
    ParamDescriptor empty = Read(R"(<param name="" display_name=""/>)", true, osc);
    EXPECT_EQ(empty.mName, "Osc");
    EXPECT_EQ(empty.mDisplayName, "Oscillator");

    // The number comes from the enclosing block's prefix: Osc2 makes IDX_Osc a 2 in both display
    // names.
    ContentLoader::BlockContext instance;
    instance.mNamePrefix = "Osc2";
    ParamDescriptor indexed = Read(R"(<param name="Wave" display_name="Wave IDX_Osc"
                                          short_display_name="W IDX_Osc"/>)",
                                   true, instance);
    EXPECT_EQ(indexed.mDisplayName, "Wave 2");
    EXPECT_EQ(indexed.mShortDisplayName, "W 2");

    // A missing name is an error, in contrast to the empty name above.
    EXPECT_THAT(ReadError(R"(<param display_name="X"/>)"),
                StartsWith("Attribute (name) required not defined("));
}

// Shows where block defaults step in, and that attributes which are unknown or repeated raise no
// error.
TEST_F(ParamReaderTest, GroupsDescriptionAndUnknownAttributes)
{
    ContentLoader::BlockContext context;
    context.mParentGroupDefault = "Oscillators";
    context.mGroupDefault = "Osc 1";

    ParamDescriptor defaults =
        Read(R"(<param name="A" text_desc="Shape of the wave" dispaly_name="typo"/>)", true, context);
    EXPECT_EQ(defaults.mParentGroupName, "Oscillators");
    EXPECT_EQ(defaults.mGroupName, "Osc 1");
    EXPECT_EQ(defaults.mDescription, "Shape of the wave");
    EXPECT_EQ(defaults.mDisplayName, "A"); // the misspelt attribute is ignored

    // One group attribute is filled and the other empty, so a single element shows both the
    // override and the fallback.
    ParamDescriptor own =
        Read(R"(<param name="A" parent_group_name="Filter" group_name=""/>)", true, context);
    EXPECT_EQ(own.mParentGroupName, "Filter");
    EXPECT_EQ(own.mGroupName, "Osc 1"); // empty takes the default

    // A repeated attribute keeps its last value.
    EXPECT_EQ(Read(R"(<param name="A" display_name="first" display_name="second"/>)").mDisplayName, "second");
}

// Covers the default processor, an explicit one, an unknown one and the case without a default.
// Index 0 belongs to a real processor, so it can't be taken for "not found".
TEST_F(ParamReaderTest, ProcessorIsFoundByInstanceName)
{
    EXPECT_EQ(Read(R"(<param name="A"/>)").mProcessorIndex, 1);
    EXPECT_EQ(Read(R"(<param name="A" processor_instance="Other"/>)").mProcessorIndex, 0);

    // The capture has to exist before the faulty read, otherwise the log entry would be missed.
    LogCapture capture({"description"});
    EXPECT_THAT(ReadError(R"(<param name="A" processor_instance="Nope"/>)"),
                StartsWith("Processor name not defined Nope("));
    // The failure is reported twice on purpose of the check: once in the log and once as the
    // exception.
    EXPECT_EQ(capture.Matching("ProcessorDescriptors: processor not found: Nope").size(), 1u);

    // Without a main processor every param names its own.
    mDefaultProcessor.clear();
    // The same element was accepted at the top of this test; only the cleared default makes the
    // attribute mandatory.
    EXPECT_THAT(ReadError(R"(<param name="A"/>)"),
                StartsWith("Attribute (processor_instance) required not defined("));
    EXPECT_EQ(Read(R"(<param name="A" processor_instance="Synth"/>)").mProcessorIndex, 1);
}

// Follows a parameter's destination and processor name through the prefix choices, then through
// the flags that depend on each other.
TEST_F(ParamReaderTest, TransmissionAndProcessorParameterName)
{
    ContentLoader::BlockContext context;
    context.mNamePrefix = "Osc1";
    context.mProcessorNamePrefix = "Oscillator1";

    // Both prefixes are set, and the processor prefix wins. The next two steps remove it and then
    // disable the fallback to the name prefix.
    ParamDescriptor named = Read(R"(<param name="Wave" processor_paramname="Shape"/>)", true, context);
    EXPECT_EQ(named.mProcessorParamName, "Oscillator1_Shape");
    EXPECT_EQ(named.mTransmission, kToProcessor);

    context.mProcessorNamePrefix.clear();
    EXPECT_EQ(Read(R"(<param name="Wave" processor_paramname="Shape"/>)", true, context).mProcessorParamName,
              "Osc1_Shape");
    context.mNoProcessorPrefix = true;
    EXPECT_EQ(Read(R"(<param name="Wave" processor_paramname="Shape"/>)", true, context).mProcessorParamName,
              "Shape");

    // With transmission off, the other two attributes have no effect: the name stays empty and the
    // flag false, and no error is raised.
    ParamDescriptor local = Read(R"(<param name="W" transmittedtoprocessor="0" processor_paramname="Shape"
                                        updatepresetchangefromengine="1"/>)");
    EXPECT_EQ(local.mTransmission, kNotTransmitted);
    EXPECT_EQ(local.mProcessorParamName, "");
    EXPECT_FALSE(local.mUpdatePresetChangeFromEngine);

    // Succeeds because `preprocessor` is applied before the transition attribute is checked.
    EXPECT_EQ(
        Read(R"(<param name="W" preprocessor="1" send_to_prepro_during_transition="0"/>)").mTransmission,
        kToPreProcessor);
    // The empty trigger_transition still sets its flag, as presence alone decides.
    ParamDescriptor shared = Read(R"(<param name="W" shared_by_pre_and_processor="true" trigger_transition=""
                                         send_to_prepro_during_transition="1"/>)");
    EXPECT_EQ(shared.mTransmission, kToPreProcessorAndProcessor);
    EXPECT_TRUE(shared.mTriggersTransition);
    EXPECT_TRUE(shared.mSendToPreProcessorDuringTransition);

    struct Case
    {
        const char* xml;
        const char* error;
    };
    // The second case has shared_by_pre_and_processor="0" and still fails, because the attribute
    // may not appear at all on an untransmitted parameter. The last case checks that a bad boolean
    // names both the attribute and the parameter.
    const Case cases[] = {
        {R"(<param name="W" transmittedtoprocessor="0" preprocessor="1"/>)",
         "W: `preprocessor` param MUST have transmittedtoprocessor=\"1\"("},
        {R"(<param name="W" transmittedtoprocessor="false" shared_by_pre_and_processor="0"/>)",
         "W: `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\"("},
        {R"(<param name="W" preprocessor="1" shared_by_pre_and_processor="1"/>)",
         "W: `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive("},
        {R"(<param name="W" send_to_prepro_during_transition="1"/>)",
         "W: `send_to_prepro_during_transition=\"1\"` requires to have `preprocessor=\"1\"` or "
         "`shared_by_pre_and_processor=\"1\"`("},
        {R"(<param name="W" transmittedtoprocessor="0" trigger_transition="1"/>)",
         "W: `trigger_transition=\"1\"` requires to be sent to processor or preprocessor("},
        {R"(<param name="W" transmittedtoprocessor="yes"/>)",
         "Invalid argument for attribute transmittedtoprocessor in node W"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ReadError(c.xml), StartsWith(c.error)) << c.xml;
}

// Covers the initial content of data parameters by type. The reads pass false for the VST
// argument, since data is refused for VST parameters.
TEST_F(ParamReaderTest, DataValues)
{
    // The size follows from the text: three characters, three bytes, no terminator.
    const ParamDescriptor text = Read(R"(<param name="T" datainittype="string" datainitval="abc"/>)", false);
    EXPECT_EQ(Bytes(text.mDefaultValue), (std::vector<uint8_t>{'a', 'b', 'c'}));

    // Six bytes are no multiple of a float's size, yet this is accepted, because that rule applies
    // only when an initial value is given.
    EXPECT_EQ(Bytes(Read(R"(<param name="D" datasize="6" datainittype="float"/>)", false).mDefaultValue),
              std::vector<uint8_t>(6, 0));
    EXPECT_EQ(Bytes(Read(R"(<param name="D" datasize="3" datainittype="byte" datainitval="7"/>)", false)
                        .mDefaultValue),
              (std::vector<uint8_t>{7, 7, 7}));
    // 255 is the highest value a byte accepts; 256 appears among the errors below.
    EXPECT_EQ(
        Bytes(Read(R"(<param name="D" datasize="3" datainittype="bytes" datainitval="1,2,255"/>)", false)
                  .mDefaultValue),
        (std::vector<uint8_t>{1, 2, 255}));
    // No type is given, so float applies and the value is repeated over the eight bytes.
    const ParamDescriptor floats = Read(R"(<param name="D" datasize="8" datainitval="0.25"/>)", false);
    // Asserted, not just expected, because the copy below reads bytes 4 to 7.
    ASSERT_EQ(floats.mDefaultValue.GetDataSize(), 8u);
    float second = 0.0f;
    // Looks at the second float, which shows that the value was repeated and not written once at
    // the start.
    std::memcpy(&second, floats.mDefaultValue.GetData() + 4, sizeof(float));
    EXPECT_EQ(second, 0.25f);

    // Needs transmittedtoprocessor="0"; the same flag on a transmitted parameter is one of the
    // errors below.
    const ParamDescriptor variable =
        Read(R"(<param name="V" datasize="4" variablesize="1" transmittedtoprocessor="0"/>)", false);
    EXPECT_TRUE(variable.HasStorageFlag(kVariableSizeData));

    struct Case
    {
        const char* xml;
        bool isVst;
        const char* error;
    };
    // The VST cases lack an initial value and still fail on the VST rule, which is checked first.
    // The last two show that the size is an expression and that negative or huge results are
    // refused.
    const Case cases[] = {
        {R"(<param name="D" datasize="4"/>)", true, "Param Data not allowed in vst params D("},
        {R"(<param name="D" datainittype="string"/>)", true, "Param Data not allowed in vst params D("},
        {R"(<param name="D" datasize="3" datainittype="bytes" datainitval="1,2"/>)", false,
         "D: you need to provide as many values as there are bytes in the data. Expected `3` but found `2`("},
        {R"(<param name="D" datasize="2" datainittype="bytes" datainitval="1,256"/>)", false,
         "D: bytes datainitval must be between 0 and 255.("},
        {R"(<param name="D" datasize="2" datainittype="byte" datainitval="-1"/>)", false,
         "D: byte datainitval must be between 0 and 255.("},
        {R"(<param name="D" datasize="6" datainitval="1"/>)", false,
         "D: When using datainitval, the datasize should be a multiple of 4("},
        {R"(<param name="D" datasize="2" datainittype="int" datainitval="1"/>)", false,
         "D: unknown value `int` for attribute `datainittype`("},
        {R"(<param name="D" datasize="4" variablesize="1"/>)", false,
         "D: variablesize param MUST have transmittedtoprocessor=\"0\"("},
        {R"(<param name="D" datasize="-1"/>)", false, "Bad datasize for parameter D: -1"},
        {R"(<param name="D" datasize="1000000 * 1000000"/>)", false, "Bad datasize for parameter D: 1e+12"},
    };
    // The XML is added to the failure text, as the cases share one assertion and would otherwise
    // be hard to tell apart.
    for (const Case& c : cases)
        EXPECT_THAT(ReadError(c.xml, c.isVst), StartsWith(c.error)) << c.xml;
}

// Checks how an item index becomes a normalized value, and which indexes are refused.
TEST_F(ParamReaderTest, ItemsAndDefaultItem)
{
    const std::string fourItems = R"(<item text="A"/><item text="B"/><item text="C"/><item text="D"/>)";
    // Index 3 of four items is the last one: 3 / (4 - 1) = 1.
    const ParamDescriptor four = Read(R"(<param name="P" default_item="3">)" + fourItems + "</param>");
    EXPECT_TRUE(four.mIsDiscrete);
    // Guards the dereference that follows.
    ASSERT_NE(four.mItemList, nullptr);
    EXPECT_EQ(four.mItemList->mNames, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(four.mDefaultValue.GetFloat(), 1.0f);
    EXPECT_EQ(four.mResetValue, 1.0f);
    EXPECT_EQ(Read(R"(<param name="P" default_item="1">)" + fourItems + "</param>").mDefaultValue.GetFloat(),
              1.0f / 3.0f);
    EXPECT_EQ(Read(R"(<param name="P">)" + fourItems + "</param>").mDefaultValue.GetFloat(), 0.0f);
    // One item makes the usual divisor zero; the expected result is 0, not NaN.
    EXPECT_EQ(
        Read(R"(<param name="P" default_item="0"><item text="Only"/></param>)").mDefaultValue.GetFloat(),
        0.0f);
    // Without items or defaults the constructed default stays.
    EXPECT_EQ(Read(R"(<param name="P"/>)").mDefaultValue.GetFloat(), 0.5f);

    // Both ends are tested just outside the valid range of 0 to 3.
    EXPECT_THAT(ReadError(R"(<param name="P" default_item="4">)" + fourItems + "</param>"),
                StartsWith("P: default_item 4 invalid. Parameter has 4 discrete values.("));
    EXPECT_THAT(ReadError(R"(<param name="P" default_item="-1">)" + fourItems + "</param>"),
                StartsWith("P: default_item -1 invalid. Parameter has 4 discrete values.("));
}

// Versioned lists are looked up by name in the predefined info, so the test registers two of them,
// and a string constant for a version, before it reads anything.
TEST_F(ParamReaderTest, VersionedItemLists)
{
    ItemList* older = state.descriptors.AddItemList();
    older->mNames = {"A", "B"};
    ItemList* newer = state.descriptors.AddItemList();
    newer->mNames = {"A", "B", "C"};
    state.info.mItemLists["Old"] = older;
    state.info.mItemLists["New"] = newer;
    state.info.mStringConstants["NEXT"] = "1.2.0";

    // The second version is spelled through the NEXT constant and equals the third, which shows
    // both the substitution and that repeated versions are allowed.
    const ParamDescriptor versioned = Read(R"(<param name="P" default_item="2">
        <item_list name="Old" version="1.0.0"/><item_list name="New" version="NEXT"/>
        <item_list name="New" version="1.2.0"/></param>)");
    ASSERT_EQ(versioned.mVersionedEntries.size(), 3u);
    EXPECT_EQ(versioned.mVersionedEntries[0].mItemList, older);
    EXPECT_EQ(versioned.mVersionedEntries[1].mMinor, 2);
    EXPECT_EQ(versioned.mItemList, newer); // the last variant's list is current
    // Index 2 exists only in the newer list, where 2 / (3 - 1) = 1. Checked against the older list
    // of two items it would have been refused.
    EXPECT_EQ(versioned.mDefaultValue.GetFloat(), 1.0f);

    struct Case
    {
        const char* xml;
        const char* error;
    };
    // Three separate rules: versions may not go down, versioned lists may not be mixed with items,
    // and a list name has to be registered.
    const Case cases[] = {
        {R"(<param name="P"><item_list name="New" version="1.2.0"/><item_list name="Old" version="1.1.9"/></param>)",
         "Versionned item lists must be ordered by version number("},
        {R"(<param name="P"><item_list name="Old" version="1.0.0"/><item text="X"/></param>)",
         "P: can't have versionned item_list and normal items in the same param.("},
        {R"(<param name="P"><item_list name="Gone" version="1.0.0"/></param>)",
         "Item List Gone not existing("},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ReadError(c.xml), StartsWith(c.error)) << c.xml;
    // Without a version the second child is a plain list reference.
    EXPECT_THAT(
        ReadError(
            R"(<param name="P"><item_list name="Old" version="1.0.0"/><item_list name="New"/></param>)"),
        HasSubstr("can't have versionned item_list and normal items"));
}

// Ids count from zero while block names count from one, so Voice3 gives 2. A parameter without the
// attribute keeps -1.
TEST_F(ParamReaderTest, SingleIdTakesTheBlockIndexLessOne)
{
    ContentLoader::BlockContext context;
    context.mNamePrefix = "Voice3";
    EXPECT_EQ(Read(R"(<param name="Env" singleid="IDX_Voice"/>)", true, context).mSingleId, 2);
    EXPECT_EQ(Read(R"(<param name="Env"/>)").mSingleId, -1);
    EXPECT_THAT(ReadError(R"(<param name="Env" singleid="none"/>)"),
                StartsWith("Parameter Env singleid: not an integer: \"none\"("));
}

// Covers the value mapping from attributes and from versioned children, the three ways to state a
// default, and the combinations that are refused.
TEST_F(ParamReaderTest, ValueMappingAndDefaults)
{
    // The default is in mapped units: 25 on a linear range of 0 to 100 is 0.25, which can be
    // computed only after the mapping has been read.
    const ParamDescriptor mapped = Read(
        R"(<param name="Cutoff" mapping="linear" mapping-min="0" mapping-max="100" defaultvalmapped="25"/>)");
    EXPECT_EQ(mapped.mMapping.max, 100.0f);
    EXPECT_FLOAT_EQ(mapped.mDefaultValue.GetFloat(), 0.25f);
    EXPECT_FLOAT_EQ(mapped.mResetValue, 0.25f);

    // Evaluated defaults may use constants, so 0.5 / 2 gives 0.25. The plain defaultvalnorm on the
    // line after is read as a number.
    state.info.mArithmeticConstants["HALF"] = 0.5;
    EXPECT_EQ(Read(R"(<param name="P" defaultvalnormeval="HALF / 2"/>)").mDefaultValue.GetFloat(), 0.25f);
    EXPECT_EQ(Read(R"(<param name="P" defaultvalnorm="0.75"/>)").mResetValue, 0.75f);

    // Both variants are kept in order, and the last one, with maximum 20, becomes the current
    // mapping.
    const ParamDescriptor versioned = Read(R"(<param name="P">
        <mapping version="1.0.0" mapping="linear" mapping-min="0" mapping-max="10"/>
        <mapping version="2.0.0" mapping="linear" mapping-min="0" mapping-max="20"/></param>)");
    ASSERT_EQ(versioned.mVersionedEntries.size(), 2u);
    EXPECT_EQ(versioned.mVersionedEntries[0].mItemList, nullptr);
    EXPECT_EQ(versioned.mMapping.max, 20.0f);

    // Items and versioned mappings live side by side.
    const ParamDescriptor both = Read(R"(<param name="P"><item text="A"/><item text="B"/>
        <mapping version="1.0.0" mapping="linear" mapping-min="0" mapping-max="1"/></param>)");
    EXPECT_EQ(both.mItemList->mNames.size(), 2u);
    // Plain items add no versioned entry, so the single one here belongs to the mapping.
    EXPECT_EQ(both.mVersionedEntries.size(), 1u);

    struct Case
    {
        const char* xml;
        const char* error;
    };
    // The first case has a child without mapping info, but the clash with the parent's attributes
    // is reported before the child is read. The second shows that a missing version is reported
    // ahead of anything else about a child.
    const Case cases[] = {
        {R"(<param name="P" mapping="linear" mapping-min="0" mapping-max="1"><mapping version="1.0.0"/></param>)",
         "P: can't have <mapping> child node if the param already has mapping attributes("},
        {R"(<param name="P"><mapping mapping="linear" mapping-min="0" mapping-max="1"/></param>)",
         "P: Attribute (version) required not defined("},
        {R"(<param name="P"><mapping version="1.0.0"/></param>)",
         "P: missing mapping info in <mapping> child node.("},
        {R"(<param name="P"><mapping version="2.0.0" mapping-table="T"/></param>)",
         "mapping-table 'T' not found."},
        {R"(<param name="P"><mapping version="2.0.0" mapping="linear" mapping-min="0" mapping-max="1"/>
                <mapping version="1.0.0" mapping="linear" mapping-min="0" mapping-max="1"/></param>)",
         "Versionned mappings must be ordered by version number("},
        {R"(<param name="P" mapping="linear" mapping-min="0"/>)",
         "P: Attribute (mapping-max) required not defined("},
        {R"(<param name="P" defaultvalnorm="0" defaultvalnormeval="0"/>)",
         "Param P: can't have both defaultvalnorm and defaultvalnormeval.("},
        {R"(<param name="P" defaultvalnormeval="0" defaultvalmapped="0"/>)",
         "Param P: can't have both defaultvalnorm and defaultvalmapped.("},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ReadError(c.xml), StartsWith(c.error)) << c.xml;
}

} // namespace
} // namespace Brenvik::WrapperLib
