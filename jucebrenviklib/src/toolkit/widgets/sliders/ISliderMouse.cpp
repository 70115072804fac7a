/*
 * Turns pointer and wheel events into parameter edits, bracketed by begin and end calls on the
 * parameter's controller. A press opens the gesture and records anchors, a drag event turns the
 * distance from them into a new value, and the release closes the gesture. A continuous wheel
 * notch is replayed as a synthetic drag and so takes the same path, while a discrete wheel
 * computes its target directly. mGestureParamId holds the parameter whose drag gesture is open, or
 * -1, and later steps consult it to avoid a second begin or end. Disabling or hiding the slider
 * aborts a drag whose release may not come.
 */
#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

// Pointer and wheel behaviour shared by every knob and slider.
namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Pixels of virtual pointer travel per unit of wheel delta.
constexpr float kSliderWheelPixelsPerDelta = 20.0f;
// Smooth (trackpad) scrolling steps a discrete wheel only past this much delta.
constexpr float kSliderSmoothWheelThreshold = 0.1f;

bool SliderFineTuneHeld(const juce::MouseEvent& e)
{
    // The right button counts like Ctrl, which makes a right drag a fine drag.
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

// The pointer along the drag axis, on the screen and in the slider's own
// coordinates.
float SliderScreenAxisPos(ISliderAttribute::DragDirection direction, const juce::MouseEvent& e)
{
    const juce::Point<int> screen = e.getScreenPosition();
    return static_cast<float>(direction == ISliderAttribute::DragDirection::Horizontal ? screen.x : screen.y);
}

float SliderOwnAxisPos(const juce::Component& slider, ISliderAttribute::DragDirection direction,
                       const juce::MouseEvent& e)
{
    // The event may have been delivered to a child component, so its position is first converted
    // from that component's space into the slider's.
    const juce::Point<int> own = slider.getLocalPoint(e.eventComponent, e.getPosition());
    return static_cast<float>(direction == ISliderAttribute::DragDirection::Horizontal ? own.x : own.y);
}

} // namespace

bool ISlider::DisabledGate() const
{
    // True when pointer input must be ignored. mReactToMouseWhenDisabled lets a disabled slider
    // keep answering the mouse.
    return !isEnabled() && !mReactToMouseWhenDisabled;
}

bool ISlider::LearnGateHolds(int32_t paramId)
{
    // While this holds, drags and double clicks leave the value alone, although a press still
    // opens a gesture.
    return GetMidiAssignable(paramId).IsEngaged();
}

void ISlider::EndOpenGesture()
{
    // Can be called at any time: with nothing open it does nothing, so a release, an abort and a
    // new press may all call it without sending EndEdit twice.
    if (mGestureParamId == -1)
        return;
    const int32_t id = mGestureParamId;
    // Cleared before EndEdit, so that a nested call made while the controller reacts finds nothing
    // left to close.
    mGestureParamId = -1;
    for (const ParamControllerEntry& entry : GetEntries())
    {
        // The controller is looked up again instead of being kept from the press. If the parameter
        // is no longer among the entries, the gesture is just forgotten.
        if (entry.paramId == id && entry.controller != nullptr)
        {
            entry.controller->EndEdit();
            return;
        }
    }
}

float ISlider::SetParamValueInGesture(int32_t paramId, const MappingTools::PotardMapping& mapping,
                                      bool finePrecision, float sliderValue)
{
    // A drag gesture already open on this parameter covers the write. Otherwise the single write
    // gets a begin and an end of its own.
    if (mGestureParamId == paramId)
        return SetParamValue(paramId, mapping, finePrecision, sliderValue);
    IParameterController& controller = ControllerOf(paramId);
    controller.BeginEdit();
    float result = 0.0f;
    try
    {
        result = SetParamValue(paramId, mapping, finePrecision, sliderValue);
    }
    catch (...)
    {
        // The begin has already been sent, so a failing write must still be followed by its end
        // before the exception travels on.
        controller.EndEdit();
        throw;
    }
    controller.EndEdit();
    return result;
}

