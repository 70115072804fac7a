/*
 * Checks a product's contents files by loading them once and comparing the resulting parameter
 * descriptors with what the engine itself reports: its exported names, its value records, its
 * texts and its behaviour after a parameter is set. The fixture loads into process-wide tables and
 * keeps the load status in a static, so tests that read descriptors assert that status before
 * anything else. They then reach a descriptor in one of two ways: by the engine name it binds to,
 * which covers transmitted parameters, or by its plug-in name through an index, which also covers
 * the macros. The tests outside the fixture check name lists and number formatting and need no
 * load.
 */
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/math/mapping/ValueText.h"
#include "basictools/xml/XMLFile.h"
#include "engine/framework/ModuleParam.h"
#include "engine/framework/SharedConstantTables.h"
#include "engine/fx/FXVariant.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/testing/EngineDriver.h"
#include "engine/testing/ProcessorBlock.h"
#include "tools/contentsgen/ContentsWriter.h"
#include "tools/contentsgen/EngineParameters.h"
#include "tools/contentsgen/ParameterPresentation.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/VstParam.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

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

// The loader fills the tables under this number and the fixture looks them up under it, so both
// places must use the same constant.
constexpr uint32_t kProductInstrument = 51;
// Comes from the build as a macro and is used without a trailing slash: each path below adds its
// own.
const std::string kResources = MORV_RESOURCES_FOLDER;

// Parameters the loader adds for every instrument and sends to the engine
// although no engine of this product has them; binding leaves them out.
const std::set<std::string> kLoaderParamsWithoutEngine = {"PolyLimiter", "PolyBudget", "PolyMaxAllowedCPU"};

// The names of the built engine library, as the plug-in sees them.
std::vector<std::string> BuiltEngineNames()
{
    // The names come from the library loaded at run time, not from the processor class linked into
    // this test, so a stale or incomplete library shows up. A failed load is recorded here and
    // gives an empty list, which the caller's size assertion then stops on.
    engine::testing::EngineDriver driver;
    EXPECT_TRUE(driver.Loaded()) << driver.Error();
    std::vector<std::string> names;
    if (!driver.Loaded())
        return names;
    // Ids run from 0 without gaps, so a name's position in the result is its parameter id.
    for (uint32_t id = 0; id < driver.Processor()->GetParameterCount(); ++id)
    {
        Processor::ParamDescription description;
        EXPECT_TRUE(driver.Processor()->GetParameterDescription(id, &description)) << id;
        names.emplace_back(description.name);
    }
    return names;
}

// Shares one loaded set of descriptors between its tests. They only read it, so their order does
// not matter.
class ProductContentsTest : public ::testing::Test
{
protected:
    // A contents file is read once per process, as in a host.
    static void SetUpTestSuite()
    {
        // The tables outlive a single suite, so whatever an earlier one in this process left in
        // them is cleared before the load. The order matters: a reset after the load would empty
        // what the tests read.
        ProcessWideTables::Reset();
        ContentLoader loader(kProductInstrument, true, {});
        // The result is stored instead of asserted here, so that each test that needs the
        // descriptors can stop by itself with a clear failure.
        sStatus = loader.Load(kResources + "/Morv V.xml", "Test Host");
    }

    const ParameterDescriptors& Descriptors() const
    {
        return ParameterDescriptors::GetDescriptors(kProductInstrument);
    }

    // Every descriptor sent to the engine, by the engine name it binds to.
    std::multimap<std::string, const ParamDescriptor*> BoundDescriptors() const
    {
        // A multimap, because one engine parameter may be driven by several plug-in parameters, as
        // the panic is. The values point into the loaded tables and stay usable as long as those
        // are not reset.
        std::multimap<std::string, const ParamDescriptor*> bound;
        for (const auto* table :
             {&Descriptors().GetVstParamDescriptors(), &Descriptors().GetInternalParamDescriptors()})
        {
            for (const ParamDescriptor& descriptor : *table)
            {
                // Parameters that never reach the engine, such as the macros, are left out, so
                // looking them up in this map finds nothing.
                if (descriptor.mTransmission != WrapperLib::kNotTransmitted)
                    bound.emplace(descriptor.mProcessorParamName, &descriptor);
            }
        }
        return bound;
    }

    static int32_t sStatus;
};

// Starts as not loaded, so a test whose suite setup did not run fails its first assertion.
int32_t ProductContentsTest::sStatus = MultiThreadLoader::kNotLoaded;

