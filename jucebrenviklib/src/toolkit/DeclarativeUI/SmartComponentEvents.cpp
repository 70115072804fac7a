// Mouse, keyboard, focus, visibility and size events of the widget base, and
// its listeners.
#include <atomic>
#include <cmath>

#include "basictools/files/WebAddressOpener.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/IAccessibilityLayer.h"
#include "jucebrenviklib/src/toolkit/dialogs/IAccessibilityLayersManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

std::atomic<bool> sParkCursorOnUnboundedDrag{false};

} // namespace

void LogCallbackException(const char* where, const char* what)
{
    BRENVIK_LOG("gui", kLogError, "[", where, "] ", what);
}

void SmartComponent::AddListener(ISmartComponentListener* listener)
{
    if (listener == nullptr)
        return;
    BRENVIK_LOG("gui", kLogDebug, "Add Listeners for widget ", getName().toStdString(), " : ",
                listener->mListenerName);
    listener->mListenedComponents.insert(this);
    mListeners.insert(listener);
}

void SmartComponent::RemoveListener(ISmartComponentListener* listener)
{
    if (mListeners.erase(listener) != 0)
        BRENVIK_LOG("gui", kLogDebug, "Remove Listeners for widget ", getName().toStdString(), " : ",
                    listener->mListenerName);
    if (listener != nullptr && !listener->mBeingDestroyed)
        listener->mListenedComponents.erase(this);
}

bool SmartComponent::MouseGatePasses() const
{
    return mReactToMouseWhenDisabled || isEnabled();
}

void SmartComponent::mouseDown(const juce::MouseEvent& e)
{
    Guarded("mouseDown",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                if (mMouseDownSignal != nullptr)
                    (*mMouseDownSignal)(getName().toStdString());
                if (mMouseDownVoidSignal != nullptr && self != nullptr)
                    (*mMouseDownVoidSignal)();
                if (mMouseClickSignal != nullptr && self != nullptr)
                    (*mMouseClickSignal)(1);
                if (self == nullptr)
                    return;
                LogMouseEvent("Down", e);
                if (!MouseGatePasses())
                    return;
                if (!mUrl.empty())
                    OpenWebAddress(mUrl);
                if (mClickOnMouseDown)
                    NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentClicked(this, e); });
                if (self != nullptr)
                    NotifyListeners([&](ISmartComponentListener& l)
                                    { l.onSmartComponentMouseDown(this, e); });
            });
}

void SmartComponent::mouseUp(const juce::MouseEvent& e)
{
    Guarded("mouseUp",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                if (mMouseUpVoidSignal != nullptr)
                    (*mMouseUpVoidSignal)();
                if (mMouseClickSignal != nullptr && self != nullptr)
                    (*mMouseClickSignal)(0);
                if (self == nullptr)
                    return;
                LogMouseEvent("Up", e);
                if (!MouseGatePasses())
                    return;
                if (!mClickOnMouseDown)
                    NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentClicked(this, e); });
                if (self != nullptr)
                    NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseUp(this, e); });
            });
}

void SmartComponent::NotifyMouseUpOnly(const juce::MouseEvent& e)
{
    Guarded("mouseUp",
            [&]
            {
                if (MouseGatePasses())
                    NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseUp(this, e); });
            });
}

void SmartComponent::mouseMove(const juce::MouseEvent& e)
{
    Guarded("mouseMove",
            [&]
            {
                LogMouseEvent("Move", e);
                if (MouseGatePasses())
                    NotifyListeners([&](ISmartComponentListener& l)
                                    { l.onSmartComponentMouseMove(this, e); });
            });
}

void SmartComponent::mouseDrag(const juce::MouseEvent& e)
{
    Guarded("mouseDrag",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                LogMouseEvent("Drag", e);
                if (MouseGatePasses())
                    NotifyListeners([&](ISmartComponentListener& l)
                                    { l.onSmartComponentMouseDrag(this, e); });
                if (self != nullptr && mComponentDraggedYSignal != nullptr)
                    (*mComponentDraggedYSignal)(e.y);
            });
}

void SmartComponent::mouseEnter(const juce::MouseEvent& e)
{
    Guarded("mouseEnter",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                if (mMouseHoverSignal != nullptr)
                    (*mMouseHoverSignal)(1);
                if (self == nullptr)
                    return;
                LogMouseEvent("Enter", e);
                NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseEnter(this, e); });
            });
}

