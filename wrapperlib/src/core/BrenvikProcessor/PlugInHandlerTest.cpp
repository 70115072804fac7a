/*
 * Drives plug-in loading and the handler life cycle against a configurable fake engine library,
 * with no real engine needed. A test sets up the fake through a config and SetParameter, then
 * builds a LoadedEngine from its path, then calls Initialize, so the setup has to come before the
 * step that reads it. Results are checked from three sides: the handler's own getters, the log
 * lines caught by a LogCapture, and the fake's CallLog and LiveObjects. Expected log texts contain
 * literal numbers such as PlugInHandler:270, which are part of the matched string. ClearLog and
 * Clear are called just before a step so that the checks see that step alone.
 */
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/LoadedEngine.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::FakeEngineLibrary;
using testing::LoadedEngine;

TEST(PlugInHandlerTest, LoadsALibraryWithOnlyAProcessorFactory)
{
    FakeEngineLibrary fake;
    ::Brenvik::testing::LogCapture capture({"process"});
    DynamicLibrary library;
    // LoadPlugIn hands back raw pointers that the caller has to delete. The DynamicLibrary is
    // passed in separately because it must stay loaded for as long as the factories live.
    const PlugInHandler::FactoryPair factories = PlugInHandler::LoadPlugIn(library, fake.Path());
    ASSERT_NE(factories.processorFactory, nullptr);
    EXPECT_EQ(factories.preProcessorFactory, nullptr);
    EXPECT_TRUE(library.IsLoaded());
    // Requiring exactly one match fails on a line that is missing as well as on one that is logged
    // twice.
    for (const char* line : {"Loading PlugIn ", "Loaded.", "Factory Create Ptr found.", "Factory loaded",
                             " -- Version : 1.2.3", " -- Vendor  : Fake Vendor", " -- Name    : Fake Engine"})
        EXPECT_EQ(capture.Matching(line).size(), 1u) << line;
    EXPECT_NE(capture.Matching(" -- Name    : Fake Engine")[0].find("| info "), std::string::npos);
    delete factories.processorFactory;
    // With the factory deleted the fake counts no object, so loading created nothing beyond what
    // it returned.
    EXPECT_EQ(fake.LiveObjects(), 0);
}

TEST(PlugInHandlerTest, LoadsBothFactoriesWhenTheLibraryOffersAPreProcessor)
{
    FakeEngineLibrary fake(MORV_FAKE_ENGINE_PRE_PATH);
    DynamicLibrary library;
    const PlugInHandler::FactoryPair factories = PlugInHandler::LoadPlugIn(library, fake.Path());
    ASSERT_NE(factories.processorFactory, nullptr);
    ASSERT_NE(factories.preProcessorFactory, nullptr);
    EXPECT_STREQ(factories.preProcessorFactory->name, "Fake Pre");
    // Both factories go before the same library object is used for another load, which releases
    // the library holding their code.
    delete factories.processorFactory;
    delete factories.preProcessorFactory;

    // A null processor factory takes the pre-processor factory with it.
    FakeEngineConfig config = fake.DefaultConfig();
    // Only the main factory is made null; the library still offers its pre-processor entry, so
    // this reaches the path where one factory exists without the other.
    config.factoryIsNull = 1;
    fake.Configure(config);
    ::Brenvik::testing::LogCapture capture({"process"});
    const PlugInHandler::FactoryPair none = PlugInHandler::LoadPlugIn(library, fake.Path());
    EXPECT_EQ(none.processorFactory, nullptr);
    EXPECT_EQ(none.preProcessorFactory, nullptr);
    EXPECT_EQ(capture.Matching("ERROR : Factory could not be created").size(), 1u);
    // A null pointer in the result is not enough: a pre-processor factory that was created and
    // then dropped without being deleted would still be counted here.
    EXPECT_EQ(fake.LiveObjects(), 0);
}

