#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ProcessInputs.h"
#include "wrapperlib/src/core/VST3/SafetyClip.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kMaxScratchBlock = 4095;
// How long an activation waits for the message thread to let go of a slot.
constexpr std::chrono::milliseconds kActivationLockWait{2000};

// Calls work(buffers, channel samples) for every output channel the host gave.
template <typename Work> void ForEachOutputChannel(Steinberg::Vst::ProcessData& data, Work&& work)
{
    if (data.outputs == nullptr)
        return;
    for (int32_t bus = 0; bus < data.numOutputs; ++bus)
    {
        Steinberg::Vst::AudioBusBuffers& buffers = data.outputs[bus];
        if (buffers.channelBuffers32 == nullptr)
            continue;
        for (int32_t channel = 0; channel < buffers.numChannels; ++channel)
        {
            if (buffers.channelBuffers32[channel] != nullptr)
                work(buffers, buffers.channelBuffers32[channel]);
        }
    }
}

void ClearOutputs(Steinberg::Vst::ProcessData& data)
{
    ForEachOutputChannel(data, [&data](Steinberg::Vst::AudioBusBuffers&, float* samples)
                         { std::memset(samples, 0, sizeof(float) * static_cast<size_t>(data.numSamples)); });
}

// Each output bus says which of its channels are silent, every sample 0, and
// only those, whatever flags the host left in it: a host that skips silent
// buffers drops none that sounds. Audio thread.
void WriteSilenceFlags(Steinberg::Vst::ProcessData& data)
{
    if (data.outputs == nullptr)
        return;
    const auto samples = static_cast<size_t>(std::max(data.numSamples, 0));
    for (int32_t bus = 0; bus < data.numOutputs; ++bus)
    {
        Steinberg::Vst::AudioBusBuffers& buffers = data.outputs[bus];
        uint64_t flags = 0;
        const int32_t channels = buffers.channelBuffers32 != nullptr ? std::min(buffers.numChannels, 64) : 0;
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            const float* channelSamples = buffers.channelBuffers32[channel];
            if (channelSamples != nullptr && std::all_of(channelSamples, channelSamples + samples,
                                                         [](float sample) { return sample == 0.0f; }))
                flags |= uint64_t{1} << channel;
        }
        buffers.silenceFlags = flags;
    }
}

// At a rate the engine does not run at, the host gets silence: the engine
// is given no notes (the host's nor the editor's), so that its meters, scope
// and envelopes show that silence too; its values and engine changes still
// reach it. The host's events are back when the block is done. Audio thread.
class NotesWithheld
{
public:
    NotesWithheld(Steinberg::Vst::ProcessData& block, ProcessDataManager* processData, bool withheld)
        : mBlock(block), mEvents(block.inputEvents)
    {
        if (!withheld)
            return;
        block.inputEvents = nullptr;
        if (processData == nullptr)
            return;
        for (uint32_t slot = 0; slot < ProcessDataManager::kQueueSlotCount; ++slot)
        {
            ProcessDataManager::SlotQueues& queues = processData->GetQueues(slot);
            queues.mUiMidiQueue.Flush();
            queues.mHeldBackMidiQueue.Flush();
        }
    }
    ~NotesWithheld() { mBlock.inputEvents = mEvents; }
    NotesWithheld(const NotesWithheld&) = delete;
    NotesWithheld& operator=(const NotesWithheld&) = delete;

private:
    Steinberg::Vst::ProcessData& mBlock;
    Steinberg::Vst::IEventList* const mEvents;
};

bool HasNoteEvent(Steinberg::Vst::IEventList* events)
{
    if (events == nullptr)
        return false;
    const int32_t count = events->getEventCount();
    for (int32_t k = 0; k < count; ++k)
    {
        Steinberg::Vst::Event event{};
        if (events->getEvent(k, event) != Steinberg::kResultOk)
            continue;
        if (event.type == Steinberg::Vst::Event::kNoteOnEvent ||
            event.type == Steinberg::Vst::Event::kNoteOffEvent)
            return true;
    }
    return false;
}

