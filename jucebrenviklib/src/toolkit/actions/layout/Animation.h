#pragma once

#include <cstdint>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/AnimationFrames.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Easing.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// A short frame animation of one widget ("animation"): a counter steps
// through the frames at a fixed period and each frame fades the widget's
// alpha along an easing curve and/or shows the next image of a strip. The
// widget becoming visible or hidden ("show", "hide"), a button switched on
// or off ("on", "off") or a slot starts it; a hiding animation keeps the
// widget on screen until its last frame. Message thread only.
class Animation : public DeclarativeUI::ISmartComponentListener,
                  public Slots,
                  public Signals,
                  public juce::Timer
{
public:
    using Clock = AnimationFrames::Clock;

    // The key the strip is recorded under in the widget.
    static constexpr const char* kImageKey = "img-path";

    struct Declaration
    {
        int32_t timeMs = 0;
        int32_t steps = 0;
        std::string type;
        std::string imagePath;
        std::string imageExtension = ".png";
        bool reverse = false;
        // Negative: no fading.
        float alphaBegin = -1.0f;
        float alphaEnd = -1.0f;
        Easing::EasingType easing = Easing::Linear;
        bool resetStepAtEnd = true;
        bool triggerOnSignal = false;
        bool triggerEvenOnFirstTime = false;
        bool loop = false;
        bool realTime = false;
        bool preloadImages = true;
        bool drawAsImage = false;
    };

    // Throws CException when the strip cannot be loaded, or for a duration
    // or a number of steps below 1.
    Animation(const std::string& name, DeclarativeUI::SmartComponent* widget, const Declaration& declaration);
    ~Animation() override;

    // Builds one from its element (a const XmlNode*) for the widget its
    // "component" names; the caller owns the result. Throws CException on
    // any fault of the element.
    static Animation* Create(const void* node, const std::string& name, DeclarativeUI::SmartComponent* widget,
                             DeclarativeUI::SShared& shared);

    // Starts a run for a change to visible; whether that change may go on.
    bool Play(bool visible);
    // Decodes the strip's frames ahead of the first run.
    void PreloadImages();
    // One frame; the timer runs it.
    void Frame();

    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    void SetClock(Clock clock) { mClock = std::move(clock); }
    const Declaration& GetDeclaration() const { return mDeclaration; }
    DeclarativeUI::SmartComponent* GetWidget() const { return mWidget.getComponent(); }
    int32_t GetCurrentStep() const { return mCurrentStep; }
    bool IsEnabled() const { return mEnabled; }
    float GetRelativeSpeed() const { return mRelativeSpeed; }
    // The period between two frames at the current speed.
    int32_t GetFramePeriodMs() const;

private:
    void End();
    // Stops a run in progress before another start.
    void CutRun(DeclarativeUI::SmartComponent& widget);
    // The look of a widget that a change of visibility leaves without a run.
    void Rest(DeclarativeUI::SmartComponent& widget);
    void RestartTimer(int64_t alreadyElapsedMs);
    void ShowFrame(int32_t step);
    void SetImagePath(const std::string& path);
    void SetRelativeSpeed(double speed);
    void SetReversed(int value);

    Declaration mDeclaration;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mWidget;
    bool mEnabled = true;
    bool mCancelled = false;
    // A run started and has not ended (paused runs included).
    bool mRunning = false;
    // The run hides the widget when it ends; runs of buttons do not.
    bool mHidingRun = false;
    float mRelativeSpeed = 1.0f;
    bool mSpeedSet = false;
    bool mFirstChangeSeen = false;
    bool mLastVisibility = false;
    bool mPendingVisibility = false;
    int32_t mCurrentStep = 0;
    // The next frame shown comes from a strip loaded since the last one.
    bool mNewStrip = false;
    int64_t mStartTime = 0;
    Clock mClock;
    boost::signals2::signal<void()> mStartedSignal;
    boost::signals2::signal<void()> mEndedSignal;
    boost::signals2::signal<void()> mLastStepSignal;
};

} // namespace Brenvik::JuceBrenvikLib
