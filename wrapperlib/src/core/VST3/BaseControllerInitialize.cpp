#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <pluginterfaces/base/fstrdefs.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include "basictools/CSingleton.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CTiming.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamModifierDefaultPreset.h"
#include "wrapperlib/src/core/VST3/Presets/PresetBrowserSetup.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/EngineCache.h"
#include "wrapperlib/src/core/actions/PolyLimiter.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kProductInstrument = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);
// The host context's vendor-message sink for the NKS notifier; the query's
// reference is the one kept.
Steinberg::IPtr<IVendorMessageSink> QueryVendorSink(Steinberg::FUnknown* context)
{
    IVendorMessageSink* sink = nullptr;
    if (context == nullptr ||
        context->queryInterface(HostMessageSinkInterfaceId.toTUID(), reinterpret_cast<void**>(&sink)) !=
            Steinberg::kResultOk)
        sink = nullptr;
    return Steinberg::owned(sink);
}

std::string ToUtf8(const Steinberg::Vst::String128 text)
{
    std::string result;
    for (size_t k = 0; k < 128 && text[k] != 0; ++k)
    {
        const auto code = static_cast<uint32_t>(text[k]);
        if (code < 0x80)
        {
            result += static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            result += static_cast<char>(0xC0 | (code >> 6));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            result += static_cast<char>(0xE0 | (code >> 12));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return result;
}

// The bundle may be read-only: the temporary folder lives with the user's
// configuration of the product.
void CreateTemporaryFolder()
{
    const std::string userFolder =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    const std::filesystem::path temporary =
        std::filesystem::path(
            !userFolder.empty()
                ? userFolder
                : GetParentFolder(CSingleton<Resources>::GetInstance()->GetResourcesFolder())) /
        "tmp";
    // A home where it cannot be made (read-only) still loads and plays: what
    // needs the folder says so when it is used.
    std::error_code error;
    if (!std::filesystem::is_directory(temporary, error) &&
        !std::filesystem::create_directories(temporary, error) && error)
        BRENVIK_LOG("init", kLogWarning, "The folder ", temporary.string(), " cannot be made (",
                    error.message(), "): what the plug-in keeps there is not saved");
}

// The name the host gives itself; empty when it gives none.
std::string HostNameOf(Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr)
        return {};
    Steinberg::FUnknownPtr<Steinberg::Vst::IHostApplication> host(hostContext);
    Steinberg::Vst::String128 name{};
    if (host == nullptr || host->getName(name) != Steinberg::kResultOk)
        return {};
    return ToUtf8(name);
}

} // namespace

bool BaseController::IsWrapperHost() const
{
    return mHostName == kVst2WrapperHostName || mHostName == kAuWrapperHostName ||
           mHostName == kStandaloneHostName || IsAAXWrapper();
}

Steinberg::tresult PLUGIN_API BaseController::initialize(Steinberg::FUnknown* context)
{
    Steinberg::tresult result = Steinberg::kResultFalse;
    // The host initialises on its UI thread: its handler's calls go there,
    // woken through the run loop its context offers.
    mHostThreadCalls->TakeCallingThreadAsHostThread();
    mHostThreadCalls->SetContextRunLoop(context);
    try
    {
        MessageThread::RunForHostCall([&] { result = InitializeSteps(context); });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("init", kLogError, "initialize failed with exception : ", error.what());
        result = Steinberg::kResultFalse;
    }
    catch (...)
    {
        BRENVIK_LOG_AT("init", kLogError, "initialize failed with an unknown exception");
        result = Steinberg::kResultFalse;
    }
    mHostState.SetInitialising(false);
    return result;
}

