#pragma once

#include <cstdint>

#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class ParamValue;

// What the editor's widgets ask of the controller through its parameter
// model beyond the values: the gesture under way and the undo history's
// offer, the MIDI-learn selection, the part the user works on, the preset
// manager's state and which slots' editors are open. Message thread.
class IParamEditing
{
public:
    virtual ~IParamEditing() = default;

    // -1 outside a gesture.
    virtual int32_t GetEditedParamId() const = 0;
    virtual bool IsUnderGesture(uint32_t id) const = 0;
    virtual void RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& value,
                                               bool force) = 0;

    // A click on a widget of targetId while learning.
    virtual void SelectLearnTarget(uint32_t targetId, bool unassign, bool setMode) = 0;
    virtual bool IsMidiLearnModeOn() const = 0;
    virtual void SetMidiAssignMode(bool on) = 0;
    virtual int32_t GetSelectedMidiLearnParamId() const = 0;
    virtual void ClearMidiLearnSelection() = 0;

    // 0 without a preset manager.
    virtual int32_t GetSelectedPart() const = 0;
    virtual int32_t GetPresetManagerState() const = 0;
    virtual bool IsSlotEditorShown(uint32_t slot) const = 0;
};

} // namespace Brenvik::WrapperLib
