/*
 * Runs ContentLoader::Load on small contents files written to a temporary folder, then checks the
 * returned status, the descriptor tables and the log text. The processor and parameter tables are
 * shared by the whole process, so the fixture resets them around each test, and loads within one
 * test build on what earlier ones left there unless the test resets them itself. Main instances
 * register the processors of their file, while secondary ones need a processor that is already
 * registered. Two tests load from several threads at once to check the sharing and the locking of
 * those tables.
 */
#include "wrapperlib/src/model/Params/ContentLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using testing::ProcessWideTables;

// A processor contents file using every element this loader reads itself.
const char* const kFixture = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.2.3" instrument_version_generated="5.0.1" halvec_params="false"
          allow-assignable-internal-param="1" midi-assignable-by-default="false">
    <processor instance="Synth" libname="x" libpath="a/b"/>
    <constants>
        <double name="VOICES" value="3"/>
        <string name="PREFIX" value="Osc"/>
        <xmlfile filename="shared/extra.xml"/>
    </constants>
    <item_list name="Waves"><item text="Sine"/><item text="Saw"/></item_list>
    <mapping-table name="Curve" values="0, 10, 100"/>
    <vst>
        <block name="Voice" nbblock="VOICES"><param name="Level"/><param name="Pan"/></block>
        <if constant="EXTRA"><param name="Drive"/></if>
    </vst>
    <internal><param name="Hidden"/></internal>
    <ignored/>
</rootnode>
)";

// Included by kFixture as "shared/extra.xml". It sets EXTRA to 1, which the fixture's <if> needs
// in order to keep the "Drive" parameter.
const char* const kExtra = R"(<rootnode><constants><double name="EXTRA" value="1"/></constants></rootnode>)";

// The contents file with its root attributes and children replaced.
std::string Contents(const std::string& rootAttributes, const std::string& children)
{
    // Both strings are pasted in unescaped, so a test can leave out, repeat or break any attribute
    // or node.
    return "<rootnode " + rootAttributes + ">" + children + "</rootnode>";
}

// The two nodes a contents file must have. Empty ones are enough, so tests about other elements
// append this.
const std::string kTrees = "<vst/><internal/>";

// Passing 0 for the flags gives a parameter that hosts cannot automate, which is what ends the
// parameter dump in the log.
ParamDescriptor LoaderDescriptor(const std::string& name, int32_t vstFlags = kVstCanAutomate)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mDisplayName = name;
    descriptor.mVstFlags = vstFlags;
    return descriptor;
}

// What a main instance must hold after its read; they come from the file
// once the parameter trees are read, here they are added beforehand.
void AddMandatoryParameters(uint32_t instrument)
{
    // Creates the tables if need be, because this runs before any loader has touched the
    // instrument.
    ParameterDescriptors& descriptors = ParameterDescriptors::GetOrCreateDescriptors(instrument);
    // Starting at the current size lets the two parameters follow whatever is already in the
    // table; on a new instrument they get the indices 0 and 1.
    const auto next = static_cast<uint32_t>(descriptors.GetVstParamDescriptors().size());
    descriptors.AddParamDescriptor(ParameterDescriptors::Table::kVst,
                                   LoaderDescriptor("VST3_CtrlAllSoundsOff"), next);
    descriptors.AddParamDescriptor(ParameterDescriptors::Table::kVst,
                                   LoaderDescriptor("VST3_CtrlAllNotesOff", 0), next + 1);
}

// Owns the temporary folder and the clean state of the process-wide tables for each test.
class ContentLoaderTest : public ::testing::Test
{
protected:
    // Resetting before the test as well as after it keeps out entries left by code that ran
    // earlier in the same process without this fixture.
    void SetUp() override { ProcessWideTables::Reset(); }
    void TearDown() override { ProcessWideTables::Reset(); }

    // Writes the file first and loads it by its full path. Tests that need the same path twice, or
    // an empty one, call Load on the loader directly.
    int32_t Load(ContentLoader& loader, const std::string& relative, const std::string& content)
    {
        return loader.Load(mFolder.Write(relative, content), "Test Host");
    }

    TempFolder mFolder;
};

