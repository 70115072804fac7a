/*
 * Lays out child components with a juce::FlexBox and can resize itself to fit them. UpdateLayout
 * is the centre: attribute reading, visibility hooks and child notifications lead to it, and it
 * builds the flex items afresh from the recorded children on each run. When the container adapts
 * to its content, it lays out in a long measuring length, works out the length needed, then
 * resizes at once or through a timer animation. No layout runs before InitAfterAllGUILoaded has
 * set mReady, and mInLayout and mAnimating keep the resizes it causes from starting another one.
 */
#include "jucebrenviklib/src/toolkit/widgets/Flex.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

constexpr classic_function_tag kFlexOwn;

// Entry i names entry i of kJustifyValues, so both arrays must keep the same order and length.
constexpr std::array<const char*, 6> kJustifyNames{"flex-start",    "flex-end",     "center",
                                                   "space-between", "space-around", "space-evenly"};
// The toolkit's flex box has no even spacing; space around is the nearest.
constexpr std::array<juce::FlexBox::JustifyContent, 6> kJustifyValues{
    juce::FlexBox::JustifyContent::flexStart,   juce::FlexBox::JustifyContent::flexEnd,
    juce::FlexBox::JustifyContent::center,      juce::FlexBox::JustifyContent::spaceBetween,
    juce::FlexBox::JustifyContent::spaceAround, juce::FlexBox::JustifyContent::spaceAround};
// The index of a name is cast straight to juce::FlexBox::AlignContent, so the order must follow
// that enum.
constexpr std::array<const char*, 6> kAlignContentNames{"stretch", "flex-start",    "flex-end",
                                                        "center",  "space-between", "space-around"};
// Cast by index to juce::FlexBox::AlignItems; the order must match.
constexpr std::array<const char*, 4> kAlignItemsNames{"stretch", "flex-start", "flex-end", "center"};
// Cast by index to juce::FlexBox::Wrap; the order must match.
constexpr std::array<const char*, 3> kWrapNames{"no-wrap", "wrap", "wrapReverse"};

// The steady clock never goes back, so a change of the system time can't disturb the elapsed time
// of an animation.
int64_t FlexNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <size_t N>
int FlexNameIndex(const WidgetAttributeReader& read, const char* attribute, const char* absent,
                  const std::array<const char*, N>& names)
{
    // A missing attribute takes the absent name, which goes through the same search and so must be
    // in the list itself. The comparison is exact, and an unknown name throws instead of falling
    // back.
    const std::string value = read.Text(attribute, absent);
    for (size_t i = 0; i < N; ++i)
        if (value == names[i])
            return static_cast<int>(i);
    BRENVIK_THROW(std::string(attribute) + ": '" + value + "' doesn't exist.");
}

// The children's flex settings are their own protected state; member
// pointers named through the container reach them on any widget.
struct FlexItemAccess : SmartComponent
{
    // Naming the member through this struct satisfies the access rule for protected members, while
    // the pointer's type belongs to the class that declares the member. That is why it can be
    // applied to a plain SmartComponent pointer.
    static constexpr auto kFlex = &FlexItemAccess::mFlex;
    static constexpr auto kOrder = &FlexItemAccess::mFlexOrder;
    static constexpr auto kAlignSelf = &FlexItemAccess::mAlignSelf;
    static constexpr auto kMinWidth = &FlexItemAccess::mMinWidth;
    static constexpr auto kMaxWidth = &FlexItemAccess::mMaxWidth;
    static constexpr auto kMinHeight = &FlexItemAccess::mMinHeight;
    static constexpr auto kMaxHeight = &FlexItemAccess::mMaxHeight;
    static constexpr auto kMarginLeft = &FlexItemAccess::mFlexMarginLeft;
    static constexpr auto kMarginRight = &FlexItemAccess::mFlexMarginRight;
    static constexpr auto kMarginTop = &FlexItemAccess::mFlexMarginTop;
    static constexpr auto kMarginBottom = &FlexItemAccess::mFlexMarginBottom;
    static constexpr auto kForceScale = &FlexItemAccess::mForceScaleResize;
};

