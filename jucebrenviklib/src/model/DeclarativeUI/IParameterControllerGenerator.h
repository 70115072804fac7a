#pragma once

#include <cstdint>
#include <memory>

namespace Brenvik::JuceBrenvikLib
{
class IParameterController;
class IViewControlled;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// Hands widgets bound to parameters their parameter controllers.
class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;

    // A new controller of paramId for widget (opaque here) and its binding;
    // either may be null.
    virtual std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void* widget,
                                                                            IViewControlled* binding) = 0;
    // Points controller at paramId instead.
    virtual void RebindParameterController(IParameterController& controller, uint32_t paramId) = 0;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