TEST_F(ContentLoaderTest, ReadsTheContentsFileOfTheMainInstance)
{
    // The include has to exist before the load. It lies in the same temporary folder as the
    // contents file, whose include path is relative.
    mFolder.Write("shared/extra.xml", kExtra);
    AddMandatoryParameters(7);
    // This reference is used again after the load, so the loader has to fill these same tables and
    // not replace them; the check on info.mDescriptors confirms it.
    ParameterDescriptors& descriptors = ParameterDescriptors::GetDescriptors(7);
    // The index of an internal parameter is its position combined with kInternalParamFlag, here
    // position 0.
    descriptors.AddParamDescriptor(ParameterDescriptors::Table::kInternal, LoaderDescriptor("PresetLoading"),
                                   kInternalParamFlag | 0);

    // Must exist before the load, since it collects what is logged from here on.
    LogCapture capture({"description", "timing", "parameters"});
    ContentLoader loader(7, true, {"Keys"});
    ASSERT_EQ(Load(loader, "Morv V.xml", kFixture), MultiThreadLoader::kLoaded);

    const std::vector<ProcessorDescriptor>& processors =
        ProcessorDescriptors::GetInstance()->GetDescriptors();
    ASSERT_EQ(processors.size(), 1u);
    // Put together from libpath "a/b", the prefix "lib", libname "x" and the suffix ".so".
    EXPECT_EQ(processors[0].libraryPath, "a/b/libx.so");
    EXPECT_EQ(processors[0].instanceName, "Synth");
    EXPECT_TRUE(processors[0].isMain); // the only processor
    EXPECT_EQ(loader.GetMainProcessorName(), "Synth");
    EXPECT_EQ(capture.Matching("Processor : id=Synth, name=a/b/libx.so").size(), 1u);

    const ParameterDescriptors::ContentVersion version = descriptors.GetContentVersion();
    EXPECT_EQ(version.mMajor, 1);
    EXPECT_EQ(version.mMinor, 2);
    EXPECT_EQ(version.mBugfix, 3);
    EXPECT_EQ(descriptors.GetInstrumentVersionGenerated(), "5.0.1");
    // The fixture writes these attributes both as words and as digits: "false" here and "1" for
    // the next one.
    EXPECT_FALSE(loader.GetHalvecParams());
    EXPECT_TRUE(loader.GetAllowAssignableInternalParam());
    EXPECT_FALSE(loader.GetMidiAssignableByDefault());

    // Constants, lists and tables stay with the loader and the descriptors.
    const ContentLoader::SPredefinedInfo& info = loader.GetPredefinedInfo();
    EXPECT_EQ(info.mArithmeticConstants.at("VOICES"), 3.0);
    EXPECT_EQ(info.mArithmeticConstants.at("EXTRA"), 1.0);
    EXPECT_EQ(info.mStringConstants.at("PREFIX"), "Osc");
    EXPECT_EQ(info.mItemLists.at("Waves")->mNames, (std::vector<std::string>{"Sine", "Saw"}));
    EXPECT_EQ(info.mDescriptors, &descriptors);
    EXPECT_NE(descriptors.FindCustomMapping("Curve"), nullptr);
    // The documents of included files are needed during the read and must be gone after it.
    // FailuresEndTheReadWithTheirText checks the same for failed reads.
    EXPECT_TRUE(info.mIncludedDocuments.empty());

    // The tables were sized from the counting pass: 3 blocks of 2 and the
    // conditional param, plus the loader's own parameters.
    EXPECT_GE(descriptors.GetVstParamDescriptors().capacity(), 7u + 2174u);
    // "Hidden" is the one internal parameter of the file. The comparison allows more because a
    // vector may reserve more than it was asked for.
    EXPECT_GE(descriptors.GetInternalParamDescriptors().capacity(), 1u + 63u);

    // Commands, never settings to restore; the host's controllers drive the
    // two controller parameters, so MIDI learn does not.
    const ParamDescriptor& presetLoading =
        descriptors.GetDescriptor(*descriptors.FindParamIndex("PresetLoading"));
    // Compares the complete set of flags, so a leftover saving flag would fail the test as much as
    // a lost one.
    EXPECT_EQ(presetLoading.mStorageFlags.to_ullong(), uint64_t{kIgnoredOnLoad | kMidiAssignable});
    for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
    {
        const ParamDescriptor& descriptor = descriptors.GetDescriptor(*descriptors.FindParamIndex(name));
        EXPECT_EQ(descriptor.mStorageFlags.to_ullong(), uint64_t{kIgnoredOnLoad}) << name;
    }

    // The slash binds tighter than the plus, so the full path is built first and then appended to
    // the text.
    EXPECT_EQ(capture.Matching("Parsing processor contents file " + mFolder / "Morv V.xml").size(), 1u);
    EXPECT_EQ(capture.Matching("[XML] Check Internal Params Mandatory.").size(), 1u);
    EXPECT_EQ(capture.Matching("Read Parameter XML Morv V.xml : ").size(), 1u);
    // The dump stops at the first parameter hosts cannot automate.
    const std::vector<std::string> dump = capture.Matching("VST Parameters:");
    ASSERT_EQ(dump.size(), 1u);
    // The sound-off parameter has index 0 because it was added before the load. The notes-off
    // parameter at index 1 has no automation flag, so the dump ends before it.
    EXPECT_NE(dump[0].find("VST Parameters:\n0: VST3_CtrlAllSoundsOff\n"), std::string::npos);
    EXPECT_EQ(dump[0].find("VST3_CtrlAllNotesOff"), std::string::npos);
}

