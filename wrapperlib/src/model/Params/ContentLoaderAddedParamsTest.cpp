#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using ::testing::ElementsAre;
using testing::ProcessWideTables;

// A contents file with count host-visible parameters (the two controller
// parameters a main instance needs among them) and the given internal ones.
std::string ContentsFile(int count, const std::string& internal = "", const std::string& rootAttributes = "")
{
    std::string vst = R"(<param name="VST3_CtrlAllSoundsOff"/><param name="VST3_CtrlAllNotesOff"/>)";
    for (int index = 2; index < count; ++index)
        vst += "<param name=\"P" + std::to_string(index) + "\"/>";
    return R"(<rootnode version="1.0.0" )" + rootAttributes +
           R"(><processor instance="Synth" libname="x" libpath="a" is_main="1"/><vst>)" + vst +
           "</vst><internal>" + internal + "</internal></rootnode>";
}

class AddedParamsTest : public ::testing::Test
{
protected:
    void SetUp() override { ProcessWideTables::Reset(); }
    void TearDown() override { ProcessWideTables::Reset(); }

    ParameterDescriptors& Load(uint32_t instrument, bool main, const std::string& fileName,
                               const std::string& content, std::vector<std::string> controllers = {})
    {
        ContentLoader loader(instrument, main, std::move(controllers));
        mStatus = loader.Load(mFolder.Write(fileName, content), "");
        return ParameterDescriptors::GetDescriptors(instrument);
    }

    static const ParamDescriptor& Named(const ParameterDescriptors& descriptors, const std::string& name)
    {
        return descriptors.GetDescriptor(*descriptors.FindParamIndex(name));
    }

    static std::vector<std::string> Names(const std::vector<ParamDescriptor>& table, size_t first,
                                          size_t count)
    {
        std::vector<std::string> names;
        for (size_t index = first; index < first + count && index < table.size(); ++index)
            names.push_back(table[index].mName);
        return names;
    }

    TempFolder mFolder;
    int32_t mStatus = MultiThreadLoader::kNotLoaded;
};

