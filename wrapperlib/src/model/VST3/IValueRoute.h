#pragma once

#include <cstdint>
#include <optional>

#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class BaseParameter;
class ParamValue;

// Where the parameter model sends a value change: to the message thread as a
// message of kind when the change came from elsewhere while its loop runs,
// then to the last step of every change. value is moved from.
class IValueRoute
{
public:
    virtual ~IValueRoute() = default;

    // None on the message thread (or without its loop); else whether the
    // change could be posted.
    virtual std::optional<bool> PostToMessageThread(int32_t kind, ParamSource source, uint32_t id,
                                                    ParamValue& value) = 0;
    // False for a missing parameter, a refused value and a display-only
    // source.
    virtual bool ApplyParamValue(ParamSource source, uint32_t id, ParamValue& value, BaseParameter* parameter,
                                 uint32_t slot) = 0;
};

} // namespace Brenvik::WrapperLib
