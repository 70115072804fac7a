// Painting of the widget base: effects, background, highlight, snapshots and
// the OpenGL walk of the tree.
#include <cmath>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// Rounds toward zero, not down: -3.5 becomes -3.
int Truncated(double value)
{
    return static_cast<int>(value);
}

bool HasPositiveSize(juce::Rectangle<int> r)
{
    return r.getWidth() > 0 && r.getHeight() > 0;
}

} // namespace

// The area the component may draw on, in the parent's coordinates like getBounds(); callers that
// paint subtract getPosition(). It starts from the bounds, or from mPaintBoundsRect taken as
// fractions of the size, and is then joined with the areas of the effects, which must be in the
// parent's coordinates too.
juce::Rectangle<int> SmartComponent::GetPaintBounds() const
{
    juce::Rectangle<int> bounds = getBounds();
    if (mPaintBoundsRect.getWidth() > 0.0 && mPaintBoundsRect.getHeight() > 0.0)
    {
        const double w = bounds.getWidth();
        const double h = bounds.getHeight();
        // Each product truncated toward zero, then moved by the position.
        bounds = {bounds.getX() + Truncated(w * mPaintBoundsRect.getX()),
                  bounds.getY() + Truncated(h * mPaintBoundsRect.getY()),
                  Truncated(w * mPaintBoundsRect.getWidth()), Truncated(h * mPaintBoundsRect.getHeight())};
    }
    juce::Rectangle<int> effects;
    // The first effect's area is taken even when it is empty. That does no harm to the later ones,
    // because getUnion() ignores an empty operand.
    bool first = true;
    for (const std::unique_ptr<IComponentFX>& effect : mComponentFX)
    {
        if (effect == nullptr)
            continue;
        const juce::Rectangle<int> area = effect->GetBounds();
        if (first)
            effects = area;
        else if (HasPositiveSize(area))
            effects = effects.getUnion(area);
        first = false;
    }
    if (effects.isEmpty())
        return bounds;
    // Bounds without a size are left out, so a component of size zero still gets the area of its
    // effects.
    return HasPositiveSize(bounds) ? effects.getUnion(bounds) : effects;
}

// No value means that the children are not clipped, which differs from an empty path, inside which
// nothing would show.
std::optional<juce::Path> SmartComponent::GetChildrenClipPath() const
{
    if (!mClipChildren)
        return std::nullopt;
    return mClipInsideBorders ? GetInnerShapePath() : GetShapePath();
}

juce::Path SmartComponent::GetShapePath() const
{
    return ComponentShape::ToPath(GetComponentOutline());
}

juce::Path SmartComponent::GetInnerShapePath() const
{
    return ComponentShape::ToPath(GetComponentInnerOutline());
}

// Compares addresses, not contents. The parts of a state drawable that is not the current one do
// not count, so a change to the hover look of a widget that is not hovered causes no repaint
// through RepaintDrawable().
bool SmartComponent::PaintsDrawable(const IDrawable& drawable) const
{
    const ADrawable& current = GetCurrentDrawable();
    if (&drawable == &current || &drawable == &current.GetBackground() || &drawable == &current.GetBorder() ||
        &drawable == &current.GetTextPart() || &drawable == &current.GetForeground())
        return true;
    for (const std::unique_ptr<IDrawable>& extra : mExtraDrawables)
        if (extra.get() == &drawable)
            return true;
    return false;
}

// Paints a single part of the current state's look. The order of the parts is decided by
// DrawBackground(), and a subclass can replace parts by overriding this method. Both fills are cut
// to the outline of the current drawable.
void SmartComponent::PaintDrawablePart(juce::Graphics& g, DrawablePart part)
{
    ADrawable& current = GetCurrentDrawable();
    switch (part)
    {
    case DrawablePart::BackgroundFill:
        current.GetBackground().PaintInBounds(g, current.GetOutlinePath());
        break;
    case DrawablePart::Border:
        current.PaintBorder(g);
        break;
    case DrawablePart::Text:
        current.PaintText(g);
        break;
    case DrawablePart::ExtraDrawables:
        for (const std::unique_ptr<IDrawable>& extra : mExtraDrawables)
            if (extra != nullptr)
                extra->Paint(g);
        break;
    case DrawablePart::OverlayFill:
        current.GetForeground().PaintInBounds(g, current.GetOutlinePath());
        break;
    }
}

