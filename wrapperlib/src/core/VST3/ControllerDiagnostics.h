#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

// The controller's fixed diagnostic lines. Each builds its text only when
// its category passes its level, so the calls can stay on hot paths such as
// setParamNormalized, and begins with the place of its call. Failed assertions use BRENVIK_CHECK("internal",
// ...).

// One traced variable: "\n[LOG] ## " name " = " value (a bool as 1 or 0).
template <typename Value> struct TracedVariable
{
    std::string_view name;
    const Value& value;
};

template <typename Value> std::ostream& operator<<(std::ostream& stream, const TracedVariable<Value>& traced)
{
    return stream << "\n[LOG] ## " << traced.name << " = " << traced.value;
}

// Traces a variable under its own source text.
#define BRENVIK_TRACE_VAR(variable)                                                                          \
    ::Brenvik::WrapperLib::TracedVariable<std::remove_cvref_t<decltype(variable)>>                           \
    {                                                                                                        \
#variable, (variable)                                                                                \
    }

// What the lookup traces show of the slot the identifier pointed into.
struct SlotTraceInfo
{
    uint64_t internalParameterCount = 0;
    int32_t vstParameterCount = 0;
    std::string instrumentUI;
    int32_t slotId = 0;
};

// A parameter identifier with no record in its slot's tables.
void LogParamNotFound(uint32_t paramId, const SlotTraceInfo& slot, LogSite site = {});

// A parameter identifier that no slot holds, then the error the lookups
// throw: std::out_of_range "ParamInterface <id> not found".
[[noreturn]] void ThrowParamInterfaceNotFound(uint32_t paramId, LogSite site = {});

// An identifier (named idName in the caller: "inParamId", "inOldParamId")
// that has no parameter record when a GUI controller (un)registers; the
// source position of the caller follows the traces.
void LogUnknownControllerParam(std::string_view idName, uint32_t paramId, std::string_view file, int32_t line,
                               std::string_view signature);

// The edit path toward the host.
void LogPerformEdit(uint32_t paramId, std::string_view name, LogSite site = {});
void LogEditSentToProcessorDuringAutomation(uint32_t paramId, std::string_view name,
                                            uint32_t automatedParamId, LogSite site = {});
void LogPerformEditFailed(uint32_t paramId, std::string_view name, double value, LogSite site = {});

// setParamNormalized on the host parameters of the MIDI controllers.
void LogMidiControllerValue(int32_t controller, int32_t channel, double value, LogSite site = {});
void LogMidiParamNotAssigned(uint32_t paramId, LogSite site = {});
void LogValueIgnoredUnderEdit(uint32_t paramId, double value, LogSite site = {});
void LogHostCopyBeforeLearnedMoveIgnored(uint32_t paramId, double value, LogSite site = {});

// A step of InitProcessing that failed: the message, then where (the
// source file's name and line, the operation's signature).
void LogEngineCreationFailed(std::string_view message, std::string_view file, int32_t line);

// The parameter selected for MIDI learn holds data that is no identifier.
void LogMidiLearnSelectionSize(LogSite site = {});

// The editor's view file, name as looked for, not among the resources.
void LogGuiFileNotFound(std::string_view name, LogSite site = {});
// A slot's actions file that does not parse.
void LogXmlParseError(std::string_view path, std::string_view error, LogSite site = {});
// The path in double quotes, a double quote or an ampersand inside it
// preceded by an ampersand.
std::string QuoteLogPath(std::string_view path);

void LogReadPresetFailed(std::string_view error, std::string_view initPresetPath, std::string_view path,
                         LogSite site = {});

// "[setState]" or "[getState]" with the bank and preset restored or saved.
void LogStatePreset(std::string_view operation, std::string_view bank, std::string_view preset,
                    LogSite site = {});

// "In : " when built and "Out : " when destroyed, with "file:line [name] ".
// The controller traces initialize, createView and editorAttached in "init"
// at debug, terminate, editorRemoved and editorDestroyed in "exit" at debug,
// and setStateFromPresetData in "state" at info.
class ScopeTrace
{
public:
    ScopeTrace(std::string_view category, int32_t level, const char* file, int32_t line,
               const char* function);
    ~ScopeTrace();
    ScopeTrace(const ScopeTrace&) = delete;
    ScopeTrace& operator=(const ScopeTrace&) = delete;

private:
    void Write(const char* direction) const;

    std::string_view mCategory;
    int32_t mLevel;
    const char* mFile;
    int32_t mLine;
    const char* mFunction;
};

#define BRENVIK_SCOPE_TRACE(category, level)                                                                 \
    const ::Brenvik::WrapperLib::ScopeTrace brenvikScopeTrace_((category), (level), __FILE__, __LINE__,      \
                                                               __func__)

// Logs an assertion failure; throws std::logic_error(message) when the
// "internal" category passes level except.
void LogAssertFailure(CLog& log, const std::string& message, const char* file, int32_t line);

} // namespace Brenvik::WrapperLib
