/*
 * Builds the controller from its collaborators, takes it down again and passes some host calls on
 * to them. The collaborators get references to each other and to the faces, so the order in which
 * members are made and released matters throughout. The message loop and the logger are shared by
 * the controllers of the process: each controller acquires both when it is made and releases both
 * when it goes. Work that belongs to the message thread is run there and waited for, and the
 * teardown falls back to the calling thread when that is not possible.
 */
#include "wrapperlib/src/core/VST3/BaseController.h"

#include "wrapperlib/src/core/VST3/BaseControllerFaces.h"

#include <stdexcept>
#include <string>

#include <base/source/updatehandler.h>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/ModulePaths.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/debug/PerformanceManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/NksMetadata.h"
#include "wrapperlib/src/core/VST3/PerformanceStatisticsSink.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Presets/UserPresetCalls.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{
constexpr const char* kBootFirstMessageMeasure = "Boot first message";
} // namespace

ControllerDescriptors::ControllerDescriptors()
{
    // The result is not used; the call is made so that the table of the product's instrument
    // exists from here on.
    InstrumentParamDescArray::GetInstance()->GetOrCreate(kProductInstrumentId);
}

BaseControllerInitFirst::BaseControllerInitFirst()
{
    // The SDK makes its update handler in the edit controller's constructor,
    // safely only for the first call of the process: instances made on
    // several threads at once find it made here, once, before their bases.
    static const bool sdkSingletonsMade = []
    {
        // A static local is initialised by one thread while the others wait, so no constructor
        // gets past this point before the handler exists.
        Steinberg::UpdateHandler::instance();
        return true;
    }();
    static_cast<void>(sdkSingletonsMade);
    // The first controller starts the plug-in's message loop.
    MessageThread::Acquire();
    // Counted after the message loop was acquired and uncounted before it is released, so a
    // counted controller holds the loop.
    sControllerCount.fetch_add(1, std::memory_order_acq_rel);
}

BaseControllerInitFirst::~BaseControllerInitFirst()
{
    sControllerCount.fetch_sub(1, std::memory_order_acq_rel);
    MessageThread::Release();
}

// Members are built in the order the class declares them, whatever the order of this list. The
// faces come before the collaborators that take their parts. The faces and the parameters receive
// the controller while most of it is still unbuilt, so their constructors may keep the reference
// but must not use members declared later. Moving a member in the class can therefore break this
// list without any change here.
BaseController::BaseController()
    : mOwnedPerformanceManager(
          std::make_unique<JuceBrenvikLib::Performance::PerformanceManagerImpl>("Morv V")),
      mPerformanceSink(std::make_unique<PerformanceStatisticsSink>(mOwnedPerformanceManager.get())),
      mListenerRegistry(std::make_unique<ParamListenerRegistry>()), mFaces(std::make_unique<Faces>(*this)),
      mHostCalls(componentHandler, mHostThreadCalls, mHostKind, mHostOrder),
      mParameters(
          {mFaces->sets, mFaces->status, mFaces->editing, mFaces->route, mHostCalls, *this, mHostOrder}),
      mEngineHost(mParameters,
                  {mFaces->sets, mFaces->engineParts, mFaces->engineHostTargets, mHostState, mFaces->store}),
      mValueSetter({mHostCalls, mFaces->store, mEngineHost, mFaces->mapping, mFaces->status}),
      mUnits(parameters, {mFaces->unitTables}),
      mHostEdits(mParameters, {mValueSetter, mMidiRpn, mHostState, mFaces->store, mFaces->subsystems,
                               mFaces->editing, mFaces->reactionTargets}),
      mReactions(mParameters, {mHostEdits, mNKSNotifier, mAccessibility, mMultiCore, mMpeSettings,
                               mFaces->status, mFaces->subsystems, mHostCalls, mFaces->reactionTargets}),
      mInstruments({mParameters, mFaces->status, mFaces->subsystems, mFaces->instrumentChanges,
                    mFaces->learnConfig, mFaces->hardwareOutput, mFaces->store}),
      mMessages(
          {mFaces->store, mFaces->subsystems, mHostCalls, mFaces->messageTargets, mFaces->timerTargets}),
      mStateRestore({mParameters, mInstruments, mHostState, mFaces->status, mFaces->subsystems,
                     mFaces->restoreOwner, mFaces->learnConfig, mFaces->hardwareOutput}),
      mLivePresets({mSlots, parameters, mInternalIds}, {mLiveSlots, mLiveParameters, mLiveInternalIds},
                   mFaces->engineParts, mFaces->liveExchangeOwner),
      mUndo(mFaces->undoOwner), mMidiLearn(mParameters, mParamMappingMgr, {mFaces->learnHost}),
      mGestures(mFaces->store, mParamMappingMgr, mUndo, mDescriptors,
                {mHostCalls, mHostState, mPresetManager, mTerminating}),
      mExports(mMidiLearn, mParameters, mUnits,
               [this](uint32_t slot) { return mSlots.at(slot).mInstrumentId; }),
      mEngineSwitch({mSlots, mLiveSlots, mFaces->engineParts, mFaces->engineSwitchHost, mMultiCore}),
      mEditorLink(std::make_unique<EditorLink>(mFaces->editorLinkOwner, mParameters))
{
    // A borrowed pointer that may be pointed elsewhere later, which is why the task below checks
    // it again when it runs.
    mPerformanceManager = mOwnedPerformanceManager.get();
    // The first controller of the process reads "log.conf"; the others share
    // its settings.
    CLog::Acquire();
    TraceScopeIn("init", kSourceName, __LINE__, "BaseController", static_cast<const void*>(this));

    mResources.Locate(ResourcePaths::GetResourceBaseName(GetDyLibFullPath()));

    const std::string programData = CSingleton<Resources>::GetInstance()->GetProgramDataFolder();
    // The path holds nothing of the instance, so controllers with the same program data folder
    // share one file.
    mAccessibility.SetAccessibilityStatePath(programData + "/" + "Brenvik" + "/" + "AccessibilityState.txt");

    // The seconds from the plug-in's loading to the first turn of the
    // message loop, measured once per process.
    if (GetControllerCount() == 1)
        mTasks.PostControllerTask(
            "start-up measure",
            [](BaseController& controller)
            {
                // The task runs some time after it was posted, so the conditions are tested again
                // at that moment.
                if (GetControllerCount() < 1 || controller.mPerformanceManager == nullptr)
                    return;
                // The steady clock is not moved by changes of the system time. A duration of
                // double without a period counts seconds, so 250 ms are stored as 0.25 with the
                // unit "s".
                const std::chrono::duration<double> elapsed =
                    std::chrono::steady_clock::now() - JuceBrenvikLib::Performance::kPerformanceStartTime;
                controller.mPerformanceManager->SetNamedDataPoint(kBootFirstMessageMeasure, "s",
                                                                  static_cast<float>(elapsed.count()));
            });
}

