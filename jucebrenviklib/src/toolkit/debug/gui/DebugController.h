#pragma once

#include <memory>
#include <string>

#include <juce_events/juce_events.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{
class Button;
class IPresetManager;
namespace DeclarativeUI
{
class BaseView;
}
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::Debug
{

class LogLevelEditor;
class SmartComponentMover;
class SmartComponentParamEditor;
class WidgetEditorWindow;

// The debug window's content: selects an editor widget on an Option-click,
// moves it and reads its parameter, sets log levels, rebuilds the editor,
// shows its repaint zones and opens the widget editor. Message thread only.
class DebugController : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::SmartComponent,
                        public juce::Timer
{
public:
    // Neither is owned.
    DebugController(IPresetManager* presetManager, bool openWidgetEditor);
    ~DebugController() override;

    // A push button in the popup-menu colours (0xFF00BCFA while on), heard by
    // listener, shown as a child of parent; the caller owns it. Callers that
    // want a switch make it toggleable.
    static std::unique_ptr<Button> CreateButton(juce::Component& parent,
                                                DeclarativeUI::ISmartComponentListener* listener,
                                                const std::string& name, const std::string& text);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void UpdateChildrenBounds() override;
    void timerCallback() override;

    // Opens the widget editor window unless one is held.
    void OpenWidgetEditor();
    void ClearSelection();

    void SetView(DeclarativeUI::BaseView* view) { mView = view; }
    DeclarativeUI::BaseView* GetView() const { return mView; }
    DeclarativeUI::SmartComponent* GetSelectedComponent() const { return mSelected; }
    WidgetEditorWindow* GetWidgetEditorWindow() const { return mWidgetEditorWindow.get(); }
    SmartComponentMover& GetMover() const { return *mMover; }
    SmartComponentParamEditor& GetParamEditor() const { return *mParamEditor; }
    LogLevelEditor& GetLogLevelEditor() const { return *mLogLevelEditor; }
    Button& GetRebuildButton() const { return *mRebuildButton; }
    Button& GetRepaintButton() const { return *mRepaintButton; }
    Button& GetWidgetEditorButton() const { return *mWidgetEditorButton; }

private:
    void DetachPanels();

    DeclarativeUI::SmartComponent* mSelected = nullptr;
    DeclarativeUI::BaseView* mView = nullptr;
    std::unique_ptr<SmartComponentMover> mMover;
    std::unique_ptr<SmartComponentParamEditor> mParamEditor;
    std::unique_ptr<LogLevelEditor> mLogLevelEditor;
    std::unique_ptr<Button> mRebuildButton;
    std::unique_ptr<Button> mRepaintButton;
    std::unique_ptr<Button> mWidgetEditorButton;
    std::unique_ptr<WidgetEditorWindow> mWidgetEditorWindow;
    IPresetManager* mPresetManager;
};

// The "Debug Tool Window" beside the editor; its content is the controller.
class DebugWindow : public juce::DocumentWindow
{
public:
    static constexpr int kX = 100;
    static constexpr int kY = 100;
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 680;

    DebugWindow(bool ordinaryWindow, IPresetManager* presetManager, bool openWidgetEditor);
    ~DebugWindow() override;

    void closeButtonPressed() override;

    std::function<void()> onClose;
    DebugController& GetController() { return mController; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }

private:
    IPresetManager* mPresetManager;
    DebugController mController;
};

} // namespace Brenvik::JuceBrenvikLib::Debug
