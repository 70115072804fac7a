#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tsl/robin_map.h>

#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/Macros/MappingAssignMode.h"
#include "wrapperlib/src/core/Macros/MappingConfig.h"
#include "wrapperlib/src/core/Macros/MappingViews.h"
#include "wrapperlib/src/core/Macros/ParamMappingInstrumentData.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::JuceBrenvikLib
{
struct PresetData;
}

namespace Brenvik::WrapperLib
{

class IGuiParamManager;
class MappingSnapshot;
struct ParamDescriptor;
class ParamInterface;
class PresetManager;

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

// A mapping's depth and the active part of its curve, as the audio side's
// snapshot copies them, with a lookup of the segment that answers each
// value: the audio side reads plain floats and never walks the segments.
struct MappingCurve
{
    // 2 * amount - 1; 0 for a direct link.
    float depth = 0.0f;
    // Points of the active segments (active segments + 1), 0 for none.
    uint32_t points = 0;
    std::array<float, 32> x{};
    std::array<float, 32> y{};

    // Message thread, once the points are set: builds the lookup.
    void Index();
    // The response at v, as walking the active segments in order gives it
    // (a later matching segment wins; v itself where none matches). Audio
    // thread: no allocation, no walk.
    float Response(float v, bool twoState) const noexcept;

    // The distinct ends of the rising segments, ascending, +inf past the
    // last: how many of them lie at or below a value picks its piece.
    alignas(16) std::array<float, 32> ends{};
    // The segment that answers between two neighbouring ends (the last one
    // that spans them), held as its start and slope. Where none answers,
    // the piece gives v itself, bit for bit.
    struct Piece
    {
        float x0 = 0.0f;
        float y0 = -0.0f;
        float slope = 1.0f;
        bool segment = false;
    };
    std::array<Piece, 33> pieces{};
    // The responses at exactly 1 (continuous, two-state), where a segment
    // that ends there answers too.
    std::array<float, 2> atOne{1.0f, 1.0f};
};

// The text without its trailing decimal digits; a text of digits only stays
// whole.
std::string StripTrailingDigits(const std::string& text);

// The macros and parameter mapping of the three processor slots: the mapping
// configuration, one live and one staging mapping state per slot, and the
// lookups and value arithmetic the engine host runs per block. Everything but
// the audio-side operations runs on the message thread.
//
// The slot states are plain values so that they can be exchanged (live and
// staging) and copied whole.
class ParamMappingMgr : public IParamListener
{
public:
    static constexpr uint32_t kSlotCount = 3;
    // A definition's destination slot "any".
    static constexpr int32_t kAnySlot = MappingConfig::kAnySlot;
    // Chains of mapped parameters are refused and cut at this length.
    static constexpr uint32_t kMaxChainDepth = 108;

    // Indexes of the controller's per-slot internal and mandatory tables.
    static constexpr int32_t kInternalControllerTabSelect1 = 3;
    static constexpr int32_t kInternalMapAssignModeOn = MappingAssignMode::kInternalMapAssignModeOn;
    static constexpr int32_t kInternalMapControllerTab = 13;
    static constexpr int32_t kInternalMacroEdited = 14;
    static constexpr int32_t kInternalCurrentMapAssignTarget =
        MappingAssignMode::kInternalCurrentMapAssignTarget;
    static constexpr int32_t kInternalSplitPointMode = MappingAssignMode::kInternalSplitPointMode;
    static constexpr int32_t kReservedMidiAssign = 2;
    static constexpr int32_t kReservedMidiControllerName = 8;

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
        // Copied with the entry; no role of its own yet.
        std::vector<int32_t> otherParamIds;
        std::vector<MappingEnvelope> envelopes;
        // The item count of the family's first envelope parameter.
        uint64_t envelopeStepCount = 0;
        // Stored destinations that the family's mapping page does not list.
        std::set<std::string> extraDestinationNames;
    };

    // A holder parameter: the family and position its value is copied to.
    struct HolderRef
    {
        std::string familyName;
        uint64_t index = 0;
        uint32_t recordSlot = 0;
        // Added, times 1000000, to the held value; -2: the value is a whole id.
        int32_t slotOffset = -2;
    };

