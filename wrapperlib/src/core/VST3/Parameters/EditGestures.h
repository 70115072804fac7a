#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "wrapperlib/src/core/VST3/Hardware/HardwareControls.h"
#include "wrapperlib/src/core/VST3/Undo/ParameterUndoableChange.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class BaseParameter;
class ControllerUndo;
class HostState;
class IHostCalls;
class IParameterStore;
class ParamMappingMgr;
class PresetManager;
struct ControllerDescriptors;

// The edit gestures of widgets and hardware: one host gesture and one undo
// group per gesture, the offer of every change to the undo history, and the
// encoder steps of the keyboard controllers. It is the controller as a
// recorded parameter change uses it. Message thread.
class EditGestures final : public IParameterUndoController
{
public:
    // What the gestures ask of the controller beyond its parameter model.
    struct Links
    {
        // Where host gestures go.
        IHostCalls& host;
        // No undo group is opened while a preset loads.
        const HostState& hostState;
        const std::unique_ptr<PresetManager>& presets;
        const std::atomic<bool>& terminating;
    };
    EditGestures(IParameterStore& parameters, ParamMappingMgr& mapping, ControllerUndo& undo,
                 const ControllerDescriptors& descriptors, Links links)
        : mParameters(parameters), mMapping(mapping), mUndo(undo), mDescriptors(descriptors), mLinks(links)
    {
    }

    // IParameterUndoController: the parameter model's, and the value setting
    // every source goes through.
    ParamInterface& GetParamInterface(uint32_t id) override;
    const ParamDescriptor& GetParamDescriptorById(uint32_t id) override;
    bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override;
    // Edit gestures of a widget: one host gesture and one undo group.
    void BeginEdit(ParamSource source, uint32_t id) override;
    void EndEdit(ParamSource source, uint32_t id) override;
    void MarkCurrentPresetModified() override;

    // Whether a host gesture on id is open.
    bool IsUnderGesture(uint32_t id) const;
    // The latest open host gesture, -1 for none.
    int32_t GetEditedParamId() const { return mEditedParamId; }
    // Offers a change to the undo history before it is stored; force
    // records whenever the value differs.
    void RecordParameterUndoableChange(ParamSource source, uint32_t id, const ParamValue& newValue,
                                       bool force);
    // The id whose host gesture a change of id is reported on; kInvalidParamId
    // for none.
    uint32_t ResolveEditParamId(const ParamDescriptor& descriptor, uint32_t id);
    using EncoderStep = HardwareEncoderStep;
    void IncrementParamValue(uint32_t id, EncoderStep step);

private:
    IParameterStore& mParameters;
    ParamMappingMgr& mMapping;
    ControllerUndo& mUndo;
    const ControllerDescriptors& mDescriptors;
    Links mLinks;
    // The latest open host gesture, -1 for none; all open ones below.
    int32_t mEditedParamId = -1;
    std::vector<uint32_t> mOpenGestures;
    // Recorded changes of these ids are dropped once.
    std::set<uint32_t> mSkipUndoOnce;
    // An open conversion group of the multi-track instrument.
    bool mConversionGroupOpen = false;
};

} // namespace Brenvik::WrapperLib
