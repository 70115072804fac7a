/*
 * Takes a controller from its constructed state to one with parameters, content and processing
 * objects. initialize is the host's entry point: it runs InitializeSteps through
 * RunOnMessageThread and turns an exception into a failure result. The steps build on one another.
 * The host's name and the instrument id have to be known before the content is loaded, the loaded
 * content comes before the parameters, and InitProcessing adds buses and managers once the
 * parameters exist. A failing step ends the sequence, so StartUpAfterInitProcessing runs only
 * after all the others succeeded.
 */
#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

#include <pluginterfaces/base/fstrdefs.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include "basictools/CSingleton.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CTiming.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/GUI/JuceGuiInstances.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ContentLoader.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/Preferences.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/ControllerLog.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr std::string_view kSourceName = "BaseController";
constexpr int32_t kProductInstrument = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);

// The factory presets' root: the maker's machine-wide data folder.
std::string GetPresetsRootFolder()
{
    Resources& resources = *CSingleton<Resources>::GetInstance();
    return resources.GetProgramDataFolder() + "/Brenvik/" + resources.GetProductName() + "/Presets";
}

// Reads at most 128 units and stops at the first zero, so a name that fills the array without a
// terminator stays within bounds. A unit becomes one to three bytes: 0x41 gives 41, 0xE9 gives C3
// A9 and 0x20AC gives E2 82 AC.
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

// Host calls arrive on the host's thread; the controller's work belongs to
// the message thread and is complete when the call returns.
template <typename Work> void RunOnMessageThread(Work&& work)
{
    // Work is done in place when the caller already is the message thread, or when no message
    // thread is running to take it.
    if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
        MessageThread::CallSync(work);
    else
        work();
}

} // namespace

// The name tests rest on mHostName, which InitializeSteps fills in only late in its run. Before
// that they see the name left by an earlier run, if there was one.
bool BaseController::IsWrapperHost() const
{
    return mHostName == kVst2WrapperHostName || mHostName == kAuWrapperHostName ||
           mHostName == kStandaloneHostName || IsAAXWrapper();
}

