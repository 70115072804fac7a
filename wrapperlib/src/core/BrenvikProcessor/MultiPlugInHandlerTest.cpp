/*
 * Runs chained engine handlers against fake processors that write their calls to one shared log,
 * then compares that log with the calls expected. The fixture hands the same pre-processor slot to
 * each engine it makes, so the first engine fills the slot and a later one finds it filled.
 * Identifiers 0 to 2491 must arrive at the fake tagged "P"; 2492 to 2501 must arrive at "Pre" with
 * 2492 taken off. Tests that compare the log clear it after Initialize, so calls made while
 * initialising do not count. The last two tests load an engine library from the fixtures instead,
 * and delete its factories themselves once the handlers are gone.
 */
#include "wrapperlib/src/core/BrenvikProcessor/MultiPlugInHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Processor::ParamChange;
using Processor::ParamDescription;

// Every processor of a test writes its calls, tagged with its name, to one
// shared log, so that the order across processor and pre-processor shows.
std::vector<std::string> gCalls;

// The %g format drops trailing zeros and keeps six significant digits, so 48000.0 is logged as
// "48000" and 0.1f, widened to double, as "0.1". The expected strings in the tests rely on this.
std::string FormatCall(const std::string& tag, const char* operation, uint32_t index, double value)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s.%s:%u=%g", tag.c_str(), operation, index, value);
    return text;
}

// Knows nothing of identifier offsets: it indexes its own values from 0. An index in the log
// therefore shows whether the handler took off the offset before forwarding.
class FakeProcessor final : public Processor::IProcessor_V9
{
public:
    FakeProcessor(std::string tag, std::vector<std::string> names, std::vector<int32_t> valueCounts)
        : mTag(std::move(tag)), mNames(std::move(names)), mValueCounts(std::move(valueCounts)),
          mValues(mNames.size(), 0.0f)
    {
        // Points into this very object, so a copy of the fake would still refer to the original's
        // record.
        info = &mRecord;
    }

    bool SetSampleRate(const float& sampleRate) override
    {
        gCalls.push_back(FormatCall(mTag, "rate", 0, sampleRate));
        return true;
    }
    bool GetParameter(uint32_t id, float* value) override
    {
        // Logged before the range check, so a refused call shows too. A read is logged with 0
        // whatever it returns: "Pre.get:3=0" appears even where the value read is 0.5.
        gCalls.push_back(FormatCall(mTag, "get", id, 0.0));
        if (id >= mValues.size())
            return false;
        *value = mValues[id];
        return true;
    }
    bool SetParameter(uint32_t id, float value) override
    {
        gCalls.push_back(FormatCall(mTag, "set", id, value));
        if (id >= mValues.size())
            return false;
        mValues[id] = value;
        return true;
    }
    bool SetParameterString(uint32_t id, const void* data, uint32_t* size) override
    {
        // Built from pointer and length, so the data needs no terminator, but size must not be
        // null. The text is logged and not stored.
        gCalls.push_back(mTag + ".text:" + std::to_string(id) + "=" +
                         std::string(static_cast<const char*>(data), *size));
        return id < mValues.size();
    }
    bool GetParameterDescription(uint32_t index, ParamDescription* description) override
    {
        if (index >= mNames.size())
            return false;
        std::snprintf(description->name, sizeof(description->name), "%s", mNames[index].c_str());
        // The value count travels in the flags field. Parameters past the end of a short list
        // report 0: with {0, 3}, index 1 reports 3 and index 2 reports 0.
        description->flags = index < mValueCounts.size() ? mValueCounts[index] : 0;
        return true;
    }
    uint32_t GetParameterCount() override { return static_cast<uint32_t>(mNames.size()); }
    int32_t ProcessV6(Processor::BrenvikProcessData*) override { return 0; }
    bool Process(Processor::BrenvikProcessData*) override { return true; }

private:
    std::string mTag;
    std::vector<std::string> mNames;
    std::vector<int32_t> mValueCounts;
    std::vector<float> mValues;
    Processor::Info_V6 mRecord;
};