// A host that renders in place hands the same memory as input and output:
// the engine reads copies of such channels, so its writes cannot corrupt its
// input. Made per piece of a long host block, so that the copies never need
// more than a piece; the host's pointers are back when the piece is done.
class AliasedInputCopies
{
public:
    AliasedInputCopies(Steinberg::Vst::ProcessData& block, ProcessInputs& inputs) : mInputs(inputs)
    {
        if (block.numInputs < 1 || block.inputs == nullptr || block.inputs[0].channelBuffers32 == nullptr ||
            block.inputs[0].numChannels > 2 || block.numOutputs < 1 || block.outputs == nullptr ||
            block.outputs[0].channelBuffers32 == nullptr)
            return;
        float** host = block.inputs[0].channelBuffers32;
        const int32_t channels = std::min(block.inputs[0].numChannels, block.outputs[0].numChannels);
        bool copied = false;
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            float* input = host[channel];
            std::vector<float>& scratch = inputs.mScratch[static_cast<size_t>(channel)];
            const bool fits = block.numSamples > 0 && static_cast<size_t>(block.numSamples) <= scratch.size();
            if (input != nullptr && input == block.outputs[0].channelBuffers32[channel] && fits)
            {
                std::memcpy(scratch.data(), input, sizeof(float) * static_cast<size_t>(block.numSamples));
                inputs.mPointers[static_cast<size_t>(channel)] = scratch.data();
                copied = true;
            }
            else
            {
                inputs.mPointers[static_cast<size_t>(channel)] = input;
            }
        }
        if (!copied)
            return;
        mBus = &block.inputs[0];
        mHost = host;
        mBus->channelBuffers32 = inputs.mPointers.data();
    }
    ~AliasedInputCopies()
    {
        if (mBus != nullptr)
            mBus->channelBuffers32 = mHost;
        mInputs.mPointers = {};
    }
    AliasedInputCopies(const AliasedInputCopies&) = delete;
    AliasedInputCopies& operator=(const AliasedInputCopies&) = delete;

private:
    ProcessInputs& mInputs;
    Steinberg::Vst::AudioBusBuffers* mBus = nullptr;
    float** mHost = nullptr;
};

bool IsStereo(Steinberg::Vst::SpeakerArrangement arrangement)
{
    return std::popcount(static_cast<uint64_t>(arrangement)) == 2;
}

} // namespace

bool BaseController::HasProcessInput(const Steinberg::Vst::ProcessData& data) const
{
    const bool hostInput =
        (data.inputEvents != nullptr && data.inputEvents->getEventCount() > 0) ||
        (data.inputParameterChanges != nullptr && data.inputParameterChanges->getParameterCount() > 0);
    return hostInput || (mProcessDataManager != nullptr && mProcessDataManager->HasPendingInput()) ||
           !mEngineSwitch.IsAtRest();
}