TEST(PlugInHandlerTest, FailuresToLoadLeaveNoEngine)
{
    ::Brenvik::testing::TempFolder folder;
    ::Brenvik::testing::LogCapture capture({"process"});
    DynamicLibrary library;

    // The three failures below stop at successive stages: no file, a file that is not a library,
    // and a library without the entry function. Each has its own message.
    const std::string missing = folder / "libnothing.so";
    PlugInHandler::FactoryPair factories = PlugInHandler::LoadPlugIn(library, missing);
    EXPECT_EQ(factories.processorFactory, nullptr);
    EXPECT_EQ(capture.Matching("Library not found - Path = " + missing).size(), 1u);
    EXPECT_FALSE(library.IsLoaded());

    // The file exists, so the "not found" check passes and the loader itself has to reject the
    // content. That is why the message ends in an error text.
    const std::string text = folder.Write("libtext.so", "not a library");
    factories = PlugInHandler::LoadPlugIn(library, text);
    EXPECT_EQ(factories.processorFactory, nullptr);
    EXPECT_EQ(capture.Matching("Library not loaded - Path = " + text + " Error : ").size(), 1u);

    factories = PlugInHandler::LoadPlugIn(library, MORV_FAKE_ENGINE_NO_ENTRY_PATH);
    EXPECT_EQ(factories.processorFactory, nullptr);
    // The matches are kept because the text is inspected further: it has to name the symbol that
    // was looked up.
    const auto noEntry = capture.Matching("Factory Create Error : ");
    ASSERT_EQ(noEntry.size(), 1u);
    EXPECT_NE(noEntry[0].find("GetProcessorFactory"), std::string::npos);

    // A previously loaded library is released first.
    FakeEngineLibrary fake;
    factories = PlugInHandler::LoadPlugIn(library, fake.Path());
    ASSERT_NE(factories.processorFactory, nullptr);
    // The factory has to be deleted while its library is still loaded, since the next LoadPlugIn
    // unloads that code.
    delete factories.processorFactory;
    factories = PlugInHandler::LoadPlugIn(library, missing);
    // The failed load does not leave the earlier library in place: the object ends up empty, not
    // holding the old engine.
    EXPECT_FALSE(library.IsLoaded());

    // A handler without a factory stays without a processor.
    PlugInHandler handler("none", 0, nullptr, nullptr);
    // Without a processor each call below answers false instead of reaching for a null pointer.
    EXPECT_FALSE(handler.HasProcessor());
    EXPECT_FALSE(handler.Initialize(false));
    EXPECT_EQ(capture.Matching("Processor has not been initialized").size(), 1u);
    float value = 0.0f;
    EXPECT_FALSE(handler.GetParameter(0, &value));
    EXPECT_FALSE(handler.SetParameterChange(Processor::ParamChange{0, 0, 0.5f}));
    float rate = 48000.0f;
    EXPECT_FALSE(handler.SetUpProcessing(rate));
    // A default-constructed block is enough, because without a processor the call is expected to
    // return false.
    ProcessDataWithBuffers data;
    EXPECT_FALSE(handler.Process(data));
}

