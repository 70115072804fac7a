#include <algorithm>
#include <cmath>
#include <utility>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

using Ts = EngineTransitionState;
// The MIDI gate of a lane (see ProcessDataManager::SetUpMidi); "open" lets
// every event through, and marks a play-both lane that waits for the old
// engine's notes to end.
constexpr int32_t kGateOpen = 0;
constexpr int32_t kGateArmed = ProcessDataManager::kMidiGateArmed;
constexpr int32_t kGateHolding = ProcessDataManager::kMidiGateHolding;
constexpr int32_t kGateOpenAwaitingRelease = 3;
constexpr int32_t kGateReleasing = ProcessDataManager::kMidiGateReleasing;

// The transport of the host's process context into the record: the header
// for processors older than version 3, the transport block from version 3.
// A tempo that is no number, or not above 0, would break every synced time
// from then on: the last tempo that was one plays on.
void WriteTransport(ProcessDataWithBuffers& pd, const Steinberg::Vst::ProcessContext& context,
                    int32_t version, float& lastTempo)
{
    using Steinberg::Vst::ProcessContext;
    const auto rate = static_cast<float>(context.sampleRate);
    const bool tempoValid = (context.state & ProcessContext::kTempoValid) != 0;
    const auto given = static_cast<float>(context.tempo);
    if (tempoValid && std::isfinite(given) && given > 0.0f)
        lastTempo = given;
    const float tempo = tempoValid ? lastTempo : 120.0f;
    const bool playing = (context.state & ProcessContext::kPlaying) != 0;
    if (version < 3)
    {
        ProcessHeader& header = pd.Header();
        header.sampleRate = rate;
        header.tempo = tempo;
        header.playing = playing ? 1 : 0;
        return;
    }
    pd.sampleRate = rate;
    pd.tempo = tempo;
    pd.playing = playing ? 1 : 0;
    const bool musicValid = (context.state & ProcessContext::kProjectTimeMusicValid) != 0 &&
                            std::isfinite(context.projectTimeMusic);
    if (playing && (!tempoValid || !musicValid))
        pd.position = static_cast<float>(context.projectTimeSamples) * tempo / (60.0f * rate);
    else
        pd.position = static_cast<float>(context.projectTimeMusic);
    if (!std::isfinite(pd.position))
        pd.position = 0.0f;
}

void EmptyLists(ProcessDataWithBuffers& pd)
{
    pd.midiEventCount = 0;
    pd.paramChangeCount = 0;
    pd.DataIn().count = 0;
    pd.outParamChangeCount = 0;
    pd.DataOut().count = 0;
    pd.midiOutCount = 0;
    if (pd.midiOutPortCount > ProcessDataWithBuffers::kSlotMidiListCount)
        BRENVIK_RT_LOG("midi", kLogError, "The engine requires ", pd.midiOutPortCount,
                       " slot midi outputs, but ProcessDataWithBuffers supports a maximum of ",
                       ProcessDataWithBuffers::kSlotMidiListCount);
    const uint32_t lists = std::min(pd.midiOutPortCount, ProcessDataWithBuffers::kSlotMidiListCount);
    for (uint32_t list = 0; list < lists; ++list)
        pd.SlotMidiList(list).count = 0;
}

} // namespace