Steinberg::tresult PLUGIN_API BaseController::process(Steinberg::Vst::ProcessData& data)
{
    mEngineSwitch.MarkProcessingStarted();
    mProcessInputs.mProcessedSinceTaken.store(1, std::memory_order_release);

    Steinberg::tresult result = Steinberg::kResultOk;
    try
    {
        if (data.numSamples < 1 || data.numOutputs < 1 || data.outputs == nullptr)
        {
            if (data.inputParameterChanges != nullptr && mPlugInsMixer != nullptr)
                mPlugInsMixer->FlushParameters(data.inputParameterChanges);
            // Hosts flush with such calls: a note-off dropped here would
            // leave its note sounding for ever.
            if (data.inputEvents != nullptr && mPlugInsMixer != nullptr)
                mPlugInsMixer->HoldEvents(*data.inputEvents);
        }
        else if (mPlugInsMixer != nullptr && mPlugInsManager != nullptr)
        {
            // A block longer than the mixer takes plays as blocks it takes.
            mPlugInsMixer->ForEachBlockPiece(
                data,
                [this](Steinberg::Vst::ProcessData& block)
                {
                    const AliasedInputCopies copies(block, mProcessInputs);
                    bool rendered = false;
                    // A state applied as a faded change keeps its values from
                    // the engine until it is whole: the engine plays on
                    // meanwhile.
                    if (!mHostState.IsStateRestoring() || mEngineSwitch.HoldsSlotValues(0))
                    {
                        mEngineRest.FollowTransport(
                            block.processContext != nullptr &&
                            (block.processContext->state & Steinberg::Vst::ProcessContext::kPlaying) != 0);
                        if (mEngineRest.MayRest(HasProcessInput(block)))
                        {
                            // Silent for long, nothing to play: the engines rest.
                            mEngineSwitch.SetEngineActive(false);
                        }
                        else
                        {
                            const NotesWithheld withheld(block, mProcessDataManager.get(),
                                                         !mMessages.IsSampleRateSupported());
                            mEngineSwitch.ServeEngineSwaps();
                            mEngineSwitch.StartSlotFades();
                            rendered = mPlugInsMixer->Process(block, mEngineSwitch.GetTransitionState());
                            mEngineSwitch.AdvanceSlotFades(block.numSamples);
                            mEngineSwitch.AnswerEngineRequests();
                            mEngineSwitch.SetEngineActive(rendered);
                            if (rendered)
                                mEngineRest.AfterBlock(block.outputs[0].channelBuffers32,
                                                       block.outputs[0].numChannels, block.numSamples);
                            else
                                mEngineRest.Wake();
                        }
                    }
                    if (!mInitialised || !mMessages.IsSampleRateSupported() || !rendered)
                        ClearOutputs(block);
                });
        }
        else
        {
            // Nothing would write the host's buffers.
            ClearOutputs(data);
        }
        mAudioPreview.MixUrlAudioPlayer(data);

        if (HasNoteEvent(data.inputEvents))
            mEngineHost.NoteMidiEvent();
    }
    catch (const std::exception& error)
    {
        BRENVIK_RT_LOG_BARE("internal", kLogError, "assert fail  => ", "false",
                            "\nat file : ", "BaseControllerProcess.cpp", ":", __LINE__,
                            "\nError in BaseController process : ", error.what());
        result = Steinberg::kResultFalse;
    }
    catch (...)
    {
        BRENVIK_RT_LOG_BARE("internal", kLogError, "assert fail  => ", "false",
                            "\nat file : ", "BaseControllerProcess.cpp", ":", __LINE__,
                            "\nUnknown error in BaseController process");
        result = Steinberg::kResultFalse;
    }

    if (data.numSamples > 0)
        ForEachOutputChannel(data, [&data](Steinberg::Vst::AudioBusBuffers&, float* samples)
                             { SafetyClip(samples, data.numSamples); });
    WriteSilenceFlags(data);

    return result;
}

