/*
 * Reads the ghost colour from a slider's XML and paints the span between the current value and the
 * ghost value. The ghost is not stored here: SetValue ignores its argument and only asks for a
 * repaint, and Draw then fetches the number through GetLastSetValue.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithGhost.h"

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

void WithGhost::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("ghost-color", &WithGhost::mGhostColour, juce::Colour(0x3fffffffu));
}

void WithGhost::SetAttributes(const XmlNode* node, const std::string& /*name*/,
                              DeclarativeUI::SShared& shared, const ParametersAttributes& /*parameters*/)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // An absent attribute leaves the default colour in place.
    if (const auto colour = AColour::GetOptionalColourAttribute("ghost-color", node, style, shared))
        mGhostColour = *colour;
}

void WithGhost::SetValue(float /*value*/)
{
    GetComponent().repaint();
}

void WithGhost::Draw(juce::Graphics& g)
{
    ISlider& slider = GetComponent();
    const float ghost = slider.GetLastSetValue();
    // Written as a negated test so that NaN also draws nothing.
    if (!(ghost >= 0.0f))
        return;
    const float value = slider.GetParameterController(-1).GetValue();
    // Only the value is mirrored, the ghost is used as stored. Value 0.4 reversed with ghost 0.9
    // gives start 0.6 and length 0.3; a ghost below the start gives a negative length.
    const float start = slider.IsValueReversed() ? 1.0f - value : value;
    slider.DrawSpan(g, mGhostColour, slider.GetDisplayedMidiOverlayColour(), false, start, ghost - start);
}

} // namespace Brenvik::JuceBrenvikLib