// Also has to work when terminate never ran or failed halfway. The sources of new work, the host
// queue and the tasks, are cut off first, then the objects that work would reach are released, and
// the logger goes last because earlier steps may still log. What is not released here follows in
// reverse order of declaration.
BaseController::~BaseController()
{
    TraceScopeIn("exit", kSourceName, __LINE__, "~BaseController", static_cast<const void*>(this),
                 " FirstCtorLastDtor::Id ", GetControllerCount());
    // Only logged: the destruction goes on, and the link itself is destroyed with the members.
    if (mEditorLink->HasView())
        LogConditionFailure("internal", "mPlugView == 0", kSourceName, __LINE__,
                            "PlugView should have been reset in terminate");
    // Nothing queued for the host's thread may reach a controller that goes.
    mHostThreadCalls->Clear();
    // Has to come before any release below, as a task that found the controller afterwards would
    // meet half of it gone.
    ForgetControllerTasks();
    mHardwareControls.ReleaseOutputHWManager();
    // The remote controller and the listener belong to the message thread;
    // messages still queued for them are dropped.
    const auto dropOnMessageThread = [](auto& owned)
    {
        if (owned == nullptr)
            return;
        // An exception that left a destructor would end the process, so a failed hop is swallowed
        // and the release falls to the line after the handlers.
        try
        {
            if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
                MessageThread::CallSync([&owned] { owned.reset(); });
        }
        catch (...)
        {
        }
        // Does nothing when the message thread has already emptied the pointer. It does the work
        // when the loop is not running, when this is the message thread itself, or when the hop
        // threw.
        owned.reset();
    };
    // A host may drop the controller without terminate, as hosts do after
    // a failed initialize: what terminate lets go goes here, and the timers
    // of the preset browser and of the engine's queues stop on the message
    // thread that runs them.
    const auto releaseStarted = [this]
    {
        // The loader is stopped while everything else still stands.
        if (mPresetManager != nullptr)
            mPresetManager->StopLoader();
        // The mixer borrows the two managers released after it, so it has to go before them.
        mPlugInsMixer.reset();
        mPlugInsManager.reset();
        mProcessDataManager.reset();
        mParamMappingMgr.DetachFromParameters();
        mPresetManager.reset();
    };
    // When none of the three is left, the whole step is skipped, and with it the hop to the
    // message thread.
    if (mPresetManager != nullptr || mPlugInsManager != nullptr || mProcessDataManager != nullptr)
    {
        try
        {
            if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
                MessageThread::CallSync(releaseStarted);
        }
        catch (...)
        {
        }
        // Runs a second time after a successful hop. The pointers are null by then and their
        // resets do nothing, but the mapping manager is detached again, so DetachFromParameters
        // has to bear a repeated call.
        releaseStarted();
    }
    // Taken out of the link into a local, so the link no longer holds the remote controller while
    // it is being destroyed.
    std::unique_ptr<RemoteController> remote = mShellLink.TakeRemoteController();
    dropOnMessageThread(remote);
    // The holder is passed by reference, so this empties the listener pointer of mMessages itself
    // and not a copy.
    dropOnMessageThread(mMessages.GetListenerHolder());
    // The last controller of the process takes the logger down with it.
    CLog::Release();
}

