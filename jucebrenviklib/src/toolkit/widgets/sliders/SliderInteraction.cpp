/*
 * Turns presses, drags, double-clicks and typed text into slider positions, and eases the value
 * back to the default after a release when a reset time is set. A press opens an edit gesture on
 * the current parameter and records a reference point and position. Drags add their offset to that
 * reference, and the release closes the gesture or hands it to the reset timer, whose last step
 * closes it. mGestureParamId tells whether a gesture is open, so double-clicks and typed entry
 * open one of their own only when none is.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderAttribute.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

// How a Slider follows the mouse and the keyboard, and its glide back to
// the default.
namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The normal drag length of the whole range, and the fine one.
constexpr float kSliderDragPixels = 250.0f;
constexpr float kSliderFineDragPixels = 4000.0f;
// The step counts in mouseUp and timerCallback are resetMs * 0.1, one step per 10 ms, so they have
// to change together with this interval.
constexpr int kSliderGlideIntervalMs = 10;
// Stepped drags move one step per event of at least this part of the range.
constexpr float kSliderStepThreshold = 0.1f;

// The number at the start of a typed text (leading blanks allowed, the rest
// ignored), whatever the process locale.
template <typename T> std::errc SliderReadTyped(std::string_view text, T& value)
{
    // std::from_chars does not skip blanks itself, and a blank text must end here because npos is
    // no usable offset.
    const size_t start = text.find_first_not_of(kWhiteSpaceCharacters);
    if (start == std::string_view::npos)
        return std::errc::invalid_argument;
    // Parsing stops at the first character that does not fit: "12 dB" gives 12, and "3.7" read as
    // an integer gives 3. On an error value keeps what the caller put in it.
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return error;
}

// Relies on the order of the SliderStyle enumerators: a style placed between these two counts as
// horizontal too.
bool SliderHorizontalStyle(SliderStyle style)
{
    return style >= kHorizontalFader && style <= kHorizontalFaderAndBar;
}

} // namespace

// ---- Gestures ----

void Slider::OpenGesture()
{
    // A press whose release was lost must not leave its gesture open.
    CloseGesture();
    IParameterController& controller = GetParameterController(-1);
    controller.BeginEdit();
    mGestureParamId = static_cast<int32_t>(controller.GetInterfaceParamId());
}

// Ends the edit on the parameter that began it, found again by its id, since
// GetParameterController(-1) may answer another one by now. Does nothing when no gesture is open,
// so it can be called repeatedly.
void Slider::CloseGesture()
{
    if (mGestureParamId < 0)
        return;
    const int32_t id = mGestureParamId;
    // Cleared before EndEdit, so a nested call made from there finds no open gesture and cannot
    // end the edit twice.
    mGestureParamId = -1;
    for (const ParamControllerEntry& entry : GetEntries())
    {
        if (entry.paramId == id && entry.controller != nullptr)
        {
            entry.controller->EndEdit();
            return;
        }
    }
}

// Closes the gesture only when a glide was running; a gesture held by a pressed button stays open.
void Slider::StopGlide()
{
    if (!mResetTimer.isTimerRunning())
        return;
    mResetTimer.stopTimer();
    CloseGesture();
}

bool Slider::IsLearnEngaged()
{
    return GetMidiAssignable(static_cast<int32_t>(GetParameterController(-1).GetInterfaceParamId()))
        .IsEngaged();
}

// Press and drag points are both taken in the top-level component's space, so a slider that moves
// inside its window during a drag does not distort the measured offset. The event may come from a
// child component, hence the first conversion.
juce::Point<int> Slider::TopLevelPosition(const juce::MouseEvent& e) const
{
    const juce::Point<int> own = getLocalPoint(e.eventComponent, e.getPosition());
    const juce::Component* top = getTopLevelComponent();
    return top == this ? own : top->getLocalPoint(this, own);
}

// Answers how many pixels of drag cover the whole range: 25 pixels move the value by 0.1 at 250,
// but by 0.00625 at 4000. The lower bound of 1 on measured sizes keeps the division in mouseDrag
// valid for an empty component. mFineTuneActive is decided anew on each call, so it follows the
// modifiers during a drag.
float Slider::GetDragSensitivity(const juce::MouseEvent& e)
{
    mFineTuneActive = false;
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
        return static_cast<float>(std::max(1, SliderHorizontalStyle(mStyle) ? getWidth() : getHeight()));
    if (mFineTune && IsPopupClick(e))
    {
        mFineTuneActive = true;
        return kSliderFineDragPixels;
    }
    if (mValueCount >= 1 && mStyle == kVerticalFader)
        return static_cast<float>(std::max(1, 2 * getHeight()));
    return kSliderDragPixels;
}

// ---- Mouse ----

void Slider::mouseDown(const juce::MouseEvent& e)
{
    if (DisabledGate())
        return;
    // The user takes the value back from a running glide.
    StopGlide();
    OpenGesture();
    mPressTaken = false;
    mMoved = false;
    IParameterController& controller = GetParameterController(-1);
    mPrecisionDelta =
        ISliderAttribute::GetPrecisionDelta(mMapping, ToDisplay(Discretise(controller.GetValue())));
    // MIDI learn and the parameter's own click handling take the press.
    if (controller.OnAssignClick(IsPopupClick(e), false) || IsLearnEngaged())
    {
        // The gesture stays open here; mouseUp sees the flag, skips the value changes and closes
        // it.
        mPressTaken = true;
        return;
    }
    const juce::Point<int> press = TopLevelPosition(e);
    mPressX = press.x;
    mPressY = press.y;

    const bool jumps = mStyle != kRotaryKnob && mStyle != kDraggableText;
    const int w = getWidth();
    const int h = getHeight();
    // The cursor size scaled from the loaded height to the present one: a size of 20 loaded at
    // height 100 becomes 40 at height 200.
    const float tolerance = static_cast<float>(mFaderCursorSize) * static_cast<float>(h) /
                            static_cast<float>(mLoadHeight > 0 ? mLoadHeight : std::max(h, 1));
    if (jumps && (tolerance > 0.0f || !mPressedFirst) && w > 0 && h > 0)
    {
        const juce::Point<float> own = getLocalPoint(e.eventComponent, e.position);
        const bool horizontal = SliderHorizontalStyle(mStyle);
        const float c = horizontal ? own.x / static_cast<float>(w)
                                   : std::clamp(1.0f - own.y / static_cast<float>(h), 0.0f, 1.0f);
        const float length = static_cast<float>(horizontal ? w : h);
        // With mPressedFirst set, a press on the cursor itself leaves the value alone. With
        // tolerance 40 and length 200 the limit is 0.1: at position 0.5 a press at 0.55 changes
        // nothing, one at 0.7 jumps.
        if (!mPressedFirst || std::fabs(c - GetCurrentPosition()) > tolerance * 0.5f / length)
            SetPosition(c);
    }
    // Read after the possible jump, so the drag continues from where the press put the value.
    mPosition = GetCurrentPosition();
    if (mUnboundedDrag && e.source.isMouse())
        e.source.enableUnboundedMouseMovement(true, false);
    SmartComponent::mouseDown(e);
}

void Slider::mouseDrag(const juce::MouseEvent& e)
{
    if (DisabledGate())
        return;
    // The debug window's Shift-drag moves the selected slider itself.
    const bool debugMove = DeclarativeUI::IsDebugSelected(*this) && e.mods.isShiftDown();
    if (!mExternallyDriven && !mPressTaken && !IsLearnEngaged() && !debugMove)
    {
        const float sensitivity = GetDragSensitivity(e);
        const juce::Point<int> at = TopLevelPosition(e);
        // Screen y grows downwards, so the vertical difference is turned round to make an upward
        // drag raise the value.
        const int offset = SliderHorizontalStyle(mStyle) ? at.x - mPressX : mPressY - at.y;
        if (offset != 0)
            mMoved = true;
        const float delta = static_cast<float>(offset) / sensitivity;
        float h = mPosition + delta;
        const int32_t steps = mDiscretizationSteps;
        // A step count of 0 or less (other than "none") would divide by zero.
        const bool stepped = steps > 0;
        // Below the threshold a stepped slider keeps its press point, so small movements add up
        // over events until they reach a tenth of the range.
        if (!stepped || std::fabs(delta) >= kSliderStepThreshold)
        {
            if (stepped)
            {
                // With 5 steps, position 0.5 is index 2; an upward drag gives index 3 and so 3 / 4
                // = 0.75. The clamp is needed because position 1.0 would otherwise give index 5.
                const int32_t index =
                    std::clamp(static_cast<int32_t>(mPosition * static_cast<float>(steps)), 0, steps - 1);
                const int32_t next = delta > 0.0f ? index + 1 : index - 1;
                h = steps == 1
                        ? 0.0f
                        : std::clamp(static_cast<float>(next) / static_cast<float>(steps - 1), 0.0f, 1.0f);
            }
            // Wraps past either end: 1.2 becomes 0.2 and -0.2 becomes 0.8. Stepped values were
            // clamped above and so stop at the ends.
            if (mCircular && h > 1.0f)
                h = std::fmod(h, 1.0f);
            else if (mCircular && h < 0.0f)
                h = 1.0f - std::fmod(-h, 1.0f);
            // A bounded drag keeps its overshoot, so after reaching 1.2 the pointer has to come
            // back by 0.2 before the value leaves 1.0. An unbounded drag drops it, and turning
            // back acts at once.
            mPosition = mUnboundedDrag ? std::clamp(h, 0.0f, 1.0f) : h;
            mPressX = at.x;
            mPressY = at.y;
            SetPosition(std::clamp(h, 0.0f, 1.0f));
        }
        BRENVIK_LOG("gui_event", kLogNotice, "Slider::MouseDrag mGuiOldValueNormalized=", mPosition,
                    " - mParamFloatValue=", GetCurrentPosition(), "\n[LOG] ## sensitivity = ", sensitivity,
                    "\n[LOG] ## mouseDiff = ", delta, "\n[LOG] ## offset = ", offset);
    }
    SmartComponent::mouseDrag(e);
}

// Finds the point, in the slider's own pixels, where the pointer should reappear for position v
// after an unbounded drag. Styles without a track, such as the rotary knob, answer the centre.
juce::Point<int> Slider::GetUnboundedReleasePoint(float v)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Image& cursor = GetImage("image");
    const bool cursorImage = cursor.isValid() && mImageCount == 0;
    // The margin keeps its fraction: the point is made whole last.
    const auto along = [v](int length, float margin) {
        // With length 200 and margin 10, v = 0.5 gives 10 + 90 = 100; the vertical caller
        // subtracts this from the height, as v = 1 is at the top.
        return margin +
               static_cast<float>(static_cast<int>(v * (static_cast<float>(length) - 2.0f * margin)));
    };
    if (mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar)
    {
        if (cursorImage)
            return GetFaderCursorBounds(cursor.getWidth(), cursor.getHeight(), v).getCentre();
        const float m = std::max(0.05f * static_cast<float>(h), 0.5f * static_cast<float>(mFaderCursorSize));
        return {w / 2, static_cast<int>(static_cast<float>(h) - along(h, m))};
    }
    if (mStyle == kHorizontalFader || mStyle == kHorizontalFaderAndBar)
    {
        if (cursorImage)
            return GetFaderCursorBounds(cursor.getWidth(), cursor.getHeight(), v).getCentre();
        const float m = std::max(0.05f * static_cast<float>(w), 0.5f * static_cast<float>(mFaderCursorSize));
        return {static_cast<int>(along(w, m)), h / 2};
    }
    if (mStyle == kVerticalBar || mStyle == kDraggableIcon)
    {
        const int g = static_cast<int>(0.05f * static_cast<float>(h));
        return {w / 2, h - g - static_cast<int>(v * static_cast<float>(h - 2 * g))};
    }
    if (mStyle == kHorizontalBar)
    {
        const int g = static_cast<int>(0.05f * static_cast<float>(w));
        return {g + static_cast<int>(v * static_cast<float>(w - 2 * g)), h / 2};
    }
    return {w / 2, h / 2};
}

void Slider::mouseUp(const juce::MouseEvent& e)
{
    if (DisabledGate())
    {
        // Disabled while pressed: the gesture still ends.
        StopGlide();
        CloseGesture();
        return;
    }
    const bool taken = mPressTaken;
    mPressTaken = false;
    if (!taken)
    {
        // The toggle below needs an unmoved press and the pointer's return a moved one, so b is
        // never outdated when the release point is computed from it.
        const float b = GetCurrentPosition();
        if (mDiscretizationSteps == 2 && !mMoved)
            SetPosition(b > 0.0f ? 0.0f : 1.0f);
        if (mUnboundedDrag && e.source.isMouse() && mMoved)
            EndUnboundedMouseDrag(e, localPointToGlobal(GetUnboundedReleasePoint(b)), /*usePoint=*/true);
    }
    mMoved = false;
    SmartComponent::mouseUp(e);

    mResetTimer.stopTimer();
    if (taken || mResetTimer.resetMs < 1)
    {
        CloseGesture();
        return;
    }
    // The glide is part of the press's gesture, which its last step closes.
    mResetTimer.stepsLeft = static_cast<int32_t>(std::ceil(static_cast<double>(mResetTimer.resetMs) * 0.1));
    mResetTimer.startPosition = GetCurrentPosition();
    const float target = Discretise(GetParameterController(-1).GetDefaultValue());
    // The timer works on positions, not parameter values, so a reversed slider with default 0.3
    // glides to 0.7.
    mResetTimer.targetPosition = mStyleReverse ? 1.0f - target : target;
    // The fine offset of the drag must not shift the default.
    mFineTuneActive = false;
    mPrecisionDelta = 0.0f;
    mResetTimer.startTimer(std::min(mResetTimer.resetMs, kSliderGlideIntervalMs));
}

