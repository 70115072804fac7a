#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// The log reports of processor set-up and parameter binding. Nothing is
// formatted when the category's level filters the report out.
void ReportSetParameterFailed(const std::string& name, uint32_t id);
void ReportSetParameterDataFailed(const std::string& name, uint32_t id);
// file, line and function name the place that gave up, for example
// "PlugInsManager", 464, "SetUpPluginSlot".
void ReportSetupFailed(const std::string& handlerName, const char* file, int32_t line, const char* function);

} // namespace Brenvik::WrapperLib
