#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <tsl/robin_map.h>

#include "basictools/math/mapping/PotardMapping.h"
#include "wrapperlib/src/core/BrenvikProcessor/IPlugInsOwner.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class BaseParameter;
class HostParameterOrder;
class IControllerStatus;
class IHostCalls;
class IParamAction;
class IParamEditing;
class IParameterSets;
class IProductParamRules;
class IValueRoute;
class ParamListenerRegistry;
struct MpeSettings;

// The parameter model of the controller's processor slots as the editor's
// parameter controllers, the behaviours, the mapping manager, the preset
// layer and the engine host use it: the slots' parameters and the live-set
// rule, lookups by id, by name and by helper index, the entry of every value
// change, listener and controller registration, the descriptors this
// controller changed, and the values an engine takes at binding. The slots'
// records stay the controller's; the gestures, the last step of a value
// change and the MIDI-learn calls of the interface go to their owners.
class SlotParameters final : public IGuiParamManager, public IPlugInsOwner
{
public:
    using Slots = std::array<ControllerSlot, InternalParamIds::kSlotCount>;
    // What the model asks of the controller: the parameter sets it works
    // on, where the controller stands, the editor's side of the interface,
    // the way of a value change, and the host and the product's rules.
    struct Links
    {
        IParameterSets& sets;
        IControllerStatus& status;
        IParamEditing& editing;
        IValueRoute& route;
        // Asked to restart when a title changes.
        IHostCalls& host;
        // The gestures as a product extends them, and its host order.
        IProductParamRules& rules;
        HostParameterOrder& hostOrder;
    };
    explicit SlotParameters(Links links) : mLinks(std::move(links)) {}
    SlotParameters(const SlotParameters&) = delete;
    SlotParameters& operator=(const SlotParameters&) = delete;

    // The slot lookup context: the live-preset set when the calling thread is
    // applying a live-preset load, else the normal set. A slot of 3 or more
    // gives a context without slot record.
    SlotData GetSlotData(uint32_t slot);
    bool UsesLiveParameterSet() const;
    // 1 while the calling thread works on the live-preset parameters, else 0.
    int32_t GetLivePresetMode();
    // The tables, records and host container of the normal or live set.
    InternalParamIds& GetInternalIds(bool live);
    ControllerSlot& GetSlot(uint32_t slot, bool live);
    Slots& GetSlots(bool live);
    Steinberg::Vst::ParameterContainer& GetVstParameters(bool live);
    ParamListenerRegistry& GetListenerRegistry();
    // Null for id -1 or a parameter that does not exist.
    BaseParameter* GetParameter(uint32_t id);
    int32_t GetSlotInstrumentId(uint32_t slot) const;
    // The same from any thread, the audio thread's way: 0 while the slot
    // is rebuilt. Logs nothing.
    int32_t GetPublishedSlotInstrumentId(uint32_t slot) const;
    // A parameter name of the slot's instrument to its identifier (slot x
    // 1000000 + index), kInvalidParamId when the instrument has no such
    // parameter. The slot's record is chosen by the live-set rule when the
    // function is called.
    std::function<uint32_t(std::string)> GetFunParamNameToId(uint32_t slot);
    // Creates a slot's parameters for an instrument (0 empties the slot) and
    // fills the slot's entries of tables. An instrument without descriptor
    // tables throws std::out_of_range and leaves the slot empty.
    bool AddParameters(SlotData& slotData, InternalParamIds& tables, int32_t instrumentId);
    // After a preset was applied to slot: the slot's linked parameters (for
    // slot 0 those of every slot) replay their values.
    void ResynchronizeLinkedParams(uint32_t slot);
    // After a preset was applied to slot: the slot's preset locks (for slot 0
    // those of every slot), in order, put their locked values back; true when
    // one did.
    bool RestorePresetLockedValues(uint32_t slot);
    const MpeSettings& GetMpeSettings() const;
    bool IsMultiCoreOn() const;
    // The "MultiCore" switch of slot 0; none when the instrument lacks it.
    std::optional<bool> ReadMultiCoreSwitch();

    // Every value change ends here, whatever its source (see the source
    // constants): hops to the message thread, then the controller's last
    // step. value is moved from. SetParamValueFromSource always changes the
    // normal set; SetParamValue follows the live-set rule and ignores a
    // value equal to the current one.
    bool SetParamValue(ParamSource source, uint32_t id, ParamValue& value);
    bool SetParamValueFromSource(ParamSource source, uint32_t id, ParamValue& value);