float FlexScaled(int value, float factor)
{
    // -1 marks an unset value and must come through unscaled: at factor 1.5 it would turn into
    // -1.5 and no longer be recognised, while 20 rightly becomes 30.
    return value == -1 ? -1.0f : static_cast<float>(value) * factor;
}

} // namespace

Flex::Flex(const std::string& name) : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    // Holds for a Flex built directly; ReadFlexAttributes replaces it, with stretch when the
    // attribute is missing.
    mFlexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
}

Flex::~Flex()
{
    // After this neither the timer nor a child may call back into the object: the children hold it
    // as a listener, and may go later than this part of it. Records can hold a null child.
    stopTimer();
    for (const RecordedChild& record : GetRecordedChildren())
        if (record.child != nullptr)
            record.child->RemoveListener(this);
}

Flex* Flex::Create(const XmlNode* element, const std::string& name, SShared& shared, bool horizontal)
{
    // Held in a unique_ptr while the attributes are read, because an unknown name there throws and
    // the object would leak. On success the caller takes ownership.
    auto flex = std::make_unique<Flex>(name);
    flex->ReadFlexAttributes(element, shared, horizontal);
    return flex.release();
}

// Fills the flex box without working out the growth axis; InitAfterAllGUILoaded does that before
// the first layout.
void Flex::ReadFlexAttributes(const XmlNode* element, SShared& shared, bool horizontal)
{
    const WidgetAttributeReader read(element, shared);
    // Justification acts along the main axis, so the attribute that sets it depends on the
    // orientation.
    mFlexBox.justifyContent = kJustifyValues[static_cast<size_t>(FlexNameIndex(
        read, horizontal ? "horizontal-align" : "vertical-align", "flex-start", kJustifyNames))];
    mFlexBox.alignContent = static_cast<juce::FlexBox::AlignContent>(
        FlexNameIndex(read, "align-content", "flex-start", kAlignContentNames));
    mFlexBox.alignItems = static_cast<juce::FlexBox::AlignItems>(
        FlexNameIndex(read, "align-items", "stretch", kAlignItemsNames));
    mFlexBox.flexWrap = static_cast<juce::FlexBox::Wrap>(FlexNameIndex(read, "wrap", "no-wrap", kWrapNames));
    mIgnoreVisibleState = read.Flag("ignore-visible-state", false);
    mIgnoreOwnVisibleState = read.Flag("ignore-own-visible-state", false);
    mScaleChildren = read.Flag("force-scale-resize", true);
    const bool reverse = read.Flag("reverse", false);
    mFlexBox.flexDirection =
        horizontal ? (reverse ? juce::FlexBox::Direction::rowReverse : juce::FlexBox::Direction::row)
                   : (reverse ? juce::FlexBox::Direction::columnReverse : juce::FlexBox::Direction::column);
    // Without the attribute the member keeps the value it had; with it, a number other than zero
    // switches adapting on.
    if (read.Find("adapt-to-children-length") != nullptr)
        mAdaptToChildrenLength = read.Number("adapt-to-children-length", 0.0f) != 0.0f;
    mAnimateResize = read.Flag("animate-resize", false);
    mAnimationDurationMs = read.Integer("animation-duration", 200, INT_MAX);
    mEasingType = Easing::GetEasingTypeFromName(read.Text("easing-type", "OutCubic"));
    mFramesPerSecond = read.Integer("animation-frames-per-second", 1000, INT_MAX);
}

// ---- Growth axis ----

void Flex::SetDirection(juce::FlexBox::Direction direction)
{
    // Direction and wrap together decide the growth axis, so both setters recompute it. Neither
    // lays out: the change shows at the next UpdateLayout.
    mFlexBox.flexDirection = direction;
    UpdateGrowthAxis();
}

void Flex::SetWrap(juce::FlexBox::Wrap wrap)
{
    mFlexBox.flexWrap = wrap;
    UpdateGrowthAxis();
}

