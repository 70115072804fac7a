/*
 * Runs a stepped animation on one widget, with a timer that is armed again after each frame shown.
 * A visibility request reaches the listener callback, which lets it pass, holds it for a slot or
 * hands it to Play. Play resets the step and the start time and shows the first frame at once;
 * Frame then advances until End signals the finish, hides the widget after a hiding run, and loops
 * or clears the image. A toggled button enters through Frame directly. Listeners of the signals
 * may delete the widget, so its guarded pointer is read again after one is raised.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/Animation.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Gives back absent when the element does not carry the attribute. Constants are replaced in the
// text before it is parsed, so a flag can be set through one of the view's constants.
bool ReadFlag(DeclarativeUI::SShared& shared, const XmlNode* element, std::string_view name, bool absent)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, element, nullptr);
    if (attribute == nullptr)
        return absent;
    return XMLUtils::StringToBoolWithConstants(shared.ReplaceConstants(ValueOf(attribute)), name,
                                               NameOf(element), shared.mNumericConstants);
}

} // namespace

Animation::Animation(const std::string& name, SmartComponent* widget, const Declaration& declaration)
    : ISmartComponentListener(name), mDeclaration(declaration), mWidget(widget),
      mClock(&AnimationFrames::SteadyNanoseconds)
{
    // The frame period and the fading divide by both.
    if (declaration.timeMs < 1)
        BRENVIK_THROW("[Animation] " + name + ": time-ms must be above 0, not " +
                      std::to_string(declaration.timeMs));
    // With no steps, Frame would go straight to End, and a looping run would call Play, Frame and
    // End inside one another without stopping.
    if (declaration.steps < 1)
        BRENVIK_THROW("[Animation] " + name + ": nb-step must be above 0, not " +
                      std::to_string(declaration.steps));
    if (widget == nullptr)
        BRENVIK_THROW("[Animation] " + name + ": no component to animate");
    widget->AddListener(this);
    if (!declaration.imagePath.empty() &&
        !widget->LoadImage(kImageKey, declaration.imagePath + declaration.imageExtension))
        BRENVIK_THROW("Can't find image strip " + declaration.imagePath + " for slider " +
                      widget->getName().toStdString());
    // Makes the first ShowFrame tell the widget that its images changed.
    mNewStrip = !declaration.imagePath.empty();

    RegisterSignal<void()>("AnimationStarted", e_void_void, &mStartedSignal);
    RegisterSignal<void()>("AnimationEnded", e_void_void, &mEndedSignal);
    RegisterSignal<void()>("AnimationLastStep", e_void_void, &mLastStepSignal);
    // Plays the visibility change that was held back; the slot does nothing unless the declaration
    // waits for the signal.
    RegisterSlot<void()>("TrigAnimation", e_void_void,
                         std::function<void()>(
                             [this]
                             {
                                 if (mDeclaration.triggerOnSignal)
                                     Play(mPendingVisibility);
                             }));
    RegisterSlot<void(const std::string&)>(
        "SetImgPath", e_void_string,
        std::function<void(const std::string&)>([this](const std::string& path) { SetImagePath(path); }));
    // The flag is read by the next Play and does not stop the run in progress. That Play may be
    // the one End makes for a loop, so a looping animation stops after its current pass.
    RegisterSlot<void()>("CancelAnimation", e_void_void,
                         std::function<void()>([this] { mCancelled = true; }));
    RegisterSlot<void()>("ResetAnimationCancelled", e_void_void,
                         std::function<void()>([this] { mCancelled = false; }));
    RegisterSlot<void(double)>(
        "SetRelativeSpeed", e_void_double,
        std::function<void(double)>([this](double speed) { SetRelativeSpeed(speed); }));
    // Values above 0 mean reversed; zero and negative values mean forward.
    RegisterSlot<void(int)>("SetReversed", e_void_int,
                            std::function<void(int)>([this](int value) { SetReversed(value); }));
    RegisterSlot<void(int)>("SetEnabled", e_void_int,
                            std::function<void(int)>([this](int value) { mEnabled = value != 0; }));
}

Animation::~Animation()
{
    // The timer is a base class and outlives the members during destruction, so the ticks end
    // while the object is still whole.
    stopTimer();
}

// Reads the element into a Declaration, checks that the type suits the widget, and leaves the
// checks on time, steps and strip to the constructor. Constants are resolved here, so the stored
// type and path are final text.
Animation* Animation::Create(const void* node, const std::string& name, SmartComponent* widget,
                             DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    Declaration declaration;
    declaration.timeMs = XMLUtils::GetAttributeWithMax<int>("time-ms", element, nullptr,
                                                            shared.mNumericConstants, INT_MAX, name);
    declaration.steps = XMLUtils::GetAttributeWithMax<int>("nb-step", element, nullptr,
                                                           shared.mNumericConstants, INT_MAX, name);
    const XmlAttribute* type = XMLUtils::GetAttribute("type", element, nullptr);
    XMLUtils::RequireAttribute(type, __FILE__, __LINE__, "type", name);
    declaration.type = shared.ReplaceConstants(ValueOf(type));
    // Strips are often named through the view's constants (a resolution folder).
    declaration.imagePath = XMLUtils::GetAttributeWithConstants(shared, "img-path", {}, element, nullptr);
    if (!declaration.imagePath.empty())
    {
        if (const XmlAttribute* extension = XMLUtils::GetAttribute("img-ext", element, nullptr))
        {
            declaration.imageExtension = std::string(ValueOf(extension));
            // Both "png" and ".png" are accepted. An empty extension stays empty, and the path is
            // then used as written.
            if (!declaration.imageExtension.empty() && declaration.imageExtension.front() != '.')
                declaration.imageExtension.insert(0, ".");
        }
    }
    declaration.reverse = ReadFlag(shared, element, "reverse", false);
    declaration.resetStepAtEnd = ReadFlag(shared, element, "reset-step-at-end", true);
    const bool fading = ReadFlag(shared, element, "alpha-fading", false);
    declaration.preloadImages = ReadFlag(shared, element, "preload-images", true);
    declaration.drawAsImage = ReadFlag(shared, element, "draw-as-image", false);
    const bool fadesIn = declaration.type == "show";
    // With alpha-fading a "show" defaults to 0 up to 1 and the other types to 1 down to 0; without
    // it both ends default to -1, which means no fading. Giving both ends explicitly fades even
    // without alpha-fading, while giving one alone leaves the other negative and so fades nothing.
    declaration.alphaBegin = XMLUtils::GetOptionalAttributeWithMax<float>(
        "alpha-begin", element, nullptr, fading ? (fadesIn ? 0.0f : 1.0f) : -1.0f, shared.mNumericConstants,
        FLT_MAX);
    declaration.alphaEnd = XMLUtils::GetOptionalAttributeWithMax<float>(
        "alpha-end", element, nullptr, fading ? (fadesIn ? 1.0f : 0.0f) : -1.0f, shared.mNumericConstants,
        FLT_MAX);
    if (const XmlAttribute* easing = XMLUtils::GetAttribute("easing", element, nullptr))
        declaration.easing = Easing::GetEasingTypeFromName(std::string(ValueOf(easing)));
    declaration.triggerOnSignal = ReadFlag(shared, element, "trig-on-signal", false);
    declaration.triggerEvenOnFirstTime = ReadFlag(shared, element, "trig-even-on-first-time", false);
    declaration.loop = ReadFlag(shared, element, "loop", false);
    declaration.realTime = ReadFlag(shared, element, "real-time", false);

    if (declaration.type == "on" || declaration.type == "off")
    {
        if (dynamic_cast<ButtonBase*>(widget) == nullptr)
            throw CException(name + " should be a button to have access to type on or off", "Create",
                             __LINE__);
    }
    else if (declaration.type != "show" && declaration.type != "hide")
    {
        throw CException("Type not known for animation " + name + ". Enabled are show or hide", "Create",
                         __LINE__);
    }
    return new Animation(name, widget, declaration);
}

// The first frame is shown at once, so n steps have n - 1 intervals: 500 ms and 11 steps give 50
// ms, or 25 ms at speed 2. A single step counts as one interval, which avoids a division by zero.
// A paused animation, at speed 0, reports its period at normal speed.
int32_t Animation::GetFramePeriodMs() const
{
    const int32_t intervals = std::max(mDeclaration.steps - 1, 1);
    const float speed = mRelativeSpeed > 0.0f ? mRelativeSpeed : 1.0f;
    const float period = static_cast<float>(mDeclaration.timeMs) / (static_cast<float>(intervals) * speed);
    // The upper bound is half of INT32_MAX because INT32_MAX itself rounds up as a float and would
    // no longer fit the integer it is cast to.
    const auto truncated = static_cast<int32_t>(std::clamp(period, 1.0f, static_cast<float>(INT32_MAX / 2)));
    // Real-time frames follow the clock: faster ticks would only repaint.
    return mDeclaration.realTime ? std::max(truncated, AnimationFrames::kDisplayFramePeriodMs) : truncated;
}

// Time already spent on the current frame is taken off: 30 ms into a 50 ms period leaves 20 ms. An
// overdue frame comes after 1 ms.
void Animation::RestartTimer(int64_t alreadyElapsedMs)
{
    const int64_t period = static_cast<int64_t>(GetFramePeriodMs()) - alreadyElapsedMs;
    startTimer(static_cast<int>(std::clamp<int64_t>(period, 1, INT32_MAX)));
}

// A false result means that the change must not go on now: the start was refused, or this run has
// taken charge of the visibility itself. A true result lets the caller finish the change, for
// instance when the widget is gone or when a hide is not animated.
bool Animation::Play(bool visible)
{
    if (!mEnabled)
        return false;
    if (mCancelled)
    {
        // A cancellation is used up by one start. It returns before mLastVisibility is written, so
        // the same change can be asked for again and will still count as new.
        mCancelled = false;
        return false;
    }
    SmartComponent* widget = mWidget.getComponent();
    if (widget == nullptr)
        return true;
    mLastVisibility = visible;
    BRENVIK_LOG("gui", kLogNotice, "I'm visible ", visible ? "1" : "0", " :", widget->getName().toStdString(),
                " for animation ", mListenerName);
    mCurrentStep = 0;
    mStartTime = mClock();
    stopTimer();
    // Must come before mRunning is set again below, since CutRun relies on it to know whether a
    // previous run is unfinished. No end signal is raised for the run that is cut.
    CutRun(*widget);
    const std::string& type = mDeclaration.type;
    if (visible)
    {
        // Not a request: the listeners have been asked already.
        widget->juce::Component::setVisible(true);
        if (type != "show")
        {
            Rest(*widget);
            return type == "hide";
        }
    }
    else if (type != "hide")
    {
        Rest(*widget);
        return true;
    }
    // Preloading and the snapshot come before the start signal and the first frame, so both are
    // ready when the first frame is painted.
    if (mDeclaration.preloadImages)
        PreloadImages();
    if (mDeclaration.drawAsImage)
        AnimationFrames::DrawFromSnapshot(*widget);
    mRunning = true;
    mHidingRun = !visible;
    // A listener of the start signal may delete the widget, and the frame must not run then. At
    // speed 0 the run is marked as started but waits for SetRelativeSpeed to show its first frame.
    const juce::Component::SafePointer<SmartComponent> self(widget);
    mStartedSignal();
    if (self != nullptr && mRelativeSpeed != 0.0f)
        Frame();
    // A hiding widget stays on screen until the last frame.
    return false;
}

void Animation::CutRun(SmartComponent& widget)
{
    if (!mRunning)
        return;
    mRunning = false;
    // A run cut short leaves the widget painting live.
    if (mDeclaration.drawAsImage)
        AnimationFrames::StopDrawingFromSnapshot(widget);
}

void Animation::Rest(SmartComponent& widget)
{
    // Shown again after a fading hide, the widget must not stay transparent.
    const bool showOrHide = mDeclaration.type == "show" || mDeclaration.type == "hide";
    // The alpha goes back to that of step 0: fully opaque for a default fading hide, transparent
    // for a default fading show, which is then ready to fade in. Types "on" and "off" keep
    // whatever alpha their last frame left.
    if (showOrHide && mDeclaration.alphaBegin >= 0.0f && mDeclaration.alphaEnd >= 0.0f)
        widget.setAlpha(Easing::GetEasedValue(mDeclaration.easing, mDeclaration.alphaBegin));
}

void Animation::PreloadImages()
{
    SmartComponent* widget = mWidget.getComponent();
    if (widget == nullptr || mDeclaration.imagePath.empty())
        return;
    const std::string path = widget->GetImagePath(kImageKey);
    if (path.empty() || path == SmartComponent::kNoImage)
        return;
    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    // Strip frames are numbered from 1, as in ShowFrame.
    for (int32_t frame = 1; frame <= mDeclaration.steps; ++frame)
        images.GetImageFromStrip(path, frame);
}

// Steps count from 0 and strip frames from 1. With 11 steps, step 3 shows frame 4 going forward
// and frame 8 in reverse. A widget that paints from its snapshot is left alone.
void Animation::ShowFrame(int32_t step)
{
    SmartComponent* widget = mWidget.getComponent();
    if (widget == nullptr || mDeclaration.imagePath.empty() || mDeclaration.drawAsImage)
        return;
    const int32_t last = mDeclaration.steps - 1;
    // The step can equal the number of steps between the last frame and End, and SetImagePath may
    // ask for a frame then.
    const int32_t shown = std::clamp(step, 0, last);
    const int32_t frame = (mDeclaration.reverse ? last - shown : shown) + 1;
    // The exchange reports a newly loaded strip to the widget once; later frames of the same strip
    // pass false.
    widget->SetDisplayedImage(widget->GetImageDrawable(kImageKey, frame), std::exchange(mNewStrip, false));
}

// Shows the frame of the current step, then moves mCurrentStep on, so between ticks it holds the
// next step to show. The tick that finds no step left ends the run, which keeps the last frame on
// screen for one more period.
void Animation::Frame()
{
    if (mWidget == nullptr)
    {
        stopTimer();
        return;
    }
    const int64_t now = mClock();
    int32_t step = mCurrentStep;
    // The step follows the time since the start instead of the number of ticks: 250 ms into a 500
    // ms run of 11 steps gives 5.5, cut to step 5. Late ticks therefore skip steps rather than
    // stretch the run.
    if (mDeclaration.realTime)
    {
        const auto elapsed = static_cast<float>(AnimationFrames::ElapsedMs(mStartTime, now));
        step = static_cast<int32_t>(std::clamp(static_cast<float>(mDeclaration.steps) * elapsed /
                                                   static_cast<float>(mDeclaration.timeMs),
                                               0.0f, static_cast<float>(INT32_MAX / 2)));
        mCurrentStep = step;
    }
    if (step >= mDeclaration.steps)
    {
        End();
        return;
    }
    if (step == mDeclaration.steps - 1)
        mLastStepSignal();
    SmartComponent* widget = mWidget.getComponent();
    if (widget == nullptr)
        return;
    if (mDeclaration.alphaBegin >= 0.0f && mDeclaration.alphaEnd >= 0.0f)
    {
        // The fraction goes from 0 at the first step to 1 at the last. A single step goes straight
        // to the end value, as the division would be 0 by 0.
        const float fraction = mDeclaration.steps > 1
                                   ? static_cast<float>(step) / static_cast<float>(mDeclaration.steps - 1)
                                   : 1.0f;
        const float value =
            mDeclaration.alphaBegin + (mDeclaration.alphaEnd - mDeclaration.alphaBegin) * fraction;
        // The curve is applied to the alpha itself and not to the time: half-way through a fade
        // from 0 to 1, InQuad turns 0.5 into 0.25.
        widget->setAlpha(Easing::GetEasedValue(mDeclaration.easing, value));
    }
    ShowFrame(step);
    widget->repaint();
    ++mCurrentStep;
    if (mSpeedSet)
        mStartTime = now;
    RestartTimer(0);
}

// mRunning is cleared before the signal and before a loop calls Play, so that neither sees the
// finished run as still going. CutRun then does nothing, which is why the snapshot is dropped
// here. The widget is hidden through juce::Component, without asking the listeners again.
void Animation::End()
{
    mRunning = false;
    stopTimer();
    mEndedSignal();
    if (mDeclaration.resetStepAtEnd)
        mCurrentStep = 0;
    SmartComponent* widget = mWidget.getComponent();
    if (widget == nullptr)
        return;
    if (mDeclaration.drawAsImage)
        AnimationFrames::StopDrawingFromSnapshot(*widget);
    // A hiding run: the widget leaves the screen now.
    if (mHidingRun)
        widget->juce::Component::setVisible(false);
    // A loop returns before the image is cleared, so the strip goes from its last frame to its
    // first without showing the widget's own look between them.
    if (mDeclaration.loop)
    {
        Play(mLastVisibility);
        return;
    }
    if (mDeclaration.resetStepAtEnd)
    {
        widget->SetDisplayedImage({}, /*imagesChanged=*/false);
        widget->repaint();
    }
}