TEST_F(ProductContentsTest, LoadsWithTheEngineLibraryAsMainProcessor)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto& processors = WrapperLib::ProcessorDescriptors::GetInstance()->GetDescriptors();
    // Fatal on a mismatch, because the next two lines index the first processor.
    ASSERT_EQ(processors.size(), 1u);
    EXPECT_EQ(processors[0].libraryPath, "./libmorvProcessor.so");
    EXPECT_TRUE(processors[0].isMain);

    // Every host-visible parameter of the file comes before the first one
    // hosts cannot automate: the loader's own.
    const std::vector<ParamDescriptor>& vst = Descriptors().GetVstParamDescriptors();
    // The loader's default parameters sit directly in front of the MIDI helpers, so counting back
    // from the first helper by their number gives the first reserved index. This is also how many
    // parameters the product's own file contributes ahead of them.
    const uint32_t firstReserved =
        Descriptors().GetFirstMIDIHelper() - ParameterDescriptors::kDefaultLoaderVstParamCount;
    EXPECT_EQ(vst[firstReserved].mName, "VST_ProgramChange_0");
    // The total is tied to the product's own count, so adding a parameter to the file moves both
    // sides together, while a change in what the loader appends fails here.
    EXPECT_EQ(vst.size(), firstReserved + 94u + 2080u);
    EXPECT_EQ(Descriptors().GetInternalParamDescriptors().back().mName, "GlobalInputMidiChannel");
}

TEST_F(ProductContentsTest, EveryBoundNameIsAnEngineParameter)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const std::vector<std::string> names = BuiltEngineNames();
    // An exact count, fatal when it differs: with an empty or shortened list the second loop below
    // would check too few names and still pass.
    ASSERT_EQ(names.size(), 2492u);
    const std::set<std::string> engineNames(names.begin(), names.end());

    // The check runs both ways. First each descriptor's target must exist in the engine, then each
    // engine name must have its descriptor, so neither a misspelt binding nor a forgotten
    // parameter slips through.
    const auto bound = BoundDescriptors();
    for (const auto& [processorName, descriptor] : bound)
    {
        // The exception is looked up by the plug-in name, since the engine name of these
        // parameters matches nothing in the library.
        if (kLoaderParamsWithoutEngine.count(descriptor->mName) != 0)
            continue;
        EXPECT_EQ(engineNames.count(processorName), 1u) << descriptor->mName << " binds " << processorName;
        // The contents declare a single processor, so index 0 is the one valid target.
        EXPECT_EQ(descriptor->mProcessorIndex, 0) << descriptor->mName;
    }
    // And every engine parameter has exactly one plug-in parameter, but the
    // panic, which a host's All Sound Off drives too.
    for (const std::string& name : names)
        EXPECT_EQ(bound.count(name), name == "Panic" ? 2u : 1u) << name;
}

TEST_F(ProductContentsTest, DescriptorsFollowTheEnginesRecords)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    // For each product parameter, this finds all the descriptors bound to its name and compares
    // type, item count, value curve and default with the engine's own record. Which comparison
    // applies depends on the parameter's kind, and text parameters leave early because they have
    // no numeric value.
    const auto bound = BoundDescriptors();
    auto product = std::make_unique<Processor::MorvProcessor>();
    for (const EngineParameter& parameter : ReadProductParameters(kResources + "/factory"))
    {
        // The loader declares these the same way for every instrument.
        if (ClassifyParameter(parameter) == Role::kAddedByLoader)
            continue;
        const auto [first, end] = bound.equal_range(parameter.name);
        // Stops the test when nothing is bound, because an empty range would skip the loop below
        // and pass without comparing anything.
        ASSERT_NE(first, end) << parameter.name;
        dsp::ModuleParam* record = product->ParameterRecord(parameter.id);
        // Each plug-in parameter that drives the record.
        for (auto found = first; found != end; ++found)
        {
            const ParamDescriptor& descriptor = *found->second;
            if (parameter.kind == EngineParameter::Kind::kText)
            {
                // For a text the default is a block of data, and its size has to equal the size
                // the engine declares.
                EXPECT_EQ(descriptor.mDefaultValue.GetDataSize(), parameter.textSize) << parameter.name;
                continue;
            }
            // Some engine parameters have no value record. There is no curve to compare then, so
            // the checks below are skipped for them.
            if (record == nullptr)
                continue;
            if (parameter.kind == EngineParameter::Kind::kStepped)
            {
                // Each item reaches the engine as its own step.
                ASSERT_TRUE(descriptor.mIsDiscrete) << parameter.name;
                // The item count has to equal the step count because an item is sent as its
                // position divided by the count less one. With 10 items, item 3 is sent as 3/9;
                // with 11 it would be 3/10 and could land on another step.
                ASSERT_EQ(descriptor.mItemList->mNames.size(), parameter.stepCount) << parameter.name;
            }
            else if (descriptor.mIsDiscrete)
            {
                // A plain value the engine reads as a switch: two items.
                EXPECT_EQ(parameter.kind, EngineParameter::Kind::kPlain) << parameter.name;
                EXPECT_EQ(descriptor.mItemList->mNames.size(), 2u) << parameter.name;
            }
            else if (!IsHostVisible(ClassifyParameter(parameter)) || !PresentParameter(parameter).display)
            {
                // Parameters with a display mapping do not get here, since their host text
                // deliberately uses another range than the engine's record. The condition tests
                // host visibility first because PresentParameter throws for a parameter its table
                // does not know.
                EXPECT_FALSE(descriptor.mIsDiscrete) << parameter.name;
                // The two ends check the range and the three inner points the shape of the curve.
                // The tolerance is 1e-5 for values up to 1 and grows with larger ones: at 20000 it
                // is 0.2.
                for (const float x : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
                    EXPECT_NEAR(descriptor.mMapping.ToPlain(x), record->ToValue(x),
                                1e-5f * std::max(1.0f, std::fabs(record->ToValue(x))))
                        << parameter.name << " at " << x;
            }
            // A two-item switch can hold just 0 or 1, so the engine's default is rounded at the
            // half: 0.3 is expected as 0 and 0.5 as 1. Every other parameter keeps its default
            // unchanged.
            const float expectedDefault =
                descriptor.mIsDiscrete && parameter.kind == EngineParameter::Kind::kPlain
                    ? (parameter.defaultNormalized >= 0.5f ? 1.0f : 0.0f)
                    : parameter.defaultNormalized;
            EXPECT_NEAR(descriptor.mDefaultValue.GetFloat(), expectedDefault, 1e-6f) << parameter.name;
        }
    }
}

