#include "wrapperlib/src/Params/HostApplication.h"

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
constexpr DetectionRule kRules[] = {
    {"Live 6.", true, 1},
    {"Live 7.", true, 2},
    {"Live 8.", true, 3},
    {"Live", false, 4},
    {"Adobe Premiere", false, 6},
    {"Logic", false, 7},
    {"Pro Tools", false, 13},
    {"Nuendo 3", false, 28},
    {"Nuendo 4", false, 29},
    {"Nuendo 5", false, 30},
    {"Nuendo", false, 31},
    {"Cubase 4", false, 22},
    {"Cubase 5", false, 23},
    {"Cubase 6", false, 25},
    {"Cubase 7", false, 26},
    {"Cubase", false, 27},
    {"Wavelab 7", true, 34},
    {"Wavelab 8", true, 35},
    {"Wavelab", false, 36},
    {"WaveBurner", false, 41},
    {"Digital Performer", false, 14},
    {"reaper", false, 21},
    {"Studio One", true, 38},
    {"Tracktion 3", true, 39},
    {"Tracktion", false, 40},
    {"FL", false, kHostFruityLoops},
    {"Bitwig", false, 10},
    {"GarageBand", false, 16},
    {"MainStage", false, 18},
    {"Mixbus", false, 43},
    {"Reason", false, 44},
    {"Komplete Kontrol", false, 45},
    {"Maschine", false, 46},
    {"Waveform", false, 47},
    {"Morv V", false, 9},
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
    return kHostUnknown;
}

HostApplicationKind DetectHostApplication()
{
    return DetectHostApplication(GetHostFullPath());
}

} // namespace Brenvik::WrapperLib
