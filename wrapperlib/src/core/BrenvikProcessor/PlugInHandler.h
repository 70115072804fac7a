#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "basictools/files/DynamicLibrary.h"
#include "processorsdk/IProcessor.h"
#include "processorsdk/IProcessorFactory.h"
#include "wrapperlib/src/core/BrenvikProcessor/IStatisticsSink.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"
#include "wrapperlib/src/core/BrenvikProcessor/Rebufferizer.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

// The plug-in's side of the processor interface: one engine instance. It
// owns the processor made by an engine factory, learns its parameters and
// capabilities in Initialize, drives it per host block through its
// rebufferizer, converts parameter values for it, and is the object through
// which the processor logs. Construction, Initialize, Terminate and
// destruction run on the message thread or a worker, never at the same time
// for one handler; the processing and get/set operations run on the audio
// thread (or a lane worker) under the slot lock of the handler's slot.
class PlugInHandler : public Processor::IProcessorHandler
{
public:
    using ParamInfoMap = std::unordered_map<uint32_t, Processor::ParamDescription>;
    using ParamIdMap = std::unordered_map<std::string, uint32_t>;
    // What Initialize learns of the processor's parameters. Handlers whose
    // processors declare the same parameters share one copy: every instance
    // of an engine holds the same thousands of descriptions.
    struct ParamTables
    {
        ParamInfoMap infos;
        ParamIdMap ids;
    };

    // The factories of one engine library; either may be null.
    struct FactoryPair
    {
        Processor::IProcessorFactory* preProcessorFactory = nullptr;
        Processor::IProcessorFactory* processorFactory = nullptr;
    };

    static constexpr uint32_t kMaxBlockSize = 4096;
    static constexpr uint32_t kMidiOutCapacity = ProcessDataWithBuffers::kMidiCapacity;
    static constexpr uint32_t kParamOutCapacity = ProcessDataWithBuffers::kParamOutCapacity;

    PlugInHandler(std::string name, int32_t instrumentIndex, Processor::IProcessorFactory* processorFactory,
                  IStatisticsSink* statistics);
    ~PlugInHandler() override;
    PlugInHandler(const PlugInHandler&) = delete;
    PlugInHandler& operator=(const PlugInHandler&) = delete;

    // Opens an engine library by path (a plain library, lazy binding) and
    // makes its factories. The caller owns the library and the factories;
    // every failure is logged and gives {null, null}.
    static FactoryPair LoadPlugIn(DynamicLibrary& library, const std::string& path);

    // IProcessorHandler: the processor reports a text (1 warning, 2 error,
    // anything else a notice) or asks for bytes to be written to a file.
    void Log(const char* message, int32_t kind) override;
    void Dump(const void* data, uint64_t size) override;

    virtual void ClearBuffers();
    virtual const ParamInfoMap& GetParamInfos(int32_t bindingKind) const;
    virtual bool Process(ProcessDataWithBuffers& data);
    virtual bool ProcessPreProcessor(ProcessDataWithBuffers& data);
    virtual bool SetUpProcessing(float& sampleRate);
    virtual bool SetFixedBlockSize(std::optional<uint32_t> blockSize);
    // What the host must compensate: the processor's own latency, in which
    // one engine block stands for the rebufferizer's lag, with that block
    // replaced by the lag the rebufferizer really has. 0 before Initialize.
    virtual uint32_t GetLatency() const;
    virtual bool Initialize(bool initOption);
    virtual bool Terminate();
    virtual bool SetParameter(const ParamDescriptor& descriptor, float value);
    virtual bool GetParameter(uint32_t identifier, float* value);
    virtual bool SetParameterString(uint32_t identifier, const void* data, uint32_t* size);
    virtual bool GetParameterString(uint32_t identifier, char* buffer, uint32_t* size);
    virtual const Processor::Info_V6& GetInfo() const;
    virtual bool IsPreProcessorParam(uint32_t identifier) const;
    // True asks the caller for a fast fade (the change is one it reports).
    virtual bool SetParameterChange(const Processor::ParamChange& change);
    virtual std::optional<uint32_t> FindPreProcessorParamId(const std::string& name) const;
    // Told on the audio thread when an engine change's fade ends: true for
    // the engine that stays, false for the one that was replaced.
    virtual void OnTransitionEnd(bool) {}
    virtual void LinkSharedParam(uint32_t preProcessorIdentifier, uint32_t processorIdentifier);
    virtual bool DrivesPreProcessor() const;
    virtual int32_t GetPreProcessorValueCount(uint32_t identifier) const;
    virtual void SetPreProcessorHandler(PlugInHandler* handler);
    virtual void SetDrivesPreProcessor(bool on);
    virtual void AddImmediatePreParam(uint32_t identifier);
    virtual void AddReportedParam(uint32_t identifier);
    virtual const std::unordered_map<uint32_t, uint32_t>& GetSharedParamLinks() const;