Steinberg::tresult BaseController::InitializeSteps(Steinberg::FUnknown* context)
{
    if (mInitialised && !IsWrapperHost())
        return Steinberg::kResultOk;

    const ScopeTrace trace("init", kLogDebug, __FILE__, __LINE__, "initialize");
    BRENVIK_LOG("description", kLogNotice, "VST3 32 bits");
    mHostState.SetInitialising(true);

    if (mEditorLink->GetEditor() != nullptr)
    {
        mEditorLink->GetEditor()->RegisterToolkitUser();
        ++mUiToolkitEntries;
    }

    mMessages.CreateListener();
    mMessages.GetListener()->postMessage(new juce::Message());

    // terminate closed the registry for removals; a fresh one takes them.
    if (mListenerRegistry == nullptr || mListenerRegistry->IsClosed())
        mListenerRegistry = std::make_unique<ParamListenerRegistry>();
    mProductInstrumentId = kProductInstrument;

    if (SingleComponentEffect::initialize(context) != Steinberg::kResultOk)
        return Steinberg::kResultFalse;

    // A wrapper host keeps the sink it had; the host name is still empty
    // on a first run.
    if (!IsWrapperHost())
        mNKSNotifier.HoldSink(QueryVendorSink(hostContext));

    CreateTemporaryFolder();

    mPresetManager = std::make_unique<PresetManager>(this);
    mPresetManager->SetPresetsRootFolder(GetFactoryPresetsRootFolder());
    // The presets root is machine-wide and read-only for users: their own
    // presets go to their data folder.
    mPresetManager->SetUserPresetsFolder(PresetManager::GetDefaultUserPresetsFolder());
    mPresetManager->SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(this));

    if (ControllerSlot* slot = mParameters.GetSlotData(0).mSlot)
        slot->mPreferences.Load();

    PresetBrowserSetup(mPresetManager.get(), mSlots[0].mPreferences)
        .ConfigurePresetDatabase(mResources.mGUIXML, mAudioPreview.IsUrlAudioPlayerEnabled());

    mInstruments.ReadControllerNames();

    if (mSlots[0].mInstrumentId == 0)
        mSlots[0].mInstrumentId = kProductInstrument;
    mLiveSlots[0].mInstrumentId = mSlots[0].mInstrumentId;

    mHostName = HostNameOf(hostContext);

    int32_t loadResult = MultiThreadLoader::kFailed;
    {
        const CTiming timing("timing", kLogNotice, "Read Parameter XML " + GetFileName(mResources.mParamXML));
        loadResult = mInstruments.LoadOwnParamFile();
        mEditorLink->SetResourcesVersion(InstrumentParamDescArray::GetInstance()
                                             ->At(static_cast<uint32_t>(mSlots[0].mInstrumentId))
                                             .GetInstrumentVersionGenerated());
    }
    if (loadResult == MultiThreadLoader::kFailed)
        return Steinberg::kResultFalse;

    // Without one the start-up selects the slot engines instead.
    mStateRestore.InitDefaultPreset("");

    SlotData slotData = mParameters.GetSlotData(0);
    slotData.mSlot = &mSlots[0];
    slotData.mVstParameters = &parameters;
    slotData.mLive = false;
    mParameters.AddParameters(slotData, mInternalIds, mSlots[0].mInstrumentId);
    // The map's actions name parameters: it loads once they exist.
    mInstruments.LoadDeviceMap();

    // A mapping file that does not read is a broken installation, as a
    // broken contents file is: the host is told (the manager logged why).
    mParamMappingMgr.Config().midiControllerNames = mInstruments.GetControllerNames();
    if (!mParamMappingMgr.InitMapping(mPresetManager.get(), mSlots[0].mInstrumentId))
        return Steinberg::kResultFalse;
    // So is one that does not fit the parameters: the family a holder names
    // is not defined (thrown, and logged by initialize).
    mParamMappingMgr.InitializeSlot(0, mSlots[0].mInstrumentId);
    mParamMappingMgr.SwapStagingState(0);

    mUnits.BuildUnitsAndProgramLists();
    // An actions file that does not read is a broken installation too:
    // thrown, logged with its path, and the host is told.
    mBehaviours.CreateAndAddAllParamActions(slotData, "");

    // Without its engine the plug-in would load and play silence: the host
    // says it failed instead (InitProcessing logged why).
    if (!InitProcessing())
        return Steinberg::kResultFalse;

    mStateRestore.StartUpAfterInitProcessing();

    mParamMappingMgr.mReady = true;
    {
        // Value setting tells the slot update's writes from edits.
        const juce::ScopedValueSetter<bool> updating(mSlotUpdate, true, false);
        mParamMappingMgr.UpdateCurrentSlot(0);
    }
    return Steinberg::kResultOk;
}