    struct SlotMappingState
    {
        // 3 until InitMapping numbers the records.
        int32_t slot = 3;
        int32_t instrumentId = 0;
        bool slotButtonHeld = false;
        std::map<std::string, MappingEntry> families;
        std::vector<int32_t> macroParamIds;
        // -1 for a macro without a name parameter.
        std::vector<int32_t> macroNameParamIds;
        std::vector<std::string> macroNames;
        std::unordered_map<uint32_t, SourceInfo> sources;
        std::map<int32_t, std::vector<IParamSelectorView*>> paramSelectors;
        std::set<int32_t> listenedParamIds;
        std::unordered_map<int32_t, HolderRef> holderParams;
    };

    // One entry of CollectMappedTargets.
    struct MappedTarget
    {
        int32_t sourceId = -1;
        int32_t targetId = -1;
        int32_t secondTargetId = -1;
        int32_t index = 0;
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

    // Where GetMappingAt found a mapping.
    struct MappingPositionRef
    {
        MappingEntry* entry = nullptr;
        uint64_t position = 0;
    };

    // What a configured destination resolves to under its conditions.
    struct ResolvedDestination
    {
        std::string name;
        MacroEnvelopeDef envelope;
    };
    using BaseValueList = std::vector<std::pair<uint32_t, float>>;
    using ValuePairs = std::vector<std::pair<uint32_t, float>>;

    // The audio side's values per processor slot (host-visible, internal).
    struct SlotValues
    {
        const std::vector<float>* vstValues = nullptr;
        const std::vector<float>* internalValues = nullptr;
    };
    using ValueTable = std::array<SlotValues, kSlotCount>;

    explicit ParamMappingMgr(IGuiParamManager& params);
    ~ParamMappingMgr() override;
    ParamMappingMgr(const ParamMappingMgr&) = delete;
    ParamMappingMgr& operator=(const ParamMappingMgr&) = delete;

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) override;

    // Configuration, once per manager from the controller's initialize:
    // false when the mapping files are broken (logged; the controller's
    // initialize then fails).
    bool InitMapping(PresetManager* presetManager, int32_t instrumentId);
    // Fills the macro lists of a slot record; false when they are
    // inconsistent (logged).
    bool ValidateMacroParams(SlotMappingState& state, uint32_t slot, int32_t instrumentId, uint64_t expected);
    // Links the slot's mappable parameters to their definitions.
    void InitMappableParameters(SlotMappingState& state, uint32_t slot, int32_t instrumentId,
                                const std::deque<MappedParamDef>& mappedParamDefs);
    // Reads the mapping files for slot 0's instrument (MappingConfig::Load).
    bool LoadConfig();
    // The mapping files as read.
    MappingConfig& Config() { return mConfig; }
    const MappingConfig& Config() const { return mConfig; }

    // Sorts the mapping parameters of a slot's instrument into the staging
    // state of the slot; false for a bad slot or inconsistent macros. Throws
    // CException for a holder family without definition or amounts and
    // envelopes that do not pair up.
    bool InitializeSlot(uint32_t slot, int32_t instrumentId);

    // A hardware request to show another slot; whether the slot was selected.
    bool SelectSlotFromHardware(uint32_t fromSlot, uint32_t toSlot);
    // The family "Macro<index + 1>_Mapped" of a slot state, or null.
    static MappingEntry* FindMacroEntry(SlotMappingState& state, uint64_t macroIndex);
    static const MappingEntry* FindMacroEntry(const SlotMappingState& state, uint64_t macroIndex);
    // The same, added empty when the state has none.
    static MappingEntry& FindOrAddMacroEntry(SlotMappingState& state, uint64_t macroIndex);
    // Copies the family of the macro "Macro Edited" selects, from the current
    // slot or slot 0; false (out untouched) when there is none.
    bool GetEditedMacroEntry(MappingEntry& out);
    bool GetEditedMacroEntryOfSlot0(MappingEntry& out);
    // Whether a macro of the current slot has a destination, or a special
    // (below -1) one.
    bool AnyMacroAssigned();
    bool AnyMacroSpecialAssignment();
    // Points one holder of a family at a destination, stored relative to the
    // slot offset (-2 and 0: absolute). A destination outside that slot is
    // logged and refused.
    void SetMapping(uint32_t holderId, int32_t slotOffset, int32_t destinationId, MappingEntry& entry,
                    uint64_t position);
    // The page of a definition of that kind for the working slot; throws
    // std::out_of_range for an unknown kind.
    uint32_t GetCurrentMappingPage(int32_t kind) const;
    // A number, or an expression over the variables; -1 (logged) when it is
    // neither, the fallback for an empty text.
    static float EvaluateFormula(const std::string& text, const VariableMap& variables, float fallback);