TEST_F(ProductContentsTest, ModulationMatrixCellsStartUnroutedAndOn)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto bound = BoundDescriptors();
    // 0.5 is an amount of 0; the vibrato's own routes follow its switches, off by default.
    for (const char* name :
         {"Modulations_Dst1_Src1_Amount", "Modulations_Dst9_Src5_Amount", "Modulations_Dst4_Src9_Amount",
          "Modulations_Dst5_Src9_Amount", "Modulations_Dst50_Src11_Amount"})
        EXPECT_FLOAT_EQ(bound.find(name)->second->mDefaultValue.GetFloat(), 0.5f) << name;
    // Cells are switched on from the start, so it is the amount of 0 that keeps a route silent,
    // and turning the amount is enough to hear it.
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
        // Looked up here by engine name and below by plug-in name, which works because these
        // parameters carry the same name on both sides.
        const ParamDescriptor& descriptor = *bound.find(name)->second;
        EXPECT_FALSE(descriptor.HasStorageFlag(WrapperLib::kSavedInState | WrapperLib::kSavedInPreset))
            << name;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kIgnoredOnLoad)) << name;
        // An internal id keeps the parameter out of the table the host sees, which the storage
        // flags alone would not do.
        EXPECT_TRUE(WrapperLib::IsInternalParamId(*Descriptors().FindParamIndex(name))) << name;
    }
    // The sound's settings go to the host and into presets.
    const ParamDescriptor& cutoff = *bound.find("Filter_Freq")->second;
    EXPECT_FALSE(WrapperLib::IsInternalParamId(*Descriptors().FindParamIndex("Filter_Freq")));
    EXPECT_TRUE(cutoff.HasStorageFlag(WrapperLib::kSavedInPreset));
    // Compared as a whole and not as a single bit, so an additional host flag on the cutoff fails
    // too.
    EXPECT_EQ(cutoff.mVstFlags, WrapperLib::kVstCanAutomate);
}

TEST_F(ProductContentsTest, DispersionValuesTheEngineDerivesAreNeitherSavedNorLoaded)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto bound = BoundDescriptors();
    // Set by the processor from the condition's amounts and the two envelope
    // seeds; the host may still see them.
    for (const char* name :
         {"Osc_PitchDispersionAmount", "Osc_PWDispersionAmount", "Filter_CutoffDispersionAmount",
          "Filter_ResonanceDispersionAmount", "Env_DispersionAmount", "Env1_DispersionAmount",
          "Env2_DispersionAmount", "ModDispersion", "DispersionSeed1", "DispersionSeed6"})
    {
        const ParamDescriptor& descriptor = *bound.find(name)->second;
        EXPECT_FALSE(descriptor.HasStorageFlag(WrapperLib::kSavedInState | WrapperLib::kSavedInPreset))
            << name;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kIgnoredOnLoad)) << name;
        // This is where these values differ from the engine state in the test above: they are not
        // stored either, but they keep a host-visible id.
        EXPECT_FALSE(WrapperLib::IsInternalParamId(*Descriptors().FindParamIndex(name))) << name;
    }
    // What the sound chooses stays in it: the condition, its amounts (the
    // user's own under the custom condition) and the seeds nothing derives.
    for (const char* name :
         {"Condition", "PitchDispersionAmount", "ModDispersionAmount", "Envelope1_Dispersion_Seed",
          "Osc_DispersionSeed1", "Filter_DispersionSeed2", "ModDispersionSeed"})
    {
        const ParamDescriptor& descriptor = *bound.find(name)->second;
        // The two storage flags are checked one by one, so a setting kept in the project but lost
        // from presets, or the other way round, is reported by its own line.
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kSavedInState)) << name;
        EXPECT_TRUE(descriptor.HasStorageFlag(WrapperLib::kSavedInPreset)) << name;
        EXPECT_FALSE(descriptor.HasStorageFlag(WrapperLib::kIgnoredOnLoad)) << name;
    }
    // The amounts start where the engine's first block puts them: the
    // default condition's row.
    for (const auto& [name, row] :
         std::vector<std::pair<const char*, float>>{{"PitchDispersionAmount", 0.23675f},
                                                    {"ResoDispersionAmount", 0.09f},
                                                    {"ModDispersionAmount", 0.102f}})
        EXPECT_FLOAT_EQ(bound.find(name)->second->mDefaultValue.GetFloat(), row) << name;
}