TEST(PlugInHandlerTest, InitializeLearnsTheParametersAndTheInformationRecord)
{
    FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    // Five parameters get the indices 0 to 4. Those not renamed below keep the fake's default
    // name, "Param" followed by the index, such as Param3.
    config.parameterCount = 5;
    config.feedback = 2;
    config.sideInputs = 1;
    config.slotMidiOutputs = 3;
    config.noEventOutput = 1;
    fake.Configure(config);
    fake.SetParameter(2, "Cutoff", 0);
    fake.SetParameter(4, "Wave", 4);

    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler);
    EXPECT_EQ(engine.handler->GetName(), "Fake Engine");
    EXPECT_EQ(engine.handler->GetInstrumentIndex(), 3);
    // Before Initialize the information record holds its defaults: version 0 and a maximum rate of
    // 384000, not values from the engine.
    EXPECT_FALSE(engine.handler->IsInitialized());
    EXPECT_EQ(engine.handler->GetInfo().mVersion, 0);
    EXPECT_EQ(engine.handler->GetInfo().mMaxSampleRate, 384000.0f);

    fake.ClearLog();
    ASSERT_TRUE(engine.handler->Initialize(false));
    // The log was cleared after construction, so "3" is the fake's entry for initialisation and
    // proves that the engine was called once.
    EXPECT_EQ(fake.CallLog(), "3");
    EXPECT_TRUE(engine.handler->IsInitialized());
    const auto& ids = engine.handler->GetParamIds();
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.at("Cutoff"), 2u);
    EXPECT_EQ(ids.at("Param3"), 3u);
    const auto& infos = engine.handler->GetParamInfos(0);
    ASSERT_EQ(infos.size(), 5u);
    EXPECT_STREQ(infos.at(4).name, "Wave");
    EXPECT_EQ(infos.at(4).flags, 4);
    // One parameter with a non-zero flags value, here Wave with 4, is enough to make this false.
    EXPECT_FALSE(engine.handler->AllContinuous());

    const Processor::Info_V6& info = engine.handler->GetInfo();
    EXPECT_EQ(info.mParameterNumber, 5);
    EXPECT_EQ(info.mOutputNumber, 2);
    EXPECT_EQ(info.mAuxOutputNumber, 2);
    EXPECT_EQ(info.mVersion, 9);
    EXPECT_EQ(info.mSideInputNumber, 1);
    EXPECT_TRUE(info.mNoEventOutput);
    EXPECT_EQ(info.mMidiOutputNumber, 3);
    EXPECT_EQ(engine.handler->GetFeedbackCount(), 2u);
    ASSERT_NE(engine.handler->GetFeedbackBuffers(), nullptr);
    // Index 1 is the second of two feedback buffers and kMaxBlockSize - 1 its last sample, so this
    // read checks the far end of the allocation and that it is zeroed.
    EXPECT_EQ(engine.handler->GetFeedbackBuffers()[1][PlugInHandler::kMaxBlockSize - 1], 0.0f);
    // The rebufferizer has to receive the same record: version 9, and the three MIDI outputs
    // configured above as its port count.
    EXPECT_EQ(engine.handler->GetRebufferizer().GetInfo().mVersion, 9);
    EXPECT_EQ(engine.handler->GetRebufferizer().GetEngineData().midiOutPortCount, 3u);
}

TEST(PlugInHandlerTest, OlderVersionsCopyOnlyTheFieldsTheyHave)
{
    // One row per version: what the engine reports, how Initialize is called, and what the
    // handler's record should hold afterwards.
    struct Case
    {
        int32_t version;
        bool initOption;
        int32_t expectedVersion;
        int32_t sideInputs;
        bool noEventOutput;
        int32_t slotMidiOutputs;
    };
    // The rows show where fields appear: side inputs from version 4, the no-event flag from 5, and
    // MIDI outputs in 7 but not in 5. For example {5, false, 5, 1, true, 0} keeps the first two
    // and leaves MIDI outputs at 0. Versions 1 and 12, and version 9 with the init option set, end
    // with version 0 and none of these fields.
    const Case cases[] = {
        {2, false, 2, 0, false, 0}, {3, false, 3, 0, false, 0},  {4, false, 4, 1, false, 0},
        {5, false, 5, 1, true, 0},  {7, false, 7, 1, true, 2},   {9, true, 0, 0, false, 0},
        {1, false, 0, 0, false, 0}, {12, false, 0, 0, false, 0},
    };
    FakeEngineLibrary fake;
    for (const Case& c : cases)
    {
        FakeEngineConfig config = fake.DefaultConfig();
        config.version = c.version;
        // The fake declares all three fields for each version, so a zero in the result comes from
        // the handler's version check and not from the engine's data.
        config.sideInputs = 1;
        config.noEventOutput = 1;
        config.slotMidiOutputs = 2;
        fake.Configure(config);
        LoadedEngine engine(fake.Path());
        // Initialize succeeds in each row, so an unusable version costs the extra fields but not
        // the engine.
        ASSERT_TRUE(engine.handler->Initialize(c.initOption)) << c.version;
        const Processor::Info_V6& info = engine.handler->GetInfo();
        EXPECT_EQ(info.mVersion, c.expectedVersion) << c.version;
        // The parameter and output counts are expected in each row, including those that end with
        // version 0.
        EXPECT_EQ(info.mParameterNumber, 8) << c.version;
        EXPECT_EQ(info.mOutputNumber, 2) << c.version;
        // The block size arrives with version 2, so it separates the rows that got a record from
        // those that stayed at version 0.
        EXPECT_EQ(info.mBlockSize, c.expectedVersion >= 2 ? 44 : 0) << c.version;
        EXPECT_EQ(info.mSideInputNumber, c.sideInputs) << c.version;
        EXPECT_EQ(info.mNoEventOutput, c.noEventOutput) << c.version;
        EXPECT_EQ(info.mMidiOutputNumber, c.slotMidiOutputs) << c.version;
        // Without a version of 2 or more the rebufferizer is not set up.
        EXPECT_EQ(engine.handler->GetRebufferizer().GetInfo().mVersion, c.expectedVersion) << c.version;
    }
}

