#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <set>
#include <vector>

#include <tsl/robin_map.h>

#include "wrapperlib/src/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

class IParamManager;
class ParamInterface;

// A list of fixed capacity; adding past it throws std::length_error.
template <typename T, size_t Capacity> struct FixedList
{
    std::array<T, Capacity> items{};
    uint64_t count = 0;

    void Add(const T& item)
    {
        if (count >= Capacity)
            throw std::length_error("FixedList capacity exceeded");
        items[count++] = item;
    }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + count; }
    T* begin() { return items.data(); }
    T* end() { return items.data() + count; }
};

// The macros and parameter mapping of the three processor slots. Only the
// lookups and the value arithmetic the engine host runs per block exist so
// far; slot loading fills the slot states.
class ParamMappingMgr
{
public:
    static constexpr uint32_t kSlotCount = 3;

    // A definition of the mapping file: its family name and destination slot
    // (-1 current, -2 any).
    struct MappedParamDef
    {
        std::string name;
        int32_t destSlot = -1;
    };

    struct SourceInfo
    {
        const MappedParamDef* mappedParamDef = nullptr;
        std::string name;
        std::string mappingParam;
        uint64_t nbMapping = 0;
        // -1: the current slot.
        int32_t slot = -1;
    };

    // The response curve of one mapping.
    struct MappingEnvelope
    {
        int32_t stepsParamId = -1;
        FixedList<int32_t, 32> positionParamIds;
        FixedList<int32_t, 32> levelParamIds;
        int32_t filled = 0;
        uint64_t stepCount = 0;
    };

    // One mapping family: per position a source, a holder of the destination
    // and the mapping's own parameters.
    struct MappingEntry
    {
        int32_t kind = 0;
        std::vector<int32_t> holderParamIds;
        std::vector<int32_t> destinationIds;
        std::vector<int32_t> sourceIds;
        std::vector<int32_t> amountParamIds;
        std::vector<int32_t> baseValueParamIds;
        std::vector<int32_t> totalValueParamIds;
        std::vector<int32_t> minValueParamIds;
        std::vector<int32_t> maxValueParamIds;
        std::vector<MappingEnvelope> envelopes;
    };

    struct SlotMappingState
    {
        int32_t slot = 3;
        int32_t instrumentId = 0;
        std::map<std::string, MappingEntry> families;
        std::unordered_map<uint32_t, SourceInfo> sources;
    };

    // One mapping that drives a target.
    struct TargetMapping
    {
        int32_t sourceId = -1;
        float sourceValue = -1.0f;
        int32_t baseValueParamId = -1;
        int32_t totalValueParamId = -1;
        int32_t minValueParamId = -1;
        int32_t maxValueParamId = -1;
        int32_t amountParamId = -1;
        MappingEnvelope envelope;
    };

    using TargetMappingList = FixedList<TargetMapping, 36>;
    using ChainList = FixedList<uint32_t, 108>;
    using BaseValueList = std::vector<std::pair<uint32_t, float>>;
    using ValuePairs = std::vector<std::pair<uint32_t, float>>;
    using MappingCache = tsl::robin_map<uint32_t, TargetMappingList>;
    using ChainCache = tsl::robin_map<uint32_t, ChainList>;

    // The audio side's values per processor slot (host-visible, internal).
    struct SlotValues
    {
        const std::vector<float>* vstValues = nullptr;
        const std::vector<float>* internalValues = nullptr;
    };
    using ValueTable = std::array<SlotValues, kSlotCount>;

    explicit ParamMappingMgr(IParamManager& params);
    virtual ~ParamMappingMgr() = default;
    ParamMappingMgr(const ParamMappingMgr&) = delete;
    ParamMappingMgr& operator=(const ParamMappingMgr&) = delete;

    // Audio-thread operations; they write only the caller's structures and
    // may throw at the fixed capacities or for an unknown parameter.
    bool GetMappedParamIdAt(uint32_t sourceId, int32_t& out, uint64_t n) const;
    void GetMappingsForParam(uint32_t targetId, TargetMappingList& out) const;
    float ComputeMappingContribution(const TargetMapping& mapping, const ParamInterface& target) const;
    void UpdateBaseValues(BaseValueList& out) const;
    void ComputeMappedValues(uint32_t sourceId, const ParamValue& newValue, const ValueTable& table,
                             ValuePairs& output, BaseValueList& baseCopy, MappingCache& mappingCache,
                             ChainCache& chainCache) const;

    static void SetBaseValue(uint32_t id, BaseValueList& list, float value);
    static float GetOrAddBaseValue(uint32_t id, BaseValueList& list, float value);