void SmartComponent::mouseExit(const juce::MouseEvent& e)
{
    Guarded("mouseExit",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                if (mMouseHoverSignal != nullptr)
                    (*mMouseHoverSignal)(0);
                if (self == nullptr)
                    return;
                LogMouseEvent("Exit", e);
                NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMouseExit(this, e); });
            });
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    Guarded("mouseDoubleClick",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                if (mMouseDoubleClickVoidSignal != nullptr)
                    (*mMouseDoubleClickVoidSignal)();
                if (self == nullptr)
                    return;
                LogMouseEvent("Double Click", e);
                NotifyListeners([&](ISmartComponentListener& l)
                                { l.onSmartComponentDoubleClicked(this, e); });
            });
}

void SmartComponent::LogMouseEvent(const std::string& kind, const juce::MouseEvent& e) const
{
    BRENVIK_LOG("gui_event", kLogInfo, kind, " ", DescribeMouseEvent(e.x, e.y), " on component ",
                getName().toStdString());
}

std::string SmartComponent::DescribeMouseEvent(int x, int y) const
{
    std::string text = "Component " + getName().toStdString() + " (x:" + std::to_string(x) +
                       ",y:" + std::to_string(y) + ")(w:" + std::to_string(getWidth()) +
                       ",h:" + std::to_string(getHeight()) + ")";
    if (const juce::Component* parent = getParentComponent())
        text += " Parent " + parent->getName().toStdString() + " (w:" + std::to_string(parent->getWidth()) +
                ",h:" + std::to_string(parent->getHeight()) + ")";
    return text;
}

void SmartComponent::setVisible(bool shouldBeVisible)
{
    Guarded("setVisible",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                const bool wasVisible = isVisible();
                mRequestedVisible = shouldBeVisible;
                // Every listener is asked, even after a veto.
                bool allowed = true;
                NotifyListeners(
                    [&](ISmartComponentListener& l)
                    { allowed = l.onSmartComponentVisibilityChanging(this, shouldBeVisible) && allowed; });
                if (self == nullptr)
                    return;
                if (allowed)
                {
                    juce::Component::setVisible(shouldBeVisible);
                    if (wasVisible != isVisible())
                        RepaintBeyondBounds();
                    ShowingChanged(isShowing());
                    for (RecordedChild& record : mRecordedChildren)
                        if (record.child != nullptr)
                            record.child->visibilityChanged();
                }
                if (self == nullptr)
                    return;
                if (mVisibilityChangedSignal != nullptr)
                    (*mVisibilityChangedSignal)(shouldBeVisible ? 1 : 0);
                if (self == nullptr)
                    return;
                if (shouldBeVisible)
                {
                    if (mIsVisibleSignal != nullptr)
                        (*mIsVisibleSignal)();
                    if (!wasVisible && self != nullptr && mSwitchToVisibleSignal != nullptr)
                        (*mSwitchToVisibleSignal)();
                }
                else
                {
                    if (mIsNotVisibleSignal != nullptr)
                        (*mIsNotVisibleSignal)();
                    if (wasVisible && self != nullptr && mSwitchToNotVisibleSignal != nullptr)
                        (*mSwitchToNotVisibleSignal)();
                }
            });
}

void SmartComponent::ShowingChanged(bool showing)
{
    const juce::Component::SafePointer<SmartComponent> self(this);
    NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentShowingChanged(this, showing); });
    if (self == nullptr)
        return;
    for (RecordedChild& record : mRecordedChildren)
        if (record.child != nullptr && record.child->isVisible())
            record.child->ShowingChanged(showing);
    if (mIsShownSignal != nullptr)
        (*mIsShownSignal)(showing ? 1 : 0);
}

void SmartComponent::enablementChanged()
{
    Guarded("enablementChanged",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                if (mEnablementChangedSignal != nullptr)
                    (*mEnablementChangedSignal)(isEnabled() ? 1 : 0);
                if (self != nullptr)
                    RepaintPaintBounds();
            });
}

void SmartComponent::focusGained(FocusChangeType)
{
    Guarded("focusGained", [&]
            { NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentFocusGained(this); }); });
}

void SmartComponent::focusLost(FocusChangeType)
{
    Guarded("focusLost",
            [&] { NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentFocusLost(this); }); });
}

void SmartComponent::resized()
{
    Guarded("resized",
            [&]
            {
                const juce::Component::SafePointer<SmartComponent> self(this);
                RepaintBeyondBounds();
                UpdateChildrenBounds();
                if (self != nullptr)
                    NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentResized(this); });
            });
}

