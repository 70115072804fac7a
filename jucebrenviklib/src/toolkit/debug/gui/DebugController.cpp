/*
 * Hosts the debug panels and turns Alt-clicks on components into one shared selection, mSelected.
 * onSmartComponentClicked first handles the tool's own three buttons, then passes a newly selected
 * component to the mover, the parameter editor and, if its window is open, the widget editor. The
 * selection ends through ClearSelection, which restores the component and detaches the panels, or
 * through a deletion notice, which leaves the component alone. DebugWindow wraps the controller in
 * a desktop window and hands its close button to onClose.
 */
#include "jucebrenviklib/src/toolkit/debug/gui/DebugController.h"

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BaseView.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/debug/gui/LogLevelEditor.h"
#include "jucebrenviklib/src/toolkit/debug/gui/SmartComponentMover.h"
#include "jucebrenviklib/src/toolkit/debug/gui/WidgetEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

using DeclarativeUI::SmartComponent;

// The caller owns the returned button; parent merely displays it. With a null listener, no click
// listener is added.
std::unique_ptr<Button> DebugController::CreateButton(juce::Component& parent,
                                                      DeclarativeUI::ISmartComponentListener* listener,
                                                      const std::string& name, const std::string& text)
{
    const AColour& colours = *CSingleton<AColour>::GetInstance();
    const juce::Colour background = colours.GetColour("popupmenu-bg");
    const juce::Colour textColour = colours.GetColour("popupmenu-text");
    auto button = std::make_unique<Button>(name, false);
    button->SetAlphaHitTest(true);
    button->SetText(text);
    button->GetBackground().SetColour(background);
    button->SetTextColour(textColour);
    ToggleAttribute states;
    // Off by default; the constructor turns it on afterwards for the repaint button. The text
    // colour is the same in both states, so the background is what marks a button as on.
    states.toggleable = false;
    states.backgroundOn = juce::Colour(0xFF00BCFAu);
    states.textColourOn = textColour;
    button->SetToggleAttributes(states);
    // The drawables' colours become the off colours.
    button->UpdateAfterChildrenLoading();
    if (listener != nullptr)
        button->AddListener(listener);
    button->setVisible(true);
    parent.addAndMakeVisible(button.get());
    return button;
}

DebugController::DebugController(IPresetManager* presetManager, bool openWidgetEditor)
    : ISmartComponentListener("Debug Tool Listener"), SmartComponent("Debug Tool"),
      mPresetManager(presetManager)
{
    mRebuildButton = CreateButton(*this, this, "Rebuild_Button", "Rebuild");
    mRepaintButton = CreateButton(*this, this, "Debug Repaint", "Show Repaint Zones");
    mWidgetEditorButton = CreateButton(*this, this, "Widget Editor", "Widget Editor");
    mRepaintButton->SetToggleable(true);
    mMover = std::make_unique<SmartComponentMover>("Component Mover");
    addAndMakeVisible(mMover.get());
    mParamEditor = std::make_unique<SmartComponentParamEditor>("Component Param Editor");
    addAndMakeVisible(mParamEditor.get());
    mLogLevelEditor = std::make_unique<LogLevelEditor>("Log Level Editor");
    addAndMakeVisible(mLogLevelEditor.get());
    if (openWidgetEditor)
        OpenWidgetEditor();
}

DebugController::~DebugController()
{
    // The timer stops first so that its callback cannot run during teardown. ClearSelection
    // follows while the mover and the parameter editor still exist, because it detaches both.
    stopTimer();
    ClearSelection();
    mView = nullptr;
    mWidgetEditorWindow.reset();
    mWidgetEditorButton.reset();
    mRepaintButton.reset();
    mRebuildButton.reset();
    mLogLevelEditor.reset();
    mParamEditor.reset();
    mMover.reset();
}

void DebugController::UpdateChildrenBounds()
{
    const int w = getWidth();
    mMover->setBounds(0, 0, w, 250);
    mParamEditor->setBounds(0, 250, w, 180);
    mLogLevelEditor->setBounds(0, 430, w, 180);
    // The buttons are 140 wide and centred at one fifth, one half and four fifths of the width. At
    // 500 wide they start at 30, 180 and 330, which leaves gaps of 10.
    mRebuildButton->setBounds(w / 5 - 70, 630, 140, 35);
    mRepaintButton->setBounds(w / 2 - 70, 630, 140, 35);
    mWidgetEditorButton->setBounds((4 * w) / 5 - 70, 630, 140, 35);
    // The text part keeps sizes in design units, as the title labels do.
    for (Button* button : {mRebuildButton.get(), mRepaintButton.get(), mWidgetEditorButton.get()})
        button->GetTextPart().SetFontSize(12.0f);
    // The panels lay out their children after their own bounds are set above.
    mParamEditor->UpdateChildrenBounds();
    mMover->UpdateChildrenBounds();
    mParamEditor->repaint();
    mMover->repaint();
}