TEST_F(ProductContentsTest, MacrosComeAfterEveryParameterTheHostAlreadyKnows)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const std::optional<uint32_t> first = Descriptors().FindParamIndex("Macro1");
    // Fatal when missing, because every check below counts from this index.
    ASSERT_TRUE(first);
    // Saved projects automate the engine's parameters by their ids: the
    // macros are appended behind them.
    EXPECT_EQ(*Descriptors().FindParamIndex("VST3_CtrlAllSoundsOff") + 1, *first);
    for (const EngineParameter& parameter : ReadEngineParameters())
    {
        const Role role = ClassifyParameter(parameter);
        if (IsHostVisible(role))
        {
            // Strictly below the first macro: a macro placed further up would shift the index of
            // every parameter after it.
            EXPECT_LT(*Descriptors().FindParamIndex(parameter.name), *first) << parameter.name;
        }
    }
    for (uint32_t k = 0; k < 4; ++k)
    {
        const std::string name = "Macro" + std::to_string(k + 1);
        // The four macros have to follow each other without a gap: Macro1 is at the first index
        // and Macro4 three behind it.
        const ParamDescriptor& macro = Descriptors().GetDescriptor(*first + k);
        EXPECT_EQ(macro.mName, name);
        EXPECT_EQ(macro.mVstFlags, WrapperLib::kVstCanAutomate) << name;
        // A macro acts through the parameters mapped to it and sends nothing itself. It is
        // therefore missing from the bound descriptors, and this test goes by index.
        EXPECT_EQ(macro.mTransmission, WrapperLib::kNotTransmitted) << name;
        EXPECT_TRUE(macro.HasMappingRole(WrapperLib::MappingRole::kMappable)) << name;
        EXPECT_EQ(macro.mMappingCount, 8u) << name;
        // The common beginning of the holder names. With a count of 8 the holders of Macro1 run
        // from Macro1_Mapped0 to Macro1_Mapped7.
        EXPECT_EQ(macro.mMappingParamName, name + "_Mapped");
        EXPECT_TRUE(macro.HasStorageFlag(WrapperLib::kSavedInState | WrapperLib::kSavedInPreset)) << name;
    }
    // Their holders and mapping values are part of the sound, and reach no engine.
    for (const char* name :
         {"Macro1_Mapped0", "Macro4_Mapped7", "Macro2_Mapped3_Amount", "Macro3_Mapped5_Y3"})
    {
        // Samples from the first and last macro and holder, plus two mapping values, to show that
        // the whole family was created.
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
    // The returned root belongs to these two, so they have to stay alive for as long as the nodes
    // are walked.
    XmlDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRoot(kResources + "/mapping.pref.xml", document, text);
    ASSERT_NE(root, nullptr);
    size_t families = 0;
    for (const XmlNode* block = root->first_node("block"); block != nullptr;
         block = block->next_sibling("block"))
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
                // The insertion reports false for a name already in the set, which would show the
                // same destination twice in the editor's list.
                EXPECT_TRUE(names.insert(name).second) << name << " twice";
                const std::optional<uint32_t> index = Descriptors().FindParamIndex(name);
                // Has to be fatal, as the index is dereferenced right after it.
                ASSERT_TRUE(index) << name;
                const ParamDescriptor& descriptor = Descriptors().GetDescriptor(*index);
                EXPECT_FALSE(WrapperLib::IsInternalParamId(*index)) << name;
                EXPECT_EQ(descriptor.mVstFlags, WrapperLib::kVstCanAutomate) << name;
                EXPECT_FALSE(descriptor.mIsDiscrete) << name;
                // A destination that is not sent to the engine could be mapped to a macro without
                // any audible effect.
                EXPECT_NE(descriptor.mTransmission, WrapperLib::kNotTransmitted) << name;
                // A destination is driven, not a source of its own.
                EXPECT_FALSE(descriptor.HasAnyMappingRole()) << name;
            }
            EXPECT_GE(names.size(), 8u);
        }
    }
    EXPECT_EQ(families, 1u) << "one family repeated for the four macros";
}