// Asks the component itself, not GetCurrentDrawable(). PaintBorderHighlight() picks its contrast
// colour from this value.
juce::Colour SmartComponent::GetBackgroundFillColour() const
{
    return GetBackground().GetColour();
}

juce::Colour SmartComponent::GetCurrentTextColour() const
{
    return GetCurrentDrawable().GetTextColour();
}

// Turns the excluded fractions into whole pixels in the component's own coordinates: {0.5, 0, 0.5,
// 1} on a 40 by 20 widget gives (20, 0, 20, 20). The result can be empty, also when a small
// fraction truncates to 0, so callers test it before clipping.
juce::Rectangle<int> SmartComponent::GetExcludedArea() const
{
    if (mExcludedRegion.getWidth() <= 0.0f || mExcludedRegion.getHeight() <= 0.0f)
        return {};
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    return {static_cast<int>(mExcludedRegion.getX() * w), static_cast<int>(mExcludedRegion.getY() * h),
            static_cast<int>(mExcludedRegion.getWidth() * w),
            static_cast<int>(mExcludedRegion.getHeight() * h)};
}

// Stores the parent's answer in this component. Both paint() and RenderOpenGL() call it before
// they read the flag, and paintOverChildren() relies on the value left by paint(), which the
// toolkit runs first in a frame.
void SmartComponent::UpdateAncestorPaintsFromSnapshot()
{
    const SmartComponent* parent = FindSmartParent();
    mAncestorPaintsFromSnapshot = parent != nullptr && parent->IsPaintedFromSnapshot();
}

ComponentFXStack SmartComponent::CreateComponentFXFromXML(const XmlNode* node, const XmlNode* style,
                                                          SShared& shared)
{
    return ComponentFXStack::CreateFromXML(*this, node, style, shared);
}

void SmartComponent::DrawEffects(juce::Graphics& g, IComponentFX::Layer layer)
{
    // Moved from the parent's coordinates to the component's own, which is what the graphics
    // context uses: paint bounds (15, 15, 50, 30) of a widget at (20, 20) become (-5, -5, 50, 30).
    const juce::Rectangle<int> area = GetPaintBounds() - getPosition();
    for (const std::unique_ptr<IComponentFX>& effect : mComponentFX)
        if (effect != nullptr && effect->GetLayer() == layer)
            effect->Draw(g, area);
}

// Draws one of three things: the stored snapshot, nothing when an ancestor's snapshot already
// holds this component, or the live look. The method is entered again while a snapshot is being
// taken; RefreshSnapshot() has then switched mPaintFromSnapshot off, so the inner call takes the
// live path.
void SmartComponent::paint(juce::Graphics& g)
{
    Guarded("paint",
            [&]
            {
                juce::Graphics::ScopedSaveState state(g);
                if (const juce::Rectangle<int> excluded = GetExcludedArea(); !excluded.isEmpty())
                    g.excludeClipRegion(excluded);
                UpdateAncestorPaintsFromSnapshot();
                // The toolkit's frames refresh no snapshot: the first paint
                // after a request takes it, so that nothing blank shows.
                if (mPaintFromSnapshot && mSnapshotDirty)
                    RefreshSnapshot();
                // With no valid image, as when there is no display, nothing is drawn at all. The
                // toolkit still paints the children afterwards; they find the flag through
                // UpdateAncestorPaintsFromSnapshot() and leave at the next test.
                if (mPaintFromSnapshot)
                {
                    g.setOpacity(1.0f);
                    if (mSnapshot.isValid())
                        g.drawImage(mSnapshot, getLocalBounds().toFloat());
                    return;
                }
                if (mAncestorPaintsFromSnapshot)
                    return;
                // Painting live drops the old image, so a later switch back to the snapshot has to
                // take a new one.
                mSnapshot = juce::Image();
                DrawEffects(g, IComponentFX::kLayerBeforeBackground);
                UpdateBeforePaint();
                DrawBackground(g);
                DrawEffects(g, IComponentFX::kLayerAfterBackground);
                if (IsPaintingLayer(RenderContext::PaintedLayer::kOverOpenGL))
                {
                    // Overwrites what was drawn above with full transparency. Filling through the
                    // graphics object would blend, and a transparent colour would then change
                    // nothing; replacing the contents needs the low-level context. The children
                    // are painted later and are not wiped.
                    g.getInternalContext().setFill(juce::Colours::transparentBlack);
                    g.getInternalContext().fillRect(getLocalBounds(), /*replaceExistingContents=*/true);
                }
            });
}

