/*
 * Turns a list of band levels into a smooth closed outline and paints it through OpenGL. Create
 * checks the band count and binds one parameter per band. ParamChanged then copies the parameter
 * values into mLevels and sets mDirty, both under mLevelsMutex. RenderOpenGLContent rebuilds the
 * outline from that copy only when mDirty is set, then draws fill and line. BandAngles,
 * BuildOutline and Ease work on their arguments alone, so they need neither a context nor the
 * lock.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/CircularBandsViewer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

namespace
{

constexpr float kPi = juce::MathConstants<float>::pi;

uint32_t WithAlpha(uint32_t argb, float alpha)
{
    return juce::Colour(argb).withAlpha(alpha).getARGB();
}

} // namespace

CircularBandsViewer::CircularBandsViewer(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& paramIds, uint32_t curveColour)
    : SmartComponent(name), IViewControlledWithParamList(generator, paramIds, this),
      mAngles(BandAngles(paramIds.size())), mCurveColour(curveColour), mLevels(paramIds.size(), 0.0f)
{
    mRenderedWithOpenGL = true;
}

CircularBandsViewer* CircularBandsViewer::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const WidgetAttributeReader read(node, shared);
    // The cast drops the fraction, so "4.9" gives 4 bands. A missing attribute reads as 0 and
    // fails the check below. The maximum applies before the cast, which keeps a huge number within
    // what size_t can hold.
    const auto count = static_cast<size_t>(XMLUtils::GetOptionalAttributeWithMax<float>(
        "nb-bands", node, read.Style(), 0.0f, shared.GetNumericConstants(), kMaxBands));
    if (count < kMinBands)
        BRENVIK_THROW(name + ": You must have at least 4 bands");
    uint32_t colour = 0xFFFF0000u;
    if (XMLUtils::GetAttribute("curve-color", node, nullptr) != nullptr)
        colour = AColour::GetColourAttribute("curve-color", node, nullptr, shared, "").getARGB();
    std::vector<std::string> names;
    for (size_t j = 0; j < count; ++j)
        names.push_back("Band" + std::to_string(j));
    const std::vector<uint32_t> ids =
        GetParamIdsFromNames(nullptr, count, names, parameters.ids, parameters.names);
    // The viewer exists before its ids are checked; the unique_ptr frees it when the loop below
    // throws for an unbound band.
    auto viewer = std::make_unique<CircularBandsViewer>(name, shared.mGenerator, ids, colour);
    for (size_t j = 0; j < count; ++j)
        if (ids[j] == IViewControlled::kNoParamId)
            BRENVIK_THROW(name + ": no parameter for " + names[j]);
    return viewer.release();
}

std::vector<float> CircularBandsViewer::BandAngles(size_t count)
{
    std::vector<float> angles(count, 0.0f);
    const auto n = static_cast<float>(count);
    // Half a step of offset: 4 bands point at pi/4, 3 pi/4, 5 pi/4 and 7 pi/4, so none lies on an
    // axis.
    const auto first = static_cast<float>(juce::MathConstants<double>::pi / static_cast<double>(count));
    for (size_t j = 0; j < count; ++j)
        angles[j] = first + static_cast<float>(j) * 2.0f * kPi / n;
    return angles;
}

float CircularBandsViewer::Ease(float e)
{
    // The two halves meet at e = 0.5: 4 * 0.125 = 0.5 and 0.5 * (-1)^3 + 1 = 0.5.
    return e < 0.5f ? 4.0f * e * e * e : 0.5f * std::pow(2.0f * e - 2.0f, 3.0f) + 1.0f;
}

std::vector<float> CircularBandsViewer::GetLevels()
{
    const std::lock_guard<std::mutex> lock(mLevelsMutex);
    return mLevels;
}

void CircularBandsViewer::ParamChanged(uint32_t)
{
    {
        const std::lock_guard<std::mutex> lock(mLevelsMutex);
        // Rereads every band whichever parameter changed, which is why the id is ignored. A band
        // without a controller keeps its last level.
        for (size_t j = 0; j < mLevels.size(); ++j)
            if (IParameterController* band = FindControllerAt(j))
            {
                const float v = band->GetValue();
                // std::clamp would let NaN through, and one NaN would spread to the mean and the
                // vertices. Infinity also becomes 0, not 1.
                mLevels[j] = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
            }
        // Set under the same lock as the levels, so the render thread cannot clear the flag for
        // levels it has not read.
        mDirty = true;
    }
    repaint();
}

void CircularBandsViewer::UpdateChildrenBounds()
{
    // The outline depends on the component's size too, so a new layout has to mark it dirty even
    // when no level changed.
    ParamChanged(IViewControlled::kNoParamId);
}

CircularBandsViewer::Outline CircularBandsViewer::BuildOutline(const std::vector<float>& levels,
                                                               const std::vector<float>& angles, float width,
                                                               float height, float scale)
{
    Outline outline;
    // Lists of unequal length are cut to the shorter one; an empty one gives no vertices and
    // intensity 0.
    const size_t n = std::min(levels.size(), angles.size());
    if (n == 0)
        return outline;
    const float m = std::min(width, height);
    const juce::Point<float> centre(width / 2.0f, height / 2.0f);
    // Handle length, as a share of the radius, with which a cubic Bezier follows an arc of 2 pi /
    // n: 4/3 tan(arc / 4). For n = 4 that is about 0.552. Equal levels therefore give a near
    // circle.
    const float k = 4.0f / 3.0f * std::tan(kPi / (2.0f * static_cast<float>(n)));
    // Angle 0 points toward smaller y and pi / 2 toward larger x.
    const auto direction = [](float a) { return juce::Point<float>(std::sin(a), -std::cos(a)); };
    std::vector<juce::Point<float>> points(n);
    std::vector<float> radii(n);
    float sum = 0.0f;
    for (size_t j = 0; j < n; ++j)
    {
        // With m = 100 the radius runs from 3.5 at level 0 to 46 at level 1: silence still leaves
        // a small ring, and a full band stays inside the half side of 50.
        radii[j] = (0.425f * levels[j] + 0.035f) * m;
        points[j] = centre + direction(angles[j]) * radii[j];
        sum += levels[j];
    }
    std::vector<OpenGLGraphicalUtility::BezierSegment> segments(n);
    for (size_t j = 0; j < n; ++j)
    {
        const size_t next = (j + 1) % n;
        // Both handles at a band lie on the same tangent and have the same length, so neighbouring
        // segments join without a corner. The modulo above leads the last band back to the first
        // and closes the curve.
        segments[j] = {points[j], points[j] + direction(angles[j] + kPi / 2.0f) * (k * radii[j]),
                       points[next] + direction(angles[next] - kPi / 2.0f) * (k * radii[next]), points[next]};
    }
    OpenGLGraphicalUtility::Polyline curve;
    OpenGLGraphicalUtility::MakeBezierVertices(segments, curve);
    OpenGLGraphicalUtility::MakeLineStripVertices(curve, outline.vertices, 2.0f * scale);
    const float mean = sum / static_cast<float>(n);
    // Rises steeply for quiet input: mean 0 gives 0, 0.5 gives 0.875 and 1 gives 1.
    outline.intensity = std::pow(mean - 1.0f, 3.0f) + 1.0f;
    return outline;
}

void CircularBandsViewer::RenderOpenGLContent()
{
    // Returning before mDirty is touched keeps a pending change for the next pass that has a
    // context.
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    {
        const std::lock_guard<std::mutex> lock(mLevelsMutex);
        if (mDirty)
        {
            // Built while the lock is held because it reads mLevels; the drawing below uses only
            // mOutline and runs unlocked.
            mOutline = BuildOutline(mLevels, mAngles, width, height, GetScale());
            mDirty = false;
        }
    }
    // glOrtho multiplies the projection in force, so that matrix is pushed first and brought back
    // by the pop at the end.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    // Only the fill is eased. A mean of 0.5 gives intensity 0.875 and eased 0.992: alpha is about
    // 0.79 at the rim, 0.10 at the centre and 0.875 for the line.
    const float eased = Ease(mOutline.intensity);
    const std::vector<float>& vertices = mOutline.vertices;
    const auto count = static_cast<int>(vertices.size() / 2);
    if (count > 0)
    {
        const uint32_t outer = WithAlpha(mCurveColour, 0.8f * eased);
        const uint32_t inner = WithAlpha(mCurveColour, 0.1f * eased);
        const juce::Point<float> centre(width / 2.0f, height / 2.0f);
        const float radius = std::min(width, height) / 2.0f;
        // The strip's vertices double as the polygon that masks the gradient disc. The line is
        // drawn afterwards so that it lies over the edge of the fill.
        OpenGLGraphicalUtility::FillPolygonWithStencil(
            vertices.data(), count, 0, 0,
            [&] {
                OpenGLGraphicalUtility::DrawArcBand(40, inner, outer, centre, 0.0f, radius, 0.0f, 2.0f * kPi);
            },
            GL_TRIANGLE_FAN);
        OpenGLGraphicalUtility::DrawTriangleStrip(vertices, WithAlpha(mCurveColour, mOutline.intensity));
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Brenvik::JuceBrenvikLib
