#include "wrapperlib/src/core/VST3/AudioPreview.h"

#include <exception>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/UrlAudioPlayer.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/ControllerMessages.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int kAudioPreviewPeriodMs = 50;

} // namespace

AudioPreview::AudioPreview(ControllerMessages& messages) : mMessages(messages)
{
}

AudioPreview::~AudioPreview() = default;

void AudioPreview::PrepareUrlAudioPlayer(int32_t maxBlockSize, double sampleRate)
{
    // Kept across set-ups: a new sample rate or block size must not cut a
    // preview that is playing. Made on the message thread, which reads the
    // pointer whenever a parameter changes.
    if (mPlayer == nullptr && mEnabled)
    {
        auto create = [this] { mPlayer = std::make_unique<UrlAudioPlayer>(); };
        if (MessageThread::IsRunning())
            MessageThread::CallSync(create);
        else
            create();
    }
    if (mPlayer != nullptr)
        mPlayer->Prepare(maxBlockSize, sampleRate);
}

void AudioPreview::MixUrlAudioPlayer(Steinberg::Vst::ProcessData& data)
{
    // A block without samples only carries parameters: the ramp waits.
    if (mPlayer == nullptr || data.numSamples < 1 || data.numOutputs < 1 || data.outputs == nullptr ||
        data.outputs[0].channelBuffers32 == nullptr)
        return;
    try
    {
        mPlayer->Process(data.outputs[0].channelBuffers32, data.outputs[0].numChannels, data.numSamples);
    }
    catch (const std::exception& error)
    {
        BRENVIK_RT_LOG("internal", kLogError, "Audio preview failed: ", error.what());
    }
}

void AudioPreview::OnUrlAudioStreamerPlay(float value)
{
    if (mPlayer == nullptr)
        return;
    const bool play = value > 0.5f;
    if (play && mMessages.GetListener() != nullptr)
        mMessages.GetListener()->startTimer(ControllerMessages::kAudioPreviewTimer, kAudioPreviewPeriodMs);
    mPlayer->Open(play);
}

void AudioPreview::ReleaseUrlAudioStreams()
{
    if (mPlayer == nullptr)
        return;
    if (mPlayer->ReleaseStreams() && mMessages.GetListener() != nullptr)
        mMessages.GetListener()->stopTimer(ControllerMessages::kAudioPreviewTimer);
}

} // namespace Brenvik::WrapperLib
