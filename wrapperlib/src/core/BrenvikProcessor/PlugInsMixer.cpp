#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"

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
#include "wrapperlib/src/core/BrenvikProcessor/IEngineHostController.h"
#include "wrapperlib/src/core/BrenvikProcessor/IStatisticsSink.h"
#include "wrapperlib/src/core/BrenvikProcessor/LaneWorker.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

const std::vector<std::string>& MeasureNames()
{
    static const std::vector<std::string> names = {
        "process",    "slot0",    "slot1",      "slot2",      "slot0'",      "slot1'",     "slot2'",
        "audio wait", "callback", "slot1 wait", "slot2 wait", "slot1 sleep", "slot2 sleep"};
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

PlugInsMixer::PlugInsMixer(PlugInsManager& manager, ProcessDataManager& processData)
    : mManager(manager), mProcessData(processData), mScratch(std::make_unique<ProcessDataWithBuffers>()),
      mBuffers(std::make_unique<std::array<StereoBuffer, 3>>()),
      mPieces(std::make_unique<HostBlockPieces>(static_cast<int32_t>(kMaxBlockSize))),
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
    mProcessData.DetachMixer(this);
    StopWorker();
    ReleaseLaneLocks();
}

const float* PlugInsMixer::GetSlotBuffer(uint32_t buffer, uint32_t channel) const
{
    StereoBuffer& stereo = (*mBuffers)[buffer];
    return stereo.Channel(channel);
}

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
    mPerf->SetName("process@" + std::to_string(static_cast<int64_t>(rate)));
    mReadBackPeriod = static_cast<int32_t>(rate * kReadBackPeriodSeconds);
    mReadBackCounter = 0;
}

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
        StopWorker();
        ReleaseLaneLocks();
        for (MixerLane& lane : mLanes)
            lane.active = 0;
    }
    mThreadsRunning = on ? 1 : 0;
}

void PlugInsMixer::StopWorker()
{
    mStopWorker.store(1, std::memory_order_release);
    if (mWorker == nullptr)
        return;
    MixerLane& lane = mLanes[kWorkerLane];
    lane.done.store(0, std::memory_order_release);
    WakeLaneWorker(lane);
    mWorker->join();
    mWorker.reset();
}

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
        if (!mManager.TryLockActiveSlotFromAudio(slot))
            continue;
        PlugInHandler* handler = mManager.ActiveSlot(slot).handler.get();
        if (handler != nullptr && handler->IsInitialized())
            FlushSlotParameters(changes, slot, *handler);
        mManager.UnlockActiveSlot(slot);
    }
}

// Audio thread.
void PlugInsMixer::HoldEvents(Steinberg::Vst::IEventList& events)
{
    for (uint32_t slot = 0; slot < mManager.GetSlotCount(); ++slot)
    {
        if (!mManager.TryLockActiveSlotFromAudio(slot))
            continue;
        PlugInHandler* handler = mManager.ActiveSlot(slot).handler.get();
        if (handler != nullptr && handler->IsInitialized())
            mProcessData.HoldHostEvents(events, slot);
        mManager.UnlockActiveSlot(slot);
    }
}

// Audio thread, holding the slot's active lock.
bool PlugInsMixer::FlushSlotParameters(Steinberg::Vst::IParameterChanges* changes, uint32_t slot,
                                       PlugInHandler& handler)
{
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
    for (uint32_t i = 0; i < pd.paramChangeCount; ++i)
        fastFade = handler.SetParameterChange(pd.paramChanges[i]) || fastFade;
    // The editor's data payloads go back to the message thread to be freed,
    // as after a rendered block.
    DataPacketList& dataIn = pd.DataIn();
    ProcessDataManager::SlotQueues& queues = mProcessData.GetQueues(slot);
    for (uint32_t i = 0; i < dataIn.count; ++i)
    {
        Processor::OutputPacket& packet = dataIn.items[i];
        auto size = static_cast<uint32_t>(packet.size);
        handler.SetParameterString(static_cast<uint32_t>(packet.id), packet.data, &size);
        queues.mReleaseQueue.Push(
            {packet.id, packet.size, static_cast<uint8_t*>(const_cast<void*>(packet.data))});
    }
    pd.paramChangeCount = 0;
    dataIn.count = 0;
    return fastFade;
}

