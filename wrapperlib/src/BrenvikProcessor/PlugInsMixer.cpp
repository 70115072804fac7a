/*
 * Renders a host block through up to three engine slots, with four lanes that each carry one
 * engine for that block. Lane 0 takes slot 0's active engine and lane 3 its outgoing one; lanes 1
 * and 2 serve slots 1 and 2, or both engines of one of them during a crossfade. Process tries the
 * slot locks without waiting, renders lanes 1 and 2 before lanes 0 and 3, reads engine values back
 * and then releases the locks. The caller's EngineTransitionState carries phases, fades and
 * readiness from block to block. An optional worker thread can render lane 2.
 */
#include "wrapperlib/src/BrenvikProcessor/PlugInsMixer.h"

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/BrenvikProcessor/IEngineHostController.h"
#include "wrapperlib/src/BrenvikProcessor/IStatisticsSink.h"
#include "wrapperlib/src/BrenvikProcessor/LaneWorker.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The order must match the kMeasure constants. RenderLane adds the slot, and 3 more for an
// outgoing engine, to kMeasureSlot0, so the three primed names have to follow the three plain
// ones: slot 1's outgoing engine is 4 places after slot0.
const std::vector<std::string>& MeasureNames()
{
    static const std::vector<std::string> names = {
        "process",    "slot0",      "slot1",      "slot2",      "slot0'",      "slot1'",      "slot2'",
        "audio wait", "callback",   "slot1 wait", "slot2 wait", "slot1 sleep", "slot2 sleep"};
    return names;
}

int64_t NanosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

void AddInto(float* destination, const float* source, uint32_t samples)
{
    for (uint32_t i = 0; i < samples; ++i)
        destination[i] += source[i];
}

} // namespace

// The records and buffers are allocated here, so the audio thread has them ready. The lanes' aux
// and input pointers start at the sink, so they hold a valid address before a lane is first
// prepared.
PlugInsMixer::PlugInsMixer(PlugInsManager& manager, ProcessDataManager& processData)
    : mManager(manager), mProcessData(processData), mScratch(std::make_unique<ProcessDataWithBuffers>()),
      mBuffers(std::make_unique<std::array<StereoBuffer, 3>>()),
      mPerf(PerfLogger::Register(MeasureNames(), PerfMeasureSet::kMicroseconds))
{
    for (MixerLane& lane : mLanes)
    {
        lane.aux.fill(mSink.data());
        lane.inputs.fill(mSink.data());
    }
}

PlugInsMixer::~PlugInsMixer()
{
    // The worker must be joined before the locks go, since it may still be rendering an engine
    // that a lane has locked.
    StopWorker();
    ReleaseLaneLocks();
}

// Neither index is checked here: buffer must be 0 to 2.
const float* PlugInsMixer::GetSlotBuffer(uint32_t buffer, uint32_t channel) const
{
    StereoBuffer& stereo = (*mBuffers)[buffer];
    return stereo.Channel(channel);
}

// Engines from version 3 on take the rate from the record itself, older ones from its header. A
// lane without a handler falls back to the header.
float PlugInsMixer::GetRecordSampleRate(const MixerLane& lane)
{
    const bool transport = lane.handler != nullptr && lane.handler->GetInfo().mVersion >= 3;
    return transport ? lane.record->sampleRate : lane.record->Header().sampleRate;
}

void PlugInsMixer::SetSampleRate(std::optional<uint32_t> maxBlockSize, float rate)
{
    BRENVIK_LOG("init", kLogNotice, "PlugInsMixer : set sample rate to ", rate);
    mSampleRate = rate;
    mManager.SetSampleRate(rate, maxBlockSize);
    // About 30 ms in samples, 1440 at 48 kHz. The counter restarts because what it had gathered
    // belongs to the old rate.
    mReadBackPeriod = static_cast<int32_t>(rate * 0.030000001f);
    mReadBackCounter = 0;
}