void ISlider::StartDrag(const juce::MouseEvent& e, int32_t paramId, float sliderValue)
{
    // A press without its release (a lost mouse-up) must not leave the
    // earlier gesture open.
    EndOpenGesture();
    // The id is stored only after BeginEdit has returned. If that call throws, no gesture is
    // recorded as open and no stray end follows.
    ControllerOf(paramId).BeginEdit();
    mGestureParamId = paramId;
    const MappingTools::PotardMapping& mapping = GetMappingInUse(paramId);
    mPrecisionResidue = GetPrecisionDelta(mapping, mapping.ToPlain(ToSlider(sliderValue)));
    // In learn mode the gesture stays open for the release to close, but the drag anchors below
    // are left untouched.
    if (LearnGateHolds(paramId))
        return;
    mGuiOldValueNormalized = sliderValue;
    mDragParamId = paramId;
    mDragSensitivity = GetDragSensitivity(e, paramId);
    // Two anchors are kept: the screen position serves moves measured from the previous one, the
    // slider's own position serves moves measured from the press. A new press starts in the second
    // mode.
    mDragReferencePos = SliderScreenAxisPos(mDirection, e);
    mDragStartPos = SliderOwnAxisPos(*this, mDirection, e);
    mIncrementalDrag = false;
}

float ISlider::GetDragSensitivity(const juce::MouseEvent& e, int32_t paramId)
{
    const float override = GetSensitivityOverride(e, paramId);
    // A value other than the sentinel replaces the whole calculation. The sentinel's sign still
    // matters: its negative keeps the usual sensitivity but reverses the direction, which the last
    // line applies.
    if (std::fabs(override) != kNoSensitivityOverride)
        return override;
    int32_t count = 0;
    // Requiring two items keeps steps at 1 or more wherever it divides. With one item it would be
    // 0, and with a count of 0 it would be -1.
    const bool spread = IsDiscreteParam(paramId, count) && mDiscreteAutoSensitivity && count >= 2;
    const float steps = static_cast<float>(count - 1);
    float d = 0.0f;
    if (mFollowMouse)
    {
        const int size = mDirection == DragDirection::Horizontal ? getWidth() : getHeight();
        // The full length of the slider covers the full range: at a height of 200 pixels one pixel
        // is worth 0.005. A slider without a size falls back to the plain sensitivity instead of
        // dividing by zero.
        d = size > 0 ? 1.0f / static_cast<float>(size) : mSensitivity;
    }
    else if (mFineTune && SliderFineTuneHeld(e))
    {
        d = mFineSensitivity;
        // With few items the fine step is raised so that the next item stays reachable. For five
        // items 0.005 / 4 = 0.00125, meaning 200 pixels per item.
        if (spread)
            d = std::max(d, 0.005f / steps);
    }
    else
    {
        d = mSensitivity;
        // Items lie 1 / steps apart, so 0.02 / steps gives at most 50 pixels per item and
        // 0.06666667 / steps gives 15. For five items the floor is 0.005. For 100 items a
        // sensitivity of 0.004 would pass an item every 2.5 pixels, which the long-list rule
        // stretches to 15.
        if (spread)
            d = count > 26 ? 0.06666667f / steps : std::max(d, 0.02f / steps);
    }
    return override < 0.0f ? -d : d;
}

float ISlider::GetMouseDiff(const juce::MouseEvent& e) const
{
    // Screen y grows downwards, so the vertical difference is taken the other way round and an
    // upward move is positive, as a move to the right is on a horizontal slider.
    const bool horizontal = mDirection == DragDirection::Horizontal;
    if (mIncrementalDrag)
        return horizontal ? SliderScreenAxisPos(mDirection, e) - mDragReferencePos
                          : mDragReferencePos - SliderScreenAxisPos(mDirection, e);
    return horizontal ? SliderOwnAxisPos(*this, mDirection, e) - mDragStartPos
                      : mDragStartPos - SliderOwnAxisPos(*this, mDirection, e);
}