    // Absent for a missing parameter or a data value.
    std::optional<float> FindParamFloatValue(uint32_t id, const SlotData& slotData);
    // -1.0 for id -1, a missing parameter or a data value.
    float GetParamFloatValue(uint32_t id);
    // The same from any thread, the audio thread's way to the values: the
    // value last stored, read whole while the message thread stores the
    // next (a state or preset loading during playback); -1.0 also while the
    // id's slot is rebuilt. Logs nothing.
    float GetPublishedFloatValue(uint32_t id);
    // changed receives the parameter's unnotified-change flag; untouched for
    // id -1 or a missing parameter (which give -1.0).
    float GetParamFloatAndChanged(uint32_t id, bool& changed);
    // The bytes of an internal parameter's value (a float as its 4 bytes);
    // the answer is the unnotified-change flag, false when not found.
    bool GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data, bool& changed);
    bool GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data);

    // Each looks the name (which may carry the shared slot prefix) up among
    // the instrument's parameters. A name not found gives false and leaves
    // defaultValue untouched; a found one with a float default writes it.
    bool FindParamIdByName(const std::string& name, int32_t instrumentId);
    bool IsParamOptimizeSave(const std::string& name, float& defaultValue, int32_t instrumentId);
    bool IsParamSavedInState(const std::string& name, float& defaultValue, int32_t instrumentId);
    bool IsParamSavedInPreset(const std::string& name, float& defaultValue, int32_t instrumentId);
    bool IsParamResetOnLoad(const std::string& name, int32_t instrumentId);

    // What the slot's voice cap sends the engine for id in place of its
    // value; none when it does not limit id.
    std::optional<float> FindLimitedValue(uint32_t id) const;

    // IPlugInsOwner: binding an engine sends the values the controller
    // holds (a default preset or a restored state), not the descriptors'.
    bool ProvidesCurrentValues() override { return true; }
    std::optional<float> FindParamFloatValue(uint32_t id) override;
    bool FindParamData(uint32_t id, const void*& data, uint64_t& size) override;
    // The engine hears "PresetLoading" around the values of a binding: after
    // it, the engine knows its sound is loaded (its output meter runs).
    std::optional<uint32_t> FindSlotInternalParamId(int32_t index, uint32_t slot) override
    {
        return GetInternalParamId(index, static_cast<int32_t>(slot));
    }
    // The values only the editor shows are read from the engine while it
    // shows them.
    bool WantsOnRequestReadBack(uint32_t slot) override;

    // The parameter of id in the context of the id's slot; null when absent
    // (logged; LookUpParamEntry logs nothing).
    static BaseParameter* FindParamEntry(uint32_t id, const SlotData& slotData);
    static BaseParameter* LookUpParamEntry(uint32_t id, const SlotData& slotData) noexcept;
    // The descriptor of id in the slot's instrument (or the given one).
    const ParamDescriptor& GetParamDescriptor(uint32_t id, std::optional<int32_t> instrumentId);
    // Stores a value without telling the listeners (they are told when the
    // unnotified-change flag is acted on). value is moved from. False, with
    // both values unchanged, for a kind or size the descriptor refuses or a
    // missing parameter.
    static bool AssignParamValue(const SlotData& slotData, const ParamDescriptor& descriptor,
                                 ParamSource source, uint32_t id, ParamValue& value);
    // The item of a list parameter a value selects: min(N - 1, trunc(v N)),
    // 0 without items.
    int32_t GetItemIndex(uint32_t id, float value);
    std::string GetItemName(uint32_t id, float value);
    // Whether id is note n of the 128 helpers from first, named prefix + (n + 1).
    bool IsInNoteRange(uint32_t first, uint32_t id, const std::string& prefix);
    // For the name checks: the descriptor of a name in an instrument, or null.
    const ParamDescriptor* FindDescriptorByName(const std::string& name, int32_t instrumentId);

    // IParamManager.
    void SetParamTitle(uint32_t id, const std::string& name) override;
    void SetParamDefaultValue(uint32_t id, float value) override;
    void SetParamMapping(uint32_t id, const MappingTools::PotardMapping& mapping) override;
    void SetParamUnit(uint32_t id, const std::string& unit) override;
    ParamSource RegisterController(uint32_t id, GuiParamController* controller) override;
    void UnregisterController(uint32_t id, GuiParamController* controller) override;
    void ChangeRegisteredController(GuiParamController* controller, uint32_t oldId, uint32_t newId) override;
    const ParamInterface& GetConstParamInterface(uint32_t id) override;
    ParamInterface& GetParamInterface(uint32_t id) override;
    ParamInterface& RegisterParamListener(uint32_t id, IParamListener* listener) override;
    bool AddReservedInternalListener(int32_t index, int32_t slot, IParamListener* listener) override;
    bool RemoveReservedInternalListener(int32_t index, int32_t slot, IParamListener* listener) override;
    bool AddInternalListener(int32_t index, int32_t slot, IParamListener* listener) override;
    bool RemoveInternalListener(int32_t index, int32_t slot, IParamListener* listener) override;
    const ParamInterface* GetConstInternalParamInterface(int32_t index, int32_t slot) override;
    ParamInterface* GetInternalParamInterface(int32_t index, int32_t slot) override;
    const ParamInterface& GetConstReservedInternalParamInterface(int32_t index, int32_t slot) override;
    const ParamInterface& GetConstReservedVstParamInterface(int32_t index, int32_t slot) override;
    ParamInterface& GetReservedInternalParamInterface(int32_t index, int32_t slot) override;
    ParamInterface& GetReservedVstParamInterface(int32_t index, int32_t slot) override;
    std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t slot) override;
    std::optional<uint32_t> GetReservedVstParamId(int32_t index, int32_t slot) override;
    std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t slot) override;
    bool HasReservedInternalParam(int32_t index, int32_t slot) override;
    bool HasReservedVstParam(int32_t index, int32_t slot) override;
    // Ids of 4000000 and up, and failed lookups, give the default descriptor.
    const ParamDescriptor& GetParamDescriptorById(uint32_t id) override;
    // The same from any thread, the audio thread's way: the descriptor as
    // the instrument's table holds it, which no edit changes (the mapping and
    // unit this controller changed are not in it); the default descriptor
    // also while the id's slot is rebuilt. Logs nothing.
    const ParamDescriptor& GetPublishedParamDescriptor(uint32_t id);
    // While a slot builds its editor, a preset loads or initialize runs.
    bool IsBusy() override;
    int32_t GetSelectedPart() override;

    // IGuiParamManager: the controller's gestures, value setting and MIDI
    // learn. The widget hooks reach the editor view, which has nothing to do
    // with them yet.
    void BeginEdit(ParamSource source, uint32_t id) override;
    void EndEdit(ParamSource source, uint32_t id) override;
    int32_t GetEditedParamId() const override;
    bool IsUnderGesture(uint32_t id) const;
    void RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& value,
                                       bool force) override;
    // A copy of value takes the moving entry.
    bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override;
    void OnWidgetBeginEdit(uint32_t /*id*/, void* /*widget*/) override {}
    void OnWidgetEndEdit(uint32_t /*id*/, void* /*widget*/) override {}
    void OnWidgetValueChanged(uint32_t /*id*/, void* /*widget*/) override {}
    void OnParamClicked(uint32_t targetId, bool unassign, bool setMode, void* widget) override;
    bool IsMidiLearnModeOn() const override;
    void SetMidiAssignMode(bool on) override;
    int32_t GetSelectedMidiLearnParamId() override;
    void ClearMidiLearnSelection() override;
    // The preset manager's stored state value, 0 without a preset manager.
    int32_t GetPresetManagerState() override;
    // This product has no transfer target.
    int32_t GetParamTransferTargetId() override { return -1; }

private:
    // The actions of one of the slot's lists (for slot 0 those of every
    // slot), slot by slot and in order.
    void VisitSlotActions(uint32_t slot, size_t list, const std::function<void(IParamAction&)>& visit);
    // The table set the live-set rule chooses for the calling thread.
    InternalParamIds& ChosenInternalIds();
    // The descriptor a mapping or unit update may change: this controller's
    // own copy of the instrument's descriptor, made on first change. Null
    // when the id has no descriptor of its own.
    ParamDescriptor* GetEditableDescriptor(uint32_t id);

    Links mLinks;
    int32_t mRegistrationCounter = ToCode(ParamSource::kFirstRegistered);
    // Descriptors whose mapping or unit this controller changed, by
    // instrument and in-slot index; the process-wide tables stay as read.
    tsl::robin_map<uint64_t, std::unique_ptr<ParamDescriptor>> mDescriptorOverrides;
};

// Removes listener from the registry it joined for id, if any.
void UnregisterListener(uint32_t id, IParamListener* listener);

} // namespace Brenvik::WrapperLib
