/*
 * Paints a shape with the fill that ColouredDrawable resolves, and reads that fill from XML. The
 * base class handles the colour and gradient; the code here picks the geometry, so that the
 * gradient's area and the painted shape agree.
 */
#include "FilledDrawable.h"

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"

namespace Brenvik::JuceBrenvikLib
{

FilledDrawable::~FilledDrawable() = default;

const DeclarativeUI::AttributesMap& FilledDrawable::GetAttributesMap() const
{
    // Built once, by the first call, and shared by reference from then on.
    static const DeclarativeUI::AttributesMap map = []
    {
        DeclarativeUI::AttributesMap attributes("filled-drawable");
        AddColourAttributesToMap<FilledDrawable>(attributes);
        return attributes;
    }();
    return map;
}

void FilledDrawable::InitFromXML(const XmlNode* node, const XmlNode* styleNode,
                                 const ISharedConstants& context, std::string_view prefix, bool withBounds)
{
    ReadColourFromXML(node, styleNode, context, prefix);
    if (withBounds)
        InitBoundsFromXML(node, styleNode, context, prefix);
}

void FilledDrawable::PaintInBounds(juce::Graphics& g, const ComponentShape& outline)
{
    const juce::Rectangle<float>& box = outline.bounds;
    // Written as a negated test so that a NaN size is turned away as well.
    if (!(box.getWidth() > 0.0f && box.getHeight() > 0.0f))
        return;
    // Restores the caller's fill on every way out.
    const juce::Graphics::ScopedSaveState state(g);
    const juce::Path path =
        outline.kind == ComponentShape::Kind::Rectangle ? juce::Path() : ComponentShape::ToPath(outline);
    // A rectangle leaves the path empty, so its area is the box itself.
    const juce::Rectangle<float> area = path.isEmpty() ? box : path.getBounds();
    if (!ApplyFill(g, box, area))
        return;
    if (outline.kind == ComponentShape::Kind::Rectangle)
        g.fillRect(box);
    else
        g.fillPath(path);
}

} // namespace Brenvik::JuceBrenvikLib
