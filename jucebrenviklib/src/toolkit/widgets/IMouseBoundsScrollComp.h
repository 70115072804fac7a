#pragma once

#include <cstdint>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

class DraggablePoint;

// An editor whose points may be dragged towards or past the visible edges:
// while a point is dragged the editor keeps where and which it is and the
// last drag event, so that an edge-scrolling action can follow it.
class IMouseBoundsScrollComp
{
public:
    virtual ~IMouseBoundsScrollComp() = default;

    // The point widget of that index, or null.
    virtual DraggablePoint* GetDraggedComponent(int32_t index) = 0;

    int32_t GetDraggedX() const { return mDraggedX; }
    int32_t GetDraggedIndex() const { return mDraggedIndex; }
    // Null until a point was dragged.
    const juce::MouseEvent* GetLastDragEvent() const { return mLastDragEvent.get(); }

protected:
    void RecordDrag(int32_t x, int32_t index, const juce::MouseEvent& e)
    {
        mDraggedX = x;
        mDraggedIndex = index;
        mLastDragEvent = std::make_unique<juce::MouseEvent>(e);
    }

    int32_t mDraggedX = 0;
    int32_t mDraggedIndex = -1;
    std::unique_ptr<juce::MouseEvent> mLastDragEvent;
};

} // namespace Brenvik::JuceBrenvikLib
