/*
 * Ties an editor's root component to the view that shows it and keeps the root's height within the
 * room on screen. Attaching a view picks one of two drivers, a periodic timer or a trigger on
 * events, and both end in the same size check. That check asks for the allowed height, follows the
 * display's scale, reports whether the root could grow and applies a pending optimise request.
 * Slots called by name from the GUI description act through the attached view or its builder, so
 * they must cope with none being attached. Work run from timers, key presses and messages is
 * guarded against exceptions.
 */
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/editor/GUI/X11EventPump.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Nothing a connected slot throws may reach the toolkit's callbacks.
template <typename Work> void JucedViewCompGuarded(const char* where, Work&& work)
{
    // An exception ends here, logged with the caller's label, and the caller carries on as if the
    // work had returned. That is why an arrow key still counts as consumed when a receiver throws.
    try
    {
        work();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "JucedViewComp [", where, "] ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("gui", kLogError, "JucedViewComp [", where, "] unknown exception");
    }
}

} // namespace

SizeUpdaterTimer::~SizeUpdaterTimer()
{
    // Both timers are stopped while this part of the object still exists: a tick that came later
    // would call timerCallback on a half-destroyed object.
    stopTimer(kCheckTimer);
    stopTimer(kSettleTimer);
}

void SizeUpdaterTimer::timerCallback(int timerId)
{
    // A JUCE timer repeats until it is stopped, so the settle timer stops itself to act as a
    // single delay and then hands over to the periodic checks.
    if (timerId == kSettleTimer)
    {
        stopTimer(kSettleTimer);
        startTimer(kCheckTimer, kCheckPeriodMs);
        return;
    }
    if (timerId == kCheckTimer)
        JucedViewCompGuarded("CheckSize", [this] { mRoot.CheckSize(); });
}

SizeCheckTrigger::SizeCheckTrigger(JucedViewComp& root) : juce::ComponentMovementWatcher(&root), mRoot(root)
{
}

SizeCheckTrigger::~SizeCheckTrigger()
{
    // A check still queued would run handleAsyncUpdate on a destroyed object, so it is withdrawn
    // first.
    cancelPendingUpdate();
}

void SizeCheckTrigger::componentMovedOrResized(juce::Component& component, bool moved, bool resized)
{
    // The base class reports a change of the root's size or of its place within the window through
    // the two-flag overload, which requests a check. Moving the window itself changes neither,
    // hence the extra test for a component without a parent. If both ask, the requests merge into
    // one check.
    juce::ComponentMovementWatcher::componentMovedOrResized(component, moved, resized);
    if (moved && component.getParentComponent() == nullptr)
        Request();
}

void SizeCheckTrigger::handleAsyncUpdate()
{
    // Requests made before this runs are merged, so a burst of changes costs one check. A change
    // made by the check itself can queue another.
    JucedViewCompGuarded("CheckSize", [this] { mRoot.CheckSize(); });
}

JucedViewComp::JucedViewComp() : ViewComp(kComponentName)
{
    // Without keyboard focus the arrow keys would not reach keyPressed.
    setWantsKeyboardFocus(true);
}

JucedViewComp::~JucedViewComp()
{
    // The timer calls back into this root: it goes first. The render thread
    // calls this object too, so it stops before this part goes.
    mSizeUpdater.reset();
    mSizeCheck.reset();
    // componentBeingDeleted clears this pointer when the view goes first, so a non-null pointer
    // still refers to a live component here.
    if (mJucedViewComponent != nullptr)
        mJucedViewComponent->removeComponentListener(this);
    ReleaseOpenGL();
}

