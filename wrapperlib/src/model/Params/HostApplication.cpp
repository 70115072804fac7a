#include "wrapperlib/src/model/Params/HostApplication.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "basictools/files/ModulePaths.h"

namespace Brenvik::WrapperLib
{

const std::array<std::string_view, kHostApplicationCount> HostApplicationNames = {
    "Unknown Host",
    "Ableton Live 6",
    "Ableton Live 7",
    "Ableton Live 8",
    "Ableton Live",
    "Adobe Audition",
    "Adobe Premiere",
    "Apple Logic",
    "Ardour",
    "Standalone Brenvik",
    "Bitwig Studio",
    "Cakewalk Sonar 8",
    "Cakewalk Sonar",
    "ProTools",
    "DigitalPerformer",
    "FruityLoops",
    "Garage Band",
    "Magix Samplitude",
    "Main Stage",
    "Pyramix",
    "Muse Receptor",
    "Reaper",
    "Steinberg Cubase 4",
    "Steinberg Cubase 5",
    "Steinberg Cubase 5 Bridged",
    "Steinberg Cubase 6",
    "Steinberg Cubase 7",
    "Steinberg Cubase",
    "Steinberg Nuendo 3",
    "Steinberg Nuendo 4",
    "Steinberg Nuendo 5",
    "Steinberg Nuendo",
    "Steinberg Wavelab 5",
    "Steinberg Wavelab 6",
    "Steinberg Wavelab 7",
    "Steinberg Wavelab 8",
    "Steinberg Wavelab",
    "Steinberg TestHost",
    "Studio One",
    "Tracktion 3",
    "Tracktion",
    "WaveBurner",
    "VBVSTScanner",
    "Mixbus",
    "Reason",
    "Komplete Kontrol",
    "Maschine",
    "Waveform",
};

namespace
{

struct DetectionRule
{
    std::string_view text;
    // Versioned rules need the install folder: the executable's own name
    // often carries no version.
    bool inWholePath;
    HostApplicationKind kind;
};

// Tried in order; the first match wins, so specific texts come before the
// general ones they contain.
using K = HostApplicationKind;
constexpr DetectionRule kRules[] = {
    {"Live 6.", true, K::kAbletonLive6},
    {"Live 7.", true, K::kAbletonLive7},
    {"Live 8.", true, K::kAbletonLive8},
    {"Live", false, K::kAbletonLive},
    {"Adobe Premiere", false, K::kAdobePremiere},
    {"Logic", false, K::kAppleLogic},
    {"Pro Tools", false, K::kProTools},
    {"Nuendo 3", false, K::kNuendo3},
    {"Nuendo 4", false, K::kNuendo4},
    {"Nuendo 5", false, K::kNuendo5},
    {"Nuendo", false, K::kNuendo},
    {"Cubase 4", false, K::kCubase4},
    {"Cubase 5", false, K::kCubase5},
    {"Cubase 6", false, K::kCubase6},
    {"Cubase 7", false, K::kCubase7},
    {"Cubase", false, K::kCubase},
    {"Wavelab 7", true, K::kWavelab7},
    {"Wavelab 8", true, K::kWavelab8},
    {"Wavelab", false, K::kWavelab},
    {"WaveBurner", false, K::kWaveBurner},
    {"Digital Performer", false, K::kDigitalPerformer},
    {"reaper", false, K::kReaper},
    {"Studio One", true, K::kStudioOne},
    {"Tracktion 3", true, K::kTracktion3},
    {"Tracktion", false, K::kTracktion},
    {"FL", false, K::kFruityLoops},
    {"Bitwig", false, K::kBitwigStudio},
    {"GarageBand", false, K::kGarageBand},
    {"MainStage", false, K::kMainStage},
    {"Mixbus", false, K::kMixbus},
    {"Reason", false, K::kReason},
    {"Komplete Kontrol", false, K::kKompleteKontrol},
    {"Maschine", false, K::kMaschine},
    {"Waveform", false, K::kWaveform},
    {"Morv V", false, K::kStandalone},
};

std::string UpperCase(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

} // namespace

HostApplicationKind DetectHostApplication(std::string_view executablePath)
{
    const size_t slash = executablePath.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    const std::string upperPath = UpperCase(executablePath);
    const std::string upperName = UpperCase(name);
    for (const DetectionRule& rule : kRules)
    {
        const std::string& haystack = rule.inWholePath ? upperPath : upperName;
        if (haystack.find(UpperCase(rule.text)) != std::string::npos)
            return rule.kind;
    }
    return HostApplicationKind::kUnknownHost;
}

HostFamily HostFamilyOf(HostApplicationKind kind)
{
    switch (kind)
    {
    case K::kAbletonLive6:
    case K::kAbletonLive7:
    case K::kAbletonLive8:
    case K::kAbletonLive:
        return HostFamily::kAbletonLive;
    case K::kAppleLogic:
        return HostFamily::kLogic;
    case K::kFruityLoops:
        return HostFamily::kFlStudio;
    case K::kCubase4:
    case K::kCubase5:
    case K::kCubase5Bridged:
    case K::kCubase6:
    case K::kCubase7:
    case K::kCubase:
        return HostFamily::kCubase;
    case K::kCakewalkSonar8:
    case K::kCakewalkSonar:
        return HostFamily::kSonar;
    case K::kStudioOne:
        return HostFamily::kStudioOne;
    case K::kProTools:
        return HostFamily::kProTools;
    case K::kMainStage:
        return HostFamily::kMainStage;
    case K::kGarageBand:
        return HostFamily::kGarageBand;
    case K::kReaper:
        return HostFamily::kReaper;
    case K::kDigitalPerformer:
        return HostFamily::kDigitalPerformer;
    default:
        return HostFamily::kOther;
    }
}

HostApplicationKind DetectHostApplication()
{
    return DetectHostApplication(GetHostFullPath());
}

} // namespace Brenvik::WrapperLib
