#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/VST3/InternalParamIds.h"

namespace Brenvik::WrapperLib
{

struct SlotData;
class VersionnedPresetConverter;

// The controller's own view of the descriptor tables: how many processor
// slots exist and the descriptor every failed lookup falls back to. The
// instrument tables themselves are process-wide.
struct ControllerDescriptors
{
    static constexpr uint32_t kSlotCount = 3;
    // The product's own instrument.
    static constexpr uint32_t kProductInstrumentId = 51;

    // Enters the product's instrument in the process-wide table when absent.
    ControllerDescriptors();

    uint32_t mSlotNb = kSlotCount;
    ParamDescriptor mDefaultDescriptor;
};

// What the engine host and the preset layer may read and change of the
// controller's parameters, with the state they share with it.
class IParametersModifier
{
public:
    IParametersModifier() = default;
    virtual ~IParametersModifier() = default;
    IParametersModifier(const IParametersModifier&) = delete;
    IParametersModifier& operator=(const IParametersModifier&) = delete;

    // Absent for a missing parameter or a data value.
    virtual std::optional<float> FindParamFloatValue(uint32_t id, const SlotData& slotData) = 0;
    // -1.0 for id -1, a missing parameter or a data value.
    virtual float GetParamFloatValue(uint32_t id) = 0;
    // changed receives the parameter's unnotified-change flag; untouched for
    // id -1 or a missing parameter (which give -1.0).
    virtual float GetParamFloatAndChanged(uint32_t id, bool& changed) = 0;
    // The bytes of an internal parameter's value (a float as its 4 bytes);
    // the answer is the unnotified-change flag, false when not found.
    virtual bool GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data, bool& changed) = 0;
    virtual bool GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data) = 0;
    // 1 while the calling thread works on the live-preset parameters, else 0.
    virtual int32_t GetLivePresetMode() = 0;
    // The converter presets pass through before their values are applied:
    // the process-wide one that converts nothing, unless a product has its own.
    virtual VersionnedPresetConverter& GetVersionedPresetConverter();

    // Set at the end of initialize, cleared at the end of terminate.
    bool mInitialised = false;
    // Set first thing in terminate, cleared at the end of initialize.
    std::atomic<bool> mTerminating{false};
    InternalParamIds mInternalIds{InternalParamIds::kNormalMode};
    InternalParamIds mLiveInternalIds{InternalParamIds::kLiveMode};
    ControllerDescriptors mDescriptors;
};

} // namespace Brenvik::WrapperLib
