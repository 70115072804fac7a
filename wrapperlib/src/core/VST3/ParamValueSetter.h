#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "wrapperlib/src/core/VST3/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/InternalParamIds.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class BaseParameter;
class ControllerEngineHost;
class EditGestures;
class HardwareControls;
class HostParamEdits;
class HostParameterOrder;
class HostState;
class HostThreadCalls;
class ParamMappingMgr;
class ParamValue;
class PlugInsManager;
class PresetManager;
class ProcessDataManager;
class SlotInstruments;
class SlotParameters;
class StandaloneShellLink;
struct ParamDescriptor;

// The last step of every value change on the message thread: records the
// change for undo, stores the value, tells the listeners, marks the preset
// modified, feeds the mapping manager and the linked parameters, and sends
// the value to the host or the slot's engine.
class ParamValueSetter
{
public:
    using Slots = std::array<ControllerSlot, InternalParamIds::kSlotCount>;
    // What the last step reads of the controller's state and the
    // collaborators it hands a change to.
    struct Links
    {
        Slots& mSlots;
        const InternalParamIds& mInternalIds;
        const bool& mInitialised;
        const std::atomic<bool>& mTerminating;
        const HostFamily& mHostKind;
        // Set around the mapping manager's update of its current slot.
        const bool& mSlotUpdate;
        const std::unique_ptr<PresetManager>& mPresetManager;
        const std::unique_ptr<PlugInsManager>& mPlugInsManager;
        const std::unique_ptr<ProcessDataManager>& mProcessDataManager;
        const std::shared_ptr<HostThreadCalls>& mHostThreadCalls;
        SlotParameters& mParameters;
        ParamMappingMgr& mMapping;
        EditGestures& mGestures;
        HostParamEdits& mHostEdits;
        const HostState& mHostState;
        HardwareControls& mHardware;
        StandaloneShellLink& mShellLink;
        ControllerEngineHost& mEngineHost;
        SlotInstruments& mInstruments;
        const HostParameterOrder& mHostOrder;
        // The controller's entry of a value change and its linked changes,
        // which a product extends.
        std::function<bool(ParamSource, uint32_t, const ParamValue&)> mSetValue;
        std::function<void(int32_t, uint32_t, std::vector<std::pair<uint32_t, float>>&, float)>
            mCollectLinked;
        // A call into the host's component handler, and whether it gave one.
        std::function<void(std::function<void(Steinberg::Vst::IComponentHandler&)>)> mCallHost;
        std::function<bool()> mHasHostHandler;
    };
    explicit ParamValueSetter(Links links) : mLinks(std::move(links)) {}
    ParamValueSetter(const ParamValueSetter&) = delete;
    ParamValueSetter& operator=(const ParamValueSetter&) = delete;

    // The edits the host is sent and may play back, and the automation under
    // way.
    struct HostEditRecord
    {
        // The host parameter and value passed to the current performEdit, -1
        // outside it (host thread; read by the host's calls made inside it).
        std::atomic<uint32_t> mPerformingEditId = kInvalidParamId;
        std::atomic<float> mPerformingEditValue = 0.0f;
        // Presets begun so far: edits queued for the host before one are
        // dropped.
        std::atomic<uint32_t> mPresetsApplied = 0;
        // The values last sent to the host as edits, by id, and those sent
        // before the last preset was applied: a host that plays an edit back
        // later (a JUCE host flushes them on a timer) must not undo the preset.
        std::map<uint32_t, float> mSentEdits;
        std::map<uint32_t, float> mEditsBeforePreset;
        // The program-change channel handed to HandleProgramChange.
        int32_t mProgramChangeChannel = 0;
        // The host parameter whose automation is being applied, -1 for none.
        int32_t mParamIdAutomation = -1;
    };
    HostEditRecord& GetEditRecord() { return mRecord; }

    // value is moved from. False for a missing parameter, a refused value
    // and a display-only source.
    bool ApplyParamValue(ParamSource source, uint32_t id, ParamValue& value, BaseParameter* parameter,
                         uint32_t slot);
    // Hands the value to the slot's engine when it exists and is bound.
    void PushToSlotEngine(uint32_t slot, uint32_t id, const ParamValue& value);
    // What the slot's voice cap sends the engine for id in place of its
    // value; none when it does not limit id.
    std::optional<float> FindLimitedValue(uint32_t id) const;

private:
    // The steps of ApplyParamValue, in its order.
    // Pro Tools: an engine re-send of a program change selects the program.
    bool HandleEngineProgramChange(ParamSource source, uint32_t id, const ParamDescriptor& descriptor,
                                   const ParamValue& value);
    // Notes the host parameter whose automation is being applied.
    void BeginHostAutomation(ParamSource source, uint32_t id);
    void MarkPresetModifiedByChange(ParamSource source, uint32_t id, const ParamDescriptor& descriptor,
                                    const ParamValue& value, const BaseParameter& parameter);
    // Hardware part transfer, or else the linked changes of the slot.
    void ApplyPartTransferOrLinks(ParamSource source, uint32_t id, uint32_t slot,
                                  const ParamDescriptor& descriptor, const ParamValue& stored);
    void ReleaseNotesOnMidiChannelChange(ParamSource source, uint32_t id);
    void ForwardToMappingManager(ParamSource source, uint32_t id, uint32_t slot,
                                 const ParamDescriptor& descriptor, const ParamValue& stored);
    bool IsHostEditCandidate(ParamSource source, uint32_t id, const ParamDescriptor& descriptor) const;
    // Saves preference values, then sends the value to the host or the
    // slot's engine when its source asks for it.
    void PropagateParamValue(ParamSource source, uint32_t id, uint32_t slot,
                             const ParamDescriptor& descriptor, const ParamValue& stored);
    void SendToHost(ParamSource source, uint32_t id, const ParamDescriptor& descriptor,
                    const ParamValue& stored);
    void SendToSlotEngine(ParamSource source, uint32_t id, uint32_t slot, const ParamValue& stored);

    Links mLinks;
    HostEditRecord mRecord;
};

} // namespace Brenvik::WrapperLib