class FakeFactory final : public Processor::IProcessorFactory
{
public:
    FakeFactory(std::string tag, std::vector<std::string> names, std::vector<int32_t> valueCounts = {})
        : mTag(std::move(tag)), mNames(std::move(names)), mValueCounts(std::move(valueCounts))
    {
    }
    // Agrees with IProcessor_V9, the interface that the objects from CreateProcessor implement.
    int32_t GetProcessorVersion() override { return 9; }
    Processor::IProcessor* CreateProcessor() override
    {
        // A new processor with its own values for each call, but under the same tag: two engines
        // made from one factory both log as "P" and cannot be told apart.
        return new FakeProcessor(mTag, mNames, mValueCounts);
    }

private:
    std::string mTag;
    std::vector<std::string> mNames;
    std::vector<int32_t> mValueCounts;
};

std::vector<std::string> NumberedNames(const char* prefix, size_t count)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

// The processorId argument fills the engine index even when it lies in the pre-processor's range,
// as in Bound(kToPreProcessor, 2493). A separate preId matters for shared parameters, which need
// one identifier for each side.
ParamDescriptor Bound(int32_t transmission, int32_t processorId, std::optional<uint32_t> preId = std::nullopt,
                      bool immediate = false)
{
    ParamDescriptor descriptor;
    descriptor.mTransmission = transmission;
    descriptor.mEngineParamIndex = processorId;
    descriptor.mPreProcessorParamIndex = preId;
    descriptor.mSendToPreProcessorDuringTransition = immediate;
    return descriptor;
}

// Two engines of one library, sharing its pre-processor: a processor of
// 2492 parameters followed by a pre-processor of 10, the fourth of which is
// "PresetLoading".
class ChainedEnginesTest : public ::testing::Test
{
protected:
    ChainedEnginesTest()
        : mProcessors("P", NumberedNames("Proc", 2492)),
          mPre(
              "Pre",
              []
              {
                  std::vector<std::string> names = NumberedNames("Pre", 10);
                  names[3] = "PresetLoading";
                  return names;
              }(),
              std::vector<int32_t>{0, 3})
    {
        // The log is global and outlives a test, so entries of an earlier test must go first.
        gCalls.clear();
    }

    // The pair takes the pre-processor's factory first, then the processor's. Passing mShared
    // again is what makes a second engine join the first one's pre-processor handler.
    std::unique_ptr<PlugInHandler> Make()
    {
        return CreatePlugInHandler("Chained", 3, {&mPre, &mProcessors}, mShared, nullptr);
    }

    static MultiPlugInHandler& AsMulti(std::unique_ptr<PlugInHandler>& handler)
    {
        auto* multi = dynamic_cast<MultiPlugInHandler*>(handler.get());
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // reference, so a wrong type ends the test through an exception.
        if (multi == nullptr)
            throw std::logic_error("not chained");
        return *multi;
    }

    // Members are destroyed in reverse order, so the shared handler goes before the factories. The
    // engines are locals of the test bodies and go before the fixture, hence before the handler
    // they point to.
    FakeFactory mProcessors;
    FakeFactory mPre;
    std::unique_ptr<PrePlugInHandler> mShared;
};

TEST_F(ChainedEnginesTest, TheFirstEngineCreatesAndDrivesThePreProcessor)
{
    auto first = Make();
    ASSERT_NE(mShared, nullptr);
    MultiPlugInHandler& driver = AsMulti(first);
    EXPECT_TRUE(driver.DrivesPreProcessor());
    EXPECT_EQ(driver.GetPreProcessorHandler(), mShared.get());

    auto second = Make();
    MultiPlugInHandler& follower = AsMulti(second);
    EXPECT_FALSE(follower.DrivesPreProcessor());
    EXPECT_EQ(follower.GetPreProcessorHandler(), mShared.get());

    ASSERT_TRUE(driver.Initialize(false));
    ASSERT_TRUE(follower.Initialize(false));
    // The pre-processor's identifiers follow the processor's.
    EXPECT_EQ(mShared->GetIdOffset(), 2492u);
    // Offset plus own index: Pre0 is 2492 + 0, "PresetLoading" at index 3 is 2495, and Pre9 is
    // 2501.
    EXPECT_EQ(mShared->FindPreProcessorParamId("Pre0"), 2492u);
    EXPECT_EQ(mShared->GetPresetLoadingId(), 2495u);
    EXPECT_EQ(driver.FindPreProcessorParamId("Pre9"), 2501u);
    // The follower points to the same handler, yet the lookup gives nothing while it does not
    // drive.
    EXPECT_FALSE(follower.FindPreProcessorParamId("Pre9"));
    // The two sides of the boundary: 2491 is the processor's last identifier, 2492 the
    // pre-processor's first.
    EXPECT_FALSE(driver.IsPreProcessorParam(2491));
    EXPECT_TRUE(driver.IsPreProcessorParam(2492));
    EXPECT_EQ(driver.GetParamInfos(kToPreProcessor).size(), 10u);
    EXPECT_EQ(driver.GetParamInfos(kToProcessor).size(), 2492u);
    // 2493 is the pre-processor's index 1, whose count is 3. 2494 is index 2, past the end of the
    // fixture's list, so it reports 0.
    EXPECT_EQ(driver.GetPreProcessorValueCount(2493), 3);
    EXPECT_EQ(driver.GetPreProcessorValueCount(2494), 0);
}