bool PlugInsMixer::AllSlotsReady(const EngineTransitionState& ts) const
{
    const size_t count = std::min<size_t>(mManager.GetSlotCount(), kMixedSlots);
    for (size_t k = 0; k < count; ++k)
        if (ts.slotReady[k] == 0)
            return false;
    return mSlot0HasEngine;
}

void PlugInsMixer::StartFastFade(EngineTransitionState& ts, uint32_t slot)
{
    // A slow fade, or a fade-in, goes on from its gain.
    if (ts.fadeKind[slot] == EngineTransitionState::kFadeSlow ||
        ts.fadeKind[slot] == EngineTransitionState::kFadeIn)
    {
        ts.fadeKind[slot] = EngineTransitionState::kFadeFast;
    }
    else if (ts.fadeKind[slot] == EngineTransitionState::kFadeNone)
    {
        ts.fadeKind[slot] = EngineTransitionState::kFadeFast;
        ts.fadeGain[slot] = 1.0f;
    }
}

// Audio thread: a slot whose new engine may still be loading. It takes the
// host's changes at once only when it renders nothing this block.
void PlugInsMixer::HandleLoadingSlot(uint32_t slot, Steinberg::Vst::ProcessData& host,
                                     EngineTransitionState& ts, bool takeChanges)
{
    if (slot >= mManager.GetSlotCount())
    {
        BRENVIK_RT_LOG("process", kLogError, "invalid processor slot id");
        ts.slotReady[slot] = 1;
        ts.slotLoading[slot] = 0;
        return;
    }
    if (!mManager.TryLockActiveSlotFromAudio(slot))
    {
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
        if (takeChanges && host.inputParameterChanges != nullptr &&
            host.inputParameterChanges->getParameterCount() > 0)
        {
            const bool fastFade = FlushSlotParameters(host.inputParameterChanges, slot, *handler);
            if (ts.fadeRequest != 1)
                ts.fadeRequest = fastFade ? 1 : 0;
        }
        loading = handler->UpdateAsyncLoadState();
        if (loading)
            handler->StepAsyncLoad();
    }
    ts.slotLoading[slot] = loading ? 1 : 0;
    ts.slotReady[slot] = (!loading || !initialised || ts.waitForLoading == 0) ? 1 : 0;
    mManager.UnlockActiveSlot(slot);
}

// Audio thread.
bool PlugInsMixer::TryTakeActive(uint32_t laneIndex, uint32_t slot, EngineTransitionState& ts)
{
    MixerLane& lane = mLanes[laneIndex];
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
    ReleaseLaneLock(lane);
    return false;
}

// Audio thread, lanes 1 and 2 (slot and fromTransition already chosen).
int32_t PlugInsMixer::AcquireLane(uint32_t laneIndex, Steinberg::Vst::ProcessData& host,
                                  EngineTransitionState& ts)
{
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
    if (ts.policy == EngineTransitionState::kPolicyNone || AllSlotsReady(ts))
    {
        ts.fadeKind[lane.slot] = EngineTransitionState::kFadeFast;
        ts.fadeGain[lane.slot] = 0.0f;
    }
    return 0;
}

int64_t PlugInsMixer::RenderLane(uint32_t laneIndex)
{
    MixerLane& lane = mLanes[laneIndex];
    const uint32_t measure = kMeasureSlot0 + lane.slot + 3u * lane.fromTransition;
    mPerf->Start(measure);
    const auto start = std::chrono::steady_clock::now();
    lane.handler->Process(*lane.record);
    const int64_t nanoseconds = NanosecondsSince(start);
    mPerf->Stop(measure);
    const Rebufferizer& rebufferizer = lane.handler->GetRebufferizer();
    const int64_t engineSamples = static_cast<int64_t>(rebufferizer.GetBlocksThisCall()) *
                                  static_cast<int64_t>(rebufferizer.GetInfo().mBlockSize);
    lane.nsPerSample = engineSamples > 0 ? nanoseconds / engineSamples : 0;
    return nanoseconds;
}

