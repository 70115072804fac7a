#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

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

// The state the controller shares with its parameter model and preset
// layer, and the converter presets pass through.
class IParametersModifier
{
public:
    IParametersModifier() = default;
    virtual ~IParametersModifier() = default;
    IParametersModifier(const IParametersModifier&) = delete;
    IParametersModifier& operator=(const IParametersModifier&) = delete;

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