void Animation::timerCallback()
{
    DeclarativeUI::GuardCallback("Animation::timerCallback", [this] { Frame(); });
}

// Returns whether the change may go on at once. A false result holds it: either a run will carry
// it out, or it waits for the slot, or it repeats the last change. Disabled, the animation lets
// changes pass without recording them in mLastVisibility.
bool Animation::onSmartComponentVisibilityChanging(SmartComponent*, bool visible)
{
    if (!mEnabled)
        return true;
    if (!mFirstChangeSeen)
    {
        mFirstChangeSeen = true;
        if (!mDeclaration.triggerEvenOnFirstTime)
        {
            mLastVisibility = visible;
            return true;
        }
    }
    // Asking twice for the same state does not restart a run, and a second hide during a hiding
    // run does not make the widget vanish early.
    if (visible == mLastVisibility)
        return false;
    if (!mDeclaration.triggerOnSignal)
        return Play(visible);
    // mLastVisibility stays as it was until Play accepts the change.
    mPendingVisibility = visible;
    // Only the change the animation plays waits for "TrigAnimation".
    const bool unanimated =
        (visible && mDeclaration.type == "hide") || (!visible && mDeclaration.type == "show");
    if (!unanimated)
        return false;
    mLastVisibility = visible;
    if (SmartComponent* widget = mWidget.getComponent())
        Rest(*widget);
    return true;
}

