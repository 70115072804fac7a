/*
 * Shows the progress of a task in several styles of bar that share one start, poll and end cycle.
 * StartProgress stores a pointer to an atomic value, a 100 ms timer reads it on the message
 * thread, and EndProgress stops the timers and may close the component. One variant copies the
 * value into a JUCE progress bar; the others paint it themselves, as a filled strip or an arc.
 * Temporary messages run on a timer of their own, apart from the progress.
 */
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"

#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/graphics/ComponentShape.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// NaN fails both comparisons and so counts as unknown, like -1 or 1.5.
bool StatusBarIsKnownProgress(double value)
{
    return value >= 0.0 && value <= 1.0;
}

// The band of unknown progress sweeps the width once every 2 seconds.
constexpr int64_t kStatusBarSweepCycleMs = 2000;

} // namespace

IStatusBar::IStatusBar(const std::string& name) : SmartComponent(name)
{
    // The slot may be called after the bar is deleted. The SafePointer is null by then and the
    // call does nothing, where a captured this would dangle.
    const juce::Component::SafePointer<IStatusBar> self(this);
    RegisterSlot<void(double)>("SetProgress", e_void_double,
                               [self](double value)
                               {
                                   if (self != nullptr)
                                       self->SetProgress(value);
                               });
}

void IStatusBar::SetProgress(double value)
{
    // Stored before the start, because StartProgress loads the value at once for its first text or
    // drawing.
    mOwnProgress = value;
    StartProgress(&mOwnProgress, /*showPercentage=*/true, {});
}

IStatusBar::~IStatusBar()
{
    stopTimer(kEndTimer);
    stopTimer(kPollTimer);
    stopTimer(kMessageTimer);
}

void IStatusBar::DrawBackground(juce::Graphics& g)
{
    PaintDrawablePart(g, DrawablePart::BackgroundFill);
}

void IStatusBar::EndProgress()
{
    // JUCE timers repeat until stopped, so this keeps the end from running again at every
    // interval.
    stopTimer(kEndTimer);
}

void IStatusBar::ShowTemporaryMessage(const std::string& text, int milliseconds)
{
    stopTimer(kMessageTimer);
    // Only the first of several overlapping messages saves the text. With "Ready" showing, "Saved"
    // and then "Copied" still lead back to "Ready" and not to "Saved".
    if (!mShowingTemporaryMessage)
        mTextBeforeMessage = mStatusText;
    mShowingTemporaryMessage = true;
    mStatusText = text;
    repaint();
    startTimer(kMessageTimer, std::max(1, milliseconds));
}

void IStatusBar::EndTemporaryMessage()
{
    stopTimer(kMessageTimer);
    // Without a message showing, the saved text is stale and must not replace the current one.
    if (!mShowingTemporaryMessage)
        return;
    mShowingTemporaryMessage = false;
    mStatusText = mTextBeforeMessage;
    repaint();
}

void IStatusBar::timerCallback(int timerID)
{
    // Closing or repainting may throw from here; the exception is logged so that it doesn't escape
    // into the message loop.
    try
    {
        if (timerID == kEndTimer)
            EndProgress();
        else if (timerID == kPollTimer)
            Poll();
        else if (timerID == kMessageTimer)
            EndTemporaryMessage();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("IStatusBar::timerCallback", error.what());
    }
}

StatusBar::StatusBar(const std::string& name) : IStatusBar(name)
{
}

StatusBar::~StatusBar()
{
    RemoveToolkitBar();
}

void StatusBar::RemoveToolkitBar()
{
    // Polling stops first, then the bar leaves its parent before it is deleted. Calling this
    // without a bar is harmless.
    stopTimer(kPollTimer);
    if (mToolkitBar == nullptr)
        return;
    removeChildComponent(mToolkitBar.get());
    mToolkitBar.reset();
}

void StatusBar::StartProgress(const std::atomic<double>* progress, bool showPercentage,
                              const std::string& text)
{
    if (mToolkitBar != nullptr)
    {
        stopTimer(kEndTimer);
        RemoveToolkitBar();
        if (mCloseOnHide)
            CloseComponent();
    }
    mFollowed = progress;
    // juce::ProgressBar keeps a reference to this double, so it is set before the bar is built and
    // must outlive it.
    mToolkitValue = progress != nullptr ? progress->load() : 0.0;
    mToolkitBar = std::make_unique<juce::ProgressBar>(mToolkitValue);
    const juce::Colour foreground = GetForeground().GetColour();
    // Transparent white and transparent black both count as no colour chosen, which leaves the bar
    // its JUCE default.
    if (foreground != juce::Colour(0x00FFFFFFu) && foreground.getARGB() != 0)
        mToolkitBar->setColour(juce::ProgressBar::foregroundColourId, foreground);
    if (!showPercentage)
    {
        mToolkitBar->setPercentageDisplay(false);
        mToolkitBar->setTextToDisplay(juce::String::fromUTF8(text.c_str()));
    }
    mToolkitBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    addAndMakeVisible(mToolkitBar.get());
    if (mFollowed != nullptr)
        startTimer(kPollTimer, IPollingStatusBar::kPollIntervalMs);
}

void StatusBar::Poll()
{
    // No repaint is needed: the JUCE bar watches its double with a timer of its own.
    if (mFollowed != nullptr)
        mToolkitValue = mFollowed->load();
}

void StatusBar::EndProgress()
{
    stopTimer(kEndTimer);
    RemoveToolkitBar();
    // The followed value only has to live until the end of the progress, so the pointer is dropped
    // here.
    mFollowed = nullptr;
    if (mCloseOnHide)
        CloseComponent();
}

