/*
 * Turns a slider's value into the colour of its background fill. SetAttributes reads the settings
 * from the element or its predefined style and checks the alphas; ParamChanged then has
 * GetColourFor work out a colour when the current parameter changes, and writes it back to the
 * slider's background. The colours' own alphas choose the mode: one colour that is not fully
 * transparent is enough for a blend, otherwise only the fill's alpha varies.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithVaryingColor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Leaves the readers' upper bound as wide as a float goes; the narrower limits on the alphas are
// checked in SetAttributes.
constexpr float kVaryingColorMaxFloat = std::numeric_limits<float>::max();

// One channel of the blend, truncated as the channels are whole bytes.
juce::uint8 VaryingColorChannel(juce::uint8 neutral, juce::uint8 target, double neutralPart,
                                double targetPart)
{
    // The two parts sum to 1, so the result stays between the two bytes and fits the cast: 255 and
    // 0 at half each give 127.5, stored as 127.
    return static_cast<juce::uint8>(std::trunc(neutral * neutralPart + target * targetPart));
}

} // namespace

// The defaults repeat the member initialisers. The default colours have alpha 0, which
// GetColourFor takes as not set.
void WithVaryingColor::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("min-alpha", &WithVaryingColor::mMinAlpha, 0.5f);
    map.DefReadWrite("max-alpha", &WithVaryingColor::mMaxAlpha, 1.0f);
    map.DefReadWrite("alpha-origin", &WithVaryingColor::mAlphaOrigin, 0.5f);
    map.DefReadWrite("positive-color", &WithVaryingColor::mPositiveColour, juce::Colour(0x00ffffffu));
    map.DefReadWrite("neutral-color", &WithVaryingColor::mNeutralColour, juce::Colour(0x00ffffffu));
    map.DefReadWrite("negative-color", &WithVaryingColor::mNegativeColour, juce::Colour(0x00ffffffu));
}

void WithVaryingColor::SetAttributes(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared,
                                     const ParametersAttributes& /*parameters*/)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    // The field's present value is the fallback, so an attribute found in neither element nor
    // style leaves it as it was.
    const auto readFloat = [&](const char* attribute, float& field)
    {
        field = XMLUtils::GetOptionalAttributeWithMax<float>(attribute, node, style, field, constants,
                                                             kVaryingColorMaxFloat);
    };
    const auto fail = [&name](const char* what)
    { throw CException("(" + name + ") WithVaryingColor: " + what, "WithVaryingColor", __LINE__); };

    readFloat("min-alpha", mMinAlpha);
    if (mMinAlpha < 0.0f || mMinAlpha > 1.0f)
        fail("Invalid min alpha");
    // Read after the minimum because the check compares the two: a minimum of 0.6 with a maximum
    // of 0.4 fails here.
    readFloat("max-alpha", mMaxAlpha);
    if (mMinAlpha < 0.0f || mMaxAlpha > 1.0f || mMaxAlpha < mMinAlpha)
        fail("Invalid max alpha");
    readFloat("alpha-origin", mAlphaOrigin);
    if (mAlphaOrigin < 0.0f || mAlphaOrigin > 1.0f)
        fail("Invalid alpha origin");
    const auto readColour = [&](const char* attribute, juce::Colour& field)
    { field = AColour::GetOptionalColourAttribute(attribute, node, style, shared).value_or(field); };
    readColour("positive-color", mPositiveColour);
    readColour("neutral-color", mNeutralColour);
    readColour("negative-color", mNegativeColour);
}

juce::Colour WithVaryingColor::GetColourFor(float value, juce::Colour current) const
{
    // Values outside the travel would blend beyond the colours' bytes.
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (mPositiveColour.getAlpha() != 0 || mNeutralColour.getAlpha() != 0 || mNegativeColour.getAlpha() != 0)
    {
        // 0 at mid travel and 1 at both ends. A value of 0.25 gives 0.5, so half neutral and half
        // negative: red 0x80 and 0xff blend to 191.5, stored as 0xbf.
        const double towards = std::fabs(2.0 * static_cast<double>(v) - 1.0);
        const double neutral = 1.0 - towards;
        const juce::Colour target = v >= 0.5f ? mPositiveColour : mNegativeColour;
        return juce::Colour(
            VaryingColorChannel(mNeutralColour.getRed(), target.getRed(), neutral, towards),
            VaryingColorChannel(mNeutralColour.getGreen(), target.getGreen(), neutral, towards),
            VaryingColorChannel(mNeutralColour.getBlue(), target.getBlue(), neutral, towards),
            VaryingColorChannel(mNeutralColour.getAlpha(), target.getAlpha(), neutral, towards));
    }
    // Computed here rather than stored, so that alphas written through the
    // attribute map take effect at once.
    const float range = std::max(mAlphaOrigin - mMinAlpha, mMaxAlpha - mAlphaOrigin);
    // With the defaults the range is 0.5, so 0.75 gives a share of 0.5, an alpha of 0.75 and the
    // byte 191. A range of 0 divides to infinity, clamped to 1, or to NaN when the value sits on
    // the origin, taken as 0.
    float share = std::fabs(v - mAlphaOrigin) / range;
    share = std::isnan(share) ? 0.0f : std::clamp(share, 0.0f, 1.0f);
    const float alpha = mMinAlpha + (mMaxAlpha - mMinAlpha) * share;
    juce::uint8 byte = 0;
    if (alpha >= 1.0f)
        byte = 255;
    else if (alpha > 0.0f)
        byte = static_cast<juce::uint8>(std::nearbyint(alpha * 255.0f));
    // Only the alpha is replaced, so the red, green and blue survive repeated changes, even
    // through alpha 0.
    return current.withAlpha(byte);
}

void WithVaryingColor::ParamChanged(int32_t paramId)
{
    ISlider& slider = GetComponent();
    // The current entry (the first until one is chosen) decides, whichever
    // entry the view paints.
    const int32_t current = slider.GetParamIdFromIdx(std::max(slider.GetCurrentIdx(), 0));
    // An id of -1 means there is no entry to follow; changes of the slider's other parameters are
    // ignored too.
    if (current == -1 || paramId != current)
        return;
    const juce::Colour colour =
        GetColourFor(slider.GetSliderValue(current), slider.GetBackground().GetColour());
    if (slider.GetBackground().GetOwnColour() != colour)
        slider.SetBackgroundColour(colour);
    slider.repaint();
}

} // namespace Brenvik::JuceBrenvikLib
