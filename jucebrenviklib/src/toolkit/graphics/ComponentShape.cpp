/*
 * Turns an outline into a juce path and tells whether it holds any geometry; the kind decides
 * whether the path or the box is read.
 */
#include "ComponentShape.h"

namespace Brenvik::JuceBrenvikLib
{

juce::Path ComponentShape::ToPath(const ComponentShape& shape)
{
    switch (shape.kind)
    {
    case Kind::Path:
        return shape.path;
    case Kind::Ellipse:
    {
        juce::Path ellipse;
        ellipse.addEllipse(shape.bounds);
        return ellipse;
    }
    case Kind::Rectangle:
        break;
    }
    // The toolkit's rectangle swaps the edges of a negative width or height.
    juce::Path rectangle;
    rectangle.addRectangle(shape.bounds.getX(), shape.bounds.getY(), shape.bounds.getWidth(),
                           shape.bounds.getHeight());
    return rectangle;
}

bool ComponentShape::IsSet(const ComponentShape& shape)
{
    if (shape.kind != Kind::Rectangle)
        return true;
    const juce::Rectangle<float>& b = shape.bounds;
    // One nonzero value is enough: a box at x = 5 with no size counts as set.
    return b.getX() != 0.0f || b.getY() != 0.0f || b.getWidth() != 0.0f || b.getHeight() != 0.0f;
}

} // namespace Brenvik::JuceBrenvikLib
