/*
 * Turns pointer strokes, named slots and parameter changes into a row of bar heights from 0 to 1,
 * with one parameter behind each bar. The mouse handlers set an anchor on press and pass positions
 * to EditAt, which picks a tool and edits through SetBarValue, where locks, shift and discrete
 * items are handled. Presets go through WriteAll instead, which does not look at the locks.
 * Parameter changes come back through ParamChanged. While the timer runs, mAnimationTargets holds
 * the heights to arrive at and mValues what is drawn, so ParamChanged then writes to the targets.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/Histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The item a display value falls on, turned half the item count round.
int32_t HistogramRotatedItem(float v, int32_t n)
{
    // With 5 items, 0.9 scales to 4.5 and falls on item 4, which turns to (4 + 2) % 5 = 1. The
    // caller must pass n of at least 1, since n is the divisor below.
    const float scaled = static_cast<float>(n) * v;
    // NaN is sorted out first because clamp would let it through and converting it to an integer
    // is undefined. The upper limit n - 1 keeps v = 1 on the last item instead of one past it.
    const int32_t k =
        std::isnan(scaled) ? 0 : static_cast<int32_t>(std::clamp(scaled, 0.0f, static_cast<float>(n - 1)));
    return (k + n / 2) % n;
}

// Whether restriction leaves harmonic n (from 1) editable.
bool HistogramUnlocked(int32_t restriction, int32_t n)
{
    // Halves n while it is even and above floor. With floor 1 only powers of two end at 1; with
    // floor 3 only 3 and its doublings end at 3, as in 12, 6, 3, while 4 goes on to 2 and 10 stops
    // at 5.
    const auto halvedTo = [n](int32_t floor)
    {
        int32_t m = n;
        while (m % 2 == 0 && m > floor)
            m /= 2;
        return m;
    };
    switch (restriction)
    {
    case 1:
        return n % 2 == 1;
    case 2:
        return n % 2 == 0;
    case 3:
        return halvedTo(1) == 1;
    case 4:
        return halvedTo(3) == 3;
    // Type 0 and unknown types lock nothing.
    default:
        return true;
    }
}

} // namespace

// The vectors are sized to the number of parameter ids, and later code uses one bar number to
// index them and mParamIds alike. That is why a differing count throws before anything is sized.
Histogram::Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& paramIds, int32_t barCount, bool isSigned, float shift,
                     bool feedbackMode)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mBarCount(barCount), mIsSigned(isSigned), mShift(shift), mFeedbackMode(feedbackMode)
{
    if (mBarCount != static_cast<int32_t>(paramIds.size()))
        BRENVIK_THROW("Histogram: The number of bars is different from the number of parameters");
    // The resting height: the middle when signed, the bottom otherwise. It has to be set before
    // the vectors are filled with it.
    mZeroLevel = mIsSigned ? 0.5f : 0.0f;
    const auto count = static_cast<size_t>(mBarCount);
    mValues.assign(count, mZeroLevel);
    mScaleSnapshot.assign(count, mZeroLevel);
    mAnimationTargets.assign(count, mZeroLevel);
    mLocked.assign(count, false);
    // Writes one flag per bar, so mLocked must already have its full size.
    SetRestriction(0);
    RegisterSlots();
}

Histogram::~Histogram()
{
    // The Timer base is destroyed only after the vectors that timerCallback uses, so the ticks are
    // ended here while those still exist.
    stopTimer();
}

// The caller receives a raw pointer and owns the histogram. Until the release at the end a
// unique_ptr holds it, so an exception on the way frees it.
Histogram* Histogram::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const int32_t barCount = ElementDecimal(node, "bars-count", 16);
    const bool isSigned = ElementDecimal(node, "signed", 0) == 1;
    const bool feedbackMode = ElementDecimal(node, "feedback-mode", 0) == 1;
    float shift = 0.0f;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("shift", node, nullptr))
    {
        // Copied by length into a string because strtof reads up to a terminating zero.
        const std::string text(attribute->value(), attribute->value_size());
        char* end = nullptr;
        shift = std::strtof(text.c_str(), &end);
        // An unmoved end pointer means that no number was read. The finite test also turns away
        // "inf", "nan" and values too large for a float, which would otherwise spread through
        // every fmod with the shift.
        if (end == text.c_str() || !std::isfinite(shift))
            BRENVIK_THROW("histogram " + name + ": shift=\"" + text + "\" is not a number");
    }
    auto histogram = std::make_unique<Histogram>(name, shared.mGenerator, parameters.ids, barCount, isSigned,
                                                 shift, feedbackMode);
    if (const XmlAttribute* label = XMLUtils::GetAttribute("tooltip-text", node, nullptr))
        histogram->mTooltipLabel.assign(label->value(), label->value_size());
    return histogram.release();
}

void Histogram::RegisterSlots()
{
    RegisterSignal("AnimationTriggered", e_void_void, &mAnimationTriggered);
    // A late call after the histogram has gone does nothing; what a slot
    // throws is logged.
    const juce::Component::SafePointer<Histogram> self(this);
    // The stored function keeps the name as a bare pointer, so only string literals or other
    // lasting strings may be passed. The run functions hold a plain this pointer, which is why
    // self is tested before they are called.
    const auto intSlot = [this, self](const char* name, std::function<void(int)> run)
    {
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [self, name, run](int v)
                         {
                             if (self != nullptr)
                                 DeclarativeUI::GuardCallback(name, [&] { run(v); });
                         }));
    };
    const auto voidSlot = [this, self](const char* name, std::function<void()> run)
    {
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self, name, run]
                         {
                             if (self != nullptr)
                                 DeclarativeUI::GuardCallback(name, [&] { run(); });
                         }));
    };
    // The presets: bar i from its harmonic number n = i + 1.
    const auto preset = [this](std::function<float(int32_t)> of)
    {
        // The whole set is computed first and then handed to WriteAll, so a preset also sets bars
        // that the restriction locks.
        std::vector<float> values(static_cast<size_t>(mBarCount));
        for (int32_t i = 0; i < mBarCount; ++i)
            values[static_cast<size_t>(i)] = of(i);
        WriteAll(values);
    };
    intSlot("SwitchTool", [this](int tool) { mTool = tool; });
    intSlot("SwitchRestriction", [this](int type) { SetRestriction(type); });
    voidSlot("Reset", [preset] { preset([](int32_t) { return 0.0f; }); });
    voidSlot("Animate", [this] { Animate(); });
    voidSlot("SineHarmonics", [preset] { preset([](int32_t i) { return i == 0 ? 1.0f : 0.0f; }); });
    voidSlot("SawtoothHarmonics",
             [preset] { preset([](int32_t i) { return 1.0f / static_cast<float>(i + 1); }); });
    // Bars with an odd index are even harmonics and get 0; the others get 1/n², so bar 2, harmonic
    // 3, gets 1/9.
    voidSlot("TriangleHarmonics",
             [preset] {
                 preset([](int32_t i)
                        { return i % 2 == 1 ? 0.0f : 1.0f / static_cast<float>((i + 1) * (i + 1)); });
             });
    voidSlot("SquareHarmonics", [preset]
             { preset([](int32_t i) { return i % 2 == 1 ? 0.0f : 1.0f / static_cast<float>(i + 1); }); });
    // Puts harmonics 3, 7, 11 and so on at 0.5 and the rest at 0: index 2 and 6 leave remainder 2
    // when divided by 4.
    voidSlot("TrianglePhases", [preset] { preset([](int32_t i) { return i % 4 == 2 ? 0.5f : 0.0f; }); });
}

// Unlike SetBarValue this checks no lock and applies neither the shift nor the item rotation: the
// bar and its parameter get the same number. A bar without a controller still changes its height.
void Histogram::WriteAll(const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size() && i < mValues.size(); ++i)
    {
        mValues[i] = values[i];
        if (IParameterController* controller = FindBoundController(static_cast<int32_t>(mParamIds[i])))
            controller->SetValue(true, values[i]);
    }
    repaint();
}

void Histogram::SetRestriction(int32_t type)
{
    mRestriction = type;
    // Harmonics count from 1 and bars from 0, hence i + 1. Only the flags change; a bar that
    // becomes locked keeps its height.
    for (int32_t i = 0; i < mBarCount; ++i)
        mLocked[static_cast<size_t>(i)] = !HistogramUnlocked(type, i + 1);
    repaint();
}

// Positions beyond either edge count as the first or last bar, so a drag may leave the component.
// At 320 pixels and 16 bars, x = 30 gives 480 / 320 = 1, and x = 320 would give 16, which the last
// min brings back to 15.
int32_t Histogram::BarAt(float x) const
{
    const int w = getWidth();
    if (mBarCount <= 0 || w <= 0)
        return 0;
    int cx = std::min(static_cast<int>(x), w);
    if (cx <= 0)
        cx = 0;
    return std::min(mBarCount * cx / w, mBarCount - 1);
}

// The top edge is 1 and the bottom 0, with y limited to the component first: at a height of 100, y
// = 20 gives 0.8. A height of zero or less yields 0 instead of a division by zero.
float Histogram::ValueAt(float y) const
{
    const float h = static_cast<float>(getHeight());
    if (h <= 0.0f)
        return 0.0f;
    return std::min((h - std::max(0.0f, std::min(y, h))) / h, 1.0f);
}

// Takes the height as shown, converts it to the parameter's value, sends that and then sets the
// bar from what was sent. Bars out of range, locked or without a controller are left alone, which
// EditAt relies on when it passes whole ranges.
void Histogram::SetBarValue(int32_t bar, float value)
{
    if (bar < 0 || bar >= mBarCount || mLocked[static_cast<size_t>(bar)])
        return;
    const auto i = static_cast<size_t>(bar);
    IParameterController* controller = FindBoundController(static_cast<int32_t>(mParamIds[i]));
    if (controller == nullptr)
        return;
    float p = value;
    if (controller->IsDiscrete())
    {
        // At least one item, so that the remainder and the division by n - 1 below stay defined; a
        // single item is sent as 0.
        const int32_t n = std::max(1, controller->GetItemCount());
        // Even counts send the turned item over n - 1, odd counts one item higher. With 4 items,
        // 0.9 is item 3, turns to 1 and is sent as 1/3; with 5 items it also turns to 1 but is
        // sent as 2/4.
        const int32_t k = HistogramRotatedItem(value, n);
        // The last item of an odd count would land above 1.
        p = n == 1 ? 0.0f : std::min(1.0f, static_cast<float>(k + n % 2) / static_cast<float>(n - 1));
        controller->SetValue(true, p);
    }
    else
    {
        // With a shift of 0.5 a bar drawn at 0.25 sends 0.75; the same turn below brings 1.25 back
        // round to 0.25 for the bar.
        if (mShift != 0.0f)
            p = std::fmod(mShift + value, 1.0f);
        controller->SetValue(false, p);
    }
    if (mShift != 0.0f)
    {
        float d = std::fmod(mShift + p, 1.0f);
        // After the turn, 0 and 1 are the same point of the cycle. The bar's previous height,
        // still in mValues here, decides which end is shown, so a bar above its rest level goes to
        // the top.
        if (d == 0.0f && mValues[i] > mZeroLevel)
            d = 1.0f;
        mValues[i] = d;
    }
    else
    {
        mValues[i] = p;
    }
}

// Brings the bar of a changed parameter up to date without writing to the parameter. Ids that
// belong to no bar are ignored, and if an id is bound twice only its first bar follows.
void Histogram::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "Histogram::ParamChanged",
        [&]
        {
            const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
            if (found == mParamIds.end())
                return;
            const auto i = static_cast<size_t>(found - mParamIds.begin());
            const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
            if (controller == nullptr)
                return;
            float v = controller->GetValue();
            // Without a shift the value is shown as it is, for discrete parameters too. With one,
            // discrete values turn by half their items whatever the size of the shift, and
            // continuous ones turn by the shift itself.
            if (mShift != 0.0f)
            {
                if (controller->IsDiscrete())
                {
                    const int32_t n = std::max(1, controller->GetItemCount());
                    v = n == 1 ? 0.0f
                               : static_cast<float>(HistogramRotatedItem(v, n)) / static_cast<float>(n - 1);
                }
                else
                {
                    v = std::fmod(mShift + v, 1.0f);
                    if (v == 0.0f && mValues[i] > mZeroLevel)
                        v = 1.0f;
                }
            }
            // The next tick would overwrite mValues, so during the animation the new height
            // becomes a target. Setting the step to 0 makes all bars grow again from rest.
            if (isTimerRunning())
            {
                mAnimationTargets[i] = v;
                mAnimationStep = 0;
            }
            else
            {
                mValues[i] = v;
            }
            repaint();
        });
}

// One step of a stroke, run for the press and for each drag event. The anchor from mouseDown stays
// fixed, so the line and reset tools cover the whole range from anchor to pointer each time.
void Histogram::EditAt(float x, float y, juce::ModifierKeys modifiers)
{
    int32_t tool = mTool;
    // The modifiers are read anew for each event. If several are held, Ctrl or the right button
    // wins over Shift, and Shift over Alt.
    if (tool == kByModifiers)
        tool = modifiers.isCtrlDown() || modifiers.isRightButtonDown() ? kResetRange
               : modifiers.isShiftDown()                               ? kLine
               : modifiers.isAltDown()                                 ? kScale
                                                                       : kFreehand;
    mCurrentBar = BarAt(x);
    mCurrentValue = ValueAt(y);
    UpdateTooltip(x);
    // Outside a press the anchor is -1, so the range can begin at -1; SetBarValue ignores that
    // bar.
    const int32_t lo = std::min(mAnchorBar, mCurrentBar);
    const int32_t hi = std::max(mAnchorBar, mCurrentBar);
    const bool anchorFirst = mAnchorBar <= mCurrentBar;
    // The heights belonging to the left and right end, whichever way the stroke runs. On a single
    // bar the pointer's height counts for both.
    const float vLo = lo == hi ? mCurrentValue : anchorFirst ? mAnchorValue : mCurrentValue;
    const float vHi = lo == hi ? mCurrentValue : anchorFirst ? mCurrentValue : mAnchorValue;
    switch (tool)
    {
    case kFreehand:
        SetBarValue(mCurrentBar, mCurrentValue);
        break;
    case kLine:
        // A single bar is handled apart because the slope divides by hi - lo. From bar 2 at 1 to
        // bar 6 at 0, k = 1 gives 1 + 1 * (0 - 1) / 4 = 0.75.
        if (lo == hi)
            SetBarValue(lo, mCurrentValue);
        else
            for (int32_t k = 0; k <= hi - lo; ++k)
                SetBarValue(lo + k, vLo + static_cast<float>(k) * (vHi - vLo) / static_cast<float>(hi - lo));
        break;
    case kResetRange:
        for (int32_t b = lo; b <= hi; ++b)
            SetBarValue(b, mZeroLevel);
        break;
    case kScale:
        // mouseDrag sets the flag before it calls here, so the press takes the other branch and
        // stores the starting position and heights.
        if (mDragged)
        {
            const float h = static_cast<float>(getHeight());
            const float d = mLastY - y;
            mLastY = y;
            for (int32_t i = 0; i < mBarCount && h > 0.0f; ++i)
            {
                float& snapshot = mScaleSnapshot[static_cast<size_t>(i)];
                // Bars at rest when the stroke began stay at rest.
                if (snapshot == mZeroLevel)
                    continue;
                // The snapshot itself is not limited, only the value sent. A bar pushed to 1.125
                // is sent as 1 and keeps its proportion to the others when the pointer moves back.
                snapshot *= 1.0f + d / h;
                SetBarValue(i, std::clamp(snapshot, 0.0f, 1.0f));
            }
        }
        else
        {
            mLastY = y;
            if (mPressed)
                mScaleSnapshot = mValues;
        }
        break;
    default:
        break;
    }
    repaint();
}

void Histogram::UpdateTooltip(float x)
{
    if (mBarCount <= 0)
        return;
    const int32_t b = BarAt(x);
    const std::string label = mTooltipLabel.empty() ? "Level" : mTooltipLabel;
    std::string text;
    const IParameterController* controller =
        FindBoundController(static_cast<int32_t>(mParamIds[static_cast<size_t>(b)]));
    if (controller != nullptr && controller->IsDiscrete())
    {
        // The item's name is shown if the index lies within the list; otherwise the text stays
        // empty and the bar's height is printed below.
        const int32_t index = controller->GetDiscreteIndex();
        const std::vector<std::string>& names =
            GetParamItemList(static_cast<int32_t>(mParamIds[static_cast<size_t>(b)]));
        if (index >= 0 && static_cast<size_t>(index) < names.size())
            text = names[static_cast<size_t>(index)];
    }
    if (text.empty())
    {
        char number[32];
        std::snprintf(number, sizeof(number), "%.3f", static_cast<double>(mValues[static_cast<size_t>(b)]));
        text = number;
    }
    SetTooltipText("Harmonic " + std::to_string(b + 1) + " " + label + ": " + text);
}

void Histogram::mouseMove(const juce::MouseEvent& e)
{
    SmartComponent::mouseMove(e);
    DeclarativeUI::GuardCallback("Histogram::mouseMove", [&] { UpdateTooltip(e.position.x); });
}

void Histogram::mouseDown(const juce::MouseEvent& e)
{
    // The anchor is set before EditAt runs, so a press covers just the one bar under the pointer.
    DeclarativeUI::GuardCallback("Histogram::mouseDown",
                                 [&]
                                 {
                                     mPressed = true;
                                     mAnchorBar = BarAt(e.position.x);
                                     mAnchorValue = ValueAt(e.position.y);
                                     EditAt(e.position.x, e.position.y, e.mods);
                                 });
}

void Histogram::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("Histogram::mouseDrag",
                                 [&]
                                 {
                                     mDragged = true;
                                     if (mPressed)
                                         EditAt(e.position.x, e.position.y, e.mods);
                                 });
}

void Histogram::mouseUp(const juce::MouseEvent&)
{
    // Also ends the scale tool's drag, so that the next press takes a new snapshot.
    mPressed = false;
    mDragged = false;
    mAnchorBar = -1;
    mCurrentBar = -1;
}

void Histogram::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Only the parameter is written here; the bar follows when ParamChanged reports the default.
    // Locks are not consulted.
    DeclarativeUI::GuardCallback("Histogram::mouseDoubleClick",
                                 [&]
                                 {
                                     if (mBarCount <= 0)
                                         return;
                                     const auto bar = static_cast<size_t>(BarAt(e.position.x));
                                     if (IParameterController* controller =
                                             FindBoundController(static_cast<int32_t>(mParamIds[bar])))
                                         controller->SetValue(true, controller->GetDefaultValue());
                                 });
}

void Histogram::Animate()
{
    // A second start would take the half-grown heights as targets, so it is ignored.
    if (isTimerRunning())
        return;
    // The targets must be copied before the bars are put to rest in the next line. No parameter is
    // written, as only the drawing changes.
    mAnimationTargets = mValues;
    mValues.assign(mValues.size(), mZeroLevel);
    mAnimationStep = 0;
    startTimer(kAnimationTickMs);
    mAnimationTriggered();
    repaint();
}

// Grows the bars along a curve that starts and ends slowly. Steps 0 to 10 take t from 0 to 1, so
// the growth lasts at most 11 ticks unless ParamChanged sets the step back.
void Histogram::timerCallback()
{
    const float t = static_cast<float>(mAnimationStep) * 0.1f;
    // Both halves meet at 0.5 when t is 0.5; at t = 0.4 the first gives 8 * 0.0256, about 0.205.
    const float e = t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * std::pow(t - 1.0f, 4.0f);
    bool reached = true;
    for (size_t i = 0; i < mValues.size(); ++i)
    {
        const float c = mAnimationTargets[i];
        // The min and max stop a bar at its target, so signed bars arrive early: 0.75 is reached
        // once 0.75 * e is 0.25, at e = 1/3, and 0.25 downwards at the same e. They return c
        // itself, which makes the exact comparison below dependable.
        const float d = mIsSigned && c < 0.5f ? std::max(mZeroLevel + (c - 1.0f) * e, c)
                                              : std::min(c * e + mZeroLevel, c);
        mValues[i] = d;
        reached = reached && d == c;
    }
    if (reached)
    {
        mValues = mAnimationTargets;
        stopTimer();
    }
    ++mAnimationStep;
    repaint();
}

void Histogram::DrawBackground(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour background = GetBackground().GetColour();
    if (!background.isTransparent())
    {
        g.setColour(background);
        g.fillRect(0, 0, w, h);
    }
    const juce::Colour foreground = GetForeground().GetColour();
    if (mBarCount > 0)
    {
        // The width stays a fraction and each left edge is rounded by itself, so rounding does not
        // add up along the row. At 320 pixels, bar 5 of 16 starts at 101 and is 18 wide, leaving a
        // pixel free on each side.
        const float bw = static_cast<float>(w) / static_cast<float>(mBarCount);
        const auto inner = static_cast<int>(bw - 2.0f);
        for (int32_t i = 0; i < mBarCount; ++i)
        {
            const int x = static_cast<int>(std::round(static_cast<float>(i) * bw)) + 1;
            const float v = mValues[static_cast<size_t>(i)];
            int y = 0;
            int bh = 0;
            bool upward = true;
            if (mIsSigned && v >= 0.5f)
            {
                // At a height of 100, 0.75 gives top 25 and fills rows 26 to 50. A value of 0.5
                // gives height 0 and so draws no bar.
                const auto top = static_cast<int>(static_cast<float>(h) * (1.0f - v));
                y = top + 1;
                bh = h / 2 - top;
            }
            else if (mIsSigned)
            {
                y = h / 2;
                bh = static_cast<int>(static_cast<float>(h) * (0.5f - v));
                upward = false;
            }
            else
            {
                // A value above 1 would put the top above the component; it is held at 0.
                const int top = std::max(0, static_cast<int>(static_cast<float>(h) * (1.0f - v)));
                y = top;
                bh = h - top;
            }
            if (!mFeedbackMode)
            {
                g.setColour(foreground.withAlpha(static_cast<juce::uint8>(0x1a)));
                g.fillRect(x, 0, inner, h);
            }
            // A bar at rest shows only its track, and in feedback mode nothing.
            if (bh == 0)
                continue;
            g.setColour(mLocked[static_cast<size_t>(i)] ? foreground.withAlpha(static_cast<juce::uint8>(0x80))
                                                        : foreground);
            // Feedback mode draws a strip 4 pixels high just beyond the bar's end, above it for
            // upward bars and below it for downward ones, in place of the filled bar.
            if (!mFeedbackMode)
                g.fillRect(x, y, inner, bh);
            else if (upward)
                g.fillRect(x, y - 4, inner, 4);
            else
                g.fillRect(x, y + bh, inner, 4);
        }
    }
    // Drawn last so that the rest line lies over the bars.
    if (!mFeedbackMode && w > 0)
    {
        g.setColour(foreground);
        g.fillRect(0, mZeroLevel == 0.5f ? static_cast<int>(static_cast<float>(h) * 0.5f) : h - 1, w, 1);
    }
}

} // namespace Brenvik::JuceBrenvikLib
