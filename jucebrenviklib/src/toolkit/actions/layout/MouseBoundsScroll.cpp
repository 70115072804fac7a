/*
 * Keeps a dragged point in view by moving the time ruler in steps. A drag reported by the listened
 * widget runs one step at once and starts a timer, which repeats the step until the mouse is
 * released or the widget is deleted. A step first carries the point along by the amount of the
 * previous scroll, then measures how far the point is outside the window and moves the ruler by
 * that. mScrollAmount links one step to the next, so the two halves of a step must stay in this
 * order.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/MouseBoundsScroll.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/IMouseBoundsScrollComp.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/TimeRuler.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A widget the declaration names: its text as written, with the
// constants expanded, and the built widget of that name.
struct NamedWidget
{
    std::string written;
    std::string name;
    DeclarativeUI::SmartComponent* widget = nullptr;
};

// A missing attribute, or a name no widget built so far has, throws; the
// second with notFound, the name and the action's.
NamedWidget RequireNamedWidget(const XmlNode* node, const char* attribute,
                               const DeclarativeUI::SShared& shared, const std::string& notFound,
                               const std::string& action)
{
    // The default is null, so that a missing attribute is caught by the check below before its
    // value is read.
    const XmlAttribute* found = XMLUtils::GetAttribute(attribute, node, nullptr);
    XMLUtils::RequireAttribute(found, __FILE__, __LINE__, attribute);
    NamedWidget named{std::string(ValueOf(found)), shared.ReplaceConstants(ValueOf(found)), nullptr};
    // Looks the widget up under the expanded name. find adds no entry for an unknown name, and an
    // entry holding null is treated like a missing one.
    const auto built = shared.mComponents.find(named.name);
    named.widget = built != shared.mComponents.end() ? built->second : nullptr;
    if (named.widget == nullptr)
        BRENVIK_THROW(notFound + named.name + " not found for MouseBoundsScroll " + action);
    return named;
}

} // namespace

MouseBoundsScroll::MouseBoundsScroll(const std::string& name, DeclarativeUI::SmartComponent& draggedWidget,
                                     IMouseBoundsScrollComp& dragged, TimeRuler& ruler)
    : ISmartComponentListener(name), mListened(&draggedWidget), mDragged(&dragged), mRuler(&ruler)
{
    // The action stays registered until its destructor removes it or the widget reports its
    // deletion.
    draggedWidget.AddListener(this);
}

MouseBoundsScroll::~MouseBoundsScroll()
{
    // Stopped first, so that no tick can reach an object that is being destroyed.
    stopTimer();
    if (DeclarativeUI::SmartComponent* listened = mListened.getComponent())
        listened->RemoveListener(this);
}

MouseBoundsScroll* MouseBoundsScroll::Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    // The dragged widget is checked completely before the ruler, so a declaration with both wrong
    // reports the dragged one.
    const NamedWidget dragged = RequireNamedWidget(node, "dragged-comp", shared, "Dragged Comp ", name);
    auto* scrolled = dynamic_cast<IMouseBoundsScrollComp*>(dragged.widget);
    if (scrolled == nullptr)
        BRENVIK_THROW("Dragged Comp " + dragged.name + " is not a IMouseDragAutoComp ");
    const NamedWidget rulerWidget = RequireNamedWidget(node, "time-ruler", shared, "TimeRuler ", name);
    auto* ruler = dynamic_cast<TimeRuler*>(rulerWidget.widget);
    if (ruler == nullptr)
        BRENVIK_THROW("TimerRuler " + rulerWidget.written + " is not a TimeRuler ");
    return new MouseBoundsScroll(name, *dragged.widget, *scrolled, *ruler);
}

// mDragged is a plain pointer to another base of the object that mListened watches. It cannot tell
// by itself that the object has gone, so use it through this method.
IMouseBoundsScrollComp* MouseBoundsScroll::Dragged() const
{
    return mListened != nullptr ? mDragged : nullptr;
}

int MouseBoundsScroll::ComputeScrollAmount() const
{
    IMouseBoundsScrollComp* dragged = Dragged();
    const TimeRuler* ruler = mRuler.getComponent();
    if (dragged == nullptr || ruler == nullptr)
        return 0;
    // Null when the dragged index names no point; the position is then measured without a margin.
    const DraggablePoint* point = dragged->GetDraggedComponent(dragged->GetDraggedIndex());
    const int half = point != nullptr ? static_cast<int>(point->GetDrawnDiameter() / 2.0f) : 0;
    const int x = ruler->getX();
    const int width = ruler->getWidth();
    const int visible = ruler->GetVisibleWidth();
    // The dragged x is in the coordinates shared with the ruler, and adding the ruler's x turns it
    // into a window position. With the ruler at -800 and the point at 795 that is -5, and a half
    // size of 5 gives an amount of 10. The sum is taken in 64 bits so that it cannot overflow.
    const int64_t position = static_cast<int64_t>(dragged->GetDraggedX()) + x;
    // Stays 0 while the whole point is inside. The limits below then shorten it: with the ruler at
    // -3 a wish of 58 becomes 3. With a ruler 1600 wide at -1150 in a window of 400, a wish of -55
    // would leave the right end at 395, so it becomes -50.
    int64_t amount = 0;
    if (position < half)
        amount = half - position;
    else if (static_cast<int64_t>(visible) - half - position < 0)
        amount = static_cast<int64_t>(visible) - half - position;
    // Neither end of the ruler may come inside the window.
    if (amount > -static_cast<int64_t>(x))
        amount = -static_cast<int64_t>(x);
    else if (x + amount + width < visible)
        amount = static_cast<int64_t>(visible) - x - width;
    return static_cast<int>(amount);
}

void MouseBoundsScroll::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    if (Dragged() == nullptr || mRuler == nullptr)
        return;
    // A drag replayed by a step reports here too: it starts nothing.
    if (!mInStep)
        Step();
    // Further drags leave the running timer alone; starting it again each time would keep putting
    // off the next tick.
    if (isTimerRunning())
        return;
    // Measured again because the step has just moved the ruler. If that brought the point back to
    // the edge, the amount is 0 and the first tick has nothing to replay.
    mScrollAmount = ComputeScrollAmount();
    startTimer(kStepIntervalMs);
}

void MouseBoundsScroll::onSmartComponentMouseUp(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    stopTimer();
}

void MouseBoundsScroll::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // Only the dragged widget matters here; the ruler is watched by its own safe pointer.
    if (component != mListened.getComponent())
        return;
    stopTimer();
    mListened = nullptr;
    mDragged = nullptr;
}

void MouseBoundsScroll::timerCallback()
{
    DeclarativeUI::GuardCallback("MouseBoundsScroll::timerCallback", [this] { Step(); });
}

void MouseBoundsScroll::Step()
{
    IMouseBoundsScrollComp* dragged = Dragged();
    TimeRuler* ruler = mRuler.getComponent();
    if (dragged == nullptr || ruler == nullptr)
        return;
    // Marks the replayed drag below, which comes back through onSmartComponentMouseDrag and would
    // otherwise start a step within this one. The setter restores the flag on every way out.
    const juce::ScopedValueSetter<bool> inStep(mInStep, true);

    const juce::MouseEvent* lastDrag = dragged->GetLastDragEvent();
    // mScrollAmount still holds what the previous step scrolled; it is not measured anew until the
    // replay is done.
    if (mScrollAmount != 0 && dragged->GetDraggedIndex() != -1 && lastDrag != nullptr)
    {
        if (DraggablePoint* point = dragged->GetDraggedComponent(dragged->GetDraggedIndex()))
        {
            // The point follows the scrolled view under the mouse.
            const juce::MouseEvent replay(*lastDrag);
            // When the ruler has moved right by 10, the mouse is over an x that is 10 less. Moving
            // the drag origin by -10 makes the same event put the point there.
            point->SetMouseDownCentre(point->GetMouseDownCentre() - juce::Point<int>(mScrollAmount, 0));
            point->mouseDrag(replay);
        }
    }
    // The replayed drag may have ended with the editor or the ruler.
    if (Dragged() == nullptr || mRuler == nullptr)
        return;
    mScrollAmount = ComputeScrollAmount();
    if (mScrollAmount != 0)
    {
        // Holds the ruler between its two end positions, 0 and the visible width less its own.
        const int x = std::max(std::min(ruler->getX() + mScrollAmount, 0),
                               ruler->GetVisibleWidth() - ruler->getWidth());
        ruler->setTopLeftPosition(x, ruler->getY());
        ruler->AddScrollOffset(mScrollAmount);
    }
}

} // namespace Brenvik::JuceBrenvikLib
