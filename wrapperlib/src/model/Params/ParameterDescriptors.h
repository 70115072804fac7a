#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tsl/robin_map.h>

#include "basictools/CSingleton.h"
#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/math/mapping/TablePotardMapping.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

// The parameter descriptors of one instrument: the host-visible (VST) and
// the internal table, addressed by in-slot index (bit 31 selects the internal
// table), with the index lists, names and MIDI tables built while the
// contents loader adds them. Read-only once the loader and the engine
// binding are done; no lock guards it.
//
// The index lists hold in-slot indexes rather than pointers: the tables may
// grow past their reserved size while the loader adds parameters.
class ParameterDescriptors
{
public:
    enum class Table
    {
        kVst,
        kInternal,
    };

    // Transmitted parameters of one kind: positions in their table (bit 31
    // cleared) of those saved in the host state and of those saved in presets.
    struct EngineParamLists
    {
        std::vector<uint32_t> mState;
        std::vector<uint32_t> mPreset;
    };

    // The two sets of lists of transmitted parameters that a newly bound
    // engine receives: those kept in the host state, or those kept in presets.
    enum class SendListSet
    {
        kState,
        kPreset,
    };
    struct SendLists
    {
        const std::vector<uint32_t>& mInternalFloat;
        const std::vector<uint32_t>& mInternalData;
        const std::vector<uint32_t>& mVst;
    };

    struct ContentVersion
    {
        uint8_t mMajor = 0;
        uint8_t mMinor = 0;
        uint8_t mBugfix = 0;
    };

    static constexpr uint32_t kUnsetMidiHelper = 0xFFFFFFFFu;
    // Host MIDI controller numbers beyond the 128 CCs.
    static constexpr int32_t kChannelAftertouchController = 128;
    static constexpr int32_t kPitchBendController = 129;
    static constexpr uint32_t kMidiHelperControllersPerChannel = 130;
    // Parameters the contents loader appends on its own: the last internal
    // ones and the reserved VST ones just before the MIDI-CC helpers.
    static constexpr uint32_t kDefaultLoaderInternalParamCount = 63;
    static constexpr uint32_t kDefaultLoaderVstParamCount = 94;

    ParameterDescriptors() = default;
    ParameterDescriptors(const ParameterDescriptors&) = delete;
    ParameterDescriptors& operator=(const ParameterDescriptors&) = delete;

    // Building, by the contents loader.
    void ReserveDescriptors(size_t vstCount, size_t internalCount);
    // Throws CException on a duplicate name, leaving everything unchanged.
    void AddParamDescriptor(Table table, ParamDescriptor descriptor, uint32_t inSlotIndex);
    void AddParamName(const std::string& name, uint32_t inSlotIndex);
    ItemList* AddItemList();
    void AddCustomMapping(const std::string& name, const MappingTools::PotardMapping& mapping);
    // Builds a table mapping from values (std::invalid_argument on an empty
    // or not strictly rising table) and registers it under name; the table
    // is owned here, as the registered mapping points to it.
    void AddCustomMappingTable(const std::string& name, std::vector<float> values);
    void AddMidiChannelParams(const std::string& baseName, int32_t controller);
    void AddMpeParam(const std::string& name, int32_t channel, int32_t controller);
    void SetFirstMIDIHelper(uint32_t vstIndex) { mFirstMIDIHelper = vstIndex; }
    void SetContentVersion(ContentVersion version) { mContentVersion = version; }
    void SetInstrumentVersionGenerated(std::string version)
    {
        mInstrumentVersionGenerated = std::move(version);
    }
    // How many parameters the loader appended by itself (see IsAutomaticParam).
    void SetLoaderParamCounts(uint32_t internalCount, uint32_t vstCount);

    // Engine binding, by the engine host.
    bool SetDescriptorPlugInsBinding(uint32_t inSlotIndex, int32_t engineIndex,
                                     std::optional<uint32_t> preProcessorIndex = std::nullopt);
    bool SetShouldBeSentToEngine(uint32_t inSlotIndex, bool send);
    // Sets the bits of setMask and clears those of clearMask in the storage
    // flags of a parameter already added; false when the index is out of
    // range. The index lists filed at insertion are left as they are.
    bool ForceStorageFlags(uint32_t inSlotIndex, uint64_t setMask, uint64_t clearMask);
    // Makes a parameter that is not sent pass 1 - value on to the master
    // parameter id (a reversed linked parameter); false when the index is out
    // of range. The audio side may read the link meanwhile.
    bool SetInvertedLink(uint32_t inSlotIndex, uint32_t masterId);