// Needs no drawing of its own for a snapshot: the image was taken with this method running live,
// so the highlight and the effects over the children are already in it.
void SmartComponent::paintOverChildren(juce::Graphics& g)
{
    Guarded("paintOverChildren",
            [&]
            {
                if (mPaintFromSnapshot)
                    return;
                {
                    // The inner block ends the clipping before the effects are drawn, so the
                    // excluded area cuts the highlight but not the effects over the children. In
                    // paint() it cuts the effects as well.
                    juce::Graphics::ScopedSaveState state(g);
                    if (const juce::Rectangle<int> excluded = GetExcludedArea(); !excluded.isEmpty())
                        g.excludeClipRegion(excluded);
                    if (!mAncestorPaintsFromSnapshot)
                        PaintBorderHighlight(g);
                }
                if (!mAncestorPaintsFromSnapshot)
                    DrawEffects(g, IComponentFX::kLayerOverChildren);
            });
}

// Picks the key for the current state by the presence of an entry in mImagePaths, whatever its
// value. A disabled widget without a disabled image falls through to the hover test. The plain key
// is returned without a check, so it may have no entry.
std::string SmartComponent::GetCurrentBackgroundImageKey() const
{
    if (!isEnabled() && mImagePaths.count(std::string(SmartComponentNames::kDisableBgImage)) != 0)
        return std::string(SmartComponentNames::kDisableBgImage);
    if (IsHovered() && mImagePaths.count(std::string(SmartComponentNames::kBgImageHover)) != 0)
        return std::string(SmartComponentNames::kBgImageHover);
    return std::string(SmartComponentNames::kBgImage);
}

// Paints from back to front: fill, image, noise, border, text, extra drawables, overlay. The noise
// therefore lies over the image but under the border and the text.
void SmartComponent::DrawBackground(juce::Graphics& g)
{
    // A ready background image stands for the whole look: it is stretched over the bounds and the
    // border, text and overlay are skipped.
    if (mBackgroundImage.isValid())
    {
        g.setOpacity(1.0f);
        g.drawImage(mBackgroundImage, getLocalBounds().toFloat());
        return;
    }
    PaintDrawablePart(g, DrawablePart::BackgroundFill);

    const std::string key = GetCurrentBackgroundImageKey();
    const auto stored = mImagePaths.find(key);
    const std::string path = stored != mImagePaths.end() ? stored->second : std::string();
    const float scale = GetScale();
    // A margin of 5 at scale 1 leaves a 60 by 40 widget the target (10, 10, 40, 20). Margins too
    // large for the widget would give a negative size, which is held at 0.
    const float mx = mBgImageMarginX * scale;
    const float my = mBgImageMarginY * scale;
    // Twice the margin on each side.
    const juce::Rectangle<float> target(2.0f * mx, 2.0f * my,
                                        std::max(0.0f, static_cast<float>(getWidth()) - 4.0f * mx),
                                        std::max(0.0f, static_cast<float>(getHeight()) - 4.0f * my));
    const ADrawable& current = GetCurrentDrawable();
    // Narrows the clip of the graphics it is given and does not undo it, so each caller opens a
    // saved state first.
    const auto clipToCorners = [&](juce::Graphics& graphics)
    {
        if (mBgImageCorners && current.GetCornerSize() > 0.0f)
            graphics.reduceClipRegion(ComponentShape::ToPath(current.GetOutline()));
    };
    // The length test comes first because size() - 4 would wrap around for a shorter path. The
    // match is case-sensitive, and a vector path that gives no drawable draws nothing: the bitmap
    // branch is not tried for it.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0)
    {
        if (juce::Drawable* svg = GetSvgDrawable(path))
        {
            // Black in the image is drawn in the text colour of the state.
            const juce::Colour text = GetCurrentTextColour();
            // The colour is changed in the drawable itself, which outlives this call. Without the
            // change back below, a later paint in another text colour would find no black to
            // replace.
            const bool replaced = svg->replaceColour(juce::Colours::black, text);
            g.setColour(text);
            svg->drawWithin(g, target, juce::RectanglePlacement::centred, 1.0f);
            if (replaced)
                svg->replaceColour(text, juce::Colours::black);
        }
    }
    else if (const juce::Image& image = GetImage(key); image.isValid())
    {
        juce::Graphics::ScopedSaveState state(g);
        clipToCorners(g);
        g.setOpacity(1.0f);
        g.drawImage(image, target);
    }

    if (mNoise)
    {
        // Tiled from the top left corner over the whole bounds; the image margins do not apply to
        // it.
        if (const juce::Image& noise = GetImage(std::string(SmartComponentNames::kBgNoiseTexture));
            noise.isValid())
        {
            juce::Graphics::ScopedSaveState state(g);
            clipToCorners(g);
            g.setTiledImageFill(noise, 0, 0, mNoiseAlpha);
            g.fillRect(getLocalBounds());
        }
    }
    PaintDrawablePart(g, DrawablePart::Border);
    PaintDrawablePart(g, DrawablePart::Text);
    PaintDrawablePart(g, DrawablePart::ExtraDrawables);
    PaintDrawablePart(g, DrawablePart::OverlayFill);
}

