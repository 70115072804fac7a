/*
 * Keeps a short history of angles and paints it as a fading trail behind a clock hand.
 * ParamChanged turns each value into an angle, puts it at the front of mAngles and unwraps the
 * older ones; DrawBackground only reads that history. Painting runs from back to front: disc,
 * twelve o'clock mark, slices from oldest to newest, then the hand.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/LiveClock.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr float kLiveClockTurn = 6.2831855f;
// A step this close to a whole turn is drawn as a ring, not a slice.
constexpr float kLiveClockRingSpan = 6.2800436f;
constexpr float kLiveClockStrokeWidth = 0.11f;
// Darkens the disc's colour for the mark: a component of 255 becomes 182.
constexpr float kLiveClockMarkShade = 0.71428573f;

juce::Point<float> LiveClockPointAt(juce::Point<float> centre, float rx, float ry, float angle)
{
    // Sine goes to x and negated cosine to y, because y grows downwards: angle 0 is the top and a
    // quarter turn the right. The arcs in DrawBackground use the same convention, so their ends
    // meet these points.
    return {centre.x + std::sin(angle) * rx, centre.y - std::cos(angle) * ry};
}

} // namespace

LiveClock::LiveClock(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

LiveClock::~LiveClock() = default;

LiveClock* LiveClock::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = RequireFirstParamId(parameters, "liveclock " + name);
    auto clock = std::make_unique<LiveClock>(name, shared.mGenerator, id);
    clock->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return clock.release();
}

const DeclarativeUI::AttributesMap& LiveClock::GetAttributesMap() const
{
    // Built once, on the first call. The base is named explicitly, since a virtual call would come
    // back here.
    static const DeclarativeUI::AttributesMap map("liveclock", SmartComponent::GetAttributesMap());
    return map;
}

void LiveClock::ParamChanged(uint32_t)
{
    const float turned = GetParameterController(-1).GetValue() * kLiveClockTurn;
    // An angle that is no number would poison the whole history.
    const float angle = std::isfinite(turned) ? turned : 0.0f;
    // A step from 0.95 to 0.05 gives 5.97 and then 0.31; the old angle becomes -0.31 and the slice
    // crosses twelve o'clock. Any decrease counts as a wrap, so 0.5 to 0.4 is drawn as nine tenths
    // of a turn forwards.
    mAngles.push_front(angle);
    if (mAngles.size() > kHistorySize)
        mAngles.pop_back();
    // Wrapped past the top: the older angles move back a turn, so that each
    // slice runs forwards to the newer angle.
    if (mAngles.size() >= 2 && angle < mAngles[1])
        for (size_t i = 1; i < mAngles.size(); ++i)
            mAngles[i] -= kLiveClockTurn;
    RepaintPaintBounds();
}

void LiveClock::DrawBackground(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    const float rx = 0.4f * w;
    // Leaves the same margin on all sides, a tenth of the width: 100 x 60 gives radii 40 and 20,
    // each 10 from the edge.
    const float ry = (h - 0.2f * w) / 2.0f;
    const juce::PathStrokeType stroke(kLiveClockStrokeWidth * w, juce::PathStrokeType::mitered,
                                      juce::PathStrokeType::butt);

    const juce::Colour fill = GetBackgroundFillColour();
    g.setColour(fill);
    g.fillEllipse(0.0f, 0.0f, w, h);
    const auto shade = [](juce::uint8 component)
    { return static_cast<juce::uint8>(static_cast<float>(component) * kLiveClockMarkShade); };
    g.setColour(
        juce::Colour(shade(fill.getRed()), shade(fill.getGreen()), shade(fill.getBlue()), fill.getAlpha()));
    juce::Path mark;
    mark.startNewSubPath(centre.x, 1.0f);
    mark.lineTo(centre);
    g.strokePath(mark, stroke);

    if (mAngles.empty())
        return;
    const juce::Colour foreground = GetForeground().GetColour();
    const size_t n = mAngles.size();
    // Starts at 1 because a slice needs two angles; a single value shows just the hand. The pair
    // runs from n - 1 and n - 2 down to 1 and 0.
    for (size_t i = 1; i < n; ++i)
    {
        const float a = mAngles[n - i];
        const float b = mAngles[n - i - 1];
        juce::Path slice;
        slice.startNewSubPath(LiveClockPointAt(centre, rx, ry, a));
        const bool ring = std::abs(a - b) > kLiveClockRingSpan;
        // A ring is one turn however far the value jumped: the arc's cost
        // grows with its span.
        const float end = ring ? a + std::copysign(kLiveClockTurn, b - a) : b;
        slice.addCentredArc(centre.x, centre.y, rx, ry, 0.0f, a, end, false);
        // A slice goes through the centre and back to its start on the rim. A ring closes on
        // itself, and a line to the centre would only add a seam.
        if (!ring)
            slice.lineTo(centre);
        slice.closeSubPath();
        // The share i / n stays below 1, so even the newest slice is fainter than the hand: with 4
        // angles and alpha 255 the slices get 64, 128 and 191.
        const auto alpha = std::min(255L, std::lround(static_cast<double>(foreground.getAlpha()) *
                                                      static_cast<double>(i) / static_cast<double>(n)));
        g.setColour(foreground.withAlpha(static_cast<juce::uint8>(alpha)));
        g.fillPath(slice);
    }
    juce::Path hand;
    hand.startNewSubPath(centre);
    hand.lineTo(LiveClockPointAt(centre, rx, ry, mAngles.front()));
    g.setColour(foreground);
    g.strokePath(hand, stroke);
}

} // namespace Brenvik::JuceBrenvikLib