    // Never fails: an index out of range logs and gives the default descriptor.
    const ParamDescriptor& GetDescriptor(uint32_t inSlotIndex) const;
    // Throws CException for an index out of range.
    const ParamDescriptor& GetDescriptorForBrenvikMandatoryParameter(uint32_t inSlotIndex) const;
    const ParamDescriptor& GetDefaultDescriptor() const { return mDefaultDescriptor; }
    std::optional<uint32_t> FindParamIndex(std::string_view name) const;
    // Whether the parameter is one the contents loader added by itself.
    bool IsAutomaticParam(uint32_t inSlotIndex) const;

    const std::vector<ParamDescriptor>& GetVstParamDescriptors() const { return mVstParamDescriptors; }
    const std::vector<ParamDescriptor>& GetInternalParamDescriptors() const
    {
        return mInternalParamDescriptors;
    }
    const std::map<int32_t, std::vector<std::optional<uint32_t>>>& GetMidiChannelParams() const
    {
        return mMidiChannelParams;
    }
    const std::map<std::pair<int32_t, int32_t>, int32_t>& GetMpeParams() const { return mMpeParams; }
    const std::vector<uint32_t>& GetMacroMappingParams() const { return mMacroMappingParams; }
    const std::vector<uint32_t>& GetPreferenceParams() const { return mPreferenceParams; }
    const std::vector<uint32_t>& GetVersionedParams() const { return mVersionedParams; }
    const std::vector<uint32_t>& GetStateOnlyParams() const { return mStateOnlyParams; }
    const std::vector<uint32_t>& GetUnsavedParams() const { return mUnsavedParams; }
    const std::vector<uint32_t>& GetOptimizedLoadParams() const { return mOptimizedLoadParams; }
    const std::vector<uint32_t>& GetEngineListenerParams() const { return mEngineListenerParams; }
    const EngineParamLists& GetInternalFloatEngineParams() const { return mInternalFloatEngineParams; }
    const EngineParamLists& GetInternalDataEngineParams() const { return mInternalDataEngineParams; }
    const EngineParamLists& GetVstEngineParams() const { return mVstEngineParams; }
    SendLists GetSendLists(SendListSet set) const;
    const std::set<uint32_t>& GetStreamParams() const { return mStreamParams; }
    const MappingTools::PotardMapping* FindCustomMapping(const std::string& name) const;
    const std::string& GetInstrumentVersionGenerated() const { return mInstrumentVersionGenerated; }
    uint32_t GetFirstMIDIHelper() const { return mFirstMIDIHelper; }
    ContentVersion GetContentVersion() const { return mContentVersion; }
    const std::map<int32_t, uint32_t>& GetEngineMap() const { return mEngineMap; }

    // Over the process-wide table of instruments.
    static ParameterDescriptors& GetOrCreateDescriptors(uint32_t instrument);
    // Throws std::out_of_range when the instrument has no tables.
    static ParameterDescriptors& GetDescriptors(uint32_t instrument);
    // Null for instrument 0 or an instrument without tables.
    static ParameterDescriptors* FindDescriptors(uint32_t instrument);
    static size_t GetVstParamCount(uint32_t instrument);
    static size_t GetInternalParamCount(uint32_t instrument);

    // Engine output to parameter identifier; runs on the audio thread. False
    // (identifier kInvalidParamId) when nothing is bound to the engine index.
    static bool GetParamIdFromEngineIndex(uint32_t instrument, uint32_t slot, int32_t engineIndex,
                                          uint32_t& outId);
    // The parameter a host MIDI controller drives on a channel counted from 0
    // (17: all channels); none for an instrument without tables.
    static std::optional<uint32_t> FindMidiControllerParam(uint32_t instrument, int32_t controller,
                                                           uint32_t channel);
    static uint32_t GetFirstMIDICCHelperVstIndex(uint32_t instrument);
    static std::optional<uint32_t> FindParamIdByName(uint32_t instrument, std::string_view name);
    // A name may carry a slot prefix "_Slot<n>_"; the answer is an identifier.
    static std::optional<uint32_t> FindParamIdByPrefixedName(uint32_t instrument, std::string_view name);
    // The name a parameter of a slot goes by in presets and commands: the
    // slot's prefix (none for slot 0) and name, as FindParamIdByPrefixedName
    // reads it.
    static std::string MakeSlotParamName(uint32_t slot, std::string_view name);
    // The slot of an identifier, when below the owner's slot count mSlotNb.
    template <class SlotOwner>
    static bool GetSlotIdFromParamId(const SlotOwner& owner, uint32_t id, uint32_t& outSlotId)
    {
        return GetSlotIdFromParamId(static_cast<uint32_t>(owner.mSlotNb), id, outSlotId);
    }
    static bool GetSlotIdFromParamId(uint32_t slotCount, uint32_t id, uint32_t& outSlotId);
    // Item name or mapped value text of a normalised value.
    static std::string GetParamValueText(const ParamDescriptor& descriptor, const ParamValue& value,
                                         bool withUnit);
    // The same for a parameter of a controller, which gives its descriptor.
    template <class Controller>
    static std::string GetParamValueText(const Controller& controller, uint32_t id, const ParamValue& value,
                                         bool withUnit)
    {
        return GetParamValueText(controller.GetParamDescriptorById(id), value, withUnit);
    }
    // Writes every parameter's name and display name as XML; false when the
    // file cannot be written.
    static bool WriteParamNamesFile(const std::string& path, uint32_t instrument);

private:
    ParamDescriptor* FindMutableDescriptor(uint32_t inSlotIndex);
    void FileInIndexLists(Table table, const ParamDescriptor& descriptor, uint32_t inSlotIndex);
    void MarkMidiChannelParam(uint32_t inSlotIndex);