Steinberg::tresult PLUGIN_API BaseController::setupProcessing(Steinberg::Vst::ProcessSetup& setup)
{
    BRENVIK_LOG_AT("init", kLogNotice, " [", "setupProcessing", "] ");
    // The rate sets the engine block, and a fixed-block promise may remove
    // its lag: both move the latency.
    const Steinberg::uint32 latencyBefore = getLatencySamples();
    Steinberg::tresult result = Steinberg::kResultOk;
    try
    {
        if (canProcessSampleSize(setup.symbolicSampleSize) != Steinberg::kResultTrue)
        {
            BRENVIK_LOG_AT("init", kLogError, " [", "setupProcessing", "] ",
                           "AudioEffect::setupProcessing failed ");
            result = Steinberg::kResultFalse;
        }
        else
        {
            processSetup = setup;
        }

        const auto rate = static_cast<float>(setup.sampleRate);
        const bool wasSupported = mMessages.IsSampleRateSupported();
        // A NaN rate is outside every range.
        mMessages.CheckSampleRate(std::isnan(rate) ? -1.0 : static_cast<double>(rate));
        if (!mMessages.IsSampleRateSupported())
        {
            // The engine renders nothing at this rate: the host learns it
            // here rather than from silence. The set-up still goes on at the
            // nearest rate, for a host that processes anyway. A host that
            // asks again and again is told in the log once.
            if (wasSupported)
                BRENVIK_LOG_AT("init", kLogError, " [", "setupProcessing", "] ", "sample rate ",
                               setup.sampleRate, " Hz refused: the engine runs from ",
                               mMessages.GetMinSampleRate(), " to ", mMessages.GetMaxSampleRate(), " Hz");
            result = Steinberg::kResultFalse;
        }
        const float clamped =
            std::isnan(rate) ? mMessages.GetMinSampleRate()
                             : std::clamp(rate, mMessages.GetMinSampleRate(), mMessages.GetMaxSampleRate());

        if (mPlugInsMixer != nullptr)
        {
            std::optional<uint32_t> blockSize;
            if (mHostName == kStandaloneHostName && setup.maxSamplesPerBlock >= 1 &&
                setup.maxSamplesPerBlock <= kMaxScratchBlock)
                blockSize = static_cast<uint32_t>(setup.maxSamplesPerBlock);
            mPlugInsMixer->SetSampleRate(blockSize, clamped);
            mEngineRest.SetSampleRate(clamped);
        }
        else
        {
            BRENVIK_LOG_AT("init", kLogError, " [", "setupProcessing", "] ",
                           "No plugin mixer at this stage ");
        }

        if (mProcessDataManager != nullptr)
        {
            mProcessDataManager->SetFeedbackRingsRate(clamped);
            BindEngineStreams();
        }

        // Longer blocks play in pieces: the copies of aliased inputs never
        // need more than a piece, whatever maximum the host names.
        const auto block = static_cast<size_t>(std::max<Steinberg::int32>(setup.maxSamplesPerBlock, 0));
        for (std::vector<float>& buffer : mProcessInputs.mScratch)
        {
            buffer.resize(std::min<size_t>(block, PlugInsMixer::kMaxBlockSize));
            buffer.shrink_to_fit();
        }
        mAudioPreview.PrepareUrlAudioPlayer(static_cast<int32_t>(block), clamped);

        EngineTransitionState& transition = mEngineSwitch.GetTransitionState();
        transition.fastStep = static_cast<float>(200.00000447034847 / static_cast<double>(clamped));
        transition.slowStep = 0.5f / clamped;
        mSetUpRefused = result != Steinberg::kResultOk;
        RestartIfLatencyChanged(latencyBefore);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("internal", kLogError, "setupProcessing failed: ", error.what());
        result = Steinberg::kResultFalse;
        mSetUpRefused = true;
    }
    catch (...)
    {
        BRENVIK_LOG_AT("internal", kLogError, "setupProcessing failed");
        result = Steinberg::kResultFalse;
        mSetUpRefused = true;
    }
    return result;
}

void BaseController::BindEngineStreams()
{
    const size_t slots = mPlugInsManager != nullptr ? mPlugInsManager->GetSlotCount() : 1;
    for (uint32_t slot = 0; slot < slots && slot < InternalParamIds::kSlotCount; ++slot)
    {
        const int32_t instrument = mSlots[slot].mInstrumentId;
        if (slot != 0 && instrument == 0)
            continue;
        BindSlotEngineStreams(static_cast<uint32_t>(instrument), slot);
    }
}

void BaseController::BindSlotEngineStreams(uint32_t instrument, uint32_t slot)
{
    // A description that gives two streams one number costs its stream
    // views, not the set-up or the engine change.
    try
    {
        mEngineHost.SendEngineStreamsToController(instrument, slot);
    }
    catch (const CException& error)
    {
        BRENVIK_LOG_AT("init", kLogError, " [", "setupProcessing", "] ", error.what());
    }
}