// Audio thread: fills the lane's process record for this block; the lane's
// MIDI gate state.
int32_t PlugInsMixer::PrepareLane(uint32_t laneIndex, Steinberg::Vst::ProcessData& host,
                                  EngineTransitionState& ts)
{
    MixerLane& lane = mLanes[laneIndex];
    ProcessDataWithBuffers& pd = *lane.record;
    PlugInHandler& handler = *lane.handler;
    const Processor::Info_V6& info = handler.GetInfo();
    const int32_t version = info.mVersion;
    const uint32_t slot = lane.slot;
    const bool transition = lane.fromTransition != 0;
    const auto n = static_cast<uint32_t>(host.numSamples);

    pd.outputs = lane.outputs.data();
    pd.outputCount = 2;
    pd.inputs = lane.inputs.data();
    pd.inputCount = static_cast<uint32_t>(std::max(info.mInputNumber, 0));
    if (version >= 4)
    {
        pd.sideInputs = lane.aux.data();
        pd.sideInputCount = static_cast<uint32_t>(std::max(info.mSideInputNumber, 0));
    }
    if (version >= 5)
        pd.midiOutPortCount = static_cast<uint32_t>(std::max(info.mMidiOutputNumber, 0));
    pd.frameCount = n;

    const bool offline = host.processMode == Steinberg::Vst::kOffline;
    pd.Header().offline = offline ? 1 : 0;
    if (version >= 3)
        pd.processState = offline ? 1 : 0;
    if (host.processContext != nullptr)
        WriteTransport(pd, *host.processContext, version, mLastTempo);

    int32_t midiState = kGateOpen;
    if (transition && ts.policy != Ts::kPolicyNone)
    {
        const bool ready = AllSlotsReady(ts);
        const bool loading = ts.phase[slot] == Ts::kPhaseLoading;
        if (!loading || ready)
        {
            if (ts.policy == Ts::kPolicyFirstNote)
            {
                const bool fading = ts.fadeKind[0] != Ts::kFadeNone || ts.fadeKind[slot] != Ts::kFadeNone;
                midiState = ready ? (fading ? kGateHolding : kGateArmed) : kGateOpen;
            }
            else
            {
                midiState = loading ? kGateArmed : kGateOpenAwaitingRelease;
            }
        }
    }

    if (transition && ts.phase[slot] == Ts::kPhaseCrossfade)
    {
        mProcessData.SetUpAudio(host, pd, handler);
        EmptyLists(pd);
    }
    else
    {
        mProcessData.SetUpBrenvikProcessData(host, pd, slot, handler, !transition);
    }

    // Lanes 1 to 3 render into the slot buffers; lane 3 plays into the host's
    // outputs while slot 0's outgoing engine plays alone.
    if (laneIndex != kMainLane && !(laneIndex == kOutgoingLane && ts.phase[0] != Ts::kPhaseCrossfade))
    {
        StereoBuffer& buffer = (*mBuffers)[laneIndex - 1];
        lane.outputs[0] = buffer.left.data();
        lane.outputs[1] = buffer.right.data();
        pd.outputs = lane.outputs.data();
        pd.outputCount = 2;
    }

    if (slot == 0 && mManager.GetSlotCount() >= 2)
        SetSideChainInputs(laneIndex, ts);
    return midiState;
}

// Slot 0's inputs carry the outputs of slots 1 and 2, each as an L/R pair;
// during slot 0's cross-fade each of its two engines hears one of them.
void PlugInsMixer::SetSideChainInputs(uint32_t laneIndex, const EngineTransitionState& ts)
{
    MixerLane& lane = mLanes[laneIndex];
    const bool outgoing = laneIndex == kOutgoingLane;
    float* sink = mSink.data();
    float* b0[2] = {(*mBuffers)[0].left.data(), (*mBuffers)[0].right.data()};
    float* b1[2] = {(*mBuffers)[1].left.data(), (*mBuffers)[1].right.data()};
    float* sinkPair[2] = {sink, sink};
    float** pair1 = b0;
    float** pair2 = b1;
    if (ts.policy != Ts::kPolicyNone && ts.phase[0] == Ts::kPhaseCrossfade)
    {
        if (ts.phase[1] == Ts::kPhaseCrossfade)
        {
            pair1 = outgoing ? b0 : b1;
            pair2 = sinkPair;
        }
        else if (ts.phase[2] == Ts::kPhaseCrossfade)
        {
            pair1 = sinkPair;
            pair2 = outgoing ? b1 : b0;
        }
        else if (ts.phase[1] == Ts::kPhaseLoading)
        {
            pair1 = outgoing ? b0 : sinkPair;
            pair2 = outgoing ? sinkPair : b1;
        }
        else
        {
            pair1 = outgoing ? sinkPair : b0;
            pair2 = outgoing ? b1 : sinkPair;
        }
    }
    else if (ts.phase[1] == Ts::kPhaseCrossfade)
    {
        pair2 = sinkPair;
    }
    else if (ts.phase[2] == Ts::kPhaseCrossfade)
    {
        pair1 = sinkPair;
    }
    lane.inputs = {pair1[0], pair1[1], pair2[0], pair2[1]};
    ProcessDataWithBuffers& pd = *lane.record;
    pd.inputs = lane.inputs.data();
    pd.inputCount = 2 * (static_cast<uint32_t>(mManager.GetSlotCount()) - 1);
}

