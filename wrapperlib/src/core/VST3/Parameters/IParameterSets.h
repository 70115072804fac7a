#pragma once

#include <array>

#include <public.sdk/source/vst/vstparameters.h>

#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace Brenvik::WrapperLib
{

class ParamListenerRegistry;
struct ControllerDescriptors;

// The two parameter sets the controller keeps, as its parameter model reads
// them: the normal one the host sees and the live-preset twin a preset loads
// into in the background. Each set is the slots' records, slot 0's host
// container and the helper-id tables; the listener registry and the
// descriptors' fallbacks serve both. Message thread, or the preset loader's
// while it applies a live load.
class IParameterSets
{
public:
    using Slots = std::array<ControllerSlot, InternalParamIds::kSlotCount>;

    virtual ~IParameterSets() = default;

    virtual Slots& GetSlots(bool live) = 0;
    virtual Steinberg::Vst::ParameterContainer& GetHostParameters(bool live) = 0;
    virtual InternalParamIds& GetIds(bool live) = 0;
    // A new registry replaces a closed one when initialize runs again.
    virtual ParamListenerRegistry& GetListenerRegistry() = 0;
    // The slot count and the descriptor of ids that have none.
    virtual const ControllerDescriptors& GetDescriptors() const = 0;
};

} // namespace Brenvik::WrapperLib
