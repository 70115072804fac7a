/*
 * Implements a JUCE component that is also a drawable, owns the children recorded with it, lays
 * them out again on a resize and offers its settings as named attributes. Painting enters through
 * PaintLayer, which the constructor installs as the cached component image; it calls
 * PaintEntireComponent, whose PaintChildren reaches the layers of smart children in turn.
 * RegisterChild stores a child's place both as fractions of the parent and as absolute values, and
 * UpdateChildrenBounds picks one of them by the child's position mode. A render context, shared by
 * pointer from parent to child, supplies the scales. Images are kept as paths under a key and
 * fetched from BrenvikImageManager when needed.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/WebAddressOpener.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/ImageStrip.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// Relayout results are rounded by adding a half and truncating; a value that
// is not finite or does not fit an int (a child recorded in an empty parent)
// gives nothing, and the child keeps its bounds.
std::optional<int> ToPixel(double value)
{
    // The cast below truncates towards zero, so halves go up and negative values lean towards
    // zero: 2.5 gives 3, -2.5 gives -2 and -2.7 also gives -2.
    const double rounded = value + 0.5;
    // Converting a double outside the int range is undefined behaviour, so the test comes before
    // the cast. The limits lie one beyond the range and are themselves excluded, because
    // truncation still brings a value such as max + 0.5 back to max.
    if (!std::isfinite(rounded) || rounded <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0 ||
        rounded >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        return std::nullopt;
    return static_cast<int>(rounded);
}

// The resize mode is the position mode: each query is one mode, and setting
// a query false leaves the mode unless it is "is-resizing".
auto PositionModeQuery(PositionMode mode)
{
    return WrapGetter([mode](const SmartComponent& c) { return c.GetPositionMode() == mode; },
                      classic_function_tag());
}

// The three queries write to one shared mode, which is why most have no fallback: a false for
// "using-scale" that arrives after a true for "is-resizing" must not undo the relative mode. An
// empty whenFalse makes false do nothing.
auto PositionModeSetter(PositionMode mode, std::optional<PositionMode> whenFalse)
{
    return WrapSetter(
        [mode, whenFalse](SmartComponent& c, bool value)
        {
            if (value)
                c.SetPositionMode(mode);
            else if (whenFalse)
                c.SetPositionMode(*whenFalse);
        },
        classic_function_tag());
}

// The component's two mouse-click switches, its own clicks and its
// children's, each set without touching the other.
auto MouseClickQuery(bool children)
{
    return WrapGetter(
        [children](const juce::Component& c)
        {
            bool self = false, ofChildren = false;
            c.getInterceptsMouseClicks(self, ofChildren);
            return children ? ofChildren : self;
        },
        classic_function_tag());
}

auto MouseClickSetter(bool children)
{
    return WrapSetter(
        [children](juce::Component& c, bool value)
        {
            // JUCE reads and sets the two switches only as a pair, so the one that is not being
            // changed is read first and handed back.
            bool self = false, ofChildren = false;
            c.getInterceptsMouseClicks(self, ofChildren);
            c.setInterceptsMouseClicks(children ? self : value, children ? value : ofChildren);
        },
        classic_function_tag());
}

// The colour that stands for "no colour set".
constexpr juce::uint32 kSmartComponentUnsetArgb = 0x00ffffffu;

// The toolkit clips a repaint to the bounds of each component it passes:
// an area that reaches beyond a component is repainted in the ancestors
// that hold it too, so that what a child painted outside its parent goes.
void RepaintReaching(juce::Component& component, juce::Rectangle<int> area)
{
    // Climbs for as long as the area sticks out. Take a component at (50, 0) of size 100 by 20 and
    // the area (-10, 0, 30, 20): the component is repainted, the area becomes (40, 0, 30, 20) in
    // the parent, and a parent of 200 by 100 holds it, so the climb ends there.
    for (juce::Component* at = &component; at != nullptr && !area.isEmpty();)
    {
        at->repaint(area);
        juce::Component* parent = at->getParentComponent();
        if (parent == nullptr || at->getLocalBounds().contains(area))
            return;
        area = parent->getLocalArea(at, area);
        at = parent;
    }
}

// Whether area, in parent's coordinates, reaches outside parent.
bool LeavesParent(const juce::Component* parent, juce::Rectangle<int> area)
{
    return parent != nullptr && !area.isEmpty() && !parent->getLocalBounds().contains(area);
}

const juce::Image& NullImage()
{
    // One static image serves the getters that return a reference, so "no image" can be returned
    // without the reference dangling.
    static const juce::Image image;
    return image;
}

void LogException(const char* where, const std::exception& error)
{
    LogCallbackException(where, error.what());
}

} // namespace

// Stands in for the toolkit's own painting of the component wherever a parent
// paints it, so that the painting hooks apply.
class SmartComponent::PaintLayer : public juce::CachedComponentImage
{
public:
    explicit PaintLayer(SmartComponent& owner) : mOwner(owner) {}

    void paint(juce::Graphics& g) override
    {
        // A standard exception from the painting code ends here as a log line instead of unwinding
        // through the toolkit's paint call.
        try
        {
            if (!mOwner.IsCoveredForParentPaint())
                mOwner.PaintEntireComponent(g);
        }
        catch (const std::exception& error)
        {
            LogException("paint", error);
        }
    }
    // Nothing is cached: every repaint goes on to the toolkit, which clips
    // it to the parent; a part outside the parent goes to the ancestors.
    bool invalidateAll() override { return invalidate(mOwner.getLocalBounds()); }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        juce::Component* parent = mOwner.getParentComponent();
        if (parent == nullptr || !mOwner.isVisible())
            return true;
        const juce::Rectangle<int> inParent = parent->getLocalArea(&mOwner, area);
        // The climb starts at the grandparent, because returning true already makes the toolkit
        // repaint the part that lies in the parent. A repaint that stays within the parent's
        // bounds needs nothing more.
        if (juce::Component* above = parent->getParentComponent();
            above != nullptr && LeavesParent(parent, inParent))
            RepaintReaching(*above, above->getLocalArea(parent, inParent));
        return true;
    }
    void releaseResources() override {}

private:
    // The component owns its layer through setCachedComponentImage, so the layer needs no
    // ownership in return.
    SmartComponent& mOwner;
};

SmartComponent::SmartComponentAH::SmartComponentAH(SmartComponent& component, juce::AccessibilityRole role)
    : juce::AccessibilityHandler(component, role, createActions(*this)), mComponent(&component)
{
}

juce::AccessibilityActions SmartComponent::SmartComponentAH::createActions(SmartComponentAH& handler)
{
    // Only the address is kept: the callback runs once the handler is built.
    return juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                  [&handler] { handler.PressFromToolkit(); });
}

void SmartComponent::SmartComponentAH::PressFromToolkit()
{
    // Guards the callback in the same way as PaintLayer guards painting: an exception is logged
    // and does not travel into the toolkit's accessibility code.
    try
    {
        OnPress();
    }
    catch (const std::exception& error)
    {
        LogException("OnPress", error);
    }
}

void SmartComponent::SmartComponentAH::OnPress()
{
    // A press from an accessibility client becomes a Return key press without modifiers, so the
    // widget answers it through its ordinary keyboard handling. Whether the key was used is not
    // passed on.
    if (mComponent != nullptr)
        mComponent->keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys(), 0));
}

SmartComponent::SmartComponent(const std::string& name) : juce::Component(name), ADrawable(name)
{
    SetRepaintHandler(this);
    SetScaleSource(&mScaleOfComponent);
    // The states override only what they name.
    mHoverDrawable.SetParent(this);
    mDisableDrawable.SetParent(this);
    setRepaintsOnMouseActivity(false);
    // The parent leaves the clipping to the component itself (to its paint
    // bounds), so that it may paint outside its bounds.
    setPaintingIsUnclipped(true);
    InstallPaintLayer();
}

// The listeners hear of it first; then the built-in signals go (members are
// destroyed in reverse order), then the recorded children.
SmartComponent::~SmartComponent()
{
    // The set is moved out before the loop, so that a listener which changes mListeners from its
    // callback does not disturb the iteration.
    const std::set<ISmartComponentListener*> listeners = std::move(mListeners);
    mListeners.clear();
    for (ISmartComponentListener* listener : listeners)
    {
        Guarded("~SmartComponent", [&] { listener->onSmartComponentDeleted(this); });
        // The link back is removed too, or the listener would keep a pointer to a destroyed
        // component. A listener that is itself being destroyed is left alone.
        if (!listener->IsBeingDestroyed())
            listener->mListenedComponents.erase(this);
    }
    mRegistrationListener = nullptr;
    // The toolkit must not keep pointing at a look and feel about to go.
    if (mLookAndFeel != nullptr)
        setLookAndFeel(nullptr);
}

std::unique_ptr<juce::AccessibilityHandler> SmartComponent::createAccessibilityHandler()
{
    return std::make_unique<SmartComponentAH>(*this, juce::AccessibilityRole::unspecified);
}

void SmartComponent::InstallPaintLayer()
{
    // JUCE takes ownership of the pointer and deletes the image that was installed before, so the
    // layer is not kept or deleted here.
    setCachedComponentImage(new PaintLayer(*this));
}

bool SmartComponent::IsPaintedFromSnapshot() const
{
    return mPaintFromSnapshot || mAncestorPaintsFromSnapshot;
}

// Expects the origin of g at the component's own top left corner, which is where PaintChildren
// puts it. The order is own drawing, children, then what goes over them, all within one clip and
// at most one alpha layer. Each step has its own saved state, so a clip or transform set by one
// does not carry over to the next.
void SmartComponent::PaintEntireComponent(juce::Graphics& g)
{
    // Toolkit image effects keep the toolkit's own walk.
    if (getComponentEffect() != nullptr)
    {
        // Passing false lets the toolkit apply the component's alpha itself, so this branch has to
        // come before the alpha handling below; otherwise the alpha would count twice.
        paintEntireComponent(g, false);
        return;
    }
    const float alpha = getAlpha();
    if (alpha <= 0.0f)
        return;

    const juce::Rectangle<int> paintBounds = GetPaintBounds();
    // Kept in the parent's coordinates for RepaintBeyondBounds, which needs to know where the last
    // painting reached once the component has moved or gone. An empty rectangle means that nothing
    // has to be cleared.
    mPaintedBeyondBounds = PaintsBeyondParent() ? GetPaintAreaInParent() : juce::Rectangle<int>();
    juce::Graphics::ScopedSaveState state(g);
    // The paint bounds are in the parent's coordinates and the clip in the component's own: at
    // position (10, 20), paint bounds that start at (5, 20) give a clip that starts at (-5, 0). No
    // one else clips this component, since the constructor marks its painting as unclipped.
    if (!g.reduceClipRegion(paintBounds - getPosition()))
        return;
    // The alpha is applied to the finished group, so overlapping parts do not show through one
    // another. Each begin needs its end, so no return may be added between the two.
    const bool layered = alpha < 1.0f;
    if (layered)
        g.beginTransparencyLayer(alpha);
    {
        juce::Graphics::ScopedSaveState ownState(g);
        paint(g);
    }
    // What lies above its OpenGL drawing goes into the layer over it.
    if (IsPaintingLayer(RenderContext::PaintedLayer::kUnderOpenGL))
        g.excludeClipRegion(getLocalBounds());
    // A snapshot holds the children already.
    if (!mPaintFromSnapshot)
    {
        juce::Graphics::ScopedSaveState childrenState(g);
        PaintChildren(g);
    }
    {
        juce::Graphics::ScopedSaveState overState(g);
        paintOverChildren(g);
    }
    if (layered)
        g.endTransparencyLayer();
}

void SmartComponent::PaintChildren(juce::Graphics& g)
{
    // A clip that leaves nothing visible ends the walk before a single child is looked at. Without
    // a clip path the children are limited by the clip already set on g.
    if (const std::optional<juce::Path> clip = GetChildrenClipPath(); clip && !g.reduceClipRegion(*clip))
        return;

    for (juce::Component* child : getChildren())
    {
        if (!child->isVisible())
            continue;
        auto* smart = dynamic_cast<SmartComponent*>(child);
        // Opened anew for each child, so that transform, clip and origin are undone at the end of
        // its turn, and also when one of the continues below cuts the turn short.
        juce::Graphics::ScopedSaveState childState(g);
        // A transformed child is not tested against the clip, because its bounds are given before
        // the transform. For the others the test uses the paint bounds of a smart child, since its
        // drawing may reach into the clip while its plain bounds do not.
        if (child->isTransformed())
            g.addTransform(child->getTransform());
        else if (!g.getClipBounds().intersects(smart != nullptr ? smart->GetPaintBounds()
                                                                : child->getBounds()))
            continue;
        // Children that paint unclipped, as smart ones are set up to do, limit themselves; the
        // rest are cut to their bounds here. This must come before setOrigin, because the bounds
        // are in the parent's coordinates.
        if (!child->isPaintingUnclipped() && !g.reduceClipRegion(child->getBounds()))
            continue;
        g.setOrigin(child->getPosition());
        // A smart child has its PaintLayer installed here, and through it the walk goes on into
        // that child's PaintEntireComponent.
        if (juce::CachedComponentImage* cached = child->getCachedComponentImage())
            cached->paint(g);
        else
            child->paintEntireComponent(g, false);
    }
}

juce::Rectangle<int> SmartComponent::GetPaintAreaInParent() const
{
    const juce::Rectangle<int> area = GetPaintBounds();
    if (!isTransformed())
        return area;
    // Rounded outwards to whole pixels, so that a rotated or scaled drawing is not cut at its
    // edges when this area is repainted.
    return area.toFloat().transformedBy(getTransform()).getSmallestIntegerContainer();
}

bool SmartComponent::PaintsBeyondParent() const
{
    // Also true for drawing that passes the component's own bounds but stays inside the parent,
    // because a repaint of the plain bounds would miss that part as well.
    return GetPaintBounds() != getBounds() || LeavesParent(getParentComponent(), GetPaintAreaInParent());
}

void SmartComponent::RepaintPaintBounds()
{
    // The area is in the parent's coordinates, so the repaint starts there. Without a parent there
    // is nothing further out to reach and the component repaints itself.
    if (juce::Component* parent = getParentComponent())
        RepaintReaching(*parent, GetPaintAreaInParent());
    else
        repaint();
}

void SmartComponent::RepaintBeyondBounds()
{
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return;
    // First the area of the last painting, so that what was left outside disappears, then the area
    // the component covers now. The stored area is emptied after use, so a second call does not
    // repaint it again; the next paint records a new one.
    if (!mPaintedBeyondBounds.isEmpty())
    {
        RepaintReaching(*parent, mPaintedBeyondBounds);
        mPaintedBeyondBounds = {};
    }
    if (isVisible() && PaintsBeyondParent())
        RepaintReaching(*parent, GetPaintAreaInParent());
}

void SmartComponent::OpenGLContextCreated()
{
    // Goes through the toolkit's children rather than the records, so a smart child that was added
    // without being registered is told too.
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextCreated();
}

void SmartComponent::OpenGLContextClosing()
{
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextClosing();
}

SmartComponent* SmartComponent::FindSmartParent() const
{
    return findParentComponentOfClass<SmartComponent>();
}

bool SmartComponent::IsPaintingLayer(RenderContext::PaintedLayer layer) const
{
    return LeavesItsAreaToOpenGL() && mRenderContext != nullptr && mRenderContext->paintedLayer == layer;
}

void SmartComponent::InheritRenderContext()
{
    SmartComponent* parent = FindSmartParent();
    if (parent == nullptr)
        return;
    // The context is shared, not copied, so a flag raised through it is seen by the other
    // components that hold the same pointer. Without a smart ancestor the present context stays in
    // place.
    SetRenderContext(parent->mRenderContext);
    UpdateRenderContextFlag();
}

void SmartComponent::UpdateRenderContextFlag()
{
    // The flag is raised here and never lowered, so one OpenGL component is enough to mark the
    // context for the whole tree that shares it.
    if (mRenderContext != nullptr && IsRenderedWithOpenGL())
        mRenderContext->hasOpenGLContent = true;
}

void SmartComponent::SetRenderContext(RenderContext* context)
{
    mRenderContext = context;
}

bool SmartComponent::HasOpenGLContent() const
{
    if (IsRenderedWithOpenGL())
        return true;
    // A hidden child is passed over together with everything below it. The component's own
    // visibility is not looked at, so a caller that cares has to check it.
    for (const RecordedChild& record : mRecordedChildren)
        if (record.child != nullptr && record.child->isVisible() && record.child->HasOpenGLContent())
            return true;
    return false;
}

// Computes the bounds from the recorded place and not from the present bounds, so rounding errors
// do not add up over many resizes. The children are placed first; the component's own drawables,
// rotation, look and feel scale and size signals follow.
void SmartComponent::UpdateChildrenBounds()
{
    const double width = getWidth();
    const double height = getHeight();
    for (RecordedChild& record : mRecordedChildren)
    {
        SmartComponent* child = record.child.get();
        if (child == nullptr)
            continue;
        double x = 0.0;
        double y = 0.0;
        double w = 0.0;
        double h = 0.0;
        switch (child->mPositionMode)
        {
        // A child recorded at x 50 in a parent 200 wide has relX 0.25. When the parent becomes 301
        // wide, x is 75.25 and ToPixel gives 75.
        case kPositionRelative:
            x = width * record.relX;
            y = height * record.relY;
            w = width * record.relW;
            h = height * record.relH;
            break;
        case kPositionScaled:
        case kPositionDesktopScaled:
        {
            // Scaled children follow the interface scale. Desktop-scaled ones follow half the
            // display scale: a recorded width of 100 stays 100 at a display scale of 2, and
            // becomes 50 at a scale of 1 or without a render context.
            double factor = 0.0;
            if (child->mPositionMode == kPositionScaled)
                factor = GetScale();
            else
                factor = 0.5 * (mRenderContext != nullptr ? mRenderContext->displayScale : 1.0);
            x = record.absX * factor;
            y = record.absY * factor;
            w = record.absW * factor;
            h = record.absH * factor;
            break;
        }
        // A child in another mode, such as kPositionFixed, keeps the bounds it has, and its record
        // is not read.
        default:
            continue;
        }
        const std::optional<int> px = ToPixel(x);
        const std::optional<int> py = ToPixel(y);
        const std::optional<int> pw = ToPixel(w);
        const std::optional<int> ph = ToPixel(h);
        // The four values are applied together or not at all, since a rectangle made partly of old
        // and partly of new values would fit neither size.
        if (!px || !py || !pw || !ph)
        {
            BRENVIK_LOG("gui", kLogInfo, "Child ", record.name, " of ", getName().toStdString(),
                        " keeps its bounds: its recorded place does not scale to this size");
            continue;
        }
        child->setBounds(*px, *py, *pw, *ph);
    }
    UpdateDrawableBounds();
    // The rotation turns about the centre, which moves with the size, so the transform has to be
    // built again after a resize.
    SetRotation(mRotation);
    if (auto* lookAndFeel = dynamic_cast<BaseLookAndFeel*>(mLookAndFeel.get()))
        lookAndFeel->SetScale(GetScale());
    // Sent last, so a receiver finds the children and drawables already in place. Both signals go
    // out on every relayout, whether or not the value differs from the one before.
    if (mHeightChangedSignal != nullptr)
        (*mHeightChangedSignal)(getHeight());
    if (mWidthChangedSignal != nullptr)
        (*mWidthChangedSignal)(getWidth());
}

void SmartComponent::UpdateDrawableBounds()
{
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    SetReferenceBounds(area);
    for (const std::unique_ptr<IDrawable>& drawable : mExtraDrawables)
        if (drawable != nullptr)
            drawable->SetReferenceBounds(area);
}

ADrawable& SmartComponent::GetCurrentDrawable()
{
    // The choice is made once, in the const overload. Casting the const away is valid because this
    // overload is called on an object that is not const.
    return const_cast<ADrawable&>(std::as_const(*this).GetCurrentDrawable());
}

const ADrawable& SmartComponent::GetCurrentDrawable() const
{
    // Disabled comes before hovered, so a disabled widget under the mouse still uses the disabled
    // drawable. In the normal state the component itself is the drawable.
    if (!isEnabled())
        return mDisableDrawable;
    if (IsHovered())
        return mHoverDrawable;
    return *this;
}

void SmartComponent::RefreshTree()
{
    for (RecordedChild& record : mRecordedChildren)
        if (record.child != nullptr)
            record.child->RefreshTree();
}

int SmartComponent::GetAvailableHeightOnDisplay() const
{
    const juce::Point<int> origin = localPointToGlobal(juce::Point<int>());
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(origin);
    if (display == nullptr)
        return std::numeric_limits<int>::max();
    return display->userArea.getHeight() - getY();
}

float SmartComponent::GetScale() const
{
    return mRenderContext != nullptr ? mRenderContext->uiScale : 1.0f;
}

juce::Rectangle<int> SmartComponent::GetScaledBounds() const
{
    return (getBounds().toFloat() * GetScale()).getSmallestIntegerContainer();
}

void SmartComponent::SetSize(int width, int height)
{
    setBounds(getX(), getY(), width, height);
}

void SmartComponent::SetHeight(int height)
{
    setBounds(getX(), getY(), getWidth(), height);
}

void SmartComponent::SetWidth(int width)
{
    setBounds(getX(), getY(), width, getHeight());
}

void SmartComponent::SaveBoundsToParentRecord()
{
    SaveBoundsToParentRecord(getBounds());
}

void SmartComponent::SaveBoundsToParentRecord(juce::Rectangle<int> newBounds)
{
    // The record lives in the nearest smart ancestor, which need not be the direct JUCE parent. If
    // that ancestor has no record of this component, nothing is changed.
    SmartComponent* parent = FindSmartParent();
    if (parent == nullptr || parent->mRecordedChildren.empty())
        return;
    const float scale = parent->GetScale();
    const float parentWidth = static_cast<float>(parent->getWidth());
    const float parentHeight = static_cast<float>(parent->getHeight());
    const juce::Rectangle<float> bounds = newBounds.toFloat();
    for (RecordedChild& record : parent->mRecordedChildren)
    {
        if (record.child.get() != this)
            continue;
        // Both forms are written, so the record also fits after a change of position mode. For a
        // scaled child this reverses the relayout: at a scale of 2 a width of 100 is stored as 50,
        // which UpdateChildrenBounds turns back into 100. An empty parent gives fractions that are
        // not finite, and the relayout refuses those.
        record.relX = bounds.getX() / parentWidth;
        record.relY = bounds.getY() / parentHeight;
        record.relW = bounds.getWidth() / parentWidth;
        record.relH = bounds.getHeight() / parentHeight;
        record.absX = bounds.getX() / scale;
        record.absY = bounds.getY() / scale;
        record.absW = bounds.getWidth() / scale;
        record.absH = bounds.getHeight() / scale;
    }
}

void SmartComponent::SetRotation(float degrees)
{
    mRotation = degrees;
    const juce::AffineTransform base = GetBaseTransform();
    // Without a rotation only the base transform is left, and it is set only where it differs from
    // the present one.
    if (degrees == 0.0f)
    {
        if (getTransform() != base)
            setTransform(base);
        return;
    }
    // The pivot is in the parent's coordinates, where JUCE applies a component's transform. The
    // halves are whole numbers: at x 10 and a width of 101 the centre is 60. The angle goes to
    // JUCE in radians, and the base transform is applied after the rotation.
    const int centreX = getX() + getWidth() / 2;
    const int centreY = getY() + getHeight() / 2;
    setTransform(juce::AffineTransform::rotation(degrees * 0.017453294f, static_cast<float>(centreX),
                                                 static_cast<float>(centreY))
                     .followedBy(base));
}

void SmartComponent::OpenOrClose(int value)
{
    if (value >= 1)
        OpenComponent();
    else
        CloseComponent();
}

// The counterpart of OpenOrClose, and the setter behind the hide attribute: true arrives as 1 and
// closes the component, false arrives as 0 and opens it. Negative values count as 0.
void SmartComponent::CloseOrOpen(int value)
{
    if (value > 0)
        CloseComponent();
    else
        OpenComponent();
}

void SmartComponent::SetAlpha(bool recursive, float alpha)
{
    // The toolkit rounds halves to even and runs alphaChanged only on a change.
    setAlpha(alpha);
    // The recursion follows the recorded children, so a component that was only added to the
    // toolkit's list keeps its alpha. A child's layer is painted inside its parent's, so 0.5 on
    // both shows the child at 0.25.
    if (!recursive)
        return;
    for (RecordedChild& record : mRecordedChildren)
        if (record.child != nullptr)
            record.child->SetAlpha(true, alpha);
}

bool SmartComponent::IsHovered() const
{
    // The false leaves out the case where the mouse is over a child. A simulated press counts as
    // hovering, so the widget then shows its hover drawable without a mouse.
    return isMouseOver(false) || mSimulatedPress;
}

// Takes ownership of the child and records its present place. A child may be registered only once,
// since each record deletes the child it holds. The child is not added to the toolkit's list here;
// that is a separate step.
void SmartComponent::RegisterChild(SmartComponent* child)
{
    if (child == nullptr)
    {
        BRENVIK_LOG("internal", kLogError, "[RegisterChild] null child for component ",
                    getName().toStdString());
        return;
    }
    // An empty parent gives fractions that are not finite; the relayout
    // leaves such a child where it is.
    const float inverseWidth = 1.0f / static_cast<float>(getWidth());
    const float inverseHeight = 1.0f / static_cast<float>(getHeight());
    RecordedChild record;
    // The lookups by name compare with this copy and do not ask the child for its name.
    record.name = child->getName().toStdString();
    record.relX = static_cast<float>(child->getX()) * inverseWidth;
    record.relY = static_cast<float>(child->getY()) * inverseHeight;
    record.relW = static_cast<float>(child->getWidth()) * inverseWidth;
    record.relH = static_cast<float>(child->getHeight()) * inverseHeight;
    // Taken as they stand, without the division by the scale that SaveBoundsToParentRecord makes,
    // so a child in scaled mode should still have its unscaled bounds when it is registered.
    record.absX = child->getX();
    record.absY = child->getY();
    record.absW = child->getWidth();
    record.absH = child->getHeight();
    record.child.reset(child);
    // Read from the record before the move below, which may leave its name empty.
    mLastChildName = record.name;
    mRecordedChildren.push_back(std::move(record));
}

SmartComponent* SmartComponent::ReleaseChildByName(const std::string& name)
{
    for (auto record = mRecordedChildren.begin(); record != mRecordedChildren.end(); ++record)
    {
        if (record->name != name)
            continue;
        // Ownership passes to the caller, who has to delete the child. Unlike RemoveChild, this
        // leaves it in the toolkit's list of children. Where several records share the name, the
        // first one is taken.
        SmartComponent* child = record->child.release();
        mRecordedChildren.erase(record);
        return child;
    }
    return nullptr;
}

void SmartComponent::UnregisterChild(SmartComponent* child)
{
    for (auto record = mRecordedChildren.begin(); record != mRecordedChildren.end(); ++record)
    {
        if (record->child.get() != child)
            continue;
        // Gives up ownership before the record is erased, because erasing it with the pointer
        // still inside would delete the child. The return has to follow at once, since erase
        // invalidates the iterator.
        record->child.release();
        mRecordedChildren.erase(record);
        return;
    }
}

void SmartComponent::DeleteChild(SmartComponent* child)
{
    for (auto record = mRecordedChildren.begin(); record != mRecordedChildren.end(); ++record)
    {
        if (record->child.get() != child)
            continue;
        // The record goes first: the child's destruction may call back here.
        std::unique_ptr<SmartComponent> owned = std::move(record->child);
        mRecordedChildren.erase(record);
        return;
    }
}

void SmartComponent::ClearRecordedChildren()
{
    // The member is empty before the first child is destroyed, so a child whose destruction calls
    // UnregisterChild or GetChild here finds no records instead of a list in the middle of being
    // cleared.
    std::vector<RecordedChild> records = std::move(mRecordedChildren);
    mRecordedChildren.clear();
    records.clear();
}

SmartComponent* SmartComponent::GetChild(const std::string& name, bool recursive, int depth)
{
    // The direct children are all compared before the search goes deeper, so a direct child wins
    // over a deeper one of the same name. A matching record with no child behind it ends the
    // search with null.
    for (RecordedChild& record : mRecordedChildren)
        if (record.name == name)
            return record.child.get();
    if (recursive)
    {
        for (RecordedChild& record : mRecordedChildren)
            if (record.child != nullptr)
                if (SmartComponent* found = record.child->GetChild(name, true, depth + 1))
                    return found;
    }
    // The depth is 0 only in the outermost call, so a failed recursive search is logged once and
    // not again for each component it passed through.
    if (depth == 0)
        BRENVIK_LOG("gui", kLogInfo, "Child ", name, " not found for component ", getName().toStdString(),
                    " - recursive search : ", recursive ? 1 : 0);
    return nullptr;
}

SmartComponent* SmartComponent::GetRequiredChild(const std::string& name, bool recursive,
                                                 const std::string& message)
{
    // The search starts at depth 0, so a miss is logged by GetChild before the exception is
    // thrown. A message given by the caller replaces the standard text entirely, including the
    // child's name.
    SmartComponent* child = GetChild(name, recursive, 0);
    if (child == nullptr)
        throw CException(message.empty() ? "[SmartComponent] Mandatory child " + name + " not found"
                                         : message,
                         "GetRequiredChild", __LINE__);
    return child;
}

std::unique_ptr<SmartComponent> SmartComponent::RemoveChild(const std::string& name, bool recursive,
                                                            int depth)
{
    for (auto record = mRecordedChildren.begin(); record != mRecordedChildren.end(); ++record)
    {
        if (record->name != name)
            continue;
        // The caller receives ownership, and a result that is dropped deletes the child. The
        // record's holder also detaches the child from the toolkit, so a child found deeper down
        // is removed from the component that recorded it.
        std::unique_ptr<SmartComponent> child = std::move(record->child);
        mRecordedChildren.erase(record);
        if (child != nullptr)
            removeChildComponent(child.get());
        return child;
    }
    if (recursive)
    {
        for (RecordedChild& record : mRecordedChildren)
            if (record.child != nullptr)
                if (std::unique_ptr<SmartComponent> found = record.child->RemoveChild(name, true, depth + 1))
                    return found;
    }
    if (depth == 0)
        BRENVIK_LOG("gui", kLogInfo, "Child ", name, " not found for component ", getName().toStdString(),
                    " - recursive search : ", recursive ? 1 : 0);
    return nullptr;
}

bool SmartComponent::SetImagePath(const std::string& key, const std::string& path, bool tryNumbered)
{
    if (path.empty())
        return false;
    // The marker is stored as a value of its own, without asking the image manager. The image
    // getters treat it like a missing key, while GetImagePath still returns it.
    if (path == kNoImage)
    {
        mImagePaths[key] = kNoImage;
        return true;
    }
    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    std::string found;
    // When no file is found the key keeps the path it had, so a failed change does not lose the
    // earlier image.
    if (!images.FindImage(path, found, tryNumbered, true))
        return false;
    mImagePaths[key] = found;
    images.ReloadImageStrip(found);
    return true;
}

// Differs from SetImagePath in that it allows numbered files in the search without being asked,
// does not look for the kNoImage marker, and fetches the image right away so that the work is not
// left to the first paint.
bool SmartComponent::LoadImage(const std::string& key, const std::string& path)
{
    if (path.empty())
        return false;
    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    std::string found;
    if (!images.FindImage(path, found, true, true))
        return false;
    mImagePaths[key] = found;
    images.ReloadImageStrip(found);
    // A strip is read frame by frame when drawn.
    if (GetExtension(found) != ImageStrip::kStripExtension)
        images.GetImage(found);
    return true;
}

const juce::Image& SmartComponent::GetImage(const std::string& key)
{
    const auto stored = mImagePaths.find(key);
    if (stored == mImagePaths.end() || stored->second == kNoImage)
        return NullImage();
    return BrenvikImageManager::GetInstance()->GetImage(stored->second);
}

void SmartComponent::SetDisplayedImage(const juce::Image& image, bool /*imagesChanged*/)
{
    // A juce::Image is a counted handle, so the assignment shares the pixels and does not copy
    // them.
    mBackgroundImage = image;
}

