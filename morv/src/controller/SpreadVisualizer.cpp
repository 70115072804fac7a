/*
 * Paints three rows, each a track with a stretch and two end dots placed by one parameter.
 * Creation binds the element's parameters to the three roles by title. After that a parameter
 * change only asks for a repaint, and the values are read through the role's list position while
 * painting. The geometry is worked out from the current size on each paint, so no drawing state is
 * kept between paints.
 */
#include "morv/src/controller/SpreadVisualizer.h"

#include <cmath>
#include <cstdlib>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::Morv
{

namespace
{

constexpr juce::uint32 kTrackColour = 0xff2f2e2d;
// Alpha 0x40 is about a quarter opaque, so the track shows through the stretch.
constexpr juce::uint32 kStretchColour = 0x406ce8fd;
constexpr juce::uint32 kDotColour = 0xff6ce8fd;
constexpr juce::uint8 kLabelAlpha = 0xe6;
constexpr float kThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;

// Rounds towards zero, kept as a float for the geometry that follows.
float Trunc(float value)
{
    return std::trunc(value);
}

} // namespace

// The order has to match Role, since ReadRoleValue uses the role as the index into the bound
// parameters.
const std::vector<std::string>& SpreadVisualizer::GetRoleTitles()
{
    static const std::vector<std::string> titles = {"OscSpread", "LFOSpread", "FilterSpread"};
    return titles;
}

SpreadVisualizer::SpreadVisualizer(const std::string& name,
                                   JuceBrenvikLib::DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& titles)
    : SmartComponent(name),
      IViewControlledWithParamList(generator,
                                   GetParamIdsFromNames(this, kRoleCount, GetRoleTitles(), ids, titles), this)
{
}

SpreadVisualizer::~SpreadVisualizer() = default;

SpreadVisualizer* SpreadVisualizer::Create(const XmlNode* element, const std::string& name,
                                           JuceBrenvikLib::DeclarativeUI::SShared& shared)
{
    const JuceBrenvikLib::ParametersAttributes parameters =
        JuceBrenvikLib::GetParametersAttributes(element, name, shared, "param");
    return new SpreadVisualizer(name, parameters.generator, parameters.ids, parameters.names);
}

// The id can be ignored because one paint redraws all three rows.
void SpreadVisualizer::ParamChanged(uint32_t)
{
    repaint();
}

float SpreadVisualizer::ReadRoleValue(Role role)
{
    return GetParameterController(GetParamIdFromIdx(static_cast<int32_t>(role))).GetValue();
}

void SpreadVisualizer::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    const int width = getWidth();
    const int height = getHeight();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const auto cx = static_cast<float>(width / 2);
    const float y1 = Trunc(h * kThird);
    const float r = 0.04f * h;
    const float b = 0.08f * h;

    // Top to bottom: OSC, FILTER, LFO.
    const float tops[3] = {y1 - r, Trunc(h * kTwoThirds - r) - r, Trunc(h - b) - r};
    // Row order, not Role order: the LFO is role 1 but the bottom row, so this list has to line up
    // with tops.
    const float values[3] = {ReadRoleValue(kOscRole), ReadRoleValue(kFilterRole), ReadRoleValue(kLfoRole)};
    float lefts[3];
    float rights[3];
    float widths[3];
    for (size_t row = 0; row < 3; ++row)
    {
        // Maps 0..1 to a signed offset of up to a third of the width. At width 200, 0.5 gives 0, 0
        // gives about -66.7 and 1 gives about 66.7.
        const float d = (values[row] * kTwoThirds - kThird) * w;
        // Below 0.5 the offset is negative and the ends trade sides: at width 200, value 0 gives
        // left 166 and right 33, value 1 the reverse. Hence the absolute width.
        lefts[row] = Trunc(cx - d);
        rights[row] = Trunc(cx + d);
        widths[row] = std::abs(lefts[row] - rights[row]);
    }

    g.setColour(juce::Colour(kTrackColour));
    for (float top : tops)
        g.fillRoundedRectangle(cx - 0.4f * w, top, 0.8f * w, b, r);
    // The stretches have to follow the tracks, which are opaque and would hide them.
    g.setColour(juce::Colour(kStretchColour));
    for (size_t row = 0; row < 3; ++row)
        g.fillRect(cx - widths[row] / 2.0f, tops[row], widths[row], b);
    g.setColour(juce::Colour(kDotColour));
    // b is twice r, so starting r to the left centres the dot on the end.
    for (size_t row = 0; row < 3; ++row)
        g.fillEllipse(rights[row] - r, tops[row], b, b);
    for (size_t row = 0; row < 3; ++row)
        g.fillEllipse(lefts[row] - r, tops[row], b, b);

    g.setColour(juce::Colours::white.withAlpha(kLabelAlpha));
    g.setFont(GetTextFont());
    const int labelHeight = static_cast<int>(b);
    const auto label = [&](const char* text, int y)
    { g.drawFittedText(text, 0, y, width, labelHeight, juce::Justification::centred, 1, 0.0f); };
    // Each label sits just above its track: at height 100 they start at y 15, 45 and 74 and are 8
    // high, with the tracks at 29, 58 and 88.
    label("OSC", static_cast<int>(static_cast<double>(r) * 3.8));
    label("FILTER", static_cast<int>(h * kThird + h * 0.12f));
    label("LFO", static_cast<int>(h * kTwoThirds + b));
}

} // namespace Brenvik::Morv
