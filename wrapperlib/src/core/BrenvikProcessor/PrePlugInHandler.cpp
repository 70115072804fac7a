/*
 * Maps plug-in side parameter identifiers onto the pre-processor's own indexes and passes values,
 * strings and blocks on to it. The driving engine sets mIdOffset first, Initialize hands it to
 * Init, and later calls subtract it before they reach mProcessor. Both value setters and the
 * string setter end in the two send methods, whose null and lower-bound checks protect the
 * subtraction; the getters make these checks themselves.
 */
#include "wrapperlib/src/core/BrenvikProcessor/PrePlugInHandler.h"

namespace Brenvik::WrapperLib
{

bool PrePlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& data)
{
    return Process(data);
}

bool PrePlugInHandler::Initialize(bool initOption)
{
    if (mProcessor == nullptr)
        return false;
    const bool result =
        Init(mProcessor.get(), mRebufferizer, static_cast<int32_t>(mIdOffset), initOption, mParamTables);
    // Looked up again at each initialisation that has a processor, even when Init failed, so an id
    // from an earlier one cannot linger once the name is gone.
    const auto found = ParamIds().find("PresetLoading");
    mPresetLoadingId = found != ParamIds().end() ? std::optional<uint32_t>(found->second) : std::nullopt;
    return result;
}

bool PrePlugInHandler::IsOwnIdentifier(uint32_t identifier) const
{
    // Below the offset lie the processor's parameters: subtracting the
    // offset would hand the pre-processor a wrapped index.
    return identifier >= mIdOffset && identifier >= GetParamCount();
}

bool PrePlugInHandler::SendToProcessor(uint32_t identifier, float value)
{
    if (mProcessor == nullptr || identifier < mIdOffset)
        return false;
    return mProcessor->SetParameter(identifier - mIdOffset, value);
}

bool PrePlugInHandler::SendStringToProcessor(uint32_t identifier, const void* data, uint32_t* size)
{
    if (mProcessor == nullptr || identifier < mIdOffset)
        return false;
    return mProcessor->SetParameterString(identifier - mIdOffset, data, size);
}

bool PrePlugInHandler::SetParameter(const ParamDescriptor& descriptor, float value)
{
    const int32_t engineIndex = descriptor.mEngineParamIndex;
    uint32_t identifier = static_cast<uint32_t>(engineIndex);
    // The sign is tested first because -1 casts to 4294967295 and would pass as an identifier
    // above the offset. With an offset of 100, engine index 105 goes out as index 5, while 40
    // falls back to mPreProcessorParamIndex, itself a plug-in side number: 103 goes out as 3.
    if (engineIndex < 0 || identifier < mIdOffset)
    {
        if (!descriptor.mPreProcessorParamIndex)
            return false;
        identifier = *descriptor.mPreProcessorParamIndex;
    }
    return SendToProcessor(identifier, value);
}

bool PrePlugInHandler::GetParameter(uint32_t identifier, float* value)
{
    if (mProcessor == nullptr || !IsOwnIdentifier(identifier))
        return false;
    return mProcessor->GetParameter(identifier - mIdOffset, value);
}

bool PrePlugInHandler::SetParameterString(uint32_t identifier, const void* data, uint32_t* size)
{
    if (!IsOwnIdentifier(identifier))
        return false;
    return SendStringToProcessor(identifier, data, size);
}

bool PrePlugInHandler::GetParameterString(uint32_t identifier, char* buffer, uint32_t* size)
{
    if (mProcessor == nullptr || !IsOwnIdentifier(identifier))
        return false;
    return mProcessor->GetParameterString(identifier - mIdOffset, buffer, size);
}

bool PrePlugInHandler::IsPreProcessorParam(uint32_t identifier) const
{
    // Only the lower bound counts, so identifiers past the last parameter pass too, and with the
    // initial offset of 0 every identifier does.
    return identifier >= mIdOffset;
}

bool PrePlugInHandler::SetParameterChange(const Processor::ParamChange& change)
{
    const auto identifier = static_cast<uint32_t>(change.id);
    if (change.id >= 0 && identifier >= mIdOffset)
        SendToProcessor(identifier, change.value);
    // The result tells whether the id is among the reported ones, not whether the value was sent
    // or accepted.
    return mReportedParamIds.count(identifier) != 0;
}

std::optional<uint32_t> PrePlugInHandler::FindPreProcessorParamId(const std::string& name) const
{
    const auto found = ParamIds().find(name);
    return found != ParamIds().end() ? std::optional<uint32_t>(found->second) : std::nullopt;
}

int32_t PrePlugInHandler::GetPreProcessorValueCount(uint32_t identifier) const
{
    if (mAllContinuous)
        return 0;
    const auto found = ParamInfos().find(identifier);
    // A result of 0 stands for a continuous parameter set as well as for an unknown identifier.
    return found != ParamInfos().end() ? found->second.flags : 0;
}

} // namespace Brenvik::WrapperLib