void TimerReset::timerCallback()
{
    if (owner == nullptr)
        return;
    stopTimer();
    const int32_t total = static_cast<int32_t>(std::ceil(static_cast<double>(resetMs) * 0.1));
    // Straight line from start to target: with 10 steps from 1.0 to 0.0 the first call sets 0.9,
    // and the last, with stepsLeft at 1, lands exactly on the target.
    const float x = static_cast<float>(stepsLeft - 1) * (startPosition - targetPosition) /
                        static_cast<float>(std::max(total, 1)) +
                    targetPosition;
    owner->SetPosition(x);
    if (stepsLeft >= 2)
    {
        startTimer(
            std::max(1, std::min(kSliderGlideIntervalMs, resetMs - kSliderGlideIntervalMs * stepsLeft)));
        --stepsLeft;
        return;
    }
    stepsLeft = 0;
    owner->CloseGesture();
}

void Slider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (DisabledGate() || mPressTaken || IsLearnEngaged())
        return;
    IParameterController& controller = GetParameterController(-1);
    const bool resets = controller.IsResetable();
    // Draggable text opens its editor when typing is enabled or the parameter cannot be reset;
    // otherwise a double-click resets. Other styles never open the editor.
    if (mStyle != kDraggableText || (resets && !mTypeValue))
    {
        if (resets)
        {
            // Ctrl keeps the value and drops what fine-tuning added to it.
            const float value = e.mods.isCtrlDown() ? controller.GetValue() : controller.GetDefaultValue();
            mFineTuneActive = false;
            mPrecisionDelta = 0.0f;
            const float x = Discretise(value);
            // A gesture already open, such as that of a running glide, is shared and left for its
            // owner to close; OpenGesture would end it first.
            const bool ownGesture = mGestureParamId < 0;
            if (ownGesture)
                OpenGesture();
            SetPosition(mStyleReverse ? 1.0f - x : x);
            if (ownGesture)
                CloseGesture();
        }
    }
    else if (mTextEditor != nullptr)
    {
        if (mFocusedBackgroundColour.getARGB() != 0x00ffffffu)
            mTextEditor->setColour(juce::TextEditor::backgroundColourId, mFocusedBackgroundColour);
        mTextEditor->setText(GetValueText(-1), true);
        mTextEditor->setVisible(true);
        // JUCE ignores a listener that is already registered, so opening the editor repeatedly
        // does not multiply the callbacks.
        mTextEditor->addListener(this);
        // While the slider is modal, a click elsewhere arrives at inputAttemptWhenModal, which
        // closes the editor.
        if (!isCurrentlyModal(false))
            enterModalState(false);
        mTextEditor->grabKeyboardFocus();
        mTextEditor->setCaretVisible(true);
    }
    SmartComponent::mouseDoubleClick(e);
}