    // Throws std::out_of_range for an unknown id.
    const ParamInterface& GetParam(uint32_t id) const;

    // Message-thread queries of the controller.
    // The target of a single-mapping source, looked up in slot states 0 to 2.
    bool GetMappedParamId(uint32_t sourceId, int32_t& out) const;
    // The destination a family's holder at index points to in a slot, or -1.
    int32_t FindMappedParamByName(const std::string& family, uint32_t slot, int32_t index) const;
    // Whether the parameter is mapped and its first target is a macro.
    bool MappedTargetHasSteps(uint32_t id) const;
    // Whether a continuous parameter is driven by a mapping; source receives
    // the first driving source.
    bool MappedTargetIsContinuous(uint32_t id, int32_t& source) const;
    // Whether any target is mapped to the source.
    bool HasMappingFromSource(uint32_t sourceId) const;

    // Value changes of parameters with a mapping role, told by the
    // controller; the propagation to the targets comes with the slot mapping
    // loading, until then they change nothing.
    virtual void OnMappedParamChanged(int32_t /*source*/, uint32_t /*id*/, const ParamValue& /*value*/) {}
    virtual void OnMacroValueChanged(int32_t /*source*/, uint32_t /*id*/, const ParamValue& /*value*/) {}
    virtual void OnMappingParamChanged(int32_t /*source*/, uint32_t /*id*/, const ParamValue& /*value*/) {}
    virtual void OnMappingTotalChanged(int32_t /*source*/, uint32_t /*target*/, const ParamValue& /*value*/) {}
    virtual void OnMacroNameChanged(uint32_t /*id*/) {}

    // Assign mode: the user picks the targets of a main parameter.
    bool IsAssignModeOn() const { return mAssignModeOn; }
    // Stores the mode and writes it through the writer the controller gave.
    void SetAssignModeParam(bool on);
    using ModeWriter = std::function<void(bool)>;
    void SetAssignModeWriter(ModeWriter writer) { mAssignModeWriter = std::move(writer); }
    int32_t GetMainParamId() const { return mMainParamId; }
    // -1 does nothing.
    virtual void AssignMainParameter(uint32_t id);
    // Requests the parameter as a target of the main parameter.
    virtual void AddMappingTarget(uint32_t id);
    const std::vector<std::pair<int32_t, uint32_t>>& GetRequestedTargets() const { return mRequestedTargets; }

    // Hardware part transfer: slots 1 and 2 take the edits of slot 0.
    bool IsPartTransferOn(uint32_t slot) const { return slot < kSlotCount && mPartTransfer[slot]; }
    // Switching a part's transfer starts a new round of toggles.
    void SetPartTransfer(uint32_t slot, bool on)
    {
        if (mPartTransfer.at(slot) != on)
            mTransferredIds.clear();
        mPartTransfer.at(slot) = on;
    }
    // The parameters that toggled their transfer switches this round; false
    // when id already had.
    bool AddTransferredId(uint32_t id) { return mTransferredIds.insert(id).second; }
    virtual bool IsExcludedFromTransfer(uint32_t /*id*/) const { return false; }

    SlotMappingState& GetSlotState(uint32_t slot) { return mSlotStates.at(slot); }
    BaseValueList& GetBaseValues() { return mBaseValues; }
    void SetCurrentSlot(uint32_t slot) { mCurrentSlot = slot; }
    void SetWorkingSlot(uint32_t slot) { mWorkingSlot = slot; }

    // Raised on the message thread whenever a destination changes; the audio
    // side empties its caches and clears it.
    std::atomic<bool> mMappingChanged{false};

private:
    bool GetMappedTarget(uint32_t sourceId, const SourceInfo& info, int32_t& out, uint64_t n) const;
    // The destination held by a family's holder, -1 for none.
    int32_t ReadDestination(const SourceInfo& info, int32_t familySlot, int32_t holderId) const;
    float Value(int32_t id) const;

    IParamManager& mParams;
    bool mAssignModeOn = false;
    ModeWriter mAssignModeWriter;
    int32_t mMainParamId = -1;
    std::vector<std::pair<int32_t, uint32_t>> mRequestedTargets;
    std::array<bool, kSlotCount> mPartTransfer{};
    std::set<uint32_t> mTransferredIds;
    uint32_t mCurrentSlot = 0;
    uint32_t mWorkingSlot = 0;
    BaseValueList mBaseValues;
    std::array<SlotMappingState, 2 * kSlotCount> mSlotStates;
};

} // namespace Brenvik::WrapperLib
