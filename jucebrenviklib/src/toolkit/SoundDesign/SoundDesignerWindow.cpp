/*
 * Puts together the sound-design window: a toolbar above, tabbed pages in the middle and an
 * information bar below, sharing one controller. Init makes the controller first, then the
 * toolbar, the info bar and the pages, because the later factories dereference earlier results.
 * ContentWindow arranges the views by reference while SoundDesignerWindow owns them. Switching
 * pages runs Tab::currentTabChanged, which records the page number in the controller and shows or
 * hides the toolbar's validate button.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/SoundDesignerWindow.h"

#include <algorithm>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabExport.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabPresetValidator.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/TabUtils.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

Tab::Tab(SoundDesignerModeController& controller, ToolbarSoundDesigner& toolbar)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtLeft), mController(controller), mToolbar(toolbar)
{
}

// Pages are told apart by the names given to addTab in CreateTabs, so a renamed page needs its new
// name here too; an unmatched name leaves controller and button as they were. Adding the first
// page selects it, so this already runs inside CreateTabs.
void Tab::currentTabChanged(int /*index*/, const juce::String& name)
{
    juce::TextButton& validate = mToolbar.GetValidateButton();
    if (name == "Validation")
    {
        mController.currentTab = 0;
        validate.setVisible(true);
        if (validate.getButtonText() != "Validate/Refresh")
            validate.setButtonText("Validate/Refresh");
    }
    else if (name == "Utilities" || name == "Export")
    {
        mController.currentTab = name == "Utilities" ? 1 : 2;
        validate.setVisible(false);
    }
}

ContentWindow::ContentWindow(ToolbarSoundDesigner& toolbar, BottomInfoBar& infoBar, Tab& tabs)
    : mToolbar(toolbar), mInfoBar(infoBar), mTabs(tabs)
{
    addAndMakeVisible(mToolbar);
    addAndMakeVisible(mTabs);
    addAndMakeVisible(mInfoBar);
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void ContentWindow::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int top = std::min(height, height / 32);
    const int bottom = std::min(height - top, height / 24);
    mToolbar.setBounds(0, 0, width, top);
    mInfoBar.setBounds(0, height - bottom, width, bottom);
    mTabs.setBounds(0, top, width, height - top - bottom);
}

// Builds no views: the factories are virtual, and calls from a constructor would not reach a
// derived class's overrides. Until Init has run, the getters return null.
SoundDesignerWindow::SoundDesignerWindow(IPresetManager& presetManager, bool ordinaryWindow, float width,
                                         float height, bool onDesktop)
    : juce::DocumentWindow("Sound Design Manager", juce::Colour(0xFFF0F0F0), juce::DocumentWindow::allButtons,
                           onDesktop),
      mPresetManager(presetManager), mOrdinaryWindow(ordinaryWindow), mWidth(width), mHeight(height)
{
}

SoundDesignerWindow::~SoundDesignerWindow()
{
    // The views go before the controller they point to.
    clearContentComponent();
    // The content was set as non-owned, so the call above just detaches it and this reset deletes
    // it.
    mContent.reset();
    mInfoBar.reset();
    mToolbar.reset();
    mTabs.reset();
    mController.reset();
}

std::unique_ptr<SoundDesignerModeController> SoundDesignerWindow::CreateController()
{
    return std::make_unique<SoundDesignerModeController>(mPresetManager, kProductId);
}

std::unique_ptr<ToolbarSoundDesigner> SoundDesignerWindow::CreateToolbar()
{
    return std::make_unique<ToolbarSoundDesigner>(*mController);
}

std::unique_ptr<BottomInfoBar> SoundDesignerWindow::CreateInfoBar()
{
    return std::make_unique<BottomInfoBar>(*mController);
}

std::unique_ptr<Tab> SoundDesignerWindow::CreateTabs()
{
    auto tabs = std::make_unique<Tab>(*mController, *mToolbar);
    const juce::Colour colour(Tab::kColour);
    tabs->addTab("Validation", colour, new TabPresetValidator(*mController, mWidth - 40.0f, mHeight), true);
    // The validator mode shows the Validation page alone.
    if (!mPresetManager.IsDesignerModeB())
    {
        tabs->addTab("Utilities", colour, new TabUtils(mController.get()), true);
        tabs->addTab("Export", colour, new TabExport(*mController), true);
    }
    if (tabs->getTabBarDepth() != Tab::kDepth)
        tabs->setTabBarDepth(Tab::kDepth);
    tabs->resized();
    return tabs;
}

void SoundDesignerWindow::Init()
{
    mController = CreateController();
    mToolbar = CreateToolbar();
    mInfoBar = CreateInfoBar();
    mTabs = CreateTabs();
    auto content = std::make_unique<ContentWindow>(*mToolbar, *mInfoBar, *mTabs);
    // The window keeps a plain pointer while mContent takes ownership; moving the unique_ptr
    // leaves the object where it is. False keeps the window from resizing itself to the content.
    setContentNonOwned(content.get(), false);
    mContent = std::move(content);
    if (!mOrdinaryWindow)
        setAlwaysOnTop(true);
    setResizable(true, true);
}

void SoundDesignerWindow::closeButtonPressed()
{
    // The window neither hides nor deletes itself here; that is left to the callback.
    if (onClose)
        onClose();
}

// Each offset is half the area less half the window's own size, multiplied before dividing to lose
// less in rounding. An area of 1920 by 1080 at the origin gives x 960 - 360 = 600, y 540 - 472 =
// 68 and a size of 720 by 945.
juce::Rectangle<int> SoundDesignerWindow::BoundsOn(juce::Rectangle<int> userArea)
{
    const int width = userArea.getWidth();
    const int height = userArea.getHeight();
    return {width / 2 - 3 * width / 16, height / 2 - 7 * height / 16, 3 * width / 8, 7 * height / 8};
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
