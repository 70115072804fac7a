#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "basictools/math/mapping/PotardMapping.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::JuceBrenvikLib
{

class MidiAssignable;

// How every widget reads and changes its parameter; the plug-in answers it
// from the parameter model and turns edits into host gestures.
class IParameterController
{
public:
    explicit IParameterController(uint32_t paramId) : mInterfaceParamId(paramId) {}
    virtual ~IParameterController() = default;

    virtual float GetValue() const = 0;
    // The value's bytes and size; null for a value without bytes.
    virtual std::pair<const uint8_t*, uint64_t> GetData() const = 0;
    virtual std::string GetDataAsText() const = 0;
    virtual bool HasName() const = 0;
    virtual bool IsDiscrete() const = 0;
    virtual int32_t GetItemCount() const = 0;
    virtual int32_t GetDiscreteIndex() const = 0;
    virtual float GetDisplayValue() const = 0;
    virtual bool IsResetable() const = 0;
    virtual float GetDefaultValue() const = 0;
    virtual int32_t GetEngineParamId() const = 0;
    virtual const std::string& GetDescriptorName() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual std::string GetMidiPrefixName() const = 0;
    virtual std::string GetValueText() const = 0;
    // The text of a normalised value as the parameter shows it (its items,
    // its own units); empty where only the widget can tell.
    virtual std::string GetValueTextAt(float /*value*/) const { return {}; }
    virtual const std::string& GetTextDescription() const = 0;
    virtual const std::string& GetUnit() const = 0;
    virtual const WrapperLib::ItemList& GetItems() const = 0;
    virtual const MappingTools::PotardMapping& GetMapping() const = 0;
    virtual bool IsMidiAssignable() const = 0;
    virtual bool IsMappable() const = 0;
    virtual bool IsMacroTarget() const = 0;
    virtual bool IsParamTransferTarget() const = 0;
    virtual bool MarksPresetModified() const = 0;
    virtual bool IsBypass() const = 0;
    virtual bool IsDataParam() const = 0;
    virtual uint64_t GetDataSize() const = 0;
    virtual bool IsAudioSamplePath() const = 0;
    virtual bool IsAudioSampleObject() const = 0;
    // A parameter whose value points to an engine stream's sample ring.
    virtual bool IsStreamData() const { return false; }
    virtual bool BeginEdit() = 0;
    virtual bool EndEdit() = 0;
    virtual bool OnAssignClick(bool first, bool second) = 0;
    virtual void SetData(const void* data, uint32_t size, bool notify) = 0;
    virtual void SetValue(bool notify, float value) = 0;
    virtual bool IsSelectedForMidiLearn() const = 0;
    virtual void ClearMidiLearnSelection() = 0;
    virtual bool IsBusy() const = 0;
    virtual int32_t GetPresetManagerState() const = 0;

    uint32_t GetInterfaceParamId() const { return mInterfaceParamId; }
    void SetInterfaceParamId(uint32_t paramId) { mInterfaceParamId = paramId; }
    // The widget binding attaches its own MIDI-learn display; not owned.
    void SetMidiAssignable(MidiAssignable* assignable) { mMidiAssignable = assignable; }
    MidiAssignable* GetMidiAssignable() const { return mMidiAssignable; }

protected:
    uint32_t mInterfaceParamId;
    MidiAssignable* mMidiAssignable = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
