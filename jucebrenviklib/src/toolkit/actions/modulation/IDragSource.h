#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

// A component dragged as a modulation source; drop targets accept only
// drags whose source component is one. Message thread only.
class IDragSource
{
public:
    // The drag operation ended.
    virtual void DragEnded() = 0;
    // The modulation source being dragged.
    virtual int32_t GetSourceIndex() = 0;
    // The current drag position lies inside component.
    virtual bool IsDraggedOver(juce::Component* component) = 0;
    virtual ~IDragSource() = default;

    // Whether position, in source's coordinates, lies inside target: the
    // right and bottom edges are outside.
    static bool IsPositionOver(const juce::Component& source, juce::Point<int> position,
                               const juce::Component& target)
    {
        const juce::Point<int> local = target.getLocalPoint(&source, position);
        return local.x >= 0 && local.x < target.getWidth() && local.y >= 0 && local.y < target.getHeight();
    }
};

} // namespace Brenvik::JuceBrenvikLib
