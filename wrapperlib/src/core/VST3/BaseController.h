#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmidilearn.h>
#include <public.sdk/source/vst/vstparameters.h>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/BrenvikProcessor/EngineRest.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/core/GUI/HostThreadCalls.h"
#include "wrapperlib/src/core/GUI/NksHostNotifier.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Midi/MidiRPN.h"
#include "wrapperlib/src/core/VST3/AudioPreview.h"
#include "wrapperlib/src/core/VST3/BaseControllerInitFirst.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"
#include "wrapperlib/src/core/VST3/ControllerExports.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/ControllerMessages.h"
#include "wrapperlib/src/core/VST3/ControllerSampleFiles.h"
#include "wrapperlib/src/core/VST3/ControllerTasks.h"
#include "wrapperlib/src/core/VST3/EditorLink.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareBankReader.h"
#include "wrapperlib/src/core/VST3/Hardware/HardwareControls.h"
#include "wrapperlib/src/core/VST3/Host/ControllerUnits.h"
#include "wrapperlib/src/core/VST3/Host/HostCalls.h"
#include "wrapperlib/src/core/VST3/Host/HostParamEdits.h"
#include "wrapperlib/src/core/VST3/Host/HostParameterOrder.h"
#include "wrapperlib/src/core/VST3/INksPlugin.h"
#include "wrapperlib/src/core/VST3/IStandaloneHostListener.h"
#include "wrapperlib/src/core/VST3/MidiLearn/MidiLearn.h"
#include "wrapperlib/src/core/VST3/Parameters/ControllerEngineHost.h"
#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/Parameters/EditGestures.h"
#include "wrapperlib/src/core/VST3/Parameters/HelperParamReactions.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Parameters/IProductParamRules.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamBehaviours.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamValueSetter.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotEngineSwitch.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotInstruments.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/Presets/IUserPresetFiles.h"
#include "wrapperlib/src/core/VST3/Presets/LivePresetExchange.h"
#include "wrapperlib/src/core/VST3/ProcessInputs.h"
#include "wrapperlib/src/core/VST3/ResourcePaths.h"
#include "wrapperlib/src/core/VST3/SingleComponentEffect.h"
#include "wrapperlib/src/core/VST3/StandaloneShellLink.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"
#include "wrapperlib/src/core/VST3/State/StateRestore.h"
#include "wrapperlib/src/core/VST3/Undo/ControllerUndo.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::JuceBrenvikLib::Performance
{
class IPerformanceManager;
}

namespace Brenvik::WrapperLib
{

class ParamListenerRegistry;
class PlugInsManager;
class PresetManager;
class ProcessDataManager;
class IStatisticsSink;
struct ActionsContext;

// The plug-in's one VST 3 object: component, audio processor and edit
// controller. It owns the parameter model of its processor slots (normal and
// live-preset sets), the engine host's queues and the helper-parameter
// tables, and answers the parameter queries of the editor, the preset layer
// and the engine host. The product's controller derives from it.
class BaseController : public BaseControllerInitFirst,
                       public SingleComponentEffect,
                       public IParametersModifier,
                       public Steinberg::Vst::IMidiMapping,
                       public Steinberg::Vst::IMidiLearn,
                       public IUserPresetFiles,
                       public IStandaloneHostListener,
                       public INKSHostNotifierOwner,
                       public INKSMetadataPlugin,
                       public INKS1Plugin,
                       public IProductParamRules
{
public:
    // The source its logs and exceptions name, from any file of the class.
    static constexpr const char* kSourceName = kControllerSourceName;
    static constexpr const char* kNoBrowser = kNoBrowserMessage;

    BaseController();
    ~BaseController() override;

    // IPluginBase. Neither lets an exception reach the host: it is logged
    // and the call answers kResultFalse.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    // Only the sample-rate check of the controller; the engine's set-up is
    // the processing side's.
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;

    // The message hop and timers, the sample-rate check, the store preview.
    ControllerMessages& GetMessages() { return mMessages; }
    // The entry of the collaborators' value changes; a test rig may watch it.
    virtual bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value);
    // The last step of a value change, on the message thread.
    ParamValueSetter& GetValueSetter() { return mValueSetter; }
    // The host's unit tree and program lists.
    ControllerUnits& GetUnits() { return mUnits; }

