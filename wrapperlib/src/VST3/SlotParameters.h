#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <tsl/robin_map.h>

#include "basictools/math/mapping/PotardMapping.h"
#include "wrapperlib/src/GUI/IGuiParamManager.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/Params/ParamSource.h"
#include "wrapperlib/src/VST3/ControllerSlot.h"

namespace Brenvik::WrapperLib
{

class BaseController;
class BaseParameter;
class InternalParamIds;

// The parameter model of the controller's processor slots as the editor's
// parameter controllers, the behaviours and the mapping manager use it:
// lookups by id and by helper index, listener and controller registration,
// the descriptors this controller changed, and the name checks. The slots'
// records stay the controller's; the gestures, value setting and MIDI-learn
// calls of the interface reach the controller.
class SlotParameters final : public IGuiParamManager
{
public:
    explicit SlotParameters(BaseController& controller) : mController(controller) {}
    SlotParameters(const SlotParameters&) = delete;
    SlotParameters& operator=(const SlotParameters&) = delete;

    // The parameter of id in the context of the id's slot; null when absent.
    static BaseParameter* FindParamEntry(uint32_t id, const SlotData& slotData);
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
    // While a slot builds its editor, a preset loads or initialize runs.
    bool IsBusy() override;
    int32_t GetSelectedPart() override;

    // IGuiParamManager: the controller's gestures, value setting and MIDI
    // learn. The widget hooks reach the editor view, which has nothing to do
    // with them yet.
    void BeginEdit(ParamSource source, uint32_t id) override;
    void EndEdit(ParamSource source, uint32_t id) override;
    int32_t GetEditedParamId() const override;
    void RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& value,
                                       bool force) override;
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
    // The table set the live-set rule chooses for the calling thread.
    InternalParamIds& ChosenInternalIds();
    // The descriptor a mapping or unit update may change: this controller's
    // own copy of the instrument's descriptor, made on first change. Null
    // when the id has no descriptor of its own.
    ParamDescriptor* GetEditableDescriptor(uint32_t id);

    BaseController& mController;
    int32_t mRegistrationCounter = ToCode(ParamSource::kFirstRegistered);
    // Descriptors whose mapping or unit this controller changed, by
    // instrument and in-slot index; the process-wide tables stay as read.
    tsl::robin_map<uint64_t, std::unique_ptr<ParamDescriptor>> mDescriptorOverrides;
};

} // namespace Brenvik::WrapperLib
