#pragma once

#include <cstdint>

#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/VST3/IParamManager.h"

namespace Brenvik::WrapperLib
{

class ParamValue;

// The controller core as the editor's parameter controllers use it: the
// parameter manager plus the edit gestures, the widget hooks of the editor
// view and the MIDI-learn state. Message thread.
class IGuiParamManager : public IParamManager
{
public:
    // Gestures toward the host; source is the caller's registration number.
    virtual void BeginEdit(ParamSource source, uint32_t id) = 0;
    virtual void EndEdit(ParamSource source, uint32_t id) = 0;
    // The parameter whose host gesture is open; -1 for none.
    virtual int32_t GetEditedParamId() const { return -1; }
    // Offers a change to the undo history before it is stored.
    virtual void RecordParameterUndoableChange(ParamSource /*source*/, uint32_t /*id*/,
                                               const ParamValue& /*value*/, bool /*force*/)
    {
    }
    // False when the value was not stored (missing parameter, refused value,
    // display-only source).
    virtual bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) = 0;

    // Editor-view hooks; widget is the owning component, opaque here.
    virtual void OnWidgetBeginEdit(uint32_t id, void* widget) = 0;
    virtual void OnWidgetEndEdit(uint32_t id, void* widget) = 0;
    virtual void OnWidgetValueChanged(uint32_t id, void* widget) = 0;
    virtual void OnParamClicked(uint32_t targetId, bool first, bool second, void* widget) = 0;

    virtual bool IsMidiLearnModeOn() const = 0;
    // Writes "MIDI Assign" of slot 0, when it exists.
    virtual void SetMidiAssignMode(bool on) = 0;
    // The parameter selected for MIDI CC assignment; -1 for none.
    virtual int32_t GetSelectedMidiLearnParamId() = 0;
    virtual void ClearMidiLearnSelection() = 0;
    // The preset manager's stored state value, 0 without a preset manager.
    virtual int32_t GetPresetManagerState() = 0;
    // The current transfer target; -1 for none.
    virtual int32_t GetParamTransferTargetId() = 0;
};

} // namespace Brenvik::WrapperLib
