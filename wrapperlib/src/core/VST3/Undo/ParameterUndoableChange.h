#pragma once

#include <cstdint>
#include <string>

#include "wrapperlib/src/core/VST3/Undo/UndoableChange.h"
#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

class ParamInterface;
struct ParamDescriptor;

// The controller as a recorded parameter change uses it. The controller
// implements it with its own parameter operations.
class IParameterUndoController
{
public:
    virtual ~IParameterUndoController() = default;

    // Throws std::out_of_range for an id without parameter.
    virtual ParamInterface& GetParamInterface(uint32_t id) = 0;
    virtual const ParamDescriptor& GetParamDescriptorById(uint32_t id) = 0;
    virtual void BeginEdit(ParamSource source, uint32_t id) = 0;
    virtual bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) = 0;
    virtual void EndEdit(ParamSource source, uint32_t id) = 0;
    // Nothing when the controller has no preset manager.
    virtual void MarkCurrentPresetModified() = 0;
};

// One parameter moved from an old to a new value. Successive changes of the
// same parameter merge into one, so a whole drag undoes in one step.
class ParameterUndoableChange : public UndoableChange
{
public:
    // Builds the description; throws std::out_of_range for an unknown id.
    ParameterUndoableChange(uint32_t id, const ParamValue& oldValue, const ParamValue& newValue,
                            IParameterUndoController& controller);

    bool Redo() override;
    bool Undo() override;
    // Takes the new value of a newer change of the same parameter.
    bool TryMerge(const UndoableChange& newer) override;
    bool IsNoOp() const override { return mOldValue == mNewValue; }

    // "<name> : <old> > <new>", or "<name> modified" for data values.
    void UpdateDescription();

    uint32_t GetId() const { return mId; }
    const ParamValue& GetOldValue() const { return mOldValue; }
    const ParamValue& GetNewValue() const { return mNewValue; }

private:
    void Apply(const ParamValue& value);
    std::string ValueText(const ParamInterface& parameter, const ParamDescriptor& descriptor,
                          const ParamValue& value) const;

    uint32_t mId;
    ParamValue mOldValue;
    ParamValue mNewValue;
    IParameterUndoController* mController;
};

} // namespace Brenvik::WrapperLib
