/*
 * Draws a line whose place shows one parameter's value, and turns mouse drags on it into stepped
 * edits of that parameter. Create builds it from XML, and SetAttributes reads its look and
 * margins. A drag on the line or on the selector child ends in SetValueFromMouse, which writes to
 * the controller and leaves the drawn position alone. The position changes in UpdateViewFromModel,
 * which ParamChanged calls, and UpdateCursorPosition then turns it into coordinates. Painting, hit
 * testing and the pointer's return point all read the resulting bounds, so these must be up to
 * date before any of them runs.
 */
#include "jucebrenviklib/src/toolkit/widgets/Cursor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The largest finite float, passed where the attribute reader asks for a maximum, so that no
// finite length exceeds it.
constexpr float kCursorMaxLength = std::numeric_limits<float>::max();

// value held inside lower .. upper, the lower bound winning when they cross
// (a line wider than the room it moves in).
float CursorLimited(float value, float lower, float upper)
{
    return value < lower ? lower : std::min(value, upper);
}

} // namespace

Cursor::Cursor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), ISmartComponentListener(name)
{
}

Cursor::~Cursor() = default;

// A unique_ptr holds the cursor until the end, so an exception from reading attributes or binding
// frees it. The caller receives a raw pointer and with it the ownership. The selector is not known
// yet here; UpdateAfterChildrenLoading finds it later.
Cursor* Cursor::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = RequireFirstParamId(parameters, "cursor " + name);
    auto cursor = std::make_unique<Cursor>(name, shared.mGenerator, id);
    cursor->SetAttributes(node, shared);
    cursor->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // The line shows the value from the start, not only after a change.
    cursor->UpdateViewFromModel(id);
    return cursor.release();
}

// Lengths are stored as written and multiplied by GetScale() where they are used, so a change of
// scale needs no second reading of the XML.
void Cursor::SetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const XMLUtils::NumericConstants& constants = shared.mNumericConstants;
    const auto length = [&](const char* attribute, float defaultValue)
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(attribute, node, style, defaultValue, constants,
                                                            kCursorMaxLength);
    };
    // Read before the margins are checked, because the direction decides which pair of margins is
    // refused.
    mHorizontal = XMLUtils::GetAttributeBool("horizontal", node, style, false, constants);
    mMarginTop = length("margin-top", 0.0f);
    mMarginBottom = length("margin-bottom", 0.0f);
    mMarginLeft = length("margin-left", 0.0f);
    mMarginRight = length("margin-right", 0.0f);
    const std::string name = getName().toStdString();
    // UpdateCursorPosition reads just the two margins along the motion, so one across it would
    // have no effect; it is refused instead. The test is for more than zero, so an explicit margin
    // of 0 passes in either direction.
    if (mHorizontal && (mMarginTop > 0.0f || mMarginBottom > 0.0f))
        throw CException(
            name + ": you cannot use margin-top or margin-bottom attr if cursor drag direction is horizontal",
            "SetAttributes", __LINE__);
    if (!mHorizontal && (mMarginLeft > 0.0f || mMarginRight > 0.0f))
        throw CException(
            name + ": you cannot use margin-left or margin-right attr if cursor drag direction is vertical",
            "SetAttributes", __LINE__);
    mThickness = length("cursor-thickness", 5.0f);
    mCursorColour = AColour::GetOptionalColourAttribute("cursor-color", node, style, shared)
                        .value_or(juce::Colour(0xFF000000u));
    mCornerSize = length("cursor-corner-size", 0.0f);
    mSelectorHoverOnly = XMLUtils::GetAttributeBool("selector-hover-only", node, style, false, constants);
    mSelectorClampToEdges =
        XMLUtils::GetAttributeBool("selector-clamp-to-edges", node, style, false, constants);
    // Alpha 0 by default: the overlay is still filled on each paint but leaves no mark.
    mOverlayColour = AColour::GetOptionalColourAttribute("upper-overlay-color", node, style, shared)
                         .value_or(juce::Colour(0x00FFFFFFu));
}

// ---- Geometry ----

