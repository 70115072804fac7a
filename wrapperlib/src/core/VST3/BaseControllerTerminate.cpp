#include <exception>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/PolyLimiter.h"

namespace Brenvik::WrapperLib
{

Steinberg::tresult PLUGIN_API BaseController::terminate()
{
    Steinberg::tresult result = Steinberg::kResultFalse;
    auto body = [this, &result]
    {
        try
        {
            TerminateSteps();
            result = Steinberg::kResultOk;
            return;
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("internal", kLogError, "could not terminate with exception : ", error.what());
        }
        catch (...)
        {
            BRENVIK_LOG("internal", kLogError, "could not terminate");
        }
        TerminateEmergencyCleanUp();
    };
    try
    {
        if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
            MessageThread::CallSync(body);
        else
            body();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "could not terminate with exception : ", error.what());
        result = Steinberg::kResultFalse;
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, "could not terminate");
        result = Steinberg::kResultFalse;
    }
    // Nothing more reaches the host; its loop stops calling in.
    mHostThreadCalls->Clear();
    mHostThreadCalls->SetContextRunLoop(nullptr);
    mHostThreadCalls->SetHandlerRunLoop(nullptr);
    return result;
}

void BaseController::TerminateSteps()
{
    TraceScopeIn("exit", kSourceName, 1492, "terminate");
    mTerminating.store(true, std::memory_order_release);
    // Remote commands reach everything below: they stop first.
    mShellLink.TakeRemoteController().reset();

    // A keyboard that shows the plug-in's screens goes back to its own.
    if (OutputHWManager* hardware = mHardwareControls.GetOutputHWManager())
        hardware->GetParts().ResetSabrel3Display();

    if (mPresetManager != nullptr)
    {
        mPresetManager->mTerminating.store(true, std::memory_order_release);
        // No load may reach the engines and parameters released below.
        mPresetManager->StopLoader();
        mPresetManager->FinishUsageStatistics();
    }

    // The hardware controller hears that it is let go, on its own port only.
    if (mHardwareControls.FindOutputMidiManager() != nullptr)
    {
        mHardwareControls.FindOutputMidiManager()->CloseCurrentController();
        // Nothing may reach the manager once it is gone.
        if (mListenerRegistry != nullptr)
        {
            for (const uint32_t id : mHardwareControls.FindOutputMidiManager()->GetListenedParams())
                mListenerRegistry->RemoveListener(id, mHardwareControls.FindOutputMidiManager());
        }
    }
    // Its timers would reach parameters that go away below.
    mHardwareControls.ReleaseOutputHWManager();

    for (ControllerSlot& slot : mSlots)
    {
        if (slot.mPolyLimiter != nullptr)
            slot.mPolyLimiter->ApplyConfiguration(PolyLimiter::kInstrumentNone, false);
    }

    // Data parameters release their engine-side blocks while the engines
    // still exist, and the stream views let go of the history buffers.
    mEngineHost.ClearEngineStreams(static_cast<uint32_t>(mSlots[0].mInstrumentId), 0);
    mInstruments.EmptySlotDataParameters(mSlots[0].mInstrumentId, 0);
    const size_t engineSlots = mPlugInsManager != nullptr ? mPlugInsManager->GetSlotCount() : 0;
    for (uint32_t slot = 1; slot < engineSlots && slot < InternalParamIds::kSlotCount; ++slot)
    {
        if (mSlots[slot].mInstrumentId == 0)
            continue;
        mEngineHost.ClearEngineStreams(static_cast<uint32_t>(mSlots[slot].mInstrumentId), slot);
        mInstruments.EmptySlotDataParameters(mSlots[slot].mInstrumentId, slot);
    }

    // The engines and their workers go before the process data manager that
    // the rendering side reaches, so nothing can reach a released manager.
    mPlugInsMixer.reset();
    mPlugInsManager.reset();
    mProcessDataManager.reset();

    mParamMappingMgr.DetachFromParameters();
    mListenerRegistry->Clear();
    if (mEditorLink->GetEditor() != nullptr)
        mEditorLink->GetEditor()->ReleaseEditorObjects();

    for (uint32_t slot = 0; slot < InternalParamIds::kSlotCount; ++slot)
        mInstruments.SavePreferenceParams(slot);

    for (ControllerSlot& slot : mSlots)
        slot.ClearBehaviours();

    mPresetManager.reset();

    for (ControllerSlot& slot : mSlots)
    {
        while (!slot.mVstParameters.empty())
            slot.mVstParameters.pop_back();
        while (!slot.mInternalParameters.empty())
            slot.mInternalParameters.pop_back();
        slot.mInstrumentId = 0;
        slot.mInstrumentUI.clear();
    }
    // Not reached when a step threw.
    TraceScopeOut("exit", kSourceName, 1602, "terminate");

    mNKSNotifier.HoldSink(nullptr);
    ReleaseHostParameters();
    removeAllBusses();
    SingleComponentEffect::terminate();

    mHostState.GetDefaultPreset() = JuceBrenvikLib::PresetData();
    mInitialised = false;
    while (mUiToolkitEntries > 0)
    {
        --mUiToolkitEntries;
        mEditorLink->GetEditor()->ReleaseToolkitUser();
    }
}

void BaseController::ReleaseHostParameters()
{
    parameters.removeAll();
}

void BaseController::TerminateEmergencyCleanUp()
{
    mHostState.SetInitialising(false);
    mNKSNotifier.HoldSink(nullptr);
    ReleaseHostParameters();
    removeAllBusses();
    SingleComponentEffect::terminate();
    while (mUiToolkitEntries > 0)
    {
        --mUiToolkitEntries;
        mEditorLink->GetEditor()->ReleaseToolkitUser();
    }
}

} // namespace Brenvik::WrapperLib