// Turns the worker thread on or off. Turning it on starts a thread only when there are two or more
// slots and none is running, so mThreadsRunning can be 1 without a worker; Process therefore tests
// mWorker itself.
void PlugInsMixer::SetThreadCount(bool on)
{
    const size_t slotCount = mManager.GetSlotCount();
    if (on)
    {
        if (slotCount >= 2 && mWorker == nullptr)
        {
            MixerLane& lane = mLanes[kWorkerLane];
            mStopWorker.store(0, std::memory_order_release);
            lane.done.store(0, std::memory_order_release);
            WakeLaneWorker(lane);
            mWorker = std::make_unique<std::thread>(RunLaneWorker, this, kWorkerLane);
            // Waits until the new thread has stored 1 in done, so that the worker is up before a
            // block can hand it a lane.
            while (lane.done.load(std::memory_order_acquire) != 1)
                _mm_pause();
        }
    }
    else if (mThreadsRunning != 0)
    {
        MixerLane& lane0 = mLanes[0];
        if (lane0.active != 0)
            ReleaseLaneLock(lane0);
        lane0.active = 0;
        // The next block sets the time budgets again.
        lane0.record->frameCount = 0;
        mPerf->Stop(kMeasureCallback);
        // Joined before the remaining locks are released and the lanes are marked inactive, so the
        // worker no longer uses them.
        StopWorker();
        ReleaseLaneLocks();
        for (MixerLane& lane : mLanes)
            lane.active = 0;
    }
    mThreadsRunning = on ? 1 : 0;
}

void PlugInsMixer::StopWorker()
{
    // The flag is set before the wake-up so that the woken thread finds it and leaves its loop;
    // otherwise join would not return. Without a worker only the flag changes, and SetThreadCount
    // clears it before it starts the next thread.
    mStopWorker.store(1, std::memory_order_release);
    if (mWorker == nullptr)
        return;
    MixerLane& lane = mLanes[kWorkerLane];
    lane.done.store(0, std::memory_order_release);
    WakeLaneWorker(lane);
    mWorker->join();
    mWorker.reset();
}

// Returns null for a slot out of range and for an empty slot. The slot keeps ownership and no lock
// is taken, so the pointer must not outlive the engine in that slot.
PlugInHandler* PlugInsMixer::GetSlotHandler(uint32_t slot)
{
    if (slot >= mManager.GetSlotCount())
    {
        BRENVIK_LOG("process", kLogError, "invalid processor slot id");
        return nullptr;
    }
    return mManager.ActiveSlot(slot).handler.get();
}

bool PlugInsMixer::CreateSlotParameterPacket(uint32_t slot, const ParamDescriptor& descriptor,
                                             Processor::ParamChange& packet, float value)
{
    if (slot >= mManager.GetSlotCount())
        return false;
    PlugInHandler* handler = mManager.ActiveSlot(slot).handler.get();
    return handler != nullptr && handler->CreateParameterPacket(descriptor, packet, value);
}

void PlugInsMixer::ReleaseLaneLock(MixerLane& lane)
{
    // Can be called again without harm: holdsLock makes the second call do nothing. The lane's
    // slot and fromTransition must still be those it was locked with, since they choose which lock
    // is released.
    if (lane.holdsLock == 0)
        return;
    if (lane.fromTransition != 0)
        mManager.UnlockTransitionSlot(lane.slot);
    else
        mManager.UnlockActiveSlot(lane.slot);
    lane.holdsLock = 0;
}

void PlugInsMixer::ReleaseLaneLocks()
{
    for (MixerLane& lane : mLanes)
        ReleaseLaneLock(lane);
}

// Audio thread.
void PlugInsMixer::FlushParameters(Steinberg::Vst::IParameterChanges* changes)
{
    for (uint32_t slot = 0; slot < mManager.GetSlotCount(); ++slot)
    {
        // The audio thread does not wait for a slot that is in use elsewhere; that slot is passed
        // over in this flush.
        if (!mManager.TryLockActiveSlotFromAudio(slot))
            continue;
        PlugInHandler* handler = mManager.ActiveSlot(slot).handler.get();
        if (handler != nullptr && handler->IsInitialized())
            FlushSlotParameters(changes, slot, *handler);
        mManager.UnlockActiveSlot(slot);
    }
}