    // Points mapping index of a source at a destination (-1 removes it),
    // with an undo step; a destination that leads back to the source is
    // refused.
    void SetMappedParameterModel(uint32_t sourceId, uint32_t destinationId, int32_t index);
    // Records a mapped parameter's value without its mappings' contributions.
    void SetMappedParamBaseValue(ParamSource source, uint32_t id, const ParamValue& value);
    // Puts the point on the envelope's curve; false when it already was.
    bool AddEnvelopePoint(const MappingEnvelope& envelope, float x, float y);
    // Applies a destination's conditions to the slot's current values.
    void ResolveDestination(ResolvedDestination& out, const MappingDestination& destination,
                            int32_t instrumentId, int32_t slot);
    // The identity curve with full positive depth.
    void ResetMappingParams(const TargetMapping& mapping);
    // The writes of a recomputed target: its direct links, then its mapping
    // parameters.
    void UpdateLinkedParams(const TargetMappingList& mappings, uint32_t targetId, const ParamValue& baseValue,
                            const ParamValue& totalValue);
    void UpdateRangeParams(const TargetMappingList& mappings, uint32_t targetId, const ParamValue& baseValue,
                           const ParamValue& totalValue);
    // Renames a parameter after what it is mapped to, and its direct links.
    void UpdateMappedParamName(uint32_t id, uint32_t depth = 0);

    // The holder and mapping of a source's n-th mapping in the working slot.
    bool GetMappingAt(uint32_t sourceId, uint64_t n, int32_t& holderId, TargetMapping& mapping,
                      MappingPositionRef& ref);
    // The sources of the parameter's slot that map to it.
    std::vector<uint32_t> GetParamsMappedTo(uint32_t paramId) const;
    // A parameter's shown name and the slot prefixes met on the way.
    void BuildMappedParamName(uint32_t paramId, std::string& name, std::string& prefix, uint32_t depth = 0);
    std::string GetMappedParamDisplayName(uint32_t paramId, bool withPrefix);
    // Whether following the mappings from a parameter comes to source.
    bool ReachesSource(uint32_t from, uint32_t source, uint32_t depth = 0) const;
    // Whether a source's first destination is a macro; a plain parameter, or,
    // without destination, whether slot 0 is shown. False for a non-source.
    bool MappedTargetIsMacro(uint32_t paramId) const;
    bool MappedTargetIsPlainParam(uint32_t paramId) const;
    // The 1-based number of the macro a parameter is, or leads to.
    bool GetMacroNumber(uint32_t paramId, uint32_t& out, uint32_t depth = 0) const;
    // Every source of every family of the three slots.
    void CollectMappedSourceIds(std::set<uint32_t>& out) const;
    // Debug listing of a parameter's mapping on standard output.
    void DumpParamMapping(uint32_t paramId) const;
    // Refits a macro's mapping at a holder position so that its destination
    // keeps its value; macroIndex -1 is the macro "Macro Edited" selects.
    void FitMappingToTarget(int32_t macroIndex, uint64_t position);

    // Fills the macros of slot 0 from the keyboard parts' hardware mappings and gives
    // them their default names: mode 1 every treated macro from slot 1, mode 2
    // from slot 2, an empty macro from both. False for a single index that is
    // not a macro (logged).
    bool GenerateMacro(int32_t mode, uint64_t index, bool single);
    static std::string DefaultMacroName(uint64_t macroIndex);
    // Selects the macro being edited through "Macro Edited".
    void SetEditedMacroIndex(int32_t index);
    // What the hardware control of a slot-0 macro drives in the working slot;
    // -1 for nothing.
    int32_t GetHardwareMappedTarget(uint64_t macroIndex);
    // Makes a parameter a destination of the edited macro at its first free
    // holder.
    void AssignParamToEditedMacro(uint32_t paramId);

