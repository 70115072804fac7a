#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

class GuiParamController;

// The controller's parameter interface, as far as the parameter controllers
// of the editor use it: registration for one parameter.
class IParamManager
{
public:
    virtual ~IParamManager() = default;

    // Registers the controller as listener of id; returns its own change
    // origin.
    virtual int32_t RegisterController(uint32_t id, GuiParamController* controller) = 0;
    virtual void UnregisterController(uint32_t id, GuiParamController* controller) = 0;
    virtual void ChangeRegisteredController(GuiParamController* controller, uint32_t oldId,
                                            uint32_t newId) = 0;
};

} // namespace Brenvik::WrapperLib