void JucedViewComp::RegisterSignalsAndSlots()
{
    using namespace JuceBrenvikLib;
    // The type tag repeats the signature in the template argument: e_void_int goes with void(int),
    // for instance. Keep the two in step when adding a signal.
    RegisterSignal<void(const std::string&)>("CurrentGuiVariation", e_void_string, &mCurrentGuiVariation);
    RegisterSignal<void()>("CurrentGuiBuildInvalid", e_void_void, &mCurrentGuiBuildInvalid);
    RegisterSignal<void(int)>("CurrentSlotEdited", e_void_int, &mCurrentSlotEdited);
    RegisterSignal<void()>("SlotLoaded", e_void_void, &mSlotLoaded);
    RegisterSignal<void()>("KeyPressedEchap", e_void_void, &mKeyPressedEchap);
    RegisterSignal<void(int)>("SetAudioSettingsEnabled", e_void_int, &mSetAudioSettingsEnabled);
    RegisterSignal<void()>("GuiLoaded", e_void_void, &mGuiLoaded);
    RegisterSignal<void(int)>("CanOptimizeSize", e_void_int, &mCanOptimizeSize);
    RegisterSignal<void()>("BaseViewLoaded", e_void_void, &mBaseViewLoaded);
    RegisterSignal<void(int)>("UpOrDownArrowKeyPressed", e_void_int, &mUpOrDownArrowKeyPressed);
    RegisterSignal<void(int)>("LeftOrRightArrowKeyPressed", e_void_int, &mLeftOrRightArrowKeyPressed);

    // Wraps a private method as a named slot. The stored function holds a plain pointer to this
    // root, so it must not be called after the root is gone.
    const auto slot = [this](const char* name, void (JucedViewComp::*action)()) {
        RegisterSlot<void()>(name, e_void_void, std::function<void()>([this, action] { (this->*action)(); }));
    };
    slot("OpenAudioSettings", &JucedViewComp::OpenAudioSettings);
    slot("OpenAbout", &JucedViewComp::OpenAbout);
    slot("OptimizeSize", &JucedViewComp::OptimizeSize);
    slot("Automap", &JucedViewComp::Automap);
    slot("FocusSearchBar", &JucedViewComp::FocusSearchBar);
    slot("ZoomIn", &JucedViewComp::ZoomIn);
    slot("ZoomOut", &JucedViewComp::ZoomOut);
}

bool JucedViewComp::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // Up sends 1 and down sends 0; below, right sends 1 and left sends 0.
        JucedViewCompGuarded("keyPressed",
                             [&] { mUpOrDownArrowKeyPressed(code == juce::KeyPress::upKey ? 1 : 0); });
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        JucedViewCompGuarded("keyPressed",
                             [&] { mLeftOrRightArrowKeyPressed(code == juce::KeyPress::rightKey ? 1 : 0); });
        return true;
    }
    return ViewComp::keyPressed(key);
}

bool JucedViewComp::IsNksHostMode() const
{
    const JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = GetBaseViewBuilder();
    // No view or no builder counts as not being in this mode. The flag is read afresh on each
    // call, so callers see a change of builder or mode at once.
    return builder != nullptr && builder->GetShared().mNksHost;
}

void JucedViewComp::CreateSizeUpdaterTimer(IJucedBaseView* view)
{
    // The editor view is also the base view that shows the root.
    SetBaseView(dynamic_cast<JuceBrenvikLib::DeclarativeUI::IBaseView*>(view));
    // Stored before StartSizeChecks runs, because the choice between timer and trigger asks this
    // view's builder for the mode.
    mJucedView = view;
    // The old view must stop reporting its deletion to this root before the pointer to it is
    // overwritten.
    if (mJucedViewComponent != nullptr)
        mJucedViewComponent->removeComponentListener(this);
    mJucedViewComponent = dynamic_cast<juce::Component*>(view);
    if (mJucedViewComponent != nullptr)
        mJucedViewComponent->addComponentListener(this);
    // Both drivers are dropped even when another view follows, so the new view starts with its own
    // first check or settle delay. Detaching ends here, without the loaded signal.
    mSizeUpdater.reset();
    mSizeCheck.reset();
    if (view == nullptr)
        return;
    StartSizeChecks();
    mBaseViewLoaded();
}

void JucedViewComp::componentBeingDeleted(juce::Component& component)
{
    // Attaching null forgets the view's pointers and drops the timer or trigger, including a check
    // that is already queued.
    if (&component == mJucedViewComponent)
        CreateSizeUpdaterTimer(nullptr);
}

void JucedViewComp::StartSizeChecks()
{
    // One driver at most exists after this: each branch resets the other one. A timer that already
    // runs is kept as it is, so calling this again does not restart its period.
    if (IsNksHostMode() || mRepaintAlways)
    {
        mSizeCheck.reset();
        if (mSizeUpdater != nullptr)
            return;
        mSizeUpdater = std::make_unique<SizeUpdaterTimer>(*this);
        // In the NKS mode the first check waits for the settle delay; for constant repainting the
        // checks begin at once.
        if (IsNksHostMode())
            mSizeUpdater->startTimer(SizeUpdaterTimer::kSettleTimer, SizeUpdaterTimer::kSettlePeriodMs);
        else
            mSizeUpdater->startTimer(SizeUpdaterTimer::kCheckTimer, SizeUpdaterTimer::kCheckPeriodMs);
        return;
    }
    mSizeUpdater.reset();
    if (mSizeCheck == nullptr)
        mSizeCheck = std::make_unique<SizeCheckTrigger>(*this);
    // The first check, as the timer's first tick was.
    mSizeCheck->Request();
}

void JucedViewComp::RequestSizeCheck()
{
    // While the timer drives the checks there is no trigger, and the next tick picks the change up
    // instead.
    if (mSizeCheck != nullptr)
        mSizeCheck->Request();
}

