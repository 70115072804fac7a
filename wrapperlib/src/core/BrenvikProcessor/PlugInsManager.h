#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "basictools/files/DynamicLibrary.h"
#include "wrapperlib/src/core/BrenvikProcessor/EngineCache.h"
#include "wrapperlib/src/core/BrenvikProcessor/IPlugInsOwner.h"
#include "wrapperlib/src/core/BrenvikProcessor/IStatisticsSink.h"
#include "wrapperlib/src/core/BrenvikProcessor/PrePlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/SlotEngine.h"
#include "wrapperlib/src/core/BrenvikProcessor/SlotReadBackLists.h"
#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

// Turns the processor descriptors into running engines: loads every engine
// library once, owns the processor slots (one or three) with the lock words
// shared by the audio thread and the message thread, creates engines and
// keeps spare ones in a cache. Message thread unless stated.
//
// Slot lock words: 0 free, 1 held by the audio thread, 2 held by the message
// thread. The audio thread never waits; the message thread raises the slot's
// request byte and retries every millisecond.
class PlugInsManager
{
public:
    static constexpr size_t kMaxSlots = 3;
    // The product's own entry in the instrument table.
    static constexpr int32_t kMainInstrumentIndex = 51;
    // The instrument index that asks for the handler's special initialisation.
    static constexpr int32_t kSpecialInitInstrumentIndex = 16;
    static constexpr size_t kCachePoolThreads = 4;

    struct CacheLimits
    {
        uint32_t minReady = 0;
        uint32_t maxCount = 0;
    };
    using CacheLimitMap = std::unordered_map<int32_t, CacheLimits>;

    // Uses the process-wide descriptors unless given others.
    explicit PlugInsManager(const ProcessorDescriptors* descriptors = nullptr);
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    bool Init(IPlugInsOwner* owner, IStatisticsSink* statistics);
    bool LoadPlugInsFactories();
    // Creates and initialises a new engine in record; may run on a pool
    // thread, touching only the record and the factory map.
    bool CreateEngineInSlot(SlotEngine& record, int32_t processorId, int32_t instrumentIndex,
                            bool initOption);
    bool SetUpPluginSlot(SlotEngine& record);
    // Host thread, outside processing.
    void SetSampleRate(float rate, std::optional<uint32_t> blockSize);
    // Host thread (activation), outside processing: every slot engine that
    // took a block since its last set-up starts again from silence, its
    // voices and effect tails ended; its values stay. One set-up since
    // (a new rate) has reset it already, and a second reset would move on
    // what the engine draws at a reset (its oscillators' start phases),
    // so that the same blocks played afterwards would differ. A slot the
    // message thread keeps longer than lockWait keeps its sound (logged).
    void ResetEngines(std::chrono::milliseconds lockWait);

    // Engine cache.
    void InitEngineCache();
    bool PutProcessorInstanceInSlot(SlotEngine& record, int32_t processorId, int32_t instrumentIndex);
    // The same for the engine that slot renders, under the slot's lock.
    bool PutProcessorInstanceInActiveSlot(size_t slot, int32_t processorId, int32_t instrumentIndex);
    bool AddToCacheOrDestroy(SlotEngine& record);
    void ClearTransitionSlot(size_t slot);
    size_t CountEngines(int32_t processorId) const;
    void SetCacheCapacity(uint32_t capacity) { mCapacity = capacity; }
    void SetCacheLimits(int32_t processorId, CacheLimits limits) { mCacheConfig[processorId] = limits; }
    CacheLimits GetCacheLimits(int32_t processorId) { return mCacheConfig[processorId]; }
    // Every processor's limits at once; those not in limits are dropped.
    void ReplaceCacheLimits(const CacheLimitMap& limits) { mCacheConfig = limits; }
    uint32_t GetCacheCapacity() const { return mCapacity; }
    size_t CachedCount() const { return mCache.Size(); }
    size_t CachedCount(int32_t processorId) const { return mCache.Count(processorId); }
    PluginGC& Collector() { return mCache.Collector(); }

