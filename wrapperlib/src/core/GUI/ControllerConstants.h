#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <pluginterfaces/base/funknown.h>

namespace Brenvik::WrapperLib
{

class BaseController;

// Identity of the product as the factory and the VST 2 entry publish it.
inline constexpr const char* kProductName = "Morv V";
inline constexpr const char* kVendorName = "Brenvik";
inline constexpr const char* kVendorUrl = "https://www.brenvik.com";
inline constexpr const char* kVendorEmail = "mailto:support@brenvik.com";
inline constexpr const char* kPluginVersion = "1.7.4.6366";
inline constexpr const char* kPluginSdkVersion = "VST 3.7.5";
inline constexpr const char* kPluginSubCategories = "Instrument|Synth";
inline constexpr const char* kAudioModuleClassCategory = "Audio Module Class";
inline constexpr const char* kPluginCompatibilityClassCategory = "Plugin Compatibility Class";

// The four characters of the product code, first character in the most
// significant byte: the VST 2 unique identifier.
inline constexpr int32_t Vst2UniqueId = ('M' << 24) | ('o' << 16) | ('r' << 8) | 'v';

// The audio-module class: the ASCII of "Brvk", "Kvex", "Morv", "Proc", in that
// byte order on every platform.
extern const Steinberg::FUID AudioModuleClassId;

// Interfaces the controller answers to besides the SDK's.
extern const Steinberg::FUID NKS1PluginInterfaceId;
extern const Steinberg::FUID NKSMetadataPluginInterfaceId;
// Asked of the host context in initialize; kept as the NKS notifier's sink.
extern const Steinberg::FUID HostMessageSinkInterfaceId;

// The title of the popup that a refused sample rate shows.
inline constexpr std::string_view kUnsupportedSampleRateMessage = "Unsupported Sample Rate";

// 16 bytes from four groups read most significant byte first, whatever the
// platform's COM byte order.
Steinberg::FUID MakeFuid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4);

} // namespace Brenvik::WrapperLib
