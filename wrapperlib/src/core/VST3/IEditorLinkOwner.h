#pragma once

#include <cstdint>

#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// What the editor side asks of the controller: the multi-core flag (slot 3
// of IsSlotGuiVisible), whether it is initialised, the part being edited (0
// without a preset manager), and the value of a parameter set from a source
// when the parameter exists (false when not).
class IEditorLinkOwner
{
public:
    virtual ~IEditorLinkOwner() = default;

    virtual bool IsMultiCoreOn() const = 0;
    virtual bool IsInitialised() const = 0;
    virtual int32_t GetSelectedPart() const = 0;
    virtual bool SetIfPresent(uint32_t id, float value, ParamSource source) = 0;
};

} // namespace Brenvik::WrapperLib
