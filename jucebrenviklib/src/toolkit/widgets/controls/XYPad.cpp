/*
 * Shows an X and a Y parameter as the place of a pin, in two forms: a pad that moves a pin child,
 * and a pin that moves itself within its parent. Mouse handlers turn a position into values from 0
 * to 1 and write them without notification, then place the pin from what the parameter controllers
 * hold. Changes from elsewhere arrive through ParamChanged and use the same placement code. X
 * grows to the right and Y upwards, so each conversion flips the vertical axis. The pad needs its
 * children loaded before it has a pin to move, and the self-moving pin can glide to its new place
 * on a timer.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/XYPad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/WidgetRoleLists.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A span the marker fills leaves no room to move: everything reads 0.
float XYPadFraction(float offset, float span)
{
    // Written as a negated comparison so that a NaN span also returns 0, and the division below
    // never sees a zero span.
    if (!(span > 0.0f))
        return 0.0f;
    return std::clamp(offset / span, 0.0f, 1.0f);
}

} // namespace

// The pin pointer stays null until UpdateAfterChildrenLoading finds the child, so methods that can
// run earlier test for it.
XYPad::XYPad(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<uint32_t>& paramIds, bool forceLock, bool jumpToMouse)
    : SmartComponent(name), IViewControlledWithParamList(generator, paramIds, this),
      mJumpToMouse(jumpToMouse), mForceLock(forceLock)
{
}

XYPad::~XYPad() = default;

// Resolves the parameters, reads the attributes and returns a pad that the caller owns. The order
// of the ids is fixed from here on: X, Y, then the optional lock.
XYPad* XYPad::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Titled entries take the place their role names; untitled ones stand
    // in list order.
    if (!parameters.names.empty())
    {
        const std::vector<std::string>& roles = WidgetRoleLists::XYPadRoles();
        std::vector<uint32_t> ids =
            GetParamIdsFromNames(nullptr, roles.size(), roles, parameters.ids, parameters.names);
        // An unfilled last role is dropped, since the lock is optional. With three roles, 5, 6,
        // none becomes 5, 6. A gap that remains, as in 5, none, 7, empties the list, so that the
        // size check below throws instead of a later id sliding into the wrong role.
        if (ids.back() == kNoParamId)
            ids.pop_back();
        if (std::find(ids.begin(), ids.end(), kNoParamId) != ids.end())
            ids.clear();
        parameters.ids = std::move(ids);
    }
    // Covers both the titled and the untitled way of listing the parameters.
    if (parameters.ids.size() < 2)
        BRENVIK_THROW("XYPad " + name + ": needs to have at least X and Y params.");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    bool forceLock = true;
    if (const XmlAttribute* lock = XMLUtils::GetAttribute("force-lock", node, style); lock != nullptr)
    {
        const std::string text(ValueOf(lock));
        try
        {
            // Zero turns the lock off and other integers turn it on. std::stoi throws when there
            // is no number or it does not fit an int; both cases become an error that names the
            // pad.
            forceLock = std::stoi(text) != 0;
        }
        catch (const std::exception&)
        {
            BRENVIK_THROW("XYPad " + name + ": force-lock must be an integer, not '" + text + "'");
        }
    }
    bool jumpToMouse = true;
    if (const XmlAttribute* jump = XMLUtils::GetAttribute("jump-to-mouse", node, style); jump != nullptr)
        jumpToMouse = ParseBoolAttributeValue(ValueOf(jump), "jump-to-mouse", name);
    // Held by a unique_ptr until the end, so that the pad is deleted if InitFromXML throws.
    auto pad = std::make_unique<XYPad>(name, shared.mGenerator, parameters.ids, forceLock, jumpToMouse);
    pad->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return pad.release();
}

// The pin's centre follows the pointer, so half a pin is lost at each edge. With a pad 200 wide
// and a pin 20 wide, mx = 10 gives 0, mx = 100 gives 90 / 180 = 0.5 and mx = 190 gives 1. For Y
// the same fraction is subtracted from 1, so the top reads 1. Without a pin the whole pad is the
// span.
void XYPad::PositionToValues(int mx, int my, float& x, float& y) const
{
    const auto pw = static_cast<float>(mPin != nullptr ? mPin->getWidth() : 0);
    const auto ph = static_cast<float>(mPin != nullptr ? mPin->getHeight() : 0);
    x = XYPadFraction(static_cast<float>(mx) - 0.5f * pw, static_cast<float>(getWidth()) - pw);
    y = 1.0f - XYPadFraction(static_cast<float>(my) - 0.5f * ph, static_cast<float>(getHeight()) - ph);
}

// Call only when HasLock() is true: index 2 exists only with a third parameter.
float XYPad::LockValue()
{
    return GetParameterController(static_cast<int32_t>(mParamIds[2])).GetValue();
}

// Reads both values afresh from the controllers, so callers need not set mValueX and mValueY
// first. This is the inverse of PositionToValues.
void XYPad::UpdatePinPosition()
{
    if (mPin == nullptr)
        return;
    mValueX = GetParameterController(static_cast<int32_t>(mParamIds[0])).GetValue();
    mValueY = GetParameterController(static_cast<int32_t>(mParamIds[1])).GetValue();
    const int pw = mPin->getWidth();
    const int ph = mPin->getHeight();
    // Out of range or NaN values keep the pin inside the pad.
    const float x = mValueX >= 0.0f ? std::min(mValueX, 1.0f) : 0.0f;
    const float y = mValueY >= 0.0f ? std::min(mValueY, 1.0f) : 0.0f;
    const int left = static_cast<int>(static_cast<float>(getWidth() - pw) * x);
    // Measured from the bottom. With a pad 200 high, a pin 20 high and Y = 0.25, the pin's lower
    // edge is 45 above the bottom and its top at 200 - (45 + 20) = 135.
    const int top = getHeight() - (static_cast<int>(static_cast<float>(getHeight() - ph) * y) + ph);
    mPin->setTopLeftPosition(left, top);
}

void XYPad::ParamChanged(uint32_t paramId)
{
    if (paramId == mParamIds[0] || paramId == mParamIds[1])
    {
        UpdatePinPosition();
        return;
    }
    // With force-lock the lock parameter has no say in whether the pin is shown, so its changes
    // are ignored.
    if (HasLock() && paramId == mParamIds[2] && mPin != nullptr && !mForceLock)
        mPin->setVisible(LockValue() != 0.0f);
}

// Binds the pad to its pin by name. The pin child is required; the hover overlay is optional and
// its absence is just logged.
void XYPad::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    const std::string pinName = name + " Pin";
    mPin = GetChild(pinName, false);
    if (mPin == nullptr)
        BRENVIK_THROW("XYPad " + name + ": needs to have a Pin smartcomponent called \"" + pinName +
                      "\" inside it.");
    mPinHoverOverlay = mPin->GetChild(pinName + " Hover", true);
    // The line names its place, so that a view author finds the pad's check.
    if (mPinHoverOverlay == nullptr)
        BRENVIK_LOG_AT("gui", kLogWarning, "XYPad ", name,
                       " has no hovered pin overlay, if you want to add one, put a smartcomponent called \"",
                       pinName, " Hover\"");
    // Clicks on the pin belong to the pad.
    mPin->setInterceptsMouseClicks(false, false);
    // Without force-lock the pin starts hidden. A press, a lock parameter that changes to non-zero
    // or one of the slots shows it.
    if (!mForceLock)
        mPin->setVisible(false);
    UpdatePinPosition();
}

void XYPad::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Comes after the base call because the place is computed from the sizes the pad and the pin
    // have by then.
    UpdatePinPosition();
}

// Creates the pad's two slots when they are asked for by name and leaves other names to the base
// class. The handlers hold a plain pointer to the pad, so they must not be called once it is gone.
bool XYPad::RegisterSlotImpl(const std::string& name)
{
    if (name == "ForceLock")
    {
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [this](int v)
                         {
                             // Stored even before the pin is known; UpdateAfterChildrenLoading
                             // then takes the new setting into account.
                             mForceLock = v != 0;
                             if (mPin != nullptr)
                                 mPin->setVisible(v != 0 || !HasLock() || LockValue() != 0.0f);
                         }));
        return true;
    }
    if (name == "OpenOrClosePin")
    {
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [this](int v)
                         {
                             if (mPin == nullptr)
                                 return;
                             if (v != 0)
                                 mPin->setVisible(true);
                             else if (!mForceLock && HasLock() && LockValue() == 0.0f)
                                 mPin->setVisible(false);
                         }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

// Expects p in the pad's coordinates. It looks at the bounds alone, so a hidden pin counts too.
bool XYPad::IsOverPin(juce::Point<int> p) const
{
    if (mPin == nullptr)
        return false;
    return mPin->getBoundsInParent().contains(p);
}

// Does not compare with the previous state. Callers do so first, which avoids needless repaints
// and repeated hover messages to the pin.
void XYPad::SetPinHovered(bool hovered)
{
    mPinHovered = hovered;
    if (mPinHoverOverlay != nullptr)
        mPinHoverOverlay->setVisible(hovered);
    // The pin takes no mouse events of its own: it is told, so that its
    // hover look follows the pointer over the pad.
    if (mPin != nullptr)
    {
        const juce::MouseEvent event = mPin->MakeSyntheticMouseEvent();
        mPin->SetSimulatedHover(hovered, &event);
    }
    repaint();
}

// For a pin at 180, 90 of size 20 x 20 and a scale of 2, the result is 200 / 2 = 100 and (90 + 10)
// / 2 = 50.
juce::Point<int> XYPad::GetPopupPosition() const
{
    if (mPin == nullptr)
        return SmartComponent::GetPopupPosition();
    // The right edge of the pin at its middle, in the layout's units, as the
    // tooltip box scales them.
    const juce::Rectangle<int> pin = mPin->getBoundsInParent();
    // A scale of 0 or less is replaced by 1, which also keeps the divisions below valid.
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    return {static_cast<int>(static_cast<float>(pin.getRight()) / scale),
            static_cast<int>(static_cast<float>(pin.getY() + pin.getHeight() / 2) / scale)};
}

void XYPad::mouseMove(const juce::MouseEvent& e)
{
    const bool over = IsOverPin(e.getPosition());
    // Also the way out when there is no pin: IsOverPin is then false and the hover flag was never
    // set, so mPin is not null below.
    if (over == mPinHovered)
        return;
    SetPinHovered(over);
    // The pin gets no mouse events itself, so the pad passes on the crossing of its border, in the
    // pin's coordinates.
    const juce::MouseEvent pinEvent = e.getEventRelativeTo(mPin);
    if (over)
        mPin->mouseEnter(pinEvent);
    else
        mPin->mouseExit(pinEvent);
}

void XYPad::mouseEnter(const juce::MouseEvent& e)
{
    if (const bool over = IsOverPin(e.getPosition()); over != mPinHovered)
        SetPinHovered(over);
    SmartComponent::mouseEnter(e);
}

void XYPad::mouseExit(const juce::MouseEvent& e)
{
    // A drag that began on the pin keeps its hover look when the pointer leaves the pad. mouseUp
    // works out the hover again afterwards.
    if (mPinHovered && !mPressedOnPin)
        SetPinHovered(false);
    SmartComponent::mouseExit(e);
}

// The values are written without notification, so the pin has to be placed here explicitly.
// UpdatePinPosition reads them back, so the pin shows what the controllers hold and not the raw
// pointer position.
void XYPad::MoveToMouse(const juce::MouseEvent& e)
{
    PositionToValues(e.x, e.y, mValueX, mValueY);
    SetParamValue(static_cast<int32_t>(mParamIds[0]), false, mValueX);
    SetParamValue(static_cast<int32_t>(mParamIds[1]), false, mValueY);
    UpdatePinPosition();
}

void XYPad::mouseDown(const juce::MouseEvent& e)
{
    // Shown for the length of the press even if the lock would hide it; mouseUp hides it again.
    if (mPin != nullptr)
        mPin->setVisible(true);
    if (mJumpToMouse)
        MoveToMouse(e);
    SmartComponent::mouseDown(e);
    // After the jump the pin is under the pointer.
    const bool over = IsOverPin(e.getPosition());
    if (over != mPinHovered)
        SetPinHovered(over);
    // Decides whether a drag moves the pin when jump-to-mouse is off. A press beside the pin then
    // leaves it where it is for the whole drag.
    mPressedOnPin = over;
}

void XYPad::mouseDrag(const juce::MouseEvent& e)
{
    // The pin's centre goes to the pointer, so a pin grabbed near its edge is re-centred by the
    // first drag event.
    if (mJumpToMouse || mPressedOnPin)
        MoveToMouse(e);
    SmartComponent::mouseDrag(e);
}

void XYPad::mouseUp(const juce::MouseEvent& e)
{
    if (mPin != nullptr && !mForceLock && HasLock() && LockValue() == 0.0f)
        mPin->setVisible(false);
    SmartComponent::mouseUp(e);
    if (const bool over = IsOverPin(e.getPosition()); over != mPinHovered)
        SetPinHovered(over);
    // Cleared last, once the hover has been set from the place of release. From here on mouseExit
    // may end the hover again.
    mPressedOnPin = false;
}

} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib
{

// Drives a glide with regular ticks. It refers back to the pin that owns it, so it must not
// outlive that pin.
class XYParameterPin::GlideTimer : public juce::Timer
{
public:
    explicit GlideTimer(XYParameterPin& pin) : mPin(pin) {}
    ~GlideTimer() override { stopTimer(); }

    void timerCallback() override
    {
        // Progress comes from the time passed and not from counting ticks, so late ticks make
        // larger steps and do not lengthen the glide. The steady clock is unaffected by changes to
        // the system time.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - mPin.mAnimationStartTime)
                                 .count();
        if (!mPin.AdvanceGlide(static_cast<int64_t>(elapsed)))
            stopTimer();
    }

private:
    XYParameterPin& mPin;
};

XYParameterPin::XYParameterPin(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<uint32_t>& paramIds, int animationTimeMs,
                               bool resetFromParent)
    : SmartComponent(name), IViewControlledWithParamList(generator, paramIds, this),
      ISmartComponentListener(name + "_Listener"), mAnimationTimeMs(animationTimeMs),
      mResetFromParent(resetFromParent)
{
    // Without an animation time there is no timer, and UpdatePosition then places the pin
    // directly.
    if (mAnimationTimeMs != 0)
        mTimer = std::make_unique<GlideTimer>(*this);
}

XYParameterPin::~XYParameterPin()
{
    if (mResetFromParent && mListenedParent != nullptr)
        mListenedParent->RemoveListener(this);
    // Destroyed ahead of the members its callback reads. Some of them are declared after the timer
    // and would otherwise go before it.
    mTimer.reset();
}

// Builds a pin that the caller owns. The default time of 0 means no glide, and double clicks on
// the parent are ignored unless asked for.
XYParameterPin* XYParameterPin::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Both positions are read on every placement.
    if (parameters.ids.size() < 2)
        BRENVIK_THROW("XYParameterPin " + name + ": needs to have at least X and Y params.");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    int timeMs = 0;
    if (const XmlAttribute* time = XMLUtils::GetAttribute("time-ms", node, style); time != nullptr)
    {
        const std::string text(ValueOf(time));
        try
        {
            timeMs = std::stoi(text);
        }
        catch (const std::exception&)
        {
            BRENVIK_THROW("XYParameterPin " + name + ": time-ms must be an integer, not '" + text + "'");
        }
        if (timeMs < 0)
            BRENVIK_THROW("XYParameterPin " + name + ": time-ms must not be negative");
    }
    const bool reset =
        XMLUtils::GetAttributeBool("reset-from-parent", node, style, false, shared.mNumericConstants);
    // The unique_ptr deletes the pin if a step before the release throws.
    auto pin = std::make_unique<XYParameterPin>(name, shared.mGenerator, parameters.ids, timeMs, reset);
    pin->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    ParamTooltipManager::AddComponent(pin.get(), *pin, shared.mParamTooltipManager, parameters);
    return pin.release();
}

// Works out the pin's top left corner from the current values and refreshes mValueX and mValueY,
// which the tooltip shows, even when there is no parent to place it in.
juce::Point<int> XYParameterPin::TargetPosition()
{
    // Looked up on first use, since the pin has no parent while it is being constructed. A parent
    // of another type gives null, and the lookup is repeated next time.
    if (mListenedParent == nullptr)
        mListenedParent = dynamic_cast<DeclarativeUI::SmartComponent*>(getParentComponent());
    mValueX = GetParameterController(static_cast<int32_t>(mParamIds[0])).GetValue();
    mValueY = GetParameterController(static_cast<int32_t>(mParamIds[1])).GetValue();
    const juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return {};
    // Negative and NaN values fail the comparison and become 0; values above 1 become 1. The pin
    // thus stays inside a parent larger than itself.
    const float x = mValueX >= 0.0f ? std::min(mValueX, 1.0f) : 0.0f;
    const float y = mValueY >= 0.0f ? std::min(mValueY, 1.0f) : 0.0f;
    const int spanX = parent->getWidth() - getWidth();
    const int spanY = parent->getHeight() - getHeight();
    // With a span of 80 in both directions, X = 0.25 gives left 20 and Y = 0.25 gives top 80 - 20
    // = 60. Fractions are cut before the flip, so a span of 81 at 0.5 gives left 40 but top 41.
    return {static_cast<int>(static_cast<float>(spanX) * x),
            spanY - static_cast<int>(y * static_cast<float>(spanY))};
}

void XYParameterPin::UpdatePosition(bool animate)
{
    const juce::Point<int> target = TargetPosition();
    // The first placement is direct, because there is no earlier place worth gliding from.
    if (mAnimationTimeMs != 0 && animate && mPositionedOnce && mTimer != nullptr)
    {
        // A new target during a glide starts from where the pin is now, so it does not jump, and
        // the full time runs again.
        mAnimationStart = getPosition();
        mAnimationTarget = target;
        mAnimationStartTime = std::chrono::steady_clock::now();
        mTimer->stopTimer();
        mTimer->startTimer(kGlideIntervalMs);
        return;
    }
    mPositionedOnce = true;
    setTopLeftPosition(target);
}

// Interpolates linearly between the stored start and target. With 200 ms from x = 0 to x = 100, a
// call at 50 ms has t = 0.25 and puts the pin at 25.
bool XYParameterPin::AdvanceGlide(int64_t elapsedMs)
{
    const float t =
        mAnimationTimeMs > 0 ? static_cast<float>(elapsedMs) / static_cast<float>(mAnimationTimeMs) : 1.0f;
    if (t >= 1.0f)
    {
        // Sets the exact target, so that rounding and a late last tick leave no error.
        setTopLeftPosition(mAnimationTarget);
        if (mTimer != nullptr)
            mTimer->stopTimer();
        return false;
    }
    const auto lerp = [t](int a, int b)
    { return static_cast<int>(static_cast<float>(a) * (1.0f - t) + static_cast<float>(b) * t); };
    setTopLeftPosition(lerp(mAnimationStart.x, mAnimationTarget.x),
                       lerp(mAnimationStart.y, mAnimationTarget.y));
    return true;
}

bool XYParameterPin::IsGliding() const
{
    return mTimer != nullptr && mTimer->isTimerRunning();
}

void XYParameterPin::ParamChanged(uint32_t)
{
    // The id does not matter, since both values are read again. Drags do not rely on this path:
    // they write without notification and place the pin at once, with no glide.
    UpdatePosition(true);
}

// Replaces the list with a single line for both parameters. The values are those of the last
// placement or drag.
void XYParameterPin::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    lines.clear();
    TooltipLine line;
    line.paramId = GetParamNumber();
    line.title = GetTooltipName();
    char text[30];
    // Gives text such as "X:0.250, Y:1.000". snprintf cuts longer output to the buffer and always
    // ends it with a null character.
    std::snprintf(text, sizeof(text), "X:%.3f, Y:%.3f", static_cast<double>(mValueX),
                  static_cast<double>(mValueY));
    line.text = text;
    lines.push_back(line);
}

// A pin 20 wide at y = 60 with a scale of 2 gives 10, -30: the Y is negative because the parent's
// top lies above the pin's origin.
juce::Point<int> XYParameterPin::GetPopupPosition() const
{
    const juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return getPosition();
    // The pin's right edge level with its parent's top, from the pin's own
    // origin, in the layout's units.
    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    return {static_cast<int>(static_cast<float>(getWidth()) / scale),
            static_cast<int>(static_cast<float>(-getY()) / scale)};
}

void XYParameterPin::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    mListenedParent = dynamic_cast<DeclarativeUI::SmartComponent*>(getParentComponent());
    // Registered only with reset-from-parent; the destructor removes the listener again.
    if (mListenedParent != nullptr && mResetFromParent)
        mListenedParent->AddListener(this);
}

void XYParameterPin::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // A change of layout places the pin directly, so it stays in step with its parent instead of
    // gliding after it.
    UpdatePosition(false);
}

void XYParameterPin::parentSizeChanged()
{
    UpdatePosition(false);
}

void XYParameterPin::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    repaint();
}

void XYParameterPin::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    repaint();
}

void XYParameterPin::mouseDown(const juce::MouseEvent& e)
{
    // The fixed point from which mouseDrag measures the whole movement.
    mPositionAtMouseDown = getPosition();
    SmartComponent::mouseDown(e);
}

// Moves the pin by the pointer's offset since the press, so it keeps the spot where it was
// grabbed. A start at x = 40 with an offset of 12.6 gives 53, and with a span of 80 the value is
// 0.6625. The vertical fraction is flipped.
void XYParameterPin::mouseDrag(const juce::MouseEvent& e)
{
    if (const juce::Component* parent = getParentComponent())
    {
        const juce::Point<float> offset = e.position - e.mouseDownPosition;
        const juce::Point<int> candidate =
            mPositionAtMouseDown + juce::Point<int>(static_cast<int>(std::nearbyint(offset.x)),
                                                    static_cast<int>(std::nearbyint(offset.y)));
        // A parent no larger than the pin leaves no room: the values stay.
        const auto spanX = static_cast<float>(parent->getWidth() - getWidth());
        const auto spanY = static_cast<float>(parent->getHeight() - getHeight());
        if (spanX > 0.0f)
            mValueX = std::min(std::max(0.0f, static_cast<float>(candidate.x) / spanX), 1.0f);
        if (spanY > 0.0f)
            mValueY = 1.0f - std::min(std::max(0.0f, static_cast<float>(candidate.y) / spanY), 1.0f);
    }
    SetParamValue(static_cast<int32_t>(mParamIds[0]), false, mValueX);
    SetParamValue(static_cast<int32_t>(mParamIds[1]), false, mValueY);
    // Places the pin from the stored values, which also clamps it to the parent when the pointer
    // has gone beyond.
    UpdatePosition(false);
    SmartComponent::mouseDrag(e);
}

// Puts both parameters back to their defaults. It also serves double clicks on the parent, through
// onSmartComponentDoubleClicked.
void XYParameterPin::mouseDoubleClick(const juce::MouseEvent& e)
{
    // A learn or mapping mode owns the clicks: not even the base handling.
    const MidiAssignable& learn = GetMidiAssignable(GetParamNumber());
    if (learn.IsLearnModeOn() || learn.IsMapAssignSourceMode() || learn.IsMapAssignTargetMode() ||
        learn.IsTransferMode())
        return;
    // A parameter that forbids its reset keeps its place.
    if (GetParameterController(GetParamNumber()).IsResetable())
    {
        const float x = GetParameterController(static_cast<int32_t>(mParamIds[0])).GetDefaultValue();
        const float y = GetParameterController(static_cast<int32_t>(mParamIds[1])).GetDefaultValue();
        SetParamValue(static_cast<int32_t>(mParamIds[0]), /*notify=*/false, x);
        SetParamValue(static_cast<int32_t>(mParamIds[1]), /*notify=*/false, y);
        // Needed because the writes above do not notify. The pin goes straight to its default
        // place without a glide.
        UpdatePosition(false);
    }
    SmartComponent::mouseDoubleClick(e);
}

void XYParameterPin::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent& e)
{
    // The null test matters because mListenedParent can be null as well, and two null pointers
    // would compare equal.
    if (component != nullptr && component == mListenedParent)
        mouseDoubleClick(e);
}

} // namespace Brenvik::JuceBrenvikLib