// Finds which dimension adapts to the content and which end of the item list marks the content's
// end. A row without wrapping grows in width and is measured at its last item; once it wraps,
// lines stack downward and it grows in height.
void Flex::UpdateGrowthAxis()
{
    struct Growth
    {
        // True if the last item lies at the far end of the content, false if the first one does.
        bool last;
        // True if the container's height adapts, false if its width does.
        bool height;
    };
    // Rows: direction; columns: no-wrap, wrap, wrap-reverse. Wrapped lines
    // stack across the direction, reversed or not.
    static constexpr Growth kTable[4][3] = {
        {{true, false}, {true, true}, {false, true}},   // row
        {{false, false}, {true, true}, {false, true}},  // row-reverse
        {{true, true}, {true, false}, {false, false}},  // column
        {{false, true}, {true, false}, {false, false}}, // column-reverse
    };
    // The enum values serve as table indices. As size_t a negative value becomes huge, so the two
    // upper bounds below catch it as well and fall back to growing in width.
    const auto direction = static_cast<size_t>(mFlexBox.flexDirection);
    const auto wrap = static_cast<size_t>(mFlexBox.flexWrap);
    const Growth growth = direction < 4 && wrap < 3 ? kTable[direction][wrap] : Growth{true, false};
    mEndItemIsLast = growth.last;
    mGrowsInHeight = growth.height;
}

// ---- Layout ----