float ISlider::MouseDrag(const juce::MouseEvent& e, int32_t paramId, bool apply, bool restart,
                         float sliderValue, float inSensitivity)
{
    // A restart or a change of parameter makes this event the new anchor, so it has no
    // displacement of its own and later ones are measured from here.
    if (paramId != mDragParamId || restart)
    {
        mDragParamId = paramId;
        mGuiOldValueNormalized = sliderValue;
        mDragReferencePos = SliderScreenAxisPos(mDirection, e);
        mDragStartPos = SliderOwnAxisPos(*this, mDirection, e);
        mDragSensitivity = inSensitivity;
    }
    else if (inSensitivity != mDragSensitivity)
    {
        // A fine-tune modifier came or went: from here each move adds its
        // own displacement, so the value does not jump.
        mIncrementalDrag = true;
    }
    const float displacement = GetMouseDiff(e);
    // A plain drag is recomputed from the value at the press each time: 0.5 plus 50 pixels at
    // 0.004 gives 0.7, however many events led there. An incremental drag adds to the value the
    // slider has now.
    const float base = mIncrementalDrag ? sliderValue : mGuiOldValueNormalized;
    auto [value, reReference] = ApplyDragDelta(paramId, base, displacement * inSensitivity);
    // NaN would pass through the clamp below unchanged, so the move is dropped and the base kept.
    if (std::isnan(value))
        value = base;
    if (mValueWrap && paramId == GetDisplayedParamId())
    {
        // Only the displayed parameter wraps. 1.1 becomes 0.1, and -0.1, whose sign fmod keeps,
        // becomes 0.9. A value of exactly 1 lands on 0.
        value = std::fmod(value, 1.0f);
        if (value < 0.0f)
            value += 1.0f;
    }
    // Taken after wrapping but before clamping, since the clamp would hide it. mouseWheelMove
    // reads it afterwards.
    mOutOfRange = value < 0.0f || value > 1.0f;
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    // Pushing on against an end asks for a new anchor there, so that the first pixel back moves
    // the value instead of first undoing the overshoot.
    if (mUnboundedDrag &&
        ((displacement < 0.0f && clamped == 0.0f) || (displacement > 0.0f && clamped == 1.0f)))
        reReference = true;
    float result = clamped;
    // Nothing is written when the clamped value is the one the slider already has. After a write,
    // the value SetParamValue returns counts, not the one requested.
    if (apply && clamped != sliderValue)
        result =
            SetParamValue(paramId, GetMappingInUse(paramId), !(mFineSensitivity > inSensitivity), clamped);
    // If a different value was requested but the old one came back, the anchor stays, so the
    // pixels travelled still count towards the next change.
    if (reReference && (result != base || clamped == base))
    {
        mGuiOldValueNormalized = result;
        mDragStartPos = SliderOwnAxisPos(*this, mDirection, e);
    }
    if (Logger().ShouldLog("gui_event", kLogNotice))
        BRENVIK_LOG(
            "gui_event", kLogNotice, "ISlider::MouseDrag mGuiOldValueNormalized=", mGuiOldValueNormalized,
            " - mParamFloatValue=", result, "\n[LOG] ## inSensitivity = ", inSensitivity,
            "\n[LOG] ## mouseDiff = ", displacement * inSensitivity, "\n[LOG] ## offset = ", displacement);
    // In incremental mode the reference normally advances only when the value changed. Moves too
    // small to take effect therefore add up until one does.
    if (reReference || result != base)
        mDragReferencePos = SliderScreenAxisPos(mDirection, e);
    return result;
}