// Audio thread: the budgets of the measures follow the host's block length;
// the callback measure spans from one block's start to the next.
void PlugInsMixer::StartBlockMeasures(int32_t samples)
{
    if (static_cast<uint32_t>(samples) != mLanes[kMainLane].record->frameCount)
    {
        const auto periodMicros =
            static_cast<int64_t>(static_cast<float>(samples) * kMicrosecondsPerSecond / mSampleRate);
        for (uint32_t measure = 0; measure <= kMeasureAudioWait; ++measure)
            mPerf->SetReferenceDuration(measure, periodMicros * kNanosecondsPerMicrosecond);
    }
    mPerf->Stop(kMeasureCallback);
    mPerf->Start(kMeasureCallback);
    mPerf->Start(kMeasureProcess);
}

bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts)
{
    const int32_t samples = host.numSamples;
    // Before the block reads the host's changes of this call.
    mBlocksBegun.fetch_add(1, std::memory_order_acq_rel);
    StartBlockMeasures(samples);
    const auto processStart = std::chrono::steady_clock::now();
    if (samples < 0 || static_cast<uint32_t>(samples) > kMaxBlockSize)
    {
        BRENVIK_RT_LOG("process", kLogError,
                       "PlugInsMixer : the requested buffer period is too high : ", samples);
        return false;
    }
    const auto n = static_cast<uint32_t>(samples);

    bool result = false;
    try
    {
        result = RenderBlock(host, n, ts);
    }
    catch (...)
    {
        ReleaseLaneLocks();
        throw;
    }
    ReleaseLaneLocks();

    const int64_t nanoseconds = NanosecondsSince(processStart);
    mPerf->Stop(kMeasureProcess);
    ReportLoad(nanoseconds, n, host);
    return result;
}

// Audio thread: the block's steps in order; false when slot 0 had nothing
// to render. Every lane lock taken here is released by the caller.
bool PlugInsMixer::RenderBlock(Steinberg::Vst::ProcessData& host, uint32_t samples, EngineTransitionState& ts)
{
    const bool offline = host.processMode == Steinberg::Vst::kOffline;
    UpdateTransportLatch(host, offline);
    AdvanceReadBackCounter(samples, offline, ts);
    mWorkerLoad = 0.0f;
    ClearSideChainBuffers(samples);

    mSlot0HasEngine = false;
    ServeLoadingSlots(host, ts);
    if (ts.phase[0] != EngineTransitionState::kPhaseLoading && TryTakeActive(kMainLane, 0, ts))
        RouteLaneMidi(kMainLane, PrepareLane(kMainLane, host, ts), host, ts);
    StartOutgoingLane(host, ts);

    if (mLanes[kMainLane].active == 0 && mLanes[kOutgoingLane].active == 0)
    {
        // Slots 1 and 2 only feed slot 0: without it they stay silent too.
        if (ts.phase[0] == EngineTransitionState::kPhaseSteady)
            mLanes[1].active = mLanes[2].active = 0;
        return false;
    }
    if (mManager.GetSlotCount() >= 2)
        AcquireSideLanes(host, ts);
    RenderSideLanes(host, ts);
    SumCrossfadingSlotBuffers(samples, ts);
    RenderSlot0Lanes(host, samples, ts);
    ReadBackDueSlots();
    AdvanceTransitions(ts);
    return true;
}