// Audio thread, holding the slot's active lock.
bool PlugInsMixer::FlushSlotParameters(Steinberg::Vst::IParameterChanges* changes, uint32_t slot,
                                       PlugInHandler& handler)
{
    // Slot 0 borrows lane 0's record and keeps its MIDI and output counts as they stand. The other
    // slots share the scratch record, so whatever the previous slot left in it is cleared first.
    ProcessDataWithBuffers& pd = slot == 0 ? *mLanes[0].record : *mScratch;
    pd.paramChangeCount = 0;
    pd.DataIn().count = 0;
    if (slot != 0)
    {
        pd.midiEventCount = 0;
        pd.midiOutCount = 0;
        pd.outParamChangeCount = 0;
        pd.DataOut().count = 0;
    }
    mProcessData.SetUpParams(changes, pd, slot, handler);
    bool fastFade = false;
    // The call stands on the left of the || so that each change reaches the engine, even after an
    // earlier one has asked for the fast fade.
    for (uint32_t i = 0; i < pd.paramChangeCount; ++i)
        fastFade = handler.SetParameterChange(pd.paramChanges[i]) || fastFade;
    // The editor's data payloads go back to the message thread to be freed,
    // as after a rendered block.
    DataPacketList& dataIn = pd.DataIn();
    ProcessDataManager::SlotQueues& queues = mProcessData.GetQueues(slot);
    for (uint32_t i = 0; i < dataIn.count; ++i)
    {
        Processor::OutputPacket& packet = dataIn.items[i];
        // SetParameterString gets the address of a copy, so the size queued for release below is
        // the packet's own.
        auto size = static_cast<uint32_t>(packet.size);
        handler.SetParameterString(static_cast<uint32_t>(packet.id), packet.data, &size);
        queues.mReleaseQueue.Push({packet.id, packet.size,
                                   static_cast<uint8_t*>(const_cast<void*>(packet.data))});
    }
    pd.paramChangeCount = 0;
    // The payloads now belong to the release queue. Emptying the list keeps them from being
    // applied or released a second time.
    dataIn.count = 0;
    return fastFade;
}

bool PlugInsMixer::AllSlotsReady(const EngineTransitionState& ts) const
{
    // Looks at no more than the first three slots. The answer also needs mSlot0HasEngine, which
    // Process clears and sets again while it visits slot 0, so it is meaningful only after that
    // point of the block.
    const size_t count = std::min<size_t>(mManager.GetSlotCount(), 3);
    for (size_t k = 0; k < count; ++k)
        if (ts.slotReady[k] == 0)
            return false;
    return mSlot0HasEngine;
}

void PlugInsMixer::StartFastFade(EngineTransitionState& ts, uint32_t slot)
{
    // A fade of kind 2 becomes kind 1 at its current gain: at 0.4 it goes on from 0.4 without a
    // jump. With no fade running, one starts from full gain. A fade of kind 1 is left alone, so
    // repeated requests do not restart it.
    if (ts.fadeKind[slot] == 2)
    {
        ts.fadeKind[slot] = 1;
    }
    else if (ts.fadeKind[slot] == 0)
    {
        ts.fadeKind[slot] = 1;
        ts.fadeGain[slot] = 1.0f;
    }
}