bool SmartComponent::GetImageSize(const std::string& key, int& width, int& height)
{
    const auto stored = mImagePaths.find(key);
    if (stored == mImagePaths.end() || stored->second == kNoImage)
        return false;
    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    // A size that is not positive means the cache cannot answer, and the file is asked instead. On
    // failure width and height are left untouched, so callers must look at the result first.
    if (const auto [w, h] = images.GetCachedImageSize(stored->second); w > 0 && h > 0)
    {
        width = w;
        height = h;
        return true;
    }
    // From the file's header: layouts need sizes before anything is drawn.
    const auto size = BrenvikImageManager::GetImageFileSize(images.GetFullPath(stored->second));
    if (!size)
        return false;
    width = size->first;
    height = size->second;
    return true;
}

const juce::Image& SmartComponent::GetImageDrawable(const std::string& key, int index)
{
    const auto stored = mImagePaths.find(key);
    // Frames count from 1. An index of 0 or less gives the null image, like a missing key or the
    // kNoImage marker, and the manager is not asked.
    if (index < 1 || stored == mImagePaths.end() || stored->second == kNoImage)
        return NullImage();
    return BrenvikImageManager::GetInstance()->GetImageFromStrip(stored->second, index);
}

bool SmartComponent::GetImageFrameSize(const std::string& key, int index, int& width, int& height)
{
    const auto stored = mImagePaths.find(key);
    // The conditions are tested from left to right, so the stored entry is read only after the key
    // is known to exist.
    return index >= 1 && stored != mImagePaths.end() && stored->second != kNoImage &&
           BrenvikImageManager::GetInstance()->GetImageSize(stored->second, index, width, height);
}