TEST_F(AddedParamsTest, ReservedParamsFollowTheFilesHostVisibleParams)
{
    LogCapture capture({"description"});
    const ParameterDescriptors& descriptors = Load(1, true, "Morv V.xml", ContentsFile(10));
    ASSERT_EQ(mStatus, MultiThreadLoader::kLoaded);
    const std::vector<ParamDescriptor>& vst = descriptors.GetVstParamDescriptors();

    ASSERT_EQ(vst.size(), 2184u);
    EXPECT_EQ(vst[10].mName, "VST_ProgramChange_0");
    EXPECT_EQ(vst[25].mName, "VST_ProgramChange_15");
    EXPECT_EQ(vst[26].mName, "Select Preset Timeout");
    EXPECT_EQ(vst[55].mName, "MPE_PitchBend_0");
    EXPECT_EQ(vst[103].mName, "MPE_GlobalBrightness");
    EXPECT_EQ(descriptors.GetFirstMIDIHelper(), 104u);
    EXPECT_EQ(vst[104].mName, "MIDI CC helper 0 [1]");
    EXPECT_EQ(vst[371].mName, "MIDI CC helper 7 [3]");
    EXPECT_EQ(vst[2183].mName, "MIDI CC helper 129 [16]");
    EXPECT_EQ(capture.Matching("[XML] Init Vst Reserved parameters.").size(), 1u);
    EXPECT_EQ(capture.Matching("[XML] Init Vst Reserved parameters done.").size(), 1u);

    const ParamDescriptor& program = vst[12];
    EXPECT_EQ(program.mVstFlags, kVstProgramChange);
    EXPECT_EQ(program.mTransmission, kNotTransmitted);
    EXPECT_EQ(program.mStorageFlags.to_ullong(), uint64_t{kIgnoredOnLoad});
    ASSERT_EQ(program.mItemList->mNames.size(), 128u);
    EXPECT_EQ(program.mItemList->mNames[127], "127");
    EXPECT_EQ(program.mDefaultValue.GetFloat(), 0.0f);

    const ParamDescriptor& browse = Named(descriptors, "Browse Preset");
    EXPECT_EQ(browse.mDisplayName, "Navigate through presets");
    EXPECT_EQ(browse.mVstFlags, kVstReadOnly);
    EXPECT_EQ(browse.mStorageFlags.to_ullong(), uint64_t{kIgnoredOnLoad | kMidiAssignable});
    EXPECT_EQ(browse.mDefaultValue.GetFloat(), 0.5f);
    EXPECT_FALSE(Named(descriptors, "Clear Filters").HasStorageFlag(kMidiAssignable));
    EXPECT_EQ(Named(descriptors, "Next Preset").mDefaultValue.GetFloat(), 0.0f);
    EXPECT_EQ(vst[54].mName, "HardwareBackControl");

    const ParamDescriptor& bend = Named(descriptors, "MPE_PitchBend_3");
    EXPECT_EQ(bend.mVstFlags, kVstMidiCCHelper);
    EXPECT_EQ(bend.mTransmission, kToProcessor);
    EXPECT_EQ(bend.mProcessorIndex, 0);
    EXPECT_EQ(bend.mProcessorParamName, "MPE_PitchBend_3");
    EXPECT_EQ(bend.mMapping.min, -1.0f);
    EXPECT_EQ(bend.mMapping.max, 1.0f);
    EXPECT_EQ(bend.mStorageFlags.to_ullong(), uint64_t{kIgnoredOnLoad});
    EXPECT_EQ(Named(descriptors, "MPE_Brightness_0").mMapping.min, 0.0f);

    const ParamDescriptor& helper = vst[371];
    EXPECT_EQ(helper.mDisplayName, "MIDI CC helper 7 [3]");
    EXPECT_EQ(helper.mVstFlags, kVstMidiCCHelper);
    EXPECT_EQ(helper.mDefaultValue.GetFloat(), -1.0f);
    EXPECT_EQ(helper.mResetValue, -1.0f);
    EXPECT_EQ(helper.mStorageFlags.to_ullong(), uint64_t{kMidiAssignable});

    // Host controllers reach the declared parameters and the MPE ones.
    EXPECT_EQ(descriptors.GetMidiChannelParams().at(123).front(),
              descriptors.FindParamIndex("VST3_CtrlAllNotesOff"));
    EXPECT_TRUE(Named(descriptors, "VST3_CtrlAllSoundsOff").mIsMidiChannelParam);
    EXPECT_EQ(descriptors.GetMidiChannelParams().count(129), 0u); // not declared here
    const auto& mpe = descriptors.GetMpeParams();
    EXPECT_EQ(mpe.at({3, ParameterDescriptors::kPitchBendController}), 58);
    EXPECT_EQ(mpe.at({15, 74}), 102);
    EXPECT_EQ(mpe.at({-1, 74}), 103);
    EXPECT_EQ(mpe.count({-1, ParameterDescriptors::kPitchBendController}), 0u);

    EXPECT_FALSE(descriptors.IsAutomaticParam(9));
    EXPECT_TRUE(descriptors.IsAutomaticParam(10));
}

TEST_F(AddedParamsTest, SecondaryInstrumentsGetNoMidiHelpers)
{
    ProcessorDescriptors::GetInstance()->AddDescriptor("a/libx.so", "Synth", true);
    const ParameterDescriptors& descriptors = Load(2, false, "Pad.xml", ContentsFile(3));
    ASSERT_EQ(mStatus, MultiThreadLoader::kLoaded);
    EXPECT_EQ(descriptors.GetVstParamDescriptors().size(), 3u + 94u);
    EXPECT_EQ(descriptors.GetFirstMIDIHelper(), ParameterDescriptors::kUnsetMidiHelper);

    // A secondary file naming an engine the main instance did not register.
    LogCapture capture({"description"});
    const std::string other =
        R"(<rootnode version="1.0.0"><processor instance="Lead" libname="l" libpath="a"/>
                                 <vst/><internal/></rootnode>)";
    Load(3, false, "Lead.xml", other);
    EXPECT_EQ(mStatus, MultiThreadLoader::kFailed);
    EXPECT_EQ(capture.Matching("ProcessorDescriptors: processor not found: Lead").size(), 1u);
    EXPECT_EQ(capture.Matching("No main processor !").size(), 1u);
}