// A second loader gets the result of the first read even though it stands for another instrument,
// because the path is the same.
TEST_F(ContentLoaderTest, AFileIsReadOncePerProcess)
{
    const std::string path = mFolder.Write(
        "Once.xml",
        Contents(R"(version="1.0.0")", R"(<processor instance="Synth" libname="x" libpath="a"/>)" + kTrees));
    AddMandatoryParameters(3);
    ContentLoader first(3, true, {});
    EXPECT_EQ(first.Load(path, ""), MultiThreadLoader::kLoaded);
    ContentLoader second(4, true, {});
    EXPECT_EQ(second.Load(path, ""), MultiThreadLoader::kLoaded);
    // A second read would have met "Synth" again, which counts as a duplicate processor.
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->GetDescriptors().size(), 1u);
    // FindDescriptors returns null instead of creating tables, so this shows that the second load
    // did not create any for instrument 4.
    EXPECT_EQ(ParameterDescriptors::FindDescriptors(4), nullptr);
}

TEST_F(ContentLoaderTest, InstancesStartingTogetherShareOneReadOfTheirFile)
{
    // Instances of one instrument, each initialising on a thread of its
    // own: one reads the file, the others wait for it and then see the same
    // complete tables as a read on its own gives, never a half-read or a
    // doubled one.
    constexpr uint32_t kInstances = 6;
    mFolder.Write("shared/extra.xml", kExtra);
    // Copies the names, so a result stays as it was when taken even if the table changes later.
    const auto vstNames = [](uint32_t instrument)
    {
        std::vector<std::string> names;
        for (const ParamDescriptor& descriptor :
             ParameterDescriptors::GetDescriptors(instrument).GetVstParamDescriptors())
            names.push_back(descriptor.mName);
        return names;
    };
    // The same contents with an engine of its own, read by one instance.
    std::string aloneContents = kFixture;
    // 16 is the length of the text being replaced, instance="Synth" with its quotes. The reference
    // file needs its own processor name because the table refuses a second "Synth".
    aloneContents.replace(aloneContents.find("instance=\"Synth\""), 16, "instance=\"Alone\"");
    AddMandatoryParameters(10);
    ContentLoader alone(10, true, {});
    ASSERT_EQ(alone.Load(mFolder.Write("Alone.xml", aloneContents), "Test Host"), MultiThreadLoader::kLoaded);
    const std::vector<std::string> expected = vstNames(10);
    // The file's tree alone gives 3 × 2 + 1 = 7 parameters, so this rules out a later match
    // between two lists that are nearly empty.
    ASSERT_GT(expected.size(), 7u);

    const std::string path = mFolder.Write("Shared.xml", kFixture);
    // Added once before the threads start, since all six loaders share the tables of instrument 9.
    AddMandatoryParameters(9);
    // Both vectors have their full size before any thread runs. Each thread writes to its own
    // element, so no lock is needed and nothing is moved. A thread that stored no status would
    // show as kNotLoaded.
    std::vector<int32_t> statuses(kInstances, MultiThreadLoader::kNotLoaded);
    std::vector<std::vector<std::string>> seen(kInstances);
    std::vector<std::thread> threads;
    for (uint32_t instance = 0; instance < kInstances; ++instance)
    {
        // The instance number is captured by value because the loop changes it while threads run.
        // The rest is captured by reference and stays alive until the joins.
        threads.emplace_back(
            [&, instance]
            {
                ContentLoader loader(9, true, {});
                statuses[instance] = loader.Load(path, "Test Host");
                // Read on the same thread right after Load returns, so a loader that was let go
                // before the tables were complete would be caught here.
                seen[instance] = vstNames(9);
            });
    }
    // The results may be compared once the threads have ended, not earlier.
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t instance = 0; instance < kInstances; ++instance)
    {
        EXPECT_EQ(statuses[instance], MultiThreadLoader::kLoaded) << instance;
        EXPECT_EQ(seen[instance], expected) << instance;
    }
    // One "Drive" means the included constant was seen and the conditional block was read a single
    // time.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "Drive"), 1);
}

