#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "basictools/perf/PerfLogger.h"
#include "processorsdk/ProcessorRecords.h"
#include "wrapperlib/src/core/BrenvikProcessor/EngineTransitionState.h"
#include "wrapperlib/src/core/BrenvikProcessor/HostBlockPieces.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixerLane.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"

namespace Steinberg::Vst
{
struct ProcessData;
class IParameterChanges;
} // namespace Steinberg::Vst

namespace Brenvik::WrapperLib
{

class IStatisticsSink;
class PlugInHandler;
class PlugInsManager;
class ProcessDataManager;
struct ParamDescriptor;

// Renders one host audio block through every processor slot of the slot
// manager on the host's audio thread. It never waits for the message thread:
// a slot whose lock it cannot take at once is skipped for the block. It
// routes slots 1 and 2 into slot 0's side-chain inputs, plays an outgoing
// engine beside the new one during an engine change (fading it, feeding it
// note-offs), reports the processing load and triggers the engine value
// read-back. Nothing on the audio path allocates, locks or waits, except the
// worker wake-up; its logs go through the real-time log queue.
class PlugInsMixer
{
public:
    static constexpr uint32_t kLaneCount = 4;
    static constexpr uint32_t kWorkerLane = 2;
    static constexpr uint32_t kMaxBlockSize = 4096;
    static constexpr uint32_t kUnsetParamId = 0xFFFFFFFFu;
    static constexpr int32_t kReadBackPeriodAt44100 = 1320;

    // Columns of the performance measures.
    enum Measure : uint32_t
    {
        kMeasureProcess = 0,
        kMeasureSlot0 = 1, // slot k, transition engine: 1 + k + 3
        kMeasureAudioWait = 7,
        kMeasureCallback = 8,
        kMeasureCount = 13,
    };

    // Both are borrowed and must outlive the mixer.
    PlugInsMixer(PlugInsManager& manager, ProcessDataManager& processData);
    ~PlugInsMixer();
    PlugInsMixer(const PlugInsMixer&) = delete;
    PlugInsMixer& operator=(const PlugInsMixer&) = delete;

    // Host thread (setActive), never during a block: starts the lane worker
    // (when the manager has more than one slot) or stops it and lets go of
    // every slot lock the lanes still hold.
    void SetThreadCount(bool on);
    // Host thread (setupProcessing): the rate and block size for the engines.
    void SetSampleRate(std::optional<uint32_t> maxBlockSize, float rate);

    // Audio thread: render(block) for a host block of any length, as blocks
    // of at most kMaxBlockSize that Process takes.
    template <typename Render> void ForEachBlockPiece(Steinberg::Vst::ProcessData& hostData, Render&& render)
    {
        mPieces->ForEach(hostData, render);
    }
    // Audio thread: one host block of at most kMaxBlockSize samples; false
    // when nothing was rendered.
    bool Process(Steinberg::Vst::ProcessData& hostData, EngineTransitionState& transition);
    // Audio thread, for a block without samples: the host's parameter
    // changes straight into every slot's engine.
    void FlushParameters(Steinberg::Vst::IParameterChanges* changes);
    // Audio thread, for a block without samples: the host's MIDI events,
    // kept for the next block of every slot that has an engine.
    void HoldEvents(Steinberg::Vst::IEventList& events);

    // Editor side (the UI-to-audio path): the handler of a slot's active
    // engine, or null ("invalid processor slot id" when out of range).
    PlugInHandler* GetSlotHandler(uint32_t slot);
    // The engine change for a descriptor's value; false without engine.
    bool CreateSlotParameterPacket(uint32_t slot, const ParamDescriptor& descriptor,
                                   Processor::ParamChange& packet, float value);

