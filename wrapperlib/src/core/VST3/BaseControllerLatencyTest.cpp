/*
 * Starts a controller on a fake engine, changes the sample rate through setupProcessing and
 * compares the reported latency and the restarts that reached the host. LatencyProduct fixes the
 * order: files and engine link first, then the controller, initialize, and last the recording
 * handler. A product without the engine goes through the same steps to show that a failed start
 * still answers.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/EditRecorder.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Vst = Steinberg::Vst;
using fixture::ControllerRig;

struct LatencyProduct
{
    explicit LatencyProduct(bool withEngine)
    {
        rig.Write("Morv V.xml", fixture::FakeContents());
        rig.Write("Morv V_gui.xml", fixture::GuiXml());
        if (withEngine)
            rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
        controller = new fixture::TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        // Without its engine the host is told that the start failed.
        EXPECT_EQ(controller->initialize(nullptr),
                  withEngine ? Steinberg::kResultOk : Steinberg::kResultFalse);
        controller->setComponentHandler(&host);
    }
    // Runs before the members are destroyed, so the controller lets go of the recorder and is
    // released while the recorder and the resources folder still exist.
    ~LatencyProduct()
    {
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
    }
    void SetUp(double rate)
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, rate};
        ASSERT_EQ(controller->setupProcessing(setup), Steinberg::kResultOk);
    }

    testing::FakeEngineLibrary fake;
    ControllerRig rig;
    fixture::EditRecorder host;
    fixture::TestController* controller = nullptr;
};

TEST(BaseControllerLatencyTest, LatencyIsTheEngineBlockAndChangesAreAnnounced)
{
    LatencyProduct product(true);
    struct Step
    {
        double rate;
        Steinberg::uint32 latency;
    };
    // About 1 ms in whole groups of four samples.
    const std::vector<Step> steps = {
        {44100.0, 44}, {44100.0, 44}, {48000.0, 48}, {96000.0, 96}, {44100.0, 44}};
    Steinberg::uint32 previous = product.controller->getLatencySamples();
    size_t restarts = 0;
    for (const Step& step : steps)
    {
        product.SetUp(step.rate);
        EXPECT_EQ(product.controller->getLatencySamples(), step.latency) << step.rate;
        // Told once per change, never for the same answer.
        restarts += step.latency != previous ? 1 : 0;
        previous = step.latency;
        EXPECT_EQ(product.host.Restarts(), std::vector<Steinberg::int32>(restarts, Vst::kLatencyChanged))
            << step.rate;
    }
    // 44 to 48, 48 to 96 and 96 to 44 make three; the first step adds a fourth if the latency
    // after initialize was not 44.
    EXPECT_GE(restarts, 3u);
}

TEST(BaseControllerLatencyTest, NoEngineHasNoLatency)
{
    LatencyProduct product(false);
    EXPECT_EQ(product.controller->getLatencySamples(), 0u);
    // setupProcessing must succeed after a failed initialize too; 0 stays 0, so no restart is due.
    product.SetUp(48000.0);
    EXPECT_EQ(product.controller->getLatencySamples(), 0u);
    EXPECT_TRUE(product.host.Restarts().empty());
}

} // namespace
} // namespace Brenvik::WrapperLib
