/*
 * Draws two small effect graphs, a soft-clipping curve and a room in perspective, from the values
 * of their bound parameters. In both, ParamChanged copies the controllers' values into members and
 * asks for a repaint, and DrawBackground paints from those members without going back to the
 * controllers. The constructors call ParamChanged themselves, so the members are filled before the
 * first paint. The static Create functions read the XML element, build the screen and return a raw
 * pointer that the caller has to take over.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/EffectScreens.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

// Distortion ----------------------------------------------------------------

DistortionScreen::DistortionScreen(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
    // Fetches the starting value; without a controller mDrive keeps its default of 0.
    ParamChanged(paramId);
}

DistortionScreen::~DistortionScreen() = default;

DistortionScreen* DistortionScreen::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return std::make_unique<DistortionScreen>(name, shared.mGenerator, RequireFirstParamId(parameters, name))
        .release();
}

// Interpolates linearly between gains tabulated at steps of 0.1. For 0.55, scaled is 5.5, so k is
// 5, r is 0.5 and the result is 2.6 + 0.4 * 0.5 = 2.8.
float DistortionScreen::GainOfDrive(float drive)
{
    static constexpr std::array<float, 11> kDriveGain{1.0f, 1.2f, 1.5f, 1.8f,  2.1f, 2.6f,
                                                      3.0f, 3.7f, 4.5f, 5.45f, 6.0f};
    // Written as a negation so that NaN, which fails the comparison, also gets the first gain
    // instead of reaching the cast to an index.
    if (!(drive >= 0.0f))
        return kDriveGain.front();
    // Keeps k at 9 or below in what follows, so that k + 1 stays inside the eleven entries.
    if (drive >= 1.0f)
        return kDriveGain.back();
    const float scaled = 10.0f * drive;
    const auto k = static_cast<size_t>(scaled);
    const float r = scaled - static_cast<float>(k);
    return kDriveGain[k] + (kDriveGain[k + 1] - kDriveGain[k]) * r;
}

// The id is ignored because a single parameter is bound: its controller sits at place 0.
void DistortionScreen::ParamChanged(uint32_t)
{
    DeclarativeUI::GuardCallback("DistortionScreen::ParamChanged",
                                 [&]
                                 {
                                     if (const IParameterController* drive = FindControllerAt(0))
                                         mDrive = drive->GetValue();
                                     repaint();
                                 });
}

void DistortionScreen::UpdateChildrenBounds()
{
    // Under OpenGL the editor draws at its own scale, so the line and the
    // axes cross grow with it; in software painting they keep their width.
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context != nullptr && context->openGL != nullptr && context->uiScale > 0.0f)
        mLineThickness = 3.0f * context->uiScale;
}

// Column 0 stands for input +1 and column w for -1. Since y grows downwards, the large outputs on
// the left land at the bottom and the curve still rises to the right. w must not be 0, as it is
// the divisor.
float DistortionScreen::CurveY(int i, int w, int h) const
{
    const float t = mLineThickness;
    // The thickness is cut to whole pixels here but added in full below: with h 100 and t 4.5,
    // half is 48 and the middle of the curve lies at 52.5.
    const float half = static_cast<float>(h - static_cast<int>(t)) * 0.5f;
    const float input = 1.0f - 2.0f * static_cast<float>(i) / static_cast<float>(w);
    return (std::tanh(input * GainOfDrive(mDrive)) + 1.0f) * half + t;
}

void DistortionScreen::DrawBackground(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float t = mLineThickness;
    // Two quadrants and a gap of t fill the width: at w 200 and t 3 they are 98.5 wide, the right
    // one starts at 101.5, and the 3 pixels between stay unpainted.
    const float qw = (static_cast<float>(w) - t) / 2.0f;
    const float qh = (static_cast<float>(h) - t) / 2.0f;
    // Four quadrants: the cross between them is the graph's axes.
    if (qw > 0.0f && qh > 0.0f)
    {
        g.setColour(GetBackgroundFillColour());
        const float right = (static_cast<float>(w) + t) / 2.0f;
        const float lower = (static_cast<float>(h) + t) / 2.0f;
        const std::array<juce::Point<float>, 4> corners{
            {{0.0f, 0.0f}, {right, 0.0f}, {right, lower}, {0.0f, lower}}};
        for (const juce::Point<float>& corner : corners)
            g.fillRect(corner.x, corner.y, qw, qh);
    }
    // Leaves before CurveY would divide by a zero width.
    if (w <= 0)
        return;
    juce::Path curve;
    curve.startNewSubPath(0.0f, CurveY(0, w, h));
    for (int i = 1; i < w; ++i)
        curve.lineTo(static_cast<float>(i), CurveY(i, w, h));
    g.setColour(GetForeground().GetColour());
    g.strokePath(curve, juce::PathStrokeType(t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Reverb --------------------------------------------------------------------

ReverbScreen::ReverbScreen(const std::string& name, juce::Colour colour,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mColour(colour)
{
    SetClickOnMouseDown(true);
    // Both the size and the fill are read from their places.
    if (paramIds.size() < 2)
        BRENVIK_THROW(name + ": reverb-screen needs two parameters (size, fill), got " +
                      std::to_string(paramIds.size()));
    // Reached only with at least two ids. The argument is a dummy, since ParamChanged reads both
    // places whatever id it gets.
    ParamChanged(0);
}

ReverbScreen::~ReverbScreen() = default;

ReverbScreen* ReverbScreen::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const juce::Colour colour =
        WidgetAttributeReader(node, shared).Colour("color", juce::Colour(0xFF808080u));
    // Held by a unique_ptr until the tooltip is registered, so that an exception from there frees
    // the screen.
    auto screen = std::make_unique<ReverbScreen>(name, colour, shared.mGenerator, parameters.ids);
    ParamTooltipManager::AddComponent(screen.get(), *screen, shared.mParamTooltipManager, parameters);
    return screen.release();
}

void ReverbScreen::ParamChanged(uint32_t)
{
    DeclarativeUI::GuardCallback("ReverbScreen::ParamChanged",
                                 [&]
                                 {
                                     if (const IParameterController* size = FindControllerAt(0))
                                         mSizeValue = size->GetValue();
                                     if (const IParameterController* fill = FindControllerAt(1))
                                         mFillValue = fill->GetValue();
                                     repaint();
                                 });
}

// Works in whole pixels, cutting fractions off at each step. For 100 by 60 at size 0.5, k is 0.75,
// the room is 75 by 45 and starts at 12, 7; dx and dy are 7 and 4, which makes the front 12, 11,
// 68, 41 and the back 25, 7, 61, 36.
ReverbScreen::Outline ReverbScreen::ComputeOutline() const
{
    const int width = getWidth();
    const int height = getHeight();
    // Maps size 0..1 to a scale of 0.5..1, so the room at size 0 still takes half the width and
    // height.
    const float k = 0.5f * mSizeValue + 0.5f;
    const auto w = static_cast<int>(static_cast<float>(width) * k);
    const auto h = static_cast<int>(static_cast<float>(height) * k);
    const auto dx = static_cast<int>(w * 0.1);
    const auto dy = static_cast<int>(h * 0.1);
    const int x0 = (width - w) / 2;
    const int y0 = (height - h) / 2;
    Outline outline{};
    outline.front = {x0, y0 + dy, w - dx, h - dy};
    // The back wall: 90 % as large, shifted right and up.
    const auto xB =
        static_cast<int>(static_cast<float>(w - dx) * (1.0f - 0.9f) + static_cast<float>(dx + x0));
    outline.back = {xB, y0, static_cast<int>(0.9 * (w - dx)), static_cast<int>(0.9 * (h - dy))};
    // Full fill is about half opaque: 1 gives 127.5, rounded to 128, and 0.4 gives 51. The upper
    // clamp takes effect from a fill value of 2.
    const float half = 0.5f * mFillValue;
    outline.fillAlpha = half <= 0.0f   ? 0
                        : half >= 1.0f ? 255
                                       : static_cast<uint8_t>(std::lround(mFillValue * 127.5f));
    return outline;
}

void ReverbScreen::DrawBackground(juce::Graphics& g)
{
    const Outline outline = ComputeOutline();
    const auto front = outline.front.toFloat();
    const auto back = outline.back.toFloat();
    // Both walls and the joining edges go into one path, so a single fill covers them and the area
    // where the walls overlap is not tinted twice.
    juce::Path path;
    path.addRectangle(front.getX(), front.getY(), front.getWidth(), front.getHeight());
    path.addRectangle(back.getX(), back.getY(), back.getWidth(), back.getHeight());
    // The room's edges, corner to corner.
    const std::array<std::pair<juce::Point<float>, juce::Point<float>>, 4> edges{{
        {front.getTopLeft(), back.getTopLeft()},
        {front.getTopRight(), back.getTopRight()},
        {front.getBottomLeft(), back.getBottomLeft()},
        {front.getBottomRight(), back.getBottomRight()},
    }};
    for (const auto& [from, to] : edges)
        path.addLineSegment({from, to}, 0.5f);
    if (!g.isClipEmpty() && !path.isEmpty())
    {
        g.setColour(mColour.withAlpha(outline.fillAlpha));
        g.fillPath(path);
    }
    // The outline uses the full colour, not the fill's alpha, so the room stays visible when the
    // fill is 0.
    g.setColour(mColour);
    g.strokePath(path, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Brenvik::JuceBrenvikLib