juce::Drawable* SmartComponent::GetSvgDrawable(const std::string& path)
{
    return BrenvikImageManager::GetInstance()->GetDrawable(path);
}

const AttributesMap& SmartComponent::GetAttributesMap() const
{
    // Built by the first call and then shared by all instances. The accessors therefore hold no
    // component and receive it as an argument, and what their lambdas capture is captured by value
    // because it outlives this build.
    static const AttributesMap map = []
    {
        constexpr member_function_pointer_tag method;
        constexpr classic_function_tag own;
        // A state colour: read as transparent black when none is set, and
        // cleared by the unset colour; the hover colour also decides whether
        // the widget repaints as the mouse comes and goes.
        const auto stateColourGetter = [](StateColour which)
        {
            return WrapGetter([which](const SmartComponent& c) { return c.GetInheritedStateColour(which); },
                              classic_function_tag());
        };
        const auto stateColourSetter = [](StateColour which)
        {
            return WrapSetter(
                [which](SmartComponent& c, juce::Colour colour)
                {
                    // The whole value is compared, not just the alpha. Another fully transparent
                    // colour, such as 0x00000000, is therefore stored as a colour and does not
                    // clear the setting.
                    const bool unset = colour.getARGB() == kSmartComponentUnsetArgb;
                    if (which == StateColour::HoverFill)
                        c.SetRepaintsOnMouseActivity(!unset);
                    const std::optional<juce::Colour> wanted =
                        unset ? std::nullopt : std::optional<juce::Colour>(colour);
                    if (c.GetStateColour(which) != wanted)
                        c.SetStateColour(which, wanted);
                },
                classic_function_tag());
        };
        const juce::Colour unsetColour(kSmartComponentUnsetArgb);

        // The drawable attributes reach the base drawable, and under their
        // prefixes the state drawables.
        AttributesMap attributes("smartcomponent", ADrawable().GetAttributesMap());
        attributes.DefSubMap("hover-", &SmartComponent::mHoverDrawable, ADrawable().GetAttributesMap())
            .DefSubMap("disable-", &SmartComponent::mDisableDrawable, ADrawable().GetAttributesMap())
            .DefAccessors(
                "title", WrapGetter([](const SmartComponent& c) { return c.getName().toStdString(); }, own),
                WrapSetter(
                    [](SmartComponent& c, const std::string& title)
                    {
                        // The constructor hands the name to both base classes, so a new title goes
                        // through both setters. The getter reads the one held by the toolkit.
                        c.SetName(title);
                        c.setName(juce::String::fromUTF8(title.data(), static_cast<int>(title.size())));
                    },
                    own),
                "", AttributesMap::NotCopied)
            .DefAccessors("x", WrapGetter(&juce::Component::getX, method),
                          WrapSetter([](juce::Component& c, int x)
                                     { c.setBounds(x, c.getY(), c.getWidth(), c.getHeight()); },
                                     own),
                          0)
            .DefAccessors("y", WrapGetter(&juce::Component::getY, method),
                          WrapSetter([](juce::Component& c, int y)
                                     { c.setBounds(c.getX(), y, c.getWidth(), c.getHeight()); },
                                     own),
                          0)
            .DefAccessors("w", WrapGetter(&juce::Component::getWidth, method),
                          WrapSetter(&SmartComponent::SetWidth, method), 0)
            .DefAccessors("h", WrapGetter(&juce::Component::getHeight, method),
                          WrapSetter(&SmartComponent::SetHeight, method), 0)
            .DefImage(SmartComponentNames::kBgImage)
            .DefImage(SmartComponentNames::kBgImageHover)
            .DefImage(SmartComponentNames::kDisableBgImage)
            .DefAccessors("disable", WrapGetter([](const juce::Component& c) { return !c.isEnabled(); }, own),
                          WrapSetter([](juce::Component& c, bool disable) { c.setEnabled(!disable); }, own),
                          false)
            .DefAccessors("url", WrapGetter(&SmartComponent::GetUrl, method),
                          WrapSetter(&SmartComponent::SetUrl, method), "")
            .DefAccessors("should-save-bounds", WrapGetter(&SmartComponent::GetShouldSaveBounds, method),
                          WrapSetter(&SmartComponent::SetShouldSaveBounds, method), true)
            .DefAccessors("intercept-mouse", MouseClickQuery(false), MouseClickSetter(false), true)
            .DefAccessors("allow-click-on-children", MouseClickQuery(true), MouseClickSetter(true), false)
            // Only the component's own flag: a hidden ancestor does not count.
            .DefAccessors(SmartComponentNames::kHide,
                          WrapGetter([](const juce::Component& c) { return !c.isVisible(); }, own),
                          WrapSetter(&SmartComponent::CloseOrOpen, method), false)
            // The resize mode is the view file's: read by name, never set by
            // name (a copy of the widget still takes it).
            .DefAccessors("is-resizing", PositionModeQuery(kPositionRelative),
                          PositionModeSetter(kPositionRelative, kPositionFixed), false,
                          AttributesMap::ReadOnly)
            .DefAccessors("using-scale", PositionModeQuery(kPositionScaled),
                          PositionModeSetter(kPositionScaled, std::nullopt), false, AttributesMap::ReadOnly)
            .DefAccessors("using-desktop-scale", PositionModeQuery(kPositionDesktopScaled),
                          PositionModeSetter(kPositionDesktopScaled, std::nullopt), false,
                          AttributesMap::ReadOnly)
            .DefAccessors("is-opaque", WrapGetter(&juce::Component::isOpaque, method),
                          WrapSetter(&juce::Component::setOpaque, method), false)
            .DefAccessors("bring-to-front-on-click",
                          WrapGetter(&juce::Component::isBroughtToFrontOnMouseClick, method),
                          WrapSetter(&juce::Component::setBroughtToFrontOnMouseClick, method), false)
            .DefReadWrite("bg-image-margin-x", &SmartComponent::mBgImageMarginX, 0.0f)
            .DefReadWrite("bg-image-margin-y", &SmartComponent::mBgImageMarginY, 0.0f)
            .DefReadWrite("bg-image-corners", &SmartComponent::mBgImageCorners, false)
            .DefAccessors("hover-color", stateColourGetter(StateColour::HoverFill),
                          stateColourSetter(StateColour::HoverFill), unsetColour)
            .DefReadWrite("tooltip", &SmartComponent::mTooltipText, "")
            .DefReadWrite("react-to-mouse-when-disabled", &SmartComponent::mReactToMouseWhenDisabled, false)
            .DefAccessors("bg-disable-color", stateColourGetter(StateColour::DisabledFill),
                          stateColourSetter(StateColour::DisabledFill), unsetColour)
            .DefAccessors("text-disable-color", stateColourGetter(StateColour::DisabledText),
                          stateColourSetter(StateColour::DisabledText), unsetColour)
            .DefAccessors("border-disable-color", stateColourGetter(StateColour::DisabledBorder),
                          stateColourSetter(StateColour::DisabledBorder), unsetColour)
            .DefReadWrite("tooltip-delay-ms", &SmartComponent::mTooltipDelayMs, 350)
            .DefReadWrite("check-bounds", &SmartComponent::mCheckBounds, true)
            .DefAccessors(
                "alpha-hit-test", WrapGetter([](const SmartComponent& c) { return !c.mNoAlphaHitTest; }, own),
                WrapSetter([](SmartComponent& c, bool test) { c.mNoAlphaHitTest = !test; }, own), true)
            .DefReadWrite("alpha-hit-test-threshold", &SmartComponent::mAlphaHitTestThreshold, 64.0f / 255.0f)
            .DefAccessors("save-buffer-to-image",
                          WrapGetter([](const juce::Component& c)
                                     { return c.getCachedComponentImage() != nullptr; },
                                     own),
                          WrapSetter(&juce::Component::setBufferedToImage, method), false)
            .DefAccessors("fit-height-to-text",
                          WrapGetter([](const SmartComponent& c) { return c.mFitHeightToText; }, own),
                          WrapSetter(
                              [](SmartComponent& c, bool fit)
                              {
                                  // The two fit switches exclude each other: turning this one on
                                  // turns the width switch off, while turning it off leaves the
                                  // width switch as it is.
                                  c.mFitHeightToText = fit;
                                  if (fit)
                                      c.mFitWidthToText = false;
                              },
                              own),
                          false)
            .DefAccessors("fit-width-to-text",
                          WrapGetter([](const SmartComponent& c) { return c.mFitWidthToText; }, own),
                          WrapSetter(
                              [](SmartComponent& c, bool fit)
                              {
                                  // The mirror of the height switch, so if both are turned on, the
                                  // one set last wins.
                                  c.mFitWidthToText = fit;
                                  if (fit)
                                      c.mFitHeightToText = false;
                              },
                              own),
                          false)
            .DefReadWrite("padding-for-fit-to-text", &SmartComponent::mPaddingForFitToText, 0)
            .DefReadWrite("flex", &SmartComponent::mFlex, -1)
            .DefReadWrite("flex-order", &SmartComponent::mFlexOrder, 0)
            .DefReadWrite("flex-margin-left", &SmartComponent::mFlexMarginLeft, 0)
            .DefReadWrite(SmartComponentNames::kFlexMarginRight, &SmartComponent::mFlexMarginRight, 0)
            .DefReadWrite("flex-margin-top", &SmartComponent::mFlexMarginTop, 0)
            .DefReadWrite("flex-margin-bottom", &SmartComponent::mFlexMarginBottom, 0)
            .DefReadWrite(SmartComponentNames::kMinWidth, &SmartComponent::mMinWidth, 0)
            .DefReadWrite("max-width", &SmartComponent::mMaxWidth, -1)
            .DefReadWrite("min-height", &SmartComponent::mMinHeight, 0)
            .DefReadWrite(SmartComponentNames::kMaxHeight, &SmartComponent::mMaxHeight, -1)
            .DefReadWrite(SmartComponentNames::kAlignSelf, &SmartComponent::mAlignSelf, 0)
            .DefReadWrite("force-scale-resize", &SmartComponent::mForceScaleResize, true)
            .DefAccessors("juceRepaintOnMouseActivity",
                          WrapGetter(&SmartComponent::RepaintsOnMouseActivity, method),
                          WrapSetter(&SmartComponent::SetRepaintsOnMouseActivity, method), false);
        return attributes;
    }();
    return map;
}

