/*
 * Draws and animates a round or square handle and turns mouse input into calls on its owner. The
 * owner holds a shared look record, which GetPointAttribute fills and SetAttributes copies, so a
 * later change to the record reaches a point only when SetAttributes runs again. Presses, drags
 * and releases carry a proposed centre clamped to the owner, and the owner has to reposition the
 * component itself. Enter and exit set flags that the timer works off by changing mDiameter, which
 * DrawBackground reads at the next paint. Sizes are given at scale 1 and multiplied by the
 * component's height over its reference side.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int kPointTimerMs = 20;
constexpr float kPointHoverDiameter = 15.6f;
// 15.6 / 1.5 gives 10.4, so the handle grows by half when hovered.
constexpr float kPointRestDiameter = 15.6f / 1.5f;
constexpr float kPointRingDiameter = 23.4f;
constexpr juce::uint32 kPointNoColour = 0x00FFFFFFu;
constexpr juce::uint8 kPointHoverFillAlpha = 0x99;
constexpr juce::uint8 kPointRestFillAlpha = 0x4C;
constexpr const char* kPointImageKey = "bg-image";

// Only the exact value 0x00FFFFFF means "not set". Another fully transparent colour, such as
// 0x00000000, is a real choice and is returned as it stands.
juce::Colour PointColourOr(juce::Colour colour, juce::Colour fallback)
{
    return colour.getARGB() == kPointNoColour ? fallback : colour;
}

} // namespace

// The reference side is raised to at least 1 because Scale divides by it. The owner is kept as a
// raw pointer, so it must stay alive for as long as the point can receive mouse events.
DraggablePoint::DraggablePoint(const std::string& name, Owner* owner, int32_t index, juce::Point<int> centre,
                               int32_t referenceSize)
    : SmartComponent(name), mOwner(owner), mIndex(index), mReferenceSize(std::max(1, referenceSize))
{
    setBounds(getX(), getY(), mReferenceSize, mReferenceSize);
    // An owner that has no size yet would mean dividing by zero, so the relative position then
    // stays at (1, 1).
    if (const juce::Component* ownerComponent = OwnerComponent();
        ownerComponent != nullptr && ownerComponent->getWidth() > 0 && ownerComponent->getHeight() > 0)
        mRelativePosition = {static_cast<float>(centre.x) / static_cast<float>(ownerComponent->getWidth()),
                             static_cast<float>(centre.y) / static_cast<float>(ownerComponent->getHeight())};
    // Turns the centre into a top left corner: centre 50 with a side of 24 puts the left edge at
    // 38.
    const float half = static_cast<float>(getWidth()) * 0.5f;
    setBounds(static_cast<int>(static_cast<float>(centre.x) - half),
              static_cast<int>(static_cast<float>(centre.y) - half), getWidth(), getHeight());
    SetRepaintsOnMouseActivity(true);
    if (mOwner != nullptr)
        SetAttributes(mOwner->GetPointAttributes());
}

DraggablePoint::~DraggablePoint()
{
    stopTimer();
}

// Writes straight into the owner's record, so fields read before an exception keep their new
// values. An unknown shape name and the two missing colours keep what the record held, while the
// other fields fall back to the fixed defaults given here. Some of those differ from the struct's
// own, such as a shadow size of 1.5 instead of 0.
void DraggablePoint::GetPointAttribute(Owner& owner, const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    PointAttributes& a = owner.GetPointAttributes();
    const std::string shape = read.Text("pt-shape", "circle");
    if (shape == "circle")
        a.shape = 0;
    else if (shape == "square")
        a.shape = 1;
    a.colour = read.Colour("hl-color", a.colour);
    a.fillColour = read.Colour("pt-fill-color", a.fillColour);
    a.flatDesign = read.Flag("flat-design", false);
    a.image = read.Text("pt-img", "");
    a.filled = read.Flag("pt-fill", false);
    a.circled = read.Flag("circled-pt", false);
    a.circledColour = read.Colour("circled-pt-color", juce::Colour(kPointNoColour));
    a.displayImage = read.Flag("diplay-pt-img", false);
    a.displayOnHover = read.Flag("display-pt-on-hover", false);
    a.displayShadow = read.Flag("display-pt-shadow", false);
    a.shadowColour = read.Colour("pt-shadow-color", juce::Colour(0xFF000000u));
    a.shadowSize = read.Number("pt-shadow-size", 1.5f);
    a.shadowX = read.Number("pt-shadow-x", 0.0f);
    a.shadowY = read.Number("pt-shadow-y", 0.0f);
    a.borderThickness = read.Number("pt-border-thickness", 2.0f);
    a.dotColour = read.Colour("pt-dot-color", juce::Colour(0x00000000u));
    a.dotSize = read.Number("pt-dot-size", 0.0f);
}

// The struct's defaults would draw a white outline. Transparent black is not the "not set" value,
// so PointColourOr keeps it for the fill and the ring instead of replacing it.
DraggablePoint::PointAttributes DraggablePoint::NoLook()
{
    PointAttributes look;
    look.colour = juce::Colour(0x00000000u);
    look.fillColour = juce::Colour(0x00000000u);
    look.circledColour = juce::Colour(0x00000000u);
    return look;
}

// Replaces the whole look, including anything changed through the single setters. An empty image
// path makes no call, so an image set earlier under the key is left alone.
void DraggablePoint::SetAttributes(const PointAttributes& a)
{
    mLook = a;
    if (!a.image.empty())
        SetImagePath(kPointImageKey, a.image, false);
    repaint();
}

void DraggablePoint::SetFilled(bool filled)
{
    if (filled == mLook.filled)
        return;
    mLook.filled = filled;
    repaint();
}

void DraggablePoint::SetFillColour(juce::Colour colour)
{
    if (colour == mLook.fillColour)
        return;
    mLook.fillColour = colour;
    repaint();
}

void DraggablePoint::SetCircled(bool circled)
{
    if (circled == mLook.circled)
        return;
    mLook.circled = circled;
    repaint();
}

void DraggablePoint::SetDisplayImage(bool display)
{
    if (display == mLook.displayImage)
        return;
    mLook.displayImage = display;
    repaint();
}

void DraggablePoint::SetBorderThickness(float thickness)
{
    if (thickness == mLook.borderThickness)
        return;
    mLook.borderThickness = thickness;
    repaint();
}

void DraggablePoint::SetColour(juce::Colour colour)
{
    if (colour == mLook.colour)
        return;
    mLook.colour = colour;
    repaint();
}

// Affects only the opacity of a body that is not filled; the diameter does not change.
void DraggablePoint::SetSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    repaint();
}

// Shows the ring even when the look is not circled, and leaves the look itself untouched.
void DraggablePoint::SetSustain(bool sustain)
{
    if (sustain == mSustain)
        return;
    mSustain = sustain;
    repaint();
}

void DraggablePoint::SetLabelShown(bool shown)
{
    if (shown == mLabelShown)
        return;
    mLabelShown = shown;
    repaint();
}

// A reference side of 24 shown 36 high gives 1.5, which makes the rest diameter 15.6 and the hover
// diameter 23.4.
float DraggablePoint::Scale() const
{
    return static_cast<float>(getHeight()) / static_cast<float>(mReferenceSize);
}

float DraggablePoint::GetRestDiameter() const
{
    return kPointRestDiameter * Scale();
}

float DraggablePoint::GetHoverDiameter() const
{
    return kPointHoverDiameter * Scale();
}

// Owner does not derive from juce::Component, so this is a cross cast at run time. It gives null
// for a null owner and for one that is not a component, and callers must check for that.
juce::Component* DraggablePoint::OwnerComponent() const
{
    return dynamic_cast<juce::Component*>(mOwner);
}

// Half the width serves for both axes, which relies on the component being square.
juce::Point<int> DraggablePoint::Centre() const
{
    return {getX() + getWidth() / 2, getY() + getWidth() / 2};
}

// Both edges are included: in an owner 200 wide, 230 becomes 200 and -5 becomes 0. Without an
// owner component the centre passes through unchanged.
juce::Point<int> DraggablePoint::Clamped(juce::Point<int> centre) const
{
    const juce::Component* owner = OwnerComponent();
    if (owner == nullptr)
        return centre;
    return {std::clamp(centre.x, 0, std::max(0, owner->getWidth())),
            std::clamp(centre.y, 0, std::max(0, owner->getHeight()))};
}

// The flag is set after the owner's callback returns, so PointEntered must not delete the point.
// The same holds for PointExited in mouseExit.
void DraggablePoint::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    DeclarativeUI::GuardCallback("DraggablePoint::mouseEnter",
                                 [&]
                                 {
                                     if (mOwner != nullptr)
                                         mOwner->PointEntered(*this, mIndex, e);
                                     mGrowing = true;
                                     if (!isTimerRunning())
                                         startTimer(kPointTimerMs);
                                 });
}

void DraggablePoint::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    DeclarativeUI::GuardCallback("DraggablePoint::mouseExit",
                                 [&]
                                 {
                                     if (mOwner != nullptr)
                                         mOwner->PointExited(*this, mIndex, e);
                                     mShrinking = true;
                                     if (!isTimerRunning())
                                         startTimer(kPointTimerMs);
                                 });
}

void DraggablePoint::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback("DraggablePoint::mouseDown",
                                 [&]
                                 {
                                     // The stored centre is not clamped, so that drags start from
                                     // the real position; only the reported one is.
                                     mMouseDownCentre = Centre();
                                     if (mOwner != nullptr)
                                         mOwner->PointPressed(*this, mIndex, Clamped(mMouseDownCentre), e);
                                 });
}

// Works from the whole movement since the press, not from the last event, so rounding does not
// build up. Pressed at x 100 and moved by 43, the point is reported at 143. With Ctrl the movement
// is 10.75, cut to 10, which gives 110.
void DraggablePoint::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    DeclarativeUI::GuardCallback(
        "DraggablePoint::mouseDrag",
        [&]
        {
            const juce::Point<float> offset{std::round(e.position.x - e.mouseDownPosition.x),
                                            std::round(e.position.y - e.mouseDownPosition.y)};
            // Ctrl drags finely, for small corrections.
            const float factor = e.mods.isCtrlDown() ? 0.25f : 1.0f;
            const juce::Point<int> centre{mMouseDownCentre.x + static_cast<int>(offset.x * factor),
                                          mMouseDownCentre.y + static_cast<int>(offset.y * factor)};
            if (mOwner != nullptr)
                mOwner->PointDragged(*this, mIndex, Clamped(centre), e);
        });
}

// Reports where the component is now, which is where the owner left it during the drag, rather
// than the mouse position.
void DraggablePoint::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    DeclarativeUI::GuardCallback("DraggablePoint::mouseUp",
                                 [&]
                                 {
                                     if (mOwner != nullptr)
                                         mOwner->PointReleased(*this, mIndex, Clamped(Centre()), e);
                                 });
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("DraggablePoint::mouseDoubleClick",
                                 [&]
                                 {
                                     if (mOwner != nullptr)
                                         mOwner->PointDoubleClicked(*this, mIndex, e);
                                 });
}

void DraggablePoint::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    DeclarativeUI::GuardCallback("DraggablePoint::mouseWheelMove",
                                 [&]
                                 {
                                     // The parent's handler may delete this point, for instance by
                                     // rebuilding its handles. The safe pointer then turns null,
                                     // and it must be tested before mOwner because reading that
                                     // member already needs a live object.
                                     const juce::Component::SafePointer<DraggablePoint> self(this);
                                     // The editor under the point may scroll or zoom.
                                     if (juce::Component* parent = getParentComponent())
                                         parent->mouseWheelMove(e.getEventRelativeTo(parent), wheel);
                                     if (self != nullptr && mOwner != nullptr)
                                         mOwner->PointWheelMoved(*this, mIndex, e, wheel);
                                 });
}

// The coordinates are ignored, so the whole square takes the mouse, including the corners outside
// a drawn circle.
bool DraggablePoint::hitTest(int, int)
{
    // isEnabled answers for the ancestors too.
    return isEnabled() || GetReactToMouseWhenDisabled();
}

// The diameters depend on the height, so a new layout puts the drawn one back to the rest size for
// the current scale.
void DraggablePoint::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    mDiameter = GetRestDiameter();
}

// Growing comes before shrinking, so a quick pass of the mouse still grows to full size and then
// shrinks. At scale 1 the diameter goes from 10.4 to 15.4 in five ticks, and the sixth overshoots
// to 16.4 and is cut to 15.6.
void DraggablePoint::timerCallback()
{
    DeclarativeUI::GuardCallback("DraggablePoint::timerCallback",
                                 [&]
                                 {
                                     bool grown = true;
                                     if (mGrowing)
                                     {
                                         mDiameter += 1.0f;
                                         grown = false;
                                         if (mDiameter > GetHoverDiameter())
                                         {
                                             mDiameter = GetHoverDiameter();
                                             mGrowing = false;
                                             grown = true;
                                         }
                                     }
                                     else if (mShrinking)
                                     {
                                         mDiameter -= 1.0f;
                                         if (mDiameter < GetRestDiameter())
                                         {
                                             mDiameter = GetRestDiameter();
                                             mShrinking = false;
                                         }
                                     }
                                     // A pending shrink keeps the timer running after growth has
                                     // ended; otherwise the point would stay at its hover size.
                                     if (grown && !mShrinking)
                                         stopTimer();
                                     repaint();
                                 });
}

// Paints from back to front: shadow, body, outline, ring, label. One offset, x0, is used for both
// axes of the body, again relying on a square component.
void DraggablePoint::DrawBackground(juce::Graphics& g)
{
    // With display on hover, nothing at all is drawn without the mouse, not even the ring or label
    // of a selected or sustain point.
    const bool over = isMouseOver();
    if (mLook.displayOnHover && !over)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float d = mDiameter;
    const float x0 = (w - d) / 2.0f;
    const float s = Scale();
    const float b = mLook.borderThickness * s;

    if (mLook.displayShadow && mLook.shadowColour.getAlpha() != 0)
    {
        // The gradient is radial and fades out at shadowSize diameters from its centre: 1.5 at a
        // diameter of 10.4 reaches 15.6 pixels. The fill covers just the component's bounds, so a
        // larger shadow is cut off there.
        const float cx = mLook.shadowX * d + w / 2.0f;
        const float cy = mLook.shadowY * d + h / 2.0f;
        g.setGradientFill(juce::ColourGradient(mLook.shadowColour, cx, cy,
                                               mLook.shadowColour.withAlpha(juce::uint8(0)),
                                               cx + mLook.shadowSize * d, cy, true));
        g.fillRect(getLocalBounds());
    }

    // withAlpha replaces the fill colour's own alpha rather than scaling it, so an unfilled body
    // has one of two fixed opacities whatever alpha was configured.
    juce::Colour fill = PointColourOr(mLook.fillColour, mLook.colour);
    // The selected point shows the values of the editor's knobs: it looks
    // hovered.
    if (!mLook.filled)
        fill = fill.withAlpha(over || mSelected ? kPointHoverFillAlpha : kPointRestFillAlpha);

    g.setColour(mLook.colour);
    const juce::Image& image = GetImage(kPointImageKey);
    // A square shows its image whenever there is one, without looking at displayImage, and returns
    // before the ring and the label.
    if (mLook.shape == 1)
    {
        if (image.isNull())
        {
            g.drawRect(juce::Rectangle<float>(x0, x0, d, d), b);
            g.setColour(fill);
            g.fillRect(juce::Rectangle<float>(x0 + b / 2.0f, x0 + b / 2.0f, d - b, d - b));
        }
        else
        {
            g.drawImage(image, juce::Rectangle<float>(x0, x0, d, d).toNearestInt().toFloat());
        }
        return;
    }
    if (mLook.shape != 0)
        return;
    if (!image.isNull() && mLook.displayImage)
    {
        // The image circle also takes in a border's width on each side: a diameter of 10.4 with a
        // border of 2 gives 14.4. The saved state ends the circular clip with this block, since it
        // would otherwise cut off the larger ring.
        const float e = d + 2.0f * b;
        const float x1 = (w - e) / 2.0f;
        juce::Graphics::ScopedSaveState state(g);
        juce::Path circle;
        circle.addEllipse(x1, x1, e, e);
        g.reduceClipRegion(circle);
        g.drawImage(image,
                    juce::Rectangle<float>(std::floor(x1), std::floor(x1), std::ceil(e), std::ceil(e)));
    }
    else
    {
        g.setColour(fill);
        // The outline is centred on the circle's edge, so insetting the fill by half the border
        // makes it end at the outline's inner side. The flat design fills up to the edge itself,
        // under the outline.
        if (mLook.flatDesign)
            g.fillEllipse(x0, x0, d, d);
        else
            g.fillEllipse(x0 + b / 2.0f, x0 + b / 2.0f, d - b, d - b);
        if (mLook.dotSize > 0.0f && mLook.dotColour.getAlpha() != 0)
        {
            // The dot size is a fraction of the drawn diameter, so 0.25 at 10.4 gives 2.6 and the
            // dot grows with the hover animation.
            const float dot = d * mLook.dotSize;
            g.setColour(mLook.dotColour);
            g.fillEllipse((w - dot) / 2.0f, (h - dot) / 2.0f, dot, dot);
        }
        g.setColour(mLook.colour);
        g.drawEllipse(x0, x0, d, d, b);
    }
    if (mLook.circled || mSustain)
    {
        // The ring has 60 percent of its colour's alpha, so 255 becomes 153. Its diameter follows
        // the scale but not mDiameter, so it stays still while the body grows.
        const juce::Colour ring = PointColourOr(mLook.circledColour, mLook.colour);
        const auto alpha =
            static_cast<juce::uint8>(std::min(255L, std::lround(static_cast<float>(ring.getAlpha()) * 0.6f)));
        const float r = kPointRingDiameter * s;
        g.setColour(ring.withAlpha(alpha));
        g.drawEllipse((w - r) / 2.0f, (h - r) / 2.0f, r, r, b * 2.0f / 3.0f);
    }
    if (mLabelShown)
    {
        // The text height follows the animated diameter, from 8.32 at rest to 12.48 when hovered
        // at scale 1. The clamp keeps it above zero.
        g.setFont(GetTextFont().withHeight(std::clamp(0.8f * d, 0.1f, 10000.0f)));
        g.setColour(mLook.colour);
        g.drawFittedText(GetDrawableText(), getLocalBounds(), juce::Justification::centred, 1);
    }
}

} // namespace Brenvik::JuceBrenvikLib