TEST_F(ChainedEnginesTest, IdentifiersReachTheirProcessor)
{
    auto first = Make();
    MultiPlugInHandler& driver = AsMulti(first);
    ASSERT_TRUE(driver.Initialize(false));
    gCalls.clear();

    // False does not mean refused here: the reads below return the values just set. The result
    // tells whether the change asks for a fast fade, as the end of this test shows.
    EXPECT_FALSE(driver.SetParameterChange({2495, 0, 0.5f}));
    EXPECT_FALSE(driver.SetParameterChange({12, 0, 0.25f}));
    float value = 0.0f;
    EXPECT_TRUE(driver.GetParameter(2495, &value));
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_TRUE(driver.GetParameter(12, &value));
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"Pre.set:3=0.5", "P.set:12=0.25", "Pre.get:3=0", "P.get:12=0"}));

    // Beyond the pre-processor's range nothing is forwarded.
    gCalls.clear();
    // Asked of the shared handler directly, 100 lies below its offset of 2492.
    EXPECT_FALSE(mShared->GetParameter(100, &value));
    // The fake dereferences size, so the handler has to turn this call away before it gets there.
    EXPECT_FALSE(mShared->SetParameterString(5, "x", nullptr));
    EXPECT_TRUE(gCalls.empty());

    // A reported pre-processor parameter asks for a fast fade.
    driver.AddReportedParam(2496);
    EXPECT_TRUE(driver.SetParameterChange({2496, 0, 1.0f}));
}

TEST_F(ChainedEnginesTest, DescriptorsByBindingKind)
{
    auto first = Make();
    MultiPlugInHandler& driver = AsMulti(first);
    ASSERT_TRUE(driver.Initialize(false));
    gCalls.clear();

    // A descriptor for one side carries a single identifier: 7 goes to the processor as it is,
    // while 2493 goes to the pre-processor as 2493 - 2492 = 1.
    EXPECT_TRUE(driver.SetParameter(Bound(kToProcessor, 7), 0.1f));
    EXPECT_TRUE(driver.SetParameter(Bound(kToPreProcessor, 2493), 0.2f));
    // Shared: the processor by its id, the pre-processor by its own.
    EXPECT_TRUE(driver.SetParameter(Bound(kToPreProcessorAndProcessor, 8, 2494u), 0.3f));
    // Shared without a pre-processor id: refused on the pre side only.
    EXPECT_FALSE(driver.SetParameter(Bound(kToPreProcessorAndProcessor, 9), 0.4f));
    // For a shared parameter the processor is written before the pre-processor.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"P.set:7=0.1", "Pre.set:1=0.2", "P.set:8=0.3",
                                                "Pre.set:2=0.3", "P.set:9=0.4"}));
}

