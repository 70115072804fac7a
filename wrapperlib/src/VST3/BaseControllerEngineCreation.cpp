/*
 * Builds the process data manager and the slot mixer, ties them to the controller, and brings
 * values the engine reports back into the parameters. The mixer needs the process data manager,
 * and binding hands the mixer on to it, so the order is data manager, mixer, bind. The engine side
 * asks its questions through an owner object that forwards to the controller. Read-back values
 * carry a stamp of block and change counts, which is compared with the slot's own records so that
 * a late report does not undo a newer change.
 */
#include <algorithm>
#include <utility>

#include <juce_events/juce_events.h>

#include <stdexcept>

#include "jucebrenviklib/src/Midi/MidiConfigManager.h"
#include "wrapperlib/src/BrenvikProcessor/IProcessDataOwner.h"
#include "wrapperlib/src/BrenvikProcessor/IStatisticsSink.h"
#include "wrapperlib/src/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{
constexpr int32_t kMidiEventIndex = 68;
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
    int32_t GetSlotInstrumentId(uint32_t slot) const override
    {
        return mController.GetSlotInstrumentId(slot);
    }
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
        // The slot is tested against the manager's own count before ActiveSlot gets it. A missing
        // manager and a slot out of range both answer -1: with two slots, slot 2 gives -1.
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
        return &mController.mMidiLearn.GetMidiConfigManager();
    }
    OutputMidiManager* GetOutputMidiManager() override
    {
        return &mController.mHardwareControls.GetOutputMidiManager();
    }
    int32_t GetRpnFormat() const override { return mController.mHardwareControls.GetRpnFormat(); }

    // A plain reference that does not keep the controller alive, so the face must not be used
    // after the controller is gone.
    BaseController& mController;
};

std::unique_ptr<ProcessDataManager> BaseController::CreateProcessDataManager()
{
    return std::make_unique<ProcessDataManager>();
}

void BaseController::CreateSlotMixer()
{
    // Dropped ahead of the checks: if either manager is missing, the controller ends up with no
    // mixer rather than with one built on earlier managers. Callers have to allow for a null
    // mixer.
    mPlugInsMixer.reset();
    if (mPlugInsManager == nullptr || mProcessDataManager == nullptr)
        return;
    mPlugInsMixer = std::make_unique<PlugInsMixer>(*mPlugInsManager, *mProcessDataManager);
    mPlugInsMixer->SetStatistics(mPerformanceSink.get());
}

void BaseController::BindProcessDataManager()
{
    if (mProcessDataManager == nullptr)
        return;
    // Made on the first bind and reused by later ones. The controller holds it, because the
    // process data manager receives a bare pointer.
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
    // The exchange reads and clears the flag in one step, so a request raised at the same moment
    // is not lost. Several requests before one call count as one. The result is true even when the
    // parameter does not exist.
    if (mMidiEventPending.exchange(0, std::memory_order_acq_rel) == 0)
        return false;
    if (const std::optional<uint32_t> id = GetInternalParamId(kMidiEventIndex, 0))
        SetParamValueFromSource(ParamSource::kMidiLearned, *id, ParamValue(1.0f));
    return true;
}

bool BaseController::IsAudioProcessingRunning()
{
    return mEngineSwitch.IsProcessingStarted();
}

void BaseController::ResendCachedParamValues()
{
    // While a preset loads, the buffers are not even swapped, so old engine values cannot mix with
    // those being loaded.
    if (mPresetLoading || mPlugInsManager == nullptr)
        return;
    const std::vector<SlotReadBackLists>& slots = mPlugInsManager->SwapReadBackBuffers();
    const auto resend = [this](const ReadBackItem& item)
    {
        if (item.size == 0)
            return; // never read from the engine
        if (item.isData)
        {
            ParamValue value;
            // The length is held to what the item's buffer contains: a reported size of 300 with a
            // buffer of 256 sends 256 bytes.
            value.SetData(item.data.data(), std::min<uint64_t>(item.size, item.data.size()));
            SetParamValueFromSource(ParamSource::kEngine, item.paramId, std::as_const(value));
            return;
        }
        const float value =
            ScaleIProcessorValueToParam(GetParamDescriptorById(item.paramId), item.valueCount, item.value);
        // An exact comparison, so that a value the controller already has causes no further
        // change. Data items above have no such test and are sent on each pass.
        if (GetParamFloatValue(item.paramId) != value)
            SetParamValueFromSource(ParamSource::kEngine, item.paramId, ParamValue(value));
    };
    // The index is used on both the read-back lists and the controller's slots, so the loop stops
    // at the smaller count.
    const size_t count = std::min<size_t>(slots.size(), InternalParamIds::kSlotCount);
    for (size_t slot = 0; slot < count; ++slot)
    {
        if (mSlots[slot].mInstrumentId == 0)
            continue;
        // Kept values read before the engine took what was changed since
        // are older than the controller's, and what it sent is what plays.
        if (IsReadBackCurrent(static_cast<uint32_t>(slot), slots[slot].stamp))
            for (const ReadBackItem& item : slots[slot].always)
                resend(item);
        if (mEditorLink->IsSlotGuiVisible(static_cast<uint32_t>(slot)))
            for (const ReadBackItem& item : slots[slot].onRequest)
                resend(item);
    }
}

void BaseController::NoteSlotChange(uint32_t slot)
{
    // Remembers the block count at the time of the change for IsReadBackCurrent. Without a mixer
    // there is no count to take and the old mark stays.
    if (slot < mSlots.size() && mPlugInsMixer != nullptr)
        mSlots[slot].mChangedAtBlock = mPlugInsMixer->BlocksBegun();
}

// A report is current if it comes from a block after the slot's last change and the engine had
// taken as many changes as were sent. With a change marked at block 100, stamp 100 gives 0 and is
// refused, while stamp 101 gives 1 and goes on to the second test. The signed 32-bit difference
// keeps the order right when the counter wraps, as long as the two lie less than half its range
// apart.
bool BaseController::IsReadBackCurrent(uint32_t slot, const EngineReportStamp& stamp) const
{
    // A change made while block n ran reaches the engine in block n + 1.
    if (slot < mSlots.size() && static_cast<int32_t>(stamp.block - mSlots[slot].mChangedAtBlock) <= 0)
        return false;
    // With no process data manager there is no sent count to compare, and the block test alone
    // decides.
    return mProcessDataManager == nullptr || stamp.changesTaken == mProcessDataManager->ChangesSent(slot);
}

bool BaseController::IsEngineReportCurrent(uint32_t id, const EngineReportStamp& stamp)
{
    const ParamDescriptor& descriptor = GetParamDescriptorById(id);
    if (!descriptor.HasStorageFlag(kSavedInState | kSavedInPreset | kSavedInPreferences))
        return true; // a readout, never older than the controller's
    return IsReadBackCurrent(GetSlotOfParamId(id), stamp);
}

void BaseController::ResetControllerValueTable()
{
    // Audio thread, when the transport starts: controllers pick up afresh.
    // A fixed-size fill, no allocation.
    mMidiLearn.GetMidiConfigManager().ResetTakeoverStates();
}

} // namespace Brenvik::WrapperLib