// Audio thread: the controller's MIDI values restart with the transport
// (or with an offline render), once per start.
void PlugInsMixer::UpdateTransportLatch(Steinberg::Vst::ProcessData& host, bool offline)
{
    IEngineHostController* controller = mProcessData.GetEngineHost();
    if (host.processContext == nullptr || controller == nullptr)
        return;
    const bool playing = (host.processContext->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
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

// Audio thread: marks every slot's read-back due once a period has passed.
void PlugInsMixer::AdvanceReadBackCounter(uint32_t samples, bool offline, const EngineTransitionState& ts)
{
    // Offline renders run faster than real time; only one host reads back there.
    if ((offline && ts.hostKind != kHostReadingBackOffline) || mReadBackPeriod <= 0)
        return;
    mReadBackCounter += static_cast<int32_t>(samples);
    if (mReadBackCounter > mReadBackPeriod)
    {
        mReadBackDue.fill(1);
        while (mReadBackCounter > mReadBackPeriod)
            mReadBackCounter -= mReadBackPeriod;
    }
}

// Audio thread: the buffers of slots 1 and 2 are summed into, so they start
// silent; only those of existing slots.
void PlugInsMixer::ClearSideChainBuffers(uint32_t samples)
{
    const size_t slotCount = mManager.GetSlotCount();
    if (slotCount < 2 || samples == 0)
        return;
    for (size_t buffer = 0; buffer + 1 < slotCount && buffer < kSideChainBuffers; ++buffer)
    {
        std::fill_n((*mBuffers)[buffer].left.begin(), samples, 0.0f);
        std::fill_n((*mBuffers)[buffer].right.begin(), samples, 0.0f);
    }
}

// Audio thread: the readiness of each slot for an engine change; slot 0's
// active engine counts as ready while lane 0 holds it from the last block.
void PlugInsMixer::ServeLoadingSlots(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts)
{
    MixerLane& main = mLanes[kMainLane];
    if (ts.phase[0] == EngineTransitionState::kPhaseLoading)
    {
        main.active = 0;
        HandleLoadingSlot(0, host, ts, /*takeChanges=*/true);
    }
    else if (main.active != 0)
    {
        ts.slotReady[0] = 1;
    }
    else
    {
        // Lane 0 takes the slot next, with the block's changes each in the
        // engine block its offset falls in: the first block after an
        // activation is timed as every other.
        HandleLoadingSlot(0, host, ts, /*takeChanges=*/false);
    }
    const size_t slotCount = mManager.GetSlotCount();
    for (uint32_t slot = 1; slot < slotCount && slot < kMixedSlots; ++slot)
    {
        ts.slotReady[slot] = 1;
        if (ts.phase[slot] == EngineTransitionState::kPhaseLoading)
            HandleLoadingSlot(slot, host, ts, /*takeChanges=*/true);
    }
}

// Audio thread: during an engine change of slot 0, lane 3 takes the
// outgoing engine; when it is gone the change fades out at once.
void PlugInsMixer::StartOutgoingLane(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts)
{
    MixerLane& outgoing = mLanes[kOutgoingLane];
    outgoing.active = 0;
    if (ts.phase[0] == EngineTransitionState::kPhaseSteady)
        return;
    outgoing.handler = nullptr;
    outgoing.slot = 0;
    outgoing.fromTransition = 1;
    if (mManager.GetSlotCount() == 0)
    {
        BRENVIK_RT_LOG("process", kLogError, "invalid processor slot id");
    }
    else if (mManager.TryLockTransitionSlotFromAudio(0))
    {
        outgoing.holdsLock = 1;
        PlugInHandler* handler = mManager.TransitionSlot(0).handler.get();
        if (handler != nullptr && handler->IsInitialized())
        {
            outgoing.handler = handler;
            outgoing.active = 1;
        }
        else
        {
            ReleaseLaneLock(outgoing);
        }
    }
    if (outgoing.active != 0)
    {
        RouteLaneMidi(kOutgoingLane, PrepareLane(kOutgoingLane, host, ts), host, ts);
    }
    else
    {
        ts.fadeRequest = 0;
        StartFastFade(ts, 0);
    }
}

// Audio thread: lanes 1 and 2 serve slots 1 and 2, or both engines of the
// one of them that cross-fades; the lane on the new engine is taken first.
void PlugInsMixer::AcquireSideLanes(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts)
{
    MixerLane& lane1 = mLanes[1];
    MixerLane& lane2 = mLanes[2];
    if (ts.phase[1] == EngineTransitionState::kPhaseCrossfade)
    {
        AssignLane(lane1, 1, true);
        AssignLane(lane2, 1, false);
        mLaneMidiState[2] = AcquireLane(2, host, ts);
        mLaneMidiState[1] = AcquireLane(1, host, ts);
        return;
    }
    if (ts.phase[2] == EngineTransitionState::kPhaseCrossfade)
    {
        AssignLane(lane1, 2, false);
        AssignLane(lane2, 2, true);
    }
    else
    {
        AssignLane(lane1, 1, ts.phase[1] != EngineTransitionState::kPhaseSteady);
        AssignLane(lane2, 2, ts.phase[2] != EngineTransitionState::kPhaseSteady);
    }
    mLaneMidiState[1] = AcquireLane(1, host, ts);
    mLaneMidiState[2] = AcquireLane(2, host, ts);
}

void PlugInsMixer::AssignLane(MixerLane& lane, uint32_t slot, bool fromTransition)
{
    lane.slot = slot;
    lane.fromTransition = fromTransition ? 1 : 0;
}

// Audio thread: lanes 1 and 2 render before slot 0, which hears them; lane
// 2 renders on the worker while lane 1 renders here.
void PlugInsMixer::RenderSideLanes(Steinberg::Vst::ProcessData& host, EngineTransitionState& ts)
{
    MixerLane& lane1 = mLanes[1];
    MixerLane& lane2 = mLanes[kWorkerLane];
    if (lane1.active != 0)
    {
        RouteLaneMidi(1, mLaneMidiState[1], host, ts);
        RenderLane(1);
        FinishLane(1, host, ts);
    }
    if (lane2.active == 0)
        return;
    RouteLaneMidi(kWorkerLane, mLaneMidiState[kWorkerLane], host, ts);
    if (ts.workerEnabled != 0 && lane1.active != 0 && mWorker != nullptr)
    {
        WaitForWorkerLane(lane2);
        FinishLane(kWorkerLane, host, ts);
        mWorkerLoad = std::max(mWorkerLoad, lane2.load);
    }
    else
    {
        RenderLane(kWorkerLane);
        FinishLane(kWorkerLane, host, ts);
    }
}

// Audio thread: hands the lane to the worker and spins until it is done.
void PlugInsMixer::WaitForWorkerLane(MixerLane& lane)
{
    lane.done.store(0, std::memory_order_release);
    WakeLaneWorker(lane);
    mPerf->Start(kMeasureAudioWait);
    while (lane.done.load(std::memory_order_acquire) != 1)
        _mm_pause();
    mPerf->Stop(kMeasureAudioWait);
}

// Audio thread: both engines of a cross-fading slot 1 or 2 rendered into
// their own buffers; slot 0 hears their sum in the buffer its inputs read
// (while slot 0 cross-fades itself, each of its engines hears one of them).
void PlugInsMixer::SumCrossfadingSlotBuffers(uint32_t samples, const EngineTransitionState& ts)
{
    if (ts.phase[0] == EngineTransitionState::kPhaseCrossfade || mManager.GetSlotCount() < 2)
        return;
    StereoBuffer& b0 = (*mBuffers)[0];
    StereoBuffer& b1 = (*mBuffers)[1];
    if (ts.phase[1] == EngineTransitionState::kPhaseCrossfade)
    {
        AddInto(b0.left.data(), b1.left.data(), samples);
        AddInto(b0.right.data(), b1.right.data(), samples);
    }
    else if (ts.phase[2] == EngineTransitionState::kPhaseCrossfade)
    {
        AddInto(b1.left.data(), b0.left.data(), samples);
        AddInto(b1.right.data(), b0.right.data(), samples);
    }
}

// Audio thread: slot 0's engines into the host's outputs; while both play,
// the outgoing one renders into its own buffer, added on top.
void PlugInsMixer::RenderSlot0Lanes(Steinberg::Vst::ProcessData& host, uint32_t samples,
                                    EngineTransitionState& ts)
{
    if (mLanes[kMainLane].active != 0)
    {
        RenderLane(kMainLane);
        FinishLane(kMainLane, host, ts);
    }
    if (mLanes[kOutgoingLane].active == 0)
        return;
    RenderLane(kOutgoingLane);
    FinishLane(kOutgoingLane, host, ts);
    if (ts.phase[0] != EngineTransitionState::kPhaseCrossfade || host.numOutputs <= 0 ||
        host.outputs == nullptr)
        return;
    Steinberg::Vst::AudioBusBuffers& bus = host.outputs[0];
    const auto channels = static_cast<uint32_t>(std::max(bus.numChannels, 0));
    for (uint32_t c = 0; c < channels && c < kStereo && bus.channelBuffers32 != nullptr; ++c)
        if (bus.channelBuffers32[c] != nullptr)
            AddInto(bus.channelBuffers32[c], (*mBuffers)[kOutgoingBuffer].Channel(c), samples);
}

// Audio thread: the engine values of the slots whose read-back is due go
// back to the controller, from the lanes that rendered their active engines.
void PlugInsMixer::ReadBackDueSlots()
{
    for (MixerLane& lane : mLanes)
    {
        if (lane.active != 0 && lane.fromTransition == 0 && lane.slot < kMixedSlots &&
            mReadBackDue[lane.slot] != 0 &&
            mManager.ReadBackSlot(lane.slot, {BlocksBegun(), mProcessData.ChangesTaken(lane.slot)}))
            mReadBackDue[lane.slot] = 0;
    }
}

// Audio thread: a cross-fade asked for during the block starts now, and a
// requested fast fade starts once every slot is ready (under a policy).
void PlugInsMixer::AdvanceTransitions(EngineTransitionState& ts)
{
    if (ts.startCrossfade != 0)
    {
        for (int32_t& phase : ts.phase)
            if (phase == EngineTransitionState::kPhaseLoading)
                phase = EngineTransitionState::kPhaseCrossfade;
        ts.startCrossfade = 0;
    }
    if (ts.fadeRequest != 1 || (ts.policy != EngineTransitionState::kPolicyNone && !AllSlotsReady(ts)))
        return;
    ts.fadeRequest = 0;
    if (ts.phase[0] != EngineTransitionState::kPhaseSteady)
    {
        StartFastFade(ts, 0);
        return;
    }
    for (uint32_t slot = 1; slot < kMixedSlots; ++slot)
        if (ts.phase[slot] != EngineTransitionState::kPhaseSteady)
            StartFastFade(ts, slot);
}

// Audio thread: the load average, its periodic report to the "CPU"
// parameter and the block's statistics record.
void PlugInsMixer::ReportLoad(int64_t processNanoseconds, uint32_t samples, Steinberg::Vst::ProcessData& host)
{
    if (samples > 0)
    {
        const float blockLoad = kSecondsPerNanosecond * static_cast<float>(processNanoseconds) * mSampleRate /
                                static_cast<float>(samples);
        mLoadAverage = kLoadNewWeight * std::max(blockLoad, mWorkerLoad) + kLoadPastWeight * mLoadAverage;
        mLoadSamples += static_cast<float>(samples);
    }
    if (mLoadSamples >= kLoadReportSeconds * mSampleRate)
    {
        mLoadSamples = 0.0f;
        mLastReportedLoad = mLoadAverage;
        // Until the controller names its "CPU" parameter there is nowhere to report to.
        const uint32_t cpuParamId = GetCpuParamId();
        if (cpuParamId != kUnsetParamId && !mProcessData.GetQueues(0).mParamOutputQueue.Push(
                                               {static_cast<int32_t>(cpuParamId), 0, mLastReportedLoad}))
            BRENVIK_RT_LOG_BARE("parameters", kLogError, "ProcessDataManager", ':', 1069, " [",
                                "AddParameterPacketOnOutputQueue", "] ",
                                "No more space available in the parameter output queue");
    }

    if (mStatistics == nullptr || !mStatistics->IsEnabled())
        return;
    ProcessStatisticsRecord record;
    record.processMilliseconds = static_cast<float>(processNanoseconds) * kMillisecondsPerNanosecond;
    for (uint32_t index = 0; index < kLaneCount; ++index)
        record.laneMicrosPerSample[index] =
            mLanes[index].active != 0
                ? static_cast<float>(mLanes[index].nsPerSample) * kMicrosecondsPerNanosecond
                : 0.0f;
    record.sampleCount = static_cast<uint16_t>(samples);
    record.inputBusCount = static_cast<uint16_t>(std::max(host.numInputs, 0));
    record.sampleRate = mSampleRate;
    // Once per process: a full sink stays full for a while.
    static std::atomic<bool> warned{false};
    if (!mStatistics->PushProcessStatistics(record) && !warned.exchange(true))
    {
        BRENVIK_RT_LOG("process", kLogWarning, "PlugInsMixer: Statistics queue is full.");
    }
}

} // namespace Brenvik::WrapperLib
