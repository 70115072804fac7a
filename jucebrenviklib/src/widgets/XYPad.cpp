/*
 * Links two parameters to the position of a pin inside a pad, with an optional third parameter
 * that decides whether the pin stays visible. A mouse press or drag is turned into two values from
 * 0 to 1 and sent to the parameters; the pin is then placed from what their controllers report,
 * the same path a change from elsewhere takes through ParamChanged. The pin is a child found by
 * name once the children are loaded, so mPin is null before that and the methods allow for it. It
 * takes no mouse input itself: the pad tracks hover and presses for it.
 */
#include "jucebrenviklib/src/widgets/XYPad.h"

#include <algorithm>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A span the marker fills leaves no room to move: everything reads 0.
float XYPadFraction(float offset, float span)
{
    // Written as a negation so that a NaN span is caught along with zero and negative ones.
    if (!(span > 0.0f))
        return 0.0f;
    return std::clamp(offset / span, 0.0f, 1.0f);
}

} // namespace

XYPad::XYPad(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const std::vector<uint32_t>& paramIds, bool forceLock, bool jumpToMouse)
    : SmartComponent(name), IViewControlledWithParamList(generator, paramIds, this),
      mJumpToMouse(jumpToMouse), mForceLock(forceLock)
{
}

XYPad::~XYPad() = default;

XYPad* XYPad::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // The order of the ids matters: the first is X, the second Y, and a third, when given, is the
    // lock.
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
            // std::stoi throws for text without a number and for one too large for int; both end
            // in the same error naming the pad.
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
    // The unique_ptr frees the pad if InitFromXML throws; on success the caller receives
    // ownership.
    auto pad = std::make_unique<XYPad>(name, shared.mGenerator, parameters.ids, forceLock, jumpToMouse);
    pad->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return pad.release();
}

void XYPad::PositionToValues(int mx, int my, float& x, float& y) const
{
    const auto pw = static_cast<float>(mPin != nullptr ? mPin->getWidth() : 0);
    const auto ph = static_cast<float>(mPin != nullptr ? mPin->getHeight() : 0);
    // The pointer stands for the pin's centre, so half a pin is lost at each edge. With a pad 200
    // wide and a pin of 20, mx 10 gives 0, 100 gives 90 / 180 = 0.5 and 190 gives 1. y is flipped
    // so that the top of the pad reads 1.
    x = XYPadFraction(static_cast<float>(mx) - 0.5f * pw, static_cast<float>(getWidth()) - pw);
    y = 1.0f - XYPadFraction(static_cast<float>(my) - 0.5f * ph, static_cast<float>(getHeight()) - ph);
}

float XYPad::LockValue()
{
    // Needs a third parameter id; the callers here test HasLock first.
    return GetParameterController(static_cast<int32_t>(mParamIds[2])).GetValue();
}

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
    // The inverse of PositionToValues: with a pad of 200 and a pin of 20, x 0.5 gives left 90.
    // Screen y grows downwards, so y 1 gives top 0 and y 0 gives top 180.
    const int left = static_cast<int>(static_cast<float>(getWidth() - pw) * x);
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
    // The lock parameter drives visibility only while the lock is not forced.
    if (HasLock() && paramId == mParamIds[2] && mPin != nullptr && !mForceLock)
        mPin->setVisible(LockValue() != 0.0f);
}

void XYPad::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    const std::string pinName = name + " Pin";
    // A pad called P needs a child "P Pin"; the overlay "P Pin Hover" is optional and its absence
    // is only logged.
    mPin = GetChild(pinName, false);
    if (mPin == nullptr)
        BRENVIK_THROW("XYPad " + name + ": needs to have a Pin smartcomponent called \"" + pinName +
                      "\" inside it.");
    mPinHoverOverlay = mPin->GetChild(pinName + " Hover", true);
    if (mPinHoverOverlay == nullptr)
        BRENVIK_LOG("gui", kLogWarning, "XYPad ", name,
                    " has no hovered pin overlay, if you want to add one, put a smartcomponent called \"",
                    pinName, " Hover\"");
    // Clicks on the pin belong to the pad.
    mPin->setInterceptsMouseClicks(false, false);
    // Without a forced lock the pin starts hidden, until a press, a slot or a nonzero lock value
    // shows it.
    if (!mForceLock)
        mPin->setVisible(false);
    UpdatePinPosition();
}

void XYPad::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Must follow the base layout, so that the pin is placed by its value within the new size.
    UpdatePinPosition();
}

bool XYPad::RegisterSlotImpl(const std::string& name)
{
    if (name == "ForceLock")
    {
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [this](int v)
                         {
                             mForceLock = v != 0;
                             // Turning the force off hides the pin only if there is a lock
                             // parameter and it reads 0.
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

bool XYPad::IsOverPin(juce::Point<int> p) const
{
    if (mPin == nullptr)
        return false;
    return mPin->getBoundsInParent().contains(p);
}

void XYPad::SetPinHovered(bool hovered)
{
    mPinHovered = hovered;
    if (mPinHoverOverlay != nullptr)
        mPinHoverOverlay->setVisible(hovered);
    repaint();
}

void XYPad::mouseMove(const juce::MouseEvent& e)
{
    const bool over = IsOverPin(e.getPosition());
    if (over == mPinHovered)
        return;
    SetPinHovered(over);
    // The pin does not intercept the mouse, so the pad passes enter and exit on to it in the pin's
    // own coordinates.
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
    // A drag that began on the pin keeps its hover look outside the pad; mouseUp settles it.
    if (mPinHovered && !mPressedOnPin)
        SetPinHovered(false);
    SmartComponent::mouseExit(e);
}

void XYPad::MoveToMouse(const juce::MouseEvent& e)
{
    PositionToValues(e.x, e.y, mValueX, mValueY);
    SetParamValue(static_cast<int32_t>(mParamIds[0]), false, mValueX);
    SetParamValue(static_cast<int32_t>(mParamIds[1]), false, mValueY);
    // Reads both values back from the controllers, so the pin shows what they hold rather than the
    // raw mouse position.
    UpdatePinPosition();
}

void XYPad::mouseDown(const juce::MouseEvent& e)
{
    // A press shows the pin even when the lock reads 0; mouseUp hides it again in that case.
    if (mPin != nullptr)
        mPin->setVisible(true);
    if (mJumpToMouse)
        MoveToMouse(e);
    SmartComponent::mouseDown(e);
    // After the jump the pin is under the pointer.
    const bool over = IsOverPin(e.getPosition());
    if (over != mPinHovered)
        SetPinHovered(over);
    mPressedOnPin = over;
}

void XYPad::mouseDrag(const juce::MouseEvent& e)
{
    // Without jump-to-mouse a drag counts only if it began on the pin. No grab offset is kept, so
    // the pin's centre moves to the pointer on the first drag event.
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
    mPressedOnPin = false;
}

} // namespace Brenvik::JuceBrenvikLib