// The compared value, a fully transparent white, means that there is no overlay. paint() does not
// call this method: a widget calls it after its own drawing, or the overlay would lie underneath.
void SmartComponent::PaintDisabledOverlay(juce::Graphics& g)
{
    if (isEnabled() || mDisabledOverlayColour == juce::Colour(0x00ffffffu))
        return;
    FillShape(g, mDisabledOverlayColour);
}

// Both marks can be on together. They share the outline and the stroke width, so the contrast
// border, drawn last, covers the red stroke and leaves the red tint inside.
void SmartComponent::PaintBorderHighlight(juce::Graphics& g)
{
    // The base drawable's outline, whichever state drawable is current.
    const juce::Path outline = ComponentShape::ToPath(static_cast<const ADrawable&>(*this).GetOutline());
    if (mHighlighted)
    {
        g.setColour(juce::Colour(juce::uint8(0xff), juce::uint8(0), juce::uint8(0), juce::uint8(0x33)));
        g.fillPath(outline);
        g.setColour(juce::Colour(0xffff0000u));
        g.strokePath(outline, juce::PathStrokeType(3.0f));
    }
    if (mContrastBorder)
    {
        const juce::Colour fill = GetBackgroundFillColour();
        juce::Colour border = juce::Colour(0xffffff00u);
        // A fully transparent fill has no brightness worth measuring and keeps the yellow border.
        // A partly transparent one is judged as if it were opaque.
        if (fill.getAlpha() != 0)
        {
            const double r = fill.getRed();
            const double gr = fill.getGreen();
            const double b = fill.getBlue();
            // The weights add up to 1, so the result runs from 0 to 1. Pure red gives sqrt(0.241),
            // about 0.49, and a white border; pure green gives about 0.83 and a black one.
            const double brightness = std::sqrt(0.241 * r * r + 0.691 * gr * gr + 0.068 * b * b) / 255.0;
            border = brightness >= 0.5 ? juce::Colours::black : juce::Colours::white;
        }
        g.setColour(border);
        g.strokePath(outline, juce::PathStrokeType(3.0f));
    }
}