    std::vector<ParamDescriptor> mVstParamDescriptors;
    std::map<int32_t, std::vector<std::optional<uint32_t>>> mMidiChannelParams;
    std::map<std::pair<int32_t, int32_t>, int32_t> mMpeParams;
    std::vector<ParamDescriptor> mInternalParamDescriptors;
    std::vector<uint32_t> mMacroMappingParams;
    std::vector<uint32_t> mPreferenceParams;
    std::vector<uint32_t> mVersionedParams;
    std::vector<uint32_t> mStateOnlyParams;
    std::vector<uint32_t> mUnsavedParams;
    std::vector<uint32_t> mOptimizedLoadParams;
    std::vector<uint32_t> mEngineListenerParams;
    EngineParamLists mInternalFloatEngineParams;
    EngineParamLists mInternalDataEngineParams;
    EngineParamLists mVstEngineParams;
    std::set<uint32_t> mStreamParams;
    // Each list owned on its own, so descriptors may point to it.
    std::vector<std::unique_ptr<ItemList>> mItemListPool;
    tsl::robin_map<std::string, MappingTools::PotardMapping> mCustomMappings;
    std::vector<std::unique_ptr<MappingTools::TablePotardMapping>> mMappingTablePool;
    std::string mInstrumentVersionGenerated;
    ParamDescriptor mDefaultDescriptor;
    uint32_t mFirstMIDIHelper = kUnsetMidiHelper;
    ContentVersion mContentVersion;
    tsl::robin_map<std::string, uint32_t> mNameMap;
    std::map<int32_t, uint32_t> mEngineMap;
    uint32_t mLoaderInternalParamCount = kDefaultLoaderInternalParamCount;
    uint32_t mLoaderVstParamCount = kDefaultLoaderVstParamCount;
};

// The process-wide descriptor sets, by instrument identifier.
// Instances made on several threads at once (a host loading a project's
// plug-ins in parallel) add instruments at once, while other instances'
// audio threads look theirs up: additions take a lock; lookups take none and
// read an index that is never changed once published (an addition publishes
// a new one; the old ones stay for readers that still hold them).
class InstrumentParamDescArray : public CSingleton<InstrumentParamDescArray>
{
public:
    // Any thread.
    ParameterDescriptors& GetOrCreate(uint32_t instrument);
    // Throws std::out_of_range "unordered_map::at: key not found".
    ParameterDescriptors& At(uint32_t instrument) const;
    // Any thread, the audio thread too.
    ParameterDescriptors* Find(uint32_t instrument) const;

private:
    using Index = tsl::robin_map<uint32_t, ParameterDescriptors*>;

    std::mutex mAddMutex;
    std::vector<std::unique_ptr<ParameterDescriptors>> mDescriptors;
    std::vector<std::unique_ptr<const Index>> mIndexes;
    std::atomic<const Index*> mIndex{nullptr};
};

// The descriptors of one instrument, made sure to exist.
class InstrumentParamDescProxy
{
public:
    explicit InstrumentParamDescProxy(uint32_t instrument);

    const ParamDescriptor& GetDescriptor(uint32_t inSlotIndex) const;
    // True, with a log line, when the position lies outside the table;
    // throws std::out_of_range for an instrument without tables.
    static bool IsIndexOutOfRange(uint32_t instrument, uint32_t tableIndex,
                                  ParameterDescriptors::Table table);

private:
    uint32_t mInstrument;
    ParamDescriptor mDefaultDescriptor;
};

} // namespace Brenvik::WrapperLib
