#pragma once

#include "jucebrenviklib/src/toolkit/graphics/ColouredDrawable.h"

namespace Brenvik::JuceBrenvikLib
{

// Fills a shape with a colour or a gradient: the background ("bg-") and
// foreground ("fg-") of a component.
class FilledDrawable : public ColouredDrawable
{
public:
    FilledDrawable() = default;
    FilledDrawable(const FilledDrawable&) = default;
    FilledDrawable& operator=(const FilledDrawable&) = default;
    ~FilledDrawable() override;

    // Map "filled-drawable"; getters read resolved values.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // Absent attributes are cleared, so that they are inherited again.
    void InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                     std::string_view prefix, bool withBounds) override;
    // Nothing for an outline without width or height, or a transparent colour.
    void PaintInBounds(juce::Graphics& g, const ComponentShape& outline) override;
};

} // namespace Brenvik::JuceBrenvikLib
