#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::TestController;

// The connected controller's name is kept even when the preset manager has
// no browser yet; the browser's absence is logged, not thrown at the port
// scan or the host call that named the controller.
TEST(HardwareControlsTest, AControllerNameWithoutBrowserIsKeptAndTheRefusalLogged)
{
    auto* controller = new TestController();
    controller->mPresetManager = std::make_unique<PresetManager>(controller);
    ASSERT_EQ(controller->GetPresetManager()->GetBrowserController(), nullptr);
    {
        Brenvik::testing::LogCapture log({"controllers"});
        EXPECT_NO_THROW(controller->GetHardwareControls().SetMidiControllerName("KeyLab 61"));
        EXPECT_EQ(
            log.Matching("The preset Browser Controller hasn't been created yet: the controller KeyLab 61 "
                         "is not given to the browser")
                .size(),
            1u);
    }
    std::string stored;
    EXPECT_TRUE(
        controller->GetParameters().GetSlot(0, false).mPreferences.GetGuiString("MidiController", stored));
    EXPECT_EQ(stored, "KeyLab 61");
    controller->mPresetManager.reset();
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