TEST(PlugInHandlerTest, DuplicateNamesFailInitialisationAndDuplicateIdsOnlyLog)
{
    FakeEngineLibrary fake;
    // Index 1 already has the default name Param1, so giving it to index 2 makes two parameters
    // claim one name.
    fake.SetParameter(2, "Param1", 0);
    ::Brenvik::testing::LogCapture capture({"process"});
    {
        LoadedEngine engine(fake.Path());
        // The exception is caught by hand because its text is compared, not only its type.
        try
        {
            engine.handler->Initialize(false);
            FAIL() << "no exception";
        }
        catch (const CException& exception)
        {
            EXPECT_STREQ(
                exception.what(),
                "[PluginHandler] Duplicate param name found in processor during initialisation(Init:186)");
        }
        // The exception leaves the handler uninitialised, yet the name table filled so far can
        // still be read, as the last check in this block shows.
        EXPECT_FALSE(engine.handler->IsInitialized());
        EXPECT_EQ(capture.Matching("Duplicate param name: Param1, idx: 2, paramId:2").size(), 1u);
        // The last identifier wins.
        EXPECT_EQ(engine.handler->GetParamIds().at("Param1"), 2u);
    }

    // The fourth argument overrides the identifier: index 2 now reports id 1, which index 1 also
    // has, while the names differ.
    fake.SetParameter(2, "Other", 0, 1);
    capture.Clear();
    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    EXPECT_EQ(capture.Matching("Duplicate param id: 1 for param: Other, idx: 2").size(), 1u);
    // The later parameter, index 2, replaces the entry that index 1 had written under id 1.
    EXPECT_STREQ(engine.handler->GetParamInfos(0).at(1).name, "Other");
    // Eight parameters with one shared identifier leave seven entries: 0, 1, 3, 4, 5, 6 and 7.
    EXPECT_EQ(engine.handler->GetParamInfos(0).size(), 7u);
}

TEST(PlugInHandlerTest, InitialisationFailuresAreLogged)
{
    FakeEngineLibrary fake;
    ::Brenvik::testing::LogCapture capture({"process"});
    FakeEngineConfig config = fake.DefaultConfig();
    config.initFails = 1;
    fake.Configure(config);
    {
        // Each case has its own scope, so the engine is destroyed before the fake is configured
        // for the next one.
        LoadedEngine engine(fake.Path());
        EXPECT_FALSE(engine.handler->Initialize(false));
        EXPECT_EQ(capture.Matching("Processor init failed").size(), 1u);
    }
    config = fake.DefaultConfig();
    config.failInfoAt = 5;
    fake.Configure(config);
    {
        LoadedEngine engine(fake.Path());
        EXPECT_FALSE(engine.handler->Initialize(false));
        EXPECT_FALSE(engine.handler->IsInitialized());
        EXPECT_EQ(capture.Matching("ERROR : Processor Parameters info can not be accessed for idx 5").size(),
                  1u);
        // Reading stops at the failing index and what was learnt stays: indices 0 to 4 give five
        // names although Initialize returned false.
        EXPECT_EQ(engine.handler->GetParamIds().size(), 5u);
    }
    config = fake.DefaultConfig();
    // An engine without parameters is accepted; the condition is logged but Initialize still
    // returns true.
    config.parameterCount = 0;
    fake.Configure(config);
    {
        LoadedEngine engine(fake.Path());
        EXPECT_TRUE(engine.handler->Initialize(false));
        EXPECT_EQ(capture
                      .Matching("Condition failed  => inProcessor.GetInfo().mParameterNumber != 0\nin file : "
                                "PlugInHandler:188\nERROR : inProcessor.GetInfo().mParameterNumber empty !")
                      .size(),
                  1u);
    }
    config = fake.DefaultConfig();
    // An output count this large makes the rebufferizer's setup fail, and Initialize passes that
    // failure on.
    config.outputs = 100000;
    fake.Configure(config);
    {
        LoadedEngine engine(fake.Path());
        EXPECT_FALSE(engine.handler->Initialize(false));
        EXPECT_EQ(capture.Matching("Rebufferizer init failed").size(), 1u);
    }
}

