#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Brenvik::WrapperLib
{

// The host application that loaded the plug-in, as an index into
// HostApplicationNames; the number is also the value of "PluginHostType".
enum class HostApplicationKind : uint32_t
{
    kUnknownHost = 0,
    kAbletonLive6 = 1,
    kAbletonLive7 = 2,
    kAbletonLive8 = 3,
    kAbletonLive = 4,
    kAdobeAudition = 5,
    kAdobePremiere = 6,
    kAppleLogic = 7,
    kArdour = 8,
    kStandalone = 9,
    kBitwigStudio = 10,
    kCakewalkSonar8 = 11,
    kCakewalkSonar = 12,
    kProTools = 13,
    kDigitalPerformer = 14,
    kFruityLoops = 15,
    kGarageBand = 16,
    kMagixSamplitude = 17,
    kMainStage = 18,
    kPyramix = 19,
    kMuseReceptor = 20,
    kReaper = 21,
    kCubase4 = 22,
    kCubase5 = 23,
    kCubase5Bridged = 24,
    kCubase6 = 25,
    kCubase7 = 26,
    kCubase = 27,
    kNuendo3 = 28,
    kNuendo4 = 29,
    kNuendo5 = 30,
    kNuendo = 31,
    kWavelab5 = 32,
    kWavelab6 = 33,
    kWavelab7 = 34,
    kWavelab8 = 35,
    kWavelab = 36,
    kTestHost = 37,
    kStudioOne = 38,
    kTracktion3 = 39,
    kTracktion = 40,
    kWaveBurner = 41,
    kVstScanner = 42,
    kMixbus = 43,
    kReason = 44,
    kKompleteKontrol = 45,
    kMaschine = 46,
    kWaveform = 47,
};

inline constexpr size_t kHostApplicationCount = 48;

constexpr uint32_t ToCode(HostApplicationKind kind)
{
    return static_cast<uint32_t>(kind);
}

// The coarser family of hosts the controller's own workarounds tell apart.
enum class HostFamily : int32_t
{
    kOther = 0,
    kAbletonLive = 1,
    kLogic = 2,
    kFlStudio = 3,
    kCubase = 4,
    kSonar = 5,
    kStudioOne = 6,
    kProTools = 7,
    kMainStage = 8,
    kGarageBand = 9,
    kReaper = 10,
    kDigitalPerformer = 11,
};

constexpr int32_t ToCode(HostFamily family)
{
    return static_cast<int32_t>(family);
}

// Hosts without a workaround of their own are kOther.
HostFamily HostFamilyOf(HostApplicationKind kind);

// Display names of the host kinds; also the items of the internal
// parameter "PluginHostType".
extern const std::array<std::string_view, kHostApplicationCount> HostApplicationNames;

// The kind of host whose executable is at executablePath; kUnknownHost when
// no rule matches. Letter case is ignored.
HostApplicationKind DetectHostApplication(std::string_view executablePath);

// The same for the running process. Keeps no state.
HostApplicationKind DetectHostApplication();

// The names the maker's wrappers and stand-alone shell give as the host's.
inline constexpr const char* kAaxWrapperHostName = "Brenvik AAX Wrapper";
inline constexpr const char* kStandaloneHostName = "Standalone Brenvik";
inline constexpr const char* kVst2WrapperHostName = "VST2 Wrapper";
inline constexpr const char* kAuWrapperHostName = "VST3-AU Wrapper";

} // namespace Brenvik::WrapperLib