void Flex::UpdateLayout()
{
    // A running animation blocks layouts, so callers that need one now must stop the animation
    // first. A hidden container lays out only if told to ignore its own visibility.
    if (!mReady || mInLayout || !(mIgnoreOwnVisibleState || isVisible()) || mAnimating)
        return;
    // Placing the children resizes them, and their notifications come back to
    // onSmartComponentResized, which returns while this is set.
    mInLayout = true;
    mFlexBox.items.clear();

    const float scale = GetScale();
    const float desktopScale = getDesktopScaleFactor();
    const double displayScale = GetRenderContext() != nullptr ? GetRenderContext()->displayScale : 1.0;
    const bool row = mFlexBox.flexDirection == juce::FlexBox::Direction::row ||
                     mFlexBox.flexDirection == juce::FlexBox::Direction::rowReverse;
    for (const RecordedChild& record : GetRecordedChildren())
    {
        SmartComponent* child = record.child.get();
        if (child == nullptr || !(mIgnoreVisibleState || child->isVisible()))
            continue;
        // Container and child must both agree to force scaling.
        const bool scaled = mScaleChildren && child->*FlexItemAccess::kForceScale;
        const PositionMode mode = child->GetPositionMode();
        // One axis of the size rule: fill, scale, display scale, own scale,
        // else the share of the container.
        const auto size = [&](bool fill, double relative, double unscaled, int own) -> float
        {
            // A child that fills the container, or whose share is within 0.0001 of 1, takes the
            // exact container size and skips the modes below.
            if (fill || std::abs(relative - 1.0) < 0.0001)
                return static_cast<float>(own);
            double value = relative * own;
            if (scaled || mode == kPositionScaled)
                value = unscaled * scale;
            else if (mode == kPositionDesktopScaled)
                value = unscaled * 0.5 * displayScale;
            // Rounds to whole pixels: a share of 0.333 of 300 is 99.9 and becomes 100.
            return static_cast<float>(static_cast<int>(value + 0.5));
        };
        // A negative flex means a fixed size on both axes. From 0 up, the main-axis size is left
        // unassigned and the value becomes the growth factor, so a child with flex 2 takes twice
        // as much of the free space as one with flex 1.
        const int flex = child->*FlexItemAccess::kFlex;
        juce::FlexItem item(*child);
        item.order = child->*FlexItemAccess::kOrder;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        item.alignSelf = child->*FlexItemAccess::kAlignSelf;
        item.flexGrow = flex >= 0 ? static_cast<float>(flex) : 0.0f;
        const float width = size(mFillWidth, record.relW, record.absW, getWidth());
        const float height = size(mFillHeight, record.relH, record.absH, getHeight());
        // In a row only the width can be left to the flex box, in a column only the height; the
        // other axis always gets a computed size.
        item.width = flex < 0 || !row ? width : juce::FlexItem::notAssigned;
        item.height = flex < 0 || row ? height : juce::FlexItem::notAssigned;
        // Limits and margins must follow the scale of the child they belong to, or they would
        // drift from its size when the scale changes.
        const float s = scaled || mode == kPositionScaled ? scale
                        : mode == kPositionDesktopScaled  ? desktopScale
                                                          : 1.0f;
        item.minWidth = FlexScaled(child->*FlexItemAccess::kMinWidth, s);
        item.maxWidth = FlexScaled(child->*FlexItemAccess::kMaxWidth, s);
        item.minHeight = FlexScaled(child->*FlexItemAccess::kMinHeight, s);
        item.maxHeight = FlexScaled(child->*FlexItemAccess::kMaxHeight, s);
        item.margin = juce::FlexItem::Margin(FlexScaled(child->*FlexItemAccess::kMarginTop, s),
                                             FlexScaled(child->*FlexItemAccess::kMarginRight, s),
                                             FlexScaled(child->*FlexItemAccess::kMarginBottom, s),
                                             FlexScaled(child->*FlexItemAccess::kMarginLeft, s));
        // The toolkit refuses a maximum below the minimum; -1 is none.
        if (item.maxWidth < 0.0f)
            item.maxWidth = juce::FlexItem::notAssigned;
        if (item.maxHeight < 0.0f)
            item.maxHeight = juce::FlexItem::notAssigned;
        mFlexBox.items.add(item);
    }

    juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    if (mAdaptToChildrenLength)
    {
        // Measures in a long fixed length, so the container's present size along the growth axis
        // can't squeeze or wrap the content.
        if (mGrowsInHeight)
            area.setHeight(static_cast<float>(kAdaptLayoutLength));
        else
            area.setWidth(static_cast<float>(kAdaptLayoutLength));
    }
    // Sets the bounds of the children themselves; the measuring below reads them back.
    mFlexBox.performLayout(area);

    if (mAdaptToChildrenLength)
    {
        // Content laid out from the far end of the measuring length (a
        // reversed line, or lines stacked in reverse) is measured from its
        // near edge and laid out again in the length it gets.
        const bool fromFarEnd = ContentFromFarEnd();
        // With no items to measure, the container shrinks to one pixel.
        int n = 1;
        if (!mFlexBox.items.isEmpty())
        {
            int nearest = kAdaptLayoutLength;
            int farthest = 0;
            for (const juce::FlexItem& item : mFlexBox.items)
            {
                const juce::Component* c = item.associatedComponent;
                // The downcast holds because each item was built from a SmartComponent in the loop
                // above.
                const auto* child = static_cast<const SmartComponent*>(c);
                const int start = mGrowsInHeight ? c->getY() - child->*FlexItemAccess::kMarginTop
                                                 : c->getX() - child->*FlexItemAccess::kMarginLeft;
                const int end = mGrowsInHeight ? c->getBottom() + child->*FlexItemAccess::kMarginBottom
                                               : c->getRight() + child->*FlexItemAccess::kMarginRight;
                nearest = std::min(nearest, start);
                farthest = std::max(farthest, end);
            }
            // Content that begins 120 pixels before the far end needs a length of 121. The maximum
            // with 0 keeps content that overflows the near edge from asking for more than the
            // measuring length plus one.
            if (fromFarEnd)
                n = kAdaptLayoutLength - std::max(0, nearest) + 1;
            else if (mFlexBox.flexWrap != juce::FlexBox::Wrap::noWrap)
                n = farthest + 1;
            else
            {
                // On a single line one item marks the end, so its edge and margin are enough: a
                // right edge at 200 with a margin of 8 gives 209.
                const juce::FlexItem& end =
                    mFlexBox.items.getReference(mEndItemIsLast ? mFlexBox.items.size() - 1 : 0);
                const juce::Rectangle<int> bounds = end.associatedComponent->getBounds();
                n = (mGrowsInHeight ? bounds.getBottom() + static_cast<int>(end.margin.bottom)
                                    : bounds.getRight() + static_cast<int>(end.margin.right)) +
                    1;
            }
        }
        // Animation needs the root view, which is null until InitAfterAllGUILoaded, and a positive
        // frame rate, since the timer interval divides by it. While the resolution changes, the
        // size jumps to its target.
        const int current = mGrowsInHeight ? getHeight() : getWidth();
        const bool animate = mAnimateResize && mRootView != nullptr && !mRootView->IsResolutionChanging() &&
                             mFramesPerSecond > 0;
        if (n != current && !animate)
            ResizeAlongGrowthAxis(n);
        else if (n != current && !mAnimating)
        {
            // Set before the timer starts and before the test further down that decides whether
            // reversed content can be placed now. The delta is negative when shrinking.
            mAnimating = true;
            mProgress = 0.0;
            mTargetLength = n;
            mStartLength = current;
            mDeltaLength = n - current;
            mGrowing = current < n;
            mLastTickMs = FlexNowMs();
            // Progress per millisecond: a duration of 200 gives 0.005. Zero stands for no duration
            // and makes the first step finish.
            mSpeed = mAnimationDurationMs > 0 ? 1.0 / mAnimationDurationMs : 0.0;
            // 60 frames per second give 16 ms; rates above 1000 divide to 0 and are raised to 1
            // ms.
            startTimer(std::max(1, 1000 / mFramesPerSecond));
        }
        // Reversed content still lies near the end of the measuring length, so it is placed again
        // in the final size. With an animation running, AnimateResizeStep does this at the end.
        if (fromFarEnd && !mAnimating)
            mFlexBox.performLayout(getLocalBounds().toFloat());
    }

    UpdateDrawableBounds();
    SetRotation(GetRotation());
    // The signals fire after every completed layout, changed size or not. mInLayout is still set,
    // so a child resized by a receiver doesn't start a nested layout.
    if (mHeightChangedSignal != nullptr)
        (*mHeightChangedSignal)(getHeight());
    if (mWidthChangedSignal != nullptr)
        (*mWidthChangedSignal)(getWidth());
    mInLayout = false;
}

