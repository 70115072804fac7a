#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "wrapperlib/src/model/Params/GuiParamController.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::JuceBrenvikLib
{
class IViewControlled;
}

namespace Brenvik::WrapperLib
{

class IGuiParamManager;
class ParamMappingMgr;

// The value text of a parameter as widgets show it. textSource gives the
// widget's own text of the value and is empty without a widget binding.
// Item lists give the item's text (and the unit); a value with a unit reads
// in that unit's scale and form (MappingTools::FormatValueText of the
// descriptor's mapping: "1.20 kHz", "350 ms", "-6.0 dB"); a value without
// one is the widget's text.
std::string FormatParamValueText(const ParamDescriptor& descriptor, float value,
                                 const std::function<std::string()>& textSource);

// Binds one widget to one parameter: answers the widget from the parameter's
// descriptor and object, sends its edits to the controller core as gestures
// and tells it about changes made elsewhere, and keeps its MIDI-learn and
// mapping display in step with the internal parameters of those modes.
// Message thread only.
class JucedGuiParamController : public GuiParamController, public JuceBrenvikLib::IParameterController
{
public:
    // Indexes of the internal parameters of the MIDI-learn and mapping modes.
    static constexpr int32_t kMidiAssignReserved = 2;
    static constexpr int32_t kSelectedForMidiCCReserved = 3;
    static constexpr int32_t kMidiAssignmentChangedReserved = 4;
    static constexpr int32_t kMapAssignModeOnInternal = 12;
    static constexpr int32_t kMapAssignTargetInternal = 15;
    static constexpr int32_t kMacroAssignedChangedInternal = 16;
    static constexpr int32_t kParamTransferModeInternal = 43;
    static constexpr uint64_t kMidiAssignmentRecordSize = 24;
    static constexpr uint64_t kMacroAssignedRecordSize = 8;

    JucedGuiParamController(IGuiParamManager* manager, uint32_t paramId, void* widget,
                            JuceBrenvikLib::IViewControlled* binding, const ParamDescriptor* descriptor,
                            ParamMappingMgr* mappingManager);
    ~JucedGuiParamController() override;

    float GetValue() const override;
    std::pair<const uint8_t*, uint64_t> GetData() const override;
    std::string GetDataAsText() const override;
    bool HasName() const override;
    bool IsDiscrete() const override;
    int32_t GetItemCount() const override;
    int32_t GetDiscreteIndex() const override;
    float GetDisplayValue() const override;
    bool IsResetable() const override;
    float GetDefaultValue() const override;
    int32_t GetEngineParamId() const override;
    const std::string& GetDescriptorName() const override;
    const std::string& GetName() const override;
    std::string GetMidiPrefixName() const override;
    std::string GetValueText() const override;
    std::string GetValueTextAt(float value) const override;
    const std::string& GetTextDescription() const override;
    const std::string& GetUnit() const override;
    const ItemList& GetItems() const override;
    const MappingTools::PotardMapping& GetMapping() const override;
    bool IsMidiAssignable() const override;
    bool IsMappable() const override;
    bool IsMacroTarget() const override;
    bool IsParamTransferTarget() const override;
    bool MarksPresetModified() const override;
    bool IsBypass() const override;
    bool IsDataParam() const override;
    uint64_t GetDataSize() const override;
    bool IsAudioSamplePath() const override;
    bool IsAudioSampleObject() const override;
    bool IsStreamData() const override;
    bool BeginEdit() override;
    bool EndEdit() override;
    bool OnAssignClick(bool first, bool second) override;
    void SetData(const void* data, uint32_t size, bool notify) override;
    void SetValue(bool notify, float value) override;
    bool IsSelectedForMidiLearn() const override;
    void ClearMidiLearnSelection() override;
    bool IsBusy() const override;
    int32_t GetPresetManagerState() const override;

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;
    void OnValueChanged(const ParamValue& value) override;
    void OnValueChangedFromOrigin6(const ParamValue& value) override;

    // Moves the controller to another parameter (the UI builder's retarget).
    void Retarget(uint32_t paramId, const ParamDescriptor* descriptor);

private:
    void ListenToModeParameters(bool add);
    bool IsModeParam(int32_t index, bool reserved, uint32_t id) const;
    // The float of an internal mode parameter; absent parameters count as 0.
    float ModeParamValue(int32_t index, bool reserved) const;
    void HandleModeParamChange(uint32_t id, const ParamValue& value);

    IGuiParamManager* mManager;
    JuceBrenvikLib::IViewControlled* mBinding;
    const ParamDescriptor* mDescriptor;
    // May be null: nothing counts as mapped then.
    ParamMappingMgr* mMappingManager;
};

} // namespace Brenvik::WrapperLib
