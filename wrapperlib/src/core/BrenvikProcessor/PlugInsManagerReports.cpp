/*
 * Writes one log line per call: failed parameter sets as warnings under "parameters", a failed
 * set-up as an error under "init". Nothing is returned, so how to go on after the failure is left
 * to the caller.
 */
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManagerReports.h"

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

void ReportSetParameterFailed(const std::string& name, uint32_t id)
{
    BRENVIK_LOG("parameters", kLogWarning, "set parameter failed for param ", name, " param id ", id);
}

void ReportSetParameterDataFailed(const std::string& name, uint32_t id)
{
    BRENVIK_LOG("parameters", kLogWarning, "set parameter data failed for param ", name, " param id ", id);
}

void ReportSetupFailed(const std::string& handlerName, const char* file, int32_t line, const char* function)
{
    BRENVIK_LOG_BARE("init", kLogError, "error when setting processor::setup on plug in handler ",
                     handlerName, " ", file, ":", line, " [", function, "] ");
}

} // namespace Brenvik::WrapperLib