    // The actions files' behaviours, the resource files, the slots' instruments.
    ParamBehaviours& GetBehaviours() { return mBehaviours; }
    ResourcePaths& GetResourcePaths() { return mResources; }
    SlotInstruments& GetInstruments() { return mInstruments; }
    // The product's own behaviours of an actions file; none in the base.
    virtual std::unique_ptr<IParamAction> CreateProductAction(const SlotData& slotData,
                                                              const XmlNode* element, ActionsContext& context,
                                                              std::function<uint32_t(std::string)> nameToId);

    // The engine host: busses, queues, slot manager and engines.
    bool InitProcessing();
    // The slot mixer's place in processing initialisation.
    void CreateSlotMixer();
    PlugInsManager* GetPlugInsManager() const { return mPlugInsManager.get(); }

    // Work done later on the message thread.
    ControllerTasks& GetTasks() { return mTasks; }

    // A reader of the keyboard bank file at path; none in the base.
    virtual std::unique_ptr<HardwareBankReader> MakeHardwareBankReader(const std::string&) { return nullptr; }

    AudioPreview& GetAudioPreview() { return mAudioPreview; }

    SlotParameters& GetParameters() { return mParameters; }
    const SlotParameters& GetParameters() const { return mParameters; }
    const ParamDescriptor& GetParamDescriptorById(uint32_t id);

    // The NKS vendor-message exchange; its sink is the host context's, from
    // initialize to terminate.
    NKSHostNotifier& GetNKSHostNotifier() override { return mNKSNotifier; }

    HelperParamReactions& GetReactions() { return mReactions; }
    ControllerAccessibility& GetAccessibility() { return mAccessibility; }

