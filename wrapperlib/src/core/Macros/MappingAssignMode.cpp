/*
 * Publishes assign mode through slot 0's internal parameters. Each setter looks up its parameter
 * by table index, skips the write when the lookup is empty, and otherwise hands the value to the
 * parameter manager with the controller as its source. Only the mode is also stored here;
 * publishing a target leaves the kept target id alone.
 */
#include <optional>

#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/MappingAssignMode.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

void MappingAssignMode::SetAssignModeParam(bool on)
{
    // Stored ahead of the write and the callback, so code reached from either one already reads
    // the new mode.
    mAssignModeOn = on;
    if (const std::optional<uint32_t> id = mParams.GetInternalParamId(kInternalMapAssignModeOn, 0))
        mParams.SetParamValueFromSource(ParamSource::kController, *id, ParamValue(on ? 1.0f : 0.0f));
    // Runs even where the instrument has no such parameter.
    if (mShown)
        mShown(on);
}

void MappingAssignMode::SetAssignTargetParam(int32_t paramId)
{
    if (const std::optional<uint32_t> id = mParams.GetInternalParamId(kInternalCurrentMapAssignTarget, 0))
        mParams.SetParamValueFromSource(ParamSource::kController, *id,
                                        ParamValue(paramId == -1 ? -1.0f : static_cast<float>(paramId)));
}

void MappingAssignMode::SetSplitPointModeParam(bool on)
{
    if (const std::optional<uint32_t> id = mParams.GetInternalParamId(kInternalSplitPointMode, 0))
        mParams.SetParamValueFromSource(ParamSource::kController, *id, ParamValue(on ? 1.0f : 0.0f));
}

void MappingAssignMode::WriteAssignedParamChanged(int32_t paramId, int32_t flag)
{
    const std::optional<uint32_t> id = mParams.GetInternalParamId(kInternalMacroAssignedParamIdChanged, 0);
    if (!id)
        return;
    // Two 32-bit integers sent as one block of 8 bytes, the id first.
    const int32_t data[2] = {paramId, flag};
    ParamValue value;
    value.SetData(data, sizeof(data));
    mParams.SetParamValueFromSource(ParamSource::kController, *id, value);
}

void MappingAssignMode::ResetAssignParams()
{
    SetAssignTargetParam(-1);
    WriteAssignedParamChanged(-1, 0);
}

} // namespace Brenvik::WrapperLib