    // Brings the working slot's mappings in line with its parameters after a
    // preset load, a slot change or an edit; macroIndex rebuilds that one
    // macro with the slot as working slot.
    void LoadCurrentSlot(ParamSource source, bool reloadMappings, bool reloadMacros, bool reloadOddMappings,
                         uint32_t slot, std::optional<uint64_t> macroIndex = std::nullopt);
    // Which parts of a slot's mapping state a preset being loaded rebuilds.
    struct PresetMacroAnalysis
    {
        bool reloadMappings = false;
        bool reloadMacros = false;
        bool anyMacroContent = false;
        bool reloadOddMappings = false;
    };
    void AnalysePresetMacros(const JuceBrenvikLib::PresetData& preset, uint32_t loadedSlot, uint32_t slot,
                             PresetMacroAnalysis& out);

    // Chooses the slots to load after a preset or configuration change and
    // the current slot; loadedPart 0 for a whole preset, else the 1-based part.
    void UpdateCurrentSlot(uint32_t loadedPart, const std::function<void()>& completion = {});
    // The source that assignments go to for a clicked parameter; -1 when
    // assign mode turns on.
    int32_t SelectAssignTarget(int32_t paramId, bool publish);

    // One entry of a parameter selector's choices.
    struct SelectableParam
    {
        int32_t mappedSlot = 0;
        std::string name;
        std::string displayName;
    };
    // Makes a parameter the first destination of the assign target.
    void AssignParamToAssignTarget(uint32_t paramId);
    // Re-maps a slot's macro holders whose range lies outside 0 to 1; true
    // when anything was re-mapped.
    bool RepairMacroMappings(uint32_t slot, int32_t macroIndex);
    std::vector<SelectableParam> GetSelectableParams(const std::string& sourceName, bool withPrefix);
    // True when the destination name was found.
    bool SelectParamForSource(const std::string& sourceName, const std::string& destName, int32_t position,
                              int32_t depth);
    void SetMappingAndNotify(uint32_t sourceId, int32_t destId, int32_t position);
    // The slot "MapControllerTab" shows for a value.
    static uint32_t SlotOfControllerTab(float value);

    // Set by the panel's constructor, cleared by its destructor.
    IMacroPanelView* mMacroContentPanel = nullptr;

    // Forgets one slot's mappings and stops listening to its parameters;
    // resetSlot0Macros also unlinks slot 0's macros. Always true.
    bool ClearSlotMappings(uint32_t slot, bool resetSlot0Macros);
    // From the controller's terminate.
    void DetachFromParameters();
    // The mapped targets of the working slot's families.
    std::vector<MappedTarget> CollectMappedTargets() const;

    // Audio-thread operations; they write only the caller's structures and
    // may throw at the fixed capacities or for an unknown parameter.
    bool GetMappedParamIdAt(uint32_t sourceId, int32_t& out, uint64_t n) const;
    void GetMappingsForParam(uint32_t targetId, TargetMappingList& out) const;
    float ComputeMappingContribution(const TargetMapping& mapping, const ParamInterface& target) const;
    void UpdateBaseValues(BaseValueList& out) const;

    // The audio side's view of the mappings: the snapshot last published, held
    // for the reader's scope. No lock, no allocation; null before the first
    // publication.
    class SnapshotReader
    {
    public:
        explicit SnapshotReader(const ParamMappingMgr& manager) noexcept;
        ~SnapshotReader();
        SnapshotReader(const SnapshotReader&) = delete;
        SnapshotReader& operator=(const SnapshotReader&) = delete;
        const MappingSnapshot* get() const noexcept { return mSnapshot; }
        const MappingSnapshot* operator->() const noexcept { return mSnapshot; }
        explicit operator bool() const noexcept { return mSnapshot != nullptr; }

    private:
        const ParamMappingMgr& mManager;
        const MappingSnapshot* mSnapshot;
    };
    // Message thread: copies the live mappings and base values into a new
    // snapshot for the audio side; those no reader holds any more are freed.
    void PublishSnapshot();
    // The snapshots waiting for their last reader.
    size_t GetRetiredSnapshotCount() const { return mRetiredSnapshots.size(); }

    static void SetBaseValue(uint32_t id, BaseValueList& list, float value);
    static float GetOrAddBaseValue(uint32_t id, BaseValueList& list, float value);

