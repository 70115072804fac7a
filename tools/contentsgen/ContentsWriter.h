#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/contentsgen/EngineParameters.h"

// Writes the product's parameter files from the engine's parameters: every
// engine parameter gets the param element that binds it by name, with the
// value mapping, range, items and default the engine gives it.
namespace Brenvik::ContentsGen
{

// Where an engine parameter goes in the processor contents.
enum class Role
{
    kHostVisible,    // a sound setting the host may automate
    kSetting,        // a setting of the plug-in's own, kept with the sound
    kEngineState,    // written by the engine or its processor: neither saved nor sent at start
    kEngineDerived,  // a sound value the processor sets from others: visible, neither saved nor loaded
    kWrittenThrough, // written by the engine with its master's every write: visible, neither saved nor loaded
    kPerformance,   // a performance control the host automates: not part of a sound, neither saved nor loaded
    kAddedByLoader, // declared by the contents loader itself
};

Role ClassifyParameter(const EngineParameter& parameter);
// Whether a parameter of that role is one the host sees (in the VST list).
bool IsHostVisible(Role role);

// File names below the resources folder.
inline constexpr std::string_view kVstParamsFile = "params/MorvEngineVst.xml";
inline constexpr std::string_view kInternalParamsFile = "params/MorvEngineInternal.xml";

struct ParameterFiles
{
    std::string vst;
    std::string internal;
};

// The two files' texts; the same engine always gives the same bytes.
ParameterFiles WriteParameterFiles(const std::vector<EngineParameter>& parameters);

// The engine's names, one line per engine id: the list the engine's tests
// hold the plug-in's contract to (engine/processor/fixtures).
std::string WriteEngineParameterNames(const std::vector<EngineParameter>& parameters);

// A number as the contents loader reads it back exactly: the shortest
// decimal text without exponent.
std::string FormatNumber(float value);

} // namespace Brenvik::ContentsGen
