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
namespace
{

constexpr int32_t kNotifyMinSampleRate = 17;
constexpr int32_t kNotifyMaxSampleRate = 18;
constexpr int32_t kNotifyOpenAudioSettings = 0;

} // namespace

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

void BaseController::PreviewModeChanged(bool storePreview)
{
    mStorePreviewMode.store(storePreview ? 1 : 0, std::memory_order_release);
    if (MessageThread::IsMessageThread())
        RunStorePreviewReaction();
    else
        mTasks.PostControllerTask("store preview reaction",
                                  [](BaseController& controller) { controller.RunStorePreviewReaction(); });
}

void BaseController::RunStorePreviewReaction()
{
    if (mPresetManager != nullptr)
        mPresetManager->SendMessage(PresetManager::kPresetListChangedMessage);
    const bool previewing = IsStorePreviewMode();
    if (previewing)
        for (uint32_t slot = 1; slot < InternalParamIds::kSlotCount; ++slot)
            mEditorLink->DropSlotView(slot);
    // The editor shows the preview from this parameter.
    if (const std::optional<uint32_t> mode =
            GetReservedInternalParamId(static_cast<int32_t>(InternalParamIds::kPreviewMode), 0))
    {
        ParamValue value(previewing ? 1.0f : 0.0f);
        SetParamValueFromSource(ParamSource::kController, *mode, value);
    }
}

bool BaseController::OnSampleRateNoticeOk()
{
    if (mHostName != kStandaloneHostName || !mEditorLink->HasView())
        return true;
    // Whole hertz, as the shell reads them.
    const auto lowest = static_cast<int32_t>(mMinSampleRate);
    const auto highest = static_cast<int32_t>(mMaxSampleRate);
    mShellLink.GetStandaloneHostNotifier().Notify(kNotifyMinSampleRate, &lowest, sizeof(lowest));
    mShellLink.GetStandaloneHostNotifier().Notify(kNotifyMaxSampleRate, &highest, sizeof(highest));
    mEditorLink->GetEditor()->NotifyStandaloneHost(kNotifyOpenAudioSettings);
    return true;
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
