#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/actions/layout/AnimationFrames.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Easing.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// Moves and scales widgets through declared steps ("ms-component-animator"),
// forward or backward: each step goes from an initial to a final rectangle,
// fractions of a root widget's size, along its own easing curve. Widgets are
// placed by transforms, so their contents are not laid out again on every
// frame. Slots, a position parameter and a disable parameter drive it; it
// tells whether it runs, its direction and its end by signal. Frames are
// placed by elapsed time. Message thread only.
class MultipleStepComponentAnimator : public DeclarativeUI::ISmartComponentListener,
                                      public Slots,
                                      public Signals,
                                      public IViewControlled,
                                      public juce::Timer
{
public:
    using Clock = AnimationFrames::Clock;

    struct Rect
    {
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        double height = 0.0;

        bool operator==(const Rect&) const = default;
    };

    struct Step
    {
        // Fractions of the root's width (x, width) and height (y, height).
        Rect initial;
        Rect final;
        double durationMs = 0.0;
        Easing::EasingType easing = Easing::Linear;
        bool drawAsImage = true;
        bool toFront = false;
        // The step starts from wherever the widget stands.
        bool noStart = false;
    };

    struct Run
    {
        int32_t step = -1;
        // 1 forward, 0 backward.
        int32_t direction = 1;
        // Pixels in the widget's parent.
        Rect start{-1.0, -1.0, -1.0, -1.0};
        Rect end{-1.0, -1.0, -1.0, -1.0};
        double durationMs = 0.0;
        Easing::EasingType easing = Easing::Linear;
        // 0: no frame yet.
        int64_t lastTime = 0;
        double elapsedMs = 0.0;
        bool active = false;
    };

    struct Animated
    {
        // Forgotten when the widget is deleted.
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> widget;
        std::vector<Step> steps;
        std::optional<size_t> initialStep;
        // The step the widget was last placed on.
        std::optional<int32_t> currentStep;
        std::optional<Run> run;
    };

    static constexpr int kFramePeriodMs = 40;

    MultipleStepComponentAnimator(const std::string& name,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<uint32_t>& paramIds, DeclarativeUI::SmartComponent* root);
    ~MultipleStepComponentAnimator() override;

    // Builds one from its element (a const XmlNode*); the caller owns the
    // result. Throws CException on any fault of the element.
    static MultipleStepComponentAnimator* Create(const void* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared);

    // Slots "animate", "animateVoid", "interuptVoid" and the three signals.
    void RegisterSignals();
    void SetDisableParamId(int32_t id) { mDisableParamId = id; }
    void SetPositionParamId(int32_t id) { mPositionParamId = id; }
    void SetOneWay(bool oneWay) { mOneWay = oneWay; }
    // Appends a step to the widget's list.
    void AddStep(DeclarativeUI::SmartComponent* widget, const Step& step);
    void SetInitialStep(DeclarativeUI::SmartComponent* widget, size_t index);

    // Shows the widget on a rectangle of a step (final or initial), through
    // a transform of its current bounds.
    void PlaceOnStep(Animated& animated, size_t index, bool final);
    // value 0 runs backward, any other value forward.
    void StartComponent(Animated& animated, int32_t value);
    // The step after (direction 1) or before previous, or the end of the run.
    void StartStep(Animated& animated, int32_t direction, int32_t previous);
    // One frame; the timer runs it.
    void Frame();

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override;
    void timerCallback() override;
    void ParamChanged(uint32_t paramId) override;

    void SetClock(Clock clock) { mClock = std::move(clock); }
    const std::vector<Animated>& GetAnimated() const { return mAnimated; }
    bool IsDisabled() const { return mDisabled; }
    bool IsForward() const { return mForward; }
    bool IsOneWay() const { return mOneWay; }
    int32_t GetDisableParamId() const { return mDisableParamId; }
    int32_t GetPositionParamId() const { return mPositionParamId; }

    // While set (a tutorial plays), the timer moves nothing.
    bool mPaused = false;

private:
    Animated* Find(const DeclarativeUI::SmartComponent* widget);
    // Every widget starts in the direction of value; then the direction is
    // told and a first frame runs.
    void StartAll(int32_t value);
    // "animate": above 0 forward, 0 backward, below 0 nothing new.
    void Animate(int32_t value);
    void Interrupt();
    // Places widget over the rectangle (pixels in its parent).
    static void PlaceOver(DeclarativeUI::SmartComponent& widget, const Rect& target);
    Rect InRoot(const Rect& fractions) const;
    bool AnyActive() const;
    void EndFrames();

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mRoot;
    int32_t mDisableParamId = -1;
    int32_t mPositionParamId = -1;
    bool mDisabled = false;
    bool mOneWay = false;
    bool mInitialised = false;
    bool mForward = false;
    std::vector<Animated> mAnimated;
    Clock mClock;
    boost::signals2::signal<void(int)> mIsRunningSignal;
    boost::signals2::signal<void()> mEndedSignal;
    boost::signals2::signal<void(int)> mDirectionSignal;
};

} // namespace Brenvik::JuceBrenvikLib