    // IUnitInfo: the per-channel program-change units of the event input.
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type,
                                               Steinberg::Vst::BusDirection direction,
                                               Steinberg::int32 busIndex, Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) override;

    bool IsAAXWrapper() const { return mHostName == kAaxWrapperHostName; }
    const std::string& GetHostName() const { return mHostName; }
    HostFamily GetHostKind() const { return mHostKind; }
    HostApplicationKind GetHostApplication() const { return mHostApplication; }

    PresetManager* GetPresetManager() const { return mPresetManager.get(); }
    ProcessDataManager* GetProcessDataManager() const { return mProcessDataManager.get(); }

    // The host's project state, read and written by the state restore.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    // Tells a host that attaches its handler late the start-up sound.
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    HostThreadCalls& GetHostThreadCalls() { return *mHostThreadCalls; }
    // The state stream's reader and writer, the states held, the apply flags.
    HostState& GetHostState() { return mHostState; }
    // The host's state read and written, presets applied as it, the start-up.
    StateRestore& GetStateRestore() { return mStateRestore; }
    // Held around a whole state, a preset's values, and a host call's work on
    // the message thread (ControllerApplyScopes.h).
    class StateApplyScope;
    class PresetApplyScope;
    class SoundChangeScope;
    class HostThreadRestartScope;
    // While a state is applied: whether the engine derives id's value itself
    // from others the state holds, so the state's value is left out.
    virtual bool IsDerivedByEngine(uint32_t /*id*/) { return false; }
    // At the end of each setState whose state was read and applied: what a
    // product adds to a restore. Nothing here.
    virtual void OnStateRestored() {}

    // The editor the product or a test rig installed, and its slot views.
    EditorLink& GetEditorLink() const { return *mEditorLink; }
    // IEditController: the editor view, or null (logged) when none could be
    // made; the name is not examined. None without an editor.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    // IEditController2: the editor's about panel, shown on the message thread
    // for a real call (not onlyCheck) with an editor view; always kResultOk.
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) override;

    // Editor notifications of the host's view.
    void editorAttached(Steinberg::Vst::EditorView* view) override;
    void editorRemoved(Steinberg::Vst::EditorView* view) override;
    void editorDestroyed(Steinberg::Vst::EditorView* view) override;
    JuceBrenvikLib::Performance::IPerformanceManager* GetPerformanceManager() const;

    // Exports for mapping the instrument onto hardware and host standards.
    ControllerExports& GetExports() { return mExports; }
    // INKSMetadataPlugin: the parameter metadata, built afresh, written with
    // one write; kResultFalse without a stream or when it cannot be encoded.
    Steinberg::tresult PLUGIN_API writeNksMetadata(Steinberg::IBStream* stream) override;
    // INKS1Plugin: the host's vendor queries go to the NKS notifier.
    intptr_t PLUGIN_API nksVendorQuery(Steinberg::int32 code, intptr_t value, void* data) override;

    LivePresetExchange& GetLivePresets() { return mLivePresets; }

    // Samples that travel with presets; the store's pack lends its own.
    ControllerSampleFiles& GetSampleFiles() { return mSampleFiles; }

    // IProductParamRules: the widgets' gestures; the rest is the rules'
    // neutral answers unless the product gives its own.
    void BeginEdit(ParamSource source, uint32_t id) override { mGestures.BeginEdit(source, id); }
    void EndEdit(ParamSource source, uint32_t id) override { mGestures.EndEdit(source, id); }

    // The keyboard controllers' browsing, controls and screens.
    HardwareControls& GetHardwareControls() { return mHardwareControls; }
    ControllerUndo& GetUndo() { return mUndo; }
    // Edit gestures, undo recording and encoder steps.
    EditGestures& GetGestures() { return mGestures; }

    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    // The host's index runs through the host order; ids stay positions.
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 index,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    // The host's writes of parameters and of the MIDI-CC proxies.
    HostParamEdits& GetHostEdits() { return mHostEdits; }

    // IStandaloneHostListener: the shell link's, on the message thread.
    Steinberg::tresult PLUGIN_API notifyFromStandaloneHost(Steinberg::int32 number, const void* data,
                                                           Steinberg::uint64 size) override;
    Steinberg::tresult PLUGIN_API getRemoteControlEndpoint(RemoteControlEndpoint* endpoint) override;
    // The stand-alone shell and the remote control it asks for.
    StandaloneShellLink& GetShellLink() { return mShellLink; }
    // IUserPresetFiles: the sound saved as user preset name of bank, or that
    // preset applied as one undoable load, through the preset manager.
    Steinberg::tresult PLUGIN_API saveUserPreset(const char* bank, const char* name, char* message,
                                                 Steinberg::int32 messageSize) override;
    Steinberg::tresult PLUGIN_API loadUserPreset(const char* bank, const char* name, char* message,
                                                 Steinberg::int32 messageSize) override;

    // MIDI controller assignment (IMidiMapping) and MIDI learn.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                              Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;
    // Any thread (Ardour calls from its audio thread), never waiting: a
    // controller played live while learning is learned on the message
    // thread's next drain, if the host maps it to its controller parameter.
    Steinberg::tresult PLUGIN_API onLiveMIDIControllerInput(Steinberg::int32 busIndex,
                                                            Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber midiCC) override;
    MidiLearn& GetMidiLearn() { return mMidiLearn; }

    ParamMappingMgr& GetParamMappingMgr() { return mParamMappingMgr; }

    // The engine swaps, fades, engine requests and slot locks.
    SlotEngineSwitch& GetEngineSwitch() { return mEngineSwitch; }
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    // Audio thread: the block brings something for the engines (MIDI,
    // parameter changes, queued values) or an engine change is open.
    bool HasProcessInput(const Steinberg::Vst::ProcessData& data) const;
    // Whether process ran since the last call; any thread.
    bool TakeProcessingFlag();
    // Starts or stops the slot mixer's worker.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    // The samples slot 0's engine lags its input, as its handler reports
    // them; 0 without an engine.
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    // How long the current sound goes on after its last note-off, at the
    // set-up rate; kInfiniteTail when it may go on without end or the
    // product cannot say.
    Steinberg::uint32 PLUGIN_API getTailSamples() override;
    // That length in seconds, as the product knows its sound; none for an
    // unbounded one. Any thread.
    virtual std::optional<double> SoundTailSeconds() { return std::nullopt; }
    // Only stereo first busses are accepted.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 inputCount,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 outputCount) override;
    // A product may build its own process data manager.
    virtual std::unique_ptr<ProcessDataManager> CreateProcessDataManager();
    // Gives the process data manager its owner, engine host and mixer.
    void BindProcessDataManager();
    PlugInsMixer* GetPlugInsMixer() const { return mPlugInsMixer.get(); }
    // The controller as the engine host reaches it.
    ControllerEngineHost& GetEngineHost() { return mEngineHost; }
    // The stream parameters of the slot's instrument name the history
    // buffers of the engine the slot now holds; a repeated stream number is
    // logged.
    void BindSlotEngineStreams(uint32_t instrument, uint32_t slot);