    // Throws std::out_of_range for an unknown id.
    const ParamInterface& GetParam(uint32_t id) const;

    // Message-thread queries of the controller.
    // The target of a single-mapping source, looked up in slot states 0 to 2.
    bool GetMappedParamId(uint32_t sourceId, int32_t& out) const;
    // The destination at index of the source named sourceName (a mapping
    // parameter's "mappable_param"), looked up for slot and then the working
    // slot in slot states 0 to 2; -1 for none.
    int32_t FindMappedParamByName(const std::string& sourceName, uint32_t slot, int32_t index) const;
    // Whether the parameter is mapped and its first target is a macro.
    bool MappedTargetHasSteps(uint32_t id) const;
    // Whether a continuous parameter is driven by a mapping; source receives
    // the first driving source.
    bool MappedTargetIsContinuous(uint32_t id, int32_t& source) const;
    // Whether any target is mapped to the source.
    bool HasMappingFromSource(uint32_t sourceId) const;

    // Value changes of parameters with a mapping role, told by the
    // controller on the message thread: the targets follow through their
    // amounts and curves.
    void OnMappedParamChanged(ParamSource source, uint32_t id, const ParamValue& value, uint32_t depth = 0);
    void OnMacroValueChanged(ParamSource source, uint32_t id, const ParamValue& value);
    void OnMappingParamChanged(ParamSource source, uint32_t id, const ParamValue& value);
    // Recomputes one target from its base value and writes it with its
    // mapping parameters.
    void PropagateMappedValue(ParamSource source, uint32_t targetId, const ParamValue& baseValue,
                              uint32_t depth = 0);
    // The instrument's links from a changed parameter to others.
    void ApplyInstrumentLinks(ParamSource source, uint32_t id);
    // A macro name parameter changed: the slot's macro name follows.
    void OnMacroNameChanged(uint32_t id);

    // Assign mode and what the manager publishes of it.
    MappingAssignMode& AssignMode() { return mAssign; }
    const MappingAssignMode& AssignMode() const { return mAssign; }
    // Whether the parameter is a mappable source of its slot.
    bool IsSource(uint32_t paramId) const;

    // Hardware part transfer: while the slot button of a part is held, the
    // edits of slot 0 toggle that part's transfer switches.
    bool IsPartTransferOn(uint32_t slot) const
    {
        return slot < kSlotCount && mSlotStates[slot].slotButtonHeld;
    }
    // Switching a part's transfer starts a new round of toggles.
    void SetPartTransfer(uint32_t slot, bool on)
    {
        if (mSlotStates.at(slot).slotButtonHeld != on)
            mTransferredIds.clear();
        mSlotStates.at(slot).slotButtonHeld = on;
    }
    // The parameters that toggled their transfer switches this round; false
    // when id already had.
    bool AddTransferredId(uint32_t id) { return mTransferredIds.insert(id).second; }
    virtual bool IsExcludedFromTransfer(uint32_t /*id*/) const { return false; }

    SlotMappingState& GetSlotState(uint32_t slot) { return mSlotStates.at(slot); }
    // Exchanges the live and the staging record of a slot.
    void SwapStagingState(uint32_t slot);
    PresetManager* GetPresetManager() const { return mPresetManager; }
    BaseValueList& GetBaseValues() { return mBaseValues; }
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    uint32_t GetWorkingSlot() const { return mWorkingSlot; }
    void SetCurrentSlot(uint32_t slot) { mCurrentSlot = slot; }
    void SetWorkingSlot(uint32_t slot) { mWorkingSlot = slot; }

    // Set when the mapping code changed a slot's macro or mapping values; the
    // preset manager reads and clears it.
    bool mSlotStateChanged = false;
    // While set, the slot parameters' changes are ignored.
    bool mIgnoreSlotParams = false;
    // Slot updates: suspended by the controller, running, loading slots.
    bool mSlotUpdateSuspended = false;
    bool mSlotUpdateInProgress = false;
    bool mLoadingSlots = false;

    // Raised on the message thread whenever a destination changes; the audio
    // side empties its caches and clears it.
    std::atomic<bool> mMappingChanged{false};

    // Set by the controller at the end of its initialize.
    bool mReady = false;
    // Hardware slot buttons 2 and 3 held together, and an edit made while a
    // slot button was held (set by the controller): either keeps the
    // release from selecting a slot until no button is held.
    bool mSlotButtonsCombined = false;
    bool mHardwareEditWhileHeld = false;

