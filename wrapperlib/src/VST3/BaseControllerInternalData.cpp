/*
 * Hands a parameter value from the controller to the processor as raw bytes. It needs both the
 * plug-in manager and the process data manager; without them, or when the push is refused, the
 * value is dropped with a log entry and the caller learns nothing.
 */
#include "basictools/log/CLog.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

void BaseController::PushParamDataToProcessor(uint32_t id, const ParamValue& value)
{
    // A float travels as its 4 bytes, data as its bytes wherever they live.
    const void* bytes = value.GetData();
    const uint64_t count = value.GetDataSize();
    const bool ready = mPlugInsManager != nullptr && mProcessDataManager != nullptr;
    if (ready && mProcessDataManager->PushParamDataToProcessorFromUIThread(id, bytes, count))
        return;
    // The end of the text tells a refused push from a missing manager.
    BRENVIK_LOG("parameters", kLogError, "Processor: could not process internal paramdata (id:", id,
                ", name:", mMidiLearn.GetMidiLearnParamName(id),
                ready ? ")" : ") PluginManager or ProcessDataMgr not initialized");
}

} // namespace Brenvik::WrapperLib
