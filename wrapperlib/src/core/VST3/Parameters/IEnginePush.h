#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

class ParamValue;

// The engines' side of a value change, as the value pipeline hands a stored
// value on. Message thread.
class IEnginePush
{
public:
    virtual ~IEnginePush() = default;

    // Hands the value to the slot's engine when it exists and is bound: an
    // engine still to be bound takes every value with its binding.
    virtual void PushToSlotEngine(uint32_t slot, uint32_t id, const ParamValue& value) = 0;
    // Hands a value to the engine outside the host's automation, bound or
    // not. Failures are logged; the value is dropped.
    virtual void PushParamDataToProcessor(uint32_t id, const ParamValue& value) = 0;
    // The value of id, of the slot, changed from elsewhere than the engine:
    // values the engine reported before it took the change are older, and
    // so are the host's values of id that blocks played before it.
    virtual void NoteSlotChange(uint32_t slot, uint32_t id) = 0;
    // A learned controller's move the engine took on the audio side already,
    // whose echo from the host may come after later ones.
    virtual void NoteLearnedEcho(uint32_t id, float value) = 0;
};

} // namespace Brenvik::WrapperLib