void SmartComponent::RepaintDrawable(IDrawable& drawable)
{
    if (!PaintsDrawable(drawable))
        return;
    // Rounded outwards, so that pixels partly covered by the drawable are repainted too.
    const juce::Rectangle<int> area = drawable.GetBounds().getSmallestIntegerContainer();
    const juce::Rectangle<int> visible = area.getIntersection(GetPaintBounds() - getPosition());
    if (visible.isEmpty())
        return;
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
    {
        repaint(visible);
        return;
    }
    // The parent repaints: the area may reach beyond the bounds.
    juce::Rectangle<int> inParent = visible + getPosition();
    // The transform acts on the component as placed in its parent, so it is applied after the
    // position has been added.
    if (isTransformed())
        inParent = inParent.toFloat().transformedBy(getTransform()).getSmallestIntegerContainer();
    parent->repaint(inParent);
}

// Goes down the tree and takes the snapshots that are due. It stops at a component that takes one,
// since that image includes the children; hidden children are passed over and keep their request.
void SmartComponent::RefreshSnapshot()
{
    if (mPaintFromSnapshot && mSnapshotDirty)
    {
        // Must be off while the image is made. Otherwise paint() would find a dirty snapshot, call
        // this method again and never come to an end.
        mPaintFromSnapshot = false;
        mSnapshot = CreateSnapshot();
        mPaintFromSnapshot = true;
        // Cleared even when no image could be made, so the attempt is not repeated until a new
        // request comes.
        mSnapshotDirty = false;
        return;
    }
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->isVisible())
            smart->RefreshSnapshot();
}

