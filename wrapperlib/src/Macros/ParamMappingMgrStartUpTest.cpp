#include <gtest/gtest.h>

#include <string>

#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The mapping configuration as the controller's start-up reads it.
TEST(ParamMappingMgrStartUpTest, ABrokenMappingFileFailsInitialize)
{
    // One resources folder for both runs: the process reads a contents file
    // once, so a second folder would fail on its contents, not its mapping.
    fixture::ControllerRig rig;
    rig.Write("Morv V.xml", fixture::FakeContents());
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
    for (const bool broken : {false, true})
    {
        rig.Write("mapping.pref.xml", broken ? "<rootnode><param name=\"A\"></rootnode>" : "<rootnode/>");
        auto* controller = new fixture::TestController();
        controller->LocateResources(rig.Resources() + "/Morv V");

        EXPECT_EQ(controller->initialize(nullptr), broken ? Steinberg::kResultFalse : Steinberg::kResultOk);
        EXPECT_EQ(controller->GetParamMappingMgr().mReady, !broken);
        EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
        EXPECT_EQ(controller->GetParamMappingMgr().GetPresetManager(), nullptr);
        controller->release();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