// Audio thread: a slot whose new engine may still be loading.
void PlugInsMixer::HandleLoadingSlot(uint32_t slot, Steinberg::Vst::ProcessData& host, EngineTransitionState& ts)
{
    if (slot >= mManager.GetSlotCount())
    {
        BRENVIK_RT_LOG("process", kLogError, "invalid processor slot id");
        // Counted as ready so that a slot that does not exist holds nothing up.
        ts.slotReady[slot] = 1;
        ts.slotLoading[slot] = 0;
        return;
    }
    if (!mManager.TryLockActiveSlotFromAudio(slot))
    {
        // The lock is busy, so nothing is known about the engine. The slot counts as not ready,
        // and a later block tries again.
        ts.slotReady[slot] = 0;
        ts.slotLoading[slot] = 0;
        return;
    }
    PlugInHandler* handler = mManager.ActiveSlot(slot).handler.get();
    bool loading = false;
    const bool initialised = handler != nullptr && handler->IsInitialized();
    if (slot == 0 && handler != nullptr)
        mSlot0HasEngine = true;
    if (initialised)
    {
        if (host.inputParameterChanges != nullptr && host.inputParameterChanges->getParameterCount() > 0)
        {
            const bool fastFade = FlushSlotParameters(host.inputParameterChanges, slot, *handler);
            // A pending request survives an engine that does not ask for a fade; any other value
            // is replaced by this engine's answer.
            if (ts.fadeRequest != 1)
                ts.fadeRequest = fastFade ? 1 : 0;
        }
        loading = handler->UpdateAsyncLoadState();
    }
    ts.slotLoading[slot] = loading ? 1 : 0;
    // The slot is held back only while an initialised engine is loading and waitForLoading is set.
    // An empty slot is ready, and so is a loading one when waitForLoading is 0.
    ts.slotReady[slot] = (!loading || !initialised || ts.waitForLoading == 0) ? 1 : 0;
    mManager.UnlockActiveSlot(slot);
}

// Audio thread.
bool PlugInsMixer::TryTakeActive(uint32_t laneIndex, uint32_t slot, EngineTransitionState& ts)
{
    MixerLane& lane = mLanes[laneIndex];
    // The lane is cleared first, so any failure below leaves it inactive. On success it keeps the
    // slot's lock, which Process releases after the whole block is rendered.
    lane.active = 0;
    lane.slot = slot;
    lane.fromTransition = 0;
    lane.handler = nullptr;
    if (slot >= mManager.GetSlotCount())
    {
        BRENVIK_RT_LOG("process", kLogError, "invalid processor slot id");
        return false;
    }
    const bool locked = mManager.TryLockActiveSlotFromAudio(slot);
    ts.slotReady[slot] = locked ? 1 : 0;
    ts.slotLoading[slot] = 0;
    if (!locked)
        return false;
    lane.holdsLock = 1;
    PlugInHandler* handler = mManager.ActiveSlot(slot).handler.get();
    if (slot == 0 && handler != nullptr)
        mSlot0HasEngine = true;
    if (handler != nullptr && handler->IsInitialized())
    {
        lane.handler = handler;
        lane.active = 1;
        ts.slotLoading[slot] = handler->UpdateAsyncLoadState() ? 1 : 0;
        return true;
    }
    // An empty or uninitialised slot has nothing to render, so its lock is given back at once.
    ReleaseLaneLock(lane);
    return false;
}

// Audio thread, lanes 1 and 2 (slot and fromTransition already chosen).
int32_t PlugInsMixer::AcquireLane(uint32_t laneIndex, Steinberg::Vst::ProcessData& host,
                                  EngineTransitionState& ts)
{
    // Returns PrepareLane's result, which Process later passes to RouteLaneMidi, or 0 when the
    // lane got no engine.
    MixerLane& lane = mLanes[laneIndex];
    if (lane.fromTransition == 0)
        return TryTakeActive(laneIndex, lane.slot, ts) ? PrepareLane(laneIndex, host, ts) : 0;

    lane.active = 0;
    lane.handler = nullptr;
    if (lane.slot < mManager.GetSlotCount() && mManager.TryLockTransitionSlotFromAudio(lane.slot))
    {
        lane.holdsLock = 1;
        PlugInHandler* handler = mManager.TransitionSlot(lane.slot).handler.get();
        if (handler != nullptr && handler->IsInitialized())
        {
            lane.handler = handler;
            lane.active = 1;
            return PrepareLane(laneIndex, host, ts);
        }
        ReleaseLaneLock(lane);
    }
    // Nothing left to fade out: the outgoing engine is gone.
    if (ts.policy == 0 || AllSlotsReady(ts))
    {
        // Kind 1 at gain 0 is a fade that has already reached its end, so the transition need not
        // wait for an engine that no longer sounds.
        ts.fadeKind[lane.slot] = 1;
        ts.fadeGain[lane.slot] = 0.0f;
    }
    return 0;
}