// Goes to Frame without Play, so no start signal is raised and a pending cancellation is not
// consumed. The previous toggle state is not compared: each call that finds the matching state
// starts again from step 0.
void Animation::onSmartComponentStateChanged(SmartComponent* component)
{
    // A toggle plays whether or not the animation is enabled: "SetEnabled"
    // governs the visibility runs only.
    const auto* button = dynamic_cast<ButtonBase*>(component);
    if (button == nullptr)
        return;
    const bool on = button->GetToggleState();
    const bool matches = on ? mDeclaration.type == "on" : mDeclaration.type == "off";
    if (!matches)
        return;
    mCurrentStep = 0;
    mStartTime = mClock();
    mRunning = true;
    mHidingRun = false;
    stopTimer();
    Frame();
}

// The run is dropped without an end signal. Later ticks and slots find a null widget or no run and
// return.
void Animation::onSmartComponentDeleted(SmartComponent*)
{
    stopTimer();
    mRunning = false;
    mWidget = nullptr;
}

// An empty path switches the strip off, since ShowFrame and PreloadImages test it, but leaves the
// picture on display. Without a widget the path is merely stored.
void Animation::SetImagePath(const std::string& path)
{
    mDeclaration.imagePath = path;
    SmartComponent* widget = mWidget.getComponent();
    if (path.empty() || widget == nullptr)
        return;
    if (widget->LoadImage(kImageKey, path + mDeclaration.imageExtension))
        mNewStrip = true;
    else
        BRENVIK_LOG("gui", kLogError, "Can't find image strip ", path, " for slider ",
                    widget->getName().toStdString());
    if (mDeclaration.drawAsImage)
        return;
    ShowFrame(mCurrentStep);
    widget->repaint();
}

void Animation::SetRelativeSpeed(double speed)
{
    if (!std::isfinite(speed) || speed < 0.0)
    {
        BRENVIK_LOG("gui", kLogError, "[Animation] ", mListenerName, ": relative speed ", speed, " refused");
        return;
    }
    mSpeedSet = true;
    const float previous = mRelativeSpeed;
    mRelativeSpeed = static_cast<float>(speed);
    // Tested after the conversion to float, so a positive speed too small for a float also pauses
    // instead of reaching a division. mRunning stays set, which lets a later speed resume the run.
    if (mRelativeSpeed == 0.0f)
    {
        stopTimer();
        return;
    }
    // Only a run in progress has a frame to come.
    if (!mRunning)
        return;
    if (previous == 0.0f)
        Frame();
    else
        RestartTimer(AnimationFrames::ElapsedMs(mStartTime, mClock()));
}

void Animation::SetReversed(int value)
{
    const bool reverse = value > 0;
    if (reverse == mDeclaration.reverse)
        return;
    mDeclaration.reverse = reverse;
    if (!isTimerRunning())
        Play(true);
    else
        mCurrentStep = mDeclaration.steps - 1 - mCurrentStep;
}

} // namespace Brenvik::JuceBrenvikLib