// ---- Typed entry ----

void Slider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const std::string text = editor.getText().toStdString();
    std::errc error = std::errc();
    float x = 0.0f;
    if (mValueCount < 1)
    {
        float display = 0.0f;
        error = SliderReadTyped(text, display);
        // After a failed read this converts the initial 0, but x is used only when error is clear.
        x = FromDisplay(display);
    }
    else
    {
        int32_t index = 0;
        error = SliderReadTyped(text, index);
        // Typed numbers start at the offset: with 5 values and offset 1, typing 3 gives index 2
        // and x = 2 / 4 = 0.5. Anything below the offset selects the first value.
        index = std::max(0, index - mDiscreteValueOffset);
        x = mValueCount > 1 ? static_cast<float>(index) / static_cast<float>(mValueCount - 1) : 0.0f;
    }
    if (error == std::errc())
    {
        const bool ownGesture = mGestureParamId < 0;
        if (ownGesture)
            OpenGesture();
        SetPosition(mStyleReverse ? 1.0f - x : x);
        if (ownGesture)
            CloseGesture();
    }
    else
    {
        BRENVIK_LOG("gui", kLogWarning, "Slider ", getName().toStdString(), ": \"", text, "\" ",
                    error == std::errc::result_out_of_range ? "std::out_of_range" : "std::invalid_argument");
    }
    CloseTextEditor();
}

void Slider::CloseTextEditor()
{
    if (mTextEditor == nullptr)
        return;
    // Same test as when the editor is opened, so the background is put back only if it was
    // replaced.
    if (mFocusedBackgroundColour.getARGB() != 0x00ffffffu)
        mTextEditor->setColour(juce::TextEditor::backgroundColourId, GetBackgroundFillColour());
    if (isCurrentlyModal(false))
        exitModalState(0);
    mTextEditor->setVisible(false);
    mTextEditor->setCaretVisible(false);
}

void Slider::inputAttemptWhenModal()
{
    if (mTextEditor != nullptr && mTextEditor->isVisible())
        CloseTextEditor();
}

} // namespace Brenvik::JuceBrenvikLib
