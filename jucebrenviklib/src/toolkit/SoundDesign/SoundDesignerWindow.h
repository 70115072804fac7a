#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/BottomInfoBar.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/ToolbarSoundDesigner.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

// The pages, tabs on the left; the page shown is the controller's tab.
class Tab : public juce::TabbedComponent
{
public:
    static constexpr int kDepth = 40;
    static constexpr juce::uint32 kColour = 0xFF27272D;

    Tab(SoundDesignerModeController& controller, ToolbarSoundDesigner& toolbar);
    void currentTabChanged(int index, const juce::String& name) override;

private:
    SoundDesignerModeController& mController;
    ToolbarSoundDesigner& mToolbar;
};

// Toolbar on top, pages in the middle, information bar at the bottom.
class ContentWindow : public juce::Component
{
public:
    ContentWindow(ToolbarSoundDesigner& toolbar, BottomInfoBar& infoBar, Tab& tabs);
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Colour mBackground{0xFF1B1B20};
    ToolbarSoundDesigner& mToolbar;
    BottomInfoBar& mInfoBar;
    Tab& mTabs;
};

// The window of the sound-design tools, opened from the preset browser's
// settings menu; it owns the controller that its pages share, and destroys
// it last.
class SoundDesignerWindow : public juce::DocumentWindow
{
public:
    static constexpr int32_t kProductId = 51;

    // onDesktop false: built off the desktop, for pictures of it.
    SoundDesignerWindow(IPresetManager& presetManager, bool ordinaryWindow, float width, float height,
                        bool onDesktop = true);
    ~SoundDesignerWindow() override;

    // Builds the controller, the bars and the pages.
    void Init();
    void closeButtonPressed() override;
    std::function<void()> onClose;

    SoundDesignerModeController* GetController() const { return mController.get(); }
    Tab* GetTabs() const { return mTabs.get(); }
    ToolbarSoundDesigner* GetToolbar() const { return mToolbar.get(); }
    BottomInfoBar* GetInfoBar() const { return mInfoBar.get(); }

    // Centred on the main display's user area: 3/8 wide, 7/8 high.
    static juce::Rectangle<int> BoundsOn(juce::Rectangle<int> userArea);

protected:
    virtual std::unique_ptr<SoundDesignerModeController> CreateController();
    virtual std::unique_ptr<Tab> CreateTabs();
    virtual std::unique_ptr<ToolbarSoundDesigner> CreateToolbar();
    virtual std::unique_ptr<BottomInfoBar> CreateInfoBar();

private:
    IPresetManager& mPresetManager;
    std::unique_ptr<SoundDesignerModeController> mController;
    std::unique_ptr<Tab> mTabs;
    std::unique_ptr<ToolbarSoundDesigner> mToolbar;
    std::unique_ptr<BottomInfoBar> mInfoBar;
    std::unique_ptr<ContentWindow> mContent;
    bool mOrdinaryWindow;
    float mWidth;
    float mHeight;
};

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
