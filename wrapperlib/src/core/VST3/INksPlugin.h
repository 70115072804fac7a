#pragma once

#include <cstdint>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>

namespace Brenvik::WrapperLib
{

// What hosts that follow the NKS standard ask a plug-in for: its parameter
// metadata (pages, groups and value descriptions) written into a host
// stream, and the answers to their vendor queries.
class INKSMetadataPlugin : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API writeNksMetadata(Steinberg::IBStream* stream) = 0;
};

class INKS1Plugin : public Steinberg::FUnknown
{
public:
    // 1 handled, 0 not.
    virtual intptr_t PLUGIN_API nksVendorQuery(Steinberg::int32 code, intptr_t value, void* data) = 0;
};

// Their interface identifiers are NKS1PluginInterfaceId and
// NKSMetadataPluginInterfaceId (ControllerConstants.h).

} // namespace Brenvik::WrapperLib
