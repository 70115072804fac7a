#include <exception>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/BrenvikProcessor/UrlAudioPlayer.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int kAudioPreviewPeriodMs = 50;

} // namespace

void BaseController::UrlAudioPlayerDeleter::operator()(UrlAudioPlayer* player) const
{
    delete player;
}

void BaseController::PrepareUrlAudioPlayer(int32_t maxBlockSize, double sampleRate)
{
    // Kept across set-ups: a new sample rate or block size must not cut a
    // preview that is playing. Made on the message thread, which reads the
    // pointer whenever a parameter changes.
    if (mUrlAudioPlayer == nullptr && IsUrlAudioPlayerEnabled())
    {
        auto create = [this] { mUrlAudioPlayer.reset(new UrlAudioPlayer()); };
        if (MessageThread::IsRunning())
            MessageThread::CallSync(create);
        else
            create();
    }
    if (mUrlAudioPlayer != nullptr)
        mUrlAudioPlayer->Prepare(maxBlockSize, sampleRate);
}

void BaseController::MixUrlAudioPlayer(Steinberg::Vst::ProcessData& data)
{
    // A block without samples only carries parameters: the ramp waits.
    if (mUrlAudioPlayer == nullptr || data.numSamples < 1 || data.numOutputs < 1 || data.outputs == nullptr ||
        data.outputs[0].channelBuffers32 == nullptr)
        return;
    try
    {
        mUrlAudioPlayer->Process(data.outputs[0].channelBuffers32, data.outputs[0].numChannels,
                                 data.numSamples);
    }
    catch (const std::exception& error)
    {
        BRENVIK_RT_LOG("internal", kLogError, "Audio preview failed: ", error.what());
    }
}

void BaseController::OnUrlAudioStreamerPlay(float value)
{
    if (mUrlAudioPlayer == nullptr)
        return;
    const bool play = value > 0.5f;
    if (play && mMessages.GetListener() != nullptr)
        mMessages.GetListener()->startTimer(ControllerMessages::kAudioPreviewTimer, kAudioPreviewPeriodMs);
    mUrlAudioPlayer->Open(play);
}

void BaseController::ReleaseUrlAudioStreams()
{
    if (mUrlAudioPlayer == nullptr)
        return;
    if (mUrlAudioPlayer->ReleaseStreams() && mMessages.GetListener() != nullptr)
        mMessages.GetListener()->stopTimer(ControllerMessages::kAudioPreviewTimer);
}

} // namespace Brenvik::WrapperLib