IPollingStatusBar::IPollingStatusBar(const std::string& name) : IStatusBar(name)
{
}

std::string IPollingStatusBar::MakeProgressText(double value, const std::string& text) const
{
    // With joining on, "Loading" and 0.256 give "Loading: 26%". An unknown value adds no
    // percentage and leaves the prefix, or nothing, alone.
    std::string shown = mConcatenate && !text.empty() ? text + ": " : std::string();
    if (StatusBarIsKnownProgress(value))
        shown += std::to_string(static_cast<int>(std::lround(value * 100.0))) + "%";
    return shown;
}

void IPollingStatusBar::StartProgress(const std::atomic<double>* progress, bool showPercentage,
                                      const std::string& text)
{
    stopTimer(kEndTimer);
    stopTimer(kPollTimer);
    mProgress = progress;
    mRunning = true;
    mLastValue = progress != nullptr ? progress->load() : 0.0;
    mShowPercentage = showPercentage;
    SetText(showPercentage ? MakeProgressText(mLastValue, text) : text);
    // A hidden bar still counts as running; visibilityChanged starts the polling once it is shown.
    if (!isVisible())
        return;
    // A bar driven only through "SetProgress" with known values is told of
    // each change: no need to poll.
    if (progress != nullptr && (progress != &mOwnProgress || !StatusBarIsKnownProgress(mLastValue)))
        startTimer(kPollTimer, kPollIntervalMs);
    repaint();
}

void IPollingStatusBar::Poll()
{
    if (mProgress == nullptr)
        return;
    const double value = mProgress->load();
    // NaN differs even from itself, so it takes this branch on each poll and still gets its
    // repaint.
    if (value != mLastValue)
    {
        mLastValue = value;
        if (mShowPercentage && StatusBarIsKnownProgress(value))
            SetText(MakeProgressText(value, mStatusText));
        repaint();
    }
    else if (!StatusBarIsKnownProgress(mLastValue))
    {
        repaint();
    }
}

void IPollingStatusBar::EndProgress()
{
    stopTimer(kEndTimer);
    // Clearing the flag is what keeps the drawing code from reading mProgress afterwards, as the
    // pointer itself is kept.
    mRunning = false;
    mOwnProgress = 0.0;
    stopTimer(kPollTimer);
    if (mCloseOnHide)
        CloseComponent();
}

void IPollingStatusBar::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isVisible() && mRunning)
        startTimer(kPollTimer, kPollIntervalMs);
    else
        stopTimer(kPollTimer);
}

double IPollingStatusBar::GetDrawnValue() const
{
    return mRunning && mProgress != nullptr ? mProgress->load() : 0.0;
}

juce::Range<float> ProgressBar::FilledSpan(double value, float width, int64_t cycleMs)
{
    if (StatusBarIsKnownProgress(value))
        return {0.0f, std::min(width * static_cast<float>(value), width)};
    // t runs from 0 to just under 2000 * 0.0007 = 1.4, which lets a band 0.4 wide enter at the
    // left and leave fully at the right. At 1000 ms and width 200, t is 0.7 and the band covers 60
    // to 140.
    const float t = static_cast<float>(cycleMs % kStatusBarSweepCycleMs) * 0.0007f;
    const float x0 = std::max(0.0f, (t - 0.4f) * width);
    const float x1 = std::min(width * t, width);
    return {x0, std::max(x0, x1)};
}

void ProgressBar::DrawBackground(juce::Graphics& g)
{
    if (mFullHide && !mRunning)
        return;
    PaintDrawablePart(g, DrawablePart::BackgroundFill);
    if (mRunning && mProgress != nullptr)
    {
        const auto width = static_cast<float>(getWidth());
        const juce::Range<float> span = FilledSpan(mProgress->load(), width, juce::Time::currentTimeMillis());
        // The clip to rounded corners ends with this block, so the border and text painted after
        // it are not cut.
        juce::Graphics::ScopedSaveState state(g);
        if (GetCurrentDrawable().GetCornerSize() > 0.0f && GetCurrentDrawable().GetCorners() != 0)
            g.reduceClipRegion(ComponentShape::ToPath(GetCurrentDrawable().GetOutline()));
        g.setColour(GetForeground().GetColour());
        g.fillRect(
            juce::Rectangle<float>(span.getStart(), 0.0f, span.getLength(), static_cast<float>(getHeight())));
    }
    PaintDrawablePart(g, DrawablePart::Border);
    PaintDrawablePart(g, DrawablePart::Text);
}

void CircularStatusBar::DrawBackground(juce::Graphics& g)
{
    PaintDrawablePart(g, DrawablePart::BackgroundFill);
    if (!mRunning || mProgress == nullptr)
        return;
    const double value = mProgress->load();
    if (!StatusBarIsKnownProgress(value))
    {
        // An unknown value has no arc to draw, so the text stands in for it; a known value draws
        // the arc without text.
        PaintDrawablePart(g, DrawablePart::Text);
        return;
    }
    const float scale = GetScale();
    juce::Path arc;
    // JUCE measures arc angles clockwise from twelve o'clock, so 0.25 ends at three o'clock. The
    // stroke is centred on the radius: radius 20 and thickness 4 at scale 1.5 cover 27 to 33
    // pixels from the centre.
    arc.addCentredArc(static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f,
                      mRadius * scale, mRadius * scale, 0.0f, 0.0f,
                      static_cast<float>(value) * juce::MathConstants<float>::twoPi, true);
    g.setColour(GetForeground().GetColour());
    g.strokePath(arc, juce::PathStrokeType(mThickness * scale, juce::PathStrokeType::mitered,
                                           juce::PathStrokeType::butt));
}

} // namespace Brenvik::JuceBrenvikLib