// Each case breaks one rule in an otherwise small file and names the message it must cause.
TEST_F(ContentLoaderTest, FailuresEndTheReadWithTheirText)
{
    const std::string processor = R"(<processor instance="Synth" libname="x" libpath="a"/>)";
    struct Case
    {
        std::string content;
        // The start of the expected message. Many end at the opening bracket because what follows
        // it is not compared.
        std::string error;
    };
    // The version limits are tested from just above: 128 is refused in each part, while
    // VersionPartsAreStoredAsBytes loads 127.
    const Case cases[] = {
        {Contents(R"(version="1.0.0")", processor + "<vst/><vst/><internal/>"),
         "Only one vst node is allowed("},
        {Contents(R"(version="1.0.0")", processor + "<vst/><internal/><internal/>"),
         "Only one internal node is allowed("},
        {Contents(R"(version="1.0.0")", processor + "<internal/>"), "Node (vst) required not defined ("},
        {Contents(R"(version="1.0.0")", processor + "<vst/>"), "Node (internal) required not defined ("},
        {"<other version=\"1.0.0\"/>", "Node (rootnode) required not defined ("},
        {"", "Node (rootnode) required not defined ("},
        {Contents("", kTrees), "Attribute (version) required not defined("},
        {Contents(R"(version="128.0.0")", kTrees), "Version major should be inferior to 127(ReadContent:"},
        {Contents(R"(version="1.128.0")", kTrees), "Version minor should be inferior to 127(ReadContent:"},
        {Contents(R"(version="1.0.128")", kTrees), "Version bugfix should be inferior to 127(ReadContent:"},
        {Contents(R"(version="1.0.0" midi-assignable-by-default="yes")", kTrees),
         "Invalid argument for attribute midi-assignable-by-default in node midi-assignable-by-default"},
        {Contents(R"(version="1.0.0")", R"(<processor instance="Synth" libpath="a"/>)" + kTrees),
         "Attribute (libname) required not defined("},
        {Contents(R"(version="1.0.0")",
                  R"(<processor instance="Synth" libname="x" libpath="a" is_main="2"/>)" + kTrees),
         "Invalid argument for attribute is_main in node Synth"},
        {Contents(R"(version="1.0.0")", processor + processor + kTrees), "Duplicate processor name Synth("},
        {Contents(R"(version="1.0.0")", processor + R"(<constants><int name="N"/></constants>)" + kTrees),
         "[Param XML] Couldn't parse constants node.("},
        {Contents(R"(version="1.0.0")",
                  processor + "<item_list name=\"L\"/><item_list name=\"L\"/>" + kTrees),
         "Duplicated Item List name L("},
        {Contents(R"(version="1.0.0")", processor + "<vst><if constant=\"3\"/></vst><internal/>"),
         "<if>: constant must evaluate to 0 or 1.("},
        {"<rootnode version=\"1.0.0\"><vst></rootnode>", "Failed to parse file: "},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        // The cases reuse instrument 9 and the processor "Synth", so entries of the case before
        // would cause duplicates.
        ProcessWideTables::Reset();
        // A new capture for each case keeps the expected count at one message.
        LogCapture capture({"description"});
        ContentLoader loader(9, true, {});
        // A name of its own per case ties the logged path to that case.
        const std::string name = "Case" + std::to_string(number++) + ".xml";
        EXPECT_EQ(Load(loader, name, c.content), MultiThreadLoader::kFailed) << c.content;
        // The status alone would prove little: these main instances lack the mandatory parameters
        // and could fail for that reason too. The text shows that the intended rule ended the
        // read.
        const std::string prefix = "[XML] Error on parse file " + mFolder / name + " : " + c.error;
        EXPECT_EQ(capture.Matching(prefix).size(), 1u) << c.content;
        EXPECT_TRUE(loader.GetPredefinedInfo().mIncludedDocuments.empty());
    }

    ProcessWideTables::Reset();
    // The path is built but nothing is written there, so the read fails on a file that does not
    // exist.
    ContentLoader missing(9, false, {});
    EXPECT_EQ(missing.Load(mFolder / "missing.xml", ""), MultiThreadLoader::kFailed);
}

