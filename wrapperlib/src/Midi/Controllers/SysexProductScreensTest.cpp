// The controller screens the product ships, built from its own resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SourceRoot.h"
#include "wrapperlib/src/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/Midi/Controllers/Dorvel3/fixtures/DRV3Rig.h"
#include "wrapperlib/src/Midi/Controllers/SysexComponent.h"
#include "wrapperlib/src/Midi/Controllers/SysexShared.h"
#include "wrapperlib/src/Midi/Controllers/SysexUIBuilder.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The third model on the fake port, with the product's resources.
class ProductScreensRig : public testing::Drv3Rig
{
public:
    ProductScreensRig() : mSavedResources(Resources::GetInstance()->GetResourcesFolder())
    {
        Resources::GetInstance()->SetResourcesFolder(std::string(Brenvik::testing::kSourceRoot) +
                                                     "/resources/");
    }
    ~ProductScreensRig() { Resources::GetInstance()->SetResourcesFolder(mSavedResources); }
    ProductScreensRig(const ProductScreensRig&) = delete;
    ProductScreensRig& operator=(const ProductScreensRig&) = delete;

    SysexComponent& Component(const std::string& name)
    {
        return *Hw().GetSysexScreenTree().Shared()->components.at(name);
    }

private:
    std::string mSavedResources;
};

std::string Hex(const std::vector<std::string>& messages)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::string& message : messages)
    {
        for (const char byte : message)
        {
            text += kDigits[(static_cast<unsigned char>(byte) >> 4) & 0xF];
            text += kDigits[static_cast<unsigned char>(byte) & 0xF];
            text += ' ';
        }
        text += "| ";
    }
    return text;
}

TEST(SysexProductScreens, TheShippedThirdModelDescriptionBuildsWithoutAnError)
{
    ProductScreensRig rig;
    Brenvik::testing::LogCapture log({"controllers", "controllers ", "gui"}, kLogWarning);
    rig.Run(
        [&]
        {
            ASSERT_TRUE(rig.Hw().BuildSysexBrowser("Dorvel mk3", true))
                << rig.Hw().GetSysexScreenTree().LastError();
            auto* browser = dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser());
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root()->name, "Dorvel mk3");
            EXPECT_EQ(browser->name, "Browser");
            std::vector<std::string> names;
            for (const auto& child : browser->children)
                names.push_back(child->name + (child->visible ? "" : " (hidden)"));
            EXPECT_EQ(names, (std::vector<std::string>{"Browse Presets", "Browse Part Presets (hidden)",
                                                       "More Menu (hidden)", "Playlists (hidden)"}));

            // Browsing for a part shows the part's screen in place of the
            // preset screen, and back.
            browser->hotswappedSlotChanged(1);
            EXPECT_FALSE(rig.Component("Browse Presets").visible);
            EXPECT_TRUE(rig.Component("Browse Part Presets").visible);
            browser->hotswappedSlotChanged(0);
            EXPECT_TRUE(rig.Component("Browse Presets").visible);
            EXPECT_FALSE(rig.Component("Browse Part Presets").visible);
        });
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST(SysexProductScreens, ASoftConnectRedrawsTheShippedScreens)
{
    ProductScreensRig rig;
    // Chosen as the plug-in does: built, then the current preset shown.
    rig.Run(
        [&]
        {
            rig.controller.SetMidiControllerName("Dorvel mk3");
            ASSERT_NE(rig.Hw().GetControllerBrowser(), nullptr);
            rig.Component("Browse Presets").timerCallback(SysexComponent::kRefreshTimer);
        });
    rig.Messages();
    rig.Run([&] { rig.Hw().OnSoftConnect(); });
    const std::vector<std::string> messages = rig.Messages();
    // The eight display buttons cleared, then the preset screen: no preset
    // loaded, no type, no icons.
    EXPECT_EQ(Hex(messages), "01 00 00 00 | 02 00 00 00 | 03 00 00 00 | 04 00 00 00 | 05 00 00 00 | "
                             "06 00 00 00 | 07 00 00 00 | 08 00 00 00 | "
                             "0C 00 42 72 6F 77 73 65 20 74 6F 20 6C 6F 61 64 00 01 00 00 03 00 04 00 00 | ");
    EXPECT_EQ(messages.back(), DRV3::TwoLineMsg({"Browse to load", 0, false}, {"", 0, false}));
}

TEST(SysexProductScreens, ChoosingTheControllerBuildsItsScreens)
{
    ProductScreensRig rig;
    rig.Run(
        [&]
        {
            rig.controller.SetMidiControllerName("Dorvel mk3");
            ASSERT_NE(rig.Hw().GetSysexScreenTree().Root(), nullptr);
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root()->name, "Dorvel mk3");
            EXPECT_NE(dynamic_cast<DRV3Browser*>(rig.Hw().GetControllerBrowser()), nullptr);

            // A controller without screens of its own leaves none.
            rig.controller.SetMidiControllerName("Generic keyboard");
            EXPECT_EQ(rig.Hw().GetSysexScreenTree().Root(), nullptr);
            EXPECT_EQ(rig.Hw().GetControllerBrowser(), nullptr);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
