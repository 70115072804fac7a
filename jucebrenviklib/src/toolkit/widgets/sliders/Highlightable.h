#pragma once

#include <cstdint>

namespace Brenvik::JuceBrenvikLib
{

// A slider that shows a highlighted region of its travel (a sound design
// tip) held in a data parameter, driven by the highlight container that
// wraps it. Message thread only.
class Highlightable
{
public:
    // The data parameter of the region: two floats, the low and high
    // normalised ends, (-1, -1) for none; -1 when the slider has none.
    virtual int32_t GetHighlightParamId() const = 0;
    // Marks a region starting at the slider's value, only when none exists.
    virtual void CreateDefaultHighlight() = 0;
    // Clears the region.
    virtual void RemoveHighlight() = 0;

protected:
    // Never destroyed through the interface: the container only uses it.
    ~Highlightable() = default;
};

} // namespace Brenvik::JuceBrenvikLib
