#pragma once

namespace Brenvik::JuceBrenvikLib
{

// A widget that widens its window by an extra width while it is on; the
// scale corner counts that width out when it snaps to a resolution.
class IWindowResizer
{
public:
    virtual ~IWindowResizer() = default;
    virtual int GetExtraWidth() const = 0;
};

} // namespace Brenvik::JuceBrenvikLib
