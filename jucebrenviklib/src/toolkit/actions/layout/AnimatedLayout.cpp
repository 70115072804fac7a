/*
 * Slides the items of a layout to their places along one axis, timed by elapsed clock time and not
 * by the number of ticks. A pass starts in ResizeLayout, which sizes the container, then
 * PlaceEdgeToEdge gives each item its offset and SetItemBounds either places the item at once or
 * queues a Move. The timer drives Tick, which advances the queued moves and, as they end, releases
 * the shrink and the visibility changes that were held back. SettleWhenIdle releases them when a
 * pass queued nothing. Placing or resizing can lead back into the layout, so loops work on copies
 * and check again after such calls.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/AnimatedLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// start + (end - start) x elapsed / duration, truncated, never past end.
int32_t Interpolate(int32_t start, int32_t end, double elapsedMs, int32_t durationMs)
{
    const double value = static_cast<double>(start) +
                         static_cast<double>(end - start) * elapsedMs / static_cast<double>(durationMs);
    // Moves can run backwards, and std::clamp needs its lower bound first, hence the min and max.
    // From 120 to 20 over 500 ms, 250 ms gives 70, and 501 ms is held at 20.
    const auto at =
        static_cast<int32_t>(std::clamp(std::trunc(value), static_cast<double>(std::min(start, end)),
                                        static_cast<double>(std::max(start, end))));
    return at;
}

} // namespace

AnimatedLayout::AnimatedLayout(const std::string& name, const LayoutAttribute& declaration,
                               int32_t durationMs, int32_t steps)
    : Layout(name, declaration), mDurationMs(durationMs), mSteps(steps),
      mClock(&AnimationFrames::SteadyNanoseconds)
{
}

AnimatedLayout::~AnimatedLayout()
{
    // Ticks read mMoves, so they end before the members are destroyed.
    stopTimer();
}

AnimatedLayout* AnimatedLayout::Create(const void* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    const LayoutAttribute declaration = GetLayoutAttribute(element, name, shared);
    int32_t steps = kDefaultSteps;
    // Each timed item overwrites steps as it overwrites the duration, so both come from the last
    // such item, or keep their defaults of 500 and 10.
    const int32_t duration =
        ReadTimedItems(element, name, declaration, shared, "[LAYOUT]",
                       [&steps](const XmlNode*, const std::string&, int32_t count) { steps = count; });
    return new AnimatedLayout(name, declaration, duration, steps);
}

int32_t AnimatedLayout::ReadTimedItems(const XmlNode* element, const std::string& name,
                                       const LayoutAttribute& declaration, DeclarativeUI::SShared& shared,
                                       const std::string& tag, const TimedItemReader& timed)
{
    int32_t duration = kDefaultDurationMs;
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are not items.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = NameOf(child);
        if (kind != "smartcomponent")
            throw CException(tag + " Unknown node " + std::string(kind), "Create", __LINE__);
        const XmlAttribute* title = XMLUtils::GetAttribute("title", child, nullptr);
        const XmlAttribute* time = XMLUtils::GetAttribute("time-ms", child, nullptr);
        const XmlAttribute* count = XMLUtils::GetAttribute("nb-step", child, nullptr);
        if (title == nullptr || time == nullptr || count == nullptr)
            continue;
        const std::string itemName = shared.ReplaceConstants(ValueOf(title));
        // Constants in the title are replaced first, since the comparison is with the component's
        // actual name.
        const bool isItem = std::any_of(declaration.items.begin(), declaration.items.end(),
                                        [&itemName](const LayoutItem& item)
                                        { return item.component->getName().toStdString() == itemName; });
        if (!isItem)
            continue;
        duration = TabbedGroup::ReadIndex(ValueOf(time));
        timed(child, itemName, TabbedGroup::ReadIndex(ValueOf(count)));
    }
    // The moves divide by the duration.
    if (duration <= 0)
        BRENVIK_THROW(tag + " " + name + ": time-ms must be above 0, not " + std::to_string(duration));
    return duration;
}

bool AnimatedLayout::IsItem(const SmartComponent* component) const
{
    return std::any_of(mItems.begin(), mItems.end(),
                       [component](const LayoutItem& item) { return item.component == component; });
}

// Returning false holds the change back, and ApplyShownFlags carries it out later. Without a
// tabbed group nothing is held: the change goes through after a new pass.
bool AnimatedLayout::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    // ApplyShownFlags calls setVisible, which leads back here. Without this exit a page due to be
    // hidden is still visible and would be refused again.
    if (mApplyingShown || !mListenComps)
        return true;
    if (mTabbedGroup == nullptr)
    {
        ResizeLayout(component);
        return true;
    }
    // A page leaving stays on screen while the others slide over it.
    if (!visible && component != nullptr && component->isVisible() && IsItem(component))
        return false;
    return true;
}

void AnimatedLayout::ResizeLayout(SmartComponent*)
{
    if (mComponent == nullptr)
        return;
    const int32_t length = mHorizontal ? GetLayoutWidth() : GetLayoutHeight();
    const auto reference = static_cast<float>(length);
    if (mHorizontal)
    {
        mComponent->SetReferenceBounds({0.0f, 0.0f, reference, static_cast<float>(mComponent->getHeight())});
        // The size is set before the items are placed: a shrink is then already pending when
        // PlaceEdgeToEdge settles, and a pass that moves nothing can still apply it.
        SetLayoutSize(length, mComponent->getHeight());
    }
    else
    {
        mComponent->SetReferenceBounds({0.0f, 0.0f, static_cast<float>(mComponent->getWidth()), reference});
        SetLayoutSize(mComponent->getWidth(), length);
    }

    // Items keep their own size, so only positions change. File, line and function are taken here
    // so that the trace names this pass and not the shared helper.
    PlaceEdgeToEdge([this](SmartComponent* component, int32_t x, int32_t y)
                    { SetItemBounds(component, x, y, component->getWidth(), component->getHeight()); },
                    {__FILE__, __LINE__, __func__});
}

void AnimatedLayout::PlaceEdgeToEdge(const ItemPlacer& place, const PassPlace& where)
{
    int32_t offset = 0;
    // Placing an item can change mItems, so the loop walks a copy and asks IsItem before touching
    // each component.
    const std::vector<LayoutItem> items = mItems;
    for (const LayoutItem& item : items)
    {
        // A placement may have emptied the layout.
        if (mComponent == nullptr || !IsItem(item.component))
            return;
        SmartComponent* component = item.component;
        if (mHorizontal)
            place(component, offset, component->getY());
        else
            place(component, component->getX(), offset);
        if (mComponent == nullptr || !IsItem(component))
            return;
        // The requested flag counts, not the one on screen: a page that is leaving is still
        // visible but gives up its room. With a of 20, p0 of 40 and a hidden p1, both p1 and the
        // item after it are placed at 60.
        if (component->GetRequestedVisible())
        {
            offset += MainSize(*component);
            // A placement trace, not a fault: below the default threshold.
            BRENVIK_LOG("gui", kLogInfo, GetFileNameFromPath(where.file, "/", 1), ':', where.line, " [",
                        where.function, "] ",
                        mHorizontal ? "update width of layout " : "update height of layout ", offset,
                        " by adding component ", component->getName().toStdString());
        }
    }
    // If no move was queued, no tick will come to apply what is pending.
    SettleWhenIdle();
}

void AnimatedLayout::SettleWhenIdle()
{
    if (!mMoves.empty())
        return;
    ApplyPendingSize();
    ApplyShownFlags();
}

void AnimatedLayout::ApplyPendingSize()
{
    // -1 in either field means that no shrink is waiting.
    if (mPendingWidth == -1 || mPendingHeight == -1 || mComponent == nullptr)
        return;
    const int32_t width = mPendingWidth;
    const int32_t height = mPendingHeight;
    // Cleared before the resize, so that a new pending size stored during it is not wiped
    // afterwards. The base version is called because the override would only store the shrink
    // again.
    mPendingWidth = -1;
    mPendingHeight = -1;
    Layout::SetLayoutSize(width, height);
}

void AnimatedLayout::SetItemBounds(SmartComponent* component, int32_t x, int32_t y, int32_t width,
                                   int32_t height)
{
    // An item already in place queues nothing, which lets a pass end with no moves at all.
    if (component == nullptr || component->getBounds() == juce::Rectangle<int>(x, y, width, height))
        return;
    const auto found =
        std::find_if(mItems.begin(), mItems.end(),
                     [component](const LayoutItem& item) { return item.component == component; });
    const bool first = found == mItems.begin();
    // Only a visible item after the first slides. The first item, hidden ones and the whole first
    // layout go straight to their place.
    if (found == mItems.end() || first || !component->isVisible() || mInitialising)
    {
        Layout::SetItemBounds(component, x, y, width, height);
        return;
    }
    component->setSize(width, height);
    // lastTick stays 0, so the time between queueing and the first tick does not count. An item
    // may have several moves queued; Tick runs them in order, so the latest one decides its
    // position.
    Move move;
    move.startX = component->getX();
    move.startY = component->getY();
    move.endX = x;
    move.endY = y;
    move.ticks = 0;
    move.index = static_cast<int32_t>(found - mItems.begin());
    QueueMove(move);
}

void AnimatedLayout::QueueMove(const Move& move)
{
    mMoves.push_back(move);
    // Restarting on every move would hold the ticks back while moves keep
    // coming (a drag); positions follow the clock, not the ticks.
    if (!isTimerRunning())
        startTimer(kTickPeriodMs);
}

void AnimatedLayout::SetLayoutSize(int32_t width, int32_t height)
{
    if (mComponent == nullptr)
        return;
    // Both sides must be at least as large to count as growth: 50x40 to 150x40 applies at once,
    // 150x40 to 50x40 waits, and so does a change that grows one side and shrinks the other.
    if (mInitialising || (width >= mComponent->getWidth() && height >= mComponent->getHeight()))
    {
        // A shrink still waiting would undo this size when its move ends.
        mPendingWidth = -1;
        mPendingHeight = -1;
        Layout::SetLayoutSize(width, height);
        return;
    }
    mPendingWidth = width;
    mPendingHeight = height;
}

void AnimatedLayout::Finish(Move& move)
{
    // The slot stays in mMoves, so Tick's indexes remain valid. Its start now equals its end,
    // which Tick reads as finished.
    move = Move{};
}

void AnimatedLayout::timerCallback()
{
    DeclarativeUI::GuardCallback("AnimatedLayout::timerCallback", [this] { Tick(); });
}

void AnimatedLayout::Tick()
{
    if (mMoves.empty())
    {
        stopTimer();
        return;
    }
    // Read once, so that all moves in this tick share the same instant.
    const int64_t now = mClock();
    bool allDone = true;
    // By index: a placement may queue further moves.
    for (size_t i = 0; i < mMoves.size(); ++i)
    {
        // Worked on as a copy and written back before the item is placed, because a move queued by
        // the placement can reallocate mMoves.
        Move move = mMoves[i];
        // The first tick only starts the count: elapsed time is 0 and the item stays at its start.
        if (move.lastTick == 0)
            move.lastTick = now;
        if (move.startX == move.endX && move.startY == move.endY)
        {
            Finish(mMoves[i]);
            continue;
        }
        move.elapsedMs += static_cast<double>(AnimationFrames::ElapsedMs(move.lastTick, now));
        move.lastTick = now;
        // At exactly the full duration the move still counts as running, already at its end
        // position. It finishes on the first tick beyond that.
        const bool moving = move.elapsedMs <= static_cast<double>(mDurationMs);
        if (moving)
            ++move.ticks;
        mMoves[i] = move;
        // The items may have changed since the move was queued. A move whose index no longer fits
        // is finished without touching a component.
        const bool known = move.index >= 0 && static_cast<size_t>(move.index) < mItems.size();
        if (known)
        {
            SmartComponent* component = mItems[static_cast<size_t>(move.index)].component;
            component->setTopLeftPosition(Interpolate(move.startX, move.endX, move.elapsedMs, mDurationMs),
                                          Interpolate(move.startY, move.endY, move.elapsedMs, mDurationMs));
            component->repaint();
            // At rest: the parent keeps this place on relayout.
            if (!moving && mComponent != nullptr && !mComponent->getBounds().isEmpty())
                component->SaveBoundsToParentRecord();
        }
        // The placement may have shortened the list.
        if (i >= mMoves.size())
            break;
        if (moving && known)
        {
            allDone = false;
            continue;
        }
        // The first move to end releases the shrink, even while others are still running.
        ApplyPendingSize();
        // The resize can change the list as well, so the index is checked again.
        if (i < mMoves.size())
            Finish(mMoves[i]);
    }
    if (!allDone)
        return;
    mMoves.clear();
    stopTimer();
    ApplyShownFlags();
}

void AnimatedLayout::ApplyShownFlags()
{
    const std::vector<LayoutItem> items = mItems;
    // Makes onSmartComponentVisibilityChanging let these changes through without starting a pass
    // for each.
    mApplyingShown = true;
    for (const LayoutItem& item : items)
    {
        // A change may have emptied the layout.
        if (!IsItem(item.component))
            continue;
        if (item.component->isVisible() != item.component->GetRequestedVisible())
            item.component->setVisible(item.component->GetRequestedVisible());
    }
    mApplyingShown = false;
}

} // namespace Brenvik::JuceBrenvikLib
