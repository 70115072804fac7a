/*
 * Turns an envelope shape into one height per pixel column and draws it as a fading fill under a
 * thick outline. Changes of shape, amount or size only set mDirty; the next draw samples the curve
 * again through the subclass's ShapeValue. DrawBackground then either paints the samples itself
 * or, with OpenGL, packs them into a frame that RenderOpenGLContent later copies out under
 * mFrameLock, so the render thread does not read mSamples. Heights are kept upwards from the
 * bottom edge, which suits the OpenGL projection and is flipped for software painting.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeShapeScreen.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include <juce_opengl/juce_opengl.h>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The order must match the Role enum, whose values are used to index mParamIds.
const std::vector<std::string>& EnvelopeShapeRoleNames()
{
    static const std::vector<std::string> names{"env-type", "env-param", "env-param-cont"};
    return names;
}

} // namespace

// SmartComponent is the first base and is already constructed when this is handed to
// GetParamIdsFromNames for the second one.
EnvelopeShapeScreen::EnvelopeShapeScreen(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids,
                                         const std::vector<std::string>& names,
                                         std::vector<int32_t> shapeOrder, float topAlpha)
    : SmartComponent(name),
      IViewControlledWithParamList(
          generator, GetParamIdsFromNames(this, kRoleCount, EnvelopeShapeRoleNames(), ids, names), this),
      mShapeOrder(std::move(shapeOrder)), mTopAlpha(topAlpha)
{
    // Set for every shape screen; DrawBackground still checks at each paint whether the view
    // really has OpenGL and paints in software if not.
    mRenderedWithOpenGL = true;
}

// Empty pieces are dropped before counting, so they neither use up maxEntries nor become shape 0.
// For example "3,,x" gives the two entries 3 and 0, while a text of commas alone throws.
std::vector<int32_t> EnvelopeShapeScreen::ParseShapeOrder(std::string_view text, size_t maxEntries,
                                                          const std::string& tooMany)
{
    std::vector<std::string> pieces;
    SplitString(text, pieces, ",");
    pieces.erase(std::remove(pieces.begin(), pieces.end(), std::string()), pieces.end());
    if (pieces.empty() || pieces.size() > maxEntries)
        BRENVIK_THROW(tooMany + std::to_string(maxEntries) +
                      " shape indexes separated by ',' in the shape-order attribute");
    std::vector<int32_t> order;
    for (const std::string& piece : pieces)
        order.push_back(static_cast<int32_t>(std::atoi(piece.c_str())));
    return order;
}

// shapeCount serves both as the limit for a given list and as the length of the default, so 4
// shapes default to 0, 1, 2, 3. The default applies only when the attribute is not found; a found
// one without entries throws.
std::vector<int32_t> EnvelopeShapeScreen::ReadShapeOrder(const XmlNode* node, DeclarativeUI::SShared& shared,
                                                         size_t shapeCount, const std::string& tooMany)
{
    const WidgetAttributeReader read(node, shared);
    if (read.Find("shape-order") != nullptr)
        return ParseShapeOrder(read.Text("shape-order", ""), shapeCount, tooMany);
    std::vector<int32_t> order(shapeCount);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Falls back to 1 without a context or with a scale that is not positive, so line widths and
// margins never collapse to zero.
float EnvelopeShapeScreen::RenderScale() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return context != nullptr && context->uiScale > 0.0f ? context->uiScale : 1.0f;
}

void EnvelopeShapeScreen::UpdateAfterChildrenLoading()
{
    mDirty = true;
}

// The default ignores the shape and leaves a tenth of the height free at both ends: at height 100
// the baseline is 10 and value 1 lies at 90. An override can place each shape differently.
void EnvelopeShapeScreen::PlaceVertically(int32_t)
{
    const auto h = static_cast<float>(getHeight());
    SetPlacement(0.1f * h, 0.8f * h);
}

void EnvelopeShapeScreen::UpdateChildrenBounds()
{
    PlaceVertically(mShape);
    // The margin is at least one pixel even at small scales. At width 200 and scale 1 it is 3,
    // leaving 194 usable; a very narrow widget can make mUsable negative, which RebuildIfDirty
    // allows for.
    mMargin = std::max(3.0f * RenderScale(), 1.0f);
    mUsable = static_cast<float>(getWidth()) - 2.0f * mMargin;
    mDirty = true;
}

void EnvelopeShapeScreen::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("EnvelopeShapeScreen::ParamChanged",
                                 [&]
                                 {
                                     if (paramId == mParamIds[kEnvParam])
                                     {
                                         const float p = GetParameterControllerAt(kEnvParam).GetValue();
                                         if (p != mAmount)
                                         {
                                             mAmount = p;
                                             mDirty = true;
                                         }
                                         return;
                                     }
                                     // The test for an empty order also protects the clamp below,
                                     // whose upper bound would otherwise be -1, under its lower
                                     // bound of 0.
                                     if (paramId == mParamIds[kEnvType] && !mShapeOrder.empty())
                                     {
                                         // More items than the order has entries show the last entry.
                                         const int32_t index =
                                             std::clamp(GetParameterControllerAt(kEnvType).GetDiscreteIndex(),
                                                        0, static_cast<int32_t>(mShapeOrder.size()) - 1);
                                         // With the order 2, 0 an index of 5 is clamped to 1 and
                                         // selects shape 0.
                                         const int32_t shape = mShapeOrder[static_cast<size_t>(index)];
                                         if (shape != mShape)
                                         {
                                             mShape = shape;
                                             // The placement may depend on the shape, and the
                                             // samples are built from baseline and span, so it has
                                             // to be updated before the next sampling.
                                             PlaceVertically(shape);
                                             mDirty = true;
                                         }
                                     }
                                     if (mDirty)
                                         repaint();
                                 });
}

void EnvelopeShapeScreen::RebuildIfDirty()
{
    if (!mDirty)
        return;
    mSamples.clear();
    const int width = std::max(0, getWidth());
    // Both edges are included, so width 200 gives 201 samples and even width 0 gives one.
    for (int column = 0; column <= width; ++column)
    {
        const auto x = static_cast<float>(column);
        float value = 0.0f;
        // Columns in the margins stay at value 0, on the baseline. With margin 3 and 194 usable
        // pixels, column 3 has t = 0, column 100 has 0.5 and column 197 has 1. The check of
        // mUsable also keeps the division away from zero.
        if (x >= mMargin && x <= mMargin + mUsable && mUsable > 0.0f)
            value = ShapeValue(mShape, mAmount, (x - mMargin) / mUsable, x);
        mSamples.emplace_back(x, mBaseline + mSpan * value);
    }
    mDirty = false;
}

juce::Colour EnvelopeShapeScreen::FillColour() const
{
    return static_cast<const ADrawable&>(*this).GetBackground().GetColour();
}

bool EnvelopeShapeScreen::DrawsWithOpenGL() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return context != nullptr && context->openGL != nullptr;
}

// The frame is assembled completely before the lock is taken, so the render thread can be held up
// only for the final move.
void EnvelopeShapeScreen::PublishFrame()
{
    RebuildIfDirty();
    EnvelopeShapeFrame frame;
    // The size travels with the picture, so the render thread uses the dimensions the samples were
    // made for.
    frame.size = {static_cast<float>(getWidth()), static_cast<float>(getHeight())};
    frame.baseline = mBaseline;
    frame.span = mSpan;
    frame.colour = FillColour();
    frame.topAlpha = mTopAlpha;
    if (!mSamples.empty())
    {
        for (const juce::Point<float> sample : mSamples)
        {
            frame.fill.push_back(sample.x);
            frame.fill.push_back(sample.y);
        }
        // Brings the polygon back along the baseline to the left edge, closing the area under the
        // curve.
        frame.fill.push_back(0.0f);
        frame.fill.push_back(mBaseline);
        OpenGLGraphicalUtility::MakeLineStripVertices(mSamples, frame.outline, 3.0f * RenderScale());
    }
    const std::lock_guard<std::mutex> lock(mFrameLock);
    mFrame = std::move(frame);
}

// Returns a copy and leaves mFrame in place, so several render passes can draw the same picture
// when no new one has been published.
EnvelopeShapeFrame EnvelopeShapeScreen::TakeFrame()
{
    const std::lock_guard<std::mutex> lock(mFrameLock);
    return mFrame;
}

void EnvelopeShapeScreen::RenderOpenGLContent()
{
    using namespace juce::gl;
    if (GetRenderContext() == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const EnvelopeShapeFrame frame = TakeFrame();
    const float w = frame.size.x;
    const float h = frame.size.y;
    // A frame that was never published has size 0 and is skipped here. The negated comparisons
    // also reject NaN.
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, so the samples can be used without
    // flipping.
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    const juce::Colour colour = frame.colour;
    // The polygon gives the outline of the fill, while the callback paints a gradient over the
    // full width. The vector holds x and y in turn, hence half its size as the point count.
    if (!frame.fill.empty())
        OpenGLGraphicalUtility::FillPolygonWithStencil(
            frame.fill.data(), static_cast<int>(frame.fill.size() / 2), 0, 0,
            [&]
            {
                // From the top of the span down to nothing at the baseline.
                glBegin(GL_QUADS);
                glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                          frame.topAlpha);
                glVertex2f(0.0f, frame.baseline + frame.span);
                glVertex2f(w, frame.baseline + frame.span);
                glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 0.0f);
                glVertex2f(w, frame.baseline);
                glVertex2f(0.0f, frame.baseline);
                glEnd();
            },
            GL_TRIANGLE_FAN);
    if (!frame.outline.empty())
        OpenGLGraphicalUtility::DrawTriangleStrip(frame.outline, colour.getARGB());
    // glPopMatrix acts on the currently selected stack, so projection is selected again after the
    // helper calls to match the push above. Modelview is left selected.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void EnvelopeShapeScreen::DrawBackground(juce::Graphics& g)
{
    // With OpenGL a paint only hands over a new picture; nothing is drawn into g.
    if (DrawsWithOpenGL())
    {
        PublishFrame();
        return;
    }
    RebuildIfDirty();
    // Sampling always yields at least one point, so this is empty only while nothing has yet
    // marked the screen dirty.
    if (mSamples.empty())
        return;
    const auto h = static_cast<float>(getHeight());
    juce::Path outline;
    juce::Path fill;
    for (size_t i = 0; i < mSamples.size(); ++i)
    {
        // Software painting counts y downwards: at height 100 a sample 90 above the bottom is
        // drawn at y = 10.
        const juce::Point<float> at{mSamples[i].x, h - mSamples[i].y};
        if (i == 0)
        {
            outline.startNewSubPath(at);
            fill.startNewSubPath(at);
        }
        else
        {
            outline.lineTo(at);
            fill.lineTo(at);
        }
    }
    fill.lineTo(0.0f, h - mBaseline);
    fill.closeSubPath();
    const juce::Colour colour = FillColour();
    // The fill fades from the top of the span to nothing at the baseline.
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(mTopAlpha), 0.0f, h - (mBaseline + mSpan),
                                           colour.withAlpha(0.0f), 0.0f, h - mBaseline, false));
    g.fillPath(fill);
    // Replaces the gradient, so the outline keeps the full colour along its whole length.
    g.setColour(colour);
    g.strokePath(outline,
                 juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Unbounded movement lets a drag go on past the edge of the screen; the cursor is hidden at once.
void EnvelopeShapeScreen::mouseDown(const juce::MouseEvent& e)
{
    mLastMouse = e.getPosition();
    e.source.enableUnboundedMouseMovement(true, false);
}

void EnvelopeShapeScreen::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("EnvelopeShapeScreen::mouseDrag",
                                 [&]
                                 {
                                     const juce::Point<int> p = e.getPosition();
                                     // Moving up raises the value: from y = 100 to y = 40 adds
                                     // 60/600, or 0.1.
                                     const float delta = static_cast<float>(mLastMouse.y - p.y) * kDragStep;
                                     // Stored before the controller is looked up, so each event
                                     // counts only its own movement. Movement beyond either end of
                                     // the range is not saved up, and reversing the drag changes
                                     // the value immediately.
                                     mLastMouse = p;
                                     IParameterController* controller = FindControllerAt(kEnvParamCont);
                                     if (controller == nullptr)
                                         return;
                                     // Starts from the controller's present value, not from the
                                     // one at the press. The curve itself follows env-param and
                                     // changes only when ParamChanged reports that parameter.
                                     controller->SetValue(
                                         false, std::clamp(controller->GetValue() + delta, 0.0f, 1.0f));
                                 });
}

// Ends the unbounded movement that mouseDown switched on.
void EnvelopeShapeScreen::mouseUp(const juce::MouseEvent& e)
{
    EndUnboundedMouseDrag(e, {}, false);
}

} // namespace Brenvik::JuceBrenvikLib
