#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
class UIBuilder;
}

namespace Brenvik::WrapperLib
{

class BaseController;
class JucedViewComp;

// The editor view as the root component reaches it.
class IJucedBaseView
{
public:
    virtual ~IJucedBaseView() = default;

    virtual void ShowAboutPanel() = 0;
    // The view's own key handling; its search field answers Ctrl+F.
    virtual bool keyPressed(const juce::KeyPress& key) = 0;
    // True for the view of the maker's stand-alone host.
    virtual bool IsStandaloneHostView() const = 0;
    // A numbered notification to the stand-alone host; kept for later
    // delivery while no host listener is attached.
    virtual void NotifyStandaloneHost(int32_t notification, const void* data, size_t size) = 0;
    // Either may be null.
    virtual BaseController* GetController() const = 0;
    virtual JuceBrenvikLib::DeclarativeUI::UIBuilder* GetUIBuilder() const = 0;
    // Set while the root gives the view its own size, so that the view
    // asks the host for the root's size (ResizeHostToRoot) rather than
    // resizing the root.
    virtual void SetRootResizeInProgress(bool inProgress) = 0;
};

// Runs the root's size check every 100 ms (timer 0); timer 1 is the settle
// delay after which the checks resume. Only where the check has something
// to follow that sends no event: an NKS host's view mode, a host whose
// wrapper needs the root repainted always.
class SizeUpdaterTimer : public juce::MultiTimer
{
public:
    static constexpr int kCheckTimer = 0;
    static constexpr int kSettleTimer = 1;
    static constexpr int kCheckPeriodMs = 100;
    static constexpr int kSettlePeriodMs = 1000;

    explicit SizeUpdaterTimer(JucedViewComp& root) : mRoot(root) {}
    ~SizeUpdaterTimer() override;
    void timerCallback(int timerId) override;

private:
    JucedViewComp& mRoot;
};

// Everywhere else the size check runs once after each change that can move
// its result: the root or one of its parents moved, resized, shown, hidden
// or put into another window, a layout, an optimise request; a display
// change reaches it through the editor view (RequestSizeCheck).
class SizeCheckTrigger : public juce::ComponentMovementWatcher, private juce::AsyncUpdater
{
public:
    explicit SizeCheckTrigger(JucedViewComp& root);
    ~SizeCheckTrigger() override;

    void Request() { triggerAsyncUpdate(); }
    bool IsPending() const { return isUpdatePending(); }

    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized(bool, bool) override { Request(); }
    // Also a move of the window itself, which the root's place in it does
    // not show.
    void componentMovedOrResized(juce::Component& component, bool moved, bool resized) override;
    void componentPeerChanged() override { Request(); }
    void componentVisibilityChanged() override { Request(); }

private:
    void handleAsyncUpdate() override;

    JucedViewComp& mRoot;
};

// The root of the editor's component tree. It offers editor-wide signals and
// slots by name to the GUI description, turns the arrow keys into signals and
// keeps the editor's height within the room the screen leaves. Message
// thread only.
class JucedViewComp : public JuceBrenvikLib::DeclarativeUI::ViewComp, private juce::ComponentListener
{
public:
    static constexpr const char* kComponentName = "JUCED_VIEW_COMP";
    // Without a drawing scale the height may always reach this.
    static constexpr int32_t kMinMaxHeight = 1150;
    // The room an NKS host keeps below the editor, and the least height the
    // check gives the root there.
    static constexpr int32_t kNksHostMargin = 13;
    static constexpr int32_t kNksMinHeight = 500;
    // The host whose editor may take the display's whole height.
    static constexpr HostApplicationKind kHostWholeDisplay = HostApplicationKind::kAppleLogic;

    // What the allowed height depends on.
    struct HeightRoom
    {
        float drawingScale = 1.0f;
        // An editor view shows the root and is visible.
        bool shownInEditor = false;
        // The toolkit's available height below the root's top.
        int availableHeight = INT_MAX;
        // The user area of the display under the root; none without one.
        std::optional<juce::Rectangle<int>> userArea;
        // The editor view's top in screen coordinates.
        int viewTop = 0;
        bool wholeDisplayHost = false;
        bool nksHost = false;
    };