int64_t PlugInsMixer::RenderLane(uint32_t laneIndex)
{
    MixerLane& lane = mLanes[laneIndex];
    // Plain slots come first and outgoing ones three further on, in the order of MeasureNames.
    const uint32_t measure = kMeasureSlot0 + lane.slot + 3u * lane.fromTransition;
    mPerf->Start(measure);
    const auto start = std::chrono::steady_clock::now();
    lane.handler->Process(*lane.record);
    const int64_t nanoseconds = NanosecondsSince(start);
    mPerf->Stop(measure);
    const Rebufferizer& rebufferizer = lane.handler->GetRebufferizer();
    // The cost is spread over the samples the engine really rendered, which can differ from the
    // host's block. Two engine blocks of 32 in 128000 ns give 2000 ns per sample. If no engine
    // block was due the result is 0, which also avoids a division by zero.
    const int64_t engineSamples = static_cast<int64_t>(rebufferizer.GetBlocksThisCall()) *
                                  static_cast<int64_t>(rebufferizer.GetInfo().mBlockSize);
    lane.nsPerSample = engineSamples > 0 ? nanoseconds / engineSamples : 0;
    return nanoseconds;
}

// Returns true when slot 0 had an engine to render, active or outgoing. An empty slot 0 therefore
// gives false even if slots 1 and 2 have engines.
bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts)
{
    const int32_t samples = host.numSamples;
    MixerLane& lane0 = mLanes[0];
    MixerLane& lane3 = mLanes[3];
    // Lane 0's record still holds the previous block's length, so the time budgets are set again
    // only when the length changes. 480 samples at 48 kHz give 10000 microseconds, passed on as
    // 10000000 ns.
    if (static_cast<uint32_t>(samples) != lane0.record->frameCount)
    {
        const auto periodMicros = static_cast<int64_t>(static_cast<float>(samples) * 1000000.0f / mSampleRate);
        for (uint32_t measure = 0; measure <= kMeasureAudioWait; ++measure)
            mPerf->SetReferenceDuration(measure, periodMicros * 1000);
    }
    // Stopping and starting together makes this measure run from one call to the next, so it shows
    // the spacing of the host's callbacks.
    mPerf->Stop(kMeasureCallback);
    mPerf->Start(kMeasureCallback);
    mPerf->Start(kMeasureProcess);
    const auto processStart = std::chrono::steady_clock::now();

    // Checked before a lock is taken or a buffer written, since the slot buffers are filled for n
    // samples below.
    if (samples < 0 || static_cast<uint32_t>(samples) > kMaxBlockSize)
    {
        BRENVIK_RT_LOG("process", kLogError, "PlugInsMixer : the requested buffer period is too high : ", samples);
        return false;
    }
    const auto n = static_cast<uint32_t>(samples);
    const size_t slotCount = mManager.GetSlotCount();
    const bool offline = host.processMode == Steinberg::Vst::kOffline;

    bool result = false;
    try
    {
        IEngineHostController* controller = mProcessData.GetEngineHost();
        if (host.processContext != nullptr && controller != nullptr)
        {
            const bool playing = (host.processContext->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
            // The latch makes the reset happen once per start: of the blocks stopped, playing,
            // playing, only the second resets the table. An offline render counts as playing.
            if ((playing || offline) && !controller->IsTransportLatched())
            {
                controller->ResetControllerValueTable();
                controller->SetTransportLatched(true);
            }
            else if (!playing && !offline)
            {
                controller->SetTransportLatched(false);
            }
        }

        // Offline renders run faster than real time; only one host reads back there.
        if ((!offline || ts.hostKind == 4) && mReadBackPeriod > 0)
        {
            mReadBackCounter += samples;
            // With a period of 1440 and blocks of 512 the counter reaches 1536 on the third block,
            // which marks the slots due and leaves 96. The loop handles blocks longer than the
            // period: 4000 marks them once and leaves 1120.
            if (mReadBackCounter > mReadBackPeriod)
            {
                mReadBackDue.fill(1);
                while (mReadBackCounter > mReadBackPeriod)
                    mReadBackCounter -= mReadBackPeriod;
            }
        }

        mWorkerLoad = 0.0f;
        if (slotCount >= 2 && n > 0)
        {
            // Buffer 0 belongs to slot 1 and buffer 1 to slot 2. Clearing them means that a slot
            // without a rendered engine gives silence instead of the previous block's sound.
            for (size_t buffer = 0; buffer + 1 < slotCount && buffer < 2; ++buffer)
            {
                std::fill_n((*mBuffers)[buffer].left.begin(), n, 0.0f);
                std::fill_n((*mBuffers)[buffer].right.begin(), n, 0.0f);
            }
        }

        mSlot0HasEngine = false;
        if (ts.phase[0] == 1)
        {
            // In phase 1 slot 0's new engine is only watched while it loads, and the outgoing one
            // plays on lane 3. In phase 2 both are rendered, and in phase 0 the active one alone.
            lane0.active = 0;
            HandleLoadingSlot(0, host, ts);
        }
        else if (lane0.active != 0)
        {
            // Lane 0 rendered this engine in the last block, so slot 0 counts as ready;
            // TryTakeActive below corrects this if the lock is busy now.
            ts.slotReady[0] = 1;
        }
        else
        {
            HandleLoadingSlot(0, host, ts);
        }
        for (uint32_t slot = 1; slot < slotCount && slot < 3; ++slot)
        {
            ts.slotReady[slot] = 1;
            if (ts.phase[slot] == 1)
                HandleLoadingSlot(slot, host, ts);
        }

        if (ts.phase[0] != 1 && TryTakeActive(0, 0, ts))
            RouteLaneMidi(0, PrepareLane(0, host, ts), host, ts);

        if (ts.phase[0] == 0)
        {
            lane3.active = 0;
        }
        else
        {
            lane3.active = 0;
            lane3.handler = nullptr;
            lane3.slot = 0;
            lane3.fromTransition = 1;
            if (slotCount == 0)
            {
                BRENVIK_RT_LOG("process", kLogError, "invalid processor slot id");
            }
            else if (mManager.TryLockTransitionSlotFromAudio(0))
            {
                lane3.holdsLock = 1;
                PlugInHandler* handler = mManager.TransitionSlot(0).handler.get();
                if (handler != nullptr && handler->IsInitialized())
                {
                    lane3.handler = handler;
                    lane3.active = 1;
                }
                else
                {
                    ReleaseLaneLock(lane3);
                }
            }
            if (lane3.active != 0)
            {
                RouteLaneMidi(3, PrepareLane(3, host, ts), host, ts);
            }
            else
            {
                // The outgoing engine cannot be rendered, so slot 0's fade starts right here. The
                // pending request is dropped because this takes its place.
                ts.fadeRequest = 0;
                StartFastFade(ts, 0);
            }
        }

        if (lane0.active == 0 && lane3.active == 0)
        {
            if (ts.phase[0] == 0)
                mLanes[1].active = mLanes[2].active = 0;
        }
        else
        {
            MixerLane& lane1 = mLanes[1];
            MixerLane& lane2 = mLanes[2];
            if (slotCount >= 2)
            {
                // Slot 1 is crossfading and needs both lanes, so slot 2 is not rendered in this
                // block.
                if (ts.phase[1] == 2)
                {
                    lane1.slot = 1;
                    lane1.fromTransition = 1;
                    lane2.slot = 1;
                    lane2.fromTransition = 0;
                    // The active engine is acquired first. This sets slotReady for the slot, which
                    // the outgoing lane reads through AllSlotsReady when its engine is gone. The
                    // crossfade of slot 2 below keeps the same order with the lanes swapped.
                    mLaneMidiState[2] = AcquireLane(2, host, ts);
                    mLaneMidiState[1] = AcquireLane(1, host, ts);
                }
                else
                {
                    if (ts.phase[2] == 2)
                    {
                        lane1.slot = 2;
                        lane1.fromTransition = 0;
                        lane2.slot = 2;
                        lane2.fromTransition = 1;
                    }
                    else
                    {
                        lane1.slot = 1;
                        // Outside a crossfade each slot has its own lane. A slot in phase 1 still
                        // plays its outgoing engine while the new one loads.
                        lane1.fromTransition = ts.phase[1] != 0 ? 1 : 0;
                        lane2.slot = 2;
                        lane2.fromTransition = ts.phase[2] != 0 ? 1 : 0;
                    }
                    mLaneMidiState[1] = AcquireLane(1, host, ts);
                    mLaneMidiState[2] = AcquireLane(2, host, ts);
                }
            }

            if (lane1.active != 0)
            {
                RouteLaneMidi(1, mLaneMidiState[1], host, ts);
                RenderLane(1);
                FinishLane(1, host, ts);
            }
            if (lane2.active != 0)
            {
                RouteLaneMidi(2, mLaneMidiState[2], host, ts);
                if (ts.workerEnabled != 0 && lane1.active != 0 && mWorker != nullptr)
                {
                    // Cleared before the wake-up; a 1 left from the previous block would end the
                    // wait below before the worker had rendered anything.
                    lane2.done.store(0, std::memory_order_release);
                    WakeLaneWorker(lane2);
                    mPerf->Start(kMeasureAudioWait);
                    while (lane2.done.load(std::memory_order_acquire) != 1)
                        _mm_pause();
                    mPerf->Stop(kMeasureAudioWait);
                    FinishLane(2, host, ts);
                    // ReportLoad compares this with the load of the whole block and averages the
                    // larger.
                    mWorkerLoad = std::max(mWorkerLoad, lane2.load);
                }
                else
                {
                    RenderLane(2);
                    FinishLane(2, host, ts);
                }
            }

            if (ts.phase[0] != 2 && slotCount >= 2)
            {
                StereoBuffer& b0 = (*mBuffers)[0];
                StereoBuffer& b1 = (*mBuffers)[1];
                // Both lanes rendered the same slot, so their sounds are added in that slot's own
                // buffer: buffer 0 for slot 1, buffer 1 for slot 2. This comes before lanes 0 and
                // 3 are rendered.
                if (ts.phase[1] == 2)
                {
                    AddInto(b0.left.data(), b1.left.data(), n);
                    AddInto(b0.right.data(), b1.right.data(), n);
                }
                else if (ts.phase[2] == 2)
                {
                    AddInto(b1.left.data(), b0.left.data(), n);
                    AddInto(b1.right.data(), b0.right.data(), n);
                }
            }

            if (lane0.active != 0)
            {
                RenderLane(0);
                FinishLane(0, host, ts);
            }
            if (lane3.active != 0)
            {
                RenderLane(3);
                FinishLane(3, host, ts);
                // In phase 2 slot 0's two engines sound together, and the outgoing one is added
                // from buffer 2 to the host's first bus. Two channels at most are mixed, and null
                // channel pointers are skipped.
                if (ts.phase[0] == 2 && host.numOutputs > 0 && host.outputs != nullptr)
                {
                    Steinberg::Vst::AudioBusBuffers& bus = host.outputs[0];
                    const auto channels = static_cast<uint32_t>(std::max(bus.numChannels, 0));
                    for (uint32_t c = 0; c < channels && c < 2 && bus.channelBuffers32 != nullptr; ++c)
                        if (bus.channelBuffers32[c] != nullptr)
                            AddInto(bus.channelBuffers32[c], (*mBuffers)[2].Channel(c), n);
                }
            }

            for (uint32_t index = 0; index < kLaneCount; ++index)
            {
                MixerLane& lane = mLanes[index];
                // Outgoing engines are not read back. The mark is cleared only when the read-back
                // succeeds, so a slot that was locked or failed stays due for the next block. This
                // must run while the lanes still hold their locks.
                if (lane.active != 0 && lane.fromTransition == 0 && lane.slot < 3 && mReadBackDue[lane.slot] != 0 &&
                    mManager.ReadBackSlot(lane.slot))
                    mReadBackDue[lane.slot] = 0;
            }

            if (ts.startCrossfade != 0)
            {
                // Changed after rendering, so the crossfade begins with the next block and this
                // one keeps a single lane layout.
                for (int32_t& phase : ts.phase)
                    if (phase == 1)
                        phase = 2;
                ts.startCrossfade = 0;
            }
            if (ts.fadeRequest == 1 && (ts.policy == 0 || AllSlotsReady(ts)))
            {
                // A request that has to wait for the slots stays at 1 and is tested again next
                // block. Slot 0 comes first: while it is in transition, the fades of slots 1 and 2
                // are not started here.
                ts.fadeRequest = 0;
                if (ts.phase[0] != 0)
                {
                    StartFastFade(ts, 0);
                }
                else
                {
                    for (uint32_t slot = 1; slot < 3; ++slot)
                        if (ts.phase[slot] != 0)
                            StartFastFade(ts, slot);
                }
            }
            result = true;
        }
    }
    catch (...)
    {
        // An exception must not leave a slot locked, or later attempts to take it would keep
        // failing.
        ReleaseLaneLocks();
        throw;
    }
    ReleaseLaneLocks();

    const int64_t nanoseconds = NanosecondsSince(processStart);
    mPerf->Stop(kMeasureProcess);
    ReportLoad(nanoseconds, n, host);
    return result;
}

// Audio thread: the load average, its periodic report to the "CPU"
// parameter and the block's statistics record.
void PlugInsMixer::ReportLoad(int64_t processNanoseconds, uint32_t samples, Steinberg::Vst::ProcessData& host)
{
    if (samples > 0)
    {
        // The share of real time used: 480 samples at 48 kHz last 10 ms, so 2.5 ms of work is
        // 0.25. An average of 0.35 then moves to 0.1 * 0.25 + 0.9 * 0.35 = 0.34. Empty blocks are
        // left out, which also avoids dividing by zero.
        const float blockLoad = 1e-9f * static_cast<float>(processNanoseconds) * mSampleRate /
                                static_cast<float>(samples);
        mLoadAverage = 0.1f * std::max(blockLoad, mWorkerLoad) + 0.9f * mLoadAverage;
        mLoadSamples += static_cast<float>(samples);
    }
    // One report for each half second of audio, not of clock time: at 48 kHz that is 24000
    // samples, or 50 blocks of 480.
    if (mLoadSamples >= 0.5f * mSampleRate)
    {
        mLoadSamples = 0.0f;
        mLastReportedLoad = mLoadAverage;
        // Until the controller names its "CPU" parameter there is nowhere to report to.
        if (mCpuParamId != kUnsetParamId &&
            !mProcessData.GetQueues(0).mParamOutputQueue.Push(
                {static_cast<int32_t>(mCpuParamId), 0, mLastReportedLoad}))
            BRENVIK_RT_LOG("parameters", kLogError, "ProcessDataManager", ':', 1069, " [",
                           "AddParameterPacketOnOutputQueue", "] ",
                           "No more space available in the parameter output queue");
    }

    if (mStatistics == nullptr || !mStatistics->IsEnabled())
        return;
    ProcessStatisticsRecord record;
    record.processMilliseconds = static_cast<float>(processNanoseconds) * 1e-6f;
    // Lanes that did not run are reported as 0, because their nsPerSample still holds the value of
    // an earlier block.
    for (uint32_t index = 0; index < kLaneCount; ++index)
        record.laneMicrosPerSample[index] =
            mLanes[index].active != 0 ? static_cast<float>(mLanes[index].nsPerSample) * 0.001f : 0.0f;
    record.sampleCount = static_cast<uint16_t>(samples);
    record.inputBusCount = static_cast<uint16_t>(std::max(host.numInputs, 0));
    record.sampleRate = mSampleRate;
    // Once per process: a full sink stays full for a while.
    static std::atomic<bool> warned{false};
    // The push comes first in the condition, so the record is offered for each block, and the
    // warning flag is touched only after a failure.
    if (!mStatistics->PushProcessStatistics(record) && !warned.exchange(true))
    {
        BRENVIK_RT_LOG("process", kLogWarning, "PlugInsMixer: Statistics queue is full.");
    }
}

} // namespace Brenvik::WrapperLib
