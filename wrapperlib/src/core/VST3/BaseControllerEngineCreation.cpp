/*
 * Builds the mixer and ties the process data manager to the controller, its engine host and that
 * mixer. CreateSlotMixer has to run before BindProcessDataManager, which hands over whatever mixer
 * exists at that moment, possibly none. The process data manager then asks its questions through
 * ProcessDataOwnerFace, which reads the controller anew on each call, so it follows a plug-ins
 * manager that is replaced later.
 */
#include <algorithm>
#include <utility>

#include <juce_events/juce_events.h>

#include <stdexcept>

#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/IProcessDataOwner.h"
#include "wrapperlib/src/core/BrenvikProcessor/IStatisticsSink.h"
#include "wrapperlib/src/core/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

// The controller as the process data manager's owner. A face of its own,
// because the controller's own accessors of the mapping and MIDI managers
// answer references where the owner interface answers pointers.
struct BaseController::ProcessDataOwnerFace : public IProcessDataOwner
{
    explicit ProcessDataOwnerFace(BaseController& controller) : mController(controller) {}

    // Descriptor, slot instrument and float value are taken from the GetPublished getters of the
    // parameter model, whereas the controller's Store face uses the plain getters.
    const ParamDescriptor& GetParamDescriptorById(uint32_t id) override
    {
        return mController.GetParameters().GetPublishedParamDescriptor(id);
    }
    int32_t GetSlotInstrumentId(uint32_t slot) const override
    {
        return mController.GetParameters().GetPublishedSlotInstrumentId(slot);
    }
    float GetParamFloatValue(uint32_t id) override
    {
        return mController.GetParameters().GetPublishedFloatValue(id);
    }
    bool IsPresetLoading() override { return mController.GetHostState().IsPresetLoading(); }
    // Without a plug-ins manager the count is 0, so a loop over the slots simply does nothing.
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
    // Answers -1 for a missing manager or a slot past the end: with 3 slots, slot 2 is looked up
    // and slot 3 gives -1. The range test has to come before ActiveSlot is asked.
    int32_t GetSlotProcessorKind(uint32_t slot) override
    {
        PlugInsManager* manager = mController.mPlugInsManager.get();
        if (manager == nullptr || slot >= manager->GetSlotCount())
            return -1;
        return manager->ActiveSlot(slot).processorId;
    }
    std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) override
    {
        return mController.GetParameters().GetReservedInternalParamId(index, slot);
    }
    std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) override
    {
        return mController.GetParameters().GetInternalParamId(index, slot);
    }
    ParamMappingMgr* GetParamMappingMgr() override { return &mController.GetParamMappingMgr(); }
    JuceBrenvikLib::MidiConfigManager* GetMidiConfigManager() override
    {
        return &mController.mMidiLearn.GetMidiConfigManager();
    }
    // The audio thread only finds the output made at activation: making it
    // looks for the MIDI library and starts a thread.
    OutputMidiManager* GetOutputMidiManager() override
    {
        return mController.mHardwareControls.FindOutputMidiManager();
    }
    int32_t GetRpnFormat() const override { return mController.mHardwareControls.GetRpnFormat(); }

    BaseController& mController;
};

std::unique_ptr<ProcessDataManager> BaseController::CreateProcessDataManager()
{
    return std::make_unique<ProcessDataManager>();
}

void BaseController::CreateSlotMixer()
{
    // The old mixer goes first, so when either manager is missing no mixer stays behind that was
    // built on earlier ones.
    mPlugInsMixer.reset();
    if (mPlugInsManager == nullptr || mProcessDataManager == nullptr)
        return;
    mPlugInsMixer = std::make_unique<PlugInsMixer>(*mPlugInsManager, *mProcessDataManager);
    // Passes on the performance sink's raw pointer; the controller keeps the ownership.
    mPlugInsMixer->SetStatistics(mPerformanceSink.get());
}

void BaseController::BindProcessDataManager()
{
    if (mProcessDataManager == nullptr)
        return;
    // Made once and reused on later binds. The controller holds it, because the manager is given a
    // bare pointer that must stay valid while it is in use.
    if (mProcessDataOwnerFace == nullptr)
        mProcessDataOwnerFace = std::make_shared<ProcessDataOwnerFace>(*this);
    mProcessDataManager->SetOwner(mProcessDataOwnerFace.get());
    mProcessDataManager->SetEngineHost(&mEngineHost);
    mProcessDataManager->SetUp(&mEngineHost, mPlugInsMixer.get());
    if (mPlugInsMixer != nullptr)
    {
        // The CPU parameter is looked up among the reserved internal ids at slot 0. When it does
        // not exist the mixer is left without an id, and the rest of the binding stands.
        if (const std::optional<uint32_t> cpu =
                mParameters.GetReservedInternalParamId(InternalParamIds::kCpu, 0))
            mPlugInsMixer->SetCpuParamId(*cpu);
    }
}

} // namespace Brenvik::WrapperLib