TEST_F(AddedParamsTest, OneInstrumentsKeyboardHasNoPresetButtons)
{
    const ParameterDescriptors& descriptors = Load(4, true, "Keldra V.xml", ContentsFile(2));
    ASSERT_EQ(mStatus, MultiThreadLoader::kLoaded);
    const std::vector<ParamDescriptor>& vst = descriptors.GetVstParamDescriptors();
    EXPECT_THAT(Names(vst, 2 + 16 + 10, 4),
                ElementsAre("SendValuesToMIDIController", "Unused", "Unused2", "HW Controller Shift"));
    EXPECT_EQ(vst[29].mDisplayName, "SendValuesToMIDIController");
    EXPECT_FALSE(vst[29].HasStorageFlag(kMidiAssignable));
    EXPECT_EQ(vst[30].mDefaultValue.GetFloat(), 0.0f);
    EXPECT_EQ(descriptors.FindParamIndex("Next Preset"), std::nullopt);
}

TEST_F(AddedParamsTest, AutomaticInternalParamsFollowTheFilesInternalParams)
{
    LogCapture capture({"description"});
    const ParameterDescriptors& descriptors =
        Load(5, true, "Morv V.xml", ContentsFile(2, R"(<param name="Mine"/><param name="MIDI Channel"/>)"),
             {"Keys 49", "Keys 61"});
    ASSERT_EQ(mStatus, MultiThreadLoader::kLoaded);
    const std::vector<ParamDescriptor>& internal = descriptors.GetInternalParamDescriptors();
    // The file's declaration of a row it need not declare wins.
    ASSERT_EQ(internal.size(), 2u + 62u);
    EXPECT_EQ(
        capture
            .Matching("Internal parameter MIDI Channel is automatically added on the ContentLoader - please "
                      "remove it from the param xml file")
            .size(),
        1u);
    EXPECT_FALSE(internal[1].mIsDiscrete);
    EXPECT_THAT(Names(internal, 2, 5),
                ElementsAre("CPU", "MIDI Assign", "ParamIdMidiAssignmentChanged",
                            "CurrentParamIdSelectedForMidiCCAssignment", "__Mapped__0"));
    EXPECT_EQ(internal[45].mName, "__HW_Mapped__19");
    EXPECT_EQ(internal[46].mName, "MIDI Controller");
    EXPECT_EQ(internal.back().mName, "GlobalInputMidiChannel");
    EXPECT_EQ(descriptors.FindParamIndex("CPU"), kInternalParamFlag | 2u);

    const ParamDescriptor& mapped = internal[6];
    EXPECT_TRUE(mapped.HasMappingRole(MappingRole::kMappingParam));
    EXPECT_EQ(mapped.mDisplayName, "__Mapped__0");
    EXPECT_EQ(mapped.mStorageFlags.to_ullong(), uint64_t{kSavedInState | kSavedInPreset});
    EXPECT_EQ(mapped.mDefaultValue.GetDataSize(), 4u);
    EXPECT_EQ(mapped.mDefaultValue.GetData()[3], 0xFF);

    const ParamDescriptor& controller = Named(descriptors, "MIDI Controller");
    EXPECT_EQ(controller.mItemList->mNames, (std::vector<std::string>{"Keys 49", "Keys 61"}));
    EXPECT_EQ(controller.mDefaultValue.GetFloat(), 0.5f);
    EXPECT_EQ(controller.mVstFlags, kVstReadOnly);
    EXPECT_EQ(controller.mStorageFlags.to_ullong(), uint64_t{kIgnoredOnLoad});

    const ParamDescriptor& limiter = Named(descriptors, "PolyLimiter");
    ASSERT_EQ(limiter.mItemList->mNames.size(), 513u);
    EXPECT_EQ(limiter.mItemList->mNames.back(), "512");
    EXPECT_EQ(limiter.mItemList->mValues.back(), 512);
    EXPECT_EQ(limiter.mTransmission, kToProcessor);
    EXPECT_EQ(limiter.mProcessorParamName, "PolyLimiter");
    EXPECT_EQ(Named(descriptors, "PolyBudget").mItemList->mNames.size(), 1001u);
    EXPECT_FALSE(Named(descriptors, "PolyMaxAllowedCPU").mIsDiscrete);

    const ParamDescriptor& takeOver = Named(descriptors, "MIDITakeOverMode");
    EXPECT_EQ(takeOver.mDisplayName, "Fader Pick-Up Mode");
    EXPECT_EQ(takeOver.mDefaultValue.GetFloat(), 1.0f);
    EXPECT_EQ(takeOver.mStorageFlags.to_ullong(), uint64_t{kSavedInPreferences | kDoesNotSetModified});
    EXPECT_EQ(Named(descriptors, "EnableAccessibility").mDefaultValue.GetFloat(), 1.0f);
    EXPECT_EQ(Named(descriptors, "HardwareSendSoftConnect").mDisplayName, "Hardware Send Soft Connect");
    EXPECT_EQ(Named(descriptors, "HardwareMappingChanged").mStorageFlags.to_ullong(),
              uint64_t{kSavedInPreset});

    const ParamDescriptor& hostType = Named(descriptors, "PluginHostType");
    EXPECT_EQ(hostType.mItemList->mNames.size(), 48u);
    EXPECT_EQ(hostType.mItemList->mNames[38], "Studio One");
    EXPECT_EQ(hostType.mTransmission, kNotTransmitted);
    EXPECT_EQ(hostType.mProcessorParamName, "PluginHostType");
    EXPECT_EQ(Named(descriptors, "GUI Visible").mTransmission, kToProcessor);

    const ParamDescriptor& channel = Named(descriptors, "GlobalInputMidiChannel");
    EXPECT_EQ(channel.mItemList->mNames.size(), 17u);
    EXPECT_EQ(channel.mStorageFlags.to_ullong(),
              uint64_t{kSavedInState | kSavedInPreferences | kDoesNotSetModified});
    EXPECT_EQ(channel.mDescription, "Defines the global input MIDI channel");

    EXPECT_FALSE(descriptors.IsAutomaticParam(kInternalParamFlag | 1u));
    EXPECT_TRUE(descriptors.IsAutomaticParam(kInternalParamFlag | 2u));
}

TEST_F(AddedParamsTest, WithoutMacroSlotsTwentyThreeAreAdded)
{
    const ParameterDescriptors& descriptors =
        Load(6, true, "Morv V.xml", ContentsFile(2, "", R"(halvec_params="false")"));
    ASSERT_EQ(mStatus, MultiThreadLoader::kLoaded);
    const std::vector<ParamDescriptor>& internal = descriptors.GetInternalParamDescriptors();
    ASSERT_EQ(internal.size(), 23u);
    EXPECT_THAT(Names(internal, 4, 2),
                ElementsAre("CurrentParamIdSelectedForMidiCCAssignment", "MIDI Controller"));
    EXPECT_EQ(Named(descriptors, "MIDI Controller").mItemList->mNames, std::vector<std::string>{"None"});
    EXPECT_TRUE(descriptors.IsAutomaticParam(kInternalParamFlag | 0u));
}

} // namespace
} // namespace Brenvik::WrapperLib
