/*
 * Forms the root component of the editor: it turns keys and size changes into signals, and
 * incoming slots into actions on the base view. CreateSizeUpdaterTimer connects it to a view and
 * starts a periodic CheckSize, which compares the present height with the one wanted and possible.
 * The result goes out as a signal when it changes, and a request to optimise is carried out in the
 * same check. The view pointer may be null, so the actions test it first and then do nothing.
 */
#include "wrapperlib/src/GUI/JucedViewComp.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Nothing a connected slot throws may reach the toolkit's callbacks.
template <typename Work>
void GuardedJucedViewComp(const char* where, Work&& work)
{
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
    stopTimer(kCheckTimer);
    stopTimer(kSettleTimer);
}

void SizeUpdaterTimer::timerCallback(int timerId)
{
    if (timerId == kSettleTimer)
    {
        // The settle timer fires once: it stops itself and hands over to the periodic check.
        stopTimer(kSettleTimer);
        startTimer(kCheckTimer, kCheckPeriodMs);
        return;
    }
    // CheckSize emits a signal, so code of connected slots runs inside this callback; the guard
    // logs what it throws, and the timer goes on.
    if (timerId == kCheckTimer)
        GuardedJucedViewComp("CheckSize", [this] { mRoot.CheckSize(); });
}

JucedViewComp::JucedViewComp() : ViewComp(kComponentName)
{
    // Without this the component would not take the keyboard focus, and keyPressed depends on key
    // events reaching it.
    setWantsKeyboardFocus(true);
}

JucedViewComp::~JucedViewComp()
{
    // The timer calls back into this root: it goes first.
    mSizeUpdater.reset();
}

void JucedViewComp::RegisterSignalsAndSlots()
{
    using namespace JuceBrenvikLib;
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

    // Wraps a member function as a named slot without arguments. The wrapper captures this, so the
    // slots must not be called after the component is gone.
    const auto slot = [this](const char* name, void (JucedViewComp::*action)())
    { RegisterSlot<void()>(name, e_void_void, std::function<void()>([this, action] { (this->*action)(); })); };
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
        // Up sends 1 and down sends 0; below, right sends 1 and left 0. The key counts as used
        // even if a slot throws, since the guard swallows the exception and true is returned.
        GuardedJucedViewComp("keyPressed", [&] { mUpOrDownArrowKeyPressed(code == juce::KeyPress::upKey ? 1 : 0); });
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        GuardedJucedViewComp("keyPressed", [&] { mLeftOrRightArrowKeyPressed(code == juce::KeyPress::rightKey ? 1 : 0); });
        return true;
    }
    return juce::Component::keyPressed(key);
}

void JucedViewComp::CreateSizeUpdaterTimer(IJucedBaseView* view)
{
    // Stored before the signal below, so that slots reacting to it already reach the new view.
    mBaseView = view;
    if (view != nullptr)
    {
        mSizeUpdater = std::make_unique<SizeUpdaterTimer>(*this);
        mSizeUpdater->startTimer(SizeUpdaterTimer::kCheckTimer, SizeUpdaterTimer::kCheckPeriodMs);
        mBaseViewLoaded();
    }
    else
    {
        // Without a view there is no size to follow, and destroying the timer ends the checks.
        mSizeUpdater.reset();
    }
}

int32_t JucedViewComp::GetMaxHeight()
{
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition());
    // Off every known display there is no limit, so the minimum taken in CheckSize leaves the
    // requested height to decide.
    if (display == nullptr)
        return INT_MAX;
    // With a user area 1080 high and the component at y = 100 this gives 1080 - 100 - 22 = 958, or
    // kMinMaxHeight if that is larger.
    return std::max(kMinMaxHeight, display->userArea.getHeight() - getY() - 22);
}

void JucedViewComp::CheckSize()
{
    // With 958 possible, 800 requested and 600 now, the limit is 800 and the editor can grow, so 1
    // is sent. Once it is 800 high the next check finds 800 > 800 false and sends 0.
    const int32_t limit = std::min(GetMaxHeight(), GetRequestedHeight());
    const bool can = limit > getHeight();
    // The signal marks changes only, so slots are not called again at each tick of the timer.
    if (can != mCanOptimize)
    {
        mCanOptimize = can;
        mCanOptimizeSize(can ? 1 : 0);
    }
    if (mOptimizeRequested)
    {
        // Applies the limit even when it is below the present height, so a request can also shrink
        // the editor. Position and width stay.
        setBounds(getX(), getY(), getWidth(), limit);
        mOptimizeRequested = false;
    }
    if (mRepaintAlways)
        repaint();
}

void JucedViewComp::OpenAudioSettings()
{
    if (mBaseView != nullptr && mBaseView->IsStandaloneHostView())
        mBaseView->NotifyStandaloneHost(0, nullptr, 0);
}

void JucedViewComp::OpenAbout()
{
    if (mBaseView != nullptr)
        mBaseView->ShowAboutPanel();
}

void JucedViewComp::OptimizeSize()
{
    mOptimizeRequested = true;
    // Checked at once instead of at the next tick. The request stays set until the bounds have
    // been applied.
    CheckSize();
}

void JucedViewComp::Automap()
{
    if (mBaseView == nullptr || mBaseView->GetController() == nullptr)
        return;
    // The mapping manager cannot load a slot's mappings yet; until it can,
    // there is nothing to map automatically.
}

void JucedViewComp::FocusSearchBar()
{
    // Sends the view a made-up Ctrl+F, so the search bar is reached through the view's own key
    // handling.
    if (mBaseView != nullptr)
        mBaseView->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
}

JuceBrenvikLib::DeclarativeUI::UIBuilder* JucedViewComp::GetBaseViewBuilder() const
{
    // Null stands both for no view and for a view without a builder; zooming does nothing in
    // either case.
    return mBaseView != nullptr ? mBaseView->GetUIBuilder() : nullptr;
}

void JucedViewComp::ZoomIn()
{
    if (JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = GetBaseViewBuilder())
        builder->SelectNextResolution();
}

void JucedViewComp::ZoomOut()
{
    if (JuceBrenvikLib::DeclarativeUI::UIBuilder* builder = GetBaseViewBuilder())
        builder->SelectPreviousResolution();
}

} // namespace Brenvik::WrapperLib