// Calls the loader directly because the fixture's helper would write a file first.
TEST_F(ContentLoaderTest, EmptyPathIsNotRead)
{
    LogCapture capture({"description"});
    ContentLoader loader(5, true, {});
    EXPECT_EQ(loader.Load("", ""), MultiThreadLoader::kFailed);
    EXPECT_EQ(capture.Matching("[XML] File not initialized, unlock and exit.").size(), 1u);
    // The instrument gets its (empty) tables all the same.
    EXPECT_NE(ParameterDescriptors::FindDescriptors(5), nullptr);
}

TEST_F(ContentLoaderTest, VersionPartsAreStoredAsBytes)
{
    // The main instance registered the engine these secondary files use.
    ProcessorDescriptors::GetInstance()->AddDescriptor("p/libs.so", "Synth", true);
    ContentLoader highest(11, false, {});
    EXPECT_EQ(Load(highest, "High.xml", Contents(R"(version="127.127.127")", kTrees)),
              MultiThreadLoader::kLoaded);
    // 127 is the highest value a version part may have.
    EXPECT_EQ(ParameterDescriptors::GetDescriptors(11).GetContentVersion().mMinor, 127);

    ContentLoader negative(12, false, {});
    EXPECT_EQ(Load(negative, "Negative.xml", Contents(R"(version="-1.0.0")", kTrees)),
              MultiThreadLoader::kLoaded);
    // The check is on the upper limit, so -1 passes it and becomes 256 - 1 = 255 in an unsigned
    // byte.
    EXPECT_EQ(ParameterDescriptors::GetDescriptors(12).GetContentVersion().mMajor, 255);
    // The attribute is absent from this file, which gives an empty string and not an error.
    EXPECT_EQ(ParameterDescriptors::GetDescriptors(12).GetInstrumentVersionGenerated(), "");
}