    JucedViewComp();
    ~JucedViewComp() override;

    // The editor-wide signals and slots, under their names, in table order.
    void RegisterSignalsAndSlots();

    // Arrow keys (any modifiers) emit their signal and are consumed; other
    // keys get the component's own handling.
    bool keyPressed(const juce::KeyPress& key) override;

    // Attaches the editor view that shows this root (null detaches) and
    // restarts the size checks for it; without a view the checks stop.
    void CreateSizeUpdaterTimer(IJucedBaseView* view);
    IJucedBaseView* GetJucedBaseView() const { return mJucedView; }
    // The periodic check, where one runs (see SizeUpdaterTimer).
    SizeUpdaterTimer* GetSizeUpdater() const { return mSizeUpdater.get(); }
    // The checks on events; null without a view or while the timer runs.
    SizeCheckTrigger* GetSizeCheckTrigger() const { return mSizeCheck.get(); }
    // A check soon, on the message thread; nothing without a view.
    void RequestSizeCheck();

    // The size check: follows the display's scale, reports whether the root
    // could grow ("CanOptimizeSize") and applies a pending optimise request;
    // under an NKS host it also keeps the root within the allowed height.
    void CheckSize();
    // The tallest height the root may take.
    int32_t GetMaxHeight() override;
    static int32_t MaxHeightFor(const HeightRoom& room);
    // The editor view takes the root's size and the host window follows.
    void PropagateSize() override;
    void UpdateChildrenBounds() override;
    void InitOpenGL() override;
    // Render thread. The frame's swap after it is a round trip that may
    // leave X events in Xlib's queue: the message thread looks a little
    // later.
    void renderOpenGL() override;

    void SetOptimizeRequested(bool requested);
    bool IsOptimizeRequested() const { return mOptimizeRequested; }
    // Repainted at every periodic check: the checks run by the timer then.
    void SetRepaintAlways(bool always);
    bool IsRepaintAlways() const { return mRepaintAlways; }
    // The splash image of an instrument ("CurrentGuiVariation"); an empty
    // name sends the empty text.
    void ShowSplashImage(const std::string& instrumentName);

    // The signals, emitted by their owners through these members.
    boost::signals2::signal<void(const std::string&)> mCurrentGuiVariation;
    boost::signals2::signal<void()> mCurrentGuiBuildInvalid;
    boost::signals2::signal<void(int)> mCurrentSlotEdited;
    boost::signals2::signal<void()> mSlotLoaded;
    boost::signals2::signal<void()> mKeyPressedEchap;
    boost::signals2::signal<void(int)> mSetAudioSettingsEnabled;
    boost::signals2::signal<void()> mGuiLoaded;
    boost::signals2::signal<void(int)> mCanOptimizeSize;
    boost::signals2::signal<void()> mBaseViewLoaded;
    boost::signals2::signal<void(int)> mUpOrDownArrowKeyPressed;
    boost::signals2::signal<void(int)> mLeftOrRightArrowKeyPressed;

private:
    void OpenAudioSettings();
    void OpenAbout();
    void OptimizeSize();
    void Automap();
    void FocusSearchBar();
    void ZoomIn();
    void ZoomOut();
    JuceBrenvikLib::DeclarativeUI::UIBuilder* GetBaseViewBuilder() const;
    // The editor view's builder asks for the NKS host's size policy.
    bool IsNksHostMode() const;
    // The timer where the checks need one, else the checks on events.
    void StartSizeChecks();
    // A view that goes while this root lives is forgotten, wherever it was
    // let go: a check already asked for must not reach it.
    void componentBeingDeleted(juce::Component& component) override;

    std::unique_ptr<SizeUpdaterTimer> mSizeUpdater;
    std::unique_ptr<SizeCheckTrigger> mSizeCheck;
    int32_t mLastMaxHeight = INT_MAX;
    float mDisplayScale = 0.0f;
    bool mOptimizeRequested = false;
    bool mCanOptimize = false;
    bool mRepaintAlways = false;
    IJucedBaseView* mJucedView = nullptr;
    juce::Component* mJucedViewComponent = nullptr;
};

} // namespace Brenvik::WrapperLib