bool Flex::ContentFromFarEnd() const
{
    // Reversed lines count in any direction; a reversed direction counts only without wrapping. A
    // reversed row that wraps normally still stacks its lines from the top, so measuring from the
    // near edge works there.
    return mFlexBox.flexWrap == juce::FlexBox::Wrap::wrapReverse ||
           (mFlexBox.flexWrap == juce::FlexBox::Wrap::noWrap && !mEndItemIsLast);
}

void Flex::ResizeAlongGrowthAxis(int length)
{
    SaveBoundsToParentRecord(mGrowsInHeight ? getBounds().withHeight(length) : getBounds().withWidth(length));
    if (mGrowsInHeight)
        SetHeight(length);
    else
        SetWidth(length);
}

// One timer tick. Progress follows the time that passed, not the number of ticks, so late ticks
// make larger steps instead of a longer animation: 16 ms of a 200 ms animation add 0.08.
void Flex::AnimateResizeStep()
{
    if (!mAnimating)
        return;
    const int64_t now = FlexNowMs();
    const int64_t elapsed = now - mLastTickMs;
    mLastTickMs = now;
    // A zero duration completes at the first step.
    mProgress = mSpeed > 0.0 ? std::min(1.0, mProgress + static_cast<double>(elapsed) * mSpeed) : 1.0;
    const float eased = Easing::GetEasedValue(mEasingType, static_cast<float>(mProgress));
    // From 100 with a delta of 50, an eased value of 0.5 gives 125. A shrinking container has a
    // negative delta and needs no separate case.
    int length = mStartLength + static_cast<int>(static_cast<float>(mDeltaLength) * eased);
    // The curve's end may truncate short of the target; the last step lands.
    if (mProgress >= 1.0)
        length = mTargetLength;
    // The comparison must turn with the direction: a shrinking container starts above its target
    // and would count as done at once under the growing test.
    const bool done = mGrowing ? length >= mTargetLength : length <= mTargetLength;
    // Resizing runs callbacks that may delete this object, so no member may be touched afterwards
    // until the pointer has been checked.
    const juce::Component::SafePointer<Flex> self(this);
    // Without this, a child resized by the step would reach onSmartComponentResized and stop the
    // animation.
    mInLayout = true;
    ResizeAlongGrowthAxis(length);
    if (self == nullptr)
        return;
    mInLayout = false;
    if (!done)
        return;
    // Has to come before UpdateLayout, which returns at once while mAnimating is set.
    StopAnimation();
    // Content placed from the far end waited at the measuring length.
    if (ContentFromFarEnd())
        UpdateLayout();
}