    // Parameter binding, message thread, under the slot's active lock.
    // paramId is slot x 1000000 + paramIndex; both carry the internal bit.
    bool InitBindingParamId(SlotEngine& record, uint32_t paramId, uint32_t slot, uint32_t paramIndex,
                            ParameterDescriptors& registry);
    // Binds every descriptor once per engine (needsBinding).
    bool SyncSlotParameters(SlotEngine& record, ParameterDescriptors& registry, uint32_t slot);
    // The slot's binding, the initial values of the chosen send lists (the
    // state lists unless a preset is loading) with callback run before, in
    // between and after, its report line, then the engine's buffers cleared.
    bool
    BindParameters(SlotEngine& record, ParameterDescriptors& registry, uint32_t slot,
                   ParameterDescriptors::SendListSet sendListSet = ParameterDescriptors::SendListSet::kState,
                   const std::function<void()>& callback = {});

    // Audio thread: reads the slot's engine values into copy A; false when
    // the slot has no engine or its read-back lock is taken.
    bool ReadBackSlot(size_t slot, EngineReportStamp stamp);
    // Message thread: the latest complete read-back, copy B.
    const std::vector<SlotReadBackLists>& SwapReadBackBuffers();
    // Message thread, with the slot's engine locked (as while binding): the
    // values the bound engine reports and no file keeps (the editor-only
    // read-back items, data left out), read from it now. Empty without an
    // engine.
    std::vector<ReadBackItem> ReadEngineOutputs(uint32_t slot);

    // Slot locks, message thread side: blocks until the lock is held.
    void LockActiveSlot(size_t slot);
    void UnlockActiveSlot(size_t slot);
    void LockTransitionSlot(size_t slot);
    void UnlockTransitionSlot(size_t slot);
    // Whether the message thread waits for the slot's active lock: the audio
    // side keeps out until it has it.
    bool IsActiveSlotRequested(size_t slot) const { return mActiveRequests[slot].load() != 0; }
    // Audio thread side: one attempt, never waits; false skips the slot.
    bool TryLockActiveSlotFromAudio(size_t slot);
    bool TryLockTransitionSlotFromAudio(size_t slot);

    // Engine swaps. Audio thread: the prepared (incoming) engine becomes
    // active; the replaced one goes to the outgoing holder when its lock is
    // free, else to the incoming holder. Never waits: false when the slot's
    // active lock is not free, so the next block tries again.
    bool SwapInIncomingFromAudio(size_t slot);
    // The two exchanges of a swap, on the audio thread under the slot's
    // active lock (TryLockActiveSlotFromAudio). The active engine moves to
    // the outgoing holder only when the outgoing lock is the audio side's
    // already or can be taken now; false when it could not.
    bool ExchangeActiveAndOutgoingFromAudio(size_t slot);
    void ExchangeActiveAndIncoming(size_t slot);
    // The same exchanges on the message thread while nothing processes.
    void SwapInIncoming(size_t slot);
    // Message thread: every engine left in an incoming holder goes back to
    // the cache or is destroyed.
    void RetireIncomingEngines();
    // Message thread: once a slot's engine finished an asynchronous load,
    // its duration goes to the statistics (under each slot's lock).
    void ReportFinishedLoads();
    // Message thread: takes the active lock within timeout; false when the
    // audio thread kept it that long (the hold request is withdrawn).
    bool TryLockActiveSlotFor(size_t slot, std::chrono::milliseconds timeout);

    // Engine-cache settings: the transition kind (0 none, 1
    // "switch_at_first_note", 2 "play_both", 3 "auto") and whether a slot
    // whose engine still loads does not count as ready.
    void SetTransitionSettings(int32_t kind, bool waitForAsyncLoad)
    {
        mTransitionPolicy = kind;
        mWaitForAsyncLoad = waitForAsyncLoad;
    }
    int32_t GetTransitionKind() const { return mTransitionPolicy; }
    bool GetCacheFlag() const { return mWaitForAsyncLoad; }

    size_t GetSlotCount() const { return mActiveSlots.size(); }
    SlotEngine& ActiveSlot(size_t slot) { return mActiveSlots[slot]; }
    SlotEngine& TransitionSlot(size_t slot) { return mTransitionSlots[slot]; }
    SlotEngine& ExchangeSlot(size_t slot) { return mExchangeSlots[slot]; }
    bool IsLoaded() const { return mLoaded; }
    float GetSampleRate() const { return mSampleRate; }
    IPlugInsOwner* GetOwner() const { return mOwner; }
    const ProcessorDescriptors& Descriptors() const { return *mDescriptors; }
    bool HasFactories(int32_t processorId) const { return mPlugInFactories.count(processorId) != 0; }

private:
    struct OwnedFactories
    {
        std::unique_ptr<Processor::IProcessorFactory> preProcessorFactory;
        std::unique_ptr<Processor::IProcessorFactory> processorFactory;
    };