void JucedViewComp::SetOptimizeRequested(bool requested)
{
    // The flag stays set until a check applies it. Passing false withdraws a request that has not
    // been applied yet.
    mOptimizeRequested = requested;
    if (requested)
        RequestSizeCheck();
}

void JucedViewComp::SetRepaintAlways(bool always)
{
    if (always == mRepaintAlways)
        return;
    mRepaintAlways = always;
    // Without a view the flag is just stored; CreateSizeUpdaterTimer takes it into account when a
    // view is attached.
    if (mJucedView != nullptr)
        StartSizeChecks();
}

void JucedViewComp::InitOpenGL()
{
    // The next check tells the base view the display's scale again.
    mDisplayScale = 0.0f;
    ViewComp::InitOpenGL();
    RequestSizeCheck();
}

void JucedViewComp::renderOpenGL()
{
    ViewComp::renderOpenGL();
    X11EventPump::LookAfterFrame();
}

void JucedViewComp::UpdateChildrenBounds()
{
    ViewComp::UpdateChildrenBounds();
    // This serves the trigger; the lines below do the same job for the timer, where this call has
    // no effect.
    RequestSizeCheck();
    if (mSizeUpdater == nullptr || !IsNksHostMode())
        return;
    // Under an NKS host each re-layout holds the checks back until the size
    // has been quiet for a while.
    if (mSizeUpdater->isTimerRunning(SizeUpdaterTimer::kCheckTimer))
        mSizeUpdater->stopTimer(SizeUpdaterTimer::kCheckTimer);
    else
        mSizeUpdater->stopTimer(SizeUpdaterTimer::kSettleTimer);
    // Starting the delay again moves the end of the wait. With layouts at 0 ms and 700 ms the
    // checks resume at about 1700 ms, and the first one runs some 100 ms later.
    mSizeUpdater->startTimer(SizeUpdaterTimer::kSettleTimer, SizeUpdaterTimer::kSettlePeriodMs);
}

void JucedViewComp::PropagateSize()
{
    JuceBrenvikLib::DeclarativeUI::IBaseView* base = GetBaseView();
    if (mJucedView == nullptr || base == nullptr)
        return;
    // The flag is cleared by the destructor, so it is also reset if setBounds throws. It has to be
    // set during setBounds, when the view handles its resize.
    struct ResizeScope
    {
        IJucedBaseView& view;
        explicit ResizeScope(IJucedBaseView& v) : view(v) { view.SetRootResizeInProgress(true); }
        ~ResizeScope() { view.SetRootResizeInProgress(false); }
    } scope(*mJucedView);
    const juce::Point<int> shown = GetShownSize();
    base->GetBaseViewComponent().setBounds(0, 0, shown.x, shown.y);
}

int32_t JucedViewComp::MaxHeightFor(const HeightRoom& room)
{
    // The floor follows the drawing scale: 1150 at scale 1, 575 at scale 0.5.
    int32_t floor = static_cast<int32_t>(room.drawingScale * static_cast<float>(kMinMaxHeight));
    if (!room.shownInEditor)
    {
        // INT_MAX stands for no limit and is passed on unchanged. A real value loses 22: 1300
        // gives 1278, while 900 gives 878 and is raised to the floor of 1150.
        const int32_t available = room.availableHeight == INT_MAX ? INT_MAX : room.availableHeight - 22;
        return std::max(floor, available);
    }
    if (!room.userArea)
        return INT_MAX;
    int32_t available =
        room.wholeDisplayHost ? room.userArea->getHeight() : room.userArea->getBottom() - room.viewTop;
    // The usual floor is dropped here, so a small room shows in the result: a bottom edge at 1400
    // and a view top at 600 give 800 - 13 = 787. Zero remains the lower bound.
    if (room.nksHost)
    {
        floor = 0;
        available -= kNksHostMargin;
    }
    return std::max(available, floor);
}

int32_t JucedViewComp::GetMaxHeight()
{
    HeightRoom room;
    room.drawingScale = GetScale();
    JuceBrenvikLib::DeclarativeUI::IBaseView* base = GetBaseView();
    room.shownInEditor = mJucedView != nullptr && base != nullptr && base->GetBaseViewComponent().isVisible();
    // Past this point both the view and its base view are known to be non-null, which the code
    // below relies on.
    if (!room.shownInEditor)
    {
        room.availableHeight = GetAvailableHeightOnDisplay();
        return MaxHeightFor(room);
    }
    if (const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition()))
        room.userArea = display->userArea;
    room.viewTop = base->GetBaseViewComponent().getScreenY();
    const BaseController* controller = mJucedView->GetController();
    room.wholeDisplayHost = controller != nullptr && controller->GetHostApplication() == kHostWholeDisplay;
    room.nksHost = IsNksHostMode();
    return MaxHeightFor(room);
}