TEST(PlugInHandlerTest, TerminateResetsTheProcessorAndAllowsANewInitialisation)
{
    FakeEngineLibrary fake;
    ::Brenvik::testing::LogCapture capture({"process"});
    LoadedEngine engine(fake.Path());
    // Terminate before Initialize is refused with a log line.
    EXPECT_FALSE(engine.handler->Terminate());
    EXPECT_EQ(capture.Matching("ERROR : Handler is not initialized, always call initialize first").size(),
              1u);

    ASSERT_TRUE(engine.handler->Initialize(false));
    fake.ClearLog();
    EXPECT_TRUE(engine.handler->Terminate());
    EXPECT_EQ(fake.CallLog(), "4");
    EXPECT_FALSE(engine.handler->IsInitialized());
    // Terminate drops the parameter tables but keeps the information record, so the version still
    // reads 9.
    EXPECT_TRUE(engine.handler->GetParamIds().empty());
    EXPECT_EQ(engine.handler->GetInfo().mVersion, 9);

    // Initialising again proves that a terminated handler can be reused. It also leaves this
    // engine initialised for the destruction at the end of the test.
    ASSERT_TRUE(engine.handler->Initialize(false));
    FakeEngineConfig config = fake.DefaultConfig();
    config.resetFails = 1;
    fake.Configure(config);
    LoadedEngine failing(fake.Path());
    ASSERT_TRUE(failing.handler->Initialize(false));
    EXPECT_FALSE(failing.handler->Terminate());
    // When the engine's reset fails, the handler stays initialised and keeps all eight names, so
    // its state still matches the running processor.
    EXPECT_TRUE(failing.handler->IsInitialized());
    EXPECT_EQ(failing.handler->GetParamIds().size(), 8u);

    // Destroying an initialised handler terminates it first, then the processor goes.
    capture.Clear();
    fake.ClearLog();
    // The count is compared relatively because the factories and the second engine are still
    // alive; only this handler's processor should disappear.
    const int32_t live = fake.LiveObjects();
    engine.handler.reset();
    EXPECT_EQ(fake.CallLog(), "4");
    EXPECT_EQ(fake.LiveObjects(), live - 1);
    EXPECT_EQ(capture.Matching("Dtor (call terminate) for plugins Fake Engine...").size(), 1u);
}

