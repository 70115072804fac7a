#include <gtest/gtest.h>

#include <string>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The mapping and actions files as the controller's start-up reads them: a
// broken one costs what it configures, logged, never the plug-in.
TEST(ParamMappingMgrStartUpTest, ABrokenMappingOrActionsFileIsLoggedAndThePlugInLoadsWithoutIt)
{
    // One resources folder for every run: the process reads a contents file
    // once, so a second folder would fail on its contents, not its mapping.
    fixture::ControllerRig rig;
    rig.Write("Morv V.xml", fixture::FakeContents());
    rig.Write("Morv V_gui.xml", fixture::GuiXml());
    rig.LinkEngine("libfakeengine.so", MORV_FAKE_ENGINE_PATH);
    const std::string broken =
        std::string("<rootnode><param name=\"A\"></rootnode>") + std::string(64, '\x07');
    const struct
    {
        const char* mapping;
        const char* actions;
        const char* logged;
    } cases[] = {
        {"<rootnode/>", "<rootnode/>", nullptr},
        {broken.c_str(), "<rootnode/>", "The mapping file could not be read"},
        {"<rootnode/>", broken.c_str(), "The actions file could not be read"},
    };
    for (const auto& c : cases)
    {
        rig.Write("mapping.pref.xml", c.mapping);
        rig.Write("Morv V_actions.xml", c.actions);
        ::Brenvik::testing::LogCapture log({"init"});
        auto* controller = new fixture::TestController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");

        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk) << c.mapping << c.actions;
        EXPECT_TRUE(controller->GetParamMappingMgr().mReady);
        EXPECT_EQ(log.Matching("could not be read").size(), c.logged != nullptr ? 1u : 0u);
        if (c.logged != nullptr)
        {
            EXPECT_EQ(log.Matching(c.logged).size(), 1u);
        }
        EXPECT_EQ(controller->terminate(), Steinberg::kResultOk);
        EXPECT_EQ(controller->GetParamMappingMgr().GetPresetManager(), nullptr);
        controller->release();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