// Gives an image in the pixels of the display that holds the component's top left corner, so a
// scale of 2 doubles both sides. A position on no display gives an invalid image, and callers must
// expect that.
juce::Image SmartComponent::CreateSnapshot()
{
    const juce::Point<int> origin = localPointToGlobal(juce::Point<int>());
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(origin);
    if (display == nullptr)
        return {};
    const float scale = static_cast<float>(display->scale);
    const juce::Image software = createComponentSnapshot(getLocalBounds(), true, scale);
    // Copied into an image with an alpha channel, because an opaque component's snapshot comes
    // without one.
    juce::Image image(juce::Image::ARGB, software.getWidth(), software.getHeight(), true);
    juce::Graphics g(image);
    g.drawImageAt(software, 0, 0);

    // The OpenGL content is drawn over the software snapshot; without an
    // OpenGL context current on this thread (the render thread's is not the
    // message thread's) the software snapshot is the whole of it.
    RenderContext* context = mRenderContext;
    if (context != nullptr && context->openGL != nullptr && context->hasOpenGLContent && HasOpenGLContent() &&
        isVisible() && juce::OpenGLContext::getCurrentContext() != nullptr)
    {
        IOpenGLCalls& gl = *context->openGL;
        // Pushed before the stacks are read: back() on an empty stack is undefined. PopClip()
        // below takes it off again once the frame has been read.
        context->PushClip(getLocalBounds());
        gl.SetScissor(context->scissorStack.back());
        gl.SetViewport(context->viewportStack.back());
        gl.ClearFrame();
        const int rootHeight = context->root != nullptr ? context->root->getHeight() : getHeight();
        // The offset moves the component to the lowest rows of the root, which are the first rows
        // of the frame buffer. With a root 100 high and a component 60 high it is 40: a child at y
        // 5, 20 high, ends at 65 and starts at row 35, just as 60 - 25 would give.
        RenderOpenGL({0, std::max(0, rootHeight - getHeight())});
        const juce::Image frame = gl.ReadBackFrame(context->viewportStack.back());
        context->PopClip();
        if (frame.isValid())
        {
            juce::Graphics::ScopedSaveState state(g);
            // The rows of a frame read back from OpenGL run from bottom to top, so the picture is
            // turned over before it is laid on the image.
            g.addTransform(juce::AffineTransform::verticalFlip(static_cast<float>(image.getHeight())));
            g.drawImage(frame, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
    }
    return image;
}

// Walks the tree for one OpenGL frame. The offset is this component's place in the root, and each
// level adds the child's position. Own content comes first, then the children over it, then the
// overlay colour. A component painted from a snapshot, or without a context, ends the walk for
// everything below it.
void SmartComponent::RenderOpenGL(juce::Point<int> offset)
{
    UpdateAncestorPaintsFromSnapshot();
    RenderContext* context = mRenderContext;
    if (IsPaintedFromSnapshot() || context == nullptr)
        return;
    IOpenGLCalls* gl = context->openGL;
    if (IsRenderedWithOpenGL())
        RenderOpenGLContent();

    // With no root there is no height to flip against, so the content is drawn without clip areas,
    // transforms or overlays.
    if (context->root == nullptr)
    {
        for (const auto& [child, bounds] : GetOpenGLChildren())
            child->RenderOpenGL(offset + bounds.getPosition());
        return;
    }

    const int rootHeight = context->frameHeight > 0 ? context->frameHeight : context->root->getHeight();
    for (const auto& [child, bounds] : GetOpenGLChildren())
    {
        juce::Rectangle<int> area =
            bounds.toFloat().transformedBy(context->transform).getSmallestIntegerContainer() + offset;
        // OpenGL counts rows from the bottom, so the lower edge becomes the start: a panel at y
        // 20, 60 high, in a frame 100 high starts at 100 - 80 = 20.
        area.setY(rootHeight - area.getBottom());
        context->PushClip(area);

        const bool transformed = child->isTransformed();
        // A rotation goes to the model view and leaves the clip area as it is. Other transforms
        // are gathered in context->transform, which shapes the clip areas of the levels below.
        const bool rotated = transformed && child->mRotation != 0.0f;
        const juce::AffineTransform childTransform = child->getTransform();
        if (rotated && gl != nullptr)
            gl->PushRotation(-child->mRotation, bounds.getCentre().toFloat());
        else if (transformed && !rotated)
            context->transform = context->transform.followedBy(childTransform);

        const juce::Rectangle<int> viewport = context->viewportStack.back();
        // A child clipped away entirely is skipped with all its descendants, but the steps after
        // this block still run, so that pushes and pops stay paired.
        if (HasPositiveSize(viewport))
        {
            // Containers without content of their own cause no OpenGL call, yet the walk goes on
            // through them to the widgets inside.
            if (child->IsRenderedWithOpenGL() && gl != nullptr)
            {
                gl->SetScissor(context->scissorStack.back());
                gl->SetViewport(viewport);
                gl->PrepareComponentDrawing();
            }
            child->RenderOpenGL(offset + bounds.getPosition());
        }

        if (rotated && gl != nullptr)
            gl->PopModelView();
        else if (transformed && !rotated && childTransform.getDeterminant() != 0.0f)
            context->transform = context->transform.followedBy(childTransform.inverted());

        context->PopClip();
        // The child has left its own clip set in OpenGL, so the parent's is put back for what
        // follows. For a child of the root the stack may be empty by now, and there is nothing to
        // restore.
        if (child->IsRenderedWithOpenGL() && gl != nullptr && !context->viewportStack.empty())
        {
            gl->SetScissor(context->scissorStack.back());
            gl->SetViewport(context->viewportStack.back());
        }
    }

    // Drawn after the children to cover them. Where the walk starts with empty stacks, the
    // starting component has no clip area and gets no overlay.
    if (mOpenGLOverlayColour.getAlpha() != 0 && gl != nullptr && !context->viewportStack.empty())
    {
        gl->SetScissor(context->scissorStack.back());
        gl->SetViewport(context->viewportStack.back());
        gl->FillRectangle(getLocalBounds(), {getWidth(), getHeight()}, mOpenGLOverlayColour);
    }
}

// Holds the visible widget children with their bounds, from back to front, also those without
// OpenGL content, since one may contain a widget that has some. Children that are not a
// SmartComponent are left out together with what they hold. The pointers are not owned.
std::vector<SmartComponent::OpenGLChild> SmartComponent::GetOpenGLChildren() const
{
    std::vector<OpenGLChild> children;
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->isVisible())
            children.emplace_back(smart, smart->getBounds());
    return children;
}

void SmartComponent::TriggerOpenGLRepaint()
{
    if (mRenderContext != nullptr && mRenderContext->openGL != nullptr && isShowing())
        mRenderContext->openGL->TriggerRepaint();
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