    PlugInsManager& GetManager() { return mManager; }
    // Set where the controller initialises; read by the audio thread and the
    // message thread's drain.
    void SetCpuParamId(uint32_t id) { mCpuParamId.store(id, std::memory_order_release); }
    uint32_t GetCpuParamId() const { return mCpuParamId.load(std::memory_order_acquire); }
    void SetStatistics(IStatisticsSink* statistics) { mStatistics = statistics; }

    // Lane worker side.
    MixerLane& GetLane(uint32_t lane) { return mLanes[lane]; }
    bool IsWorkerStopRequested() const { return mStopWorker.load(std::memory_order_acquire) != 0; }
    // Renders the lane's engine into its record and measures it; the
    // measured nanoseconds. Audio thread or lane worker.
    int64_t RenderLane(uint32_t lane);
    // The host rate the lane's record carries for its engine's version.
    static float GetRecordSampleRate(const MixerLane& lane);

    float GetSampleRate() const { return mSampleRate; }
    int32_t GetReadBackPeriod() const { return mReadBackPeriod; }
    PerfMeasureSet& GetPerformanceMeasures() { return *mPerf; }
    // Host process calls begun so far: a change the controller made when
    // this read n reaches the engine in block n + 1 at the earliest.
    uint32_t BlocksBegun() const { return mBlocksBegun.load(std::memory_order_acquire); }
    float GetLastReportedLoad() const { return mLastReportedLoad; }
    bool IsWorkerRunning() const { return mWorker != nullptr; }
    // Slot buffer b (0 to 2), channel 0 or 1.
    const float* GetSlotBuffer(uint32_t buffer, uint32_t channel) const;
    const float* GetSinkBuffer() const { return mSink.data(); }

private:
    static constexpr size_t kBufferSamples = kMaxBlockSize;
    // Lane 0 renders slot 0's active engine into the host's outputs, lane 3
    // slot 0's outgoing engine during an engine change.
    static constexpr uint32_t kMainLane = 0;
    static constexpr uint32_t kOutgoingLane = 3;
    // Slots that have a phase, a fade and a read-back.
    static constexpr size_t kMixedSlots = 3;
    // Buffers 0 and 1 carry slots 1 and 2 into slot 0's inputs; buffer 2
    // holds slot 0's outgoing engine while both of its engines play.
    static constexpr size_t kSideChainBuffers = 2;
    static constexpr uint32_t kOutgoingBuffer = 2;
    static constexpr uint32_t kStereo = 2;
    // The one host that wants engine values read back in offline renders.
    static constexpr HostApplicationKind kHostReadingBackOffline = HostApplicationKind::kAbletonLive;
    static constexpr float kReadBackPeriodSeconds = 0.030000001f;
    static constexpr float kMicrosecondsPerSecond = 1e6f;
    static constexpr int64_t kNanosecondsPerMicrosecond = 1000;
    // The load average: weights of the new block and of the past, and how
    // often it goes to the "CPU" parameter.
    static constexpr float kLoadNewWeight = 0.1f;
    static constexpr float kLoadPastWeight = 0.9f;
    static constexpr float kLoadReportSeconds = 0.5f;
    static constexpr float kSecondsPerNanosecond = 1e-9f;
    static constexpr float kMillisecondsPerNanosecond = 1e-6f;
    static constexpr float kMicrosecondsPerNanosecond = 0.001f;
    // Two channels of one slot buffer, each 16-byte aligned.
    struct alignas(16) StereoBuffer
    {
        alignas(16) std::array<float, kBufferSamples> left{};
        alignas(16) std::array<float, kBufferSamples> right{};
        float* Channel(uint32_t channel) { return channel == 0 ? left.data() : right.data(); }
    };

