#pragma once

#include "wrapperlib/src/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{

// A parameter behaviour declared in a slot's actions file: it watches
// parameters (or preset loads) and changes others in reply. The slot that
// built it owns it; its listener part unregisters it from every parameter
// when it is destroyed. Message thread.
class IParamAction : public IParamListener
{
public:
    ~IParamAction() override = default;
};

} // namespace Brenvik::WrapperLib