// The host-visible parameters a host can automate: every sound setting of
// the engine and the plug-in's own knobs, not the loader's reserved ones.
std::vector<const ParamDescriptor*> AutomatableDescriptors(const ParameterDescriptors& descriptors)
{
    std::vector<const ParamDescriptor*> found;
    for (const ParamDescriptor& descriptor : descriptors.GetVstParamDescriptors())
    {
        // Tests the single bit, so a parameter with further host flags still counts as
        // automatable. The collected pointers refer to the loaded tables.
        if ((descriptor.mVstFlags & WrapperLib::kVstCanAutomate) != 0)
            found.push_back(&descriptor);
    }
    return found;
}

std::string ToUtf8(const Steinberg::Vst::TChar* text)
{
    // The text must end with a zero, since the string is built from the bare pointer. The
    // conversion throws on invalid UTF-16, which fails the calling test.
    return utf8::utf16to8(std::u16string(text));
}

bool IsBareNumber(const std::string& text)
{
    // The text is a number when the parse consumes all of it: "16" is one, while "1/4" stops at
    // the slash and "4 Bars" at the space. Empty text needs its own check, because there the parse
    // also ends at the end of the string.
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

TEST_F(ProductContentsTest, HostTitlesReadAsAMusicianNamesThem)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    const auto automatable = AutomatableDescriptors(Descriptors());
    // Guards against a loop over too few parameters, which would pass without having checked much.
    ASSERT_GT(automatable.size(), 2000u);
    std::set<std::string> titles;
    for (const ParamDescriptor* descriptor : automatable)
    {
        const std::string& title = descriptor->mDisplayName;
        EXPECT_FALSE(title.empty()) << descriptor->mName;
        EXPECT_EQ(title.find('_'), std::string::npos) << title;
        // Engine words run together ("KbTrackingAmount", "ModuleType").
        for (size_t i = 1; i < title.size(); ++i)
        {
            // A lower-case letter directly followed by a capital marks two joined words:
            // "KbTracking" is caught at "bT", while "LFO" passes. The casts are needed because
            // these functions are undefined for negative char values, which bytes outside ASCII
            // can have.
            const bool joined = std::islower(static_cast<unsigned char>(title[i - 1])) &&
                                std::isupper(static_cast<unsigned char>(title[i]));
            EXPECT_FALSE(joined) << title;
            // One report per title is enough, even when several words run together.
            if (joined)
                break;
        }
        // Two equal titles could not be told apart in a host's automation list. The set is used
        // again below to look for well-known titles.
        EXPECT_TRUE(titles.insert(title).second) << title << " twice";
        EXPECT_LE(descriptor->mShortDisplayName.size(), title.size() + 0u) << title;
        // A knob's value reads with its unit; a few values are plain counts.
        const bool counted = descriptor->mName.size() > 2 &&
                             descriptor->mName.compare(descriptor->mName.size() - 2, 2, "_Q") == 0;
        // Items of a choice list are names and need no unit, and the macros, which are not
        // transmitted, have no engine quantity to name. The length check for the suffix comes
        // first because a shorter name would make the start position wrap around.
        if (!descriptor->mIsDiscrete && descriptor->mTransmission != WrapperLib::kNotTransmitted &&
            !counted && descriptor->mName.find("Crusher_Scale") == std::string::npos &&
            descriptor->mName.find("BitCrusher_Scale") == std::string::npos)
        {
            EXPECT_FALSE(descriptor->mUnit.empty()) << title;
        }
    }
    for (const char* title :
         {"Filter Cutoff", "Env 1 Attack", "Voices", "LFO Wave", "FX 1 Type", "Master Volume",
          "Function 1 Rate", "LFO Key Track Amount", "Velocity to Cutoff"})
        EXPECT_EQ(titles.count(title), 1u) << title;
}

