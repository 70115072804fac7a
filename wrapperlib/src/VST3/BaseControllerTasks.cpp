#include <exception>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/debug/IPerformanceManager.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Midi/OutputHWManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/IControllerEditor.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{
void BaseController::ForgetControllerTasks() noexcept
{
    try
    {
        if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
        {
            MessageThread::CallSync([this] { masterReference.clear(); });
            return;
        }
    }
    catch (...)
    {
    }
    masterReference.clear();
}

std::function<uint32_t(std::string)> BaseController::GetFunParamNameToId(uint32_t slot)
{
    return [this, slot](std::string name) -> uint32_t
    {
        const SlotData slotData = GetSlotData(slot);
        if (slotData.mSlot == nullptr)
            return kInvalidParamId;
        const std::optional<uint32_t> index = ParameterDescriptors::FindParamIdByName(
            static_cast<uint32_t>(slotData.mSlot->mInstrumentId), name);
        return index ? slot * kParamIdsPerSlot + *index : kInvalidParamId;
    };
}

} // namespace Brenvik::WrapperLib
