#include <algorithm>
#include <utility>

#include <juce_events/juce_events.h>

#include "jucebrenviklib/src/Midi/MidiConfigManager.h"
#include "wrapperlib/src/BrenvikProcessor/IProcessDataOwner.h"
#include "wrapperlib/src/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/BrenvikProcessor/QuietBackoff.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{
constexpr int32_t kMidiEventIndex = 68;
constexpr int kMidiEventPollMs = 50;
// Without MIDI for two seconds the poll slows down to this.
constexpr int kIdleMidiEventPollMs = 250;
constexpr int kQuietMidiEventPolls = 40;
} // namespace

// The controller as the process data manager's owner. A face of its own,
// because the controller's own accessors of the mapping and MIDI managers
// answer references where the owner interface answers pointers.
struct BaseController::ProcessDataOwnerFace : public IProcessDataOwner
{
    explicit ProcessDataOwnerFace(BaseController& controller) : mController(controller) {}

    const ParamDescriptor& GetParamDescriptorById(uint32_t id) override
    {
        return mController.GetParamDescriptorById(id);
    }
    int32_t GetSlotInstrumentId(uint32_t slot) const override { return mController.GetSlotInstrumentId(slot); }
    float GetParamFloatValue(uint32_t id) override { return mController.GetParamFloatValue(id); }
    bool IsPresetLoading() override { return mController.mPresetLoading; }
    uint32_t GetProcessorSlotCount() override
    {
        PlugInsManager* manager = mController.mPlugInsManager.get();
        return manager != nullptr ? static_cast<uint32_t>(manager->GetSlotCount()) : 0;
    }
    int32_t GetTransitionPolicy() override
    {
        PlugInsManager* manager = mController.mPlugInsManager.get();
        return manager != nullptr ? manager->GetTransitionKind() : 0;
    }
    int32_t GetSlotProcessorKind(uint32_t slot) override
    {
        PlugInsManager* manager = mController.mPlugInsManager.get();
        if (manager == nullptr || slot >= manager->GetSlotCount())
            return -1;
        return manager->ActiveSlot(slot).processorId;
    }
    std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) override
    {
        return mController.GetReservedInternalParamId(index, slot);
    }
    std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) override
    {
        return mController.GetInternalParamId(index, slot);
    }
    ParamMappingMgr* GetParamMappingMgr() override { return &mController.GetParamMappingMgr(); }
    JuceBrenvikLib::MidiConfigManager* GetMidiConfigManager() override
    {
        return mController.mMidiConfigManager.get();
    }
    OutputMidiManager* GetOutputMidiManager() override { return &mController.GetOutputMidiManager(); }

    BaseController& mController;
};

// Carries the audio thread's note flag to "MidiEvent": the audio thread only
// raises an atomic flag, since setting a parameter from there would post
// (and allocate).
struct BaseController::MidiEventTimer : public juce::Timer
{
    explicit MidiEventTimer(BaseController& controller) : mController(controller) {}
    ~MidiEventTimer() override { stopTimer(); }
    void timerCallback() override
    {
        try
        {
            const int period = mBackoff.AfterTick(mController.ApplyPendingMidiEvent());
            if (period != getTimerInterval())
                startTimer(period);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG_AT("internal", kLogError, "MidiEvent update failed: ", error.what());
        }
        catch (...)
        {
            BRENVIK_LOG_AT("internal", kLogError, "MidiEvent update failed");
        }
    }

    BaseController& mController;
    QuietBackoff mBackoff{kMidiEventPollMs, kIdleMidiEventPollMs, kQuietMidiEventPolls};
};

std::unique_ptr<ProcessDataManager> BaseController::CreateProcessDataManager()
{
    return std::make_unique<ProcessDataManager>();
}

void BaseController::CreateSlotMixer()
{
    mPlugInsMixer.reset();
    if (mPlugInsManager == nullptr || mProcessDataManager == nullptr)
        return;
    mPlugInsMixer = std::make_unique<PlugInsMixer>(*mPlugInsManager, *mProcessDataManager);
    if (mMidiEventTimer == nullptr)
    {
        mMidiEventTimer = std::make_shared<MidiEventTimer>(*this);
        mMidiEventTimer->startTimer(kMidiEventPollMs);
    }
}

OutputMidiManager& BaseController::GetOutputMidiManager()
{
    if (mOutputMidiManager == nullptr)
        mOutputMidiManager = std::make_unique<OutputMidiManager>();
    return *mOutputMidiManager;
}

void BaseController::BindProcessDataManager()
{
    if (mProcessDataManager == nullptr)
        return;
    if (mProcessDataOwnerFace == nullptr)
        mProcessDataOwnerFace = std::make_shared<ProcessDataOwnerFace>(*this);
    mProcessDataManager->SetOwner(mProcessDataOwnerFace.get());
    mProcessDataManager->SetEngineHost(this);
    mProcessDataManager->SetUp(this, mPlugInsMixer.get());
    if (mPlugInsMixer != nullptr)
    {
        if (const std::optional<uint32_t> cpu = GetReservedInternalParamId(InternalParamIds::kCpu, 0))
            mPlugInsMixer->SetCpuParamId(*cpu);
    }
}

bool BaseController::ApplyPendingMidiEvent()
{
    if (mMidiEventPending.exchange(0, std::memory_order_acq_rel) == 0)
        return false;
    if (const std::optional<uint32_t> id = GetInternalParamId(kMidiEventIndex, 0))
        SetParamValueFromSource(kSourceHost, *id, ParamValue(1.0f));
    return true;
}

bool BaseController::IsAudioProcessingRunning()
{
    return mProcessingStarted.load(std::memory_order_acquire) != 0;
}

void BaseController::ResendCachedParamValues()
{
    if (mPresetLoading || mPlugInsManager == nullptr)
        return;
    const std::vector<SlotReadBackLists>& slots = mPlugInsManager->SwapReadBackBuffers();
    const auto resend = [this](const ReadBackItem& item) {
        if (item.size == 0)
            return; // never read from the engine
        if (item.isData)
        {
            ParamValue value;
            value.SetData(item.data.data(), std::min<uint64_t>(item.size, item.data.size()));
            SetParamValueFromSource(kSourceEngine, item.paramId, std::as_const(value));
            return;
        }
        const float value =
            ScaleIProcessorValueToParam(GetParamDescriptorById(item.paramId), item.valueCount, item.value);
        if (GetParamFloatValue(item.paramId) != value)
            SetParamValueFromSource(kSourceEngine, item.paramId, ParamValue(value));
    };
    const size_t count = std::min<size_t>(slots.size(), InternalParamIds::kSlotCount);
    for (size_t slot = 0; slot < count; ++slot)
    {
        if (mSlots[slot].mInstrumentId == 0)
            continue;
        for (const ReadBackItem& item : slots[slot].always)
            resend(item);
        if (IsSlotGuiVisible(static_cast<uint32_t>(slot)))
            for (const ReadBackItem& item : slots[slot].onRequest)
                resend(item);
    }
}

void BaseController::ResetControllerValueTable()
{
    // Audio thread, when the transport starts: controllers pick up afresh.
    // A fixed-size fill, no allocation.
    mMidiConfigManager->ResetTakeoverStates();
}

} // namespace Brenvik::WrapperLib
