#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <juce_events/juce_events.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include "jucebrenviklib/src/model/Utils/StandaloneHostNotifier.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BaseView.h"
#include "wrapperlib/src/core/GUI/HostThreadCalls.h"
#include "wrapperlib/src/editor/GUI/ComputerKeyboard.h"
#include "wrapperlib/src/editor/GUI/HostWindowLayer.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"

namespace Brenvik::JuceBrenvikLib
{
class PresetBrowserController;
}

namespace Brenvik::WrapperLib
{

class BaseController;

// The editor a VST 3 host opens (the plug-in's IPlugView): the component
// tree built from the view XML, embedded in the host's window. It follows
// the host's sizing and asks the host for the root's size, watches whether
// its window shows (on the component's own visibility, hierarchy and focus
// changes: an embedded window has no state of its own a window manager
// sets), and rebuilds the editor on request.
//
// The host calls the IPlugView operations on its own UI thread; each runs on
// the plug-in's message thread and is complete when it returns. Calls into
// the host's frame go back to the host's thread through its run loop. The
// last release destroys the view on the message thread.
class JucedBaseView : public Steinberg::Vst::EditorView,
                      public JuceBrenvikLib::DeclarativeUI::BaseView,
                      public JuceBrenvikLib::StandaloneHostNotifier,
                      public IJucedBaseView
{
public:
    // Message thread. rect is the initial view rectangle (zero when null).
    JucedBaseView(BaseController* controller, Steinberg::ViewRect* rect,
                  JuceBrenvikLib::DeclarativeUI::UIBuilder* builder, JucedViewComp* root, bool guiBuilt);
    ~JucedBaseView() override;

    // FUnknown: the last reference destroys the view on the message thread.
    Steinberg::uint32 PLUGIN_API release() override;

    // IPlugView.
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    void OnShownSizeChanged(juce::Point<int> shown) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    // Every size change starts in the editor or comes through onSize.
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

    // Asks the host for a window of the root's size; only while the root
    // resizes itself, or when forced.
    void ResizeHostToRoot(bool force);
    void SetRootResizeInProgress(bool inProgress) override { mRootResizeInProgress = inProgress; }
    // Rebuilds the editor from the view XML; the controller's GUI loading
    // result. Throws std::runtime_error without a preset browser.
    int32_t RebuildGui();

    // BaseView.
    bool Rebuild() override;
    bool IsGuiVisible() override { return mVisible.load(std::memory_order_acquire); }
    void UpdateChildrenBounds() override;

    // The window watch: visibility for the controller, key-window state
    // (losing it hides the tooltips). Run at each change that can move them.
    void WatchWindow();
    bool IsKeyWindow() const { return mKeyWindow.load(std::memory_order_acquire); }
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void focusGained(FocusChangeType cause) override;
    // A display changed: the root's size check looks again.
    void parentSizeChanged() override;

    // The editor's key commands: preset browser shortcuts, session logs,
    // developer reloads, Escape, undo and redo in the stand-alone shell, the
    // computer-keyboard piano and zoom; other keys go to the toolkit's own
    // handling. Nothing thrown leaves it.
    bool keyPressed(const juce::KeyPress& key) override;
    // Piano keys that are up again stop their notes; always false.
    bool keyStateChanged(bool isKeyDown) override;
    // Losing the focus stops every note the piano holds.
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    // Logs to a file on the desktop for the rest of the run, configured by
    // "sdk.log.conf" there when it exists.
    void ActivateSessionLogs();
    ComputerKeyboard& GetComputerKeyboard() { return mComputerKeyboard; }

    // IJucedBaseView.
    void ShowAboutPanel() override;
    bool IsStandaloneHostView() const override;
    void NotifyStandaloneHost(int32_t notification, const void* data, size_t size) override
    {
        Notify(notification, data, size);
    }
    BaseController* GetController() const override { return mController; }
    JuceBrenvikLib::DeclarativeUI::UIBuilder* GetUIBuilder() const override
    {
        return BaseView::GetUIBuilder();
    }

    // The stand-alone shell attached: its audio settings become available.
    void AttachListener(JuceBrenvikLib::StandaloneHostSink* sink) override;

    Steinberg::IPlugFrame* GetFrame() const { return plugFrame; }
    HostThreadCalls& GetHostCalls() { return *mHostCalls; }
    void* GetParentView() const { return mParentView; }

private:
    JucedViewComp* GetJucedRoot() const;
    // Message thread: a view made before the GUI was loaded has the
    // controller build it, once, when the host first needs the tree.
    void BuildDeferredTree();
    // Host thread: the frame's run loop for this view's calls and the
    // controller's; null lets go of it.
    void UseFrameRunLoop(Steinberg::IPlugFrame* frame);
    // The rules of keyPressed; may throw.
    bool HandleKeyCommand(const juce::KeyPress& key);
    // A key none of the editor's components used, sent to the host's
    // window; false when the view has none or the display is gone.
    bool PassKeyToHostWindow(const juce::KeyPress& key) const;
    // Undo or redo of the stand-alone shell; false when neither applies.
    bool HandleUndoKeys(int32_t keyCode, bool shift, bool commandOrCtrl);
    // Ctrl+F: the browser open on its list of every preset, its search bar
    // editing.
    static void OpenBrowserSearch(JuceBrenvikLib::PresetBrowserController& browser);
    // Alt+Ctrl+1 to 9: the browser open on its quick entry index (0 to 8).
    static void SelectBrowserEntry(JuceBrenvikLib::PresetBrowserController& browser, int32_t index);
    void ShowStatusMessage(const std::string& text);
    // The builder's parameter and text tooltips go.
    void HideTooltips();

    BaseController* mController;
    void* mParentView = nullptr;
    bool mRootResizeInProgress = false;
    std::atomic<bool> mVisible{true};
    std::atomic<bool> mKeyWindow{true};
    // The root's shown size (width in the high half), 0 while unknown: the
    // host's getSize reads it without waiting for the message thread, which
    // an OpenGL frame painting the components holds for as long as it takes.
    std::atomic<uint64_t> mShownSize{0};
    bool mStandaloneHostAttached = false;
    // The frame's calls; the frame's run loop also serves the controller's
    // calls while no loop of the host's context does.
    const std::shared_ptr<HostThreadCalls> mHostCalls = HostThreadCalls::Create();
    ComputerKeyboard mComputerKeyboard;
    bool mTreeDeferred;
};

} // namespace Brenvik::WrapperLib