// Goes through the ways a main processor is chosen: by mark, by being the single one, or from
// those already registered. Later steps use the tables left by earlier ones.
TEST_F(ContentLoaderTest, MainProcessorName)
{
    LogCapture capture({"description"});
    const std::string two = R"(<processor instance="A" libname="a" libpath="p"/>
                               <processor instance="B" libname="b" libpath="p"/>)";
    // Neither of two is main unless it says so.
    ContentLoader unmarked(20, true, {});
    // The status is not checked; what counts is that both processors are in the table afterwards
    // and neither is marked.
    Load(unmarked, "Two.xml", Contents(R"(version="1.0.0")", two + kTrees));
    ASSERT_EQ(ProcessorDescriptors::GetInstance()->GetDescriptors().size(), 2u);
    EXPECT_FALSE(ProcessorDescriptors::GetInstance()->GetDescriptors()[0].isMain);
    EXPECT_FALSE(ProcessorDescriptors::GetInstance()->GetDescriptors()[1].isMain);
    EXPECT_EQ(unmarked.GetMainProcessorName(), "");
    EXPECT_EQ(capture.Matching("ProcessorDescriptors: main processor not found.").size(), 1u);

    ProcessWideTables::Reset();
    // "A" and "B" stay registered from here to the end of the test, and the secondary loaders
    // below depend on them.
    ContentLoader marked(21, true, {});
    Load(marked, "Marked.xml",
         Contents(R"(version="1.0.0")", R"(<processor instance="A" libname="a" libpath="p"/>
                  <processor instance="B" libname="b" libpath="p" is_main="true"/>)" +
                                            kTrees));
    EXPECT_EQ(marked.GetMainProcessorName(), "B");

    // A secondary instrument adds no processor and names the main one it
    // finds, or its single processor.
    ContentLoader secondary(22, false, {});
    EXPECT_EQ(Load(secondary, "Secondary.xml", Contents(R"(version="1.0.0")", kTrees)),
              MultiThreadLoader::kLoaded);
    // The file names no processor, so the name comes from the registered one marked as main.
    EXPECT_EQ(secondary.GetMainProcessorName(), "B");
    // A processor the main instance did not register is no engine to use.
    ContentLoader single(23, false, {});
    // Clearing leaves just the messages of the next load to count, as earlier loads may have
    // logged the same text.
    capture.Clear();
    EXPECT_EQ(Load(single, "Single.xml",
                   Contents(R"(version="1.0.0")",
                            R"(<processor instance="Other" libname="o" libpath="p"/>)" + kTrees)),
              MultiThreadLoader::kFailed);
    // The name is taken from the file before the lookup fails, so it is set although the load did
    // not succeed.
    EXPECT_EQ(single.GetMainProcessorName(), "Other");
    // Still just "A" and "B": a secondary loader does not register the processor its file names.
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->GetDescriptors().size(), 2u);
    EXPECT_EQ(capture.Matching("ProcessorDescriptors: processor not found: Other").size(), 1u);
    EXPECT_EQ(capture.Matching("No main processor !").size(), 1u);
    ContentLoader unnamed(24, false, {});
    capture.Clear();
    EXPECT_EQ(Load(unnamed, "Unnamed.xml",
                   Contents(R"(version="1.0.0")", R"(<processor libname="o" libpath="p"/>)" + kTrees)),
              MultiThreadLoader::kFailed);
    // A missing instance attribute ends the read at once, whereas the empty one tested below is
    // refused by the list and logged.
    EXPECT_EQ(capture.Matching("Attribute (instance) required not defined").size(), 1u);

    // An entry the list refuses is logged and the read goes on.
    capture.Clear();
    ContentLoader refused(25, true, {});
    Load(refused, "Refused.xml",
         Contents(R"(version="1.0.0")", R"(<processor instance="" libname="o" libpath="p"/>)" + kTrees));
    EXPECT_EQ(capture.Matching("processor descriptor could not be added\n[LOG] ## instance_name = ").size(),
              1u);
    // Without it the file has no main processor for its parameters.
    EXPECT_EQ(capture.Matching("No main processor !").size(), 1u);
}

// Covers the numbered keyboard series, which may be absent or must have 128 entries, and the two
// controller parameters that a main instance needs.
TEST_F(ContentLoaderTest, MandatoryParameterChecks)
{
    const std::string content = Contents(R"(version="1.0.0")", kTrees);
    // Adds parameters numbered from 1, such as "KeyboardNote1" to "KeyboardNote128", to the
    // internal table of an instrument.
    const auto addSeries = [](uint32_t instrument, const std::string& base, int last)
    {
        ParameterDescriptors& descriptors = ParameterDescriptors::GetOrCreateDescriptors(instrument);
        for (int number = 1; number <= last; ++number)
        {
            // The size is read anew for each parameter, so a second series continues after the
            // first: with 128 notes present, "NoteColor1" gets position 128.
            const auto index =
                kInternalParamFlag | static_cast<uint32_t>(descriptors.GetInternalParamDescriptors().size());
            descriptors.AddParamDescriptor(ParameterDescriptors::Table::kInternal,
                                           LoaderDescriptor(base + std::to_string(number)), index);
        }
    };

    // Gives the loads below a main processor, so that they get as far as the mandatory parameter
    // checks.
    ProcessorDescriptors::GetInstance()->AddDescriptor("p/libs.so", "Synth", true);
    LogCapture capture({"description"});
    // One short of the 128 that are needed.
    addSeries(30, "KeyboardNote", 127);
    ContentLoader shortKeyboard(30, false, {});
    EXPECT_EQ(Load(shortKeyboard, "Keyboard127.xml", content), MultiThreadLoader::kFailed);
    EXPECT_EQ(
        capture
            .Matching("[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the "
                      "keyboard gui automatically")
            .size(),
        1u);
    EXPECT_EQ(capture
                  .Matching("[XML] CheckBrenvikMandatoryParameterDescriptors failed, exit." +
                            mFolder / "Keyboard127.xml")
                  .size(),
              1u);

    // Both series are complete here, which shows that the failure before came from the count and
    // not from the names.
    addSeries(31, "KeyboardNote", 128);
    addSeries(31, "NoteColor", 128);
    ContentLoader fullKeyboard(31, false, {});
    EXPECT_EQ(Load(fullKeyboard, "Keyboard128.xml", content), MultiThreadLoader::kLoaded);

    // The same count applies to the colours, even when the instrument has no keyboard notes.
    addSeries(32, "NoteColor", 2);
    ContentLoader shortColors(32, false, {});
    EXPECT_EQ(Load(shortColors, "Colors.xml", content), MultiThreadLoader::kFailed);

    // The main instance needs both controller parameters.
    capture.Clear();
    // Just one of the two controller parameters is added, so the check has to name the other.
    ParameterDescriptors::GetOrCreateDescriptors(33).AddParamDescriptor(
        ParameterDescriptors::Table::kVst, LoaderDescriptor("VST3_CtrlAllSoundsOff"), 0);
    ContentLoader main(33, true, {});
    EXPECT_EQ(Load(main, "Main.xml", content), MultiThreadLoader::kFailed);
    EXPECT_EQ(capture.Matching("[XML] Cannot find mandatory parameter VST3_CtrlAllNotesOff").size(), 1u);
}

