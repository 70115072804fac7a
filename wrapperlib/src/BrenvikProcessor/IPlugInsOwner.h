#pragma once

namespace Brenvik::WrapperLib
{

// The controller as the slot manager calls it back. The manager only keeps
// it; an initialised manager is one that has an owner.
class IPlugInsOwner
{
public:
    virtual ~IPlugInsOwner() = default;
};

} // namespace Brenvik::WrapperLib