void ISlider::mouseDown(const juce::MouseEvent& e)
{
    SliderGuarded("mouseDown",
                  [&]
                  {
                      if (DisabledGate())
                          return;
                      // Only a real mouse gets unbounded movement. The cursor is hidden at once,
                      // and mouseUp or AbortDrag has to switch the mode off again.
                      if (mUnboundedDrag && e.source.isMouse())
                          e.source.enableUnboundedMouseMovement(true, false);
                      int32_t id = GetCurrentParamId();
                      // When the hook returns true it has taken the press: no gesture opens and no
                      // anchor is set, but the base class still gets the event.
                      if (!OnPointerEvent(kPointerPress, e, id))
                      {
                          mPointerParamId = id;
                          StartDrag(e, id, GetSliderValue(id));
                      }
                      SmartComponent::mouseDown(e);
                  });
}

void ISlider::mouseDrag(const juce::MouseEvent& e)
{
    SliderGuarded("mouseDrag",
                  [&]
                  {
                      if (DisabledGate())
                          return;
                      // Set before the other checks, so that a drag which is locked or blocked by
                      // learn mode still counts as a drag when mouseUp places the cursor and
                      // decides about the menu.
                      mDragged = true;
                      // The debug window's Shift-drag moves the selected slider.
                      const bool debugMove = DeclarativeUI::IsDebugSelected(*this) && e.mods.isShiftDown();
                      if (!debugMove && !mDragLocked && !mExternallyDriven &&
                          !LearnGateHolds(GetCurrentParamId()))
                      {
                          int32_t id = GetCurrentParamId();
                          // mDragKind tells the hook whether this is a real drag or one replayed
                          // by mouseWheelMove.
                          if (!OnPointerEvent(mDragKind, e, id))
                          {
                              mPointerParamId = id;
                              MouseDrag(e, id, true, false, GetSliderValue(id), GetDragSensitivity(e, id));
                          }
                      }
                      SmartComponent::mouseDrag(e);
                  });
}

void ISlider::mouseUp(const juce::MouseEvent& e)
{
    SliderGuarded(
        "mouseUp",
        [&]
        {
            // Handled before the disabled check, because the press may have switched the mode on
            // while the slider was still enabled.
            if (mUnboundedDrag && e.source.isMouse())
            {
                juce::Point<int> point;
                bool chosen = false;
                if (!DisabledGate() && mDragged)
                {
                    switch (mDragReleasePos)
                    {
                    case DragReleasePos::Click:
                        point = localPointToGlobal(e.getMouseDownPosition());
                        chosen = true;
                        break;
                    case DragReleasePos::Middle:
                        point = localPointToGlobal(juce::Point<int>(getWidth() / 2, getHeight() / 2));
                        chosen = true;
                        break;
                    case DragReleasePos::Value:
                        // A move too short to be a drag returns the cursor to the press point. So
                        // does a drag distance of zero or less, which also protects the division
                        // below.
                        if (juce::roundToInt(e.getDistanceFromDragStart()) < mClickSlop || mDragDistance <= 0)
                        {
                            point = localPointToGlobal(e.getMouseDownPosition());
                        }
                        else
                        {
                            // A negative last painted value is not usable as a position, so the
                            // current value stands in for it.
                            const float shown = mLastPaintedValue >= 0.0f
                                                    ? mLastPaintedValue
                                                    : GetSliderValue(GetCurrentParamId());
                            // The second argument scales with the slider: a height of 200 and a
                            // drag distance of 200 give 8.
                            const juce::Point<float> centre =
                                GetValueArea(shown, static_cast<float>(getHeight() * 8) /
                                                        static_cast<float>(mDragDistance))
                                    .getCentre();
                            point = localPointToGlobal(
                                juce::Point<int>(static_cast<int>(centre.x), static_cast<int>(centre.y)));
                        }
                        chosen = true;
                        break;
                    // Picks no point, so chosen stays false, just as after a press without a drag.
                    case DragReleasePos::ClipToBounds:
                        break;
                    }
                }
                EndUnboundedMouseDrag(e, point, chosen);
            }
            // mouseExit does not start the fade-out during a drag, so a drag that ends outside the
            // slider starts it here. The test must come before mDragged is cleared.
            if (mHoverAnimation && !isMouseOver(false) && mDragged)
                mHoverTimer.Start(false);
            // Copied before the reset because the menu decision at the end still needs it.
            const bool dragged = mDragged;
            mDragged = false;
            if (DisabledGate())
            {
                // A slider disabled since the press still closes its gesture, but neither the hook
                // nor the reset timer runs.
                EndOpenGesture();
                return;
            }
            int32_t id = GetCurrentParamId();
            const bool hookTookRelease = OnPointerEvent(kPointerRelease, e, id);
            // Whoever took the release, the gesture this slider began ends.
            EndOpenGesture();
            if (!hookTookRelease)
            {
                mResetTimer.Start(GetSliderValue(GetCurrentParamId()));
            }
            // The next wheel notch must not continue from this drag. Clearing the parameter makes
            // it take a new reference first.
            mWheelOffset = 0.0f;
            if (mUseWheel)
                mDragParamId = -1;
            SmartComponent::mouseUp(e);
            // A right click, not a right drag (which fine-tunes), opens the
            // menu. A press held still is a click however long it lasts,
            // which the toolkit's own dragged flag does not tell apart.
            if (mContextMenu && e.mods.isRightButtonDown() && !dragged)
                ShowContextMenu(GetCurrentParamId());
        });
}

