#pragma once

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// Told by the builder after the editor took a new size (window resizer
// buttons show the size in force). Message thread.
class IResolutionListener
{
public:
    virtual ~IResolutionListener() = default;
    virtual void ResolutionChanged() = 0;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
