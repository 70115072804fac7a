#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>

#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class BaseParameter;
class IControllerStatus;
class IEnginePush;
class IHostCalls;
class IParameterStore;
class IValueMapping;
class ParamValue;
struct ParamDescriptor;

// The last step of every value change on the message thread: records the
// change for undo, stores the value, tells the listeners, marks the preset
// modified, feeds the mapping and the linked parameters, and sends the
// value to the host or the slot's engine.
class ParamValueSetter
{
public:
    // Where the controller stands: changes made while it starts, ends, loads
    // a preset or applies a state go their own ways.
    struct Links
    {
        IHostCalls& host;
        IParameterStore& store;
        IEnginePush& engine;
        IValueMapping& mapping;
        // Where the controller stands: initialised, terminating, applying.
        const IControllerStatus& status;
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
    // Initialised and not yet terminating.
    bool IsLive() const;

    Links mLinks;
    HostEditRecord mRecord;
};

} // namespace Brenvik::WrapperLib