std::string SmartComponent::GetImagePath(const std::string& key) const
{
    // An empty result means that the key has no entry. A key set to no image returns the kNoImage
    // marker, so callers must not take a non-empty result for a file.
    const auto path = mImagePaths.find(key);
    return path != mImagePaths.end() ? path->second : std::string();
}

void SmartComponent::FitSizeToImage(const std::string& key)
{
    int width = 0;
    int height = 0;
    if (!GetImageSize(key, width, height))
        return;
    // Only a dimension that is not positive is taken from the image: a widget of 0 by 40 with an
    // image of 120 by 30 becomes 120 by 40.
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

void SmartComponent::SetUrl(const std::string& url)
{
    // A view file or a preset may give anything: only a web address the
    // desktop may open makes the widget a link.
    if (!url.empty() && !IsOpenableWebAddress(url))
    {
        BRENVIK_LOG("gui", kLogWarning, "Widget ", getName().toStdString(), ": refused url \"", url,
                    "\", only http and https addresses of plain characters are opened");
        // A refused address also drops the one set before, so the widget does not stay a link to
        // its old target, and the cursor goes back to normal with it.
        mUrl.clear();
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return;
    }
    // An empty address is accepted and is the way to turn a link back into a plain widget.
    mUrl = url;
    setMouseCursor(url.empty() ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
}

void SmartComponent::SetAccessibilityTexts(const std::string& title, const std::string& description,
                                           const std::string& helpText, bool notify)
{
    setTitle(title);
    setDescription(description);
    setHelpText(helpText);
    if (!notify)
        return;
    // The toolkit may have no handler for the component, for example while it is not on screen;
    // the texts are stored all the same. One title event is sent even if only the description or
    // the help text has changed.
    if (juce::AccessibilityHandler* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
