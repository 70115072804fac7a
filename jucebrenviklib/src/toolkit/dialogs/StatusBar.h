#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The progress of a long task. A value in [0, 1] is a known fraction; any
// other value means the progress is unknown. A bar follows a value held
// elsewhere, which a worker may write while the bar reads it on the message
// thread, or its own value set through the slot "SetProgress". Message
// thread only.
class IStatusBar : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    // Timer 0 ends the progress; timer 1 polls the followed value; timer 2
    // ends a temporary message.
    static constexpr int kEndTimer = 0;
    static constexpr int kPollTimer = 1;
    static constexpr int kMessageTimer = 2;

    explicit IStatusBar(const std::string& name);
    ~IStatusBar() override;

    void UpdateAfterChildrenLoading() override {}
    void DrawBackground(juce::Graphics& g) override;
    // Follows *progress (which must outlive the progress or the next start)
    // with or without a percentage; text is shown as given, or before the
    // percentage where a bar joins them.
    virtual void StartProgress(const std::atomic<double>* progress, bool showPercentage,
                               const std::string& text) = 0;
    virtual void EndProgress();
    virtual bool IsInProgress() const { return false; }
    void timerCallback(int timerID) override;

    // The value "SetProgress" writes.
    const std::atomic<double>& GetOwnProgress() const { return mOwnProgress; }
    // Shows value as the bar's own progress, as the slot "SetProgress" does.
    void SetProgress(double value);
    void SetStatusText(const std::string& text) { mStatusText = text; }
    const std::string& GetStatusText() const { return mStatusText; }
    void SetCloseOnHide(bool close) { mCloseOnHide = close; }
    // Shows text as the status text for milliseconds, then the text it
    // replaced; a new message replaces the one showing.
    void ShowTemporaryMessage(const std::string& text, int milliseconds);
    bool IsShowingTemporaryMessage() const { return mShowingTemporaryMessage; }

protected:
    // Polling of the followed value; nothing in the base.
    virtual void Poll() {}

    std::atomic<double> mOwnProgress{0.0};
    std::string mStatusText;
    bool mCloseOnHide = false;

private:
    void EndTemporaryMessage();

    std::string mTextBeforeMessage;
    bool mShowingTemporaryMessage = false;
};

// A status bar drawn by the toolkit's own progress bar, with its text.
class StatusBar : public IStatusBar
{
public:
    explicit StatusBar(const std::string& name);
    ~StatusBar() override;

    void StartProgress(const std::atomic<double>* progress, bool showPercentage,
                       const std::string& text) override;
    void EndProgress() override;
    bool IsInProgress() const override { return mToolkitBar != nullptr; }
    juce::ProgressBar* GetToolkitBar() const { return mToolkitBar.get(); }

protected:
    void Poll() override;

private:
    void RemoveToolkitBar();

    // The toolkit bar reads a plain double on the message thread: the
    // followed value is copied into it there.
    double mToolkitValue = 0.0;
    const std::atomic<double>* mFollowed = nullptr;
    std::unique_ptr<juce::ProgressBar> mToolkitBar;
};

// A bar that polls the value it follows and repaints when it changes, or
// keeps repainting while the progress is unknown so that it animates.
class IPollingStatusBar : public IStatusBar
{
public:
    static constexpr int kPollIntervalMs = 100;

    explicit IPollingStatusBar(const std::string& name);

    void StartProgress(const std::atomic<double>* progress, bool showPercentage,
                       const std::string& text) override;
    void EndProgress() override;
    bool IsInProgress() const override { return mRunning; }
    void visibilityChanged() override;
    void SetConcatenate(bool concatenate) { mConcatenate = concatenate; }
    // The value drawn, inside or outside [0, 1]; 0 when not running.
    double GetDrawnValue() const;

protected:
    void Poll() override;
    // The text shown for value v: the percentage, with the status text and
    // ": " before it when the bar joins them.
    std::string MakeProgressText(double value, const std::string& text) const;

    const std::atomic<double>* mProgress = nullptr;
    double mLastValue = 0.0;
    bool mRunning = false;
    bool mShowPercentage = false;
    bool mConcatenate = false;
};

// A bar that fills from the left, or sweeps a band while the progress is
// unknown, with its percentage drawn over it.
class ProgressBar : public IPollingStatusBar
{
public:
    using IPollingStatusBar::IPollingStatusBar;

    void DrawBackground(juce::Graphics& g) override;
    void SetFullHide(bool hide) { mFullHide = hide; }
    // The filled span [x0, x1) at width w for value v and the time in the
    // band's 2-second cycle (milliseconds).
    static juce::Range<float> FilledSpan(double value, float width, int64_t cycleMs);

private:
    bool mFullHide = false;
};

// An arc that grows clockwise from twelve o'clock with the progress.
class CircularStatusBar : public IPollingStatusBar
{
public:
    using IPollingStatusBar::IPollingStatusBar;

    void DrawBackground(juce::Graphics& g) override;
    // Design units.
    void SetArc(float radius, float thickness)
    {
        mRadius = radius;
        mThickness = thickness;
    }
    float GetArcRadius() const { return mRadius; }
    float GetArcThickness() const { return mThickness; }

private:
    float mRadius = 0.0f;
    float mThickness = 1.0f;
};

} // namespace Brenvik::JuceBrenvikLib
