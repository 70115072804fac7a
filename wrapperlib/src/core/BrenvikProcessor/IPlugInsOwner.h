#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Brenvik::WrapperLib
{

// The controller as the slot manager calls it back. An initialised manager
// is one that has an owner. An owner that gives no current values has the
// descriptors' defaults sent at binding.
class IPlugInsOwner
{
public:
    virtual ~IPlugInsOwner() = default;

    // Message thread, at binding: whether the answers below replace the
    // descriptors' defaults.
    virtual bool ProvidesCurrentValues() { return false; }
    // The current float value of a parameter; none for a missing one.
    virtual std::optional<float> FindParamFloatValue(uint32_t /*id*/) { return std::nullopt; }
    // The current data of a parameter; false for a missing one.
    virtual bool FindParamData(uint32_t /*id*/, const void*& /*data*/, uint64_t& /*size*/) { return false; }
    // Audio thread, without waiting: whether the slot's on-request read-back
    // list is to be read too.
    virtual bool WantsOnRequestReadBack(uint32_t /*slot*/) { return false; }
    // The id of a per-slot internal parameter; none when absent.
    virtual std::optional<uint32_t> FindSlotInternalParamId(int32_t /*index*/, uint32_t /*slot*/)
    {
        return std::nullopt;
    }
    // Message thread, at binding: whether the parameter's value changed
    // without having been passed on yet (gates the optimised-load parameters).
    virtual bool HasUnsentChange(uint32_t /*id*/) { return false; }
    // Parameter values the slot's engine receives after its own, as
    // (parameter id, plug-in value) pairs; empty for none.
    virtual std::vector<std::pair<uint32_t, float>> GetExtraParamsToSend(uint32_t /*slot*/) { return {}; }
};

} // namespace Brenvik::WrapperLib