Steinberg::tresult PLUGIN_API BaseController::initialize(Steinberg::FUnknown* context)
{
    Steinberg::tresult result = Steinberg::kResultFalse;
    try
    {
        // The lambda writes result by reference, which needs the call to be synchronous.
        RunOnMessageThread([&] { result = InitializeSteps(context); });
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
    // InitializeSteps sets this flag and has several early returns, so it is cleared here for
    // success, failure and exception alike.
    mInitialising = false;
    return result;
}

Steinberg::tresult BaseController::InitializeSteps(Steinberg::FUnknown* context)
{
    // A repeated call on an initialised controller succeeds without doing anything. Under a
    // wrapper host all the steps run again, so they have to cope with objects that already exist.
    if (mInitialised && !IsWrapperHost())
        return Steinberg::kResultOk;

    TraceScopeIn("init", kSourceName, 610, "initialize");
    BRENVIK_LOG("description", kLogNotice, "VST3 32 bits");
    mInitialising = true;

    JuceGuiInstances::RegisterJuceGuiInstance(this);
    ++mUiToolkitEntries;

    mMessageListener = std::make_unique<BaseControllerMessageListener>(this);
    mMessageListener->postMessage(new juce::Message());

    // terminate closed the registry for removals; a fresh one takes them.
    if (mListenerRegistry == nullptr || mListenerRegistry->IsClosed())
        mListenerRegistry = std::make_unique<ParamListenerRegistry>();
    mProductInstrumentId = kProductInstrument;

    // The base class keeps context as hostContext, which is read further down for the host's name.
    if (SingleComponentEffect::initialize(context) != Steinberg::kResultOk)
        return Steinberg::kResultFalse;

    // The bundle may be read-only: the temporary folder lives with the
    // user's configuration of the product.
    const std::string userFolder =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    const std::filesystem::path temporary =
        std::filesystem::path(!userFolder.empty() ? userFolder
                                                  : GetParentFolder(CSingleton<Resources>::GetInstance()
                                                                        ->GetResourcesFolder())) /
        "tmp";
    // create_directories also makes missing parents. If it fails it throws, and the whole
    // initialisation ends in the handlers of initialize.
    if (!std::filesystem::exists(std::filesystem::status(temporary)))
        std::filesystem::create_directories(temporary);

    mPresetManager = std::make_unique<PresetManager>(this);
    mPresetManager->SetPresetsRootFolder(GetPresetsRootFolder());

    if (ControllerSlot* slot = GetSlotData(0).mSlot)
        slot->mPreferences.Load();

    ConfigurePresetDatabase();

    // No MIDI preference reader exists yet: the controller names stay empty.
    mControllerNames.clear();

    // An id of 0 means that slot 0 has no instrument yet; one that is already set is kept. The
    // live slot gets the same id, because SyncLivePresetSlot copies nothing between slots whose
    // instruments differ.
    if (mSlots[0].mInstrumentId == 0)
        mSlots[0].mInstrumentId = kProductInstrument;
    mLiveSlots[0].mInstrumentId = mSlots[0].mInstrumentId;
    mContentLoader = std::make_unique<ContentLoader>(static_cast<uint32_t>(mSlots[0].mInstrumentId), true,
                                                     mControllerNames);

    // Cleared first, so that a missing host context or a refused getName leaves an empty name and
    // not that of an earlier run. The host pointer is null when the context does not offer the
    // interface.
    mHostName.clear();
    if (hostContext != nullptr)
    {
        Steinberg::FUnknownPtr<Steinberg::Vst::IHostApplication> host(hostContext);
        Steinberg::Vst::String128 name{};
        if (host != nullptr && host->getName(name) == Steinberg::kResultOk)
            mHostName = ToUtf8(name);
    }

    // The block below ends the timing object's life right after the content is read, while the
    // result outlives it for the test that follows.
    int32_t loadResult = MultiThreadLoader::kFailed;
    {
        const CTiming timing("timing", kLogNotice, "Read Parameter XML " + GetFileName(mParamXML));
        loadResult = mContentLoader->Load(mParamXML, mHostName);
        mContentText = InstrumentParamDescArray::GetInstance()
                           ->At(static_cast<uint32_t>(mSlots[0].mInstrumentId))
                           .GetInstrumentVersionGenerated();
    }
    if (loadResult == MultiThreadLoader::kFailed)
        return Steinberg::kResultFalse;

    // This local record is pointed at the normal set: mLive is false and host parameters go to the
    // container that the host sees, not to mLiveParameters.
    SlotData slotData = GetSlotData(0);
    slotData.mSlot = &mSlots[0];
    slotData.mVstParameters = &parameters;
    slotData.mLive = false;
    AddParameters(slotData, mInternalIds, mSlots[0].mInstrumentId);

    BuildUnitsAndProgramLists();
    CreateAndAddAllParamActions(slotData, "");

    if (!InitProcessing())
        return Steinberg::kResultFalse;

    StartUpAfterInitProcessing();

    TraceScopeOut("init", kSourceName, 1031, "initialize");
    return Steinberg::kResultOk;
}

// Each object is made only when it is absent, so a second run of the steps adds no further buses
// or managers. An existing mPlugInsManager ends the call before the engine cache and the slot
// mixer are reached.
bool BaseController::InitProcessing()
{
    if (audioOutputs.empty())
        addAudioOutput(STR16("Stereo Out"), Steinberg::Vst::SpeakerArr::kStereo);
    // The 16 channels match the range 0 to 15 that getMidiControllerAssignment accepts.
    if (eventInputs.empty())
        addEventInput(STR16("MIDI In"), 16);

    if (mProcessDataManager == nullptr)
        mProcessDataManager = std::make_unique<ProcessDataManager>();
    if (mPlugInsManager != nullptr)
        return true;

    mPlugInsManager = std::make_unique<PlugInsManager>();
    if (!mPlugInsManager->Init(this, nullptr))
    {
        BRENVIK_LOG_AT("init", kLogError, "mPlugInsManager->Init(this) failed: ", mParamXML);
        return false;
    }
    if (!mPlugInsManager->LoadPlugInsFactories())
    {
        BRENVIK_LOG_AT("init", kLogError, "mPlugInsManager->LoadPlugInsFactories() failed: ", mParamXML);
        return false;
    }
    // Reached only when both Init and the loading of the factories succeeded.
    mPlugInsManager->InitEngineCache();
    CreateSlotMixer();
    return true;
}

void BaseController::CreateSlotMixer()
{
    // The slot mixer joins the engine host here, set up with the process
    // data manager; until it exists blocks are not rendered.
}

} // namespace Brenvik::WrapperLib