void Cursor::UpdateCursorPosition()
{
    const float s = GetScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (mHorizontal)
    {
        const float ml = mMarginLeft * s;
        const float mr = mMarginRight * s;
        const float cx = (w - ml - mr) * mPosition + ml;
        const float right = w - mr;
        // When the margins exceed the width, cx can lie beyond right: width 100 with margins 60
        // and 60 gives cx 60 and right 40 at position 0. Taking the smaller one keeps the
        // overlay's width at 0 instead of -20.
        mOverlayX = std::min(right, cx);
        mOverlayY = 0.0f;
        mOverlayWidth = right - std::min(right, cx);
        const float half = mCursorWidth / 2.0f;
        mCursorX = (mSelectorClampToEdges ? CursorLimited(cx, ml + half, right - half) : cx) - half;
        // The selector is limited by its own half width, not the line's, so near an edge the
        // centres of the two can differ. Its place across the motion is kept.
        if (mSelector != nullptr)
        {
            const float halfSelector = static_cast<float>(mSelector->getWidth()) / 2.0f;
            const float x =
                mSelectorClampToEdges ? CursorLimited(cx, ml + halfSelector, right - halfSelector) : cx;
            mSelector->setCentrePosition(static_cast<int>(x), mSelector->getY() + mSelector->getHeight() / 2);
        }
        return;
    }
    const float mt = mMarginTop * s;
    const float mb = mMarginBottom * s;
    // Y grows downwards while the value grows upwards, hence 1 - mPosition: position 1 lies at the
    // top margin and 0 at the bottom one.
    const float cy = (1.0f - mPosition) * (h - mt - mb) + mt;
    const float bottom = h - mb;
    mOverlayX = 0.0f;
    mOverlayY = std::min(bottom, cy);
    mOverlayHeight = bottom - std::min(bottom, cy);
    const float half = mCursorHeight / 2.0f;
    mCursorY = (mSelectorClampToEdges ? CursorLimited(cy, mt + half, bottom - half) : cy) - half;
    if (mSelector != nullptr)
    {
        const float halfSelector = static_cast<float>(mSelector->getHeight()) / 2.0f;
        const float y =
            mSelectorClampToEdges ? CursorLimited(cy, mt + halfSelector, bottom - halfSelector) : cy;
        mSelector->setCentrePosition(mSelector->getX() + mSelector->getWidth() / 2, static_cast<int>(y));
    }
}

// Sets the line's two sizes and the overlay's size across the motion. The overlay's size along the
// motion depends on the position and is set by UpdateCursorPosition, which must come last because
// it halves the line's thickness to centre it.
void Cursor::UpdateSizes()
{
    const float thickness = mThickness * GetScale();
    if (mHorizontal)
    {
        mCursorWidth = thickness;
        mCursorHeight = static_cast<float>(getHeight());
        mOverlayHeight = static_cast<float>(getHeight());
    }
    else
    {
        mCursorWidth = static_cast<float>(getWidth());
        mCursorHeight = thickness;
        mOverlayWidth = static_cast<float>(getWidth());
    }
    UpdateCursorPosition();
}

void Cursor::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Null when there is no such child; the cursor then works with the line alone, which is why
    // each use of mSelector tests it first.
    mSelector = GetChild(getName().toStdString() + kSelectorSuffix, false);
    if (mSelector != nullptr)
    {
        mSelector->AddListener(this);
        if (mSelectorHoverOnly)
            mSelector->setVisible(false);
    }
    // Needed even if the position has not changed: the selector has just become known and has not
    // been placed yet.
    UpdateSizes();
}

void Cursor::UpdateChildrenBounds()
{
    // The base goes first, so that the selector's width and height are read after it has run.
    SmartComponent::UpdateChildrenBounds();
    UpdateSizes();
}

void Cursor::UpdateViewFromModel(uint32_t)
{
    float value = GetParameterController(-1).GetValue();
    // std::clamp would let NaN through, and NaN equals nothing, so the check below would never
    // stop it and it would spread into the coordinates. It is shown as 0.
    value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (value == mPosition)
        return;
    mPosition = value;
    UpdateCursorPosition();
    repaint();
}

void Cursor::DrawBackground(juce::Graphics& g)
{
    // The overlay starts at the line's centre, so the line is painted after it; otherwise the
    // overlay would tint half of the line.
    g.setColour(mOverlayColour);
    g.fillRect(GetOverlayBounds());
    g.setColour(mCursorColour);
    if (mCornerSize > 0.0f)
        g.fillRoundedRectangle(GetLineBounds(), mCornerSize * GetScale());
    else
        g.fillRect(GetLineBounds());
}

// The area is the smallest rectangle around both line and selector, so gaps between them count
// too. A line at 47.5 to 52.5 over the full height 40 with a selector at (45, 30), 10 by 10, takes
// x 45 to 55 at every height. A selector hidden until hover counts as well, so entering its place
// can show it. A line with no area takes no mouse at all.
bool Cursor::hitTest(int x, int y)
{
    juce::Rectangle<float> area = GetLineBounds();
    if (mSelector != nullptr && mSelector->getWidth() > 0 && mSelector->getHeight() > 0 && !area.isEmpty())
        area = area.getUnion(mSelector->getBounds().toFloat());
    return area.contains(static_cast<float>(x), static_cast<float>(y));
}

// ---- Dragging ----

