#include "jucebrenviklib/src/toolkit/actions/modulation/KnobMover.h"

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// No style node is passed on, so the attribute must stand on the element itself; a missing one
// ends the creation with an error.
const XmlAttribute* RequiredMoverAttribute(const XmlNode* node, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, nullptr);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name);
    return attribute;
}

} // namespace

KnobMover::KnobMover(const std::string& name, SmartComponent& container, int32_t timeMs, int32_t steps,
                     const std::string& type)
    : ISmartComponentListener(name), mContainer(&container), mTimeMs(timeMs), mSteps(steps), mType(type)
{
    RegisterSlot<void()>("StartAnimation", e_void_void, [this] { StartAnimation(); });
    RegisterSlot<void()>("StopAnimation", e_void_void, [this] { StopAnimation(); });
    RegisterSignal("AnimationEnded", e_void_void, &mAnimationEnded);
    RegisterSignal("AnimationLastStep", e_void_void, &mAnimationLastStep);
    // The destructor has to undo this while the container lives, or the container would go on
    // calling a dead listener.
    container.AddListener(this);
}

// The timer stops before the fakes go, because a tick walks both lists. The safe pointer reads
// null once the container is gone, and then there is nothing to deregister from.
KnobMover::~KnobMover()
{
    stopTimer();
    DeleteFakes();
    if (SmartComponent* container = mContainer.getComponent())
        container->RemoveListener(this);
}

// The caller takes ownership of the returned object. Until then the unique_ptr holds it, so a bad
// child element that throws in GetComponents also destroys the half-filled mover and takes it off
// the container's listeners.
KnobMover* KnobMover::Create(const XmlNode* node, const std::string& name, SmartComponent& container,
                             DeclarativeUI::SShared& shared)
{
    const int32_t timeMs = ParseLeadingInt32(ValueOf(RequiredMoverAttribute(node, "time-ms")), "time-ms");
    const int32_t steps = ParseLeadingInt32(ValueOf(RequiredMoverAttribute(node, "nb-step")), "nb-step");
    const std::string type(ValueOf(RequiredMoverAttribute(node, "type")));
    if (type != "show" && type != "hide")
        BRENVIK_THROW("Invalid type for knob mover: valid types are 'show' and 'hide'.");
    // The timer period is the time divided by the steps.
    if (steps < 1 || timeMs < 0)
        BRENVIK_THROW("Invalid nb-step or time-ms for knob mover " + name +
                      ": nb-step must be at least 1 and time-ms not negative.");
    auto mover = std::make_unique<KnobMover>(name, container, timeMs, steps, type);
    mover->GetComponents(node, shared);
    return mover.release();
}

void KnobMover::DeleteFakes()
{
    mFakeSliders.clear();
    mFakeComponents.clear();
}

void KnobMover::GetComponents(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    DeleteFakes();
    // Titles are looked up after their constants are replaced, so the real widgets must already be
    // in shared.mComponents when the mover is made.
    const auto find = [&](const XmlNode* child) -> SmartComponent&
    {
        const std::string title =
            shared.BasicShared::ReplaceConstants(ValueOf(RequiredMoverAttribute(child, "title")));
        const auto found = shared.mComponents.find(title);
        if (found == shared.mComponents.end() || found->second == nullptr)
            BRENVIK_THROW("The child component " + title + " has not been found.");
        return *found->second;
    };
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are passed over here instead of being reported as
        // unknown nodes.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view element = NameOf(child);
        if (element == "knob")
        {
            SmartComponent& widget = find(child);
            // A knob must be a Slider because StartAnimation reads its current position; a
            // smartcomponent child may be whatever widget bears the title.
            auto* slider = dynamic_cast<Slider*>(&widget);
            if (slider == nullptr)
                BRENVIK_THROW("The child component " + widget.getName().toStdString() + " is not a slider.");
            mFakeSliders.push_back(std::make_unique<FakeSlider>(*slider));
        }
        else if (element == "smartcomponent")
        {
            mFakeComponents.push_back(std::make_unique<FakeComponent>(find(child)));
        }
        else
        {
            BRENVIK_THROW("[Fake Animator] Unknown node " + std::string(element));
        }
    }
    SmartComponent& container = *mContainer;
    // The bounds are taken over unconverted from the real widget, so a fake covers it where the
    // real widget's parent and the container share an origin.
    const auto place = [&container](SmartComponent& fake, const juce::Component* real)
    {
        if (real != nullptr)
            fake.setBounds(real->getBounds());
        container.addChildComponent(fake);
        fake.setVisible(false);
    };
    for (const auto& fake : mFakeSliders)
        place(*fake, fake->GetSlider());
    for (const auto& fake : mFakeComponents)
        place(*fake, fake->GetWidget());
    container.setVisible(false);
}