TEST_F(ChainedEnginesTest, AFollowerKeepsValuesUntilItDrives)
{
    auto first = Make();
    auto second = Make();
    MultiPlugInHandler& driver = AsMulti(first);
    MultiPlugInHandler& follower = AsMulti(second);
    ASSERT_TRUE(driver.Initialize(false));
    ASSERT_TRUE(follower.Initialize(false));
    // One of two ways past the keeping: by registered identifier here, by the descriptor's own
    // flag for 2501 below.
    follower.AddImmediatePreParam(2500);
    gCalls.clear();

    // A kept value gives false here but true from SetParameter below, so neither result tells
    // whether the value has reached the pre-processor.
    EXPECT_FALSE(follower.SetParameterChange({2497, 0, 0.7f}));
    EXPECT_TRUE(follower.SetParameter(Bound(kToPreProcessor, 2498), 0.8f));
    // Three bytes without the terminator. They are kept as bytes and must come out as "abc" after
    // the takeover.
    uint32_t size = 3;
    EXPECT_TRUE(follower.SetParameterString(2499, "abc", &size));
    // Immediate ones go through at once.
    follower.SetParameterChange({2500, 0, 0.9f});
    EXPECT_TRUE(follower.SetParameter(Bound(kToPreProcessor, 2501, std::nullopt, true), 0.6f));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Pre.set:8=0.9", "Pre.set:9=0.6"}));
    // 2497 and 2498 wait as values and 2499 as data; the two immediate ones were sent and leave
    // nothing behind to replay.
    EXPECT_EQ(follower.GetPendingValueCount(), 2u);
    EXPECT_EQ(follower.GetPendingDataCount(), 1u);

    // The driver hands over: the kept values reach the pre-processor between
    // "PresetLoading" 1 and 0.
    gCalls.clear();
    // Release comes before takeover, so that the two engines never drive the shared pre-processor
    // at once. Releasing sends nothing: the five calls are the frame's two and the three kept
    // entries.
    driver.SetDrivesPreProcessor(false);
    follower.SetDrivesPreProcessor(true);
    ASSERT_EQ(gCalls.size(), 5u);
    EXPECT_EQ(gCalls.front(), "Pre.set:3=1");
    EXPECT_EQ(gCalls.back(), "Pre.set:3=0");
    // The kept entries live in unordered maps, so their order within the frame is not fixed and
    // the test looks for each one instead of comparing the sequence.
    const std::vector<std::string> middle(gCalls.begin() + 1, gCalls.end() - 1);
    for (const char* expected : {"Pre.set:5=0.7", "Pre.set:6=0.8", "Pre.text:7=abc"})
        EXPECT_NE(std::find(middle.begin(), middle.end(), expected), middle.end()) << expected;
    // The replay empties the stores, so a later takeover does not send the same values again.
    EXPECT_EQ(follower.GetPendingValueCount(), 0u);
    EXPECT_EQ(follower.GetPendingDataCount(), 0u);
    EXPECT_TRUE(follower.DrivesPreProcessor());
}

TEST_F(ChainedEnginesTest, OnlyTheDriverSetsUpAndEndsThePreProcessor)
{
    auto first = Make();
    auto second = Make();
    MultiPlugInHandler& driver = AsMulti(first);
    MultiPlugInHandler& follower = AsMulti(second);
    ASSERT_TRUE(driver.Initialize(false));
    ASSERT_TRUE(follower.Initialize(false));
    gCalls.clear();

    float rate = 48000.0f;
    // The follower reports success although it leaves the pre-processor alone; the log shows its
    // own processor's rate and nothing else.
    EXPECT_TRUE(follower.SetUpProcessing(rate));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"P.rate:0=48000"}));
    gCalls.clear();
    EXPECT_TRUE(driver.SetUpProcessing(rate));
    // The driver sets up the pre-processor before its own processor.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Pre.rate:0=48000", "P.rate:0=48000"}));

    ProcessDataWithBuffers data;
    EXPECT_FALSE(follower.ProcessPreProcessor(data));

    // The follower's own end is not enough.
    EXPECT_FALSE(follower.Terminate());
    EXPECT_FALSE(follower.IsInitialized());
    EXPECT_TRUE(mShared->IsInitialized());
    EXPECT_TRUE(driver.Terminate());
    EXPECT_FALSE(mShared->IsInitialized());
}