void Cursor::SetValueFromMouse(const juce::MouseEvent& e)
{
    // Works out the step from the distance to the low end: left margin or bottom margin. With five
    // items and a range of 100, an offset of 70 gives 70 x 4 / 100 = 2.8, rounded to step 3, value
    // 3 / 4 = 0.75.
    IParameterController& controller = GetParameterController(-1);
    const int32_t n = controller.GetItemCount();
    if (n < 2)
        return;
    const float steps = static_cast<float>(n - 1);
    const float s = GetScale();
    float range = 0.0f;
    float offset = 0.0f;
    if (mHorizontal)
    {
        range = static_cast<float>(getWidth()) - mMarginLeft * s - mMarginRight * s;
        offset = static_cast<float>(e.x) - mMarginLeft * s;
    }
    else
    {
        const float bottom = static_cast<float>(getHeight()) - mMarginBottom * s;
        range = bottom - mMarginTop * s;
        offset = bottom - static_cast<float>(e.y);
    }
    // Margins that fill the area leave no line to drag along.
    if (!(range > 0.0f))
        return;
    const float q = std::roundf(offset * steps / range);
    // An unbounded drag can point far outside the area, so the step is limited while still a
    // float; the conversion to int below then stays in range.
    const float step = q < 0.0f ? 0.0f : std::min(steps, q);
    const float value =
        static_cast<float>(static_cast<int32_t>(step)) / static_cast<float>(controller.GetItemCount() - 1);
    // Many drag events fall on the same step; leaving here keeps them from opening empty edit
    // gestures.
    if (value == controller.GetValue())
        return;
    controller.BeginEdit();
    // EndEdit must follow BeginEdit even if SetValue throws, or the gesture would stay open. The
    // error then goes on to the caller.
    try
    {
        controller.SetValue(true, value);
    }
    catch (...)
    {
        controller.EndEdit();
        throw;
    }
    controller.EndEdit();
}

juce::Point<int> Cursor::GetPointerReturnPoint(const juce::MouseEvent& e) const
{
    // Along the motion the point comes from the line, not the mouse, since an unbounded drag may
    // end far from it. Across the motion it comes from where the button went down. Both are in
    // screen coordinates.
    const juce::Point<float> centre = GetLineBounds().getCentre();
    const juce::Point<float> press = localPointToGlobal(e.mouseDownPosition);
    const juce::Point<float> line = localPointToGlobal(centre);
    if (mHorizontal)
        return {static_cast<int>(line.x), juce::roundToInt(press.y)};
    return {juce::roundToInt(press.x), static_cast<int>(line.y)};
}

juce::MouseCursor Cursor::ResizeCursor() const
{
    return mHorizontal ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor;
}

void Cursor::HideSelectorUnlessOver(juce::Point<int> point)
{
    // An exit also comes when the pointer passes from the cursor onto its child, the selector.
    // Testing the point keeps the selector visible then, instead of hiding it under the pointer.
    if (mSelector != nullptr && mSelectorHoverOnly && !hitTest(point.x, point.y))
        mSelector->setVisible(false);
}

void Cursor::EndDrag(const juce::MouseEvent& e)
{
    // The return point is taken from the line where the last drag step left it, so this belongs
    // after the final value change.
    EndUnboundedMouseDrag(e, GetPointerReturnPoint(e), true);
}

void Cursor::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    setMouseCursor(ResizeCursor());
    if (mSelector != nullptr && mSelectorHoverOnly)
        mSelector->setVisible(true);
}

void Cursor::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    HideSelectorUnlessOver(e.getPosition());
}

void Cursor::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    // The second argument, false, hides the pointer at once rather than when it leaves the screen.
    // A press alone sets no value.
    e.source.enableUnboundedMouseMovement(true, false);
}

void Cursor::mouseDrag(const juce::MouseEvent& e)
{
    // Nothing may escape into the toolkit.
    try
    {
        SetValueFromMouse(e);
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("Cursor::mouseDrag", error.what());
    }
    // Reached after a logged error too, so the base still sees the drag.
    SmartComponent::mouseDrag(e);
}

void Cursor::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    EndDrag(e);
}

void Cursor::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // The null test matters: with no selector, a null component would otherwise match mSelector.
    if (component == mSelector && mSelector != nullptr)
        mSelector->setMouseCursor(ResizeCursor());
}

void Cursor::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e)
{
    if (component != mSelector || mSelector == nullptr)
        return;
    mSelector->setMouseCursor(juce::MouseCursor::NormalCursor);
    // The event arrives in the selector's coordinates, while hitTest expects the cursor's, hence
    // the conversion.
    HideSelectorUnlessOver(e.getEventRelativeTo(this).getPosition());
}

void Cursor::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e)
{
    if (component == mSelector && mSelector != nullptr)
        e.source.enableUnboundedMouseMovement(true, false);
}

void Cursor::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e)
{
    // With the selector at x 45, an event at its x 28 becomes 73 in the cursor, and the value
    // follows as if the line itself were dragged.
    if (component == mSelector && mSelector != nullptr)
        SetValueFromMouse(e.getEventRelativeTo(this));
}

void Cursor::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e)
{
    if (component == mSelector && mSelector != nullptr)
        EndDrag(e.getEventRelativeTo(this));
}

void Cursor::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // Drops the pointer before it dangles; later events and layouts then treat the cursor as
    // having no selector.
    if (component == mSelector)
        mSelector = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