// Leaves the container at the length it has reached; the next layout measures again and starts
// from there.
void Flex::StopAnimation()
{
    mAnimating = false;
    stopTimer();
}

void Flex::timerCallback()
{
    AnimateResizeStep();
}

// ---- Hooks ----

void Flex::setVisible(bool shouldBeVisible)
{
    // Read before the base call so that setting the same state again costs no layout.
    const bool was = isVisible();
    SmartComponent::setVisible(shouldBeVisible);
    if (was != shouldBeVisible)
        UpdateLayout();
}

void Flex::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    UpdateLayout();
}

void Flex::InitAfterAllGUILoaded(SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    // The order counts: the growth axis and root view must be in place, and mReady set, before the
    // layout, which would otherwise return or resize the wrong dimension.
    UpdateGrowthAxis();
    mReady = true;
    // Null if the root is of another type; resizes then happen without animation.
    mRootView = dynamic_cast<ViewComp*>(shared.mRootComponent);
    UpdateLayout();
}

void Flex::InitAsynchronouslyAtTheEnd()
{
    SmartComponent::InitAsynchronouslyAtTheEnd();
    UpdateLayout();
}

void Flex::UpdateChildrenBounds()
{
    UpdateLayout();
}

void Flex::ShowingChanged(bool showing)
{
    // The old state must be read before the base class handles the change, and the pointer is
    // checked afterwards because that handling may delete this object.
    const bool before = isShowing();
    const juce::Component::SafePointer<Flex> self(this);
    SmartComponent::ShowingChanged(showing);
    if (self != nullptr && showing != before)
        UpdateLayout();
}

void Flex::RegisterChild(SmartComponent* child)
{
    // Listening is what makes the container follow the child's size, visibility and deletion; each
    // path that removes a child below undoes it.
    if (child != nullptr)
        child->AddListener(this);
    SmartComponent::RegisterChild(child);
}

SmartComponent* Flex::ReleaseChildByName(const std::string& name)
{
    // The listener has to go before the base call: a released child can live on and must not keep
    // calling a container it has left. Only the first record with the name is looked at.
    for (const RecordedChild& record : GetRecordedChildren())
        if (record.name == name)
        {
            if (record.child != nullptr)
                record.child->RemoveListener(this);
            break;
        }
    return SmartComponent::ReleaseChildByName(name);
}

void Flex::UnregisterChild(SmartComponent* child)
{
    if (child != nullptr)
        child->RemoveListener(this);
    SmartComponent::UnregisterChild(child);
}

void Flex::DeleteChild(SmartComponent* child)
{
    // Unsubscribed first, so that a deletion asked for here doesn't come back as a notification
    // and set off a layout of its own.
    if (child != nullptr)
        child->RemoveListener(this);
    SmartComponent::DeleteChild(child);
}

// Deletes one by one through DeleteChild so that each child loses its listener. The front is read
// anew each time because the record shrinks under the loop. An entry whose child is already gone
// can't take that path, so the base class clears what is left.
void Flex::ClearRecordedChildren()
{
    while (!GetRecordedChildren().empty())
    {
        SmartComponent* first = GetRecordedChildren().front().child.get();
        if (first == nullptr)
        {
            SmartComponent::ClearRecordedChildren();
            return;
        }
        DeleteChild(first);
    }
}

void Flex::onSmartComponentResized(SmartComponent*)
{
    // Resizes made by the layout or an animation step are ignored. Any other one makes the target
    // length outdated, so the animation stops and the content is measured again.
    if (mInLayout)
        return;
    StopAnimation();
    UpdateLayout();
}

void Flex::onSmartComponentShowingChanged(SmartComponent*, bool)
{
    // Hidden children keep their place in this mode, so a change of visibility doesn't alter the
    // layout.
    if (mIgnoreVisibleState)
        return;
    StopAnimation();
    UpdateLayout();
}

