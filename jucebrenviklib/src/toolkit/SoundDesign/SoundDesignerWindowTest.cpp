/*
 * Checks the sound-design window without putting it on the desktop: when the settings menu offers
 * it, which pages each mode gets, and how page switches reach the controller and the validate
 * button. The longest test writes a preset, lays the content out at a known size, runs a
 * validation from the toolbar and compares two pages with approved pictures. Its steps build on
 * each other, since the pictures show the state that the validation and the second resize leave
 * behind.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/basics/PresetBrowserPreferenceKeys.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/SoundDesignerWindow.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabExport.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabPresetValidator.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/fixtures/SoundDesignViewRig.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::WindowTest
{
namespace
{

using Brenvik::testing::SoundDesignViewRig;

// Longest wait for the controller's task, so that a stuck one fails the test rather than hanging
// it.
constexpr std::chrono::seconds kBound{10};

// The iterator's true makes it walk submenus as well. Whole texts are compared, so the item's
// trailing space has to be part of the text asked for.
bool MenuHas(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator items(menu, true); items.next();)
    {
        if (items.getItem().text == text)
            return true;
    }
    return false;
}

TEST(SoundDesignerWindowTest, TheSettingsMenuOffersTheWindowInSoundDesignModeOnly)
{
    SoundDesignViewRig rig;
    BrowserToolbarPreset designer("bar", &rig.manager, false, 0, 0);
    EXPECT_TRUE(MenuHas(designer.BuildSettingsMenu(), "Open Sound Design Window "));
    WrapperLib::PresetManager plain(nullptr);
    BrowserToolbarPreset user("bar", &plain, false, 0, 0);
    // The expected value comes from the manager's own two flags, so the check holds whichever mode
    // this manager reports.
    EXPECT_EQ(MenuHas(user.BuildSettingsMenu(), "Open Sound Design Window "),
              plain.IsSoundDesignMode() || plain.IsDesignerModeB());

    EXPECT_EQ(SoundDesignerWindow::BoundsOn({0, 0, 1920, 1080}), juce::Rectangle<int>(600, 68, 720, 945));
}

// A validator's preset manager: checks presets, makes none.
class ValidatorPresetManager : public WrapperLib::PresetManager
{
public:
    ValidatorPresetManager() : WrapperLib::PresetManager(nullptr) {}
    // Takes the branch in CreateTabs that stops after the Validation page.
    bool IsDesignerModeB() override { return true; }
};

TEST(SoundDesignerWindowTest, TheValidatorModeShowsTheValidationPageAlone)
{
    SoundDesignViewRig rig;
    ValidatorPresetManager validator;
    SoundDesignerWindow window(validator, true, 1440.0f, 900.0f, false);
    window.Init();
    ASSERT_EQ(window.GetTabs()->getNumTabs(), 1);
    EXPECT_EQ(window.GetTabs()->getTabNames()[0], "Validation");
}

TEST(SoundDesignerWindowTest, TheWindowHoldsTheBarsAndTheValidationPage)
{
    SoundDesignViewRig rig;
    PresetData preset;
    preset.id.name = "bass_line for the night";
    preset.id.pack = "Night Pack";
    preset.id.isFactory = true;
    // Same number as SoundDesignerWindow::kProductId, which the window passes to its controller.
    preset.id.instrumentId = 51;
    preset.id.soundDesigner = "Brenvik";
    preset.id.type = "Bass";
    preset.id.subtype = "Bass Line";
    preset.id.comment = "warm";
    rig.Write(preset);
    rig.Start();
    // A folder of the same name everywhere: the Export page's picture shows it.
    rig.manager.SetSlotPreferenceText(std::string(PresetBrowserPreferenceKeys::kSoundDesignExportFolderPath),
                                      "/home/designer/Exports", false, 0);
    SoundDesignerWindow window(rig.manager, true, 1440.0f, 900.0f, false);
    window.Init();
    ASSERT_NE(window.GetController(), nullptr);
    Tab& tabs = *window.GetTabs();
    ASSERT_EQ(tabs.getNumTabs(), 3);
    EXPECT_EQ(tabs.getTabNames()[0], "Validation");
    EXPECT_EQ(tabs.getTabNames()[1], "Utilities");
    EXPECT_EQ(tabs.getTabNames()[2], "Export");
    EXPECT_NE(dynamic_cast<TabExport*>(tabs.getTabContentComponent(2)), nullptr);
    juce::TextButton& validate = window.GetToolbar()->GetValidateButton();
    // No page has been picked yet: adding the first one in Init selected it and so ran
    // currentTabChanged.
    EXPECT_EQ(validate.getButtonText(), "Validate/Refresh");
    // The other pages have no use for the validate button.
    tabs.setCurrentTabIndex(2);
    EXPECT_FALSE(validate.isVisible());
    EXPECT_EQ(window.GetController()->currentTab, 2);
    tabs.setCurrentTabIndex(1);
    EXPECT_FALSE(validate.isVisible());
    EXPECT_EQ(window.GetController()->currentTab, 1);
    tabs.setCurrentTabIndex(0);
    EXPECT_TRUE(validate.isVisible());
    EXPECT_EQ(validate.getButtonText(), "Validate/Refresh");
    EXPECT_EQ(window.GetController()->currentTab, 0);

    juce::Component& content = *window.getContentComponent();
    // setSize lays the content out at once: 100 / 32 = 3 for the toolbar, 100 / 24 = 4 for the bar
    // at y 100 - 4 = 96, and 100 - 3 - 4 = 93 for the pages from y 3.
    content.setSize(540, 100);
    EXPECT_EQ(window.GetToolbar()->getHeight(), 3);
    EXPECT_EQ(window.GetInfoBar()->getBounds(), juce::Rectangle<int>(0, 96, 540, 4));
    EXPECT_EQ(tabs.getBounds(), juce::Rectangle<int>(0, 3, 540, 93));

    // A validation from the toolbar, as the user starts it.
    content.setSize(900, 640);
    SoundDesignerModeController& controller = *window.GetController();
    ToolbarSoundDesigner& toolbar = *window.GetToolbar();
    toolbar.GetComboBox().FillPackList();
    // Id 0 means no selection in a ComboBox, so the entries start at 1. This selection is silent,
    // so the listener is called by hand next.
    toolbar.GetComboBox().setSelectedId(1, juce::dontSendNotification);
    toolbar.comboBoxChanged(&toolbar.GetComboBox());
    ASSERT_TRUE(controller.WaitForTask(kBound));
    // The bar tells the page, then fades until its timer stops.
    BottomInfoBar& bar = *window.GetInfoBar();
    // The timer's callback is called by hand, as the test runs no message loop. The first tick
    // runs even if the timer is idle, and 200 ticks are the cap if it does not stop.
    for (int tick = 0; tick < 200 && (tick == 0 || bar.isTimerRunning()); ++tick)
        bar.timerCallback();
    EXPECT_FALSE(bar.GetCancelButton().isVisible());
    EXPECT_EQ(controller.GetStatus().text, "Night Pack is not valid");
    auto* page = dynamic_cast<TabPresetValidator*>(tabs.getTabContentComponent(0));
    ASSERT_NE(page, nullptr);
    page->SetWideOverride(1);
    page->resized();
    EXPECT_FALSE(page->GetErrorsContainer().GetGroups().empty());
    // The shared look carries what earlier tests of the process set.
    BaseLookAndFeel look("picture");
    // The look is destroyed before the window, which was declared earlier, so the combo box has to
    // let go of it again below. The checks in between are EXPECTs, which do not return early and
    // skip that.
    toolbar.GetComboBox().setLookAndFeel(&look);
    // Scale 1.0 gives a picture of 900 by 640 pixels whatever the display's scale.
    const juce::Image picture = content.createComponentSnapshot(content.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "validation"));
    tabs.setCurrentTabIndex(tabs.getNumTabs() - 1);
    const juce::Image exportPicture = content.createComponentSnapshot(content.getLocalBounds(), true, 1.0f);
    toolbar.GetComboBox().setLookAndFeel(nullptr);
    EXPECT_TRUE(testing::MatchesApprovedPicture(exportPicture, "export"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::WindowTest
