#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/xml/XMLFile.h"
#include "engine/framework/ModuleParam.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/testing/EngineDriver.h"
#include "tools/contentsgen/ContentsWriter.h"
#include "tools/contentsgen/EngineParameters.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/Params/ContentLoader.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::ContentsGen
{
namespace
{

using Brenvik::MultiThreadLoader;
using Brenvik::testing::ReadWhole;
using WrapperLib::ContentLoader;
using WrapperLib::ParamDescriptor;
using WrapperLib::ParameterDescriptors;
using WrapperLib::testing::ProcessWideTables;

constexpr uint32_t kProductInstrument = 51;
const std::string kResources = MORV_RESOURCES_FOLDER;

// Parameters the loader adds for every instrument and sends to the engine
// although no engine of this product has them; binding leaves them out.
const std::set<std::string> kLoaderParamsWithoutEngine = {"PolyLimiter", "PolyBudget", "PolyMaxAllowedCPU"};

// The names of the built engine library, as the plug-in sees them.
std::vector<std::string> BuiltEngineNames()
{
    engine::testing::EngineDriver driver;
    EXPECT_TRUE(driver.Loaded()) << driver.Error();
    std::vector<std::string> names;
    if (!driver.Loaded())
        return names;
    for (uint32_t id = 0; id < driver.Processor()->GetParameterCount(); ++id)
    {
        Processor::ParamDescription description;
        EXPECT_TRUE(driver.Processor()->GetParameterDescription(id, &description)) << id;
        names.emplace_back(description.name);
    }
    return names;
}

class ProductContentsTest : public ::testing::Test
{
protected:
    // A contents file is read once per process, as in a host.
    static void SetUpTestSuite()
    {
        ProcessWideTables::Reset();
        ContentLoader loader(kProductInstrument, true, {});
        sStatus = loader.Load(kResources + "/Morv V.xml", "Test Host");
    }

    const ParameterDescriptors& Descriptors() const
    {
        return ParameterDescriptors::GetDescriptors(kProductInstrument);
    }

    // Every descriptor sent to the engine, by the engine name it binds to.
    std::multimap<std::string, const ParamDescriptor*> BoundDescriptors() const
    {
        std::multimap<std::string, const ParamDescriptor*> bound;
        for (const auto* table :
             {&Descriptors().GetVstParamDescriptors(), &Descriptors().GetInternalParamDescriptors()})
        {
            for (const ParamDescriptor& descriptor : *table)
            {
                if (descriptor.mTransmission != WrapperLib::kNotTransmitted)
                    bound.emplace(descriptor.mProcessorParamName, &descriptor);
            }
        }
        return bound;
    }

    static int32_t sStatus;
};

int32_t ProductContentsTest::sStatus = MultiThreadLoader::kNotLoaded;

TEST_F(ProductContentsTest, LoadsWithTheEngineLibraryAsMainProcessor)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto& processors = WrapperLib::ProcessorDescriptors::GetInstance()->GetDescriptors();
    ASSERT_EQ(processors.size(), 1u);
    EXPECT_EQ(processors[0].libraryPath, "./libmorvProcessor.so");
    EXPECT_TRUE(processors[0].isMain);

    // Every host-visible parameter of the file comes before the first one
    // hosts cannot automate: the loader's own.
    const std::vector<ParamDescriptor>& vst = Descriptors().GetVstParamDescriptors();
    const uint32_t firstReserved =
        Descriptors().GetFirstMIDIHelper() - ParameterDescriptors::kDefaultLoaderVstParamCount;
    EXPECT_EQ(vst[firstReserved].mName, "VST_ProgramChange_0");
    EXPECT_EQ(vst.size(), firstReserved + 94u + 2080u);
    EXPECT_EQ(Descriptors().GetInternalParamDescriptors().back().mName, "GlobalInputMidiChannel");
}

TEST_F(ProductContentsTest, EveryBoundNameIsAnEngineParameter)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const std::vector<std::string> names = BuiltEngineNames();
    ASSERT_EQ(names.size(), 2492u);
    const std::set<std::string> engineNames(names.begin(), names.end());

    const auto bound = BoundDescriptors();
    for (const auto& [processorName, descriptor] : bound)
    {
        if (kLoaderParamsWithoutEngine.count(descriptor->mName) != 0)
            continue;
        EXPECT_EQ(engineNames.count(processorName), 1u) << descriptor->mName << " binds " << processorName;
        EXPECT_EQ(descriptor->mProcessorIndex, 0) << descriptor->mName;
    }
    // And every engine parameter has exactly one plug-in parameter.
    for (const std::string& name : names)
        EXPECT_EQ(bound.count(name), 1u) << name;
}

