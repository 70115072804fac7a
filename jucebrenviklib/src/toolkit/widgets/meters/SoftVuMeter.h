#pragma once

#include <optional>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/meters/IVuMeter.h"

namespace Brenvik::JuceBrenvikLib
{

// The level meter drawn without pictures: the bar takes the colour of each
// band it passes ("optionalcolor" children), all of it the clipping colour
// above "optionalclippingcolor"'s level, with gaps between bands, an
// optional sheen ("backlight"), soft side edges ("glow") and a peak cursor.
// Element "softvumeter".
class SoftVuMeter : public IVuMeter
{
public:
    struct OptionalColor
    {
        float threshold = 0.0f;
        juce::Colour colour;
        juce::Colour gradientColour;
        bool hasGradient = false;
    };

    using IVuMeter::IVuMeter;
    ~SoftVuMeter() override;

    // Throws CException for a band without "color" and the base's errors.
    static SoftVuMeter* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void SetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldValue, float newValue) const override;
    void DrawBackground(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    const std::vector<OptionalColor>& GetBands() const { return mOptionalColors; }
    // The middle of the sheen of c with strength b.
    static juce::Colour SheenOf(juce::Colour c, float b);

private:
    float mBacklight = 0.0f;
    float mGlow = 0.0f;
    float mGlowAlpha = 0.2f;
    float mSeparationThickness = 1.0f;

    void DrawSegment(juce::Graphics& g, const OptionalColor& band, bool isFirst, float start, float end);
    void FillAcross(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c);

    std::vector<OptionalColor> mOptionalColors;
    std::optional<OptionalColor> mClippingColor;
};

} // namespace Brenvik::JuceBrenvikLib
