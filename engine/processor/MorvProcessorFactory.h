#pragma once

#include <cstdint>

#include "processorsdk/IProcessorFactory.h"

namespace Brenvik::Processor
{

// Hands out the engine's processors; holds nothing but its three texts.
class MorvProcessorFactory : public IProcessorFactory
{
public:
    static constexpr const char* kVersionText = "1.7.4.6366";
    static constexpr const char* kVendorText = "Brenvik";
    static constexpr const char* kNameText = "Morv V";

    MorvProcessorFactory();

    int32_t GetProcessorVersion() override;
    // Null when the processor cannot be built; never throws.
    IProcessor* CreateProcessor() override;
};

} // namespace Brenvik::Processor