TEST_F(ProductContentsTest, ChoiceListsNameWhatTheyChoose)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    auto product = std::make_unique<Processor::MorvProcessor>();
    size_t lists = 0;
    for (const EngineParameter& parameter : ReadEngineParameters())
    {
        if (!IsHostVisible(ClassifyParameter(parameter)))
            continue;
        const ParamDescriptor& descriptor =
            Descriptors().GetDescriptor(*Descriptors().FindParamIndex(parameter.name));
        // Continuous parameters have no item list, so they have to be skipped before the list is
        // read.
        if (!descriptor.mIsDiscrete)
            continue;
        ++lists;
        const std::vector<std::string>& names = descriptor.mItemList->mNames;
        dsp::ModuleParam* record = product->ParameterRecord(parameter.id);
        for (size_t item = 0; item < names.size(); ++item)
        {
            EXPECT_FALSE(names[item].empty()) << parameter.name;
            // A bare number is the value the item stands for: the engine's
            // step value, or the count of voices it plays.
            if (!IsBareNumber(names[item]))
                continue;
            // The item's place on the 0 to 1 range: item 2 of 5 is 2/4, or 0.5. A list with one
            // item would divide by zero, so it is placed at 0.
            const float normalized =
                names.size() == 1 ? 0.0f : static_cast<float>(item) / (names.size() - 1.0f);
            // Without a record the value is a placeholder of 0. The numeric comparison below first
            // asserts that there is a record, so the placeholder is not compared there.
            const float engineValue = record != nullptr ? record->ToValue(normalized) : 0.0f;
            if (parameter.name == "Polyphony")
            {
                // The engine value is not the number of voices itself; the processor's own
                // conversion turns it into one, and the item has to name that result.
                EXPECT_EQ(std::stoi(names[item]), Processor::MorvProcessor::VoicesForPolyphony(engineValue));
            }
            else
            {
                ASSERT_NE(record, nullptr) << parameter.name;
                // Compared exactly: the item's text has to read back as the very value of the
                // engine's step, so a rounded name fails.
                EXPECT_EQ(std::stof(names[item]), engineValue) << parameter.name << " item " << item;
            }
        }
    }
    // A lower bound on the lists visited, so that losing the choice lists from the contents cannot
    // pass unnoticed.
    EXPECT_GT(lists, 700u);
}

// The normalized value the host sends for the item of that name.
float ItemValue(const ParamDescriptor& descriptor, const std::string& name)
{
    const std::vector<std::string>& names = descriptor.mItemList->mNames;
    const auto found = std::find(names.begin(), names.end(), name);
    // A missing name is recorded as a failure without ending the test. The position is then the
    // list's size, so the returned value lies above 1.
    EXPECT_NE(found, names.end()) << descriptor.mName << " has no item " << name;
    const auto index = static_cast<float>(found - names.begin());
    // With 10 items, the one at position 8 gives 8/9. Lists with fewer than two items give 0 to
    // avoid the division by zero.
    return names.size() < 2 ? 0.0f : index / static_cast<float>(names.size() - 1);
}

TEST_F(ProductContentsTest, ChoosingAnItemDoesWhatItsNameSays)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    // The return type is written out because a plain lambda would return a copy of the descriptor
    // instead of a reference to the loaded one.
    const auto descriptor = [this](const char* name) -> const ParamDescriptor&
    { return Descriptors().GetDescriptor(*Descriptors().FindParamIndex(name)); };

    // VOICES plays the voices it names.
    auto processor = std::make_unique<Processor::MorvProcessor>();
    // The sample rate is set before the reset, and both come before the first block is rendered.
    processor->SetSampleRate(48000.0f, 48);
    processor->Reset(true);
    Processor::EventList events;
    std::vector<float> left;
    std::vector<float> right;
    for (const std::string& voices : descriptor("Polyphony").mItemList->mNames)
    {
        processor->SetParameter(Processor::MorvProcessor::kPolyphonyId,
                                ItemValue(descriptor("Polyphony"), voices));
        // A block is rendered between setting the parameter and reading the count, so a change the
        // engine applies while processing has taken effect by then.
        Processor::RenderProcessorBlock(*processor, events, left, right, 48);
        EXPECT_EQ(processor->voiceCount, std::stoi(voices)) << voices;
    }

    // Each effect slot's type names the engine's effect of that number.
    const std::pair<const char*, uint32_t> types[] = {
        {"None", Processor::FXVariant::kPassThrough},
        {"Reverb", Processor::FXVariant::kReverb},
        {"Delay", Processor::FXVariant::kDelay},
        {"Chorus", Processor::FXVariant::kChorus},
        {"Flanger", Processor::FXVariant::kFlanger},
        {"Phaser", Processor::FXVariant::kPhaser},
        {"Overdrive", Processor::FXVariant::kOverdrive},
        {"Compressor", Processor::FXVariant::kCompressor},
        {"Bit Crusher", Processor::FXVariant::kBitCrusher},
        {"Filter", Processor::FXVariant::kFilter},
    };
    for (const char* slot : {"FX1_ModuleType", "FX2_ModuleType", "FX3_ModuleType"})
    {
        // Ten types make nine steps, so multiplying by 9 turns the sent value back into the item's
        // position: position 3 is sent as 3/9 and returns as 3. That position has to equal the
        // engine's own number for the effect of this name.
        for (const auto& [name, type] : types)
            EXPECT_FLOAT_EQ(ItemValue(descriptor(slot), name) * 9.0f, static_cast<float>(type))
                << slot << " " << name;
    }

    // Tempo-synced rates name the engine's cycle lengths as note values.
    const std::vector<std::string>& functionRates = descriptor("Func1_RateSynced").mItemList->mNames;
    // Names and engine rates belong together by position, so a missing or additional name would
    // shift every later one.
    ASSERT_EQ(functionRates.size(), dsp::ModulationSyncRates.size());
    EXPECT_EQ(functionRates.front(), "4 Bars");
    EXPECT_EQ(functionRates[4], "1/2 T");
    EXPECT_EQ(functionRates.back(), "1/32");
    EXPECT_EQ(descriptor("ArpSeq_RateSynced").mItemList->mNames.back(), "1/64");
    EXPECT_EQ(descriptor("FX1_Delay_DelayTimeSynced").mItemList->mNames.front(), "1/32");
    EXPECT_EQ(descriptor("LFO_AllRateSynced").mItemList->mNames[0], "4 Bars D");

    // The filter's slope item switches the engine to the four-pole circuit.
    processor->SetParameter(Processor::MorvProcessor::kFilterModeId,
                            ItemValue(descriptor("Filter_4PoleMode"), "24 dB/oct"));
    // The item is chosen by its name, and 0.5 is the threshold from which a plain engine value
    // counts as switched on.
    EXPECT_GE(processor->GetParameter(Processor::MorvProcessor::kFilterModeId), 0.5f);
}