// Instances of one engine hold one copy of its parameter tables; a handler
// that lets go of them leaves the other's intact, and an engine that
// declares other parameters gets tables of its own.
TEST(PlugInHandlerTest, HandlersOfEnginesWithTheSameParametersShareTheirTables)
{
    FakeEngineLibrary fake;
    LoadedEngine first(fake.Path());
    LoadedEngine second(fake.Path());
    ASSERT_TRUE(first.handler->Initialize(false));
    ASSERT_TRUE(second.handler->Initialize(false));
    // The addresses are compared, not the contents: equal copies would pass a value comparison
    // without being shared.
    EXPECT_EQ(&first.handler->GetParamIds(), &second.handler->GetParamIds());
    EXPECT_EQ(&first.handler->GetParamInfos(0), &second.handler->GetParamInfos(0));

    // This is a copy on purpose. A reference would follow later changes to the table and the
    // comparisons below would prove nothing.
    const PlugInHandler::ParamIdMap ids = second.handler->GetParamIds();
    EXPECT_TRUE(first.handler->Terminate());
    EXPECT_TRUE(first.handler->GetParamIds().empty());
    EXPECT_EQ(second.handler->GetParamIds(), ids);

    // The rename affects only engines initialised from here on, so the third handler needs a new
    // table while the second keeps the one it has.
    fake.SetParameter(2, "Renamed", 0);
    LoadedEngine other(fake.Path());
    ASSERT_TRUE(other.handler->Initialize(false));
    EXPECT_NE(&other.handler->GetParamIds(), &second.handler->GetParamIds());
    EXPECT_EQ(other.handler->GetParamIds().count("Renamed"), 1u);
    EXPECT_EQ(second.handler->GetParamIds(), ids);
}

TEST(PlugInHandlerTest, ForwardsParameterOperationsOnlyOnceInitialised)
{
    FakeEngineLibrary fake;
    LoadedEngine engine(fake.Path());
    ParamDescriptor descriptor;
    descriptor.mEngineParamIndex = 6;
    float value = 0.0f;
    // The same calls are made before and after Initialize, so the refusals here come from the
    // missing initialisation alone.
    EXPECT_FALSE(engine.handler->SetParameter(descriptor, 0.5f));
    EXPECT_FALSE(engine.handler->GetParameter(6, &value));
    ASSERT_TRUE(engine.handler->Initialize(false));

    fake.ClearLog();
    EXPECT_TRUE(engine.handler->SetParameter(descriptor, 0.75f));
    EXPECT_TRUE(engine.handler->GetParameter(6, &value));
    EXPECT_EQ(value, 0.75f);
    uint32_t size = 3;
    EXPECT_TRUE(engine.handler->SetParameterString(7, "abc", &size));
    char buffer[8] = {};
    EXPECT_TRUE(engine.handler->GetParameterString(7, buffer, &size));
    // Registering parameter 2 affects only the return value of SetParameterChange: the change for
    // 1 answers false and the one for 2 true, yet the log below shows that both reached the
    // engine.
    engine.handler->AddReportedParam(2);
    EXPECT_FALSE(engine.handler->SetParameterChange(Processor::ParamChange{1, 17, 0.1f}));
    EXPECT_TRUE(engine.handler->SetParameterChange(Processor::ParamChange{2, 17, 0.2f}));
    // Entries start with the fake's number for the call: 8 sets a value, 7 reads one, 10 sets a
    // string with its size and 9 reads one. "8:6=0.75" is therefore parameter 6 set to 0.75, and
    // "10:7:3" a string of size 3 for parameter 7. The sample offset 17 is not recorded.
    EXPECT_EQ(fake.CallLog(), "8:6=0.75 7:6 10:7:3 9:7 8:1=0.1 8:2=0.2");

    engine.handler->LinkSharedParam(2492, 5);
    EXPECT_EQ(engine.handler->GetSharedParamLinks().at(2492), 5u);
    // This engine has no pre-processor, so the queries below have to give their empty answers:
    // false, no identifier and a count of 0.
    EXPECT_FALSE(engine.handler->IsPreProcessorParam(2492));
    EXPECT_FALSE(engine.handler->FindPreProcessorParamId("Param1").has_value());
    EXPECT_FALSE(engine.handler->DrivesPreProcessor());
    EXPECT_EQ(engine.handler->GetPreProcessorValueCount(1), 0);
    ProcessDataWithBuffers data;
    EXPECT_FALSE(engine.handler->ProcessPreProcessor(data));
}

