/*
 * Implements two mouse grips that sit in the bottom-right corner of their parent and resize it,
 * one by scale, the other freely, in shape or along one axis. UpdateAfterChildrenLoading registers
 * a grip as listener of the parent, mouseDown saves the parent's size and turns the limits into
 * pixels, and mouseDrag sends that size plus the mouse offset through ConstrainSize. The resize
 * comes back through onSmartComponentResized, which moves the grip to the new corner. The scaling
 * grip also picks a declared resolution in mouseUp. Drags rely on the state saved by the last
 * press, so mouseDown must come first.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/CornerComponents.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/dialogs/WindowResizerButton.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// value as an int, saturated: scaled limits and ratios may be huge or NaN.
int32_t CornerToInt(double value)
{
    // NaN is tested first because it fails both comparisons below and would reach the cast, which
    // is undefined for it. Values in range are cut towards zero, so 450.5 becomes 450.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// width / height, 0 (free) when it is no positive number.
double CornerAspectRatio(int width, int height)
{
    // A result of 0 switches off the ratio step in ConstrainSize, so a parent without a size is
    // dragged without a fixed shape.
    if (height <= 0 || width <= 0)
        return 0.0;
    return static_cast<double>(width) / static_cast<double>(height);
}

// The drag since the press, in screen pixels: the grip moves with the parent.
juce::Point<int> CornerDragOffset(const juce::MouseEvent& e)
{
    // The offset counts from the press, not from the previous event, so callers add it to the size
    // saved in mouseDown.
    return e.getScreenPosition() - e.getMouseDownScreenPosition();
}

// Keeps corner at the parent's bottom-right corner.
void PlaceCornerInParent(juce::Component& corner)
{
    if (juce::Component* parent = corner.getParentComponent())
        corner.setTopLeftPosition(parent->getWidth() - corner.getWidth(),
                                  parent->getHeight() - corner.getHeight());
}

} // namespace

// Clamps the request first, then derives one side from the other if a ratio is set. Comparing
// width / height of the current size with that of the request tells which side leads: a relatively
// taller request leads with its height, any other with its width. From 1000 x 500 at ratio 2, a
// request of 900 x 480 (1.875) gives 960 x 480, while 900 x 400 (2.25) gives 900 x 450.
juce::Point<int> ConstrainSize(const CornerSizeConstraints& constraints, juce::Point<int> current, int width,
                               int height)
{
    // With this nesting the minimum wins should the two limits ever cross.
    int w = std::max(std::min(width, constraints.maxWidth), constraints.minWidth);
    int h = std::max(std::min(height, constraints.maxHeight), constraints.minHeight);
    const double ratio = constraints.aspectRatio;
    // A side of 0 or less skips the ratio, as the division by h below needs a height above 0.
    if (w > 0 && h > 0 && ratio > 0.0)
    {
        const int currentHeight = current.y;
        if (currentHeight > 0 &&
            std::abs(static_cast<double>(current.x) / currentHeight) > std::abs(static_cast<double>(w) / h))
        {
            w = CornerToInt(h * ratio);
            // The derived width can break its own limits. It is then pinned to the limit and the
            // height follows it instead: with maxWidth 900 and ratio 2, a height of 480 asks for
            // 960, so the result is 900 x 450.
            if (w > constraints.maxWidth || w < constraints.minWidth)
            {
                w = std::clamp(w, constraints.minWidth, constraints.maxWidth);
                // The added half rounds to the nearest pixel; the cast alone would cut a quotient
                // such as 449.9999 down to 449.
                h = CornerToInt(w / ratio + 0.5);
            }
        }
        else
        {
            // This branch also serves a target whose current height is 0, which has no shape to
            // compare with.
            h = CornerToInt(w / ratio);
            if (h > constraints.maxHeight || h < constraints.minHeight)
            {
                h = std::clamp(h, constraints.minHeight, constraints.maxHeight);
                w = CornerToInt(ratio * h + 0.5);
            }
        }
    }
    return {w, h};
}

void ConstrainAndSetBounds(const CornerSizeConstraints& constraints, juce::Component& target, int x, int y,
                           int width, int height)
{
    // The target's size before the change has to be read here, because it decides which side
    // leads. The position is passed on unconstrained.
    const juce::Point<int> size =
        ConstrainSize(constraints, {target.getWidth(), target.getHeight()}, width, height);
    target.setBounds(x, y, size.x, size.y);
}

int32_t CornerScreenBottom()
{
    // INT32_MIN marks that no display was seen; INT32_MAX is then returned and means no limit.
    // With several displays the lowest bottom counts, whichever display the component is on.
    int32_t bottom = INT32_MIN;
    for (const juce::Displays::Display& display : juce::Desktop::getInstance().getDisplays().displays)
        bottom = std::max(bottom, display.userArea.getBottom());
    return bottom == INT32_MIN ? INT32_MAX : bottom;
}

int32_t CornerScreenTop(const juce::Component& component)
{
    return component.getScreenPosition().y;
}

// ---- Scale corner ----

ScaleCornerComponent::ScaleCornerComponent(const std::string& name, DeclarativeUI::UIBuilder& builder,
                                           std::vector<std::string> resizerNames, float minScale)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mMinScale(minScale),
      mBuilder(builder), mResizerNames(std::move(resizerNames))
{
}

ScaleCornerComponent::~ScaleCornerComponent() = default;

ScaleCornerComponent* ScaleCornerComponent::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared,
                                                   DeclarativeUI::UIBuilder& builder)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Only the names are stored here. The components behind them are looked up in
    // UpdateAfterChildrenLoading, as they may be built after this grip.
    std::vector<std::string> resizers =
        DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "resizers", node, style, ",");
    const float minScale = XMLUtils::GetOptionalAttributeWithMax<float>("min-scale", node, style, 0.25f,
                                                                        shared.mNumericConstants, FLT_MAX);
    return new ScaleCornerComponent(name, builder, std::move(resizers), minScale);
}

int32_t ScaleCornerComponent::GetRoomBelow(const juce::Component& parent) const
{
    const int32_t bottom = CornerScreenBottom();
    // The no-limit value is passed through untouched, because subtracting a negative screen top
    // from INT32_MAX would overflow.
    return bottom == INT32_MAX ? INT32_MAX : bottom - CornerScreenTop(parent);
}

// Needs the grip to be in its parent already. The parent's width at this moment becomes the
// reference mouseUp measures scales against, so resizing the parent before this call shifts the
// choice of resolution.
void ScaleCornerComponent::UpdateAfterChildrenLoading()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    // Cleared so that a repeated call does not list a resizer twice and count its extra width
    // twice.
    mResizers.clear();
    if (auto* root = dynamic_cast<SmartComponent*>(mBuilder.GetRootComponent()))
    {
        // A name that finds nothing, or finds a component that is no IWindowResizer, is skipped.
        // The stored pointers are borrowed, not owned.
        for (const std::string& name : mResizerNames)
            if (auto* resizer = dynamic_cast<IWindowResizer*>(root->GetChild(name, true)))
                mResizers.push_back(resizer);
    }
    mInitialWidth = parent->getWidth();
    parent->AddListener(this);
}

void ScaleCornerComponent::onSmartComponentResized(SmartComponent*)
{
    PlaceCornerInParent(*this);
}

namespace
{

// A root drawn zoomed over the layout it was built in: the drag zooms it,
// live, instead of laying it out anew.
DeclarativeUI::ViewComp* ZoomedRoot(juce::Component* parent)
{
    auto* root = dynamic_cast<DeclarativeUI::ViewComp*>(parent);
    // The test for a positive layout width also protects mouseDrag, which divides by it.
    return root != nullptr && root->GetLayoutSize().x > 0 ? root : nullptr;
}

// The parent's size as the user sees it.
juce::Point<int> CornerShownSize(DeclarativeUI::SmartComponent& parent)
{
    if (DeclarativeUI::ViewComp* root = ZoomedRoot(&parent))
        return root->GetShownSize();
    return {parent.getWidth(), parent.getHeight()};
}

} // namespace

// Fixes what the whole drag works from: the shown size, its ratio and the limits. Drag events only
// read these, so rounding errors do not add up from one event to the next.
void ScaleCornerComponent::mouseDown(const juce::MouseEvent& e)
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    DeclarativeUI::ViewComp* zoomed = ZoomedRoot(parent);
    const juce::Point<int> shown = CornerShownSize(*parent);
    mDownBounds = juce::Rectangle<int>(parent->getX(), parent->getY(), shown.x, shown.y).toFloat();
    mConstraints.aspectRatio = CornerAspectRatio(shown.x, shown.y);
    // A zoomed root draws itself live while it is dragged.
    if (zoomed == nullptr)
    {
        // Stays in force until mouseUp turns it off, so each path there that handles a parent that
        // is not zoomed has to do so.
        parent->SetPaintFromSnapshot({.fromSnapshot = true, .dirty = true});
        parent->repaint();
    }
    // A parent scale of 0 or less counts as 1, since the limits below divide by it.
    const double scale =
        zoomed != nullptr ? zoomed->GetZoom() : (parent->GetScale() > 0.0f ? parent->GetScale() : 1.0f);
    const int32_t room = GetRoomBelow(*parent);
    // Dividing by the scale refers the limits to the size at scale 1, wherever the drag starts. A
    // parent shown at 750 x 450 with scale 0.75 and min-scale 0.25 gets a minimum of 250 x 150 and
    // a maximum height of 600. The maximum width stays unlimited, as the ratio ties the width to
    // the height.
    mConstraints.minWidth = CornerToInt(mDownBounds.getWidth() * mMinScale / scale);
    // The minimum is capped by the room too, or it could end up above a maximum that the screen
    // has cut down.
    mConstraints.minHeight = std::min(CornerToInt(mDownBounds.getHeight() * mMinScale / scale), room);
    mConstraints.maxHeight = std::min(CornerToInt(mDownBounds.getHeight() / scale), room);
    SmartComponent::mouseDown(e);
}

void ScaleCornerComponent::mouseDrag(const juce::MouseEvent& e)
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    const juce::Point<int> offset = CornerDragOffset(e);
    const int width = static_cast<int>(mDownBounds.getWidth()) + offset.x;
    const int height = static_cast<int>(mDownBounds.getHeight()) + offset.y;
    if (DeclarativeUI::ViewComp* zoomed = ZoomedRoot(parent))
    {
        // A zoomed root keeps its layout size, so the constrained width is turned into a zoom: 750
        // over a layout width of 1000 gives 0.75.
        const juce::Point<int> size = ConstrainSize(mConstraints, zoomed->GetShownSize(), width, height);
        const juce::Point<int> layout = zoomed->GetLayoutSize();
        zoomed->SetZoomedSize(layout.x, layout.y, static_cast<float>(size.x) / static_cast<float>(layout.x));
    }
    else
    {
        // The parent is placed at 0, 0 here, while ResizableCornerComponent keeps the parent's
        // position.
        ConstrainAndSetBounds(mConstraints, *parent, 0, 0, width, height);
    }
    SmartComponent::mouseDrag(e);
}

void ScaleCornerComponent::mouseUp(const juce::MouseEvent& e)
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    // Resizers that are on widen the parent without scaling it, so their extra width joins the
    // reference. With an initial width of 1000 and 200 extra, a shown width of 1300 is a scale of
    // 1300 / 1200 = 1.08, nearer to 1.0 than to 1.2.
    int64_t total = mInitialWidth;
    for (IWindowResizer* resizer : mResizers)
        if (resizer->IsResizerOn())
            total += resizer->GetExtraWidth();
    const auto& resolutions = mBuilder.Resolutions().GetResolutions();
    // Without resolutions, or a width to compare with, nothing is chosen.
    if (resolutions.empty() || total <= 0 || mInitialWidth <= 0)
    {
        // Snapshot painting has to end on this early exit as well, or the parent would go on being
        // painted that way after the drag.
        parent->SetPaintFromSnapshot({.fromSnapshot = false});
        parent->repaint();
        SmartComponent::mouseUp(e);
        return;
    }
    DeclarativeUI::ViewComp* zoomed = ZoomedRoot(parent);
    const double current = static_cast<double>(CornerShownSize(*parent).x) / static_cast<double>(total);
    size_t chosen = 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        // Resolutions are compared by their scale against the initial width alone, without the
        // extra width of resizers.
        const double distance = std::abs(static_cast<double>(resolutions[i].width) / mInitialWidth - current);
        // Strictly less, so the resolution declared first wins a tie.
        if (distance < nearest)
        {
            nearest = distance;
            chosen = i;
        }
    }
    // A laid-out parent is nudged so that the resolution's size lays it out
    // again; a zoomed root takes the resolution's zoom directly.
    if (zoomed == nullptr)
    {
        const int nudge = chosen == 0 ? 10 : -10;
        ConstrainAndSetBounds(mConstraints, *parent, 0, 0, parent->getWidth() + nudge,
                              parent->getHeight() + nudge);
        parent->SetPaintFromSnapshot({.fromSnapshot = false});
        parent->repaint();
    }
    const std::string name = resolutions[chosen].name;
    // Guards against this grip being deleted during SetResolution; the base handler runs only if
    // it still exists. For the same reason no member may be used after that call without this
    // check.
    const juce::Component::SafePointer<ScaleCornerComponent> self(this);
    mBuilder.SetResolution(name);
    if (self != nullptr)
        SmartComponent::mouseUp(e);
}

void ScaleCornerComponent::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float size = static_cast<float>(GetXmlBounds().getWidth()) * GetScale();
    for (int k = 1; k <= 3; ++k)
    {
        // For a size of 40 the grooves start 10, 20 and 30 pixels from the corner. Each pairs a
        // dark line with a light one a pixel further from the corner.
        const float d = static_cast<float>(k) * 0.25f * size;
        g.setColour(juce::Colour(0xFF555555u));
        g.drawLine(width - d, height, width, height - d, 1.0f);
        g.setColour(juce::Colour(0xFFD3D3D3u));
        g.drawLine(width - d - 1.0f, height, width, height - d - 1.0f, 1.0f);
    }
}

// ---- Resizable corner ----

ResizableCornerComponent::ResizableCornerComponent(const std::string& name, Mode mode, int32_t minWidth,
                                                   int32_t minHeight, int32_t maxHeight)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mUniform(mode == Mode::Uniform),
      mVerticalOnly(mode == Mode::Vertical), mHorizontalOnly(mode == Mode::Horizontal),
      mResizeMinWidth(minWidth), mResizeMinHeight(minHeight), mResizeMaxHeight(maxHeight)
{
    // Free and uniform grips leave the cursor as it is.
    if (mHorizontalOnly)
        setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
    else if (mVerticalOnly)
        setMouseCursor(juce::MouseCursor::BottomEdgeResizeCursor);
}

ResizableCornerComponent::~ResizableCornerComponent() = default;

ResizableCornerComponent* ResizableCornerComponent::Create(const XmlNode* node, const std::string& name,
                                                           DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const std::string modeText = XMLUtils::GetAttributeWithConstants(shared, "mode", {}, node, style);
    // A missing or unknown mode text leaves the grip free.
    Mode mode = Mode::Free;
    if (modeText == "uniform")
        mode = Mode::Uniform;
    else if (modeText == "vertical")
        mode = Mode::Vertical;
    else if (modeText == "horizontal")
        mode = Mode::Horizontal;
    const auto limit = [&](std::string_view attribute, int32_t fallback)
    {
        return XMLUtils::GetOptionalAttributeWithMax<int32_t>(attribute, node, style, fallback,
                                                              shared.mNumericConstants, INT32_MAX);
    };
    return new ResizableCornerComponent(name, mode, limit("resize-min-width", 0),
                                        limit("resize-min-height", 0),
                                        limit("resize-max-height", CornerSizeConstraints::kUnlimited));
}

int32_t ResizableCornerComponent::GetRoomBelow(const juce::Component& parent) const
{
    const int32_t bottom = CornerScreenBottom();
    // No limit is passed through as in ScaleCornerComponent::GetRoomBelow, to keep the subtraction
    // from overflowing.
    return bottom == INT32_MAX ? INT32_MAX : bottom - CornerScreenTop(parent);
}

void ResizableCornerComponent::UpdateAfterChildrenLoading()
{
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        parent->AddListener(this);
}

void ResizableCornerComponent::onSmartComponentResized(SmartComponent*)
{
    PlaceCornerInParent(*this);
}

void ResizableCornerComponent::mouseDown(const juce::MouseEvent& e)
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    // The position is saved along with the size, because the drag resizes the parent in place.
    mDownBounds = parent->getBounds();
    // In the other modes the ratio stays 0, so ConstrainSize treats the sides independently.
    if (mUniform)
        mConstraints.aspectRatio = CornerAspectRatio(parent->getWidth(), parent->getHeight());
    const double scale = parent->GetScale();
    const int32_t room = GetRoomBelow(*parent);
    // The limits grow with the parent's scale: a minimum of 50 becomes 100 at scale 2.
    mConstraints.minWidth = CornerToInt(scale * mResizeMinWidth);
    mConstraints.minHeight = std::min(CornerToInt(scale * mResizeMinHeight), room);
    // The unlimited default times a scale of 3 no longer fits an int and saturates at INT32_MAX,
    // so the room decides.
    mConstraints.maxHeight = std::min(CornerToInt(scale * mResizeMaxHeight), room);
    SmartComponent::mouseDown(e);
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& e)
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    const juce::Point<int> offset = CornerDragOffset(e);
    // A locked axis keeps its size from the press, yet the limits still apply to it: a vertical
    // grip widens a parent that is narrower than the minimum width.
    int width = mDownBounds.getWidth();
    int height = mDownBounds.getHeight();
    if (!mVerticalOnly)
        width += offset.x;
    if (!mHorizontalOnly)
        height += offset.y;
    ConstrainAndSetBounds(mConstraints, *parent, mDownBounds.getX(), mDownBounds.getY(), width, height);
    SmartComponent::mouseDrag(e);
}

void ResizableCornerComponent::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    getLookAndFeel().drawCornerResizer(g, getWidth(), getHeight(), isMouseOverOrDragging(),
                                       isMouseButtonDown());
}

} // namespace Brenvik::JuceBrenvikLib