void SmartComponent::moved()
{
    Guarded("moved",
            [&]
            {
                RepaintBeyondBounds();
                NotifyListeners([&](ISmartComponentListener& l) { l.onSmartComponentMoved(this); });
            });
}

void SmartComponent::MoveKeyboardFocusTo(SmartComponent& target)
{
    target.grabKeyboardFocus();
}

bool SmartComponent::keyPressed(const juce::KeyPress& key)
{
    bool used = false;
    Guarded("keyPressed",
            [&]
            {
                const int code = key.getKeyCode();
                if (mAccessibilityLayer != nullptr)
                {
                    IAccessibilityLayersManager* manager = mAccessibilityLayer->GetLayersManager();
                    if (code == juce::KeyPress::tabKey)
                    {
                        SmartComponent* target = FindNextFocusable(this, !key.getModifiers().isShiftDown());
                        if (target == nullptr && manager != nullptr)
                            target = manager->GetFirstOrLastComponent(true);
                        if (target == nullptr)
                            return;
                        MoveKeyboardFocusTo(*target);
                        used = true;
                        return;
                    }
                    if (manager != nullptr)
                    {
                        const std::string shortcut = manager->GetShortcutText(code, key.getModifiers());
                        if (SmartComponent* target =
                                shortcut.empty() ? nullptr : manager->FindShortcutComponent(shortcut))
                        {
                            MoveKeyboardFocusTo(*target);
                            used = true;
                            return;
                        }
                    }
                }
                if (code == juce::KeyPress::returnKey)
                {
                    if (!mClickOnReturnKey)
                    {
                        NotifyListeners([&](ISmartComponentListener& l)
                                        { l.onSmartComponentReturnKeyPressed(this); });
                        return;
                    }
                    const juce::Component::SafePointer<SmartComponent> self(this);
                    const juce::MouseEvent click = MakeSyntheticMouseEvent();
                    mouseDown(click);
                    if (self == nullptr)
                        return;
                    mSimulatedPress = true;
                    if (RepaintsOnMouseActivity())
                        RepaintPaintBounds();
                    mouseUp(click);
                    if (self == nullptr)
                        return;
                    mSimulatedPress = false;
                    if (RepaintsOnMouseActivity())
                        RepaintPaintBounds();
                    used = true;
                    return;
                }
                if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
                {
                    const bool up = code == juce::KeyPress::upKey;
                    NotifyListeners([&](ISmartComponentListener& l)
                                    { used = l.onSmartComponentUpDownKeyPressed(this, up) || used; });
                    return;
                }
                if (code == juce::KeyPress::escapeKey)
                    NotifyListeners([&](ISmartComponentListener& l)
                                    { used = l.onSmartComponentEscapeKeyPressed(this) || used; });
            });
    return used;
}

juce::MouseEvent SmartComponent::MakeSyntheticMouseEvent()
{
    // The toolkit's event binds its component to a reference: this component
    // stands in for the absent one.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float>(),
                            juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, this, this, juce::Time(),
                            juce::Point<float>(), juce::Time(), 0, false);
}

void SmartComponent::SetParkCursorOnUnboundedDrag(bool park)
{
    sParkCursorOnUnboundedDrag = park;
}

void SmartComponent::EndUnboundedMouseDrag(const juce::MouseEvent& e, juce::Point<int> point, bool usePoint)
{
    Guarded("EndUnboundedMouseDrag",
            [&]
            {
                juce::MouseInputSource source = e.source;
                source.enableUnboundedMouseMovement(false);
                const float scale = static_cast<float>(juce::Desktop::getInstance().getGlobalScaleFactor());
                // The desktop has no way to dissociate cursor and mouse here:
                // parking is a plain move away from the screen.
                if (sParkCursorOnUnboundedDrag)
                    juce::Desktop::setMousePosition(
                        scale != 1.0f ? juce::Point<int>(static_cast<int>(-scale), static_cast<int>(-scale))
                                      : juce::Point<int>(-1, -1));
                juce::Point<int> target = point;
                if (!usePoint)
                    target = localPointToGlobal(e.mouseDownPosition).roundToInt();
                if (scale != 1.0f)
                    target = (target.toFloat() * scale).roundToInt();
                juce::Desktop::setMousePosition(target);
            });
}

void SmartComponent::SetSimulatedHover(bool pressed, const juce::MouseEvent* e)
{
    mSimulatedPress = pressed;
    if (RepaintsOnMouseActivity())
        RepaintPaintBounds();
    if (e == nullptr)
        return;
    if (pressed)
        mouseEnter(*e);
    else
        mouseExit(*e);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
