#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PrePlugInHandler.h"

namespace Brenvik::WrapperLib
{

// An engine of a library that also offers a pre-processor. Identifiers
// below the processor's parameter count are the processor's; the
// pre-processor's follow. The engine that drives the shared pre-processor
// sets it up, processes it and sends it its values; the others keep the
// pre-processor's values until they are made to drive it, then replay them.
class MultiPlugInHandler : public PlugInHandler
{
public:
    MultiPlugInHandler(std::string name, int32_t instrumentIndex,
                       Processor::IProcessorFactory* processorFactory, IStatisticsSink* statistics);

    void ClearBuffers() override;
    const ParamInfoMap& GetParamInfos(int32_t bindingKind) const override;
    bool ProcessPreProcessor(ProcessDataWithBuffers& data) override;
    bool SetUpProcessing(float& sampleRate) override;
    bool SetFixedBlockSize(std::optional<uint32_t> blockSize) override;
    bool Initialize(bool initOption) override;
    // True only when this engine and the pre-processor it drives both ended.
    bool Terminate() override;
    bool SetParameter(const ParamDescriptor& descriptor, float value) override;
    bool GetParameter(uint32_t identifier, float* value) override;
    bool SetParameterString(uint32_t identifier, const void* data, uint32_t* size) override;
    bool GetParameterString(uint32_t identifier, char* buffer, uint32_t* size) override;
    bool IsPreProcessorParam(uint32_t identifier) const override;
    bool SetParameterChange(const Processor::ParamChange& change) override;
    std::optional<uint32_t> FindPreProcessorParamId(const std::string& name) const override;
    void LinkSharedParam(uint32_t preProcessorIdentifier, uint32_t processorIdentifier) override;
    bool DrivesPreProcessor() const override;
    int32_t GetPreProcessorValueCount(uint32_t identifier) const override;
    // Anything but a pre-processor handler leaves the engine without one.
    void SetPreProcessorHandler(PlugInHandler* handler) override;
    // Taking over replays the values kept meanwhile, framed by the
    // pre-processor's "PresetLoading" at 1 then 0.
    void SetDrivesPreProcessor(bool on) override;
    void AddImmediatePreParam(uint32_t identifier) override;
    void AddReportedParam(uint32_t identifier) override;
    const std::unordered_map<uint32_t, uint32_t>& GetSharedParamLinks() const override;

    PrePlugInHandler* GetPreProcessorHandler() const { return mPreHandler; }
    size_t GetPendingValueCount() const { return mPendingValues.size(); }
    size_t GetPendingDataCount() const { return mPendingData.size(); }

private:
    // The processor's parameter count.
    uint32_t OwnCount() const { return static_cast<uint32_t>(ParamInfos().size()); }

    PrePlugInHandler* mPreHandler = nullptr;
    bool mDrivesPre = false;
    std::unordered_map<uint32_t, float> mPendingValues;
    // Copies of the bytes: the caller's buffer need not outlive the call.
    std::unordered_map<uint32_t, std::vector<uint8_t>> mPendingData;
    std::unordered_set<uint32_t> mImmediatePreParamIds;
    ParamInfoMap mEmptyParamInfos;
};

// The handler for one engine of a library: a plain one, or, when the library
// offers a pre-processor, one chained to the library's shared pre-processor
// handler. The first engine of such a library creates that handler in
// sharedPre and drives it.
std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& name, int32_t instrumentIndex,
                                                   const PlugInHandler::FactoryPair& factories,
                                                   std::unique_ptr<PrePlugInHandler>& sharedPre,
                                                   IStatisticsSink* statistics);

} // namespace Brenvik::WrapperLib
