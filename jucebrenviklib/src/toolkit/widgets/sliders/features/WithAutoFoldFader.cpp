/*
 * Animates a fader's padding between a folded and an unfolded size. SetAttributes takes the
 * padding read by WithFader as the unfolded size, then puts the slider in its folded state and
 * watches it for the mouse. StartFold records the present padding, the target and the time and
 * starts the timer; each FoldStep works out the padding from the time elapsed, and the first one
 * past the duration stops the timer. A fold begun midway through another starts from the padding
 * reached, so it does not jump.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithAutoFoldFader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int kAutoFoldTickMs = 10;
constexpr int64_t kAutoFoldNsPerMs = 1000000;
// The largest uint32_t, as the duration is cast to that type after reading.
constexpr double kAutoFoldMaxDurationMs = 4294967295.0;

int64_t AutoFoldSteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A padding in whole pixels, truncated toward zero and kept in the int
// range whatever the XML gave.
int32_t AutoFoldPixels(float padding)
{
    if (!std::isfinite(padding))
        return 0;
    // The upper bound is the largest float below 2^31. The largest int itself would round up to
    // 2^31 as a float, and casting that to int32_t is undefined.
    return static_cast<int32_t>(std::clamp(padding, -2147483648.0f, 2147483520.0f));
}

// Quadratic ease in and out of t in [0, 1].
float AutoFoldEase(float t)
{
    // The two halves meet at t 0.5 with the value 0.5. A t of 0.25 gives 0.125 and 0.75 gives
    // 0.875, so the motion starts and ends slowly.
    return t >= 0.5f ? (4.0f - 2.0f * t) * t - 1.0f : 2.0f * t * t;
}

} // namespace

WithAutoFoldFader::HoverListener::~HoverListener()
{
    // Otherwise the component would keep a pointer to a listener that no longer exists.
    if (mWatched != nullptr)
        mWatched->removeMouseListener(this);
}

void WithAutoFoldFader::HoverListener::Watch(juce::Component& component)
{
    // SetAttributes may run more than once, so the earlier registration is dropped before a new
    // one is made.
    if (mWatched != nullptr)
        mWatched->removeMouseListener(this);
    mWatched = &component;
    // True also delivers the mouse events of nested child components.
    component.addMouseListener(this, true);
}

void WithAutoFoldFader::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    WithFader::AddAttributesToMap(map);
    map.DefReadWrite("fader-padding-fold-height", &WithAutoFoldFader::mFoldedPaddingHeight, 0.0f)
        .DefReadWrite("fader-padding-fold-width", &WithAutoFoldFader::mFoldedPaddingWidth, 0.0f)
        .DefReadWrite("fold-animation-duration-ms", &WithAutoFoldFader::mDurationMs, 500u);
}

void WithAutoFoldFader::SetAttributes(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared, const ParametersAttributes& parameters)
{
    WithFader::SetAttributes(node, name, shared, parameters);
    // Must be taken before the folded padding overwrites these fields at the end of this method.
    mUnfoldedPaddingHeight = static_cast<float>(mPaddingHeight);
    mUnfoldedPaddingWidth = static_cast<float>(mPaddingWidth);

    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto floatOr = [&](const char* attribute, float absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(attribute, node, style, absent, constants,
                                                            std::numeric_limits<float>::max());
    };
    mFoldedPaddingHeight = floatOr("fader-padding-fold-height", mFoldedPaddingHeight);
    mFoldedPaddingWidth = floatOr("fader-padding-fold-width", mFoldedPaddingWidth);
    // Whole milliseconds; a negative duration counts as none.
    const double duration = XMLUtils::GetOptionalAttributeWithMax<double>(
        "fold-animation-duration-ms", node, style, mDurationMs, constants, kAutoFoldMaxDurationMs);
    mDurationMs = static_cast<uint32_t>(std::max(duration, 0.0));

    // A fold still running would overwrite the folded padding set below at its next step.
    mTimer.stopTimer();
    mPaddingWidth = AutoFoldPixels(mFoldedPaddingWidth);
    mPaddingHeight = AutoFoldPixels(mFoldedPaddingHeight);
    mHoverListener.Watch(GetComponent());
}

int64_t WithAutoFoldFader::Now() const
{
    return mClock ? mClock() : AutoFoldSteadyNow();
}

void WithAutoFoldFader::StartFold(bool fold)
{
    mTargetPaddingHeight = fold ? mFoldedPaddingHeight : mUnfoldedPaddingHeight;
    mTargetPaddingWidth = fold ? mFoldedPaddingWidth : mUnfoldedPaddingWidth;
    // The start is the whole-pixel padding now in use, which may lie between the two sizes.
    mStartPaddingHeight = static_cast<float>(mPaddingHeight);
    mStartPaddingWidth = static_cast<float>(mPaddingWidth);
    mStartNs = Now();
    mTimer.startTimer(kAutoFoldTickMs);
}

void WithAutoFoldFader::FoldStep()
{
    const int64_t elapsedNs = Now() - mStartNs;
    // A fold of no time is done at its first tick (no 0 / 0).
    if (mDurationMs == 0 || elapsedNs > static_cast<int64_t>(mDurationMs) * kAutoFoldNsPerMs)
    {
        // The last step sets the target itself, so the end does not depend on when the tick came.
        mPaddingHeight = AutoFoldPixels(mTargetPaddingHeight);
        mPaddingWidth = AutoFoldPixels(mTargetPaddingWidth);
        mTimer.stopTimer();
    }
    else
    {
        const float t = std::clamp(
            static_cast<float>(elapsedNs) * 0.000001f / static_cast<float>(mDurationMs), 0.0f, 1.0f);
        const float eased = AutoFoldEase(t);
        // From 20 to 0 over 500 ms, the step at 125 ms has t 0.25, eased to 0.125, which gives
        // 17.5 and so 17 pixels.
        mPaddingHeight =
            AutoFoldPixels(eased * (mTargetPaddingHeight - mStartPaddingHeight) + mStartPaddingHeight);
        mPaddingWidth =
            AutoFoldPixels(eased * (mTargetPaddingWidth - mStartPaddingWidth) + mStartPaddingWidth);
    }
    GetComponent().repaint();
}

} // namespace Brenvik::JuceBrenvikLib