// Differs from the shared read above in that no two threads load the same path, so they really
// work at the same time on the common tables.
TEST_F(ContentLoaderTest, ReadsOfDifferentFilesDoNotRaceOnSharedTables)
{
    // Each instance reads its own file on its own thread; the process-wide
    // tables take entries from all of them.
    constexpr uint32_t kReaders = 8;
    std::vector<std::string> paths;
    for (uint32_t reader = 0; reader < kReaders; ++reader)
    {
        // Each file needs its own processor name, because the table refuses duplicates across
        // instruments.
        const std::string instance = "Engine" + std::to_string(reader);
        // The reader's number becomes the minor version, so reader 3 writes "1.3.0" and its result
        // can be recognised afterwards. The item list ends at the constant N, so constants have to
        // be kept apart between loads too.
        paths.push_back(mFolder.Write(
            instance + ".xml", Contents(R"(version="1.)" + std::to_string(reader) + R"(.0")",
                                        "<processor instance=\"" + instance +
                                            "\" libname=\"e\" libpath=\"p\"/>"
                                            "<constants><double name=\"N\" value=\"4\"/></constants>"
                                            "<item_list name=\"L\"><item from=\"1\" to=\"N\"/></item_list>"
                                            "<mapping-table name=\"T\" values=\"0 1 2\"/>" +
                                            kTrees)));
        // Creates the tables for 100 and up before the threads start. Odd readers load instruments
        // from 200 up instead, whose tables do not exist yet.
        AddMandatoryParameters(100 + reader);
        // Secondary instruments use engines the main instance registered.
        if (reader % 2 == 1)
            ProcessorDescriptors::GetInstance()->AddDescriptor("p/libe.so", instance, false);
    }
    std::vector<int32_t> statuses(kReaders, MultiThreadLoader::kNotLoaded);
    std::vector<std::thread> threads;
    for (uint32_t reader = 0; reader < kReaders; ++reader)
    {
        // The reader's number is captured by value, as the loop goes on while the thread runs.
        threads.emplace_back(
            [&, reader]
            {
                // Half of them are new instruments, created while others read.
                const uint32_t instrument = reader % 2 == 0 ? 100 + reader : 200 + reader;
                // Even readers are main instances and register their own processor during the
                // read; odd ones look theirs up at the same time.
                ContentLoader loader(instrument, reader % 2 == 0, {});
                statuses[reader] = loader.Load(paths[reader], "");
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t reader = 0; reader < kReaders; ++reader)
    {
        EXPECT_EQ(statuses[reader], MultiThreadLoader::kLoaded) << reader;
        const uint32_t instrument = reader % 2 == 0 ? 100 + reader : 200 + reader;
        // A wrong number here would mean that one reader's version ended up in another's tables.
        EXPECT_EQ(ParameterDescriptors::GetDescriptors(instrument).GetContentVersion().mMinor, reader);
    }
    // Four processors were registered before the threads started and four by the even readers,
    // eight in all, with none lost or doubled.
    EXPECT_EQ(ProcessorDescriptors::GetInstance()->GetDescriptors().size(), kReaders);
}

} // namespace
} // namespace Brenvik::WrapperLib
