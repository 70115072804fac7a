/*
 * Slides the items of a layout to new places when the slot "animate" is called. Create reads the
 * timing and the toggle points from the element, and onAllGUILoaded fits the layout component
 * before any move. AnimateLayout then works out an edge-to-edge place for the items and passes
 * each place to AnimateComponent, which queues a move, reverses one under way or leaves an item
 * that has already arrived. Queued moves live in the inherited mMoves and refer to items by their
 * index in mItems, while the inherited timer carries them out.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/ComponentAnimator.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The value may be an expression over the shared constants, so "100 / 200" gives 0.5. An absent
// attribute counts as 0, the left or top edge, so a toggle that declares only x values stays at y
// = 0.
float ReadPoint(DeclarativeUI::SShared& shared, const XmlNode* element, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, element, nullptr);
    return attribute == nullptr
               ? 0.0f
               : static_cast<float>(XMLUtils::EvaluateWithConstants(shared, ValueOf(attribute)));
}

} // namespace

ComponentAnimator::ComponentAnimator(const std::string& name, const LayoutAttribute& declaration,
                                     int32_t durationMs, std::map<std::string, TogglePoints> toggles)
    : AnimatedLayout(name, declaration, durationMs, kDefaultSteps), mToggles(std::move(toggles))
{
    // Between moves the items follow the layout component's size.
    for (const LayoutItem& item : mItems)
        item.component->SetPositionMode(DeclarativeUI::kPositionRelative);
    RegisterSlot<void()>("animate", e_void_void, std::function<void()>([this] { AnimateLayout(); }));
}

ComponentAnimator* ComponentAnimator::Create(const void* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    const LayoutAttribute declaration = GetLayoutAttribute(element, name, shared);
    std::map<std::string, TogglePoints> toggles;
    // The callback fills toggles while the children are being read, so the map must be complete
    // before it is moved into the constructor below. An item reported twice keeps the points of
    // its last element.
    const int32_t duration = ReadTimedItems(element, name, declaration, shared, "[ComponentAnimator]",
                                            [&](const XmlNode* child, const std::string& item, int32_t)
                                            {
                                                toggles[item] = {ReadPoint(shared, child, "initial-pos-x"),
                                                                 ReadPoint(shared, child, "initial-pos-y"),
                                                                 ReadPoint(shared, child, "final-pos-x"),
                                                                 ReadPoint(shared, child, "final-pos-y")};
                                            });
    return new ComponentAnimator(name, declaration, duration, std::move(toggles));
}

void ComponentAnimator::onAllGUILoaded()
{
    // Fixed positioning has to be set before the base class fits the layout component, or the
    // change of size would scale the items. The loop runs over a copy, so a change to mItems
    // during it cannot upset the iteration.
    const std::vector<LayoutItem> items = mItems;
    for (const LayoutItem& item : items)
        item.component->SetPositionMode(DeclarativeUI::kPositionFixed);
    AnimatedLayout::onAllGUILoaded();
    // The fitting may have emptied the layout.
    for (const LayoutItem& item : mItems)
    {
        item.component->SetPositionMode(DeclarativeUI::kPositionRelative);
        if (mComponent != nullptr && !mComponent->getBounds().isEmpty())
            item.component->SaveBoundsToParentRecord();
    }
}

int32_t ComponentAnimator::GetLayoutHeight()
{
    return mComponent != nullptr ? mComponent->getHeight() : 0;
}

int32_t ComponentAnimator::GetLayoutWidth()
{
    return mComponent != nullptr ? mComponent->getWidth() : 0;
}

void ComponentAnimator::AnimateLayout()
{
    if (mComponent == nullptr)
        return;
    const int32_t width = GetLayoutWidth();
    const int32_t height = GetLayoutHeight();
    // The current size becomes the reference before AnimateComponent records any destination in
    // the parent.
    mComponent->SetReferenceBounds({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});

    // Hidden items go where the next shown one starts.
    PlaceEdgeToEdge([this](SmartComponent* component, int32_t x, int32_t y)
                    { AnimateComponent(component, x, y, component->getWidth(), component->getHeight()); },
                    {__FILE__, __LINE__, __func__});
}

void ComponentAnimator::AnimateComponent(SmartComponent* component, int32_t x, int32_t y, int32_t width,
                                         int32_t height)
{
    if (component == nullptr || mComponent == nullptr)
        return;
    // Items are matched by name, not by pointer, and the first item of that name wins. A component
    // that is not an item of this layout is ignored.
    const juce::String name = component->getName();
    const auto found =
        std::find_if(mItems.begin(), mItems.end(),
                     [&name](const LayoutItem& item) { return item.component->getName() == name; });
    if (found == mItems.end())
        return;
    const auto index = static_cast<int32_t>(found - mItems.begin());
    // Only the position is animated. The new size applies at once, also to an item whose running
    // move is about to be reversed.
    component->setBounds(component->getX(), component->getY(), width, height);

    for (Move& move : mMoves)
    {
        if (move.index != index)
            continue;
        // Back from where it is, taking as long as it has travelled.
        std::swap(move.startX, move.endX);
        std::swap(move.startY, move.endY);
        // With 500 ms, a move from 180 to 100 stands at 148 after 200 ms. Swapped, it runs from
        // 100 to 180 with 300 ms elapsed, which is 148 again, so nothing jumps. The lower limit of
        // 0 covers a move that has overrun its duration.
        move.elapsedMs = std::max(0.0, static_cast<double>(mDurationMs) - move.elapsedMs);
        if (!isTimerRunning())
            startTimer(kTickPeriodMs);
        return;
    }

    Move move;
    move.startX = component->getX();
    move.startY = component->getY();
    move.endX = x;
    move.endY = y;
    if (const auto toggle = mToggles.find(name.toStdString()); toggle != mToggles.end())
    {
        // For a toggled item the requested x and y are set aside, and both ends come from the
        // declared fractions of the layout component's present size.
        const auto layoutWidth = static_cast<float>(mComponent->getWidth());
        const auto layoutHeight = static_cast<float>(mComponent->getHeight());
        const TogglePoints& points = toggle->second;
        const float initialX = points.initialX * layoutWidth;
        const float initialY = points.initialY * layoutHeight;
        const float finalX = points.finalX * layoutWidth;
        const float finalY = points.finalY * layoutHeight;
        const auto tolerance = static_cast<float>(kToggleTolerance);
        const auto currentX = static_cast<float>(component->getX());
        const auto currentY = static_cast<float>(component->getY());
        // The limits themselves still count as near. In a layout 200 wide with an initial x of
        // 0.7, the point is 140, so an item at 150 goes on to its final point, while one at 151 is
        // sent back to 140.
        const bool awayFromInitial = currentX < initialX - tolerance || currentY < initialY - tolerance ||
                                     currentX > initialX + tolerance || currentY > initialY + tolerance;
        // The move starts at the declared point rather than at the item's actual position: an item
        // at 150 with the points 140 and 100 is half-way at 120, not 125.
        move.startX = static_cast<int32_t>(awayFromInitial ? finalX : initialX);
        move.startY = static_cast<int32_t>(awayFromInitial ? finalY : initialY);
        move.endX = static_cast<int32_t>(awayFromInitial ? initialX : finalX);
        move.endY = static_cast<int32_t>(awayFromInitial ? initialY : finalY);
    }
    // The parent keeps the destination on relayout; an empty layout
    // component has no proportions to record.
    if (!mComponent->getBounds().isEmpty())
        component->SaveBoundsToParentRecord({move.endX, move.endY, width, height});
    // An item already at its destination gets no move, though its place has been recorded above
    // like the others.
    if (component->getPosition() == juce::Point<int>(move.endX, move.endY))
        return;
    move.ticks = 0;
    move.index = index;
    QueueMove(move);
}

} // namespace Brenvik::JuceBrenvikLib
