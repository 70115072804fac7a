/*
 * Exercises the MIDI, mapping, VST and storage steps of the parameter reader by feeding it small
 * param elements as XML text. Read returns the finished descriptor and ReadError the message of a
 * failed read; their second argument tells whether the parameter is a VST one or internal. The
 * fixture's settings and info stay in force from one read to the next inside a test, so the order
 * of the expectations matters. Messages are compared by their beginning only, since more text
 * follows the opening bracket.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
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
using testing::ParamReaderTest;
using ::testing::StartsWith;

// A loader that names its host and can write sample records.
class HostLoader : public ContentLoader
{
public:
    explicit HostLoader(HostApplicationKind kind) : ContentLoader(0, false, {}), mKind(kind) {}
    // The flag reader asks the loader before detecting a host, so this makes the outcome
    // independent of the program that runs the tests.
    HostApplicationKind GetHostKind() const override { return mKind; }
    // Joins what it receives with bars so that a test can read back the exact path, state and root
    // index the reader passed. The name is left out.
    std::string SerializeAudioSample(const std::string&, const std::string& path, int32_t state,
                                     int32_t rootIndex) const override
    {
        return path + "|" + std::to_string(state) + "|" + std::to_string(rootIndex);
    }

private:
    HostApplicationKind mKind;
};

using testing::Bytes;

// Gives all storage bits as one number, so a comparison also fails on a bit that nobody expected.
uint64_t StorageOf(const ParamDescriptor& descriptor)
{
    return descriptor.mStorageFlags.to_ullong();
}

TEST_F(ParamReaderTest, MidiAssignability)
{
    EXPECT_TRUE(Read(R"(<param name="P"/>)").HasStorageFlag(kMidiAssignable));
    EXPECT_FALSE(Read(R"(<param name="P" midiassignable="0"/>)").HasStorageFlag(kMidiAssignable));
    // An internal parameter loses the bit silently when it says nothing about MIDI, while the next
    // line shows that mentioning the attribute is an error even with "0".
    EXPECT_FALSE(Read(R"(<param name="P"/>)", false).HasStorageFlag(kMidiAssignable));
    EXPECT_THAT(ReadError(R"(<param name="P" midiassignable="0"/>)", false),
                StartsWith("An internal parameter cannot be midiassignable : P("));
    EXPECT_EQ(Read(R"(<param name="P" midiprefixname="Osc"/>)").mMidiPrefixName, "Osc");

    // From here on a parameter has to ask for MIDI assignment itself. The setting also applies to
    // the internal reads below.
    mMidiAssignableByDefault = false;
    EXPECT_FALSE(Read(R"(<param name="P"/>)").HasStorageFlag(kMidiAssignable));
    EXPECT_TRUE(Read(R"(<param name="P" midiassignable="true"/>)").HasStorageFlag(kMidiAssignable));

    // Internal parameters now follow the VST rules: the explicit attribute is honoured, and
    // without it the default set above, not assignable, decides.
    mAllowAssignableInternal = true;
    EXPECT_TRUE(Read(R"(<param name="P" midiassignable="1"/>)", false).HasStorageFlag(kMidiAssignable));
    EXPECT_FALSE(Read(R"(<param name="P"/>)", false).HasStorageFlag(kMidiAssignable));
}

TEST_F(ParamReaderTest, MacroMappingAttributes)
{
    ContentLoader::BlockContext context;
    // The number at the end of the prefix supplies the block index, so IDX_Macro is replaced by 2
    // in the attributes below.
    context.mNamePrefix = "Macro2";
    const ParamDescriptor mappable = Read(R"(<param name="Amount" mappable="1" mapping_param="Map_IDX_Macro"
                                                 nb_mapping="2 + 1" mapped_slot="IDX_Macro"/>)",
                                          true, context);
    EXPECT_TRUE(mappable.HasMappingRole(MappingRole::kMappable));
    EXPECT_TRUE(mappable.HasMappingRole(MappingRole::kMapAssignable)); // assignable unless told
    EXPECT_EQ(mappable.mMappingParamName, "Map_2");
    // The count is evaluated as an expression: "2 + 1" gives 3.
    EXPECT_EQ(mappable.mMappingCount, 3u);
    EXPECT_EQ(mappable.mMappedSlot, 2);
    EXPECT_FALSE(Read(R"(<param name="P" mappable="1" mapping_param="M" map_assignable="0"/>)")
                     .HasMappingRole(MappingRole::kMapAssignable));

    const ParamDescriptor mapping =
        Read(R"(<param name="Map" is_mapping_param="1" mappable_param="Cutoff" savedinstate="0"/>)", false);
    EXPECT_TRUE(mapping.HasMappingRole(MappingRole::kMappingParam));
    EXPECT_EQ(mapping.mMappableParamName, "Cutoff");
    EXPECT_EQ(mapping.mDefaultValue.GetDataSize(), 4u);
    // The default is the int32 value -1, whose bytes are all 0xFF, so checking the first byte
    // works for either byte order.
    EXPECT_EQ(mapping.mDefaultValue.GetData()[0], 0xFF);
    EXPECT_FALSE(mapping.HasStorageFlag(kSavedInState)); // later attributes still apply

    const ParamDescriptor amount = Read(R"(<param name="Amt" is_mapping_maxvalue_param="1"
                                               mappable_param="Cutoff" mapping_index="1 + 2"/>)");
    EXPECT_TRUE(amount.HasMappingRole(MappingRole::kMaximum));
    // The index goes through the expression evaluator too, so "1 + 2" is stored as 3.
    EXPECT_EQ(amount.mMappingIndex, 3);

    // The datasize makes this a data parameter, without which the macro name role is refused.
    const ParamDescriptor macroName =
        Read(R"(<param name="MacroName" datasize="16" is_macro_name_param="1"/>)", false);
    EXPECT_TRUE(macroName.HasMappingRole(MappingRole::kMacroName));

    struct Case
    {
        const char* xml;
        const char* error;
    };
    // Several cases use the value "0" on purpose: the attributes that must accompany a role are
    // required by its presence, even when the role itself is switched off. The conflicts between
    // roles, in contrast, need both values to be true.
    const Case cases[] = {
        {R"(<param name="P" mappable="1"/>)", "Attribute (mapping_param) required not defined("},
        {R"(<param name="P" is_mapping_param="0"/>)", "Attribute (mappable_param) required not defined("},
        {R"(<param name="P" is_mapping_amount_param="0" mappable_param="C"/>)",
         "Attribute (mapping_index) required not defined("},
        {R"(<param name="P" is_mapping_param="1" is_mapping_amount_env_param="1" mappable_param="C"
                  mapping_index="0"/>)",
         "Param P can't have is_mapping_param and is_mapping_amount_env_param at the same time.("},
        {R"(<param name="P" is_mapping_param="1" mappable_param="C" is_macro_name_param="1"/>)",
         "Param P can't have is_macro_name_param and is_mapping_param or is_mapping_amount_param at the same "
         "time.("},
        {R"(<param name="P" is_macro_name_param="0"/>)",
         "Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)("},
        {R"(<param name="P" mappable="1" mapping_param="M" nb_mapping="-1"/>)",
         "Bad nb_mapping for parameter P"},
    };
    // All cases are read as internal parameters, which may carry mapping attributes just as VST
    // ones may.
    for (const Case& c : cases)
        EXPECT_THAT(ReadError(c.xml, false), StartsWith(c.error)) << c.xml;
}

TEST_F(ParamReaderTest, VstFlags)
{
    struct Case
    {
        const char* attributes;
        int32_t flags;
    };
    // The pair in the last row is allowed because automatable="0" does not count as a flag of its
    // own; its block runs after the bypass block and replaces the value. The row with
    // isprogramchange="0" shows that a false value keeps the default, and midicc="yes" that any
    // text but "0" will do.
    const Case cases[] = {
        {"", kVstCanAutomate},
        {R"(vstnoflag="1")", kVstNoFlags},
        {R"(bypass="1")", kVstBypass},
        {R"(automatable="0")", kVstReadOnly},
        {R"(automatable="1")", kVstCanAutomate},
        {R"(midicc="yes")", kVstMidiCCHelper},
        {R"(ismetervalue="1")", kVstMeterValue},
        {R"(isprogramchange="1")", kVstProgramChange},
        {R"(isprogramchange="0")", kVstCanAutomate},
        {R"(bypass="1" automatable="0")", kVstReadOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(std::string(R"(<param name="P" )") + c.attributes + "/>").mVstFlags, c.flags)
            << c.attributes;

    // A meter shows the engine's output: neither stored nor marking changes.
    EXPECT_EQ(StorageOf(Read(R"(<param name="P" ismetervalue="1"/>)")),
              uint64_t{kMidiAssignable | kDoesNotSetModified});

    // Created after the table above, which also reads automatable="1" for a parameter P, so that
    // just the read below is counted.
    LogCapture capture({"description"});
    Read(R"(<param name="P" automatable="1"/>)");
    EXPECT_EQ(capture.Matching("Useless parameters CanAutomate for param P").size(), 1u);

    const std::string exclusive =
        "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.(";
    // The first four rows fail on the value of a single attribute, the next two on the number of
    // attributes, and the last on the parameter being internal. In the row with automatable="1"
    // and bypass="1" the value 1 is what makes automatable count.
    const struct
    {
        const char* xml;
        bool isVst;
        std::string error;
    } errors[] = {
        {R"(<param name="P" bypass="true"/>)", true, "Useless parameters bypass("},
        {R"(<param name="P" vstnoflag="0"/>)", true, "Useless parameters vstnoflag("},
        {R"(<param name="P" midicc="0"/>)", true, "Useless parameters IsMidiCCHelper("},
        {R"(<param name="P" ismetervalue="0"/>)", true, "Useless parameters metervalue("},
        {R"(<param name="P" automatable="1" bypass="1"/>)", true, exclusive},
        {R"(<param name="P" ismetervalue="1" midicc="1"/>)", true, exclusive},
        {R"(<param name="P" vstnoflag="1"/>)", false, "Internal parameter P can't have vst flags.("},
    };
    for (const auto& c : errors)
        EXPECT_THAT(ReadError(c.xml, c.isVst), StartsWith(c.error)) << c.xml;

    // Without any attribute an internal parameter has no flags, where a VST one starts with
    // kVstCanAutomate.
    EXPECT_EQ(Read(R"(<param name="P"/>)", false).mVstFlags, kVstNoFlags);
}

// Compares the two ways of handling automatable="0". The loaders are local objects referred to by
// a plain pointer, so each must stay alive for as long as the info points to it.
TEST_F(ParamReaderTest, NotAutomatableInStudioOneOnlyLosesCanAutomate)
{
    HostLoader studioOne(HostApplicationKind::kStudioOne);
    state.info.mLoader = &studioOne;
    // The default is kVstCanAutomate alone, so removing that bit leaves nothing.
    EXPECT_EQ(Read(R"(<param name="P" automatable="0"/>)").mVstFlags, kVstNoFlags);
    // Only one bit is removed here, so bypass survives. In the VstFlags test the same attributes
    // end as kVstReadOnly, because there the whole value is replaced.
    EXPECT_EQ(Read(R"(<param name="P" bypass="1" automatable="0"/>)").mVstFlags,
              kVstBypass & ~kVstCanAutomate);

    HostLoader other(HostApplicationKind::kFruityLoops);
    state.info.mLoader = &other;
    EXPECT_EQ(Read(R"(<param name="P" automatable="0"/>)").mVstFlags, kVstReadOnly);
}

TEST_F(ParamReaderTest, StorageFlags)
{
    // Makes ON usable in the attributes that accept a constant in place of a boolean.
    state.info.mArithmeticConstants["ON"] = 1.0;
    struct Case
    {
        const char* attributes;
        uint64_t flags;
    };
    // Each row holds the complete set of bits. The default is 0x10003, with the state and preset
    // bits in the final 3. The attribute savedinpreffile="1" clears those two and adds 0xC, giving
    // 0x1000C, and savedinstate="1" then puts back the lowest bit, giving 0x1000D. In the same way
    // notsetmodified="ON" leads to 0x10008, and savedinpreset="1" raises it to 0x1000A.
    const Case cases[] = {
        {"", 0x10003},
        {R"(savedinpreffile="1")", 0x1000C},
        {R"(savedinpreffile="1" savedinstate="1")", 0x1000D},
        {R"(savedinpreffile="false")", 0x10003},
        {R"(notsetmodified="ON")", 0x10008},
        {R"(notsetmodified="${ON}" savedinpreset="1")", 0x1000A},
        {R"(savedinstate="0" savedinpresetifuserchangemacro="1")", 0x18002},
        {R"(historyignorefromUI="1" historyignorefromprocessor="true")", 0x16003},
        {R"(ignoreonload="1" resetonload="1")", 0x10113},
        {R"(optimizesaveload="1")", 0x10C03},
        {R"(optimizesaveload="0" )", 0x10003},
        {R"(optimizesave="1" optimizeload="1")", 0x10C03},
        {R"(hide-on-mono="1")", 0x11003},
        {R"(realtimemidi="1" param-transfer-target="ON")", 0x70003},
        {R"(midiassignable="0" savedinstate="0" savedinpreset="0")", 0x0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StorageOf(Read(std::string(R"(<param name="P" )") + c.attributes + "/>")), c.flags)
            << c.attributes;

    // The optimisation conflicts depend on presence, which is why optimizesaveload="0" and
    // optimizeload="0" fail beside ignoreonload="1". The last row uses a constant that is defined
    // above, yet ignoreonload takes only a strict boolean.
    const struct
    {
        const char* xml;
        const char* error;
    } errors[] = {
        {R"(<param name="P" optimizesaveload="1" optimizeload="1"/>)",
         "P: Can't have optimizeload if optimizesaveload is present.("},
        {R"(<param name="P" optimizesaveload="1" optimizesave="1" optimizeload="1"/>)",
         "P: Can't have optimizesave if optimizesaveload is present.("},
        {R"(<param name="P" ignoreonload="1" optimizesaveload="0"/>)",
         "P: Can't have optimizeload and ignoreonload on a parameter.("},
        {R"(<param name="P" ignoreonload="1" optimizeload="0"/>)",
         "P: Can't have optimizeload and ignoreonload on a parameter.("},
        {R"(<param name="P" notsetmodified="2"/>)",
         "Invalid argument for attribute notsetmodified in node P"},
        {R"(<param name="P" ignoreonload="ON"/>)", "Invalid argument for attribute ignoreonload in node P"},
    };
    for (const auto& c : errors)
        EXPECT_THAT(ReadError(c.xml), StartsWith(c.error)) << c.xml;
}

TEST_F(ParamReaderTest, SmallSettings)
{
    // The values "x" of sendatendloading and is_file_indexer are no booleans, and the read must
    // succeed in spite of them.
    const ParamDescriptor settings =
        Read(R"(<param name="P" resetable="1" defaultvalnorm="0.2" resetvalnorm="0.7"
                                                 unit="Hz" stream="3" enginelistener="1"
                                                 can-lose-message-from-processor="true" rpnscalefactor="2.5"
                                                 sendatendloading="x" is_file_indexer="x"/>)");
    EXPECT_TRUE(settings.mIsResetable);
    // Reset and default value are separate: 0.7 is stored here while the default stays 0.2.
    EXPECT_EQ(settings.mResetValue, 0.7f);
    EXPECT_EQ(settings.mDefaultValue.GetFloat(), 0.2f);
    EXPECT_EQ(settings.mUnit, "Hz");
    EXPECT_TRUE(settings.mIsStream);
    EXPECT_EQ(settings.mStreamIndex, 3);
    EXPECT_TRUE(settings.mIsEngineListener);
    EXPECT_TRUE(settings.mCanLoseMessageFromProcessor);
    EXPECT_EQ(settings.mRpnScaleFactor, 2.5f);

    EXPECT_EQ(Read(R"(<param name="P" unit="noUnit"/>)").mUnit, "");
    // A zero factor is ignored, so the initial 1.0 remains.
    EXPECT_EQ(Read(R"(<param name="P" rpnscalefactor="0"/>)").mRpnScaleFactor, 1.0f);
    // Unlike the reset value and the RPN factor, where unreadable text counts as 0, the stream
    // index has to be an integer or the read fails.
    EXPECT_THAT(ReadError(R"(<param name="P" stream="first"/>)"),
                ::testing::StartsWith("Parameter P stream: not an integer: \"first\"("));
}

TEST_F(ParamReaderTest, AudioSampleParameters)
{
    const ParamDescriptor path = Read(R"(<param name="Path" is_audio_sample_path="1"/>)", false);
    EXPECT_TRUE(path.HasStorageFlag(kAudioSamplePath));
    // The default is a zero-filled buffer of the full path size, not an empty value.
    EXPECT_EQ(Bytes(path.mDefaultValue), std::vector<uint8_t>(260, 0));
    EXPECT_THAT(
        ReadError(R"(<param name="Path" is_audio_sample_path="1" default_sample_path="a.wav"/>)", false),
        StartsWith("Path: default_sample_path must be on the audio_sample_object, not on the "
                   "audio_sample_path.("));

    // Without the sample browser's record format the file cannot be read.
    EXPECT_THAT(
        ReadError(R"(<param name="S" is_audio_sample_object="1" transmittedtoprocessor="0"/>)", false),
        StartsWith("Parameter S: audio sample objects need the sample browser's record format"));

    // The host kind plays no part here, as none of these elements uses automatable; the loader is
    // needed to write the sample record.
    HostLoader loader(HostApplicationKind::kUnknownHost);
    state.info.mLoader = &loader;
    // The element carries both audio sample attributes. A default_sample_path is an error for a
    // path parameter, so a successful read also shows that the path rule was never reached.
    const ParamDescriptor sample =
        Read(R"(<param name="S" is_audio_sample_object="1" transmittedtoprocessor="0"
                                               default_sample_path="Kick.wav" is_audio_sample_path="1"/>)",
             false);
    EXPECT_TRUE(sample.HasStorageFlag(kAudioSampleObject));
    EXPECT_TRUE(sample.HasStorageFlag(kVariableSizeData));
    EXPECT_FALSE(sample.HasStorageFlag(kAudioSamplePath)); // the object rule wins
    // Built from the start and end of the data, because the record has a length of its own and no
    // terminating zero to rely on.
    const std::string record(sample.mDefaultValue.GetData(),
                             sample.mDefaultValue.GetData() + sample.mDefaultValue.GetDataSize());
    // A default path gives state 0, and the root folder is -1, meaning none.
    EXPECT_EQ(record, "Kick.wav|0|-1");
    const ParamDescriptor empty =
        Read(R"(<param name="S" is_audio_sample_object="1" transmittedtoprocessor="0"/>)", false);
    // Without a default path the first part is empty and the state becomes -1. The six bytes
    // compared are the full text "|-1|-1".
    EXPECT_EQ(std::string(empty.mDefaultValue.GetData(), empty.mDefaultValue.GetData() + 6), "|-1|-1");

    // The loader is still set, so the failure comes from the transmission check, which precedes
    // the writing of the record. Leaving out transmittedtoprocessor="0" is enough to cause it.
    EXPECT_THAT(ReadError(R"(<param name="S" is_audio_sample_object="1"/>)", false),
                StartsWith("Parameter S: an audio sample object can't be transmitted to the processor"));
}

} // namespace
} // namespace Brenvik::WrapperLib