Steinberg::tresult PLUGIN_API BaseController::setActive(Steinberg::TBool state)
{
    // A host sends no note-off for a note it sent before deactivating (it
    // does so when its audio device or buffer size changes): what played
    // before ends when the instance is active again, so it starts silent.
    // Done here rather than at the deactivation, as the set-up a host makes
    // in between (a new rate) resets the engines itself.
    if (state != 0 && !mActive && mPlugInsManager != nullptr)
        mPlugInsManager->ResetEngines(kActivationLockWait);
    mActive = state != 0;
    // The MIDI output to the keyboards is made here, off the audio thread.
    if (state != 0 && mHardwareControls.FindOutputMidiManager() == nullptr)
    {
        try
        {
            mHardwareControls.GetOutputMidiManager();
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG_AT("midi", kLogWarning, "No MIDI output to the keyboards: ", error.what());
        }
    }
    if (mPlugInsMixer != nullptr)
        mPlugInsMixer->SetThreadCount(state != 0);
    if (state == 0)
    {
        mEngineSwitch.StopTransitions();
        if (mProcessDataManager != nullptr)
            for (uint32_t slot = 0; slot < ProcessDataManager::kQueueSlotCount; ++slot)
            {
                mProcessDataManager->GetHeldNotes(slot) = ProcessDataManager::HeldNotes{};
                mProcessDataManager->GetHostNoteIds(slot).Clear();
                // Processing has stopped: the audio side takes nothing from
                // it meanwhile.
                mProcessDataManager->GetQueues(slot).mHeldBackMidiQueue.Flush();
            }
    }
    // A reset engine starts from the silence it is in; its first blocks play.
    mEngineRest.Wake();
    if (state != 0 && IsAAXWrapper() && mPanicParamId != -1)
    {
        const auto panic = static_cast<uint32_t>(mPanicParamId);
        SetParamValueFromSource(ParamSource::kController, panic, ParamValue(1.0f));
        SetParamValueFromSource(ParamSource::kController, panic, ParamValue(0.0f));
    }
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BaseController::setProcessing(Steinberg::TBool)
{
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API BaseController::setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                                 Steinberg::int32 inputCount,
                                                                 Steinberg::Vst::SpeakerArrangement* outputs,
                                                                 Steinberg::int32 outputCount)
{
    if (inputCount > 0 && (inputs == nullptr || !IsStereo(inputs[0])))
        return Steinberg::kResultFalse;
    if (outputCount > 0 && (outputs == nullptr || !IsStereo(outputs[0])))
        return Steinberg::kResultFalse;
    return Steinberg::kResultOk;
}

Steinberg::uint32 PLUGIN_API BaseController::getLatencySamples()
{
    // Nothing plays at a refused set-up: nothing lags.
    if (mSetUpRefused || mPlugInsManager == nullptr || mPlugInsManager->GetSlotCount() == 0)
        return 0;
    const PlugInHandler* handler = mPlugInsManager->ActiveSlot(0).handler.get();
    return handler != nullptr ? handler->GetLatency() : 0;
}

Steinberg::uint32 PLUGIN_API BaseController::getTailSamples()
{
    // Nothing plays at a refused set-up: nothing rings on.
    if (mSetUpRefused)
        return Steinberg::Vst::kNoTail;
    std::optional<double> seconds;
    try
    {
        // The host's automation plays ahead of the controller's values until
        // the reports of what played reach it: they are taken first, so that
        // the tail is that of the values the engine plays.
        seconds = MessageThread::RunForHostCall(
            [this]
            {
                if (mProcessDataManager != nullptr)
                    mProcessDataManager->TakeAllReportedChanges();
                return SoundTailSeconds();
            });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("internal", kLogError, "getTailSamples failed: ", error.what());
        return Steinberg::Vst::kInfiniteTail;
    }
    const double rate = processSetup.sampleRate > 0.0 ? processSetup.sampleRate : 44100.0;
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0)
        return Steinberg::Vst::kInfiniteTail;
    const double samples = std::ceil(*seconds * rate);
    return samples < static_cast<double>(Steinberg::Vst::kInfiniteTail)
               ? static_cast<Steinberg::uint32>(samples)
               : Steinberg::Vst::kInfiniteTail;
}

void BaseController::RestartIfLatencyChanged(Steinberg::uint32 before)
{
    // The host only asks again when told; a stale answer misplaces every
    // note by the difference.
    if (getLatencySamples() != before)
        mHostCalls.RestartHost(Steinberg::Vst::kLatencyChanged);
}

} // namespace Brenvik::WrapperLib
