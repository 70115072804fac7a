#pragma once

#include <cstdint>
#include <string_view>

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

// The source the controller's logs and exceptions name, from any of its
// collaborators.
inline constexpr const char* kControllerSourceName = "BaseController";
inline constexpr const char* kNoBrowserMessage = "The preset Browser Controller hasn't been created yet";

// Scope traces of the controller and the engine host: "In : " or "Out : ",
// then "file:line [function] " and any further parts, at level debug.
template <typename... Parts>
void TraceScope(std::string_view category, std::string_view direction, std::string_view file, int32_t line,
                std::string_view function, const Parts&... parts)
{
    BRENVIK_LOG_BARE(category, kLogDebug, direction, file, ':', line, " [", function, "] ", parts...);
}

template <typename... Parts>
void TraceScopeIn(std::string_view category, std::string_view file, int32_t line, std::string_view function,
                  const Parts&... parts)
{
    TraceScope(category, "In : ", file, line, function, parts...);
}

template <typename... Parts>
void TraceScopeOut(std::string_view category, std::string_view file, int32_t line, std::string_view function,
                   const Parts&... parts)
{
    TraceScope(category, "Out : ", file, line, function, parts...);
}

// A failed condition, at level error: the condition, where it was checked,
// the explanation, then any "\n[LOG] ## name = value" parts the caller adds.
template <typename... Parts>
void LogConditionFailure(std::string_view category, std::string_view condition, std::string_view file,
                         int32_t line, std::string_view message, const Parts&... parts)
{
    BRENVIK_LOG_BARE(category, kLogError, "Condition failed  => ", condition, '\n', "in file : ", file, ':',
                     line, '\n', message, parts...);
}

} // namespace Brenvik::WrapperLib