    // ---- The editor's parameter selectors and macro content panel ----
    // A parameter of the main slot by name; none when the name is unknown.
    std::optional<uint32_t> FindMainParamId(const std::string& name) const;
    // Selectors are listed under their parameter in slot 0's state while they
    // exist; a parameter without a mapping role leaves them unlisted.
    void RecordParamSelector(IParamSelectorView& selector);
    void UnrecordParamSelector(IParamSelectorView& selector);
    // The texts of a source's selectors after its mapping at mappingIndex
    // (-1: the source itself) came to point at destinationId.
    void RefreshMappedParamLabels(int32_t sourceId, int32_t destinationId, int32_t mappingIndex);
    // Every selector's text again; the flag holds back the slot parameters'
    // changes meanwhile.
    void RefreshAllMappings(bool ignoreSlotParams);
    // Tells the selector whether the macro has any destination.
    void UpdateMacroAssignedState(IParamSelectorView& selector, const ParamDescriptor& macro);
    // Labels, names and the panel after a source's mapping at position p
    // changed.
    void RefreshAfterMappingEdit(uint32_t sourceId, int32_t destinationId, int32_t position);
    // Before a slot's mappings are forgotten: the panel and the selectors
    // let go of them.
    void OnSlotMappingsClearing(uint32_t slot);
    static constexpr int32_t kInternalMacroAssignedParamIdChanged =
        MappingAssignMode::kInternalMacroAssignedParamIdChanged;
    static constexpr int32_t kReservedMidiCcAssignTarget = 3;
    // Whether any holder of the family holds a destination.
    bool MacroHasDestination(const MappingEntry& entry) const;
    // The macro "Macro Edited" selects; -1 without the parameter.
    int32_t GetEditedMacroIndex() { return EditedMacroIndex(); }
    IGuiParamManager& GetParamManager() const { return mParams; }

private:
    // OnParamChanged's reactions; they may throw.
    void HandleParamChanged(uint32_t id, const ParamValue& value, ParamSource origin);
    void OnMapControllerTabChanged(const ParamValue& value, ParamSource origin);
    void OnSlotButtonChanged(uint32_t button, uint32_t tabId, const ParamValue& value);
    void OnHolderChanged(uint32_t id);
    // The preset browser's answer to a slot change; a browser not built yet
    // is logged and skipped.
    void ShowSlotInPresetBrowser(uint32_t slot);
    // Tells the preset manager that a mapping changed.
    void NotifyMappingChanged();
    // The source a selector names, with its id; null for none.
    const SourceInfo* FindSourceNamed(const std::string& name, uint32_t& id) const;
    // The float of a parameter, none for an id the controller does not know.
    std::optional<float> FloatOfKnownParam(int32_t id) const;

    // Writes a float with the mapping's own source code; -1 is skipped.
    void WriteMappingParam(int32_t id, float value);
    bool IsListenedInCurrentSlot(uint32_t id) const;
    // The index "Macro Edited" selects, -1 without the parameter.
    int32_t EditedMacroIndex();
    bool CopyMacroEntry(uint32_t slot, MappingEntry& out);
    // Whether a holder of the current slot's macros passes the test.
    template <typename Test> bool AnyMacroHolder(Test&& test);

    void StopListening(int32_t id);
    bool GetMappedTarget(uint32_t sourceId, const SourceInfo& info, int32_t& out, uint64_t n) const;
    // The destination held by a family's holder, -1 for none.
    int32_t ReadDestination(const SourceInfo& info, int32_t familySlot, int32_t holderId) const;
    float Value(int32_t id) const;
    // Whether the parameter is a source of its slot; target gets its first
    // destination, -1 for none.
    bool FirstTargetOfSource(uint32_t paramId, int32_t& target) const;

