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

inline constexpr Steinberg::TUID kNksMetadataPluginIid =
    INLINE_UID(0x6D6F7256, 0x4E4B534D, 0x65746164, 0x61746131);
inline constexpr Steinberg::TUID kNks1PluginIid = INLINE_UID(0x6D6F7256, 0x4E4B5331, 0x506C7567, 0x696E3031);

} // namespace Brenvik::WrapperLib
