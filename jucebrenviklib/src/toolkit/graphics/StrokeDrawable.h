#pragma once

#include "jucebrenviklib/src/toolkit/graphics/ColouredDrawable.h"

namespace Brenvik::JuceBrenvikLib
{

// Draws the outline of a shape, solid or dashed, with a colour or a
// gradient: the border ("border-") of a component and the base of lines.
// Thickness and dash length are kept in design units.
class StrokeDrawable : public ColouredDrawable
{
public:
    StrokeDrawable() = default;
    StrokeDrawable(const StrokeDrawable&) = default;
    StrokeDrawable& operator=(const StrokeDrawable&) = default;
    ~StrokeDrawable() override;

    // Map "stroke-drawable"; getters read resolved values.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // In pixels: the resolved value times the GUI scale; 0 when unset.
    float GetThickness() const;
    float GetDashLength() const;
    // Take pixels.
    void SetThickness(float thickness);
    void SetDashLength(float dashLength);

    // True when stroking would show nothing, so that owners can skip
    // computing the outline.
    bool IsInvisible() const;

    void InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                     std::string_view prefix, bool withBounds) override;
    void PaintInBounds(juce::Graphics& g, const ComponentShape& outline) override;

private:
    std::optional<float> mThickness;
    std::optional<float> mDashLength;
};

} // namespace Brenvik::JuceBrenvikLib