bool BaseController::InitProcessing()
{
    // Called again, it starts from empty bus lists instead of adding twice.
    removeAllBusses();
    addAudioOutput(STR16("Stereo Out"), Steinberg::Vst::SpeakerArr::kStereo);
    addEventInput(STR16("Midi In"), 16);

    // The mixer borrows the manager and the process data manager: it goes
    // first.
    mPlugInsMixer.reset();
    mPlugInsManager = std::make_unique<PlugInsManager>();
    mProcessDataManager = CreateProcessDataManager();
    CreateSlotMixer();

    // Slot 0's voice cap for the product's own instrument, before the
    // engines are made.
    if (mSlots[0].mPolyLimiter != nullptr)
        mSlots[0].mPolyLimiter->ApplyConfiguration(PlugInsManager::kMainInstrumentIndex, false);

    bool result = true;
    if (!mPlugInsManager->Init(&mParameters, mPerformanceSink.get()))
    {
        LogEngineCreationFailed("mPlugInsManager->Init(this) failed: ", __FILE__, __LINE__);
        result = false;
    }
    const auto started = std::chrono::steady_clock::now();
    if (mPlugInsManager->LoadPlugInsFactories())
    {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        BRENVIK_LOG("timing", kLogNotice, "Audio Engine Creation : ", elapsed.count(), " ms");
        if (mPerformanceManager != nullptr)
            mPerformanceManager->SetNamedDataPoint("Audio Engine Creation", "ms",
                                                   static_cast<float>(elapsed.count()));
        // Slot 0's actions file may configure the cache; else the host keeps
        // its own settings.
        if (const EngineCache* cache = mSlots[0].mEngineCache.get())
            cache->ApplyTo(*mPlugInsManager);
        else
            mPlugInsManager->InitEngineCache();
    }
    else
    {
        LogEngineCreationFailed("mPlugInsManager->LoadPlugInsFactories() failed: ", __FILE__, __LINE__);
        result = false;
    }

    BindProcessDataManager();

    if (mPlugInsManager->GetSlotCount() == 0)
        return result;
    mPlugInsManager->LockActiveSlot(0);
    try
    {
        const SlotEngine& slot0 = mPlugInsManager->ActiveSlot(0);
        if (slot0.handler != nullptr)
        {
            const Processor::Info_V6& info = slot0.handler->GetInfo();
            mMessages.SetSampleRateRange(info.mMinSampleRate, info.mMaxSampleRate);
            mMessages.NotifySampleRateRange();
            if (info.mInputNumber > 0)
                addAudioInput(STR16("Stereo In"), Steinberg::Vst::SpeakerArr::kStereo);
            if (info.mSideInputNumber > 0)
            {
                Steinberg::Vst::BusType type = Steinberg::Vst::kAux;
                if (mHostName == kVst2WrapperHostName)
                    type = Steinberg::Vst::kMain;
                else if (mHostName == kStandaloneHostName)
                    type = info.mInputNumber > 0 ? Steinberg::Vst::kAux : Steinberg::Vst::kMain;
                addAudioInput(STR16("Sidechain"),
                              IsAAXWrapper() ? Steinberg::Vst::SpeakerArr::kMono
                                             : Steinberg::Vst::SpeakerArr::kStereo,
                              type);
            }
            if (info.mMidiOutputNumber > 0)
                addEventOutput(STR16("Midi Out"), 0);
        }
    }
    catch (...)
    {
        mPlugInsManager->UnlockActiveSlot(0);
        throw;
    }
    mPlugInsManager->UnlockActiveSlot(0);
    return result;
}

} // namespace Brenvik::WrapperLib