TEST_F(ProductContentsTest, DescriptorsFollowTheEnginesRecords)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto bound = BoundDescriptors();
    auto product = std::make_unique<Processor::MorvProcessor>();
    for (const EngineParameter& parameter : ReadProductParameters(kResources + "/factory"))
    {
        // The loader declares these the same way for every instrument.
        if (ClassifyParameter(parameter) == Role::kAddedByLoader)
            continue;
        const auto found = bound.find(parameter.name);
        ASSERT_NE(found, bound.end()) << parameter.name;
        const ParamDescriptor& descriptor = *found->second;
        if (parameter.kind == EngineParameter::Kind::kText)
        {
            EXPECT_EQ(descriptor.mDefaultValue.GetDataSize(), parameter.textSize) << parameter.name;
            continue;
        }
        dsp::ModuleParam* record = product->ParameterRecord(parameter.id);
        if (record == nullptr)
            continue;
        if (parameter.kind == EngineParameter::Kind::kStepped)
        {
            // Each item reaches the engine as its own step.
            ASSERT_TRUE(descriptor.mIsDiscrete) << parameter.name;
            const size_t count = descriptor.mItemList->mNames.size();
            ASSERT_EQ(count, parameter.stepCount) << parameter.name;
            for (size_t item = 0; item < count; ++item)
            {
                const float normalized =
                    count == 1 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1);
                EXPECT_EQ(std::stof(descriptor.mItemList->mNames[item]), record->ToValue(normalized))
                    << parameter.name << " item " << item;
            }
        }
        else
        {
            EXPECT_FALSE(descriptor.mIsDiscrete) << parameter.name;
            for (const float x : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
                EXPECT_NEAR(descriptor.mMapping.ToPlain(x), record->ToValue(x),
                            1e-5f * std::max(1.0f, std::fabs(record->ToValue(x))))
                    << parameter.name << " at " << x;
        }
        EXPECT_NEAR(descriptor.mDefaultValue.GetFloat(), parameter.defaultNormalized, 1e-6f) << parameter.name;
    }
}

TEST_F(ProductContentsTest, ModulationMatrixCellsStartUnroutedAndOn)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto bound = BoundDescriptors();
    // 0.5 is an amount of 0; the vibrato's own routes follow its switches, off by default.
    for (const char* name : {"Modulations_Dst1_Src1_Amount", "Modulations_Dst9_Src5_Amount",
                             "Modulations_Dst4_Src9_Amount", "Modulations_Dst5_Src9_Amount",
                             "Modulations_Dst50_Src11_Amount"})
        EXPECT_FLOAT_EQ(bound.find(name)->second->mDefaultValue.GetFloat(), 0.5f) << name;
    for (const char* name : {"Modulations_Dst1_Src1_Activated", "Modulations_Dst50_Src11_Activated"})
        EXPECT_FLOAT_EQ(bound.find(name)->second->mDefaultValue.GetFloat(), 1.0f) << name;
}