    static void Lock(std::atomic<uint32_t>& lock, std::atomic<uint8_t>& request);
    static bool TryLockFor(std::atomic<uint32_t>& lock, std::atomic<uint8_t>& request,
                           std::chrono::milliseconds timeout);
    static bool TryLockFromAudio(std::atomic<uint32_t>& lock, const std::atomic<uint8_t>& request);

    size_t CountActiveEngines(int32_t processorId) const;
    size_t CountSlotEngines() const;
    int32_t MainProcessorId() const;
    bool EvictOne();
    void CreateCacheEngineJob(SlotEngine& record, int32_t processorId);
    void WarmUp(PlugInHandler& handler);
    void BuildReadBackLists(SlotEngine& record, ParameterDescriptors& registry, uint32_t slot);
    void LockAllReadBack(uint32_t value);
    void UnlockAllReadBack();
    bool SendInitialValue(PlugInHandler& handler, PlugInHandler* preHandler,
                          const ParamDescriptor& descriptor, uint32_t paramId);
    void SendListedValues(SlotEngine& record, ParameterDescriptors& registry, uint32_t slot,
                          ParameterDescriptors::SendListSet sendListSet,
                          const std::function<void()>& callback);
    // A bound copy of the slot's preset-loading parameter when the engine takes it.
    std::optional<ParamDescriptor> BindSlotPresetLoading(PlugInHandler& handler,
                                                         ParameterDescriptors& registry, uint32_t slot);

    const ProcessorDescriptors* mDescriptors;
    IPlugInsOwner* mOwner = nullptr;
    IStatisticsSink* mStatistics = nullptr;
    // Raised by an engine's handler on the audio thread when a load ends.
    std::atomic<bool> mLoadFinished{false};
    float mSampleRate = 44100.0f;
    // Engines are prepared once the host gives its rate: preparing them at
    // the default first doubles the cost of every new instance.
    bool mSampleRateGiven = false;
    uint32_t mMaxBlockSize = 0;
    bool mMaxBlockSizeSet = false;
    bool mLoaded = false;
    int32_t mTransitionPolicy = 0;
    bool mWaitForAsyncLoad = false;
    std::vector<std::unique_ptr<DynamicLibrary>> mLibraries;
    std::map<int32_t, OwnedFactories> mPlugInFactories;
    std::unique_ptr<PrePlugInHandler> mPreProcessorHandler;
    // Pool threads may create the shared pre-processor handler together.
    std::mutex mHandlerCreation;
    std::vector<SlotEngine> mActiveSlots;
    std::vector<SlotEngine> mTransitionSlots;
    std::vector<SlotEngine> mExchangeSlots;
    // Members go in reverse order: cached and retired engines first, then
    // the slots, the pre-processor handler, the factories and last the
    // libraries, so no library closes while something made from it lives.
    uint32_t mCapacity = 0;
    CacheLimitMap mCacheConfig;
    PluginCache mCache;
    std::array<std::atomic<uint32_t>, kMaxSlots> mReadBackLocks{};
    // A is written by the audio thread, B read by the message thread.
    std::vector<SlotReadBackLists> mReadBackA;
    std::vector<SlotReadBackLists> mReadBackB;
    std::atomic<bool> mReadBackReady{false};
    // The silent first block of a bound engine.
    std::unique_ptr<ProcessDataWithBuffers> mWarmUpData;
    std::vector<float> mWarmUpSamples;
    std::vector<float*> mWarmUpInputs;
    std::vector<float*> mWarmUpOutputs;
    std::vector<float*> mWarmUpFeedback;
    std::array<std::atomic<uint32_t>, kMaxSlots> mActiveLocks{};
    std::array<std::atomic<uint8_t>, kMaxSlots> mActiveRequests{};
    std::array<std::atomic<uint32_t>, kMaxSlots> mTransitionLocks{};
    std::array<std::atomic<uint8_t>, kMaxSlots> mTransitionRequests{};
};

} // namespace Brenvik::WrapperLib