    // The processor's cache notifications (interface version 6 and later):
    // it enters the engine cache, or leaves it for a slot.
    void NotifyEnterCache();
    void NotifyLeaveCache();
    // One call of the processor's first process operation, outside the
    // rebufferizer: the silent warm-up block of a newly bound engine.
    bool ProcessWarmUp(ProcessDataWithBuffers& data);

    // Whether the engine is still loading asynchronously; logs the duration
    // of each load when it ends and keeps it for ReportFinishedLoad. Once
    // per block, on the audio thread: nothing here allocates.
    bool UpdateAsyncLoadState();
    // Audio thread, once per block while the engine loads: its load step.
    void StepAsyncLoad();
    // Message thread: hands the duration of a finished load to the
    // statistics, once.
    void ReportFinishedLoad();
    // The duration of a finished load not taken yet, else -1; once.
    int64_t TakeFinishedLoadMilliseconds()
    {
        return mFinishedLoadMilliseconds.exchange(-1, std::memory_order_acq_rel);
    }
    // Raised, never lowered, by the audio thread when a load finished; the
    // owner lowers it once it had the loads reported.
    void SetLoadFinishedFlag(std::atomic<bool>* flag) { mLoadFinishedFlag = flag; }

    // The processor value of a plug-in value, with the step count the
    // processor declared for the descriptor's parameter.
    bool ScaleParamValueForProcessor(const ParamDescriptor& descriptor, float& value) const;
    // The change that sets the descriptor's processor parameter to value.
    bool CreateParameterPacket(const ParamDescriptor& descriptor, Processor::ParamChange& change,
                               float value) const;

    const std::string& GetName() const { return mName; }
    int32_t GetInstrumentIndex() const { return mInstrumentIndex; }
    bool IsInitialized() const { return mInitialized; }
    bool HasProcessor() const { return mProcessor != nullptr; }
    bool AllContinuous() const { return mAllContinuous; }
    const ParamIdMap& GetParamIds() const { return ParamIds(); }
    const Rebufferizer& GetRebufferizer() const { return mRebufferizer; }
    // Whether the engine took a block since its last set-up, which resets
    // its whole tree: only then may it hold voices, tails or a running
    // sequence.
    bool ProcessedSinceSetUp() const { return mProcessedSinceSetUp.load(std::memory_order_acquire); }
    // One buffer of kMaxBlockSize samples per feedback stream.
    float** GetFeedbackBuffers() { return mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data(); }
    uint32_t GetFeedbackCount() const { return static_cast<uint32_t>(mFeedbackPointers.size()); }

protected:
    // Deletes a processor through its deleting destructor.
    struct ProcessorDeleter
    {
        void operator()(Processor::IProcessor* processor) const { delete processor; }
    };

    // The initialisation shared by the handlers; identifierOffset is the
    // first plug-in side identifier of the processor's parameters.
    bool Init(Processor::IProcessor* processor, Rebufferizer& rebufferizer, int32_t identifierOffset,
              bool initOption, std::shared_ptr<const ParamTables>& tables);
    // The tables Initialize learnt, empty before it and after Terminate.
    const ParamInfoMap& ParamInfos() const;
    const ParamIdMap& ParamIds() const;

    // Declared first so that the processor goes last.
    std::unique_ptr<Processor::IProcessor, ProcessorDeleter> mProcessor;
    std::string mName;
    int32_t mInstrumentIndex = 0;
    std::shared_ptr<const ParamTables> mParamTables;
    bool mAllContinuous = true;
    bool mInitialized = false;
    Processor::Info_V6 mInfo;
    Rebufferizer mRebufferizer;
    std::vector<float> mFeedbackSamples;
    std::vector<float*> mFeedbackPointers;
    std::unordered_map<uint32_t, uint32_t> mSharedParamLinks;
    std::unordered_set<uint32_t> mReportedParamIds;
    std::chrono::steady_clock::time_point mLoadStart;
    bool mLoading = false;
    // The last finished load's whole milliseconds, -1 when reported.
    std::atomic<int64_t> mFinishedLoadMilliseconds{-1};
    std::atomic<bool>* mLoadFinishedFlag = nullptr;
    IStatisticsSink* mStatistics = nullptr;
    std::atomic<bool> mProcessedSinceSetUp{false};

private:
    // What the rebufferizer's callbacks need, built on the stack per block.
    struct RendererContext
    {
        uint32_t idOffset;
        Processor::IProcessor* processor;
    };

    // Audio thread: one engine block through the processor's operations,
    // with the process operation numbered processOperation.
    template <int processOperation>
    static int32_t ProcessSubBlock(void* context, ProcessDataWithBuffers& block);
    static Rebufferizer::BlockRenderer RendererForVersion(int32_t version);

    void WriteInfoBack();
    void CollectOutputPackets(ProcessDataWithBuffers& data, uint32_t idOffset);
    void CollectOutputEvents(ProcessDataWithBuffers& data);
};

} // namespace Brenvik::WrapperLib
