#pragma once

#include <cstddef>
#include <string_view>

namespace Brenvik
{

// Whether the log lines written in a source file begin with the place they
// were written at, "file:line [function] ": those of the engine host bridge
// and of the controller core do, so that a line in a user's log leads to its
// code. A rule names a folder (ending in "/") or the start of a file name;
// the longest rule a path lies in decides, wherever the compiler's path of
// the file starts.
struct LogPositionRule
{
    std::string_view path;
    bool prefixed;
};

inline constexpr LogPositionRule kLogPositionRules[] = {
    {"wrapperlib/src/core/BrenvikProcessor/", true},
    {"wrapperlib/src/model/BrenvikProcessor/", true},
    {"wrapperlib/src/core/VST3/", true},
    // Beside the controller core: the preset layer, the hardware controls,
    // the usage statistics, the stand-alone shell's link and the NKS export.
    {"wrapperlib/src/core/VST3/Presets/", false},
    {"wrapperlib/src/core/VST3/Hardware/", false},
    {"wrapperlib/src/core/VST3/UsageStatistics.", false},
    {"wrapperlib/src/core/VST3/StandaloneShellLink.", false},
    {"wrapperlib/src/core/VST3/NksMetadata.", false},
    // The controller core's own parts of the preset folder.
    {"wrapperlib/src/core/VST3/Presets/LivePresetExchange.", true},
    {"wrapperlib/src/core/VST3/Presets/PresetBrowserSetup.", true},
};

constexpr bool LogsSourcePosition(std::string_view file)
{
    size_t longest = 0;
    bool prefixed = false;
    for (const LogPositionRule& rule : kLogPositionRules)
    {
        if (rule.path.size() > longest && file.find(rule.path) != std::string_view::npos)
        {
            longest = rule.path.size();
            prefixed = rule.prefixed;
        }
    }
    return prefixed;
}

} // namespace Brenvik
