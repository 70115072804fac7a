#pragma once

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Draws a polygon (closed) or polyline (open) through points given in the
// view XML, with the drawable's fill, border and rounded corners, and
// reports that shape to the effect stack so that shadows follow it. The
// shape is worked out once in units of the load-time size and rescaled on
// each resize. Message thread only.
class CustomShapedComponent : public DeclarativeUI::SmartComponent
{
public:
    struct Shape
    {
        // Pixels of the widget as laid out when the XML is read.
        std::vector<juce::Point<float>> points;
        bool closed = true;
        bool cubicRoundedCorners = false;
        juce::PathStrokeType::EndCapStyle endCap = juce::PathStrokeType::butt;
    };

    CustomShapedComponent(const std::string& name, Shape shape);

    // Reads "closed-shape", the "point" children ("x", "y"), "end-cap-style"
    // (open shapes only) and "cubic-rounded-corners". Throws CException.
    static CustomShapedComponent* Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    // Closed: the shape; open: the stroked line, or the empty shape without a
    // border.
    ComponentShape GetOutline() const override;
    // Closed: the shape inside the border; open: the empty shape.
    ComponentShape GetInnerOutline() const override;
    ComponentShape GetComponentOutline() const override { return GetOutline(); }
    ComponentShape GetComponentInnerOutline() const override { return GetInnerOutline(); }

    const juce::Path& GetUnitPath() const { return mUnitPath; }
    const juce::Path& GetScaledPath() const { return mScaledPath; }

private:
    juce::Path MakeUnitPath(float cornerSize, float width, float height) const;
    float GetBorderPixels() const;

    Shape mShape;
    juce::Path mUnitPath;
    juce::Path mScaledPath;
};

} // namespace Brenvik::JuceBrenvikLib
