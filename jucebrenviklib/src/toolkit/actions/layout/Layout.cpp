/*
 * Places direct children of a component end to end, in a row or a column, and keeps their lengths
 * and the component's length in agreement. Create reads the element into a declaration, the
 * constructor attaches to the components, and onAllGUILoaded measures and lays out for the first
 * time; resize and visibility callbacks drive it afterwards. UpdateLayout shares the component's
 * length out among the items, while ResizeLayout packs the items at their current sizes and sizes
 * the component to match. Placing items can call back into this object, so mUpdating and mResizing
 * mark its own changes, and the loops allow for items vanishing midway.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Present: the flag it gives; absent: none.
std::optional<bool> ReadFlag(const DeclarativeUI::SShared& shared, const XmlNode* element,
                             std::string_view name)
{
    // An absent flag differs from one set to false, which lets a caller see which of several
    // attributes was written.
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, element, nullptr);
    if (attribute == nullptr)
        return std::nullopt;
    return XMLUtils::StringToBoolWithConstants(shared.ReplaceConstants(ValueOf(attribute)), name,
                                               NameOf(element), shared.mNumericConstants);
}

// Empty when the attribute is absent, so that a written 0 still counts as given. The text is
// evaluated with the view's constants before the checked conversion to a 32-bit integer.
std::optional<int32_t> ReadLength(const DeclarativeUI::SShared& shared, const XmlNode* element,
                                  std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, element, nullptr);
    if (attribute == nullptr)
        return std::nullopt;
    return XMLUtils::detail::CheckedConvert<int32_t>(
        XMLUtils::EvaluateWithConstants(shared, ValueOf(attribute)), INT32_MAX, name, NameOf(element));
}

// Reads one item. The layout's component and direction must already be set, as they decide where
// the child is looked up and which attributes are allowed.
Layout::LayoutItem ReadItem(const XmlNode* element, const Layout::LayoutAttribute& layout,
                            DeclarativeUI::SShared& shared)
{
    const XmlAttribute* title = XMLUtils::GetAttribute("title", element, nullptr);
    XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title");
    const std::string name = shared.ReplaceConstants(ValueOf(title));
    SmartComponent* parent = layout.component;
    // A null layout component takes the same path as an unknown child and ends in the exception
    // below.
    SmartComponent* component = parent != nullptr ? parent->GetChild(name, false) : nullptr;
    if (component == nullptr)
        BRENVIK_THROW("The layout child component " + name +
                      " has not been found. Must be a DIRECT child of layout component " +
                      (parent != nullptr ? parent->getName().toStdString() : std::string()));

    const bool horizontal = layout.horizontal;
    Layout::LayoutItem item;
    item.component = component;
    // The first attribute present decides, even when it is false: fixed-length="false" beside
    // fixed-width="true" leaves the item not fixed. The width and height names are accepted only
    // where they run along the layout; fixed-length suits both directions.
    if (const std::optional<bool> fixed = ReadFlag(shared, element, "fixed-length"))
    {
        item.fixed = *fixed;
    }
    else if (const std::optional<bool> fixedWidth = ReadFlag(shared, element, "fixed-width"))
    {
        if (!horizontal)
            BRENVIK_THROW(
                "Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length "
                "instead of fixed-width or fixed-height.");
        item.fixed = *fixedWidth;
    }
    else if (const std::optional<bool> fixedHeight = ReadFlag(shared, element, "fixed-height"))
    {
        if (horizontal)
            BRENVIK_THROW("Can't have items with fixed-height in an horizontal layout. Prefer to use "
                          "fixed-length instead of fixed-width or fixed-height.");
        item.fixed = *fixedHeight;
    }
    // On an item that is not fixed these two flags are not read at all.
    if (item.fixed)
    {
        item.forceUpdate = ReadFlag(shared, element, "force-update").value_or(false);
        item.neverResize = ReadFlag(shared, element, "never-resize").value_or(false);
    }

    // Same precedence as for the fixed flags: min-length, then min-width, then min-height, and a
    // written 0 already ends the chain.
    if (const std::optional<int32_t> minLength = ReadLength(shared, element, "min-length"))
    {
        item.minLength = *minLength;
    }
    else if (const std::optional<int32_t> minWidth = ReadLength(shared, element, "min-width"))
    {
        if (!horizontal)
            BRENVIK_THROW(
                "Can't have items with min-width in a vertical layout. Prefer to use min-length instead "
                "of min-width or min-height.");
        item.minLength = *minWidth;
    }
    else if (const std::optional<int32_t> minHeight = ReadLength(shared, element, "min-height"))
    {
        if (horizontal)
            BRENVIK_THROW(
                "Can't have items with min-height in an horizontal layout. Prefer to use min-length "
                "instead of min-width or min-height.");
        item.minLength = *minHeight;
    }
    item.maxLength = ReadLength(shared, element, "max-length").value_or(INT32_MAX);

    if (ReadFlag(shared, element, "keep-ratio").value_or(false))
    {
        // A keep-ratio item gets its length from the size across the layout, which would
        // contradict a length that is fixed or has a lower limit.
        if (item.fixed || item.minLength > 0)
            BRENVIK_THROW("Layout item  " + name +
                          ": can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")");
        item.keepRatio = true;
    }
    // A first value only: onAllGUILoaded measures again when the view is complete.
    item.length = static_cast<float>(horizontal ? component->getWidth() : component->getHeight());
    return item;
}

} // namespace

// Turns the element into a declaration. The order matters: component and direction are read before
// the children, because ReadItem depends on both.
Layout::LayoutAttribute Layout::GetLayoutAttribute(const XmlNode* element, const std::string&,
                                                   DeclarativeUI::SShared& shared)
{
    LayoutAttribute declaration;
    // In a hosted view such a layout returns with its declaration at the defaults, before any
    // component or item is looked up.
    if (shared.mHosted && ReadFlag(shared, element, "ignore-if-hosted").value_or(false))
        return declaration;

    if (const XmlAttribute* component = XMLUtils::GetAttribute("component", element, nullptr))
    {
        const std::string name = shared.ReplaceConstants(ValueOf(component));
        const auto found = shared.mComponents.find(name);
        if (found == shared.mComponents.end() || found->second == nullptr)
            BRENVIK_THROW("The layout component " + name + " has not been found.");
        declaration.component = found->second;
    }
    else
    {
        // The builder reads actions with the view's root as its component.
        declaration.component = dynamic_cast<SmartComponent*>(shared.mRootComponent);
    }

    // The group is looked up among the actions read so far, so it must come before the layout. An
    // action of another type fails the cast and gives the same error as a missing one.
    if (const XmlAttribute* group = XMLUtils::GetAttribute("tabbed-group", element, nullptr))
    {
        const std::string name = shared.ReplaceConstants(ValueOf(group));
        const auto found = shared.mActions.find(name);
        declaration.tabbedGroup =
            found != shared.mActions.end() ? dynamic_cast<TabbedGroup*>(found->second.get()) : nullptr;
        if (declaration.tabbedGroup == nullptr)
            BRENVIK_THROW("The layout component " + name + " has not been found.");
    }

    SmartComponent* layoutComponent = declaration.component;
    declaration.horizontal = ReadFlag(shared, element, "horizontal").value_or(false);
    if (const XmlAttribute* listen = XMLUtils::GetAttribute("listen-comps", element, nullptr))
        declaration.listenComps = ParseBoolAttributeValue(ValueOf(listen), "listen-comps", NameOf(element));
    // Freezes the height that the component has at this moment; without a component the
    // declaration keeps its default.
    if (ReadFlag(shared, element, "fixed-height").value_or(false) && layoutComponent != nullptr)
        declaration.fixedHeight = layoutComponent->getHeight();
    if (ReadFlag(shared, element, "fixed-width").value_or(false) && layoutComponent != nullptr)
        declaration.fixedWidth = layoutComponent->getWidth();
    declaration.fitToScreen = ReadFlag(shared, element, "fit-to-screen").value_or(false);

    // Items are placed in the order they are pushed here. The kinds "group" and "replace" also
    // reach the callback and are passed over; any other name throws.
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        element, shared, {},
        [&](const XmlNode* child)
        {
            const std::string_view kind = NameOf(child);
            if (kind == "smartcomponent")
                declaration.items.push_back(ReadItem(child, declaration, shared));
            else if (kind != "group" && kind != "replace")
                throw CException("[LAYOUT] Unknown node " + std::string(kind), "operator()", __LINE__);
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
    return declaration;
}

// The node must point to an XmlNode, as the cast is unchecked. The caller owns the returned
// layout.
Layout* Layout::Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const auto* element = static_cast<const XmlNode*>(node);
    return new Layout(name, GetLayoutAttribute(element, name, shared));
}

Layout::Layout(const std::string& name, const LayoutAttribute& declaration)
    : ISmartComponentListener(name), mHorizontal(declaration.horizontal),
      mFixedHeight(declaration.fixedHeight), mFixedWidth(declaration.fixedWidth),
      mListenComps(declaration.listenComps), mFitToScreen(declaration.fitToScreen),
      mComponent(declaration.component), mItems(declaration.items), mTabbedGroup(declaration.tabbedGroup)
{
    // Item components are never null here, since ReadItem throws when it finds none.
    for (const LayoutItem& item : mItems)
    {
        // Placed by this layout only: the parent's relayout leaves it alone.
        item.component->SetPositionMode(DeclarativeUI::kPositionFixed);
        item.component->AddListener(this);
    }
    if (mComponent != nullptr)
        mComponent->AddListener(this);
    RegisterSlot<void()>("resizelayout", e_void_void,
                         std::function<void()>([this] { ResizeLayout(mComponent); }));
    // Any page index lays the whole layout out again.
    RegisterSlot<void(int)>(
        "resize-end", e_void_int,
        std::function<void(int)>(
            [this](int index)
            {
                // An index such as -1, or one past the last item, falls back to the layout
                // component. ResizeLayout only tests its argument for null, so both choices run
                // the same pass.
                const bool known = index >= 0 && static_cast<size_t>(index) < mItems.size();
                ResizeLayout(known ? mItems[static_cast<size_t>(index)].component : mComponent);
            }));
}

Layout::~Layout()
{
    // Detaches from the components, which would otherwise go on calling a destroyed listener.
    Forget();
}

// Undoes the constructor's registrations and leaves no items and a null component, the state that
// the other methods test for before they lay out. A second call finds nothing to do.
void Layout::Forget()
{
    for (const LayoutItem& item : mItems)
        item.component->RemoveListener(this);
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
    mItems.clear();
    mComponent = nullptr;
}

// Size along the layout, the direction in which items follow each other: a 30 by 10 component
// measures 30 in a horizontal layout and 10 in a vertical one.
int32_t Layout::MainSize(const SmartComponent& component) const
{
    return mHorizontal ? component.getWidth() : component.getHeight();
}

// Size across the layout, the other dimension.
int32_t Layout::CrossSize(const SmartComponent& component) const
{
    return mHorizontal ? component.getHeight() : component.getWidth();
}

// Either the item's size as it is now, or its declared size times its scale: declared 40 at scale
// 1.5 gives 60.
float Layout::FixedLength(const LayoutItem& item, bool current) const
{
    if (current)
        return static_cast<float>(MainSize(*item.component));
    const juce::Rectangle<int> declared = item.component->GetXmlBounds();
    return item.component->GetScale() *
           static_cast<float>(mHorizontal ? declared.getWidth() : declared.getHeight());
}

// Adds the stored lengths of the items meant to be visible and drops the fraction once, at the
// end: 10.6 + 10.6 gives 21, where truncating each first would give 20.
int32_t Layout::ShownLength() const
{
    float sum = 0.0f;
    for (const LayoutItem& item : mItems)
        if (item.component->GetRequestedVisible())
            sum += item.length;
    return static_cast<int32_t>(sum);
}

void Layout::onAllGUILoaded()
{
    mInitialising = true;
    if (mTabbedGroup != nullptr && !DeclarativeUI::SignalConnector(*mTabbedGroup, *this)
                                        .Connect("ChangeFinishedForComponent", "resize-end"))
        BRENVIK_THROW(
            "Cannot connect signal ChangeFinishedForComponent from TabbedGroup to slot resize-end from "
            "Layout");
    // Measured before the component is sized below, because a resize callback during that call
    // works from these lengths.
    for (LayoutItem& item : mItems)
        item.length = static_cast<float>(MainSize(*item.component));
    if (mComponent != nullptr)
    {
        // A fixed size along the layout wins; otherwise the component becomes as long as its
        // visible items.
        if (mHorizontal && mFixedWidth > 0)
            mComponent->SetSize(mFixedWidth, mComponent->getHeight());
        else if (!mHorizontal && mFixedHeight > 0)
            mComponent->SetSize(mComponent->getWidth(), mFixedHeight);
        else if (mHorizontal)
            mComponent->SetSize(ShownLength(), mComponent->getHeight());
        else
            mComponent->SetSize(mComponent->getWidth(), ShownLength());
        // The first pass packs the items and settles the component's size, the second shares that
        // final size out and stretches the items across it.
        ResizeLayout(mComponent);
        UpdateLayout(true);
    }
    mInitialising = false;
}

// Fits the items into the component's current length. Fixed items keep theirs, keep-ratio items
// follow the size across, and flexible items absorb the difference. With stretchAcross each item
// also takes the component's full size across; without it each keeps its own.
void Layout::UpdateLayout(bool stretchAcross)
{
    if (mComponent == nullptr)
        return;
    // While this is set, resize callbacks from items return early; otherwise each placement below
    // would start another pass.
    mUpdating = true;
    if (mItems.empty())
    {
        mUpdating = false;
        return;
    }
    const int32_t mainSize = MainSize(*mComponent);
    const int32_t crossSize = CrossSize(*mComponent);

    // How far the visible items overshoot the component: lengths 100 and 50 in 120 give 30. A
    // negative value is room to spare.
    float excess = -static_cast<float>(mainSize);
    for (const LayoutItem& item : mItems)
        if (item.component->GetRequestedVisible())
            excess += item.length;

    float flexible = 0.0f;
    for (LayoutItem& item : mItems)
    {
        const bool shown = item.component->GetRequestedVisible();
        // The length scales with the size across: 40 long at 20 across becomes 60 when the layout
        // is 30 across. A zero on either side is treated as 1, which avoids dividing by zero.
        // Visible items pass their change on to the excess, so the flexible ones make up for it.
        if (item.keepRatio)
        {
            const int32_t cross = CrossSize(*item.component);
            float length = item.length;
            if (cross == crossSize)
                length = item.length;
            else if (crossSize == 0)
                length = item.length / static_cast<float>(cross);
            else if (cross == 0)
                length = item.length * static_cast<float>(crossSize);
            else
                length = item.length * static_cast<float>(crossSize) / static_cast<float>(cross);
            if (shown)
                excess += length - item.length;
            item.length = length;
        }
        else if (item.fixed)
        {
            item.length = FixedLength(item, item.neverResize);
        }
        else if (shown)
        {
            flexible += item.length;
        }
    }

    // What the flexible items share; below one pixel their lengths become
    // shares, so that they grow back in proportion.
    const float left = std::max(0.0f, flexible - std::min(excess, flexible));
    // Two items of 100 with an excess of 30 leave 170, so each becomes 85. With an excess of 250
    // nothing is left and they become shares of 0.5; when 60 pixels are free later, each share
    // grows to 30.
    for (LayoutItem& item : mItems)
    {
        if (!item.IsFlexible())
            continue;
        if (flexible >= 1.0f && left >= 1.0f)
            item.length *= left * (1.0f / flexible);
        else if (flexible >= 1.0f)
            item.length *= 1.0f / flexible;
        else if (left >= 1.0f)
            item.length *= left;
    }

    // The rounding carry spreads the fractions so that the items fill the
    // main size exactly.
    const bool roundLengths = mFixedHeight == 0 && mFixedWidth == 0;
    float position = 0.0f;
    float placed = 0.0f;
    float carry = 0.0f;
    // The copy only limits the number of steps; lengths are written to the live mItems, whose size
    // is tested each time because a callback may clear it.
    const std::vector<LayoutItem> items = mItems;
    for (size_t i = 0; i < items.size() && i < mItems.size(); ++i)
    {
        LayoutItem& item = mItems[i];
        SmartComponent* component = item.component;
        float size = item.length;
        if (item.IsFlexible())
        {
            const float scale = component->GetScale();
            // Where unrounded lengths are kept, 33.4, 33.3 and 33.3 in 100 pixels become 33, 34
            // and 33: the carry is 0.4 after the first item and -0.3 after the second.
            size = std::round(item.length + carry);
            // The limits are declared unscaled, so a minimum of 20 at scale 1.5 means 30 pixels.
            // The maximum is applied last and wins if the two conflict. A scaled limit can be
            // fractional, hence the truncation that follows.
            size = std::min(std::max(size, scale * static_cast<float>(item.minLength)),
                            scale * static_cast<float>(item.maxLength));
            size = std::trunc(size);
            if (roundLengths)
                item.length = size;
        }
        else if (item.fixed)
        {
            size = FixedLength(item, item.neverResize);
            item.length = size;
        }
        const auto length = static_cast<int32_t>(size);
        const auto at = static_cast<int32_t>(position);
        const int32_t cross = stretchAcross ? crossSize : CrossSize(*component);
        if (mHorizontal)
            SetItemBounds(component, at, 0, length, cross);
        else
            SetItemBounds(component, 0, at, cross, length);
        // The bounds above may have emptied the layout.
        if (i >= mItems.size() || mItems[i].component != component)
            break;
        // Hidden items are given bounds but take no room, so the next item starts at the same
        // place. The position advances by the size the component really has after the call, not by
        // the one asked for.
        if (component->GetRequestedVisible())
        {
            placed += mItems[i].length;
            position += static_cast<float>(MainSize(*component));
            carry = placed - position;
        }
    }
    mUpdating = false;
}

// Works the opposite way to UpdateLayout: items keep their current length, are set end to end, and
// the component takes the resulting size. The argument is only tested for null and does not limit
// the pass to one item.
void Layout::ResizeLayout(SmartComponent* component)
{
    if (component == nullptr || mComponent == nullptr)
        return;
    mResizing = true;
    const int32_t length = mHorizontal ? GetLayoutWidth() : GetLayoutHeight();
    // The largest visible item sets the size across; with none visible, or all of them at zero,
    // the component keeps its own.
    int32_t cross = 0;
    for (const LayoutItem& item : mItems)
        if (item.component->isVisible())
            cross = std::max(cross, CrossSize(*item.component));
    if (cross == 0)
        cross = CrossSize(*mComponent);
    mComponent->SetReferenceBounds(
        mHorizontal
            ? juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(length), static_cast<float>(cross))
            : juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(cross), static_cast<float>(length)));

    int32_t position = 0;
    // Iterates over a copy because a callback from a placement can reach Forget, which clears
    // mItems and would invalidate the loop.
    const std::vector<LayoutItem> items = mItems;
    for (const LayoutItem& item : items)
    {
        // A placement may have emptied the layout.
        if (mComponent == nullptr)
            break;
        SmartComponent* itemComponent = item.component;
        if (mHorizontal)
            SetItemBounds(itemComponent, position, 0, itemComponent->getWidth(), mComponent->getHeight());
        else
            SetItemBounds(itemComponent, 0, position, mComponent->getWidth(), itemComponent->getHeight());
        if (mComponent == nullptr)
            break;
        // Widths 30, 20 (hidden) and 40 are placed at 0, 30 and 30.
        if (itemComponent->GetRequestedVisible())
        {
            position += MainSize(*itemComponent);
            BRENVIK_LOG("gui", kLogInfo, mHorizontal ? "update width of layout " : "update height of layout ",
                        position, " by adding component ", itemComponent->getName().toStdString());
        }
    }
    // mResizing is still set, so the callback for the component may share out its length again but
    // does not size it a second time.
    if (mHorizontal)
        SetLayoutSize(length, cross);
    else
        SetLayoutSize(cross, length);
    mResizing = false;
}

// Both passes place their items through here. setBounds can run listeners that forget the layout,
// so mComponent is tested after it and not before.
void Layout::SetItemBounds(SmartComponent* component, int32_t x, int32_t y, int32_t width, int32_t height)
{
    component->setBounds(x, y, width, height);
    // The parent's record follows, for whatever reads it later; an empty
    // layout component has no proportions to record.
    if (mComponent != nullptr && !mComponent->getBounds().isEmpty())
        component->SaveBoundsToParentRecord();
}

void Layout::SetLayoutSize(int32_t width, int32_t height)
{
    if (mComponent == nullptr || (!mHorizontal && mFixedHeight > 0))
        return;
    mComponent->SetSize(width, height);
}

// A fixed height is returned as it is, 0 included; a negative one means that the items decide. In
// a vertical layout the visible heights add up, so 10, 20 (hidden) and 30 give 40; in a horizontal
// one the tallest item counts, hidden or not.
int32_t Layout::GetLayoutHeight()
{
    if (mFixedHeight >= 0)
        return mFixedHeight;
    int32_t result = 0;
    for (const LayoutItem& item : mItems)
    {
        if (mHorizontal)
            result = std::max(result, item.component->getHeight());
        else if (item.component->GetRequestedVisible())
            result += item.component->getHeight();
    }
    // A vertical layout with nothing visible stays 1 pixel high, because SetItemBounds records no
    // bounds while the component is empty.
    return !mHorizontal && result < 2 ? 1 : result;
}

// The counterpart for widths: they add up in a horizontal layout, and the widest item counts in a
// vertical one.
int32_t Layout::GetLayoutWidth()
{
    if (mFixedWidth >= 0)
        return mFixedWidth;
    int32_t result = 0;
    for (const LayoutItem& item : mItems)
    {
        if (!mHorizontal)
            result = std::max(result, item.component->getWidth());
        else if (item.component->GetRequestedVisible())
            result += item.component->getWidth();
    }
    return mHorizontal && result < 2 ? 1 : result;
}

// Handles two cases. When the layout component itself changed, its new length is shared out among
// the items; when an item changed, either the layout follows or the other items give way.
void Layout::onSmartComponentResized(SmartComponent* component)
{
    if (!mListenComps || mComponent == nullptr)
        return;
    // Done first because UpdateLayout counts the stored lengths in its excess before it renews the
    // fixed ones. Items with force-update or never-resize use their present size, other fixed
    // items their declared one.
    for (LayoutItem& item : mItems)
        if (item.fixed)
            item.length = FixedLength(item, item.forceUpdate || item.neverResize);

    if (component == mComponent)
    {
        UpdateLayout(true);
        if (mComponent == nullptr)
            return;
        // A fixed size is not a constant: it takes on the size the component was just given, and
        // later passes hold on to that.
        if (mHorizontal && mFixedWidth >= 0)
        {
            mFixedWidth = mComponent->getWidth();
            return;
        }
        if (!mHorizontal && mFixedHeight >= 0)
        {
            mFixedHeight = mComponent->getHeight();
            return;
        }
        // Without a fixed size the layout component is as long as its items.
        if (!mResizing)
        {
            // The SetSize below can call this method again; the flag keeps that inner call from
            // sizing the component once more.
            mResizing = true;
            if (mHorizontal)
                mComponent->SetSize(ShownLength(), mComponent->getHeight());
            else
                mComponent->SetSize(mComponent->getWidth(), ShownLength());
            mResizing = false;
        }
        return;
    }

    // Changes made by the two passes themselves end here. The component's own case is handled
    // above this test, so it still runs during a pass.
    if (mUpdating || mResizing || component == nullptr)
        return;
    const auto found =
        std::find_if(mItems.begin(), mItems.end(),
                     [component](const LayoutItem& item) { return item.component == component; });
    if (found == mItems.end())
        return;
    const auto newLength = static_cast<float>(MainSize(*component));
    const int32_t fixedLength = mHorizontal ? mFixedWidth : mFixedHeight;
    // A negative fixed length lets the layout grow or shrink with the item, so nothing is taken
    // from the others.
    if (fixedLength < 0)
    {
        found->length = newLength;
        ResizeLayout(component);
        return;
    }

    // The layout keeps its length: what the item takes, the others give in
    // proportion to theirs.
    float total = 0.0f;
    // With no fixed items and lengths 100, 50 and 50, the first growing to 140 gives a delta of 40
    // and a rest of 100. The others lose 50 * 40 / 100 = 20 each, ending at 30, and the total
    // stays 200.
    for (const LayoutItem& item : mItems)
        total += item.length;
    // The item can take at most the total less one pixel, which keeps the others from being pushed
    // to zero or below.
    const float wanted = std::max(0.0f, std::min(newLength, total - 1.0f));
    const float delta = wanted - found->length;
    const float rest = total - found->length;
    found->length += delta;
    if (rest != 0.0f)
    {
        // Fixed items do not give way; their length still counts in the total and the rest.
        for (LayoutItem& item : mItems)
            if (&item != &*found && !item.fixed)
                item.length -= item.length * delta * (1.0f / rest);
    }
    // Items keep their own size across in this pass, so that ResizeLayout can take the largest of
    // them for the component.
    UpdateLayout(false);
    ResizeLayout(component);
}

// Treats showing or hiding a component like a resize of it, under the same rules, and always
// returns true.
bool Layout::onSmartComponentVisibilityChanging(SmartComponent* component, bool)
{
    // With a tabbed group its signal lays out, once per page change.
    if (mListenComps && mTabbedGroup == nullptr)
        onSmartComponentResized(component);
    return true;
}

// One deletion ends the layout for good: with mComponent null, later resize callbacks and both
// passes return at once.
void Layout::onSmartComponentDeleted(SmartComponent*)
{
    // An item or the layout component itself: either way nothing left can be
    // laid out safely.
    Forget();
}

} // namespace Brenvik::JuceBrenvikLib