TEST_F(ProductContentsTest, EngineStateIsNeitherSavedNorSentAtStart)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto bound = BoundDescriptors();
    for (const char* name : {"Osc_VoiceIndex", "Env1_GateIn", "Osc___Pitch1Dispersion", "VU_LevelLeft",
                             "ArpSeq_CurrentStep3", "PresetLoading", "ToolTipText"})
    {
        const ParamDescriptor& descriptor = *bound.find(name)->second;
        EXPECT_FALSE(descriptor.HasStorageFlag(WrapperLib::kSavedInState | WrapperLib::kSavedInPreset))
            << name;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kIgnoredOnLoad)) << name;
        EXPECT_TRUE(WrapperLib::IsInternalParamId(*Descriptors().FindParamIndex(name))) << name;
    }
    // The sound's settings go to the host and into presets.
    const ParamDescriptor& cutoff = *bound.find("Filter_Freq")->second;
    EXPECT_FALSE(WrapperLib::IsInternalParamId(*Descriptors().FindParamIndex("Filter_Freq")));
    EXPECT_TRUE(cutoff.HasStorageFlag(WrapperLib::kSavedInPreset));
    EXPECT_EQ(cutoff.mVstFlags, WrapperLib::kVstCanAutomate);
}

TEST_F(ProductContentsTest, DispersionValuesTheEngineDerivesAreNeitherSavedNorLoaded)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto bound = BoundDescriptors();
    // Set by the processor from the condition's amounts and the two envelope
    // seeds; the host may still see them.
    for (const char* name : {"Osc_PitchDispersionAmount", "Osc_PWDispersionAmount", "Filter_CutoffDispersionAmount",
                             "Filter_ResonanceDispersionAmount", "Env_DispersionAmount", "Env1_DispersionAmount",
                             "Env2_DispersionAmount", "ModDispersion", "DispersionSeed1", "DispersionSeed6"})
    {
        const ParamDescriptor& descriptor = *bound.find(name)->second;
        EXPECT_FALSE(descriptor.HasStorageFlag(WrapperLib::kSavedInState | WrapperLib::kSavedInPreset)) << name;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kIgnoredOnLoad)) << name;
        EXPECT_FALSE(WrapperLib::IsInternalParamId(*Descriptors().FindParamIndex(name))) << name;
    }
    // What the sound chooses stays in it: the condition, its amounts (the
    // user's own under the custom condition) and the seeds nothing derives.
    for (const char* name : {"Condition", "PitchDispersionAmount", "ModDispersionAmount", "Envelope1_Dispersion_Seed",
                             "Osc_DispersionSeed1", "Filter_DispersionSeed2", "ModDispersionSeed"})
    {
        const ParamDescriptor& descriptor = *bound.find(name)->second;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kSavedInState)) << name;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kSavedInPreset)) << name;
        EXPECT_FALSE(descriptor.HasStorageFlag(WrapperLib::kIgnoredOnLoad)) << name;
    }
    // The amounts start where the engine's first block puts them: the
    // default condition's row.
    for (const auto& [name, row] : std::vector<std::pair<const char*, float>>{
             {"PitchDispersionAmount", 0.23675f}, {"ResoDispersionAmount", 0.09f}, {"ModDispersionAmount", 0.102f}})
        EXPECT_FLOAT_EQ(bound.find(name)->second->mDefaultValue.GetFloat(), row) << name;
}

