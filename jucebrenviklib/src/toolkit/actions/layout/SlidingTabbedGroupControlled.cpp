/*
 * Shows the page its parameter selects by sliding the old page out and the new one in. SetActive
 * is where every change enters: it reads the page from the parameter, settles the two indexes and
 * the direction, and starts the timer. Each timer tick then runs AnimateStep, which moves both
 * pages, later hides the old one and sends the first signals, and one tick after that calls
 * FinishSlide. At rest mFromIndex is the page showing; during a slide it is the page leaving and
 * mTargetIndex the one entering. The attributes must be read before the first slide, as they fix
 * the number of steps.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/SlidingTabbedGroupControlled.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/BlurableComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Blur amount per pixel of the sliding length and unit of eased progress.
constexpr float kBlurPerSpeed = 0.04f;

} // namespace

SlidingTabbedGroupControlled::SlidingTabbedGroupControlled(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : TabbedGroupControlled(name, generator, paramId)
{
}

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    // Stopped while the object is still whole, so that no step can run on members being destroyed.
    stopTimer();
}

SlidingTabbedGroupControlled* SlidingTabbedGroupControlled::Create(const void* node, const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    // The unique_ptr frees the group if reading the attributes throws; ownership passes to the
    // caller only once everything has been read. The parameter id is read first because the
    // constructor needs it.
    auto group = std::make_unique<SlidingTabbedGroupControlled>(name, shared.mGenerator,
                                                                ReadParameterId(element, name, shared));
    group->ReadAttributes(element, name, shared);
    return group.release();
}

void SlidingTabbedGroupControlled::ReadAttributes(const XmlNode* element, const std::string& name,
                                                  DeclarativeUI::SShared& shared)
{
    TabbedGroupControlled::ReadAttributes(element, name, shared);
    // The style's name is looked up on the element alone, since no style is known yet; the reads
    // below are given both the element and the style.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
    // No upper limit is wanted for the two switches: a value other than 0 turns them on, so "2"
    // works like "1". An absent attribute keeps the default.
    constexpr double kAnyNumber = std::numeric_limits<double>::max();
    if (const auto circular = XMLUtils::GetAttributeWithMax<double>("circular-order", element, style,
                                                                    shared.mNumericConstants, kAnyNumber))
        mCircular = *circular != 0.0;
    if (const auto horizontal = XMLUtils::GetAttributeWithMax<double>("horizontal-sliding", element, style,
                                                                      shared.mNumericConstants, kAnyNumber))
        mHorizontal = *horizontal != 0.0;
    if (const auto duration = XMLUtils::GetAttributeWithMax<int32_t>("time-ms", element, style,
                                                                     shared.mNumericConstants, INT32_MAX))
    {
        mDurationMs = *duration;
        // The division is cut to whole steps: 300 ms gives 6 and 200 ms gives 4, while 40 ms gives
        // 0, which makes the first tick finish the slide. Without "time-ms" the count stays at 1.
        mSteps = static_cast<int32_t>(static_cast<float>(mDurationMs) / static_cast<float>(kStepPeriodMs));
    }
    if (XMLUtils::GetAttribute("easing", element, style) != nullptr)
        mEasing = Easing::GetEasingTypeFromName(
            XMLUtils::GetAttributeWithConstants(shared, "easing", {}, element, style));
}

void SlidingTabbedGroupControlled::onAllGUILoaded()
{
    // The pages are checked only once the whole view is loaded. An empty page is accepted; a
    // second component is refused because PageComponent returns just the first and the slide would
    // leave the other one behind.
    TabbedGroupControlled::onAllGUILoaded();
    for (const Page& page : mPages)
        if (page.components.size() > 1)
            BRENVIK_THROW(
                "SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:" +
                GetName());
}

void SlidingTabbedGroupControlled::UpdateFromParameter()
{
    // The index passed here has no effect, as SetActive asks for the parameter's page itself.
    SetActive(GetParameterPage(), false);
}

void SlidingTabbedGroupControlled::ParamChanged(uint32_t)
{
    // Told by the parameter model, often from a host change: nothing may
    // escape.
    try
    {
        SetActive(GetParameterPage(), false);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "[TabbedGroup] ", GetName(),
                    ": parameter change not shown: ", error.what());
    }
}

// Also serves as the end condition of the page loops, which therefore compare with the current
// size of mPages on each turn.
bool SlidingTabbedGroupControlled::IsPage(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < mPages.size();
}

SmartComponent* SlidingTabbedGroupControlled::PageComponent(int32_t index) const
{
    if (!IsPage(index))
        return nullptr;
    const auto& components = mPages[static_cast<size_t>(index)].components;
    return components.empty() ? nullptr : components.front();
}

bool SlidingTabbedGroupControlled::IsBackwardsTo(int32_t target) const
{
    // Without circular order the direction is simply that of the indexes.
    if (!mCircular)
        return target < mFromIndex;
    const auto count = static_cast<int32_t>(mPages.size());
    if (count <= 0)
        return false;
    // Backwards when the way round through the lower indexes is shorter; a
    // tie goes forward.
    const int32_t distance = ((target - mFromIndex) % count + count) % count;
    // The distance counts upwards from the page showing, and adding count before the second modulo
    // keeps it from being negative. From 2 to 0 of 3 it is 1 against 2, so forward; from 0 to 2 of
    // 3 it is 2 against 1, so backwards; from 0 to 2 of 4 it is 2 against 2, so forward.
    return distance > count - distance;
}

void SlidingTabbedGroupControlled::SetActive(int32_t, bool)
{
    // The parameter decides, whatever the caller passed, so a click, a host change and a slot call
    // all end on the same page.
    const int32_t page = GetParameterPage();
    if (isTimerRunning())
    {
        // The slide already goes there, so its step count must not be restarted.
        if (page == mTargetIndex)
        {
            mInitialised = true;
            return;
        }
        // Redirected: the page sliding in counts as the one showing.
        ClearMotionBlur(PageComponent(mFromIndex));
        // The blur was cleared first because the old page is hidden below and no later step
        // touches it.
        mFromIndex = mTargetIndex;
    }
    else if (page == mFromIndex)
    {
        mInitialised = true;
        return;
    }

    // Stored before the range check on purpose: if a slide is running, its next tick finds the
    // target beyond the pages and abandons the slide.
    mTargetIndex = page;
    if (!IsPage(mTargetIndex) || !IsPage(mFromIndex))
    {
        // Told at binding, before the builder has added any page.
        if (!mPages.empty())
            BRENVIK_LOG("gui", kLogError, "[TabbedGroup] ", GetName(), ": parameter item ", page,
                        " has no page; the group has ", mPages.size());
        return;
    }

    SmartComponent* from = PageComponent(mFromIndex);
    // A redirect can come before the first tick, when the page that was sliding in is still
    // hidden.
    if (from != nullptr)
        from->setVisible(true);
    // The target is hidden too: it would otherwise appear at its resting place before the first
    // step has moved it to the edge. Two pages may share a component, hence the comparison with
    // from as well as with the index.
    for (int32_t j = 0; IsPage(j); ++j)
    {
        SmartComponent* component = PageComponent(j);
        if (j != mFromIndex && component != nullptr && component != from && component->isVisible())
            component->setVisible(false);
    }
    // The buttons name the page the slide goes to, whoever moved the
    // parameter.
    for (int32_t j = 0; IsPage(j); ++j)
        if (ButtonBase* button = mPages[static_cast<size_t>(j)].button)
            if (button->GetToggleState() != (j == mTargetIndex))
                button->SetToggleState(j == mTargetIndex);
    mStep = 0;
    // Depends on mFromIndex, so it must follow the redirect above.
    mBackwards = IsBackwardsTo(mTargetIndex);
    // A running slide carries on toward the new target from its first step.
    if (isTimerRunning())
        return;
    if (mInitialised)
    {
        mPosition = mBackwards ? 0.0f : 1.0f;
        // The timer is started only from rest; AnimateStep counts the ticks, so nothing moves
        // until one period has passed.
        startTimer(kStepPeriodMs);
        return;
    }

    // The first synchronisation places the pages without a slide.
    mInitialised = true;
    for (int32_t j = 0; IsPage(j); ++j)
    {
        SmartComponent* component = PageComponent(j);
        // A page without a component has nothing to place, and its button was already set by the
        // loop above.
        if (component == nullptr)
            continue;
        component->setVisible(j == mTargetIndex);
        if (ButtonBase* button = mPages[static_cast<size_t>(j)].button)
            button->SetToggleState(j == mTargetIndex);
    }
    // The indexes agree again, so the next change of the parameter is measured from the page now
    // showing.
    mFromIndex = mTargetIndex;
}

void SlidingTabbedGroupControlled::timerCallback()
{
    AnimateStep();
}

// Runs in three phases. While mStep is below mSteps the pages move; when they are equal the old
// page is hidden and the page signals go out; on the tick after that FinishSlide runs. With 300
// ms, ticks 1 to 5 move, tick 6 signals and tick 7 finishes.
void SlidingTabbedGroupControlled::AnimateStep()
{
    ++mStep;
    SmartComponent* from = PageComponent(mFromIndex);
    if (from == nullptr)
    {
        stopTimer();
        return;
    }
    // The parameter moved beyond the pages during the slide.
    if (!IsPage(mTargetIndex))
    {
        AbandonSlide();
        return;
    }
    SmartComponent* target = PageComponent(mTargetIndex);
    // The distance is the size of the page leaving, whatever the size of the one entering.
    const int width = from->getWidth();
    const int height = from->getHeight();

    if (mStep < mSteps)
    {
        // Both counts are made float first, as an integer division would give 0 for every moving
        // step.
        const float eased =
            Easing::GetEasedValue(mEasing, static_cast<float>(mStep) / static_cast<float>(mSteps));
        if (target == nullptr)
            return;
        // The speed is the change in eased progress since the last step, so it must be taken
        // before mPosition is overwritten. A linear slide of 6 steps advances 1/6 between two
        // moving steps.
        const float speed = std::abs(eased - mPosition);
        mPosition = eased;
        SetMotionBlur(from, speed);
        SetMotionBlur(target, speed);
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        // One rounded offset places both pages, which keeps them exactly one width apart. Forward
        // at step 1 of 6 with a width of 100, x is 83: the old page goes to -17 and the new one to
        // 83. Backwards at step 3, x is 50: the old page goes to 50 and the new one to -50.
        const auto x = static_cast<int>(mBackwards ? eased * w : w - eased * w);
        const auto y = static_cast<int>(mBackwards ? eased * h : h - eased * h);
        if (mHorizontal)
        {
            from->setTopLeftPosition(mBackwards ? x : x - width, 0);
            target->setTopLeftPosition(mBackwards ? x - width : x, 0);
        }
        else
        {
            from->setTopLeftPosition(0, mBackwards ? y : y - height);
            target->setTopLeftPosition(0, mBackwards ? y - height : y);
        }
        // The pages are made visible after they are placed, so the new one first appears at its
        // edge and not over the old one.
        if (!from->isVisible())
            from->setVisible(true);
        if (!target->isVisible())
            target->setVisible(true);
        return;
    }
    if (mStep == mSteps)
    {
        ClearMotionBlur(from);
        ClearMotionBlur(target);
        // Hidden before the signals, whose slots may change the pages.
        from->setVisible(false);
        // Neither component pointer is used again after this point, since a slot may have changed
        // what they refer to.
        mSwitchVisibleSignal(mTargetIndex);
        mChangeFinishedForComponentSignal(mTargetIndex);
        return;
    }
    FinishSlide();
}

void SlidingTabbedGroupControlled::FinishSlide()
{
    // Stopped before the signal at the end, so that a slot which moves the parameter finds the
    // group at rest and can start a new slide.
    stopTimer();
    if (SmartComponent* target = PageComponent(mTargetIndex))
    {
        // Short slides never showed the target nor hid the page it replaces.
        SmartComponent* from = PageComponent(mFromIndex);
        // When both pages share one component there is nothing to hide.
        if (from != nullptr && from != target)
        {
            ClearMotionBlur(from);
            from->setVisible(false);
        }
        ClearMotionBlur(target);
        // The last moving step stops short of the resting place: at step 5 of 6 with a width of
        // 100 the target is still at 16.
        target->setTopLeftPosition(0, 0);
        target->setVisible(true);
        target->RepaintPaintBounds();
        mFromIndex = mTargetIndex;
    }
    mChangeFinishedSignal();
}

// Blur is cleared on all pages and the showing page returns to (0, 0). No signal is sent, because
// no change of page has been completed.
void SlidingTabbedGroupControlled::AbandonSlide()
{
    stopTimer();
    SmartComponent* from = PageComponent(mFromIndex);
    for (int32_t j = 0; IsPage(j); ++j)
    {
        SmartComponent* component = PageComponent(j);
        ClearMotionBlur(component);
        if (component != nullptr && component != from)
            component->setVisible(false);
    }
    if (from != nullptr)
    {
        from->setTopLeftPosition(0, 0);
        from->setVisible(true);
    }
    // Equal indexes are the state at rest.
    mTargetIndex = mFromIndex;
}

void SlidingTabbedGroupControlled::SetMotionBlur(SmartComponent* component, float speed) const
{
    // A page of another type, or a null pointer, fails the cast and slides without blur.
    auto* blurable = dynamic_cast<BlurableComponent*>(component);
    if (blurable == nullptr)
        return;
    const auto mode = mHorizontal ? BlurableComponent::kHorizontal : BlurableComponent::kVertical;
    const auto length = static_cast<float>(mHorizontal ? blurable->getWidth() : blurable->getHeight());
    // Scaling by the page's own length makes the blur follow pixels rather than progress: 160
    // pixels at a speed of 1/6 give 160 / 6 x 0.04, about 1.07.
    const float amount = length * speed * kBlurPerSpeed;
    // Redrawn only when the blur changes.
    if (blurable->GetMode() != mode)
        blurable->StartBlur(mode, amount);
    else if (blurable->GetBlurSize() != amount)
        blurable->SetBlurSize(amount);
}

void SlidingTabbedGroupControlled::ClearMotionBlur(SmartComponent* component)
{
    // Accepts null, which the callers rely on for empty pages.
    if (auto* blurable = dynamic_cast<BlurableComponent*>(component))
        blurable->EndBlur();
}

} // namespace Brenvik::JuceBrenvikLib
