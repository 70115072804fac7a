/*
 * Builds the controller's diagnostic log lines in one place, so that their wording stays the same
 * wherever they are raised. Most functions take a LogSite and hand it to the logging macro, which
 * lets a line name the place that reported the problem instead of this helper. They only report
 * and leave the handling to the caller, except ThrowParamInterfaceNotFound, which also throws.
 * ScopeTrace writes a pair of lines around a scope, one from its constructor and one from its
 * destructor.
 */
#include "ControllerDiagnostics.h"

#include <stdexcept>

#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The identifier's index with the internal bit cleared, as the traces name it.
uint32_t GetParamIndex(uint32_t paramId)
{
    // An identifier without the internal bit comes back unchanged, so callers need not test for it
    // first.
    return paramId & ~kInternalParamFlag;
}

} // namespace

void LogParamNotFound(uint32_t paramId, const SlotTraceInfo& slot, LogSite site)
{
    // The quoted expressions are only labels; the values come from the arguments. The index stands
    // next to both parameter counts, so a reader can see whether it was out of range.
    BRENVIK_LOG_FROM(
        site, "internal", kLogError, "Param not found (wrong id) ",
        TracedVariable<uint32_t>{"inParamId", paramId},
        TracedVariable<uint32_t>{"InternalParamIds::GetParamIndex(inParamId)", GetParamIndex(paramId)},
        TracedVariable<uint64_t>{"inSlotData.mSlot->mInternalParameters.size()", slot.internalParameterCount},
        TracedVariable<int32_t>{"inSlotData.mVstParameters->getParameterCount()", slot.vstParameterCount},
        TracedVariable<std::string>{"inSlotData.mSlot->mInstrumentUI", slot.instrumentUI},
        TracedVariable<int32_t>{"inSlotData.mSlotId", slot.slotId});
}

void ThrowParamInterfaceNotFound(uint32_t paramId, LogSite site)
{
    // Logged before the throw because the exception text carries only the identifier, not the
    // internal flag or the calling place.
    const bool isInternal = IsInternalParamId(paramId);
    BRENVIK_LOG_FROM(site, "internal", kLogError, "paraminterface is null ",
                     TracedVariable<uint32_t>{"inParamId", paramId},
                     TracedVariable<bool>{"InternalParamIds::IsInternalParam(inParamId)", isInternal});
    throw std::out_of_range("ParamInterface " + std::to_string(paramId) + " not found");
}

void LogUnknownControllerParam(std::string_view idName, uint32_t paramId, std::string_view file, int32_t line,
                               std::string_view signature)
{
    CLog& log = Logger();
    // Leaves before any string is built when this category is not logged.
    if (!log.ShouldLog("internal", kLogError))
        return;
    // Repeats the caller's own spelling of the identifier: for the name kCutoff the label reads
    // InternalParamIds::GetParamIndex(kCutoff).
    const std::string indexName = "InternalParamIds::GetParamIndex(" + std::string(idName) + ")";
    // A string_view need not end in a zero, but the path helper takes a C string, hence the copy.
    const std::string fileName(file);
    log.Log("internal", kLogError, TracedVariable<uint32_t>{idName, paramId},
            TracedVariable<uint32_t>{indexName, GetParamIndex(paramId)}, '\n',
            GetFileNameFromPath(fileName.c_str(), "/", 1), ':', line, " [ ", signature, " ] ");
}

void LogPerformEdit(uint32_t paramId, std::string_view name, LogSite site)
{
    BRENVIK_LOG_FROM(site, "parameters", kLogNotice, "[performEdit] ", paramId, ' ', name);
}

void LogEditSentToProcessorDuringAutomation(uint32_t paramId, std::string_view name,
                                            uint32_t automatedParamId, LogSite site)
{
    // Both identifiers are needed to understand the line: the first parameter is being changed
    // while the second is under automation.
    BRENVIK_LOG_FROM(site, "parameters", kLogWarning, "dont performEdit ", paramId, " (", name,
                     ") during parameter ", automatedParamId, " automation. Send directly to the processor.");
}

void LogPerformEditFailed(uint32_t paramId, std::string_view name, double value, LogSite site)
{
    BRENVIK_LOG_FROM(site, "message", kLogWarning, "could not send vst param perform edit : id ", paramId,
                     " name ", name, " value ", value);
}