TEST_F(ProductContentsTest, MacrosComeAfterEveryParameterTheHostAlreadyKnows)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const std::optional<uint32_t> first = Descriptors().FindParamIndex("Macro1");
    ASSERT_TRUE(first);
    // Saved projects automate the engine's parameters by their ids: the
    // macros are appended behind them.
    EXPECT_EQ(*Descriptors().FindParamIndex("VST3_CtrlAllSoundsOff") + 1, *first);
    for (const EngineParameter& parameter : ReadEngineParameters())
    {
        const Role role = ClassifyParameter(parameter);
        if (IsHostVisible(role))
        {
            EXPECT_LT(*Descriptors().FindParamIndex(parameter.name), *first) << parameter.name;
        }
    }
    for (uint32_t k = 0; k < 4; ++k)
    {
        const std::string name = "Macro" + std::to_string(k + 1);
        const ParamDescriptor& macro = Descriptors().GetDescriptor(*first + k);
        EXPECT_EQ(macro.mName, name);
        EXPECT_EQ(macro.mVstFlags, WrapperLib::kVstCanAutomate) << name;
        EXPECT_EQ(macro.mTransmission, WrapperLib::kNotTransmitted) << name;
        EXPECT_TRUE(macro.mMappingFlags.test(0)) << name;
        EXPECT_EQ(macro.mMappingCount, 8u) << name;
        EXPECT_EQ(macro.mMappingParamName, name + "_Mapped");
        EXPECT_TRUE(macro.HasStorageFlag(WrapperLib::kSavedInState | WrapperLib::kSavedInPreset)) << name;
    }
    // Their holders and mapping values are part of the sound, and reach no engine.
    for (const char* name : {"Macro1_Mapped0", "Macro4_Mapped7", "Macro2_Mapped3_Amount", "Macro3_Mapped5_Y3"})
    {
        const std::optional<uint32_t> index = Descriptors().FindParamIndex(name);
        ASSERT_TRUE(index) << name;
        EXPECT_TRUE(WrapperLib::IsInternalParamId(*index)) << name;
        const ParamDescriptor& descriptor = Descriptors().GetDescriptor(*index);
        EXPECT_EQ(descriptor.mTransmission, WrapperLib::kNotTransmitted) << name;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kSavedInState)) << name;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kSavedInPreset)) << name;
    }
}

TEST_F(ProductContentsTest, MacroDestinationsAreTheSoundsContinuousKnobs)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    XmlDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRoot(kResources + "/mapping.pref.xml", document, text);
    ASSERT_NE(root, nullptr);
    size_t families = 0;
    for (const XmlNode* block = root->first_node("block"); block != nullptr; block = block->next_sibling("block"))
    {
        for (const XmlNode* family = block->first_node("param"); family != nullptr;
             family = family->next_sibling("param"))
        {
            ++families;
            std::set<std::string> names;
            for (const XmlNode* dest = family->first_node("dest"); dest != nullptr;
                 dest = dest->next_sibling("dest"))
            {
                const std::string name(ValueOf(dest->first_attribute("name")));
                EXPECT_TRUE(names.insert(name).second) << name << " twice";
                const std::optional<uint32_t> index = Descriptors().FindParamIndex(name);
                ASSERT_TRUE(index) << name;
                const ParamDescriptor& descriptor = Descriptors().GetDescriptor(*index);
                EXPECT_FALSE(WrapperLib::IsInternalParamId(*index)) << name;
                EXPECT_EQ(descriptor.mVstFlags, WrapperLib::kVstCanAutomate) << name;
                EXPECT_FALSE(descriptor.mIsDiscrete) << name;
                EXPECT_NE(descriptor.mTransmission, WrapperLib::kNotTransmitted) << name;
                // A destination is driven, not a source of its own.
                EXPECT_FALSE(descriptor.HasAnyMappingRole()) << name;
            }
            EXPECT_GE(names.size(), 8u);
        }
    }
    EXPECT_EQ(families, 1u) << "one family repeated for the four macros";
}

TEST_F(ProductContentsTest, GeneratedFilesMatchTheEngine)
{
    const ParameterFiles files = WriteParameterFiles(ReadProductParameters(kResources + "/factory"));
    EXPECT_EQ(ReadWhole(kResources + "/" + std::string(kVstParamsFile)), files.vst)
        << "run the morv_generate_contents target after an engine change";
    EXPECT_EQ(ReadWhole(kResources + "/" + std::string(kInternalParamsFile)), files.internal);
}

TEST(ProductActionsTest, ActionsFileHasNoBehavioursYet)
{
    XmlDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRoot(kResources + "/Morv V_actions.xml", document, text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ValueOf(root->first_attribute("syntax_version")), "2");
    EXPECT_EQ(root->first_node(), nullptr);
}

TEST(ContentsWriterTest, NumbersReadBackExactlyWithoutExponent)
{
    for (const float value : {0.0f, -60.0f, 0.05f, 1e-5f, 3.8f, 20000.0f, 0.1f, 1.0f / 3.0f})
    {
        const std::string text = FormatNumber(value);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        EXPECT_EQ(std::stof(text), value) << text;
    }
}

} // namespace
} // namespace Brenvik::ContentsGen