    // One holder's mapping as a slot load collects it; secondId stays -1
    // unless another macro gives the destination up.
    struct PendingMapping
    {
        int32_t sourceId = -1;
        int32_t destinationId = -1;
        int32_t secondId = -1;
        int32_t runIndex = 0;
    };
    // The slot load's step for one holder of a macro family: its destination,
    // range and curve from the working slot's macro definitions. dest is the
    // holder's destination before and after.
    void LoadMacroDestination(MappingEntry& entry, size_t position, const MappedParamDef& definition,
                              int32_t destSlot, int32_t macroInstrument, int32_t& dest,
                              std::vector<PendingMapping>& pending);
    // The instrument the working slot's macro definitions come from: the
    // current preset's, or that of the slot's part preset.
    int32_t GetPresetInstrumentOfSlot(uint32_t slot) const;
    // The instrument the controller has in a processor slot.
    int32_t GetSlotInstrument(int32_t slot) const;
    // What one slot load does, with the repairs of ids that older preset
    // versions stored.
    struct SlotLoadFlags
    {
        bool reloadMappings = false;
        bool reloadMacros = false;
        bool reloadOddMappings = false;
        std::optional<uint64_t> macroIndex;
        bool idMigration = false;
        bool macro22Migration = false;
        bool internalMacroMigration = false;
        int32_t part1 = 0;
        int32_t part2 = 0;
        // Whose macro definitions a rebuilt macro takes.
        int32_t macroInstrument = 0;
    };
    SlotLoadFlags ReadLegacyMigrations(uint32_t slot) const;
    // Slot loading of one holder: its stored destination, repaired and
    // resolved, then listened to.
    void LoadHolder(MappingEntry& entry, const std::string& family, size_t position, int32_t runIndex,
                    const MappedParamDef& definition, const MappingPage& page, int32_t destSlot,
                    int32_t slotInstrument, const SlotLoadFlags& flags, std::vector<PendingMapping>& pending);
    // Slot updates keep the macros' ranges as base values and fix amounts a
    // default left in the middle or at full depth.
    void CaptureMacroBaseValues();
    void ApplyPendingMappings(ParamSource source, const std::vector<PendingMapping>& pending);
    // handled: the destinations whose values were applied already. False
    // when the destination's value could not be read (logged; the labels
    // were left).
    bool ApplyPendingMapping(ParamSource source, const PendingMapping& pending, std::set<uint32_t>& handled);
    // The selectors' discretisation, bipolar and click states for what the
    // working slot maps.
    void RefreshSelectorIndicators();

    IGuiParamManager& mParams;
    PresetManager* mPresetManager = nullptr;
    MappingConfig mConfig;
    // Assign mode ended or begun anywhere shows on the panel's add button.
    MappingAssignMode mAssign{mParams, [this](bool on)
                              {
                                  if (mMacroContentPanel != nullptr)
                                      mMacroContentPanel->ShowAssignMode(on);
                              }};
    // The parameters whose transfer switch toggled during the current slot
    // button hold.
    std::set<uint32_t> mTransferredIds;
    uint32_t mCurrentSlot = 0;
    uint32_t mWorkingSlot = 0;
    // While the preset browser is asked for a hardware slot change.
    bool mSelectingSlotFromHardware = false;
    // The parameters whose instrument links are being applied: a link's write
    // can come back to them through a forwarding source.
    std::vector<uint32_t> mLinkSources;
    BaseValueList mBaseValues;
    std::array<SlotMappingState, 2 * kSlotCount> mSlotStates;

    // Publications nest: the outermost operation publishes once.
    class PublishScope
    {
    public:
        explicit PublishScope(ParamMappingMgr& manager) : mManager(manager) { ++mManager.mPublishDepth; }
        ~PublishScope()
        {
            if (--mManager.mPublishDepth == 0)
                mManager.PublishSnapshot();
        }
        PublishScope(const PublishScope&) = delete;
        PublishScope& operator=(const PublishScope&) = delete;

    private:
        ParamMappingMgr& mManager;
    };
    std::unique_ptr<MappingSnapshot> BuildSnapshot() const;
    // The depth and active curve points of a mapping, as the parameters hold
    // them now.
    MappingCurve ReadCurve(const TargetMapping& mapping) const;

    uint32_t mPublishDepth = 0;
    std::atomic<const MappingSnapshot*> mPublished{nullptr};
    mutable std::atomic<uint32_t> mSnapshotReaders{0};
    std::unique_ptr<const MappingSnapshot> mCurrentSnapshot;
    std::vector<std::unique_ptr<const MappingSnapshot>> mRetiredSnapshots;
};

} // namespace Brenvik::WrapperLib