TEST(PlugInHandlerTest, DumpedDataIsWrittenAsTextInTheWorkingFolder)
{
    FakeEngineLibrary fake;
    LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    ::Brenvik::testing::TempFolder folder;
    // The working folder belongs to the whole process, so it is saved here and put back right
    // after the dump. Nothing in between may leave the test early, or later tests would run in a
    // folder that has been removed.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    ::Brenvik::testing::LogCapture capture({"external"});
    // The terminator sits at index 5 of 8 bytes. The full size is passed, but the file should hold
    // only "state", so writing stops at the first zero byte and drops "xy".
    const char data[] = {'s', 't', 'a', 't', 'e', '\0', 'x', 'y'};
    fake.DumpThroughHandler(data, sizeof(data));
    std::filesystem::current_path(previous);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.find(' '), std::string::npos);
    // The extension is 8 characters long, which is the 8u in the length check below; the other 20
    // are the time stamp.
    EXPECT_EQ(name.substr(name.size() - 8), ".dumplog");
    // "WedJun3021:49:081993": weekday, month, day, time, year; a day of one
    // digit ("FriJan100:07:052027") puts the time's first colon at 9.
    EXPECT_EQ(name.size(), 20u + 8u - (name[9] == ':' ? 1u : 0u)) << name;
    EXPECT_EQ(::Brenvik::testing::ReadWhole(files[0].string()), "state");
    // The log has to give the same name as the file found on disk.
    EXPECT_EQ(capture.Matching("Dump data in file " + name).size(), 1u);
}

// Keeps each record as "name|unit|value", so a test can compare the prefix as text and cut the
// number out after the last bar.
struct RecordingStatistics : IStatisticsSink
{
    void RecordDuration(const std::string& name, const std::string& unit, int64_t value) override
    {
        records.push_back(name + "|" + unit + "|" + std::to_string(value));
    }
    std::vector<std::string> records;
};