void Flex::onSmartComponentDeleted(SmartComponent*)
{
    // The animation was heading for a length that still included this child. The layout skips
    // records whose child is null.
    StopAnimation();
    UpdateLayout();
}

const AttributesMap& Flex::GetAttributesMap() const
{
    // Built on the first call and shared by all instances afterwards; the accessors receive the
    // Flex they act on as an argument. Direction and wrap go through their setters to keep the
    // growth axis in step, while the others write the field directly. None of them lays out.
    static const AttributesMap map = [this]
    {
        const bool row = mFlexBox.flexDirection == juce::FlexBox::Direction::row ||
                         mFlexBox.flexDirection == juce::FlexBox::Direction::rowReverse;
        AttributesMap result(row ? "flex-horizontal" : "flex-vertical", SmartComponent::GetAttributesMap());
        result
            .DefAccessors(
                "direction",
                WrapGetter([](const Flex& f) { return static_cast<int>(f.mFlexBox.flexDirection); },
                           kFlexOwn),
                WrapSetter([](Flex& f, int v)
                           { f.SetDirection(static_cast<juce::FlexBox::Direction>(std::clamp(v, 0, 3))); },
                           kFlexOwn),
                0)
            .DefAccessors(
                "wrap",
                WrapGetter([](const Flex& f) { return static_cast<int>(f.mFlexBox.flexWrap); }, kFlexOwn),
                WrapSetter([](Flex& f, int v)
                           { f.SetWrap(static_cast<juce::FlexBox::Wrap>(std::clamp(v, 0, 2))); },
                           kFlexOwn),
                0)
            .DefAccessors(
                "vertical-align",
                WrapGetter([](const Flex& f) { return static_cast<int>(f.mFlexBox.alignContent); }, kFlexOwn),
                WrapSetter(
                    [](Flex& f, int v) {
                        // There are six alignments, so numbers outside 0 to 5 are pulled to the
                        // nearest end before the cast: 9 becomes 5, space-around.
                        f.mFlexBox.alignContent =
                            static_cast<juce::FlexBox::AlignContent>(std::clamp(v, 0, 5));
                    },
                    kFlexOwn),
                0)
            .DefAccessors(
                "align-items",
                WrapGetter([](const Flex& f) { return static_cast<int>(f.mFlexBox.alignItems); }, kFlexOwn),
                WrapSetter(
                    [](Flex& f, int v)
                    { f.mFlexBox.alignItems = static_cast<juce::FlexBox::AlignItems>(std::clamp(v, 0, 3)); },
                    kFlexOwn),
                0)
            .DefAccessors("horizontal-align",
                          WrapGetter([](const Flex& f)
                                     { return static_cast<int>(f.mFlexBox.justifyContent); },
                                     kFlexOwn),
                          WrapSetter(
                              [](Flex& f, int v) {
                                  f.mFlexBox.justifyContent =
                                      static_cast<juce::FlexBox::JustifyContent>(std::clamp(v, 0, 5));
                              },
                              kFlexOwn),
                          0)
            .DefAccessors(
                "easing-type",
                WrapGetter([](const Flex& f) { return static_cast<int>(f.mEasingType); }, kFlexOwn),
                WrapSetter([](Flex& f, int v)
                           { f.mEasingType = static_cast<Easing::EasingType>(std::clamp(v, 0, 30)); },
                           kFlexOwn),
                2)
            .DefReadWrite("ignore-visible-state", &Flex::mIgnoreVisibleState, false)
            .DefReadWrite("ignore-own-visible-state", &Flex::mIgnoreOwnVisibleState, false)
            .DefReadWrite("force-scale-resize", &Flex::mScaleChildren, true)
            .DefReadWrite("adapt-to-children-length", &Flex::mAdaptToChildrenLength, false)
            .DefReadWrite("animate-resize", &Flex::mAnimateResize, false)
            .DefReadWrite("animation-duration", &Flex::mAnimationDurationMs, 500)
            .DefReadWrite("animation-frames-per-second", &Flex::mFramesPerSecond, 1000);
        return result;
    }();
    return map;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
