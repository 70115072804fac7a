#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"

namespace Brenvik::WrapperLib
{

// Drives the pre-processor that an engine library may offer besides its
// processors: one per library, shared by all the library's engines and
// driven by one of them. Its parameters are numbered after the driving
// engine's own, from mIdOffset on.
class PrePlugInHandler : public PlugInHandler
{
public:
    using PlugInHandler::PlugInHandler;

    // Set by the driving engine before each initialisation.
    void SetIdOffset(uint32_t offset) { mIdOffset = offset; }
    uint32_t GetIdOffset() const { return mIdOffset; }
    std::optional<uint32_t> GetPresetLoadingId() const { return mPresetLoadingId; }
    // The parameter count: the entries of the information map.
    uint32_t GetParamCount() const { return static_cast<uint32_t>(ParamInfos().size()); }

    bool ProcessPreProcessor(ProcessDataWithBuffers& data) override;
    bool Initialize(bool initOption) override;
    bool SetParameter(const ParamDescriptor& descriptor, float value) override;
    bool GetParameter(uint32_t identifier, float* value) override;
    bool SetParameterString(uint32_t identifier, const void* data, uint32_t* size) override;
    bool GetParameterString(uint32_t identifier, char* buffer, uint32_t* size) override;
    bool IsPreProcessorParam(uint32_t identifier) const override;
    bool SetParameterChange(const Processor::ParamChange& change) override;
    std::optional<uint32_t> FindPreProcessorParamId(const std::string& name) const override;
    int32_t GetPreProcessorValueCount(uint32_t identifier) const override;

    // The pre-processor's own set-parameter operations for a plug-in side
    // identifier; false without a processor or for an identifier below the
    // offset (a processor's parameter).
    bool SendToProcessor(uint32_t identifier, float value);
    bool SendStringToProcessor(uint32_t identifier, const void* data, uint32_t* size);

private:
    // Whether identifier names one of the pre-processor's parameters.
    bool IsOwnIdentifier(uint32_t identifier) const;

    uint32_t mIdOffset = 0;
    std::optional<uint32_t> mPresetLoadingId;
};

} // namespace Brenvik::WrapperLib