    // The steps of one block, in the order Process runs them.
    void StartBlockMeasures(int32_t samples);
    bool RenderBlock(Steinberg::Vst::ProcessData& host, uint32_t samples, EngineTransitionState& ts);
    void UpdateTransportLatch(Steinberg::Vst::ProcessData& host, bool offline);
    void AdvanceReadBackCounter(uint32_t samples, bool offline, const EngineTransitionState& ts);
    void ClearSideChainBuffers(uint32_t samples);
    void ServeLoadingSlots(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts);
    void StartOutgoingLane(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts);
    void AcquireSideLanes(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts);
    static void AssignLane(MixerLane& lane, uint32_t slot, bool fromTransition);
    void RenderSideLanes(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts);
    void WaitForWorkerLane(MixerLane& lane);
    void SumCrossfadingSlotBuffers(uint32_t samples, const EngineTransitionState& ts);
    void RenderSlot0Lanes(Steinberg::Vst::ProcessData& host, uint32_t samples, EngineTransitionState& ts);
    void ReadBackDueSlots();
    void AdvanceTransitions(EngineTransitionState& ts);

    // A lane's slot lock and engine for this block.
    bool TryTakeActive(uint32_t lane, uint32_t slot, EngineTransitionState& ts);
    int32_t AcquireLane(uint32_t lane, Steinberg::Vst::ProcessData& host, EngineTransitionState& ts);
    int32_t PrepareLane(uint32_t lane, Steinberg::Vst::ProcessData& host, EngineTransitionState& ts);
    void RouteLaneMidi(uint32_t lane, int32_t laneMidiState, Steinberg::Vst::ProcessData& host,
                       EngineTransitionState& ts);
    void FinishLane(uint32_t lane, Steinberg::Vst::ProcessData& host, EngineTransitionState& ts);
    void HandleLoadingSlot(uint32_t slot, Steinberg::Vst::ProcessData& host, EngineTransitionState& ts,
                           bool takeChanges);
    bool FlushSlotParameters(Steinberg::Vst::IParameterChanges* changes, uint32_t slot,
                             PlugInHandler& handler);
    void ReleaseLaneLock(MixerLane& lane);
    void ReleaseLaneLocks();
    // Every slot below min(S, 3) ready and slot 0 with an engine.
    bool AllSlotsReady(const EngineTransitionState& ts) const;
    void StartFastFade(EngineTransitionState& ts, uint32_t slot);
    void ApplyFade(MixerLane& lane, uint32_t samples, const EngineTransitionState& ts);
    void SetSideChainInputs(uint32_t lane, const EngineTransitionState& ts);
    void ReportLoad(int64_t processNanoseconds, uint32_t samples, Steinberg::Vst::ProcessData& host);
    void StopWorker();

    PlugInsManager& mManager;
    ProcessDataManager& mProcessData;
    std::unique_ptr<ProcessDataWithBuffers> mScratch;
    std::unique_ptr<std::array<StereoBuffer, 3>> mBuffers;
    std::unique_ptr<HostBlockPieces> mPieces;
    std::array<float, kBufferSamples> mSink{};
    float mSampleRate = 44100.0f;
    // The host's last tempo that was a number above 0.
    float mLastTempo = 120.0f;
    std::atomic<uint32_t> mCpuParamId{kUnsetParamId};
    float mLoadAverage = 0.0f;
    float mLoadSamples = 0.0f;
    float mLastReportedLoad = 0.0f;
    float mWorkerLoad = 0.0f;
    int32_t mReadBackPeriod = kReadBackPeriodAt44100;
    int32_t mReadBackCounter = 0;
    std::array<uint8_t, 3> mReadBackDue{};
    uint8_t mThreadsRunning = 0;
    std::atomic<uint8_t> mStopWorker{0};
    std::atomic<uint32_t> mBlocksBegun{0};
    // Slot 0 holds an engine this block (ready test of an engine change).
    bool mSlot0HasEngine = false;
    IStatisticsSink* mStatistics = nullptr;
    PerfLogger::SetHolder mPerf;
    std::unique_ptr<std::thread> mWorker;
    std::array<MixerLane, kLaneCount> mLanes;
    std::array<int32_t, kLaneCount> mLaneMidiState{};
};

} // namespace Brenvik::WrapperLib