// Audio thread: the lane's MIDI for this block, and the fades that the
// first note of a new engine or the end of the old engine's notes start.
void PlugInsMixer::RouteLaneMidi(uint32_t laneIndex, int32_t laneMidiState, Steinberg::Vst::ProcessData& host,
                                 EngineTransitionState& ts)
{
    MixerLane& lane = mLanes[laneIndex];
    ProcessDataWithBuffers& pd = *lane.record;
    const uint32_t slot = lane.slot;
    const bool outgoingFading = lane.fromTransition != 0 && ts.phase[slot] == Ts::kPhaseCrossfade;
    int32_t state = laneMidiState;
    if (outgoingFading)
    {
        // The outgoing engine gets no new notes, only the releases of its own.
        if (slot == 0)
        {
            const ProcessDataWithBuffers& main = *mLanes[0].record;
            for (uint32_t i = 0; i < main.midiEventCount; ++i)
            {
                const Processor::MidiEvent& event = main.midiEvents[i];
                if (!IsNoteOffEvent(event) || pd.midiEventCount >= ProcessDataWithBuffers::kMidiCapacity)
                    continue;
                pd.midiEvents[pd.midiEventCount++] = event;
                const uint8_t note = event.data[1] & 0x7F;
                if (ts.heldNotes.test(note))
                {
                    ts.heldNotes.reset(note);
                    --ts.heldNoteCount;
                }
            }
        }
    }
    else
    {
        mProcessData.SetUpMidi(host, pd, slot, *lane.handler, state);
    }

    if (laneMidiState == kGateArmed && state == kGateHolding)
    {
        if (ts.policy == Ts::kPolicyPlayBoth)
        {
            ts.startCrossfade = 1;
        }
        else if (ts.policy == Ts::kPolicyFirstNote && (slot == 0 || ts.phase[slot] != Ts::kPhaseSteady))
        {
            ts.fadeRequest = 0;
            StartFastFade(ts, ts.phase[0] != Ts::kPhaseSteady ? 0 : slot);
        }
    }
    else if (ts.policy == Ts::kPolicyPlayBoth &&
             (laneMidiState == kGateOpenAwaitingRelease || laneMidiState == kGateReleasing))
    {
        const uint32_t sounding = outgoingFading ? static_cast<uint32_t>(std::max(ts.heldNoteCount, 0))
                                                 : mProcessData.GetHeldNotes(slot).mCount;
        if (sounding == 0)
        {
            ts.fadeRequest = 0;
            const uint32_t fading = ts.phase[0] == Ts::kPhaseCrossfade ? 0 : slot;
            if (ts.fadeKind[fading] == Ts::kFadeNone)
            {
                ts.fadeKind[fading] = Ts::kFadeSlow;
                ts.fadeGain[fading] = 1.0f;
            }
        }
    }
}

// Audio thread: the lane's outputs to the queues, then the fade of an
// outgoing engine.
void PlugInsMixer::FinishLane(uint32_t laneIndex, Steinberg::Vst::ProcessData& host,
                              EngineTransitionState& ts)
{
    MixerLane& lane = mLanes[laneIndex];
    mProcessData.TearDownBrenvikProcessData(*lane.record, host, lane.slot, *lane.handler,
                                            lane.fromTransition == 0);
    // While a change plays both engines the new one is heard whole.
    if (ts.policy != Ts::kPolicyNone && lane.fromTransition == 0 && ts.phase[lane.slot] != Ts::kPhaseSteady)
        return;
    // Until the engine's sound of the new values comes out, the output still
    // carries the old sound, which a fade-in from 0 would bring back.
    if (lane.fromTransition == 0 && std::exchange(ts.fadeInFromSilence[lane.slot], 0) != 0 &&
        ts.fadeKind[lane.slot] == Ts::kFadeIn)
        ts.fadeGain[lane.slot] =
            -static_cast<float>(lane.handler->GetRebufferizer().GetNewValuesDelay()) * ts.fastStep;
    ApplyFade(lane, static_cast<uint32_t>(host.numSamples), ts);
}

void PlugInsMixer::ApplyFade(MixerLane& lane, uint32_t samples, const EngineTransitionState& ts)
{
    const uint32_t slot = lane.slot;
    const int32_t kind = ts.fadeKind[slot];
    if (kind == Ts::kFadeNone)
        return;
    const float gain = ts.fadeGain[slot];
    const float step = kind == Ts::kFadeSlow ? ts.slowStep : ts.fastStep;
    if (kind == Ts::kFadeIn && gain >= 1.0f)
        return;
    // The slot's own engine fades out for new values, which it takes with
    // the next block: the rest of its ramp ends with this block, so that no
    // silence is left between the two sounds.
    const bool endsWithBlock = kind == Ts::kFadeFast && lane.fromTransition == 0 &&
                               ts.phase[slot] == Ts::kPhaseSteady &&
                               gain <= static_cast<float>(samples) * step;
    ProcessDataWithBuffers& pd = *lane.record;
    for (uint32_t channel = 0; channel < pd.outputCount && pd.outputs != nullptr; ++channel)
    {
        float* out = pd.outputs[channel];
        if (out == nullptr)
            continue;
        if (kind == Ts::kFadeIn)
        {
            for (uint32_t i = 0; i < samples; ++i)
                out[i] *= std::clamp(gain + static_cast<float>(i) * step, 0.0f, 1.0f);
            continue;
        }
        if (gain <= 0.0f)
        {
            std::fill_n(out, samples, 0.0f);
            continue;
        }
        if (endsWithBlock)
        {
            for (uint32_t i = 0; i < samples; ++i)
                out[i] *= std::clamp(std::min(gain, static_cast<float>(samples - i) * step), 0.0f, 1.0f);
            continue;
        }
        for (uint32_t i = 0; i < samples; ++i)
            out[i] *= std::clamp(gain - static_cast<float>(i) * step, 0.0f, 1.0f);
    }
}

} // namespace Brenvik::WrapperLib