void JucedViewComp::CheckSize()
{
    IJucedBaseView* owner = mJucedView;
    // Until the view description asks for a height the root keeps its own,
    // rather than collapsing.
    const int32_t requested = GetRequestedHeight() > 0 ? GetRequestedHeight() : getHeight();
    if (owner != nullptr && IsNksHostMode())
    {
        if (BaseController* controller = owner->GetController();
            controller != nullptr && controller->GetNKSHostNotifier().ConsumeViewChange())
            repaint();
        // The ceiling does not go below 500 here, even if the allowed height does: a room of 300
        // and a requested height of 1300 give the root 500.
        const auto maxHeight = static_cast<int32_t>(
            std::max(static_cast<double>(GetMaxHeight()), static_cast<double>(kNksMinHeight)));
        const int32_t height = std::min(requested, maxHeight);
        if (height != mLastMaxHeight)
            SetHeight(height);
        if (mLastMaxHeight != maxHeight)
        {
            mLastMaxHeight = maxHeight;
            repaint();
        }
    }
    if (owner != nullptr)
    {
        const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
        // The stored scale starts at zero, so the first check that finds a display tells the base
        // view its scale; later checks do so on a change.
        if (display != nullptr && static_cast<float>(display->scale) != mDisplayScale)
        {
            mDisplayScale = static_cast<float>(display->scale);
            if (JuceBrenvikLib::DeclarativeUI::IBaseView* base = GetBaseView())
                base->OnScaleChanged();
        }
    }

    // The room is in shown pixels; a zoomed tree's heights are its layout's.
    const int32_t room = GetMaxHeight();
    // A room of 900 at zoom 1.5 is 600 in layout units, and a request of 1300 is then cut to 600.
    // INT_MAX skips the division, since a zoom below 1 would push it out of the integer range.
    const int32_t limit = std::min(
        room == INT_MAX ? room : static_cast<int32_t>(static_cast<float>(room) / GetZoom()), requested);
    const bool can = limit > getHeight();
    // Sent on a change alone. The stored state starts as false, so a root that cannot grow at
    // first reports nothing.
    if (can != mCanOptimize)
    {
        mCanOptimize = can;
        mCanOptimizeSize(can ? 1 : 0);
    }
    if (mOptimizeRequested)
    {
        // The limit may also lie below the present height, so an optimise request can shrink the
        // root. The signal above was worked out before this resize; the next check reports the new
        // state.
        setBounds(getX(), getY(), getWidth(), limit);
        mOptimizeRequested = false;
    }
    if (mRepaintAlways)
        repaint();
}

void JucedViewComp::ShowSplashImage(const std::string& instrumentName)
{
    mCurrentGuiVariation(instrumentName.empty() ? std::string()
                                                : "images/instrument_splash/" + instrumentName + ".jpg");
}

void JucedViewComp::OpenAudioSettings()
{
    if (mJucedView != nullptr && mJucedView->IsStandaloneHostView())
        mJucedView->NotifyStandaloneHost(0, nullptr, 0);
}

void JucedViewComp::OpenAbout()
{
    if (mJucedView != nullptr)
        mJucedView->ShowAboutPanel();
}

void JucedViewComp::OptimizeSize()
{
    // Unlike SetOptimizeRequested, this applies the request before it returns, and it works
    // without a view too.
    mOptimizeRequested = true;
    CheckSize();
}

void JucedViewComp::Automap()
{
    // A view may have no controller, so both are tested before the mapping is loaded.
    if (mJucedView == nullptr || mJucedView->GetController() == nullptr)
        return;
    JucedViewCompGuarded("Automap",
                         [&]
                         {
                             mJucedView->GetController()->GetParamMappingMgr().LoadCurrentSlot(
                                 ParamSource::kController, true, true, false, 0);
                         });
}

void JucedViewComp::FocusSearchBar()
{
    if (mJucedView != nullptr)
        mJucedView->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
}

JuceBrenvikLib::DeclarativeUI::UIBuilder* JucedViewComp::GetBaseViewBuilder() const
{
    // Null both without a view and for a view without a builder; the zoom slots then do nothing.
    return mJucedView != nullptr ? mJucedView->GetUIBuilder() : nullptr;
}

void JucedViewComp::ZoomIn()
{
    if (JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = GetBaseViewBuilder())
        builder->Resolutions().SelectNextResolution();
}

void JucedViewComp::ZoomOut()
{
    if (JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = GetBaseViewBuilder())
        builder->Resolutions().SelectPreviousResolution();
}

} // namespace Brenvik::WrapperLib