void LogMidiControllerValue(int32_t controller, int32_t channel, double value, LogSite site)
{
    // The RPN and NRPN controllers come in bursts: keep them a level lower.
    const bool parameterNumberController =
        controller == 6 || controller == 38 || (controller >= 98 && controller <= 101);
    // Controllers 6 and 38 carry the data and 98 to 101 select the parameter number. Controller 99
    // is therefore logged at debug level, controller 7 at info level.
    const int32_t level = parameterNumberController ? kLogDebug : kLogInfo;
    BRENVIK_LOG_FROM(site, "midi", level, "setParamNormalized: midi cc ", controller, " chan ", channel,
                     " val ", value);
}

void LogMidiParamNotAssigned(uint32_t paramId, LogSite site)
{
    BRENVIK_LOG_FROM(site, "midi", kLogInfo, " Param midi ", paramId, " not assigned");
}

void LogValueIgnoredUnderEdit(uint32_t paramId, double value, LogSite site)
{
    BRENVIK_LOG_FROM(site, "parameters", kLogInfo, " setParamNormalized ", paramId,
                     "] IGNORED (param under edition) ", value);
}

void LogHostCopyBeforeLearnedMoveIgnored(uint32_t paramId, double value, LogSite site)
{
    BRENVIK_LOG_FROM(site, "parameters", kLogInfo, " setParamNormalized ", paramId,
                     "] IGNORED (the host's value from before a learned controller moved it) ", value);
}

void LogEngineCreationFailed(std::string_view message, std::string_view file, int32_t line)
{
    // File and line come from the caller, but the function in the text is fixed, so the line names
    // InitProcessing whoever calls this.
    const std::string fileName(file);
    BRENVIK_LOG_BARE("init", kLogError, message, GetFileNameFromPath(fileName.c_str(), "/", 1), ':', line,
                     " [ ", "virtual bool Brenvik::WrapperLib::BaseController::InitProcessing()", " ] ");
}

void LogMidiLearnSelectionSize(LogSite site)
{
    BRENVIK_LOG_FROM(site, "midi", kLogError,
                     "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
}

std::string QuoteLogPath(std::string_view path)
{
    std::string quoted = "\"";
    for (const char character : path)
    {
        // The ampersand is the escape sign, so it has to be escaped like the quote, or the two
        // could not be told apart. The path a&b becomes "a&&b", and an empty path becomes two
        // quotes.
        if (character == '"' || character == '&')
            quoted += '&';
        quoted += character;
    }
    quoted += '"';
    return quoted;
}

void LogGuiFileNotFound(std::string_view name, LogSite site)
{
    BRENVIK_LOG_FROM(site, "description", kLogError, "[XML] File not found ", name);
}

void LogXmlParseError(std::string_view path, std::string_view error, LogSite site)
{
    BRENVIK_LOG_FROM(site, "description", kLogError, "[XML] Error on parse file ", QuoteLogPath(path), " : ",
                     error);
}

void LogReadPresetFailed(std::string_view error, std::string_view initPresetPath, std::string_view path,
                         LogSite site)
{
    BRENVIK_LOG_FROM(site, "init", kLogError, "Read preset failed : ", error, ' ',
                     TracedVariable<std::string_view>{"initPresetPath", initPresetPath},
                     TracedVariable<std::string_view>{"path", path});
}

void LogStatePreset(std::string_view operation, std::string_view bank, std::string_view preset, LogSite site)
{
    BRENVIK_LOG_FROM(site, "state", kLogInfo, '[', operation, "] Bank:", bank, " Preset:", preset);
}

// The file pointer is kept, not its text, and is read again in the destructor, so it must stay
// valid for the whole scope, as a string literal does.
ScopeTrace::ScopeTrace(std::string_view category, int32_t level, const char* file, int32_t line,
                       const char* function)
    : mCategory(category), mLevel(level), mFile(file), mLine(line), mFunction(function)
{
    Write("In : ");
}

ScopeTrace::~ScopeTrace()
{
    // Also written when the scope ends by an exception; a lost line must not
    // turn that into a terminate.
    try
    {
        Write("Out : ");
    }
    catch (...)
    {
    }
}

// Both directions use the position given to the constructor, so the In and Out lines of one scope
// carry the same file, line and function and can be matched.
void ScopeTrace::Write(const char* direction) const
{
    BRENVIK_LOG_BARE(mCategory, mLevel, direction, GetFileNameFromPath(mFile, "/", 1), ':', mLine, " [",
                     mFunction, "] ");
}

void LogAssertFailure(CLog& log, const std::string& message, const char* file, int32_t line)
{
    // Written before CheckExcept is called, so the failure is logged whatever that call does next.
    // The path is given in full here, not shortened as in the traces.
    log.Log("internal", kLogError, "assert fail  => ", message, "\n", "at file : ", file, ":", line, "\n");
    log.CheckExcept("internal", message);
}

} // namespace Brenvik::WrapperLib