Steinberg::tresult PLUGIN_API BaseController::getUnitByBus(Steinberg::Vst::MediaType type,
                                                           Steinberg::Vst::BusDirection direction,
                                                           Steinberg::int32 busIndex,
                                                           Steinberg::int32 channel,
                                                           Steinberg::Vst::UnitID& unitId)
{
    // Only the first event input has units per channel. For any other bus or channel unitId is
    // left as the caller passed it.
    if (type == Steinberg::Vst::kEvent && direction == Steinberg::Vst::kInput && busIndex == 0 &&
        channel >= 0 && channel <= 15)
    {
        // Unit 0 is the root unit of VST 3, so the channels 0 to 15 take the units 1 to 16:
        // channel 9 gives unit 10.
        unitId = channel + 1;
        return Steinberg::kResultOk;
    }
    return Steinberg::kResultFalse;
}

std::unique_ptr<IParamAction> BaseController::CreateProductAction(const SlotData&, const XmlNode*,
                                                                  ActionsContext&,
                                                                  std::function<uint32_t(std::string)>)
{
    return nullptr;
}

const ParamDescriptor& BaseController::GetParamDescriptorById(uint32_t id)
{
    return mParameters.GetParamDescriptorById(id);
}

bool BaseController::TakeProcessingFlag()
{
    // Reads and clears in one step, so a block processed at the same moment is not lost between
    // the two. After one block the first call answers true and the next false, until process runs
    // again.
    return mProcessInputs.mProcessedSinceTaken.exchange(0, std::memory_order_acq_rel) != 0;
}

bool BaseController::SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value)
{
    return mParameters.SetParamValueFromSource(source, id, value);
}

void BaseController::ForgetControllerTasks() noexcept
{
    try
    {
        if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
        {
            // Clearing the master reference turns the weak references to this controller into
            // null. On the message thread this cannot fall in the middle of a task: one that is
            // running ends first, and later ones find no controller.
            MessageThread::CallSync([this] { masterReference.clear(); });
            return;
        }
    }
    catch (...)
    {
    }
    // Reached on the message thread itself, without a running loop, or after a failed hop. The
    // reference has to be cleared in each of these cases, before the members go.
    masterReference.clear();
}

Steinberg::tresult PLUGIN_API BaseController::saveUserPreset(const char* bank, const char* name,
                                                             char* message, Steinberg::int32 messageSize)
{
    // The work is the message thread's: a value set from the host's thread
    // would only be posted there, and land after the call returned.
    const HostThreadRestartScope restart(*this);
    // The scope ends after the result has been computed, so what it does at its end comes after
    // the preset was saved.
    return SaveUserPresetCall(mPresetManager.get(), bank, name, message, messageSize);
}

Steinberg::tresult PLUGIN_API BaseController::loadUserPreset(const char* bank, const char* name,
                                                             char* message, Steinberg::int32 messageSize)
{
    // Applied on the message thread and complete when the host's call
    // returns: the next block plays the preset from its first sample.
    const HostThreadRestartScope restart(*this);
    // As with saving, the scope closes only once the load has returned its result.
    return LoadUserPresetCall(mPresetManager.get(), bank, name, message, messageSize);
}

Steinberg::tresult PLUGIN_API BaseController::writeNksMetadata(Steinberg::IBStream* stream)
{
    if (stream == nullptr)
        return Steinberg::kResultFalse;
    // Encoded completely in memory first, so a failure leaves the host's stream untouched.
    std::string bytes;
    if (!EncodeNksMetadata(BuildNksMetadata(*this), bytes))
    {
        BRENVIK_LOG("parameters", kLogError, "[NKS] Failed to write");
        return Steinberg::kResultFalse;
    }
    // The string serves as a byte buffer: its size is passed, so zero bytes inside do not cut the
    // data short.
    stream->write(bytes.data(), static_cast<Steinberg::int32>(bytes.size()), nullptr);
    return Steinberg::kResultOk;
}

intptr_t PLUGIN_API BaseController::nksVendorQuery(Steinberg::int32 code, intptr_t value, void* data)
{
    return mNKSNotifier.HandleVendorSpecific(code, value, data);
}

} // namespace Brenvik::WrapperLib
