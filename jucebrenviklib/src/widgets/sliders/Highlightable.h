#pragma once

#include <cstdint>

namespace Brenvik::JuceBrenvikLib
{

// A slider that shows a highlighted region of its values (a sound design
// tip) and lets the user mark it on itself. Message thread only.
class Highlightable
{
public:
    virtual ~Highlightable() = default;

    // The data parameter of the region: two floats, low and high normalised
    // values, (-1, -1) for none.
    virtual uint32_t GetHighlightedRegionParamId() const = 0;
    // The highlight container's edit button went on: the user now marks the
    // region on the slider.
    virtual void OnHighlightEditClicked() = 0;
};

} // namespace Brenvik::JuceBrenvikLib