TEST(PlugInHandlerTest, AsynchronousLoadsAreTimedFromVersion7)
{
    FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.version = 7;
    // Three calls report that loading goes on and the fourth reports the end: true, true, true,
    // false.
    config.loadingBlocks = 3;
    fake.Configure(config);
    // Declared before the engine, which gets a pointer to it, so that it is destroyed after the
    // engine.
    RecordingStatistics statistics;
    LoadedEngine engine(fake.Path(), &statistics);
    ASSERT_TRUE(engine.handler->Initialize(false));
    ::Brenvik::testing::LogCapture capture({"timing"});
    // The load is seen to start at the first call and to end at the fourth;
    // it lasts at least 5 ms, and at most what the test measures around it.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine.handler->UpdateAsyncLoadState());
    EXPECT_TRUE(engine.handler->UpdateAsyncLoadState());
    // The pause lies between two calls that both see the load running, so the measured time cannot
    // be shorter than 5 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(engine.handler->UpdateAsyncLoadState());
    // The call that sees the load end runs on the audio thread.
    ::Brenvik::testing::StartCountingAllocations();
    // The result is kept in a variable so that the check macros, which may allocate, stay outside
    // the counted stretch.
    const bool stillLoading = engine.handler->UpdateAsyncLoadState();
    EXPECT_EQ(::Brenvik::testing::StopCountingAllocations(), 0);
    EXPECT_FALSE(stillLoading);
    // The interval starts before the first call and ends after the fourth, so it encloses the load
    // and gives an upper bound for the recorded figure.
    const auto longest =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    // A further call must not start a second measurement; the single log line below confirms it.
    EXPECT_FALSE(engine.handler->UpdateAsyncLoadState());
    const auto lines = capture.Matching("Fake Engine: async load duration: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" ms."), std::string::npos);
    // The audio thread only keeps the figure; the message thread reports
    // it, once.
    EXPECT_TRUE(statistics.records.empty());
    // Called twice on purpose: the first call delivers the figure and the second must find nothing
    // left to report.
    engine.handler->ReportFinishedLoad();
    engine.handler->ReportFinishedLoad();
    ASSERT_EQ(statistics.records.size(), 1u);
    // A match at position 0, with the search limited to that position, means that the record
    // starts with this text.
    EXPECT_EQ(statistics.records[0].rfind("Fake Engine: async load duration|ms|", 0), 0u);
    const int recorded = std::stoi(statistics.records[0].substr(statistics.records[0].rfind('|') + 1));
    EXPECT_GE(recorded, 5);
    EXPECT_LE(recorded, longest.count());

    config.version = 6;
    fake.Configure(config);
    LoadedEngine older(fake.Path());
    ASSERT_TRUE(older.handler->Initialize(false));
    fake.ClearLog();
    EXPECT_FALSE(older.handler->UpdateAsyncLoadState());
    // For version 6 the handler answers without calling the engine at all, hence the empty log.
    EXPECT_EQ(fake.CallLog(), "");
}

TEST(PlugInHandlerTest, ParameterPacketsCarryTheConvertedValue)
{
    FakeEngineLibrary fake;
    fake.SetParameter(3, "Wave", 5);
    fake.SetParameter(4, "", 0);
    LoadedEngine engine(fake.Path());
    ItemList items;
    items.mNames = {"saw", "square", "noise"};
    ParamDescriptor descriptor;
    descriptor.mName = "Osc Wave";
    descriptor.mIsDiscrete = true;
    descriptor.mItemList = &items;
    descriptor.mEngineParamIndex = 3;

    ::Brenvik::testing::LogCapture capture({"internal", "process", "parameters"});
    Processor::ParamChange change;
    EXPECT_FALSE(engine.handler->CreateParameterPacket(descriptor, change, 1.0f));
    EXPECT_EQ(
        capture.Matching(" The Pluginhandler is not initialized PlugInHandler:270 [CreateParameterPacket] ")
            .size(),
        1u);
    ASSERT_TRUE(engine.handler->Initialize(false));

    ASSERT_TRUE(engine.handler->CreateParameterPacket(descriptor, change, 1.0f));
    // The packet is addressed by the engine's parameter index from the descriptor, and it takes
    // effect at the start of the block.
    EXPECT_EQ(change.id, 3);
    EXPECT_EQ(change.sampleOffset, 0);
    // The expected value agrees with the last of three items, index 2, placed on the engine's five
    // steps: 2 / (5 - 1) = 0.5.
    EXPECT_FLOAT_EQ(change.value, 0.5f);
    float value = 1.0f;
    // The value is converted in place, so the argument has to be a variable and its old content is
    // lost.
    EXPECT_TRUE(engine.handler->ScaleParamValueForProcessor(descriptor, value));
    EXPECT_FLOAT_EQ(value, 0.5f);

    // The engine has the identifiers 0 to 7, so 42 is missing from the map; the log gives the
    // map's size to make that visible.
    descriptor.mEngineParamIndex = 42;
    EXPECT_FALSE(engine.handler->CreateParameterPacket(descriptor, change, 1.0f));
    EXPECT_EQ(
        capture
            .Matching("PlugInHandler:289 [CreateParameterPacket] processor param id 42 (Osc Wave) not found "
                      "on audio engine (map size is 8) 'Fake Engine'")
            .size(),
        1u);
    descriptor.mEngineParamIndex = 4;
    EXPECT_FALSE(engine.handler->CreateParameterPacket(descriptor, change, 1.0f));
    EXPECT_EQ(capture.Matching("PlugInHandler:277 [CreateParameterPacket] error paramid unknown").size(), 1u);

    // A conversion that fails still gives a usable change, with the value as it was.
    items.mAutomaticValues = false;
    // Three names but only two values: the third item has no value to convert to.
    items.mValues = {0, 1};
    descriptor.mEngineParamIndex = 3;
    ASSERT_TRUE(engine.handler->CreateParameterPacket(descriptor, change, 1.0f));
    EXPECT_EQ(change.value, 1.0f);
    EXPECT_EQ(capture.Matching("PlugInHandler:283 [CreateParameterPacket] couldnot map").size(), 1u);

    // Pre-processor parameters count with the pre-processor's steps (none here).
    items.mAutomaticValues = true;
    // Only the transmission target changes. The same descriptor and input that gave 0.5 for the
    // processor now come back unchanged.
    descriptor.mTransmission = kToPreProcessor;
    value = 1.0f;
    EXPECT_TRUE(engine.handler->ScaleParamValueForProcessor(descriptor, value));
    EXPECT_FLOAT_EQ(value, 1.0f);
}

} // namespace
} // namespace Brenvik::WrapperLib