TEST_F(ChainedEnginesTest, WithoutAPreProcessorHandlerNothingIsForwarded)
{
    MultiPlugInHandler lone("Lone", 3, &mProcessors, nullptr);
    // With no handler to drive, the request has no effect and the engine stays a non-driving one.
    lone.SetDrivesPreProcessor(true);
    EXPECT_FALSE(lone.DrivesPreProcessor());
    ASSERT_TRUE(lone.Initialize(false));
    EXPECT_TRUE(lone.GetParamInfos(kToPreProcessor).empty());
    float value = 0.0f;
    EXPECT_FALSE(lone.GetParameter(2495, &value));
    EXPECT_FALSE(lone.SetParameterChange({2495, 0, 0.5f}));
    // Since the engine does not drive, the value is kept as a follower's would be, even though
    // there is no pre-processor to replay it to.
    EXPECT_EQ(lone.GetPendingValueCount(), 1u);
    EXPECT_EQ(lone.GetPreProcessorValueCount(2495), 0);
    // The engine itself was initialised, but without a driven pre-processor the combined result
    // stays false.
    EXPECT_FALSE(lone.Terminate());
}

TEST(PlugInHandlerFactoryTest, ALibraryWithoutPreProcessorGivesPlainHandlers)
{
    testing::FakeEngineLibrary fake;
    DynamicLibrary library;
    const PlugInHandler::FactoryPair factories = PlugInHandler::LoadPlugIn(library, fake.Path());
    ASSERT_NE(factories.processorFactory, nullptr);
    ASSERT_EQ(factories.preProcessorFactory, nullptr);
    std::unique_ptr<PrePlugInHandler> shared;
    {
        // The inner scope destroys the handler before its factory is deleted below.
        auto handler = CreatePlugInHandler("Plain", 3, factories, shared, nullptr);
        EXPECT_EQ(dynamic_cast<MultiPlugInHandler*>(handler.get()), nullptr);
        // The slot stays empty, so a plain library leaves no shared handler behind.
        EXPECT_EQ(shared, nullptr);
        ASSERT_TRUE(handler->Initialize(false));
        EXPECT_FALSE(handler->IsPreProcessorParam(0));
        // With no pre-processor, an identifier far past the processor's eight parameters is still
        // not taken for a pre-processor's.
        EXPECT_FALSE(handler->IsPreProcessorParam(100000));
        EXPECT_FALSE(handler->DrivesPreProcessor());
    }
    // LoadPlugIn hands out raw pointers, which the test deletes here while the library object is
    // still in scope.
    delete factories.processorFactory;
}

TEST(PlugInHandlerFactoryTest, ALibraryWithAPreProcessorIsChainedInFrontOfItsEngines)
{
    // Selects the build of the fake library that also offers a pre-processor.
    testing::FakeEngineLibrary fake(MORV_FAKE_ENGINE_PRE_PATH);
    DynamicLibrary library;
    const PlugInHandler::FactoryPair factories = PlugInHandler::LoadPlugIn(library, fake.Path());
    ASSERT_NE(factories.processorFactory, nullptr);
    ASSERT_NE(factories.preProcessorFactory, nullptr);
    std::unique_ptr<PrePlugInHandler> shared;
    {
        auto first = CreatePlugInHandler("Engine", 3, factories, shared, nullptr);
        // Never initialised: it is here to show that a second engine does not take over driving.
        auto second = CreatePlugInHandler("Engine", 3, factories, shared, nullptr);
        ASSERT_NE(shared, nullptr);
        EXPECT_TRUE(first->DrivesPreProcessor());
        EXPECT_FALSE(second->DrivesPreProcessor());
        ASSERT_TRUE(first->Initialize(false));
        // The fake's eight parameters, then the pre-processor's eight.
        EXPECT_EQ(shared->GetIdOffset(), 8u);
        EXPECT_TRUE(first->IsPreProcessorParam(8));
        fake.ClearLog();
        first->SetParameterChange({10, 0, 0.5f});
        // Identifier 10 less the offset of 8 is the pre-processor's index 2.
        EXPECT_EQ(fake.CallLog(), "8:2=0.5");
        EXPECT_TRUE(first->Terminate());
        // Engines go before the shared handler they point to.
        first.reset();
        second.reset();
        shared.reset();
    }
    // Both factories are deleted after the engines and the shared handler made from them.
    delete factories.processorFactory;
    delete factories.preProcessorFactory;
}

} // namespace
} // namespace Brenvik::WrapperLib