TEST(NoteValueNameTest, CycleLengthsReadAsNoteValues)
{
    // T takes two thirds of the note and D one and a half times it: 1/2 T is 1/2 x 2/3 = 1/3, 1/4
    // D is 0.25 x 1.5 = 0.375 and 8 Bars D is 12. TT applies the two thirds twice, 1/2 x 4/9 =
    // 2/9. A length of 0.3 fits none of these and stays a number.
    const std::pair<float, const char*> cases[] = {
        {8.0f, "8 Bars"},       {1.0f, "1 Bar"},         {0.25f, "1/4"},
        {1.0f / 3.0f, "1/2 T"}, {0.375f, "1/4 D"},       {1.0f / 64.0f, "1/64"},
        {12.0f, "8 Bars D"},    {2.0f / 9.0f, "1/2 TT"}, {0.3f, "0.3"},
    };
    for (const auto& [wholeNotes, name] : cases)
        EXPECT_EQ(NoteValueName(wholeNotes), name) << wholeNotes;
}

TEST_F(ProductContentsTest, HostValueTextsAreTheirNumbersBesideTheirUnits)
{
    ASSERT_EQ(sStatus, MultiThreadLoader::kLoaded);
    // Each host parameter below is given a pointer to this registry, so it is declared first and
    // outlives them.
    WrapperLib::ParamListenerRegistry registry;
    // One or more parameters of each mapping kind and unit, as a host shows
    // them: the plain number, and the unit in the label beside it.
    struct Case
    {
        const char* name;
        double normalized;
        const char16_t* text;
        const char16_t* units;
    };
    // Number texts have three significant digits but at most three decimals, as in 13.2, -6.00 and
    // 0.067, and larger whole numbers are written in full. The modulation amount is centred: 0.5
    // is no modulation, so 0.75 is half of the upper side and reads 50.0 %. Choice lists show the
    // item's name with no unit.
    const Case cases[] = {
        {"Env1_Attack", 0.0, u"0.002", u"s"}, // exponential, seconds
        {"Env1_Release", 1.0, u"13.2", u"s"},
        {"Master_Volume", 0.9, u"-6.00", u"dB"}, // linear, decibels
        {"Synth_Master_Volume", 1.0, u"0.000", u"dB"},
        {"Osc_Freq1", 0.75, u"12.0", u"st"}, // the engine's plain pitch, in semitones
        {"Osc_Detune2", 1.0, u"100", u"ct"},
        {"Osc_PW", 0.0, u"50.0", u"%"}, // a fraction, shown as its percent
        {"Osc_Level1", 0.25, u"25.0", u"%"},
        {"Modulations_Dst9_Src5_Amount", 0.75, u"50.0", u"%"},
        {"LFO_RateUnSynced", 0.0, u"0.067", u"Hz"},
        {"Func1_RateUnSynced", 1.0, u"0.050", u"Hz"}, // inverse
        {"Func1_PhaseInit", 0.25, u"90.0", u"\u00b0"},
        {"FX1_Delay_DelayTimeMs", 1.0, u"2000", u"ms"},
        {"FX1_Delay_LPFreq", 1.0, u"20000", u"Hz"},
        {"FX1_Compressor_Ratio", 0.0, u"1.00", u":1"},
        {"FX1_BitCrusher_Bitdepth", 0.0, u"16.0", u"bits"}, // reversed
        {"Polyphony", 1.0, u"16", u""},
        {"LFO_Waveform", 0.5, u"Ramp Up", u""},
    };
    for (const Case& c : cases)
    {
        const uint32_t index = *Descriptors().FindParamIndex(c.name);
        const WrapperLib::VstParam param(Descriptors().GetDescriptor(index), index, &registry);
        // The unit is read from the parameter's info and not from the text, so it must not appear
        // in both.
        EXPECT_EQ(std::u16string(param.getInfo().units), std::u16string(c.units)) << c.name;
        Steinberg::Vst::String128 text{};
        param.toString(c.normalized, text);
        EXPECT_EQ(std::u16string(text), std::u16string(c.text)) << c.name;
        // What a host's text entry gets back from that text.
        double back = -1.0;
        ASSERT_TRUE(param.fromString(text, back)) << c.name;
        Steinberg::Vst::String128 again{};
        param.toString(back, again);
        // The texts are compared and not the normalized values, because the text is rounded: what
        // is parsed from "13.2" may differ slightly from the original position but has to display
        // as "13.2" again.
        EXPECT_EQ(std::u16string(again), std::u16string(text)) << c.name;
    }

    // The cutoff reads as the engine's own text of it (the two-pole circuit).
    auto processor = std::make_unique<Processor::MorvProcessor>();
    const uint32_t cutoff = *Descriptors().FindParamIndex("Filter_Freq");
    const WrapperLib::VstParam cutoffParam(Descriptors().GetDescriptor(cutoff), cutoff, &registry);
    for (const float x : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        // The engine and the host parameter receive the same normalized value, because the
        // cutoff's mapping serves its display alone.
        processor->SetParameter(Processor::MorvProcessor::kFilterCutoffId, x);
        char engineText[64] = {};
        processor->ParameterText(Processor::MorvProcessor::kFilterCutoffId, engineText, sizeof(engineText));
        Steinberg::Vst::String128 text{};
        cutoffParam.toString(x, text);
        // The shown text may be in Hz or kHz, so it is parsed with the mapping's own unit rule
        // before the numbers are compared.
        const std::optional<float> shown = MappingTools::ParseValueText("Hz-kHz", ToUtf8(text));
        ASSERT_TRUE(shown) << x;
        // The tolerance is relative, 0.5 % of the engine's value, because rounding to three digits
        // can alone move a number by nearly that much: 1.004 becomes 1.00.
        EXPECT_NEAR(*shown, std::stof(engineText), std::stof(engineText) * 0.005f) << x << " " << engineText;
    }
}