void ISlider::ShowContextMenu(int32_t paramId)
{
    // The reference is used only to fill the menu. The callback looks the controller up again,
    // since it runs later.
    IParameterController& controller = ControllerOf(paramId);
    constexpr int kReset = 1;
    juce::PopupMenu menu;
    menu.addSectionHeader(juce::String::fromUTF8(controller.GetName().c_str()));
    menu.addItem(
        juce::PopupMenu::Item(juce::String::fromUTF8(controller.GetValueText().c_str())).setEnabled(false));
    menu.addSeparator();
    menu.addItem(kReset, "Reset to Default", controller.IsResetable());
    menu.setLookAndFeel(&getLookAndFeel());
    // The menu is asynchronous and the slider may be deleted while it is open. The pointer then
    // turns null and the choice is ignored, as is a dismissal, which reports 0.
    const juce::Component::SafePointer<ISlider> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self, paramId](int chosen)
                       {
                           if (self == nullptr || chosen != kReset)
                               return;
                           self->SliderGuarded(
                               "ContextMenu",
                               [&]
                               {
                                   ISlider& slider = *self;
                                   const float target =
                                       slider.ToSlider(slider.ControllerOf(paramId).GetDefaultValue());
                                   slider.mGuiOldValueNormalized = slider.SetParamValueInGesture(
                                       paramId, slider.GetMappingInUse(paramId), false, target);
                               });
                       });
}

void ISlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    SliderGuarded("mouseDoubleClick",
                  [&]
                  {
                      if (DisabledGate() || LearnGateHolds(GetCurrentParamId()))
                          return;
                      int32_t id = GetCurrentParamId();
                      if (!OnPointerEvent(kPointerDoubleClick, e, id) && ControllerOf(id).IsResetable())
                      {
                          // The residue belongs to the value being replaced and must not carry
                          // over into the reset.
                          mPrecisionResidue = 0.0f;
                          float target = 0.0f;
                          if (e.mods.isCtrlDown())
                              target = GetSliderValue(id);
                          else if (mCustomResetValue)
                              target = *mCustomResetValue;
                          else
                              target = ToSlider(ControllerOf(id).GetDefaultValue());
                          mGuiOldValueNormalized =
                              SetParamValueInGesture(id, GetMappingInUse(id), false, target);
                      }
                      SmartComponent::mouseDoubleClick(e);
                  });
}

void ISlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    SliderGuarded(
        "mouseWheelMove",
        [&]
        {
            // Inertial events are the trackpad's after-run once the fingers have left, and must
            // not keep moving the value.
            if (DisabledGate() || wheel.isInertial)
                return;
            const juce::int64 time = e.eventTime.toMilliseconds();
            // A second event with the same millisecond stamp is dropped, so one notch cannot act
            // twice.
            if (time == mLastWheelTime)
                return;
            mLastWheelTime = time;
            if (!mUseWheel)
            {
                // The plain JUCE handler passes the event to the parent, so an enclosing scroll
                // area can still use it.
                juce::Component::mouseWheelMove(e, wheel);
                return;
            }
            float delta = wheel.deltaY;
            // Shift alone is taken as sideways scrolling: a horizontal slider reads the horizontal
            // delta, a vertical one passes the event on.
            if (e.mods.withoutMouseButtons() == juce::ModifierKeys(juce::ModifierKeys::shiftModifier))
            {
                if (mDirection != DragDirection::Horizontal)
                {
                    juce::Component::mouseWheelMove(e, wheel);
                    return;
                }
                delta = wheel.deltaX;
            }
            if (wheel.isReversed)
                delta = -delta;
            if (std::isnan(delta))
                delta = 0.0f;
            // Reports 1 for up and 0 for down or no movement, and does so even for small deltas
            // that the threshold below holds back.
            mMouseWheelMove(delta > 0.0f ? 1 : 0);
            if (mDiscreteWheel && wheel.isSmooth)
            {
                // Two deltas of 0.05 make one step. The sum then restarts from zero, so a single
                // delta of 0.35 is one step too.
                mSmoothWheelAccumulator += delta;
                if (std::fabs(mSmoothWheelAccumulator) < kSliderSmoothWheelThreshold)
                    return;
                mSmoothWheelAccumulator = 0.0f;
            }
            int32_t id = GetCurrentParamId();
            if (OnPointerWheel(e, wheel, id))
                return;
            if (mDiscreteWheel)
            {
                if (delta == 0.0f)
                    return;
                // The last delta also gives the sign of a smooth step, since the sum was below the
                // threshold before it and can only have crossed in its direction.
                const float sign = delta < 0.0f ? -1.0f : 1.0f;
                int32_t count = 0;
                if (IsDiscreteParam(id, count))
                {
                    // One item has nowhere to step to.
                    if (count <= 1)
                        return;
                    // The argument is the target position, not a difference. With five items and
                    // an offset of 1 a notch moves by 1 / 4 = 0.25.
                    ApplyWheelDelta(
                        std::clamp(GetSliderValue(id) + sign * static_cast<float>(mWheelNbItemsOffset) /
                                                            static_cast<float>(count - 1),
                                   0.0f, 1.0f));
                }
                else
                {
                    const MappingTools::PotardMapping& mapping = ControllerOf(id).GetMapping();
                    // A continuous parameter steps in its own displayed units, not in slider
                    // travel: 2.35 with a step of 0.1 goes to 2.45.
                    const float display = mapping.ToPlain(ControllerOf(id).GetValue());
                    const float normalised = mapping.ToNormalized(display + sign * mDiscreteWheelStepMapped);
                    ApplyWheelDelta(ToSlider(normalised));
                }
                return;
            }
            // Replayed as a drag of the virtual pointer, one gesture per notch.
            mIncrementalDrag = true;
            mWheelStepPixels = delta * kSliderWheelPixelsPerDelta;
            // A delta of 0.5 is 10 pixels. The offset becomes -10, which is up on a vertical
            // slider and, negated, right on a horizontal one, so both raise the value.
            const float offset = delta * -kSliderWheelPixelsPerDelta + mWheelOffset;
            const juce::Point<float> position = mDirection == DragDirection::Horizontal
                                                    ? juce::Point<float>(-offset, 0.0f)
                                                    : juce::Point<float>(0.0f, offset);
            const auto virtualPointer = [&](juce::Point<float> at)
            {
                return juce::MouseEvent(e.source, at, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX,
                                        e.tiltY, this, this, e.eventTime, at, e.mouseDownTime,
                                        e.getNumberOfClicks(), true);
            };
            const juce::MouseEvent replay = virtualPointer(position);
            // The first notch of a fresh wheel gesture moves the value too:
            // the reference is where the last notch left the virtual pointer.
            if (mDragParamId != id)
            {
                const juce::Point<float> before = mDirection == DragDirection::Horizontal
                                                      ? juce::Point<float>(-mWheelOffset, 0.0f)
                                                      : juce::Point<float>(0.0f, mWheelOffset);
                // Called without applying, to set the reference only. The replay below then
                // measures exactly one notch from it.
                MouseDrag(virtualPointer(before), id, false, true, GetSliderValue(id),
                          GetDragSensitivity(e, id));
                mIncrementalDrag = true;
            }
            mDragStartPos = 0.0f;
            // A wheel turned while a press has its gesture open joins that gesture, and the
            // release closes it.
            const bool ownGesture = mGestureParamId == -1;
            if (ownGesture)
            {
                ControllerOf(id).BeginEdit();
                mGestureParamId = id;
            }
            mDragKind = kPointerWheelDrag;
            // Going through mouseDrag puts the notch under the same lock, learn and hook checks as
            // a real drag.
            mouseDrag(replay);
            mDragKind = kPointerDrag;
            if (ownGesture)
                EndOpenGesture();
            if (!mOutOfRange)
                mWheelOffset = offset;
        });
}

