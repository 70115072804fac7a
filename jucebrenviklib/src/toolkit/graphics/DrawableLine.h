#pragma once

#include <array>
#include <optional>

#include "jucebrenviklib/src/toolkit/graphics/StrokeDrawable.h"

namespace Brenvik::JuceBrenvikLib
{

// An extra line a component's view XML declares in its "graphics" element:
// stroked like a border ("line-thickness", "line-color", ...) between two
// points kept as fractions of the reference, so that it follows the
// component's size. Its parent, when it has one, is a line drawable.
// Message thread only.
class DrawableLine : public StrokeDrawable
{
public:
    // x1, y1, x2, y2 as fractions of the reference's width and height.
    using Line = std::array<float, 4>;

    explicit DrawableLine(std::string name);
    // The stroke and the line, set or not as in other, with no parent,
    // repaint handler or scale source: the copy's owner links it.
    explicit DrawableLine(const DrawableLine& other);
    ~DrawableLine() override;

    // The own line, else the parent's; all 0 at the root.
    Line GetLine() const;
    void SetLine(const Line& line);

    // Reads the stroke under "line-" and the end points "x1", "y1", "x2" and
    // "y2" in pixels of the reference known now; prefix and withBounds are
    // not used.
    void InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                     std::string_view prefix, bool withBounds) override;
    void Paint(juce::Graphics& g) override;

private:
    std::optional<Line> mLine;
};

} // namespace Brenvik::JuceBrenvikLib