protected:
    // Asks the host to read the latency again when it is no longer before.
    void RestartIfLatencyChanged(Steinberg::uint32 before);
    // The stream parameters of every slot's instrument name the slot's
    // history buffers.
    void BindEngineStreams();
    // The wrapper hosts run initialize again on an initialised controller.
    bool IsWrapperHost() const;
    // The bodies of initialize and terminate, which may throw.
    Steinberg::tresult InitializeSteps(Steinberg::FUnknown* context);
    void TerminateSteps();
    // What terminate leaves behind when a step throws.
    void TerminateEmergencyCleanUp();
    void ReleaseHostParameters();

    // Owned members, in the order that fixes their destruction.
    // The performance manager goes last: the mixer and the editor borrow it.
    std::unique_ptr<JuceBrenvikLib::Performance::IPerformanceManager> mOwnedPerformanceManager;
    std::unique_ptr<IStatisticsSink> mPerformanceSink;
    std::unique_ptr<ParamListenerRegistry> mListenerRegistry;
    // Plain data the collaborators read, built before any of them.
    std::string mHostName;
    HostFamily mHostKind = HostFamily::kOther;
    HostApplicationKind mHostApplication = HostApplicationKind::kUnknownHost;
    int32_t mProductInstrumentId = 0;
    MpeSettings mMpeSettings;
    std::atomic<uint8_t> mMultiCore{0};
    HostState mHostState;
    HostParameterOrder mHostOrder;
    MidiRPN mMidiRpn;
    NKSHostNotifier mNKSNotifier;
    const std::shared_ptr<HostThreadCalls> mHostThreadCalls = HostThreadCalls::Create();
    // What the value pipeline reaches of the controller, built first.
    struct Faces;
    const std::unique_ptr<Faces> mFaces;
    HostCalls mHostCalls;
    SlotParameters mParameters;
    // Outlives the process data manager, which calls it.
    ControllerEngineHost mEngineHost;
    ParamValueSetter mValueSetter;
    ControllerUnits mUnits;
    HostParamEdits mHostEdits;
    ControllerAccessibility mAccessibility;
    HelperParamReactions mReactions;
    std::array<ControllerSlot, InternalParamIds::kSlotCount> mSlots;
    std::array<ControllerSlot, InternalParamIds::kSlotCount> mLiveSlots;
    // Slot 0's host-visible parameters of the live-preset set.
    Steinberg::Vst::ParameterContainer mLiveParameters;
    ResourcePaths mResources{mSlots[0].mPreferences, mLiveSlots[0].mPreferences};
    ParamBehaviours mBehaviours{*this};
    SlotInstruments mInstruments;
    std::unique_ptr<PresetManager> mPresetManager;
    ControllerMessages mMessages;
    // Tasks that wait for the editor take the controller as their
    // argument, so none outlives it.
    ControllerTasks mTasks{*this};
    int32_t mPanicParamId = -1;
    std::unique_ptr<PlugInsManager> mPlugInsManager;
    std::unique_ptr<ProcessDataManager> mProcessDataManager;
    // This controller's entries in the UI toolkit's list of live users.
    int32_t mUiToolkitEntries = 0;
    // Set around the mapping manager's update of its current slot.
    bool mSlotUpdate = false;

    StateRestore mStateRestore;
    LivePresetExchange mLivePresets;

    ControllerUndo mUndo;
    ParamMappingMgr mParamMappingMgr{mParameters};
    // Built after the mapping manager, which it wires to the controller.
    MidiLearn mMidiLearn;
    EditGestures mGestures;
    ControllerExports mExports;
    ControllerSampleFiles mSampleFiles{mSlots, *this, [this] { return mPresetManager.get(); }};
    HardwareControls mHardwareControls{*this, mTerminating};

    struct ProcessDataOwnerFace;
    // Destroyed before the manager and the process data manager it borrows.
    std::unique_ptr<PlugInsMixer> mPlugInsMixer;
    ProcessInputs mProcessInputs;
    std::shared_ptr<ProcessDataOwnerFace> mProcessDataOwnerFace;
    AudioPreview mAudioPreview{mMessages};
    SlotEngineSwitch mEngineSwitch;
    // Audio thread: whether blocks may skip the engines while all is silent.
    EngineRest mEngineRest;
    // Host thread: the last setActive's state.
    bool mActive = false;
    // Host thread: the last setupProcessing was refused; the engines render
    // nothing until one is accepted.
    std::atomic<bool> mSetUpRefused{false};

    // ---- The editor, destroyed first. ----
    // The owned manager; tests may point it elsewhere.
    JuceBrenvikLib::Performance::IPerformanceManager* mPerformanceManager = nullptr;
    const std::unique_ptr<EditorLink> mEditorLink;

private:
    // Before anything of the controller goes: tasks that come up later find
    // no controller. Runs on the message thread, where tasks run.
    void ForgetControllerTasks() noexcept;

    // Last: remote commands reach everything above.
    StandaloneShellLink mShellLink{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE(BaseController)
};

} // namespace Brenvik::WrapperLib