// mStep is left alone here, so a start after StopAnimation sets the positions afresh but has just
// the remaining ticks to run.
void KnobMover::StartAnimation()
{
    if (mContainer == nullptr)
        return;
    stopTimer();
    const bool show = IsShow();
    for (const auto& fake : mFakeSliders)
    {
        Slider* slider = fake->GetSlider();
        if (slider == nullptr)
            continue;
        // Read at the start of a run: a knob at 0.8 goes from 0.5 to 0.8 on show and from 0.8 to
        // 0.5 on hide. Moving the real slider later does not change a sweep under way.
        const float p = slider->GetCurrentPosition();
        fake->mTarget = show ? p : 0.5f;
        fake->mStart = show ? 0.5f : p;
        fake->mPosition = fake->mStart;
        // The real widget may have been laid out again since the fake was made.
        if (slider->getBounds() != fake->getBounds())
            fake->setBounds(slider->getBounds());
        fake->setVisible(true);
    }
    for (const auto& fake : mFakeComponents)
    {
        if (SmartComponent* widget = fake->GetWidget();
            widget != nullptr && widget->getBounds() != fake->getBounds())
            fake->setBounds(widget->getBounds());
        fake->setVisible(true);
        fake->setAlpha(show ? 0.0f : 1.0f);
    }
    mContainer->setVisible(true);
    // 400 ms over 4 steps gives a tick every 100 ms. The integer division yields 0 when time-ms is
    // below nb-step, hence the floor of 1.
    startTimer(std::max(1, mTimeMs / mSteps));
}

// The container, the fakes and mStep stay as they are, so the picture freezes in place and no end
// signal goes out.
void KnobMover::StopAnimation()
{
    stopTimer();
}

void KnobMover::timerCallback()
{
    DeclarativeUI::GuardCallback("KnobMover::timerCallback",
                                 [this]
                                 {
                                     // With N steps, N - 1 ticks move the fakes and the next one
                                     // ends the run. For 4 steps, mStep 0, 1 and 2 move, so a
                                     // sweep from 0.5 to 0.8 is last drawn at 0.725.
                                     if (mStep < mSteps - 1)
                                     {
                                         // Goes out before the last move is made. With a single
                                         // step this branch is not reached, so the signal is left
                                         // out.
                                         if (mStep == mSteps - 2)
                                             mAnimationLastStep();
                                         const float share = 1.0f / static_cast<float>(mSteps);
                                         for (const auto& fake : mFakeSliders)
                                             fake->mPosition += (fake->mTarget - fake->mStart) * share;
                                         // The count is used before it is raised, so the first
                                         // tick repeats the starting alpha: 4 steps give 0, 0.25,
                                         // 0.5 on show and 1, 0.75, 0.5 on hide.
                                         float t = static_cast<float>(mStep) / static_cast<float>(mSteps);
                                         if (!IsShow())
                                             t = 1.0f - t;
                                         for (const auto& fake : mFakeComponents)
                                             fake->setAlpha(t);
                                         if (mContainer != nullptr)
                                             mContainer->repaint();
                                         ++mStep;
                                         return;
                                     }
                                     stopTimer();
                                     for (const auto& fake : mFakeSliders)
                                         fake->setVisible(false);
                                     mAnimationEnded();
                                     // Without this the next start would find the count used up
                                     // and end at its first tick.
                                     mStep = 0;
                                     if (mContainer != nullptr)
                                         mContainer->setVisible(false);
                                 });
}

// Deletions of other components are ignored. The fakes go while the mover still knows their
// parent, and the null pointer turns later StartAnimation calls into no-ops.
void KnobMover::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mContainer.getComponent())
        return;
    stopTimer();
    DeleteFakes();
    mContainer = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