void DebugController::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    if (component == nullptr)
        return;
    // The tool's own buttons are tested before the Alt key, so an Alt-click on one presses it and
    // does not select it.
    if (component == mRebuildButton.get())
    {
        if (mView != nullptr)
            mView->RequestRebuild();
        return;
    }
    if (component == mRepaintButton.get())
    {
        DeclarativeUI::ViewComp* root = mView != nullptr ? mView->GetRootView() : nullptr;
        if (root != nullptr)
        {
            const bool on = mRepaintButton->GetToggleState();
            // The extra repaint is requested just when the display goes from on to off. Without a
            // view or a root, the click changes nothing here.
            if (!on && root->GetDebugRepaints())
                root->repaint();
            root->SetDebugRepaints(on);
        }
        return;
    }
    if (component == mWidgetEditorButton.get())
    {
        OpenWidgetEditor();
        return;
    }
    if (!e.mods.isAltDown())
        return;
    // A second Alt-click on the selected component deselects it, though not at once: timerCallback
    // does it about 20 ms later.
    if (component == mSelected)
    {
        // The release that follows still reaches the selection.
        startTimer(20);
        return;
    }
    // Has to run before mSelected is overwritten, since it finds the old component, with its flag
    // and highlight, through that pointer.
    ClearSelection();
    mSelected = component;
    DeclarativeUI::SetDebugSelected(*mSelected, true);
    mSelected->SetHighlighted(true);
    mSelected->repaint();
    setWantsKeyboardFocus(true);
    // JUCE expects a component to be showing when it grabs the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    mMover->AttachComponent(mSelected);
    mParamEditor->AttachComponent(mSelected);
    if (mWidgetEditorWindow != nullptr)
    {
        if (WidgetEditorAdvancedPanel* panel = mWidgetEditorWindow->GetEditor().GetAdvancedPanel())
        {
            panel->LoadSelectedComponent(mSelected);
            if (panel->GetPanelComponent() != nullptr)
                panel->GetPanelComponent()->repaint();
        }
    }
}

void DebugController::timerCallback()
{
    ClearSelection();
    // A juce::Timer repeats until stopped, so this makes the delay a one-shot.
    stopTimer();
}

void DebugController::DetachPanels()
{
    mParamEditor->DetachComponent();
    mMover->DetachComponent();
}

// Needs mSelected to be null or alive, which onSmartComponentDeleted ensures by dropping a deleted
// one. The pointer is cleared last, after the component has been restored and the panels detached.
void DebugController::ClearSelection()
{
    if (mSelected == nullptr)
        return;
    DeclarativeUI::SetDebugSelected(*mSelected, false);
    mSelected->SetHighlighted(false);
    mSelected->repaint();
    DetachPanels();
    mSelected = nullptr;
}

void DebugController::onSmartComponentDeleted(SmartComponent* component)
{
    // Notices about components other than the selected one are ignored. ClearSelection is not used
    // here because it would write to the component being deleted.
    if (component != mSelected || component == nullptr)
        return;
    // The panels heard of it themselves; the component is not touched.
    mSelected = nullptr;
    DetachPanels();
}

void DebugController::OpenWidgetEditor()
{
    // One window at a time: a further request does nothing while one is held.
    if (mWidgetEditorWindow != nullptr)
        return;
    auto window = std::make_unique<WidgetEditorWindow>(mPresetManager);
    // A window that failed to build stays held and hidden: the button then
    // does nothing until this window closes.
    window->Build();
    window->onClose = [this]
    {
        // Destroyed after its own callback returns.
        juce::MessageManager::callAsync(
            [safe = juce::Component::SafePointer<DebugController>(this)]
            {
                // The controller may be destroyed before the message is delivered; the SafePointer
                // is then null and the reset is skipped.
                if (safe != nullptr)
                    safe->mWidgetEditorWindow.reset();
            });
    };
    mWidgetEditorWindow = std::move(window);
}

// ---- DebugWindow ----

DebugWindow::DebugWindow(bool ordinaryWindow, IPresetManager* presetManager, bool openWidgetEditor)
    : juce::DocumentWindow("Debug Tool Window", juce::Colour(0xFF1B1B20u), juce::DocumentWindow::allButtons,
                           true),
      mPresetManager(presetManager), mController(presetManager, openWidgetEditor)
{
    // Non-owned, because the controller is a member of this window; false keeps the window from
    // resizing itself to the content.
    setContentNonOwned(&mController, false);
    setAlwaysOnTop(!ordinaryWindow);
}

DebugWindow::~DebugWindow()
{
    // mController is destroyed before the DocumentWindow base, so the base must give up its
    // pointer first.
    clearContentComponent();
}

void DebugWindow::closeButtonPressed()
{
    // The window neither hides nor deletes itself; whoever set onClose decides, and with none set
    // the button has no effect.
    if (onClose)
        onClose();
}

} // namespace Brenvik::JuceBrenvikLib::Debug
