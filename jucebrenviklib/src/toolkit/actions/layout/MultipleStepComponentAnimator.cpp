/*
 * Moves widgets through lists of timed steps by giving them transforms, forwards or backwards, on
 * request or when a parameter crosses its middle. Create fills the table of animated widgets;
 * Animate and ParamChanged then go through StartAll, which gives the widgets a run and draws the
 * first frame at once. Frame advances the runs by clock time, lets StartStep move on to the
 * following step, and keeps the timer going until no run is active. A widget that finishes early
 * keeps an inactive run until the others are done, so that the end is signalled once for the whole
 * group. Positions are fractions of the root component and are turned into pixels when a step
 * begins.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/MultipleStepComponentAnimator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;
using Rect = MultipleStepComponentAnimator::Rect;

namespace
{

// A missing attribute counts as 0, so a step without a final-width has an empty target and
// PlaceOver will not apply it.
double ReadExpression(DeclarativeUI::SShared& shared, const XmlNode* element, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, element, nullptr);
    return attribute == nullptr ? 0.0 : XMLUtils::EvaluateWithConstants(shared, ValueOf(attribute));
}

bool ReadFlag(const XmlNode* element, std::string_view name, bool absent)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, element, nullptr);
    return attribute == nullptr ? absent : ParseBoolAttributeValue(ValueOf(attribute), name, NameOf(element));
}

MultipleStepComponentAnimator::Step ReadStep(DeclarativeUI::SShared& shared, const XmlNode* element,
                                             const XmlAttribute* time, const std::string& name)
{
    MultipleStepComponentAnimator::Step step;
    // atof gives 0 for text that does not start with a number, which makes the step a jump. It
    // does accept "inf" and "nan", hence the finite check.
    step.durationMs = std::atof(std::string(ValueOf(time)).c_str());
    // A step of 0 ms jumps to its end; one that never ends is refused.
    if (!std::isfinite(step.durationMs) || step.durationMs < 0.0)
        BRENVIK_THROW("[MultipleStepComponentAnimator] " + name + ": time-ms must be 0 or more, not " +
                      std::string(ValueOf(time)));
    // Without the attribute the step keeps the default easing of its type.
    if (const XmlAttribute* easing = XMLUtils::GetAttribute("easing", element, nullptr))
        step.easing = Easing::GetEasingTypeFromName(std::string(ValueOf(easing)));
    step.noStart = ReadExpression(shared, element, "no-start") != 0.0;
    // These are fractions of the root's size and not pixels; InRoot does the conversion.
    step.initial = {
        ReadExpression(shared, element, "initial-pos-x"), ReadExpression(shared, element, "initial-pos-y"),
        ReadExpression(shared, element, "initial-width"), ReadExpression(shared, element, "initial-height")};
    step.final = {
        ReadExpression(shared, element, "final-pos-x"), ReadExpression(shared, element, "final-pos-y"),
        ReadExpression(shared, element, "final-width"), ReadExpression(shared, element, "final-height")};
    step.toFront = ReadFlag(element, "to-front", false);
    // Snapshot drawing is on unless switched off. Just the flag of a widget's first step is
    // consulted later, and it holds for the whole run.
    step.drawAsImage = ReadFlag(element, "draw-as-image", true);
    return step;
}

// start + (end - start) x eased, never past end; an overshoot before start
// stays.
double Toward(double start, double end, float eased)
{
    // From 100 to 200 an eased value of 1.1 gives 210, held at 200, while -0.1 gives 90 and is
    // kept. From 200 down to 100 the limit works the other way round, so 90 is raised to 100.
    const double value = start + (end - start) * static_cast<double>(eased);
    return end >= start ? std::min(value, end) : std::max(value, end);
}

} // namespace

MultipleStepComponentAnimator::MultipleStepComponentAnimator(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<uint32_t>& paramIds, SmartComponent* root)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mRoot(root),
      mClock(&AnimationFrames::SteadyNanoseconds)
{
    // Listening to the root is what brings its resizes to onSmartComponentResized. Without a root,
    // InRoot yields empty areas and nothing is moved.
    if (root != nullptr)
        root->AddListener(this);
    RegisterSignals();
}

MultipleStepComponentAnimator::~MultipleStepComponentAnimator()
{
    // No frame may come in once the members start to go.
    stopTimer();
}

MultipleStepComponentAnimator* MultipleStepComponentAnimator::Create(const void* node,
                                                                     const std::string& name,
                                                                     DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    SmartComponent* root = nullptr;
    if (const XmlAttribute* component = XMLUtils::GetAttribute("component", element, nullptr))
    {
        const std::string rootName = shared.ReplaceConstants(ValueOf(component));
        const auto found = shared.mComponents.find(rootName);
        if (found == shared.mComponents.end() || found->second == nullptr)
            BRENVIK_THROW("The Animator root component " + rootName + " has not been found.");
        root = found->second;
    }
    else
    {
        // Null when the shared root is not a SmartComponent, which the constructor accepts. A root
        // named in the XML, by contrast, must exist.
        root = dynamic_cast<SmartComponent*>(shared.mRootComponent);
    }

    // One parameter disables; a list says by the names which one disables
    // and which one gives the position.
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    // A list takes precedence over a single id, and -1 stands for no parameter.
    const bool listed = !parameters.ids.empty();
    std::vector<uint32_t> ids = parameters.ids;
    if (!listed && parameters.id != -1)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    auto animator = std::make_unique<MultipleStepComponentAnimator>(name, shared.mGenerator, ids, root);
    if (!listed)
    {
        animator->SetDisableParamId(parameters.id);
    }
    else
    {
        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (ids[i] == IViewControlled::kNoParamId)
                continue;
            // The ids were passed to the constructor unchanged, so index i finds the controller of
            // ids[i]. "Disable" is looked for first and wins in a name that holds both words; a
            // name with neither is left without a role. If several names match, the last one
            // counts.
            const std::string& paramName = animator->GetParameterControllerAt(i).GetName();
            if (paramName.find("Disable") != std::string::npos)
                animator->SetDisableParamId(static_cast<int32_t>(ids[i]));
            else if (paramName.find("Position") != std::string::npos)
                animator->SetPositionParamId(static_cast<int32_t>(ids[i]));
        }
    }

    if (const XmlAttribute* oneWay = XMLUtils::GetAttribute("is-one-way", element, nullptr))
        animator->SetOneWay(XMLUtils::StringToBoolWithConstants(shared.ReplaceConstants(ValueOf(oneWay)),
                                                                "is-one-way", NameOf(element),
                                                                shared.mNumericConstants));

    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element || NameOf(child) != "smartcomponent")
            continue;
        const XmlAttribute* title = XMLUtils::GetAttribute("title", child, nullptr);
        XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title");
        const std::string widgetName = shared.ReplaceConstants(ValueOf(title));
        const auto found = shared.mComponents.find(widgetName);
        if (found == shared.mComponents.end() || found->second == nullptr)
            throw CException("[MultipleStepComponentAnimator] Unknown component " + widgetName, "Create",
                             __LINE__);
        SmartComponent* widget = found->second;
        for (const XmlNode* step = child->first_node(); step != nullptr; step = step->next_sibling())
        {
            if (step->type() != rapidxml::node_element || NameOf(step) != "step")
                continue;
            // A step without time-ms is skipped without an error. The others keep document order,
            // which is the order of a forward run.
            if (const XmlAttribute* time = XMLUtils::GetAttribute("time-ms", step, nullptr))
                animator->AddStep(widget, ReadStep(shared, step, time, name));
        }
        // Not checked against the number of steps; PlaceOnStep ignores an index that is out of
        // range.
        if (const std::optional<unsigned long> initial = XMLUtils::GetAttributeWithMax<unsigned long>(
                "init-step", child, nullptr, shared.mNumericConstants, ULONG_MAX))
            animator->SetInitialStep(widget, *initial);
    }
    // The caller owns the animator from here on.
    return animator.release();
}

void MultipleStepComponentAnimator::RegisterSignals()
{
    RegisterSignal<void(int)>("mscompanim_isrunning", e_void_int, &mIsRunningSignal);
    RegisterSignal<void()>("mscompanim_ended", e_void_void, &mEndedSignal);
    RegisterSignal<void(int)>("mscompanim_direction", e_void_int, &mDirectionSignal);
    RegisterSlot<void(int)>("animate", e_void_int,
                            std::function<void(int)>([this](int value) { Animate(value); }));
    // For signals that carry no value; the same as animate with 1, so it asks for a forward run.
    RegisterSlot<void()>("animateVoid", e_void_void, std::function<void()>([this] { Animate(1); }));
    RegisterSlot<void()>("interuptVoid", e_void_void, std::function<void()>([this] { Interrupt(); }));
}

// The result points into mAnimated, so it is to be used before another entry is added.
MultipleStepComponentAnimator::Animated* MultipleStepComponentAnimator::Find(const SmartComponent* widget)
{
    const auto found = std::find_if(mAnimated.begin(), mAnimated.end(),
                                    [widget](const Animated& animated) { return animated.widget == widget; });
    return found != mAnimated.end() ? &*found : nullptr;
}

void MultipleStepComponentAnimator::AddStep(SmartComponent* widget, const Step& step)
{
    // A widget declared twice gets one entry, with the later steps appended to the earlier ones.
    Animated* animated = Find(widget);
    if (animated == nullptr)
        animated = &mAnimated.emplace_back(Animated{widget, {}, {}, {}, {}});
    animated->steps.push_back(step);
}

void MultipleStepComponentAnimator::SetInitialStep(SmartComponent* widget, size_t index)
{
    // Creates the entry if need be, since a widget may have an initial step index but no steps.
    Animated* animated = Find(widget);
    if (animated == nullptr)
        animated = &mAnimated.emplace_back(Animated{widget, {}, {}, {}, {}});
    animated->initialStep = index;
}

Rect MultipleStepComponentAnimator::InRoot(const Rect& fractions) const
{
    // For a root 800 wide, a fraction of 0.25 becomes 200. The root is held weakly and may be
    // gone, which gives zero sizes.
    const double width = mRoot != nullptr ? mRoot->getWidth() : 0.0;
    const double height = mRoot != nullptr ? mRoot->getHeight() : 0.0;
    return {fractions.x * width, fractions.y * height, fractions.width * width, fractions.height * height};
}

void MultipleStepComponentAnimator::PlaceOver(SmartComponent& widget, const Rect& target)
{
    // These are the bounds without the transform. The mapping starts from them each time, so
    // successive frames replace one another and do not add up.
    const juce::Rectangle<int> bounds = widget.getBounds();
    // Nothing maps onto an empty area or from one: the transform would have
    // no inverse.
    if (bounds.isEmpty() || !(target.width > 0.0) || !(target.height > 0.0))
        return;
    // Scale first, then shift so that the scaled left edge lands on the target. With x 10 and
    // width 100 going to x 50 and width 200, the scale is 2 and the shift 50 - 20 = 30: the edges
    // 10 and 110 map to 50 and 250.
    const auto scaleX = static_cast<float>(target.width / bounds.getWidth());
    const auto scaleY = static_cast<float>(target.height / bounds.getHeight());
    const auto moveX = static_cast<float>(target.x) - scaleX * static_cast<float>(bounds.getX());
    const auto moveY = static_cast<float>(target.y) - scaleY * static_cast<float>(bounds.getY());
    // The test above looks at the sizes alone; a position that is not finite is stopped here.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || !std::isfinite(moveX) || !std::isfinite(moveY))
        return;
    widget.setTransform(juce::AffineTransform(scaleX, 0.0f, moveX, 0.0f, scaleY, moveY));
}

void MultipleStepComponentAnimator::PlaceOnStep(Animated& animated, size_t index, bool final)
{
    if (animated.widget == nullptr || index >= animated.steps.size())
        return;
    const Step& step = animated.steps[index];
    // The argument false brings the widget forward without taking the keyboard focus.
    if (step.toFront)
        animated.widget->toFront(false);
    PlaceOver(*animated.widget, InRoot(final ? step.final : step.initial));
    // Recorded even if PlaceOver declined, for instance on an empty root, so that the next resize
    // can place the widget.
    animated.currentStep = static_cast<int32_t>(index);
}

void MultipleStepComponentAnimator::StartComponent(Animated& animated, int32_t value)
{
    if (animated.widget == nullptr || animated.steps.empty())
        return;
    // A one-way animator ignores requests to run backwards.
    if (value == 0 && mOneWay)
        return;
    // While disabled, the widget goes straight to where the run would have ended: the start of the
    // first step for 0, the end of the last step otherwise.
    if (mDisabled)
    {
        if (value == 0)
            PlaceOnStep(animated, 0, false);
        else
            PlaceOnStep(animated, animated.steps.size() - 1, true);
        return;
    }
    if (animated.run)
    {
        Run& run = *animated.run;
        // An ended run waits for the whole table to empty.
        if (!run.active)
            return;
        // The run turns round where it is. At 300 of 1000 ms the ends are swapped and the elapsed
        // time becomes 700, which leaves 300 ms for the way back; with linear easing the widget
        // does not jump.
        run.direction = 1 - run.direction;
        std::swap(run.start, run.end);
        run.elapsedMs = std::max(0.0, run.durationMs - run.elapsedMs);
        return;
    }
    if (animated.steps.front().drawAsImage)
        AnimationFrames::DrawFromSnapshot(*animated.widget);
    // The previous index is one outside the list, so that StartStep arrives at the first step to
    // play. With three steps, a backward run passes 3 and gets 2, and a forward run passes -1 and
    // gets 0.
    if (value == 0)
        StartStep(animated, 0, static_cast<int32_t>(animated.steps.size()));
    else
        StartStep(animated, value, -1);
}

void MultipleStepComponentAnimator::StartStep(Animated& animated, int32_t direction, int32_t previous)
{
    const int32_t next = direction == 1 ? previous + 1 : previous - 1;
    if (animated.widget == nullptr || next < 0 || static_cast<size_t>(next) >= animated.steps.size())
    {
        // Past either end of the list the run becomes inactive but stays present. Frame skips it,
        // and StartComponent refuses new requests for this widget until the whole group is
        // cleared.
        animated.run = Run{};
        if (animated.widget != nullptr && !animated.steps.empty() && animated.steps.front().drawAsImage)
            AnimationFrames::StopDrawingFromSnapshot(*animated.widget);
        return;
    }
    animated.currentStep = next;
    const Step& step = animated.steps[static_cast<size_t>(next)];
    Run run;
    run.step = next;
    run.direction = direction;
    // Going backwards plays the step from its final area to its initial one.
    run.start = InRoot(direction == 1 ? step.initial : step.final);
    run.end = InRoot(direction == 1 ? step.final : step.initial);
    if (step.noStart)
    {
        // These bounds include the transform, so the step begins where the widget is seen and not
        // at its layout position.
        const juce::Rectangle<int> standing = animated.widget->getBoundsInParent();
        run.start = {static_cast<double>(standing.getX()), static_cast<double>(standing.getY()),
                     static_cast<double>(standing.getWidth()), static_cast<double>(standing.getHeight())};
    }
    if (step.toFront)
        animated.widget->toFront(false);
    run.durationMs = step.durationMs;
    run.easing = step.easing;
    run.active = true;
    // The run is built afresh, so time by which the last step overran is not carried into this
    // one.
    animated.run = run;
}

bool MultipleStepComponentAnimator::AnyActive() const
{
    return std::any_of(mAnimated.begin(), mAnimated.end(),
                       [](const Animated& animated) { return animated.run && animated.run->active; });
}

void MultipleStepComponentAnimator::EndFrames()
{
    // The timer stops before the signals go out, so a listener that starts a new animation from
    // one of them does not have its timer stopped again.
    stopTimer();
    mIsRunningSignal(0);
    mEndedSignal();
}

void MultipleStepComponentAnimator::Frame()
{
    // Reached from StartAll as well, so a disabled animator that merely placed its widgets still
    // reports that it ended.
    if (mDisabled)
    {
        EndFrames();
        return;
    }
    // With no runs, no signal is sent.
    if (std::none_of(mAnimated.begin(), mAnimated.end(),
                     [](const Animated& animated) { return animated.run; }))
        return;
    const int64_t now = mClock();
    for (Animated& animated : mAnimated)
    {
        if (!animated.run || !animated.run->active)
            continue;
        Run& run = *animated.run;
        // The widget was destroyed during its run. The run is made inactive so that the group can
        // still finish.
        if (animated.widget == nullptr)
        {
            run = Run{};
            continue;
        }
        // A lastTime of 0 marks a run that has had no frame yet. Its first frame notes the time
        // and draws the start, so the wait before it does not count.
        if (run.lastTime != 0)
            run.elapsedMs += static_cast<double>(AnimationFrames::ElapsedMs(run.lastTime, now));
        run.lastTime = now;
        // A step that only grows or shrinks moves too.
        if (!(run.start == run.end))
        {
            // A duration of 0 is taken as complete, which also avoids dividing by zero. Otherwise
            // 250 of 1000 ms gives 0.25, and a late frame is held at 1. A step whose two areas are
            // equal places nothing and acts as a pause.
            const double progress =
                run.durationMs == 0.0 ? 1.0 : std::min(1.0, run.elapsedMs / run.durationMs);
            const float eased = Easing::GetEasedValue(run.easing, static_cast<float>(progress));
            PlaceOver(*animated.widget,
                      {Toward(run.start.x, run.end.x, eased), Toward(run.start.y, run.end.y, eased),
                       Toward(run.start.width, run.end.width, eased),
                       Toward(run.start.height, run.end.height, eased)});
        }
        // A step drawn at exactly its duration stays for one more frame. StartStep overwrites the
        // run, so direction and step are passed as values; the next step is first drawn by the
        // next frame.
        if (run.elapsedMs > run.durationMs || run.durationMs == 0.0)
            StartStep(animated, run.direction, run.step);
        // Animate and ParamChanged stop the timer before the first frame, and this starts it again
        // once something is moving.
        if (!isTimerRunning())
            startTimer(kFramePeriodMs);
    }
    // Sent for each frame that had runs, the last one included, where EndFrames follows it with 0.
    mIsRunningSignal(1);
    if (AnyActive())
        return;
    // Cleared before the signals, so a listener that animates again does not meet ended runs that
    // would turn its request away.
    for (Animated& animated : mAnimated)
        animated.run.reset();
    EndFrames();
}

void MultipleStepComponentAnimator::timerCallback()
{
    // The timer keeps ticking while paused; the frames are left out.
    if (mPaused)
        return;
    DeclarativeUI::GuardCallback("MultipleStepComponentAnimator::timerCallback", [this] { Frame(); });
}

void MultipleStepComponentAnimator::StartAll(int32_t value)
{
    // The widgets are started before the direction is announced, and the first frame is drawn here
    // without waiting for the timer.
    for (Animated& animated : mAnimated)
        StartComponent(animated, value);
    mDirectionSignal(value);
    Frame();
}

void MultipleStepComponentAnimator::Animate(int32_t value)
{
    // Remembered for onSmartComponentResized, which chooses between the two ends of a step by it,
    // and for ParamChanged, which compares against it.
    mForward = value > 0;
    stopTimer();
    StartAll(value > 0 ? 1 : value);
}

void MultipleStepComponentAnimator::Interrupt()
{
    for (Animated& animated : mAnimated)
    {
        // Left where they are, but no longer frozen in a snapshot.
        if (animated.run && animated.widget != nullptr && animated.steps.front().drawAsImage)
            AnimationFrames::StopDrawingFromSnapshot(*animated.widget);
        // Reading the first step above needs no check for an empty list, because StartComponent
        // gives a run only to a widget that has steps.
        animated.run.reset();
    }
    // Listeners hear that it stopped running, but mEndedSignal is not sent: that one is left to
    // EndFrames.
    if (!isTimerRunning())
        return;
    stopTimer();
    mIsRunningSignal(0);
}

void MultipleStepComponentAnimator::ParamChanged(uint32_t paramId)
{
    const int32_t index = GetParamIdxFromId(static_cast<int32_t>(paramId));
    if (index < 0)
        return;
    const float value =
        std::clamp(GetParameterControllerAt(static_cast<size_t>(index)).GetValue(), 0.0f, 1.0f);
    const auto id = static_cast<int32_t>(paramId);
    // Any value above 0 disables, unlike the position, which switches at the middle.
    if (id == mDisableParamId)
        mDisabled = value > 0.0f;
    if (id != mPositionParamId)
        return;
    // 0.5 counts as forward and 0.49 as backward. Movement on the same side of the middle starts
    // nothing.
    const bool forward = value >= 0.5f;
    // Before onAllGUILoaded a change of position starts nothing; that method reads the parameter
    // itself.
    if (forward == mForward || !mInitialised)
        return;
    mForward = forward;
    stopTimer();
    StartAll(forward ? 1 : 0);
}

void MultipleStepComponentAnimator::onAllGUILoaded()
{
    // The initial step shows its initial area, not its final one.
    for (Animated& animated : mAnimated)
        if (animated.initialStep)
            PlaceOnStep(animated, *animated.initialStep, false);
    // Must be set before the position is read below, or ParamChanged would return without placing
    // anything.
    mInitialised = true;
    // A preset may have disabled the animation before the editor opened.
    if (mDisableParamId != -1)
        ParamChanged(static_cast<uint32_t>(mDisableParamId));
    if (mPositionParamId == -1)
        return;
    // The position the editor opens on is shown, not animated.
    const bool disabled = mDisabled;
    // Disabling for the length of the call makes StartComponent place the widgets directly. The
    // real state, which may have just been read from the parameter, is put back afterwards.
    mDisabled = true;
    ParamChanged(static_cast<uint32_t>(mPositionParamId));
    mDisabled = disabled;
}

void MultipleStepComponentAnimator::onSmartComponentResized(SmartComponent* component)
{
    // The null check matters once the root is gone, when getComponent also returns null and the
    // two would compare equal.
    if (component == nullptr || component != mRoot.getComponent())
        return;
    // The steps are fractions of the root, so they must be converted again for its new size.
    // Widgets that were never placed or started have no current step and are left alone.
    for (Animated& animated : mAnimated)
        if (animated.currentStep)
            PlaceOnStep(animated, static_cast<size_t>(*animated.currentStep), mForward);
}

} // namespace Brenvik::JuceBrenvikLib
