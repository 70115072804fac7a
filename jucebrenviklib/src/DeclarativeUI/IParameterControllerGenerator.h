#pragma once

#include <cstdint>

namespace Brenvik::JuceBrenvikLib
{
class IParameterController;
}

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// Hands widgets bound to parameters their parameter controllers.
class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;

    // A new controller of paramId, owned by the caller.
    virtual IParameterController* CreateParameterController(uint32_t paramId, int32_t first, int32_t second) = 0;
    // Points controller at paramId instead.
    virtual void RebindParameterController(IParameterController& controller, uint32_t paramId) = 0;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