// The editor names the matrix's sources and destinations as the host does.
TEST(ProductViewNamesTest, ModulationEditorsNameEverySourceAndDestination)
{
    const std::string view = ReadWhole(kResources + "/Morv V_gui.xml");
    // Takes the first occurrence of the attribute in the raw file text and splits its value at the
    // commas, so a name cannot contain a comma itself. A missing attribute is recorded as a
    // failure and gives an empty list.
    const auto listOf = [&view](const std::string& attribute)
    {
        const size_t start = view.find(attribute + "=\"");
        EXPECT_NE(start, std::string::npos) << attribute;
        std::vector<std::string> names;
        if (start == std::string::npos)
            return names;
        // Skips the attribute's name and the two characters of the equals sign and opening quote:
        // for src-tooltips that is 12 + 2 characters. The value then runs up to the next quote.
        const size_t from = start + attribute.size() + 2;
        std::stringstream list(view.substr(from, view.find('"', from) - from));
        for (std::string name; std::getline(list, name, ',');)
            names.push_back(name);
        return names;
    };
    // The order is compared along with the names, since the editor and the matrix match them by
    // position.
    EXPECT_EQ(listOf("dest-names"), ModulationDestinationNames());
    EXPECT_EQ(listOf("src-tooltips"), ModulationSourceNames());
    // Searching backwards from position 0 can match at the very beginning alone, so this rejects a
    // leading "Mod " and allows the word further inside a name.
    for (const std::string& name : ModulationDestinationNames())
        EXPECT_EQ(name.rfind("Mod ", 0), std::string::npos) << name;
}

TEST_F(ProductContentsTest, GeneratedFilesMatchTheEngine)
{
    // The files are generated again in memory and compared as whole texts with those in the
    // resources folder, so a difference in order or white space fails as well. Nothing is written
    // to disk here.
    const ParameterFiles files = WriteParameterFiles(ReadProductParameters(kResources + "/factory"));
    EXPECT_EQ(ReadWhole(kResources + "/" + std::string(kVstParamsFile)), files.vst)
        << "run the morv_generate_contents target after an engine change";
    EXPECT_EQ(ReadWhole(kResources + "/" + std::string(kInternalParamsFile)), files.internal);
}

TEST(ContentsWriterTest, NumbersReadBackExactlyWithoutExponent)
{
    // The values cover zero, a negative number, one small enough that default formatting would use
    // an exponent (1e-5), and fractions with no exact binary form. One third needs up to nine
    // significant digits to read back as the same float.
    for (const float value : {0.0f, -60.0f, 0.05f, 1e-5f, 3.8f, 20000.0f, 0.1f, 1.0f / 3.0f})
    {
        const std::string text = FormatNumber(value);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        EXPECT_EQ(std::stof(text), value) << text;
    }
}

} // namespace
} // namespace Brenvik::ContentsGen