void ISlider::mouseEnter(const juce::MouseEvent& e)
{
    SliderGuarded("mouseEnter",
                  [&]
                  {
                      if (DisabledGate())
                          return;
                      // Leftovers from an earlier visit are dropped, so the first notch takes a
                      // new reference and a half-collected smooth step does not count.
                      mWheelOffset = 0.0f;
                      mSmoothWheelAccumulator = 0.0f;
                      if (mUseWheel)
                          mDragParamId = -1;
                      if (mHoverAnimation)
                          mHoverTimer.Start(true);
                      SmartComponent::mouseEnter(e);
                      OnPointerEvent(kPointerEnterExit, e, mPointerParamId);
                  });
}

void ISlider::mouseExit(const juce::MouseEvent& e)
{
    SliderGuarded("mouseExit",
                  [&]
                  {
                      if (DisabledGate())
                          return;
                      // During a drag the hover look stays, and mouseUp starts the fade-out
                      // instead.
                      if (mHoverAnimation && !mDragged)
                          mHoverTimer.Start(false);
                      mDragged = false;
                      SmartComponent::mouseExit(e);
                      OnPointerEvent(kPointerEnterExit, e, mPointerParamId);
                  });
}

void ISlider::mouseMove(const juce::MouseEvent& e)
{
    SliderGuarded("mouseMove",
                  [&]
                  {
                      // There is no disabled check here: the hook hears of moves over a disabled
                      // slider as well.
                      SmartComponent::mouseMove(e);
                      OnPointerEvent(kPointerMove, e, mPointerParamId);
                      if (mPointerParamId == -1)
                          mPointerParamId = GetParamIdFromIdx(0);
                  });
}

void ISlider::enablementChanged()
{
    SmartComponent::enablementChanged();
    // JUCE also calls this when a parent is disabled, and isEnabled takes the parents into
    // account.
    if (!isEnabled() && !mReactToMouseWhenDisabled)
        SliderGuarded("enablementChanged", [this] { AbortDrag(); });
}

void ISlider::ShowingChanged(bool showing)
{
    SmartComponent::ShowingChanged(showing);
    if (!showing)
        SliderGuarded("ShowingChanged", [this] { AbortDrag(); });
}

void ISlider::AbortDrag()
{
    // Must run before EndOpenGesture, which clears the id that shows a drag was in progress.
    if (mGestureParamId != -1 && mUnboundedDrag)
        for (juce::MouseInputSource source : juce::Desktop::getInstance().getMouseSources())
            if (source.isMouse() && source.getComponentUnderMouse() == this)
                source.enableUnboundedMouseMovement(false);
    EndOpenGesture();
    mDragParamId = -1;
    // A release that arrives later finds no gesture and no drag, and therefore sends no second
    // end.
    mDragged = false;
}

} // namespace Brenvik::JuceBrenvikLib
